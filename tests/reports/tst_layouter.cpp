// The layouter: pagination, groups and their counters, sums, labels, cards, sub-tables,
// limits of names and contents.
#include "reports/job.h"
#include "reports/values.h"
#include "reporttestutil.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex::reports;
using namespace tolvex::reports::testutil;

namespace {

const char* listProject = R"(
[Projekt]
Typ = Liste
Titel = Testliste
Papier = A5
Raender = 10 10 10 10

[Seitenkopf]
Hoehe = 10
Text = 0 0 120 5 | fett | {Titel} - Seite {Seite}

[Tabelle]
Zeilenhoehe = 5
Kopfhoehe = 6
Summenzeile = ja
Summentext = Gesamt

[Spalte]
Feld = NR
Titel = Nr
Breite = 20

[Spalte]
Feld = NAME
Titel = Name
Breite = 60

[Spalte]
Feld = MENGE
Titel = Menge
Breite = 30
Ausrichtung = rechts
Format = zahl:2
Summe = ja

[Summe]
Name = Seitensumme
Ausdruck = MENGE
Zuruecksetzen = seite

[Seitenfuss]
Hoehe = 8
Text = 0 2 120 5 | rechts | Seite {Seite}, Seitensumme {Seitensumme|zahl:2}
)";

// Row i carries NR = i, NAME "Artikel i" and MENGE = i as a double, so the MENGE total of n rows
// is n(n+1)/2: 500 rows give 125250. With n = 0 the source still has its three columns but no
// rows.
MemoryRowSource numberedRows(int n) {
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({i, QStringLiteral("Artikel %1").arg(i), double(i)});
    return MemoryRowSource({QStringLiteral("NR"), QStringLiteral("NAME"), QStringLiteral("MENGE")}, rows);
}

// The result of runRows is only warned about, not asserted, so each test's own checks on the pages
// report what went wrong. The sink's pages are taken only after end(), so whatever end() still
// places is included.
QList<Page> run(const Project& p, RowSource& rows, const JobHooks& hooks = {}, LayoutOptions options = {}) {
    MemoryPageSink sink;
    Layouter layouter(p, sink, options);
    QString message;
    const Result r = runRows(layouter, rows, hooks, &message);
    if (r != Result::Ok)
        qWarning("runRows: %d %s", int(r), qPrintable(message));
    layouter.end();
    return sink.takePages();
}

} // namespace

// Each slot builds a project from inline text, lays out rows into a MemoryPageSink and checks the
// placed bands, their texts and positions.
class TestLayouter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A long list: every page repeats the header, no row is lost or doubled, nothing is
    // drawn below the page footer, sums per page and in total are right.
    void longListPaginates() {
        const Project p = projectFrom(QString::fromUtf8(listProject));
        MemoryRowSource rows = numberedRows(500);
        const QList<Page> pages = run(p, rows);
        // 500 rows of height 5 on A5 paper, less margins, header, column header and footer, need
        // well over five pages.
        QVERIFY(pages.size() > 5);
        QStringList all;
        double total = 0;
        for (const Page& page : pages) {
            // Exactly one column header and one page header on every page, not only on the first.
            QCOMPARE(countBands(page, BandRole::ColumnHeader), 1);
            QCOMPARE(countBands(page, BandRole::PageHeader), 1);
            // the column header comes before the first row of the page
            int header = -1, firstRow = -1;
            // Because firstRow stays -1 on a page without detail bands, the check after this loop
            // also requires every page to hold at least one row.
            for (int i = 0; i < page.bands.size(); ++i) {
                if (page.bands[i].role == BandRole::ColumnHeader && header < 0)
                    header = i;
                if (page.bands[i].role == BandRole::Detail && firstRow < 0)
                    firstRow = i;
            }
            QVERIFY(header >= 0 && header < firstRow);
            // The footer's top is the page height less the bottom margin 10 and the footer height
            // 8 of listProject; a page 210 high gives 192.
            const double footerTop = page.size.height() - 10 - 8;
            double pageSum = 0;
            for (const PlacedBand& b : page.bands) {
                if (b.role == BandRole::PageFooter)
                    continue;
                // The 1e-6 tolerance absorbs floating error in summed band tops; the failure
                // message prints the offending bottom edge.
                QVERIFY2(b.top + b.height <= footerTop + 1e-6, qPrintable(QString::number(b.top + b.height)));
                // Column 2 is MENGE. The raw value is summed, not the text, which is already
                // formatted as "1,00".
                if (b.role == BandRole::Detail)
                    for (const PageItem& item : b.items)
                        if (item.column == 2)
                            pageSum += item.value.toDouble();
            }
            // Collecting the NR cells of every page in order catches a lost row as well as a
            // doubled one when compared with 1..500.
            all += cellTexts(page, BandRole::Detail, 0);
            total += pageSum;
            const QStringList footer = bandTexts(page, BandRole::PageFooter);
            // The expected footer uses the same German formatting as the totals line, for example
            // 125250 as "125.250,00", so the page sum must reset on each page.
            QCOMPARE(footer, QStringList{QStringLiteral("Seite %1, Seitensumme %2")
                                             .arg(page.number)
                                             .arg(germanNumber(pageSum, 2, true))});
            // value(0) yields an empty string when the header has no text, so a missing header
            // fails the comparison instead of crashing.
            QCOMPARE(bandTexts(page, BandRole::PageHeader).value(0),
                     QStringLiteral("Testliste - Seite %1").arg(page.number));
        }
        QStringList expected;
        for (int i = 1; i <= 500; ++i)
            expected.append(QString::number(i));
        QCOMPARE(all, expected);
        // 125250 = 500 * 501 / 2. The exact double comparison holds because all addends are small
        // whole numbers.
        QCOMPARE(total, 125250.0);
        // the totals line is on the last page, after the last row
        const QStringList totals = bandTexts(pages.last(), BandRole::TableFooter);
        QCOMPARE(totals, (QStringList{QStringLiteral("Gesamt"), QStringLiteral("125.250,00")}));
    }

    // Groups: footers with the group's sums after the group, a new page per group with
    // the group page counter starting again, the line counter restarting per group.
    void groupsRestartCounters() {
        // The first column's field Zeile is not in the data. The checks below expect it to number
        // the lines, restarting at 1 with each LAGER group.
        const Project p = projectFrom(QStringLiteral(R"(
[Projekt]
Papier = A6
Raender = 5 5 5 5
[Seitenkopf]
Hoehe = 6
Text = 0 0 90 5 | | Lager {LAGER} Gruppenseite {GruppenSeite} Seite {Seite}
[Tabelle]
Zeilenhoehe = 5
[Gruppe]
Ausdruck = LAGER
Kopf = Lager {LAGER}
Fuss = Summe Lager {LAGER}
NeueSeite = ja
[Spalte]
Feld = Zeile
Titel = Zeile
Breite = 15
[Spalte]
Feld = ORT
Titel = Ort
Breite = 40
[Spalte]
Feld = BESTAND
Titel = Bestand
Breite = 30
Summe = ja
)"));
        QList<QVariantList> data;
        // Warehouse 1 gets 40 rows of 1.0, a sum of 40. Warehouse 2 gets 3 rows of 2.5, a sum of
        // 7.5.
        for (int i = 0; i < 40; ++i) // warehouse 1: 40 rows (more than one A6 page)
            data.append({1, QStringLiteral("A-%1").arg(i), 1.0});
        for (int i = 0; i < 3; ++i)
            data.append({2, QStringLiteral("B-%1").arg(i), 2.5});
        MemoryRowSource rows({QStringLiteral("LAGER"), QStringLiteral("ORT"), QStringLiteral("BESTAND")},
                             data);
        const QList<Page> pages = run(p, rows);
        // Warehouse 1 needs at least two A6 pages, and NeueSeite forces warehouse 2 onto a further
        // one.
        QVERIFY(pages.size() >= 3);
        QStringList groupPages, lines, footers;
        for (const Page& page : pages) {
            // Each page header contributes one text, so entry i belongs to page i + 1.
            groupPages += bandTexts(page, BandRole::PageHeader);
            lines += cellTexts(page, BandRole::Detail, 0);
            footers += bandTexts(page, BandRole::GroupFooter);
        }
        // the last page holds only warehouse 2 and is its first group page
        QCOMPARE(groupPages.last(), QStringLiteral("Lager 2 Gruppenseite 1 Seite %1").arg(pages.size()));
        QCOMPARE(groupPages.value(1), QStringLiteral("Lager 1 Gruppenseite 2 Seite 2"));
        QCOMPARE(bandTexts(pages.last(), BandRole::GroupHeader), QStringList{QStringLiteral("Lager 2")});
        QCOMPARE(lines.mid(38), (QStringList{"39", "40", "1", "2", "3"}));
        // Each group footer yields its text, then its sum. BESTAND has no Format line, so 3 * 2.5
        // shows as "7,5".
        QCOMPARE(footers, (QStringList{QStringLiteral("Summe Lager 1"), QStringLiteral("40"),
                                       QStringLiteral("Summe Lager 2"), QStringLiteral("7,5")}));
    }

    // Labels fill the grid row by row; each record prints as often as the copies say.
    void labelsAndCopies() {
        // Three columns by two rows give six labels per page. Four records with two copies each
        // make eight labels, hence two pages.
        const Project p = projectFrom(QStringLiteral(R"(
[Projekt]
Typ = Etikett
Raender = 5 10 5 10
[Etikett]
Spalten = 3
Zeilen = 2
Breite = 60
Hoehe = 30
AbstandX = 5
Text = 2 2 56 6 | fett | {NR}
Barcode = 2 10 56 15 | | {NR}
)"),
                                      QStringLiteral("test.lbl"));
        MemoryRowSource rows({QStringLiteral("NR")}, {{"A1"}, {"A2"}, {"A3"}, {"A4"}});
        LayoutOptions options;
        options.copies = 2;
        const QList<Page> pages = run(p, rows, {}, options);
        QCOMPARE(pages.size(), 2);
        QStringList texts;
        QList<QPointF> corners;
        for (const Page& page : pages)
            for (const PlacedBand& b : page.bands)
                if (b.role == BandRole::Label) {
                    // Item 0 is the Text element; the Barcode element follows it.
                    texts.append(b.items.at(0).text);
                    corners.append(b.items.at(0).rect.topLeft());
                }
        QCOMPARE(texts, (QStringList{"A1", "A1", "A2", "A2", "A3", "A3", "A4", "A4"}));
        // The label at the margins (5, 10) plus the text's own offset (2, 2).
        QCOMPARE(corners.at(0), QPointF(7, 12));
        QCOMPARE(corners.at(1), QPointF(72, 12)); // next column: 5 + 65 + 2
        // 10 + 30 + 2: the project sets no vertical spacing, so the second row follows the first
        // directly.
        QCOMPARE(corners.at(3), QPointF(7, 42));  // second row
        // Index 6 is the seventh label, the first of page 2, since a page holds six.
        QCOMPARE(corners.at(6), QPointF(7, 12));  // page 2 starts at the top again
    }

    // Cards: one record per page, page counters and fields per card.
    void cardsOnePerPage() {
        const Project p = projectFrom(QStringLiteral(R"(
[Projekt]
Typ = Karte
[Karte]
Text = 0 0 100 8 | fett 14 | {ARTIKELNUMMER}
Text = 0 10 100 6 | | Seite {Seite}
)"),
                                      QStringLiteral("test.crd"));
        MemoryRowSource rows({QStringLiteral("ARTIKELNUMMER")}, {{"1001"}, {"1002"}, {"1003"}});
        const QList<Page> pages = run(p, rows);
        // One page per record, and the Seite counter advances with each card.
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(
                bandTexts(pages[i], BandRole::Card),
                (QStringList{QStringLiteral("100%1").arg(i + 1), QStringLiteral("Seite %1").arg(i + 1)}));
    }

    // Names are cut to 255 characters, contents to 64,000; a wrapped text higher than a
    // page is cut to the page instead of blocking the job.
    void longTextsAreCut() {
        Scope scope;
        const QString longName = QString(300, QLatin1Char('N'));
        scope.defineVariable(longName, QString(70000, QLatin1Char('x')));
        // The 300-character name is stored once, cut to 255 characters. Its 70000-character value
        // is cut to 64000.
        QCOMPARE(scope.variables().size(), 1);
        QCOMPARE(scope.variables().begin().key().size(), 255);
        QCOMPARE(scope.value(longName.left(255)).toString().size(), 64000);
        QCOMPARE(scope.value(longName).toString().size(), 64000); // looked up by the cut name, too

        const Project p = projectFrom(QStringLiteral(R"(
[Projekt]
Papier = A6
[Tabelle]
[Spalte]
Feld = NR
Titel = Nr
Breite = 10
[Spalte]
Feld = MEMO
Titel = Memo
Breite = 50
Umbruch = ja
)"));
        // 2000 words of about seven characters, wrapped in a 50-wide column, run far taller than
        // an A6 page.
        QString memo;
        for (int i = 0; i < 2000; ++i)
            memo += QStringLiteral("Wort%1 ").arg(i);
        MemoryRowSource rows({QStringLiteral("NR"), QStringLiteral("MEMO")},
                             {{1, QStringLiteral("kurz")}, {2, memo}, {3, QStringLiteral("danach")}});
        const QList<Page> pages = run(p, rows);
        QStringList numbers;
        for (const Page& page : pages) {
            numbers += cellTexts(page, BandRole::Detail, 0);
            for (const PlacedBand& b : page.bands)
                QVERIFY(b.top + b.height <= page.size.height() + 1e-6);
        }
        // The oversized row 2 appears exactly once, and row 3 still follows, so the job neither
        // drops the row nor loops on it.
        QCOMPARE(numbers, (QStringList{"1", "2", "3"}));
        QCOMPARE(pages.size(), 3); // the long row fills a page of its own
    }

    // Two tables: every master row is followed by its own detail rows; field names carry
    // the table identifier; the engine asks for the tables in turn.
    void subTables() {
        const Project p = projectFrom(QStringLiteral(R"(
[Projekt]
Papier = A6
Raender = 5 5 5 5
[Tabelle]
Id = Art
[Spalte]
Feld = Art.ARTIKELNUMMER
Titel = Artikel
Breite = 40
[Tabelle]
Id = LOrt
Eltern = Art
Relation = Art2LOrt
Einzug = 10
Summenzeile = ja
[Spalte]
Feld = LOrt.LAGERORT
Titel = Lagerort
Breite = 40
[Spalte]
Feld = LOrt.LAGERORTBESTAND
Titel = Bestand
Breite = 20
Summe = ja
)"));
        // The job is driven by hand instead of through runRows, because the test supplies the rows
        // of each table itself after every table change.
        MemoryPageSink sink;
        Layouter job(p, sink);
        QCOMPARE(job.currentTable(), QStringLiteral("Art"));
        const QList<QPair<QString, QList<double>>> data = {
            {QStringLiteral("1001"), {1, 2, 3}}, {QStringLiteral("1002"), {}}, {QStringLiteral("1003"), {5}}};
        JobHooks hooks;
        for (const auto& [article, stocks] : data) {
            job.defineField(QStringLiteral("Art.ARTIKELNUMMER"), article);
            // Printing a master record switches the current table to LOrt and returns TableChange,
            // telling the caller to supply that record's detail rows.
            Result r = printRecord(job, hooks);
            QCOMPARE(r, Result::TableChange);
            QCOMPARE(job.currentTable(), QStringLiteral("LOrt"));
            for (int i = 0; i < stocks.size(); ++i) {
                job.defineField(QStringLiteral("LOrt.LAGERORT"), QStringLiteral("%1-%2").arg(article).arg(i));
                job.defineField(QStringLiteral("LOrt.LAGERORTBESTAND"), stocks[i]);
                QCOMPARE(printRecord(job, hooks), Result::Ok);
            }
            // printEnd closes the detail table and returns to Art, with Ok even when no detail
            // rows came, as for 1002.
            QCOMPARE(printEnd(job, hooks), Result::Ok);
            QCOMPARE(job.currentTable(), QStringLiteral("Art"));
        }
        // The second printEnd, on the root table, ends the job itself, after which finished()
        // holds.
        QCOMPARE(printEnd(job, hooks), Result::Ok);
        QVERIFY(job.finished());
        QCOMPARE(job.end(), Result::Ok);
        QStringList sequence;
        for (const Page& page : sink.pages())
            for (const PlacedBand& b : page.bands)
                if (b.role == BandRole::Detail || b.role == BandRole::TableFooter)
                    sequence.append(b.table + QLatin1Char(':') +
                                    b.items.at(b.role == BandRole::Detail ? 0 : 1).text);
        // 1002 has no detail rows, and no LOrt footer follows it either.
        QCOMPARE(sequence, (QStringList{"Art:1001", "LOrt:1001-0", "LOrt:1001-1", "LOrt:1001-2", "LOrt:6",
                                        "Art:1002", "Art:1003", "LOrt:1003-0", "LOrt:5"}));
    }

    // A footer higher than a page is reported, not looped over.
    void footerTooLarge() {
        // A report footer 400 high can fit on no A6 page, so the layouter has to give up rather
        // than start page after page.
        const Project p = projectFrom(QStringLiteral(R"(
[Projekt]
Papier = A6
[Tabelle]
[Spalte]
Feld = NR
Titel = Nr
[Berichtsfuss]
Hoehe = 400
Text = 0 0 50 5 | | Ende
)"));
        MemoryRowSource rows({QStringLiteral("NR")}, {{1}});
        MemoryPageSink sink;
        Layouter layouter(p, sink);
        QString message;
        // runRows returns FooterTooLarge and fills the message passed to it.
        QCOMPARE(runRows(layouter, rows, {}, &message), Result::FooterTooLarge);
        QCOMPARE(message, QStringLiteral("Error because table is too small for footer!"));
    }

    // Page variables are defined before each page from the record that starts it.
    void variablesPerPage() {
        const Project p = projectFrom(QStringLiteral(R"(
[Projekt]
Papier = A6
[Seitenkopf]
Hoehe = 6
Text = 0 0 80 5 | | Lieferant {V_LIEFERANT}
[Tabelle]
[Gruppe]
Ausdruck = LIEF
NeueSeite = ja
[Spalte]
Feld = NR
Titel = Nr
)"));
        MemoryRowSource rows({QStringLiteral("LIEF"), QStringLiteral("NR")}, {{"A", 1}, {"A", 2}, {"B", 3}});
        JobHooks hooks;
        // The hook reads LIEF from the scope of the record that opens the page and copies it into
        // the variable the page header shows.
        hooks.pageVariables = [](Scope& s) {
            s.defineVariable(QStringLiteral("V_LIEFERANT"), s.value(QStringLiteral("LIEF")));
        };
        const QList<Page> pages = run(p, rows, hooks);
        // A's two rows share page 1; the group change to B forces page 2.
        QCOMPARE(pages.size(), 2);
        QCOMPARE(bandTexts(pages[0], BandRole::PageHeader), QStringList{QStringLiteral("Lieferant A")});
        QCOMPARE(bandTexts(pages[1], BandRole::PageHeader), QStringList{QStringLiteral("Lieferant B")});
    }

    // An empty list still prints one page with its header and a zero total.
    void emptyList() {
        const Project p = projectFrom(QString::fromUtf8(listProject));
        MemoryRowSource rows = numberedRows(0);
        const QList<Page> pages = run(p, rows);
        // Even with no rows there is exactly one page, with its column header and a totals line of
        // 0,00.
        QCOMPARE(pages.size(), 1);
        QCOMPARE(countBands(pages[0], BandRole::ColumnHeader), 1);
        QCOMPARE(bandTexts(pages[0], BandRole::TableFooter),
                 (QStringList{QStringLiteral("Gesamt"), QStringLiteral("0,00")}));
    }

    // Expressions nested or chained beyond the bounds are a fault of the project, reported with
    // its message, never a crash; expressions just inside the bounds still compute.
    void expressionLimits_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("fault"); // empty: the project is sound
        QTest::addColumn<double>("value");  // of its column "X" on the first row
        const auto repeat = [](const char* s, int n) { return QString::fromLatin1(s).repeated(n); };
        // The expected fault texts come from the message catalogue, filled with the depth bound
        // 200 and the length bound 64 * 1024 = 65536 characters.
        const QString deep = tolvex::settings::message(tolvex::msgkey::ReportAusdruckZuTief).arg(200);
        const QString tooLong =
            tolvex::settings::message(tolvex::msgkey::ReportAusdruckZuLang).arg(64 * 1024);
        // Builds a list table whose single column X takes the expression under test as its Feld.
        const auto column = [](const QString& field) {
            return QStringLiteral("[Tabelle]\nZeilenhoehe = 5\n[Spalte]\nFeld = %1\nTitel = X\nBreite = 40\n")
                .arg(field);
        };
        QTest::newRow("parentheses") << column(repeat("(", 5000) + "1" + repeat(")", 5000)) << deep << 0.0;
        QTest::newRow("parentheses within")
            << column(repeat("(", 150) + "NR" + repeat(")", 150)) << "" << 1.0;
        // "1" plus 50000 "+1" is 100001 characters, over 65536, so it fails on length.
        QTest::newRow("long sum") << column("1" + repeat("+1", 50000)) << tooLong << 0.0;
        // 40001 characters is within the length, but 20000 chained additions still fail as too
        // deep.
        QTest::newRow("sum within length") << column("1" + repeat("+1", 20000)) << deep << 0.0;
        // 150 terms of NR with NR = 1 on the first row give 150.
        QTest::newRow("sum within") << column("NR" + repeat("+NR", 149)) << "" << 150.0;
        QTest::newRow("unary minus") << column(repeat("-", 5000) + "1") << deep << 0.0;
        // 150 minus signs are an even count, so the result is +NR = 1.
        QTest::newRow("unary minus within") << column(repeat("- ", 150) + "NR") << "" << 1.0;
        QTest::newRow("unary plus") << column(repeat("+", 5000) + "1") << deep << 0.0;
        QTest::newRow("nicht") << column(repeat("nicht ", 5000) + "1") << deep << 0.0;
        QTest::newRow("functions") << column(repeat("Runden(", 5000) + "1" + repeat(")", 5000)) << deep
                                   << 0.0;
        QTest::newRow("functions within")
            << column(repeat("Runden(", 150) + "NR" + repeat(")", 150)) << "" << 1.0;
        // A placeholder inside a report header text is checked as well, not only column fields.
        QTest::newRow("placeholder in a text")
            << "[Berichtskopf]\nHoehe = 10\nText = 0 0 50 5 | | {" + repeat("(", 5000) + "1" +
                   repeat(")", 5000) + "}\n" + column("NR")
            << deep << 0.0;
        // 300 unary minus signs in a [Summe] expression exceed the depth of 200 too.
        QTest::newRow("sum definition")
            << column("NR") + "[Summe]\nName = S\nAusdruck = " + repeat("-", 300) + "NR\n"
            << deep << 0.0;
    }
    void expressionLimits() {
        QFETCH(QString, project);
        QFETCH(QString, fault);
        QFETCH(double, value);
        Project p;
        // Every row's text is prefixed with a list project header, and parsed under the name that
        // the fault message must quote.
        const Outcome o = Project::parse(QStringLiteral("[Projekt]\nTyp = Liste\n") + project,
                                         QStringLiteral("tief.lst"), &p);
        if (!fault.isEmpty()) {
            // For faulty rows, only the parse result and message are checked, and the test returns
            // before any layout is attempted.
            QCOMPARE(o.result, Result::BadProject);
            QVERIFY2(o.message.startsWith(QStringLiteral("Das Report-Projekt \"tief.lst\" ist fehlerhaft")),
                     qPrintable(o.message));
            QVERIFY2(o.message.endsWith(fault), qPrintable(o.message));
            QVERIFY2(o.message.size() < 400, qPrintable(o.message)); // the expression is quoted cut short
            return;
        }
        QVERIFY2(o.ok(), qPrintable(o.message));
        MemoryRowSource rows = numberedRows(1);
        const QList<Page> pages = run(p, rows);
        QCOMPARE(pages.size(), 1);
        // Sound rows lay out the single row NR = 1 and compare the cell with the expected value in
        // the default format.
        QCOMPARE(cellTexts(pages[0], BandRole::Detail, 0), QStringList{formatValue(value, {})});
    }
};

QTEST_MAIN(TestLayouter)
#include "tst_layouter.moc"
