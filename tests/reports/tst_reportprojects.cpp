// Every shipped project: it is in the catalogue, loads, and renders on a few sample rows
// to pages that stay on the paper; the data shows up in the PDF text.
#include "reports/catalogue.h"
#include "reports/job.h"
#include "reports/painter.h"
#include "reporttestutil.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

using namespace tolvex::reports;

namespace {

QString reportsFolder() {
    // Without TOLVEX_SOURCE_DIR set, the path is "./reports", relative to the working directory.
    return qEnvironmentVariable("TOLVEX_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/reports");
}

// The engine's own names and the variables the report operations define.
bool isVariable(const QString& name) {
    // The pattern is anchored at both ends, so a name must match one alternative as a whole. It is
    // compiled once because of static.
    static const QRegularExpression variable(QStringLiteral(
        "^(SEITE|GRUPPENSEITE|ZEILE|LFDNR|DATUM|UHRZEIT|TITEL|TESTVARIABLE|FIRMA.*|LIEFERANT(NAME\\d|STRASSE|"
        "PLZ|ORT|LAND|"
        "ANSPRPARTNER|FAX|EIGENEKUNDENNUMMER)|BESTELLNUMMER|BEMERKUNG\\d?|SACHBEARBEITER\\d+|VORWARNZEIT|"
        "F_.*|A_.*|OP_.*|MWST_.*|LAGER|LAGERORT|LAGERORTBESCHREIBUNG|LAGERORTTYP|NETTO|OFFEN)$"));
    return variable.match(name).hasMatch();
}

// A plausible value for a column by its name.
QVariant sampleValue(const QString& name, int row) {
    // Drops any table prefix, so "ARTIKEL.MENGE" becomes "MENGE". Without a dot, indexOf gives -1,
    // +1 gives 0, and the whole name is kept.
    const QString n = name.mid(name.indexOf(QLatin1Char('.')) + 1).toUpper();
    static const QRegularExpression date(
        QStringLiteral("DATUM|TERMIN|LETZTE|ANGELEGT|GEAENDERT|SEIT|VORLAGEAM|KONTAKT"));
    static const QRegularExpression number(
        QStringLiteral("MENGE|BESTAND|PREIS|EURO|_2W|SUMME|BETRAG|ZAEHLER|MAHNSTUFE|MWST|RABATT|SKONTO|"
                       "GESAMT|EINHEIT$|LIEFERZEIT|TAGE|_MM|_KG|"
                       "^LAGER$|LAGER2|AUSGANGSLAGER$|EINGANGSLAGER$|KOMP_LAGER$|LIEFERANTENNUMMER|LIEFERANT_"
                       "NR|PALETTEN|MAX"));
    if (n == QLatin1String("UHRZEIT"))
        return QStringLiteral("10:1%1:00").arg(row);
    if (n == QLatin1String("ISTBESTAND")) // counted stock differs from the books in every other row
        return 10.0 * (row + 1) + 0.5 + (row % 2);
    // This is checked before the date branch, because HALTBARKEITSDATUM contains DATUM and would
    // otherwise become a QDateTime. Rows alternate between "30.12.2030" and "31.12.2030".
    if (n.contains(QLatin1String("HALTBARKEITSDATUM")))
        return QStringLiteral("3%1.12.2030").arg(row % 2);
    if (date.match(n).hasMatch() && !n.contains(QLatin1String("VORLAGE_GRUND")))
        return QDateTime(QDate(2024, 3, 1 + row), QTime(0, 0));
    // MENGENEINHEIT matches both MENGE and EINHEIT$, and it is kept as text by excluding it by
    // name.
    if (number.match(n).hasMatch() && n != QLatin1String("MENGENEINHEIT") &&
        n != QLatin1String("VERPACKUNGSEINHEIT_TEXT"))
        return 10.0 * (row + 1) + 0.5;
    // Any other column becomes text, for example "BEZEICHNUNG" in row 0 gives "BEZEICHNUNG-1".
    // Only the first 12 characters of the name are used.
    return QStringLiteral("%1-%2").arg(n.left(12)).arg(row + 1);
}

// Fields of one table of a project: the names it reads that belong to the table.
QStringList fieldsOf(const Project& p, const QString& tableId) {
    QStringList out;
    // An empty table id selects names without a dot. Any other id selects names starting with its
    // upper-case form plus a dot, compared case-sensitively.
    const QString prefix = tableId.isEmpty() ? QString() : tableId.toUpper() + QLatin1Char('.');
    QStringList names = p.usedNames();
    // When the first table reads all fields, three fixed columns are added. They match the field
    // names that render registers for the main table.
    if (tableId.isEmpty() && p.tables.value(0).allFields)
        names += QStringList{QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LAGERBESTAND"),
                             QStringLiteral("LETZTER_WE")};
    for (const QString& n : names) {
        // Undotted variables are skipped, while dotted names are kept even if they match the
        // variable pattern.
        if (isVariable(n) && !n.contains(QLatin1Char('.')))
            continue;
        if (prefix.isEmpty() ? !n.contains(QLatin1Char('.')) : n.startsWith(prefix))
            out.append(n);
    }
    return out;
}

void defineRow(Layouter& l, const QStringList& fields, int row) {
    for (const QString& f : fields)
        l.defineField(f, sampleValue(f, row));
}

// Drives any project with three rows per table (two per sub-table).
QList<Page> render(const Project& p) {
    MemoryPageSink sink;
    LayoutOptions options;
    options.title = p.title;
    // The empty key stands for the main table. These names are the three columns that fieldsOf
    // adds for projects that read all fields.
    options.fieldNames.insert(QString(), {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LAGERBESTAND"),
                                          QStringLiteral("LETZTER_WE")});
    Layouter l(p, sink, options);
    JobHooks hooks;
    hooks.pageVariables = [](Scope& s) {
        for (const char* v :
             {"FirmaName1", "FirmaStrasse", "FirmaPlz", "FirmaOrt", "NAME", "KDNR", "A_AUFTRAGSNUMMER",
              "OP_KUNDENNUMMER", "OP_AUFTRAGSNUMMER", "Sachbearbeiter1", "F_Artikelnummer"})
            s.defineVariable(QString::fromLatin1(v), sampleValue(QString::fromLatin1(v), 0));
        // This defines the variable again from the bare column name, giving "KUNDENNUMMER-1"
        // instead of "OP_KUNDENNUM-1".
        s.defineVariable(QStringLiteral("OP_KUNDENNUMMER"), sampleValue(QStringLiteral("KUNDENNUMMER"), 0));
        s.defineVariable(QStringLiteral("OP_AUFTRAGSNUMMER"),
                         sampleValue(QStringLiteral("AUFTRAGSNUMMER"), 0));
        s.defineVariable(QStringLiteral("F_BenoetigteMenge"), QStringLiteral("2"));
        s.defineVariable(QStringLiteral("MWST_NORMAL"), 19);
    };
    // The variables are defined once before the first record, and the same hooks go to printRecord
    // and printEnd.
    hooks.pageVariables(l.scope());
    // Declared as a std::function so that the lambda can call itself for sub-tables.
    std::function<Result(const QString&, int)> rows = [&](const QString& table, int count) -> Result {
        const QStringList fields = fieldsOf(p, table);
        for (int i = 0; i < count; ++i) {
            defineRow(l, fields, i);
            Result r = printRecord(l, hooks);
            // TableChange means the layouter entered a sub-table. Two rows of it are printed, and
            // printEnd closes it, until the result is no longer TableChange.
            while (r == Result::TableChange) {
                if (const Result s = rows(l.currentTable(), 2); s != Result::Ok)
                    return s;
                r = printEnd(l, hooks);
            }
            if (r != Result::Ok)
                return r;
        }
        return Result::Ok;
    };
    Result r = Result::Ok;
    do {
        const QString table = l.currentTable();
        // The static table is mapped to the empty id, which fieldsOf treats as undotted names.
        r = rows(table == staticTableName() ? QString() : table, 3);
        if (r == Result::Ok)
            r = printEnd(l, hooks);
    } while (r == Result::TableChange);
    if (r != Result::Ok)
        qWarning("%s: %d %s", qPrintable(p.fileName), int(r), qPrintable(l.error()));
    // Called before the pages are taken, so the sink receives the last page.
    l.end();
    return sink.takePages();
}

} // namespace

class TestReportProjects : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The catalogue names every file in the folder and the folder holds every name.
    void catalogueAndFolderAgree() {
        const QStringList named = allProjectFiles();
        QVERIFY(named.size() >= 100);
        for (const QString& n : named)
            QVERIFY2(!findProjectFile(reportsFolder(), n).isEmpty(),
                     qPrintable(n + QStringLiteral(" fehlt")));
        const QStringList files =
            QDir(reportsFolder())
                .entryList({QStringLiteral("*.lst"), QStringLiteral("*.lbl"), QStringLiteral("*.crd")});
        for (const QString& f : files)
            QVERIFY2(named.contains(f, Qt::CaseInsensitive),
                     qPrintable(f + QStringLiteral(" ist nicht im Katalog")));
        // the catalogue spells some names in two ways; the lookup finds one file for both
        QCOMPARE(findProjectFile(reportsFolder(), QStringLiteral("ART_LAG.lst")),
                 findProjectFile(reportsFolder(), QStringLiteral("Art_Lag.lst")));
        QCOMPARE(findProjectFile(reportsFolder(), QStringLiteral("Etikett1.lbl")),
                 findProjectFile(reportsFolder(), QStringLiteral("ETIKETT1.lbl")));
    }

    void everyProjectRenders_data() {
        QTest::addColumn<QString>("name");
        for (const QString& n : allProjectFiles())
            QTest::newRow(qPrintable(n)) << n;
    }
    void everyProjectRenders() {
        QFETCH(QString, name);
        Project p;
        const Outcome o = loadProject(reportsFolder(), name, &p);
        QVERIFY2(o.ok(), qPrintable(o.message));
        QCOMPARE(p.type, projectTypeOfFile(name));
        // what the designer saves reads back the same
        Project again;
        // Round trip: the parsed text must produce the same text again.
        QVERIFY(Project::parse(p.toText(), name, &again).ok());
        QCOMPARE(again.toText(), p.toText());

        const QList<Page> pages = render(p);
        QVERIFY(!pages.isEmpty());
        int detail = 0;
        for (const Page& page : pages) {
            QVERIFY(!page.bands.isEmpty());
            for (const PlacedBand& b : page.bands) {
                // Adding the bool counts the bands that print one record.
                detail += b.role == BandRole::Detail || b.role == BandRole::Label || b.role == BandRole::Card;
                for (const PageItem& item : b.items) {
                    const QRectF r = item.rect.normalized();
                    // The 0.01 margin allows for rounding in floating-point positions.
                    QVERIFY2(
                        r.left() >= -0.01 && r.right() <= page.size.width() + 0.01 && r.top() >= -0.01 &&
                            r.bottom() <= page.size.height() + 0.01,
                        qPrintable(
                            QStringLiteral("%1: \"%2\" liegt außerhalb des Papiers").arg(name, item.text)));
                    // The printable right edge is the paper width minus the right margin. Only
                    // detail and column header items are held to it.
                    const double printable = page.size.width() - p.margins.right() + 0.01;
                    if (b.role == BandRole::Detail || b.role == BandRole::ColumnHeader)
                        QVERIFY2(r.right() <= printable,
                                 qPrintable(QStringLiteral("%1: Spalte \"%2\" reicht über den Rand")
                                                .arg(name, item.text)));
                }
            }
        }
        // A list project without tables may print no record.
        if (p.type != ProjectType::List || !p.tables.isEmpty())
            QVERIFY2(detail > 0, "no record printed");

        // drawn into a PDF, the first record's first column is in the text
        QTemporaryFile pdfFile;
        QVERIFY(pdfFile.open());
        {
            // The inner scope destroys the writer, which finishes the PDF before the file is
            // closed and read.
            QPdfWriter pdf(&pdfFile);
            QVERIFY(paintPages(&pdf, pages));
        }
        pdfFile.close();
        QProcess pdftotext;
        // This needs pdftotext on the PATH. The "-" argument sends the text to standard output.
        pdftotext.start(QStringLiteral("pdftotext"), {pdfFile.fileName(), QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished());
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(!text.trimmed().isEmpty(), "empty PDF text");
        for (const Page& page : pages)
            for (const PlacedBand& b : page.bands)
                if (b.role == BandRole::Detail)
                    for (const PageItem& item : b.items)
                        if (item.column == 0 && !item.text.isEmpty() &&
                            !item.text.contains(QLatin1Char('\n'))) {
                            // Only the first 10 characters are compared, and the test ends after
                            // the first detail item in column 0 that is found.
                            QVERIFY2(text.contains(item.text.left(10)),
                                     qPrintable(item.text + QStringLiteral(" fehlt im PDF")));
                            return;
                        }
    }
};

QTEST_MAIN(TestReportProjects)
#include "tst_reportprojects.moc"
