// The storage-location commands of tolvex-cli, run as the program on an installation of their
// own: the master (create, change, block, delete), the generator, the article's location rows
// (main location, issue block, empty rows) and the lists, with the checks and messages of the
// windows, questions answered by --ja / --nein or exit code 3, and the refusals of a workstation
// without the right to change master data.
#include "clitool.h"
#include "locfixture.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;

namespace {

// Numbered message in display form, the form the program's output is compared against.
QString text(int number) {
    return settings::displayText(settings::message(number));
}

// The same for messages looked up by key.
QString text(const char* key) {
    return settings::displayText(settings::message(key));
}

} // namespace

// One separate installation serves all rows. The commands rows change it in order, so each row
// relies on what the earlier ones left.
class TestLocationCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;

    // Runs the SQL on the warehouse database and takes its single value as an int; every check
    // query is written to yield one number.
    int count(const QString& sql) { return test::scalar(m_cli->lager(), sql).toInt(); }

private Q_SLOTS:
    // Locations 1 | R01, 1 | R02, 2 | F01 (free), 2 | F02 (blocked); article A1 holds 5 at R01
    // and a row with stock 0 at R02; A2 has no rows. Empty rows are released ("J").
    void initTestCase() {
        // The program is run as its own process on this installation, so every check reads the
        // database afterwards.
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
        const db::Connection& c = m_cli->lager();
        test::clearLocations(c);
        // Empty rows are released here; the rows "empty rows kept under N" and "empty rows
        // cleared" switch this setting and set it back to J.
        test::sql(c, QStringLiteral("UPDATE ALSYSTEM SET LAGERORT_FREIGEBEN = 'J'"));
        test::addLocation(c, 1, QStringLiteral("R01"));
        test::addLocation(c, 1, QStringLiteral("R02"));
        test::addLocation(c, 2, QStringLiteral("F01"));
        // The "J" blocks F02, so the fixture starts with exactly one blocked location.
        test::addLocation(c, 2, QStringLiteral("F02"), {}, QStringLiteral("J"));
        test::addArticle(c, QStringLiteral("A1"));
        test::addArticle(c, QStringLiteral("A2"));
        test::addRow(c, QStringLiteral("A1"), 1, QStringLiteral("R01"), 5);
        // A1's row with stock 0 at R02 keeps R02 from being deleted, and it is the empty row that
        // lagerort-nullbestaende-loeschen removes later.
        test::addRow(c, QStringLiteral("A1"), 1, QStringLiteral("R02"), 0);
    }
    void cleanupTestCase() { m_cli.reset(); }

    // Every command that changes locations or an article's location rows is refused without
    // RIGHTS, the return to the main locations (a booking) without WEWA_BUCHEN; nothing is
    // written. Runs first, on the fixture as it was set up.
    void withoutRight_data() {
        // Each check yields 1 when nothing was written: "1 - COUNT(*)" for rows that must not
        // appear (R20 absent gives 1 - 0 = 1), and a plain COUNT for a fixture row that must stay
        // as it was. Locations in article rows are given as "warehouse | location".
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("check"); // SQL whose single value must be 1 afterwards
        QTest::newRow("lagerort-neu")
            << "RIGHTS" << QStringList{"lagerort-neu", "--lager", "1", "--lagerort", "R20"}
            << "SELECT 1 - COUNT(*) FROM Lager WHERE LAGERORT = 'R20'";
        QTest::newRow("lagerort-aendern")
            << "RIGHTS"
            << QStringList{"lagerort-aendern", "--lager", "1", "--lagerort", "R01", "--beschreibung", "X"}
            << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R01' AND LAGERORTBESCHREIBUNG IS NULL";
        QTest::newRow("lagerort-sperren")
            << "RIGHTS" << QStringList{"lagerort-sperren", "--lager", "1", "--lagerort", "R01"}
            << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R01' AND GESPERRT = 'N'";
        QTest::newRow("lagerort-entsperren")
            << "RIGHTS" << QStringList{"lagerort-entsperren", "--lager", "2", "--lagerort", "F02"}
            << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'F02' AND GESPERRT = 'J'";
        QTest::newRow("lagerort-loeschen")
            << "RIGHTS" << QStringList{"lagerort-loeschen", "--lager", "2", "--lagerort", "F01", "--ja"}
            << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'F01'";
        QTest::newRow("lager-generieren")
            << "RIGHTS" << QStringList{"lager-generieren", "--lager", "4", "--anzahl1", "1", "--ja"}
            << "SELECT 1 - COUNT(*) FROM Lager WHERE LAGER = 4";
        QTest::newRow("hauptlagerort")
            << "RIGHTS" << QStringList{"hauptlagerort", "--artikel", "A1", "--lagerort", "1 | R01", "--ja"}
            << "SELECT 1 - COUNT(*) FROM Lagerorte WHERE HAUPTLAGERORT = 'J'";
        QTest::newRow("artikel-lagerort-sperren")
            << "RIGHTS"
            << QStringList{"artikel-lagerort-sperren", "--artikel", "A1", "--lagerort", "1 | R01", "--ja"}
            << "SELECT 1 - COUNT(*) FROM Lagerorte WHERE GESPERRT = 'J'";
        QTest::newRow("artikel-lagerort-entsperren")
            << "RIGHTS"
            << QStringList{"artikel-lagerort-entsperren", "--artikel", "A1", "--lagerort", "1 | R01", "--ja"}
            << "SELECT 1 - COUNT(*) FROM Lagerorte WHERE GESPERRT = 'J'";
        QTest::newRow("lagerort-nullbestaende-loeschen")
            << "RIGHTS" << QStringList{"lagerort-nullbestaende-loeschen", "--lager", "1", "--lagerort", "R02"}
            << "SELECT COUNT(*) FROM Lagerorte WHERE LAGERORT = 'R02'";
        QTest::newRow("hauptlagerort-zurueckbuchen")
            << "WEWA_BUCHEN" << QStringList{"hauptlagerort-zurueckbuchen", "--lagerort", "1 | R01", "--ja"}
            << "SELECT 1 - COUNT(*) FROM Umbuch";
    }
    void withoutRight() {
        QFETCH(QString, right);
        QFETCH(QStringList, args);
        QFETCH(QString, check);
        // The right is withheld for the command and for the list run after it, then handed back
        // before any check, because a failing QVERIFY returns at once and would otherwise leave
        // the right withheld for later rows.
        m_cli->withhold(right);
        const test::CliRun r = m_cli->run(args);
        // Reading stays allowed.
        const test::CliRun list = m_cli->run({"lagerorte-liste"});
        m_cli->withhold({});
        // A refused command exits with 1 and prints the message for the missing right: master-data
        // rights for RIGHTS, booking rights for WEWA_BUCHEN.
        QVERIFY2(r.code == 1, qPrintable(r.err));
        QVERIFY2(r.err.contains(right == QLatin1String("RIGHTS") ? text(msgkey::ArtikelKeinRechtStammdaten)
                                                                 : text(msgkey::KeineWeWaBuchungsrechte)),
                 qPrintable(r.err));
        QCOMPARE(count(check), 1);
        // The list still lists 1 | R01 with the right withheld.
        QVERIFY2(list.code == 0 && list.out.contains(QStringLiteral("1 | R01\n")), qPrintable(list.err));
    }

    // The rows run in order on the same installation.
    void commands_data() {
        // The Lager counts follow this order: 4 fixture locations, plus R10 gives 5, and after R10
        // is deleted, plus the generated 2 × 3 block, gives 4 + 6 = 10.
        QTest::addColumn<QString>("before"); // SQL run on the warehouse first (optional)
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("check"); // SQL whose single value must be `want` afterwards
        QTest::addColumn<int>("want");

        // The master.
        QTest::newRow("new")
            << "" << QStringList{"lagerort-neu",   "--lager",      "1",     "--lagerort", "R10",
                                 "--beschreibung", "Eingang",      "--typ", "Palette",    "--bestand-max",
                                 "1.000,5",        "--blocklager", "J"}
            << 0 << "1 | R10\n"
            << ""
            << "SELECT COUNT(*) FROM Lager WHERE LAGER = 1 AND LAGERORT = 'R10' AND "
               "LAGERORTBESCHREIBUNG = 'Eingang' AND LAGERORTTYP = 'Palette' AND BESTAND_MAX = "
               "1000.5 AND GESPERRT = 'N' AND BLOCKLAGER = 'J' AND EXISTS (SELECT 1 FROM "
               "LAGERORTTYP WHERE LAGERORTTYP = 'Palette')"
            << 1;
        // R10 already exists in warehouse 1, so the same name in warehouse 2 is refused and one
        // R10 remains.
        QTest::newRow("new, name used in another warehouse")
            << "" << QStringList{"lagerort-neu", "--lager", "2", "--lagerort", "R10"} << 1 << ""
            << text(msgkey::LagerortBezeichnungVorhanden)
            << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R10'" << 1;
        // "|" and the umlaut below are refused with the same message, and nothing with that prefix
        // is written.
        QTest::newRow("new, bar") << "" << QStringList{"lagerort-neu", "--lager", "1", "--lagerort", "Fach|1"}
                                  << 1 << "" << text(msg::LagerortSonderzeichenNichtErlaubt)
                                  << "SELECT COUNT(*) FROM Lager WHERE LAGERORT LIKE 'Fach%'" << 0;
        QTest::newRow("new, umlaut") << ""
                                     << QStringList{"lagerort-neu", "--lager", "1", "--lagerort", "Böden1"}
                                     << 1 << "" << text(msg::LagerortSonderzeichenNichtErlaubt)
                                     << "SELECT COUNT(*) FROM Lager WHERE LAGERORT LIKE 'B%'" << 0;
        QTest::newRow("new, empty name")
            << "" << QStringList{"lagerort-neu", "--lager", "1", "--lagerort", ""} << 1 << ""
            << text(msgkey::LagerortBezeichnungFehlt) << "SELECT COUNT(*) FROM Lager" << 5;
        // Exit code 1 marks a refusal by the checks, here warehouse 100. Rows whose arguments
        // cannot be read at all, such as "eins", a missing option or a flag other than J or N,
        // exit with 2.
        QTest::newRow("new, warehouse 100")
            << "" << QStringList{"lagerort-neu", "--lager", "100", "--lagerort", "R11"} << 1 << ""
            << text(msg::LagernummerUngueltig) << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R11'" << 0;
        QTest::newRow("new, warehouse not a number")
            << "" << QStringList{"lagerort-neu", "--lager", "eins", "--lagerort", "R11"} << 2 << ""
            << text(msgkey::CliKeineZahl).arg("eins") << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R11'"
            << 0;
        QTest::newRow("new, location missing")
            << "" << QStringList{"lagerort-neu", "--lager", "1"} << 2 << ""
            << text(msgkey::CliFehlendeAngabe).arg("--lagerort") << "SELECT COUNT(*) FROM Lager" << 5;
        QTest::newRow("change")
            << ""
            << QStringList{"lagerort-aendern", "--lager",       "1", "--lagerort", "R10", "--beschreibung",
                           "Ausgang",          "--bestand-max", ""}
            << 0 << ""
            << ""
            << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R10' AND LAGERORTBESCHREIBUNG = "
               "'Ausgang' AND BESTAND_MAX = 0 AND LAGERORTTYP = 'Palette' AND BLOCKLAGER = 'J'"
            << 1;
        // R10 lies in warehouse 1, so 2 | R10 is unknown and nothing gets the description X.
        QTest::newRow("change, unknown location")
            << ""
            << QStringList{"lagerort-aendern", "--lager", "2", "--lagerort", "R10", "--beschreibung", "X"}
            << 1 << "" << text(msg::LagerortUngueltig)
            << "SELECT COUNT(*) FROM Lager WHERE LAGERORTBESCHREIBUNG = 'X'" << 0;
        QTest::newRow("change, flag neither J nor N")
            << "" << QStringList{"lagerort-aendern", "--lager", "1", "--lagerort", "R10", "--gesperrt", "ja"}
            << 2 << "" << text(msgkey::NameNichtErlaubt).arg("ja")
            << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R10' AND GESPERRT = 'N'" << 1;
        QTest::newRow("block") << "" << QStringList{"lagerort-sperren", "--lager", "1", "--lagerort", "R10"}
                               << 0 << ""
                               << ""
                               << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R10' AND GESPERRT = 'J'" << 1;
        // The list marks a blocked location with a tab and "gesperrt".
        QTest::newRow("list shows the block")
            << "" << QStringList{"lagerorte-liste"} << 0 << "1 | R10\tgesperrt\n"
            << ""
            << "SELECT COUNT(*) FROM Lager" << 5;
        QTest::newRow("unblock") << ""
                                 << QStringList{"lagerort-entsperren", "--lager", "1", "--lagerort", "R10"}
                                 << 0 << ""
                                 << ""
                                 << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R10' AND GESPERRT = 'N'"
                                 << 1;
        // F01 lies in warehouse 2, so 1 | F01 is unknown, and F02 stays the only blocked location.
        QTest::newRow("block, unknown location")
            << "" << QStringList{"lagerort-sperren", "--lager", "1", "--lagerort", "F01"} << 1 << ""
            << text(msg::LagerortUngueltig) << "SELECT COUNT(*) FROM Lager WHERE GESPERRT = 'J'" << 1;
        // Without --ja or --nein the question goes to stderr and the exit code is 3; --nein exits
        // with 1, and in both cases R10 stays.
        QTest::newRow("delete, unanswered")
            << "" << QStringList{"lagerort-loeschen", "--lager", "1", "--lagerort", "R10"} << 3 << ""
            << text(msg::LagerortLoeschen) << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R10'" << 1;
        QTest::newRow("delete, no") << "" << QStringList{"lagerort-loeschen", "--lager", "1",
                                                         "--lagerort",        "R10",     "--nein"}
                                    << 1 << ""
                                    << ""
                                    << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R10'" << 1;
        // Even a row with stock 0 counts as an article at R02 and prevents the delete.
        QTest::newRow("delete, an article row with stock 0")
            << "" << QStringList{"lagerort-loeschen", "--lager", "1", "--lagerort", "R02", "--ja"} << 1 << ""
            << text(msgkey::LagerortLoeschenArtikelVorhanden)
            << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R02'" << 1;
        QTest::newRow("delete, unknown location")
            << "" << QStringList{"lagerort-loeschen", "--lager", "2", "--lagerort", "R01", "--ja"} << 1 << ""
            << text(msg::LagerortUngueltig) << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R01'" << 1;
        QTest::newRow("delete") << "" << QStringList{"lagerort-loeschen", "--lager", "1",
                                                     "--lagerort",        "R10",     "--ja"}
                                << 0 << ""
                                << ""
                                << "SELECT COUNT(*) FROM Lager WHERE LAGERORT = 'R10'" << 0;

        // The generator.
        QTest::newRow("generate") << "" << QStringList{"lager-generieren",
                                                       "--art",
                                                       "KLeinteile",
                                                       "--lager",
                                                       "3",
                                                       "--anzahl1",
                                                       "2",
                                                       "--anzahl2",
                                                       "3",
                                                       "--start1",
                                                       "1",
                                                       "--start2",
                                                       "1",
                                                       "--ja"}
                                  << 0 << "" << text(msg::LagerorteAngelegt)
                                  << "SELECT COUNT(*) FROM Lager WHERE LAGER = 3 AND DATUM IS NOT NULL AND "
                                     "GESPERRT = 'N'"
                                  << 6;
        // The same block again finds an existing name and is refused whole: warehouse 3 keeps its
        // six rows.
        QTest::newRow("generate, a name exists")
            << ""
            << QStringList{"lager-generieren", "--lager", "3",        "--anzahl1", "2",   "--anzahl2", "3",
                           "--start1",         "1",       "--start2", "1",         "--ja"}
            << 1 << "" << text(msg::LagerortSchonVorhanden) << "SELECT COUNT(*) FROM Lager WHERE LAGER = 3"
            << 6;
        // Unanswered, the question with the first name "Stellplatz7" goes to stderr and the exit
        // code is 3.
        QTest::newRow("generate, unanswered")
            << "" << QStringList{"lager-generieren", "--art", "x",        "--lager", "3",
                                 "--anzahl1",        "4",     "--start1", "7"}
            << 3 << ""
            << "Stellplatz7"
            << "SELECT COUNT(*) FROM Lager WHERE LAGER = 3" << 6;
        QTest::newRow("generate, no")
            << "" << QStringList{"lager-generieren", "--art", "x", "--lager", "3", "--anzahl1", "4", "--nein"}
            << 1 << ""
            << ""
            << "SELECT COUNT(*) FROM Lager WHERE LAGER = 3" << 6;
        QTest::newRow("generate, forbidden character in a name")
            << ""
            << QStringList{"lager-generieren", "--lager", "3", "--anzahl1", "1", "--name1", "Fach[", "--ja"}
            << 1 << "" << text(msg::LagerortSonderzeichenNichtErlaubt)
            << "SELECT COUNT(*) FROM Lager WHERE LAGER = 3" << 6;
        QTest::newRow("generate, unknown kind")
            << "" << QStringList{"lager-generieren", "--art", "Turm", "--anzahl1", "1", "--ja"} << 2 << ""
            << text(msgkey::NameNichtErlaubt).arg("Turm") << "SELECT COUNT(*) FROM Lager" << 10;
        QTest::newRow("generate, no count")
            << "" << QStringList{"lager-generieren", "--ja"} << 2 << ""
            << text(msgkey::CliFehlendeAngabe).arg("--anzahl1") << "SELECT COUNT(*) FROM Lager" << 10;
        QTest::newRow("list with the generated")
            << "" << QStringList{"lagerorte-liste"} << 0 << "3 | Regal1-Boden1\n3 | Regal1-Boden2\n"
            << ""
            << "SELECT COUNT(*) FROM Lager" << 10;

        // The article's location rows: main location, issue block, empty rows.
        const QString mainAt = QStringLiteral("SELECT COUNT(*) FROM Lagerorte WHERE ARTIKELNUMMER = 'A1' AND "
                                              "HAUPTLAGERORT = 'J' AND LAGERORT = '%1'");
        const QString mainRows = QStringLiteral(
            "SELECT COUNT(*) FROM Lagerorte WHERE ARTIKELNUMMER = 'A1' AND HAUPTLAGERORT = 'J'");
        QTest::newRow("main location")
            << "" << QStringList{"hauptlagerort", "--artikel", "A1", "--lagerort", "1 | R02", "--ja"} << 0
            << "" << text(msg::HauptlagerortSetzen) << mainAt.arg("R02") << 1;
        QTest::newRow("main location moves")
            << "" << QStringList{"hauptlagerort", "--artikel", "A1", "--lagerort", "1 | R01", "--ja"} << 0
            << "" << text(msg::HauptlagerortSetzen) << mainRows + " AND LAGERORT = 'R01'" << 1;
        QTest::newRow("only one main location")
            << "" << QStringList{"artikel-lagerorte", "--artikel", "A1"} << 0
            << "1 | R02 [Bstd.: 0]\n1 | R01 [Bstd.: 5]\tHauptlagerort\n"
            << "" << mainRows << 1;
        QTest::newRow("main location removed")
            << "" << QStringList{"hauptlagerort", "--artikel", "A1", "--lagerort", "1 | R01", "--ja"} << 0
            << "" << text(msg::HauptlagerortEntfernen) << mainRows << 0;
        QTest::newRow("main location, unanswered")
            << "" << QStringList{"hauptlagerort", "--artikel", "A1", "--lagerort", "1 | R01"} << 3 << ""
            << text(msg::HauptlagerortSetzen) << mainRows << 0;
        QTest::newRow("main location, no row there")
            << "" << QStringList{"hauptlagerort", "--artikel", "A1", "--lagerort", "2 | F01", "--ja"} << 1
            << "" << text(msg::LagerortUngueltig) << "SELECT COUNT(*) FROM Lagerorte WHERE LAGERORT = 'F01'"
            << 0;
        QTest::newRow("main location, article without rows")
            << "" << QStringList{"hauptlagerort", "--artikel", "A2", "--lagerort", "1 | R01", "--ja"} << 1
            << "" << text(msg::ArtikelOhneLagerorte)
            << "SELECT COUNT(*) FROM Lagerorte WHERE ARTIKELNUMMER = 'A2'" << 0;
        QTest::newRow("main location, entry without warehouse")
            << "" << QStringList{"hauptlagerort", "--artikel", "A1", "--lagerort", "R01", "--ja"} << 2 << ""
            << text(msg::LagerortUngueltig) << mainRows << 0;
        QTest::newRow("main location, warehouse not a number")
            << "" << QStringList{"hauptlagerort", "--artikel", "A1", "--lagerort", "x | R01", "--ja"} << 2
            << "" << text(msg::LagernummerUngueltig) << mainRows << 0;
        const QString blockedAt = QStringLiteral("SELECT COUNT(*) FROM Lagerorte WHERE ARTIKELNUMMER = 'A1' "
                                                 "AND LAGERORT = 'R01' AND GESPERRT = 'J'");
        QTest::newRow("issue block, entry with stock")
            << "" << QStringList{"artikel-lagerort-sperren", "--artikel", "A1", "--lagerort",
                                 "1 | R01 [Bstd.: 5]",       "--ja"}
            << 0 << "" << text(msg::LagerortSperrenEntsperren) << blockedAt << 1;
        QTest::newRow("issue unblock")
            << ""
            << QStringList{"artikel-lagerort-entsperren", "--artikel", "A1", "--lagerort", "1 | R01", "--ja"}
            << 0 << ""
            << ""
            << "SELECT COUNT(*) FROM Lagerorte WHERE LAGERORT = 'R01' AND (GESPERRT IS NULL OR GESPERRT = '')"
            << 1;
        QTest::newRow("issue block, unanswered")
            << "" << QStringList{"artikel-lagerort-sperren", "--artikel", "A1", "--lagerort", "1 | R01"} << 3
            << "" << text(msg::LagerortSperrenEntsperren) << blockedAt << 0;
        QTest::newRow("issue block, no row there")
            << ""
            << QStringList{"artikel-lagerort-sperren", "--artikel", "A1", "--lagerort", "2 | F01", "--ja"}
            << 1 << "" << text(msg::LagerortUngueltig)
            << "SELECT COUNT(*) FROM Lagerorte WHERE GESPERRT = 'J'" << 0;
        const QString rowsOfA1 = QStringLiteral("SELECT COUNT(*) FROM Lagerorte WHERE ARTIKELNUMMER = 'A1'");
        QTest::newRow("empty rows kept under N")
            << "UPDATE ALSYSTEM SET LAGERORT_FREIGEBEN = 'N'"
            << QStringList{"lagerort-nullbestaende-loeschen", "--lager", "1", "--lagerort", "R02"} << 0
            << "0\n"
            << "" << rowsOfA1 << 2;
        QTest::newRow("empty rows cleared")
            << "UPDATE ALSYSTEM SET LAGERORT_FREIGEBEN = 'J'"
            << QStringList{"lagerort-nullbestaende-loeschen", "--lager", "1", "--lagerort", "R02"} << 0
            << "1\n"
            << "" << rowsOfA1 << 1;
        QTest::newRow("stock is not an empty row")
            << "" << QStringList{"lagerort-nullbestaende-loeschen", "--lager", "1", "--lagerort", "R01"} << 0
            << "0\n"
            << "" << rowsOfA1 << 1;

        // The choice list of an article: its one own location first and chosen, then the others.
        QTest::newRow("choice list") << ""
                                     << QStringList{"lagerorte-liste", "--artikel", "A1", "--modus", "A"} << 0
                                     << "1 | R01\teigen, gewählt\n"
                                     << ""
                                     << "SELECT COUNT(*) FROM Lager" << 10;
        QTest::newRow("choice list, unknown mode")
            << "" << QStringList{"lagerorte-liste", "--artikel", "A1", "--modus", "B"} << 2 << ""
            << text(msgkey::NameNichtErlaubt).arg("B") << "SELECT COUNT(*) FROM Lager" << 10;
    }
    void commands() {
        // Each row first runs its optional SQL, then the command, then compares the exit code, the
        // output texts and the check value. Output is matched with contains, so an empty expected
        // text matches any output and checks nothing there.
        QFETCH(QString, before);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, check);
        QFETCH(int, want);
        if (!before.isEmpty())
            test::sql(m_cli->lager(), before);
        const test::CliRun r = m_cli->run(args);
        QVERIFY2(r.code == exitCode, qPrintable(QStringLiteral("%1: %2").arg(r.code).arg(r.err)));
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QCOMPARE(count(check), want);
    }
};

// No widgets are needed here, because the program under test runs as its own process.
QTEST_GUILESS_MAIN(TestLocationCli)
#include "tst_locationcli.moc"
