// The saved filter file of the article list and the order of the step-through search's hits,
// without a database.
#include "articles/articlefilter.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace tolvex;
using namespace tolvex::articles;

namespace {

// The columns a field may name between its brackets. The parser refuses a field whose bracketed
// column is missing from this list as NotAllowed, and gives the field text as its name.
const QStringList kAllowed = {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("ARTIKELBEZEICHNUNG1"),
                              QStringLiteral("GRUPPE"), QStringLiteral("LAGERBESTAND")};

// Every switch differs from its default: negated, both links "or", and all three rows active. A
// round trip that kept only row 1 or the default links would fail the comparison.
FilterDefinition threeRows() {
    FilterDefinition d;
    d.negate = true;
    d.link1 = d.link2 = QStringLiteral("or");
    d.rows[0] = {QStringLiteral("Artikelbezeichnung [ARTIKELBEZEICHNUNG1]"), QStringLiteral(">="),
                 QStringLiteral("Türgriff")};
    d.rows[1] = {QStringLiteral("Artikelgruppe [GRUPPE]"), QStringLiteral("<>"), QStringLiteral("Holz")};
    d.rows[2] = {QStringLiteral("Lagerbestand [LAGERBESTAND]"), QStringLiteral("<"), QStringLiteral("9,5")};
    d.row2Active = d.row3Active = true;
    return d;
}

// The lines of a file, each ended by CRLF, in Windows-1252.
QByteArray lines(const QList<QByteArray>& l) {
    // Every line gets CRLF, the last one too, so the result can be compared byte for byte with
    // filterFileBytes. The "no CRLF" row builds its input without this helper.
    QByteArray out;
    for (const QByteArray& line : l)
        out += line + "\r\n";
    return out;
}

// Twelve lines. They hold the header, a "Checked" that changedCaptionLoads reads as partial, an
// empty line, two links at indexes 3 and 4, and three operators at 5 to 7. Then come row 1's field
// and value at 8 and 9, and empty flags for rows 2 and 3 at 10 and 11. op fills only index 5, the
// first operator.
QList<QByteArray> oneRowLines(const QByteArray& field = "Artikelnummer [ARTIKELNUMMER]",
                              const QByteArray& op = "=", const QByteArray& link = "and") {
    return {"TVLG2_Filter", "Checked", "", link, "and", op, "=", "=", field, "A100", "", ""};
}

} // namespace

class TestFilterFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The file as the dialog writes it: CRLF, Windows-1252, operators and links of inactive
    // rows too, fields and values of active rows only.
    void bytesAsLaidOut() {
        // Row 2 is active but row 3 is not. So the expected bytes end with row 2's field and
        // value, with no field or value lines for row 3.
        FilterDefinition d;
        d.partial = true;
        d.rows[0] = {QStringLiteral("Artikelbezeichnung [ARTIKELBEZEICHNUNG1]"), QStringLiteral("="),
                     QStringLiteral("Dübel")};
        d.row2Active = true;
        d.rows[1] = {QStringLiteral("Artikelgruppe [GRUPPE]"), QStringLiteral("="), QStringLiteral("Holz")};
        QCOMPARE(filterFileBytes(d), lines({"TVLG2_Filter", "Checked", "", "and", "and", "=", "=", "=",
                                            "Artikelbezeichnung [ARTIKELBEZEICHNUNG1]",
                                            "D\xFC"
                                            "bel",
                                            "Checked", "", "Artikelgruppe [GRUPPE]", "Holz"}));
    }

    void roundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.tlf"));
        const FilterDefinition d = threeRows();
        // Reading with the same allowed columns must give Read and an equal definition, with the
        // field captions unchanged.
        QVERIFY(writeFilterFile(path, d));
        const FilterFile f = readFilterFile(path, kAllowed);
        QCOMPARE(f.outcome, FilterFile::Read);
        QVERIFY(f.definition == d);
        // withColumns keeps only the bracketed column of each field, so "Lagerbestand
        // [LAGERBESTAND]" gives "LAGERBESTAND".
        QCOMPARE(f.definition.withColumns().rows[2].field, QStringLiteral("LAGERBESTAND"));
        // A text the Windows code page cannot hold is not written at all.
        FilterDefinition polish = d;
        polish.rows[0].value = QStringLiteral("Łódź");
        QString error;
        // The failed write must not leave a p.tlf behind.
        QVERIFY(!writeFilterFile(dir.filePath(QStringLiteral("p.tlf")), polish, &error));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("p.tlf"))));
        // A missing file is Unreadable, not Faulty. Faulty is for content that is wrong.
        QCOMPARE(readFilterFile(dir.filePath(QStringLiteral("fehlt.tlf")), kAllowed).outcome,
                 FilterFile::Unreadable);
    }

    // A caption changed in the settings since: the file still loads (the dialog's list then
    // has no entry of that text); the column between the brackets is what counts.
    void changedCaptionLoads() {
        // Only the caption differs from oneRowLines' default. The field text comes back as
        // written, not rewritten to any current caption.
        const FilterFile f = parseFilterFile(lines(oneRowLines("Art.-Nr. [ARTIKELNUMMER]")), kAllowed);
        QCOMPARE(f.outcome, FilterFile::Read);
        QCOMPARE(f.definition.rows[0].field, QStringLiteral("Art.-Nr. [ARTIKELNUMMER]"));
        QVERIFY(f.definition.partial);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("name");
        // The outcomes are held as int to fit the int data column. Faulty rows expect an empty
        // name. NotAllowed rows expect the refused field, operator or link text.
        const int faulty = FilterFile::Faulty;
        const int notAllowed = FilterFile::NotAllowed;
        QList<QByteArray> wrongHeader = oneRowLines();
        wrongHeader[0] = "TVLG1_Filter";
        QTest::newRow("wrong first line") << lines(wrongHeader) << faulty << "";
        QTest::newRow("empty") << QByteArray() << faulty << "";
        // The lines before row 1's field take 44 bytes, so 60 bytes end inside the field line,
        // which then lacks its CRLF.
        QTest::newRow("truncated") << lines(oneRowLines()).left(60) << faulty << "";
        // mid(0, 11) drops the twelfth line, row 3's flag.
        QTest::newRow("line missing") << lines(oneRowLines().mid(0, 11)) << faulty << "";
        QTest::newRow("no CRLF") << oneRowLines().join('\n') + "\n" << faulty << "";
        QList<QByteArray> row2 = oneRowLines();
        row2[10] = "Checked";
        QTest::newRow("active row 2 without its lines") << lines(row2) << faulty << "";
        // Row 3 is flagged active with a field and value, while row 2's flag at index 10 stays
        // empty.
        QTest::newRow("row 3 without row 2") << lines(oneRowLines().mid(0, 11) << "Checked"
                                                                               << "Gruppe [GRUPPE]"
                                                                               << "x")
                                             << faulty << "";
        // The explicit length of 19 (14 + 3 + 2) keeps the bytes after the zero byte, which would
        // otherwise end the literal.
        QTest::newRow("binary") << QByteArray("TVLG2_Filter\r\n\x00\x01\x02\r\n", 19) << faulty << "";
        QList<QByteArray> utf8 = oneRowLines();
        utf8[9] = "\xC5\x81\xC3\xB3"
                  "d\xC5\xBA"; // "Łódź" in UTF-8
        QTest::newRow("UTF-8 beyond Latin-1") << lines(utf8) << faulty << "";
        utf8[9] = "D\xC3\xBC"
                  "bel"; // "Dübel" in UTF-8
        QTest::newRow("UTF-8 umlaut") << lines(utf8) << faulty << "";
        utf8[9] = "\x81"; // unassigned in Windows-1252
        QTest::newRow("unassigned byte") << lines(utf8) << faulty << "";
        QTest::newRow("unknown column")
            << lines(oneRowLines("Passwort [BEZEICHNUNG_P]")) << notAllowed << "Passwort [BEZEICHNUNG_P]";
        // The text between the brackets is not an allowed column, so the whole field is refused
        // and named.
        QTest::newRow("statement in field")
            << lines(oneRowLines("x [ARTIKELNUMMER) OR (1=1]")) << notAllowed << "x [ARTIKELNUMMER) OR (1=1]";
        // Without brackets there is no column to check, so even a bare allowed name is refused.
        QTest::newRow("no brackets") << lines(oneRowLines("ARTIKELNUMMER")) << notAllowed << "ARTIKELNUMMER";
        QTest::newRow("unknown operator")
            << lines(oneRowLines("Artikelnummer [ARTIKELNUMMER]", "LIKE")) << notAllowed << "LIKE";
        QTest::newRow("unknown link")
            << lines(oneRowLines("Artikelnummer [ARTIKELNUMMER]", "=", "xor")) << notAllowed << "xor";
    }
    void refused() {
        QFETCH(QByteArray, bytes);
        const FilterFile f = parseFilterFile(bytes, kAllowed);
        QTEST(int(f.outcome), "outcome");
        QTEST(f.name, "name");
        // A refused file yields a default definition, not a partly filled one.
        QVERIFY(f.definition == FilterDefinition{});
    }

    // The hits in the order "&Weiter" visits them: a later column of the same row before the
    // next row; one field only when a field is chosen; numbers by value, texts in part.
    void searchHits() {
        // Column 2 holds a text in row 0 and numbers in rows 1 and 2. So one column exercises both
        // the text match and the number match.
        QStandardItemModel m(3, 3);
        const QList<QVariantList> rows = {
            {QStringLiteral("A1"), QStringLiteral("Schraube"), QStringLiteral("schrauben")},
            {QStringLiteral("B2"), QStringLiteral("Mutter"), 5.0},
            {QStringLiteral("C3"), QStringLiteral("Holzschraube"), 50.0}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.setData(m.index(r, c), rows[r][c], Qt::EditRole);
        // Searches columns 0 to 2 and writes each hit as "row/column". A field of -1 searches
        // every listed column.
        auto hits = [&m](const QString& term, int field) {
            QStringList out;
            for (const SearchHit& h : allSearchHits(m, term, {0, 1, 2}, field))
                out << QStringLiteral("%1/%2").arg(h.row).arg(h.column);
            return out;
        };
        // Case is ignored and texts match in part. Row 0's two hits come before row 2's
        // "Holzschraube".
        QCOMPARE(hits(QStringLiteral("SCHRAUBE"), -1), QStringList({"0/1", "0/2", "2/1"}));
        // With field 2 only column 2 is searched, so "Holzschraube" in column 1 drops out.
        QCOMPARE(hits(QStringLiteral("schraube"), 2), QStringList({"0/2"}));
        // 5.0 matches by value, but 50.0 does not, although its text would contain "5".
        QCOMPARE(hits(QStringLiteral("5"), -1), QStringList({"1/2"}));
        // A term that is neither a number nor part of any text finds nothing.
        QCOMPARE(hits(QStringLiteral("fünf"), -1), QStringList());
    }
};

// No widget is used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFilterFile)
#include "tst_filterfile.moc"
