// The report operations on the demo database (on each backend): the report control's
// choices, labels of the current article, the print-options flag, two-table reports and
// their failure, variables and line fields, the data export; every choice of the report
// control and of the export windows on the demo data.
#include "reports/catalogue.h"
#include "reports/sessionreports.h"
#include "reports/steuerung.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace tolvex;
using namespace tolvex::reports;

namespace {

// The folder is TOLVEX_SOURCE_DIR with "/reports" appended. When the variable is unset it becomes
// "./reports", which resolves against the working directory of the test run.
QString reportsFolder() {
    return qEnvironmentVariable("TOLVEX_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/reports");
}

// Records what the windows would show; prints into a PDF file instead of a printer.
class RecordingFrontend : public ReportFrontend {
public:
    // Each call to preview replaces this list, so cells, bands and texts only see the pages of the
    // most recent run on this frontend.
    QList<Page> pages;
    // These lists only grow. Tests that compare them exactly or check them for emptiness use a
    // fresh frontend, or they count calls made on one control in sequence.
    QStringList informed, errors, progressTitles;
    // Counts the calls to printOptions. When cancelOptions is set, printOptions returns false,
    // which stands for the user cancelling the dialog.
    int optionsDialogs = 0;
    bool cancelOptions = false;
    bool designed = false;
    DesignData designData;
    QString designPath;
    // Stays null unless a test sets it, so printer() returns nullptr in every test except the
    // print-options one.
    std::unique_ptr<QPrinter> pdfPrinter;

    void beginProgress(const QString& title) override { progressTitles.append(title); }
    QPrinter* printer() override { return pdfPrinter.get(); }
    // Ignores the printer and the title. It only counts the call and answers with the opposite of
    // cancelOptions.
    bool printOptions(QPrinter&, const QString& title) override {
        ++optionsDialogs;
        return !cancelOptions;
    }
    // Keeps a copy of the pages and drops the title. The tests read their results from these pages
    // instead of from a window.
    void preview(const QList<Page>& p, const QString&) override { pages = p; }
    void design(const QString& path, const QString&, const DesignData& data) override {
        designed = true;
        designPath = path;
        designData = data;
    }
    void inform(const QString& text) override { informed.append(text); }
    void error(const QString& text) override { errors.append(text); }

    // Walks the pages in order, then each page's bands in order, and collects the text of every
    // item in the given column of bands with the given role. An empty table matches bands of any
    // table. Example: two detail bands, each with one item in column 0, yield two strings in print
    // order.
    QStringList cells(BandRole role, int column, const QString& table = QString()) const {
        QStringList out;
        for (const Page& page : pages)
            for (const PlacedBand& b : page.bands)
                if (b.role == role && (table.isEmpty() || b.table == table))
                    for (const PageItem& item : b.items)
                        if (item.column == column)
                            out.append(item.text);
        return out;
    }
    // Adds the bool comparison as 0 or 1 for each band, so the result is the number of bands with
    // that role across all pages.
    int bands(BandRole role) const {
        int n = 0;
        for (const Page& page : pages)
            for (const PlacedBand& b : page.bands)
                n += b.role == role;
        return n;
    }
    // Like cells but ignores the column: every item text of every band with the role, in print
    // order.
    QStringList texts(BandRole role) const {
        QStringList out;
        for (const Page& page : pages)
            for (const PlacedBand& b : page.bands)
                if (b.role == role)
                    for (const PageItem& item : b.items)
                        out.append(item.text);
        return out;
    }
};

// Returns the first column of every row as text. A failing statement is only logged and gives an
// empty list, so a later comparison fails with the SQL visible in the warning.
QStringList column(QSqlDatabase db, const QString& sql) {
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        qWarning("%s", qPrintable(sql));
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

} // namespace

// All slots share the installation, the session and the customer connection opened in
// initTestCase. Rows inserted by one slot are written through the same warehouse connection the
// later slots read.
class TestReportControl : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;
    db::Connection m_kunden;
    // Every helper query and every ReportControl in these tests uses this warehouse database.
    QSqlDatabase lager() const { return m_session->lager().database(); }

    // Builds the state the article list would hand over: the session's base query, an optional
    // WHERE clause and the ORDER BY. Parameters travel separately from the text. Example: where
    // "GRUPPE = :P1" with order "ARTIKELNUMMER DESC" gives the base query + " WHERE GRUPPE = :P1
    // ORDER BY ARTIKELNUMMER DESC". The current article is always "2003", which the label test
    // relies on.
    ArticleListState articles(const QString& where = {}, const Params& params = {},
                              const QString& order = QStringLiteral("ARTIKELNUMMER")) {
        ArticleListState s;
        s.statement = m_session->baseArticleQuery() +
                      (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) +
                      QStringLiteral(" ORDER BY ") + order;
        s.params = params;
        s.currentArticle = QStringLiteral("2003");
        return s;
    }

    // The demo data has no goods issues, transfers, orders or open items: one of each, so that
    // every export choice has rows.
    bool m_journalsFilled = false;
    // The flag is set first, so the fill runs at most once per run even if a QVERIFY below returns
    // early. A QVERIFY in this helper records the failure in the calling test and leaves only the
    // helper.
    void fillEmptyJournals() {
        m_journalsFilled = true;
        // One timestamp serves every date column of the four inserted rows.
        const QDateTime when(QDate(2024, 6, 3), QTime(0, 0));
        // Each entry names its table for the emptiness check, gives an insert with placeholders
        // :P1 and up, and lists the values in placeholder order.
        const struct {
            const char* table;
            const char* sql;
            QVariantList values;
        } rows[] = {
            {"Ausgang",
             "INSERT INTO Ausgang (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, LAGER, LAGERORT, "
             "KUNDENNUMMER, PREIS) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)",
             {QStringLiteral("1001"), when, QStringLiteral("09:00:00"), 2.0, 1, QStringLiteral("A-01-01"),
              QStringLiteral("10001"), 4.5}},
            {"Umbuch",
             "INSERT INTO Umbuch (ARTIKELNUMMER, UMBUCHDATUM, UHRZEIT, MENGE, AUSGANGSLAGER, "
             "AUSGANGSLAGERORT, "
             "EINGANGSLAGER, EINGANGSLAGERORT) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)",
             {QStringLiteral("1001"), when, QStringLiteral("09:30:00"), 1.0, 1, QStringLiteral("A-01-01"), 1,
              QStringLiteral("A-01-02")}},
            {"AUFTRAG",
             "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, DATUM, KUNDENNAME, GESAMTBRUTTO) "
             "VALUES (:P1, :P2, :P3, :P4, :P5)",
             {QStringLiteral("A-1"), QStringLiteral("10001"), when,
              QStringLiteral("Bauunternehmung Krüger GmbH"), QStringLiteral("119,00")}},
            {"OPOSTEN",
             "INSERT INTO OPOSTEN (AUFTRAGSNUMMER, KUNDENNUMMER, DATUM, RECHNUNGSDATUM, KUNDENNAME, "
             "GESAMTBRUTTO) VALUES (:P1, :P2, :P3, :P4, :P5, :P6)",
             {QStringLiteral("A-1"), QStringLiteral("10001"), when, when,
              QStringLiteral("Bauunternehmung Krüger GmbH"), QStringLiteral("119,00")}},
        };
        for (const auto& r : rows) {
            // A table that already has rows is skipped, so existing data is never doubled. If the
            // count query fails, value(0) on the empty list gives an empty string, toInt gives 0,
            // and the insert is attempted.
            if (column(lager(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(r.table)))
                    .value(0)
                    .toInt() > 0)
                continue;
            QSqlQuery q(lager());
            QVERIFY2(q.prepare(QString::fromLatin1(r.sql)), qPrintable(q.lastError().text()));
            // Value i is bound to :P(i+1), so each values list must follow the column order of its
            // INSERT.
            for (int i = 0; i < r.values.size(); ++i)
                q.bindValue(QStringLiteral(":P%1").arg(i + 1), r.values[i]);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }

private Q_SLOTS:
    void initTestCase() {
        // The session and the customer connection created here live for the whole run and serve
        // every slot.
        m_inst = std::make_unique<test::TestInstallation>(true);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
        m_kunden = db::Connection::open(m_inst->kunden(), test::uniqueName(QStringLiteral("kunden")));
    }

    // With a filter and sort in the article list, "Artikelübersicht" prints exactly those
    // articles in that order.
    void overviewFollowsTheArticleList() {
        // Each test builds its own control over the warehouse and private databases, so flags such
        // as the print-options flag never carry over between tests.
        RecordingFrontend ui;
        ReportControl control(reportsFolder(), {lager(), m_session->privat().database()}, ui);
        // The choice is looked up by the project file name, and QVERIFY stops the test before a
        // missing choice is dereferenced.
        const std::optional<SteuerungChoice> choice =
            steuerungChoiceForProject(QStringLiteral("ART_UEBN.lst"));
        QVERIFY(choice);
        // The group is bound as parameter P1 and the order is descending. The expected list below
        // uses the same filter and order written as literal SQL.
        const ArticleListState list =
            articles(QStringLiteral("GRUPPE = :P1"), {{QStringLiteral("P1"), QStringLiteral("Werkzeug")}},
                     QStringLiteral("ARTIKELNUMMER DESC"));
        // Target::Preview sends the pages to the recording frontend. false keeps the designer
        // closed; the two-table test passes true to open it.
        QVERIFY(runSteuerungChoice(control, *choice, list, Target::Preview, false).ok());
        QCOMPARE(
            ui.cells(BandRole::Detail, 0),
            column(lager(), QStringLiteral("SELECT ARTIKELNUMMER FROM Stammdaten WHERE GRUPPE = 'Werkzeug' "
                                           "ORDER BY ARTIKELNUMMER DESC")));
        // Pins the demo data to six tool articles, so the comparison above cannot pass on two
        // empty lists.
        QCOMPARE(ui.cells(BandRole::Detail, 0).size(), 6);
        QVERIFY(ui.errors.isEmpty());
    }

    // "Etiketten/akt. Artikel" with the count 3 prints exactly three labels of the current article.
    void labelsOfTheCurrentArticle() {
        RecordingFrontend ui;
        ReportControl control(reportsFolder(), {lager(), m_session->privat().database()}, ui);
        const std::optional<SteuerungChoice> choice =
            steuerungChoiceForProject(QStringLiteral("Etikett1.lbl"));
        // The caption shows that the lookup by file name reached the label choice of the report
        // control.
        QCOMPARE(choice->caption, QStringLiteral("Etiketten/akt. Artikel"));
        // The trailing 3 is the label count. articles() makes "2003" the current article, so each
        // label should show that number.
        QVERIFY(runSteuerungChoice(control, *choice, articles(), Target::Preview, false, 3).ok());
        QCOMPARE(ui.bands(BandRole::Label), 3);
        // Takes the first item of every band on every page whatever its role. value(0) yields an
        // empty text for a band without items, which would break the comparison.
        QStringList numbers;
        for (const Page& p : ui.pages)
            for (const PlacedBand& b : p.bands)
                numbers.append(b.items.value(0).text);
        QCOMPARE(numbers, (QStringList{"2003", "2003", "2003"}));
        // Exactly one progress window is expected, titled for the preview, with no others around
        // it.
        QCOMPARE(ui.progressTitles, QStringList{QStringLiteral("Drucke in Vorschau")});
    }

    // The print-options dialog comes with the flag; cancelling prints nothing; without the
    // flag no dialog comes, whatever the call passes.
    void printOptionsFlag() {
        // The PDF goes into a fresh temporary folder, so whether the file exists tells whether
        // anything was printed.
        QTemporaryDir dir;
        RecordingFrontend ui;
        ui.pdfPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ui.pdfPrinter->setOutputFormat(QPrinter::PdfFormat);
        ui.pdfPrinter->setOutputFileName(dir.filePath(QStringLiteral("drucker.pdf")));
        ReportControl control(reportsFolder(), {lager(), m_session->privat().database()}, ui);
        const std::optional<SteuerungChoice> choice = steuerungChoiceForProject(QStringLiteral("Lager.lst"));
        // With the flag on and the dialog cancelled, the run ends as Cancelled after one dialog,
        // and no file is written.
        control.setPrintOptionsFlag(true);
        ui.cancelOptions = true;
        const Outcome cancelled = runSteuerungChoice(control, *choice, articles(), Target::Printer, false);
        QCOMPARE(cancelled.result, Result::Cancelled);
        QCOMPARE(ui.optionsDialogs, 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("drucker.pdf"))));
        // With the flag off, printOptions is not called again, so the count stays at 1. The file
        // must exceed 1000 bytes, which rules out an empty output.
        control.setPrintOptionsFlag(false);
        QVERIFY(runSteuerungChoice(control, *choice, articles(), Target::Printer, false).ok());
        QCOMPARE(ui.optionsDialogs, 1);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("drucker.pdf"))).size() > 1000);
    }

    // Two tables: every article is followed by its own location rows.
    void articlesWithTheirLocations() {
        RecordingFrontend ui;
        ReportControl control(reportsFolder(), {lager(), m_session->privat().database()}, ui);
        const std::optional<SteuerungChoice> choice =
            steuerungChoiceForProject(QStringLiteral("Art_Lag.lst"));
        QVERIFY(runSteuerungChoice(control, *choice, articles(QStringLiteral("GRUPPE = 'Elektro'")),
                                   Target::Preview, false)
                    .ok());
        // Each detail band becomes "table:key", using column 0 for "Art" bands and column 1 for
        // every other table. Example: an article with two locations adds "Art:<number>",
        // "LOrt:<first>", "LOrt:<second>".
        QStringList sequence;
        for (const Page& page : ui.pages)
            for (const PlacedBand& b : page.bands)
                if (b.role == BandRole::Detail)
                    sequence.append(b.table + QLatin1Char(':') +
                                    b.items.value(b.table == QLatin1String("Art") ? 0 : 1).text);
        // For each electrical article in number order, its locations are added in LAGER, LAGERORT
        // order. This is the interleaving the report must reproduce.
        QStringList expected;
        for (const QString& a :
             column(lager(), QStringLiteral("SELECT ARTIKELNUMMER FROM Stammdaten WHERE GRUPPE = 'Elektro' "
                                            "ORDER BY ARTIKELNUMMER"))) {
            expected.append(QStringLiteral("Art:") + a);
            for (const QString& ort : column(
                     lager(),
                     QStringLiteral(
                         "SELECT LAGERORT FROM Lagerorte WHERE ARTIKELNUMMER = '%1' ORDER BY LAGER, LAGERORT")
                         .arg(a)))
                expected.append(QStringLiteral("LOrt:") + ort);
        }
        QCOMPARE(sequence, expected);
        // More than five entries proves that some articles actually had location rows.
        QVERIFY(expected.size() > 5);

        // the designer opens on "ART_LAG.lst" with the fields of both tables
        QVERIFY(runSteuerungChoice(control, *choice, articles(), Target::Preview, true).ok());
        QVERIFY(ui.designed);
        QCOMPARE(QFileInfo(ui.designPath).fileName(),
                 QStringLiteral("Art_Lag.lst")); // found without regard to case
        // Field names are qualified by their table, so the designer receives both the master's and
        // the detail's columns.
        QVERIFY(ui.designData.fields.contains(QStringLiteral("Art.ARTIKELNUMMER")));
        QVERIFY(ui.designData.fields.contains(QStringLiteral("LOrt.LAGERORTBESTAND")));
    }

    // All three failures run on one control and one frontend, so the error count below includes
    // only the missing-project error, not the initialisation failure.
    void failures() {
        RecordingFrontend ui;
        ReportControl control(reportsFolder(), {lager(), m_session->privat().database()}, ui);
        // data of a two-table report that cannot be opened
        MultiTableSpec spec =
            masterDetail(QStringLiteral("x"), QStringLiteral("Art_Lag.lst"),
                         QuerySpec{0, articles().statement, {}, {}, {}}, QStringLiteral("LOrt"),
                         QStringLiteral("Lagerorte"),
                         QuerySpec{0, QStringLiteral("SELECT * FROM GibtEsNicht WHERE A = :P1"), {}, {}, {}},
                         {QStringLiteral("ARTIKELNUMMER")});
        QCOMPARE(control.runTables(spec).result, Result::Error);
        // The initialisation failure goes to inform, not to error.
        QCOMPARE(ui.informed, QStringList{QStringLiteral("Fehler bei der Initialisierung dieses Report")});
        // a missing project
        const Outcome o = control.DruckenEinfach(QStringLiteral("x"), QStringLiteral("GibtEsNicht.lst"), 0,
                                                 {}, false, false, {}, {}, articles().statement, 0, 0);
        QCOMPARE(o.result, Result::BadProject);
        QCOMPARE(o.code(), -23);
        QCOMPARE(ui.errors.size(), 1);
        // a sort term that is no column name is refused before it reaches the database
        QCOMPARE(control
                     .DruckenEinfach(QStringLiteral("x"), QStringLiteral("Lager.lst"), 0, {}, false, false,
                                     QStringLiteral("LAGER; DROP TABLE Lager"), {}, locationMasterStatement(),
                                     0, 0)
                     .result,
                 Result::Error);
        // Lager still has rows, which shows the appended DROP never ran.
        QVERIFY(column(lager(), QStringLiteral("SELECT COUNT(*) FROM Lager")).value(0).toInt() > 0);
    }

    // Line fields: an issue of a customer that does not exist prints "Ohne Kundenzuordnung".
    void issuesPerCustomer() {
        // Inserts two issues. Article 1001 goes to customer 10001 and article 1002 goes to
        // customer 99999.
        QSqlQuery insert(lager());
        QVERIFY(insert.prepare(
            QStringLiteral("INSERT INTO Ausgang (ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, LIEFERMENGE, "
                           "KUNDENNUMMER, PREIS) VALUES (:P1, :P2, :P3, :P4, :P5, :P6)")));
        // Each row holds the article, customer and quantity. The loop binds r[0] to :P1, r[2] to
        // :P4 and r[1] to :P5.
        const QVariantList rows[] = {{QStringLiteral("1001"), QStringLiteral("10001"), 2.0},
                                     {QStringLiteral("1002"), QStringLiteral("99999"), 1.0}};
        int n = 0;
        for (const QVariantList& r : rows) {
            insert.bindValue(QStringLiteral(":P1"), r[0]);
            insert.bindValue(QStringLiteral(":P2"), QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
            // n++ gives the rows the times "10:00:00" and "10:00:01", so the two bookings differ
            // in time as well.
            insert.bindValue(QStringLiteral(":P3"), QStringLiteral("10:00:0%1").arg(n++));
            insert.bindValue(QStringLiteral(":P4"), r[2]);
            insert.bindValue(QStringLiteral(":P5"), r[1]);
            insert.bindValue(QStringLiteral(":P6"), 3.5);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        RecordingFrontend ui;
        ReportControl control(reportsFolder(), {lager(), m_session->privat().database()}, ui);
        JobExtras extras;
        // The line-fields hook reads customer names from the customer database, which gives each
        // issue line its customer's name. Customer 99999 has no entry there.
        extras.hooks.lineFields = issueCustomerLineFields(m_kunden.database());
        // Sorting by customer number descending puts 99999 before 10001. The order of the expected
        // group headers follows from this.
        const QString statement = QStringLiteral("SELECT * FROM Ausgang JOIN Stammdaten ON "
                                                 "Ausgang.ARTIKELNUMMER = Stammdaten.ARTIKELNUMMER ORDER BY "
                                                 "Ausgang.KUNDENNUMMER desc, Ausgang.ARTIKELNUMMER desc, "
                                                 "Ausgang.LIEFERDATUM desc, Ausgang.UHRZEIT desc");
        QVERIFY(control
                    .DruckenEinfach(QStringLiteral("Warenausgaenge"), QStringLiteral("WarenagKd.lst"), 0, {},
                                    false, false, {}, {}, statement, 0, 0, extras)
                    .ok());
        const QStringList groups = ui.texts(BandRole::GroupHeader);
        // Two group headers means one per customer, so Ausgang may hold no issues of any other
        // customer at this point.
        QCOMPARE(groups.size(), 2);
        QVERIFY2(groups[0].startsWith(QStringLiteral("Kunde 99999: Ohne Kundenzuordnung")),
                 qPrintable(groups[0]));
        QVERIFY2(groups[1].startsWith(QStringLiteral("Kunde 10001: Bauunternehmung Krüger GmbH")),
                 qPrintable(groups[1]));
    }

    // The serial list of one receipt: the booking's columns as variables, the table's rows as fields.
    void serialListOfAReceipt() {
        // The first receipt by article number supplies the booking key (article, date, time) that
        // the report shows as variables.
        QSqlQuery q(lager());
        QVERIFY(q.exec(QStringLiteral(
            "SELECT ARTIKELNUMMER, LIEFERDATUM, UHRZEIT FROM Eingang ORDER BY ARTIKELNUMMER")));
        QVERIFY(q.next());
        const QString article = q.value(0).toString();
        const QDate date = q.value(1).toDate();
        const QString time = q.value(2).toString();
        RecordingFrontend ui;
        ReportControl control(reportsFolder(), {lager(), m_session->privat().database()}, ui);
        // Turned off so the serial-list print opens no options dialog.
        control.setPrintOptionsFlag(false);
        // The rows are in memory: three named columns and two serial rows. The second row's
        // shelf-life date is empty.
        MemoryRowSource rows({QStringLiteral("Serien/Chargennummer"), QStringLiteral("Menge"),
                              QStringLiteral("Haltbarkeitsdatum")},
                             {{QStringLiteral("SN-1"), 1.0, QStringLiteral("31.12.2030")},
                              {QStringLiteral("SN-2"), 2.0, QString()}});
        QVERIFY(control
                    .Report_Liste_Drucken(1, QStringLiteral("EinzelWeSer.lst"), rows, 2, true, article, date,
                                          time)
                    .ok());
        // Column 1 of the detail bands holds the serial numbers, in the order of the memory rows.
        QCOMPARE(ui.cells(BandRole::Detail, 1), (QStringList{"SN-1", "SN-2"}));
        const QStringList head = ui.texts(BandRole::ReportHeader);
        // The header items are joined with '|'. Requiring a space after the article number means
        // it must stand as its own token, not as the start of a longer number.
        QVERIFY2(head.join(QLatin1Char('|')).contains(article + QLatin1Char(' ')),
                 qPrintable(head.join(QLatin1Char('|'))));
        QVERIFY(head.join(QLatin1Char('|')).contains(time));
        // a project that does not exist: "Fehlerhafter Report"
        QCOMPARE(
            control.Report_Liste_Drucken(1, QStringLiteral("Fehlt.lst"), rows, 2, true, article, date, time)
                .result,
            Result::BadProject);
        QCOMPARE(ui.errors.last(), QStringLiteral("Fehlerhafter Report"));
    }

    // Every choice of the window "Report-Steuerung" prints rows of the demo data on at least
    // one page, through the control the window uses (company variables, project folder).
    void everyReportChoice_data() {
        // Each data row carries an index into steuerungChoices(), and the test looks the choice up
        // again by that index. Both calls must return the same order.
        QTest::addColumn<int>("index");
        const QList<SteuerungChoice> choices = steuerungChoices();
        for (int i = 0; i < choices.size(); ++i)
            QTest::newRow(qPrintable(choices[i].caption)) << i;
    }
    void everyReportChoice() {
        QFETCH(int, index);
        const SteuerungChoice choice = steuerungChoices().at(index);
        RecordingFrontend ui;
        // Built by warehouseReportControl, the factory that also supplies the company variables
        // and the project folder.
        std::unique_ptr<ReportControl> control = warehouseReportControl(*m_session, ui);
        // Runs with the same count argument that the label test uses, here 2.
        const Outcome o = runSteuerungChoice(*control, choice, articles(), Target::Preview, false, 2);
        QVERIFY2(o.ok(), qPrintable(o.message));
        // Information messages fail the test just like errors, and all of them are printed.
        QVERIFY2(ui.errors.isEmpty() && ui.informed.isEmpty(),
                 qPrintable((ui.errors + ui.informed).join('|')));
        QVERIFY(!ui.pages.isEmpty());
        // Labels produce Label bands, cards produce Card bands, and every other project type
        // produces Detail bands.
        const BandRole rows = choice.type == ProjectType::Label  ? BandRole::Label
                              : choice.type == ProjectType::Card ? BandRole::Card
                                                                 : BandRole::Detail;
        QVERIFY(ui.bands(rows) > 0);
    }

    // Every data choice of both export windows writes a file of the demo data, with its layout
    // project (PDF, RTF) and with its table project (XLS, TXT).
    void everyExportChoice_data() {
        // One row per data choice and exporter. The index points into the two windows' choice
        // lists joined in this order, and the test rebuilds the list the same way.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("exporter");
        const QList<ExportDataChoice> choices = exportDataChoices() + customerExportDataChoices();
        for (int i = 0; i < choices.size(); ++i)
            for (const char* exporter : {"PDF", "RTF", "XLS", "TXT"})
                QTest::addRow("%s %s", qPrintable(choices[i].caption), exporter)
                    << i << QString::fromLatin1(exporter);
    }
    void everyExportChoice() {
        QFETCH(int, index);
        QFETCH(QString, exporter);
        // The first row that runs fills the empty journals. Every later row finds the flag set.
        if (!m_journalsFilled)
            fillEmptyJournals();
        const ExportDataChoice choice = (exportDataChoices() + customerExportDataChoices()).at(index);
        QTemporaryDir dir;
        DataExportRequest r;
        // Choices of the customer connection read the customer database. All others read the
        // warehouse.
        r.db = choice.connection == ConnectionRole::Kunde ? m_kunden.database() : lager();
        // A choice without its own statement gets the default list statement built from its
        // caption and the base article query.
        r.statement = choice.statement.isEmpty()
                          ? defaultListStatement(choice.caption, m_session->baseArticleQuery())
                          : choice.statement;
        // Every statement with :P1 gets customer number 10001, the customer that fillEmptyJournals
        // uses for its orders, issues and open items.
        if (r.statement.contains(QLatin1String(":P1")))
            r.params = {{QStringLiteral("P1"), QStringLiteral("10001")}};
        r.dataCaption = choice.caption;
        r.layoutProject = choice.project;
        r.exporter = exporter;
        // The extension is the exporter in lower case, for example "export.pdf" or "export.txt".
        r.filePath = dir.filePath(QStringLiteral("export.") + exporter.toLower());
        r.warehouseWindow = choice.connection == ConnectionRole::Lager;
        r.projectFolder = reportsFolder();
        const DataExportResult result = exportData(r, {}, nullptr);
        QVERIFY2(result.status == DataExportStatus::Done, qPrintable(result.message));
        // The size is taken from the path the export reports, which is the file actually written.
        QVERIFY2(QFileInfo(result.path).size() > 0, qPrintable(result.path));
    }

    // Data export: the filtered list exactly, no rows informs, the designer without rows
    // still gets the fields.
    void dataExport() {
        QTemporaryDir dir;
        DataExportRequest r;
        r.db = lager();
        // The same filtered article statement as in the list tests, with the group bound
        // separately as P1.
        r.statement =
            articles(QStringLiteral("GRUPPE = :P1"), {}, QStringLiteral("ARTIKELNUMMER DESC")).statement;
        r.params = {{QStringLiteral("P1"), QStringLiteral("Farben")}};
        r.dataCaption = QStringLiteral("Artikel-Stammdaten");
        r.layoutProject = QStringLiteral("ExportStammLis.lst");
        r.exporter = QStringLiteral("XML");
        r.filePath = dir.filePath(QStringLiteral("export.xml"));
        r.projectFolder = reportsFolder();
        DataExportResult result = exportData(r, {}, nullptr);
        QCOMPARE(result.status, DataExportStatus::Done);
        QFile f(r.filePath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList exported;
        // Only "Feld" elements named ARTIKELNUMMER are collected, in document order. This gives
        // the exported article order.
        for (QXmlStreamReader x(&f); !x.atEnd();) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Feld") &&
                x.attributes().value(QStringLiteral("name")) == QLatin1String("ARTIKELNUMMER"))
                exported.append(x.readElementText());
        }
        QCOMPARE(exported, column(lager(), QStringLiteral("SELECT ARTIKELNUMMER FROM Stammdaten WHERE GRUPPE "
                                                          "= 'Farben' ORDER BY ARTIKELNUMMER DESC")));

        // A group with no articles must give NoData with its message and must leave no file
        // behind.
        r.params = {{QStringLiteral("P1"), QStringLiteral("Keine solche Gruppe")}};
        r.filePath = dir.filePath(QStringLiteral("leer.xml"));
        result = exportData(r, {}, nullptr);
        QCOMPARE(result.status, DataExportStatus::NoData);
        QCOMPARE(result.message,
                 QStringLiteral("Mit diesen Einstellungen sind zur Zeit keine Daten zu exportieren.."));
        QVERIFY(!QFile::exists(r.filePath));
        DesignData data;
        QString error;
        // Even with no rows, designDataOf must report the statement's fields, so the designer can
        // still place them.
        QVERIFY(designDataOf(r.db, r.statement, r.params, &data, &error));
        QVERIFY(data.sampleRows.isEmpty());
        QVERIFY(data.fields.contains(QStringLiteral("ARTIKELNUMMER")));

        // a database error
        r.statement = QStringLiteral("SELECT * FROM GibtEsNicht");
        r.params.clear();
        result = exportData(r, {}, nullptr);
        QCOMPARE(result.status, DataExportStatus::DatabaseError);
        QVERIFY(result.message.startsWith(QStringLiteral("Datenexport nicht erfolgreich..")));
    }
};

// Generates the main function that runs every private slot in order of declaration.
QTEST_MAIN(TestReportControl)
#include "tst_reportcontrol.moc"
