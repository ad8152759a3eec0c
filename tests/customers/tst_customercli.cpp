// The customer commands of tolvex-cli, run as the program on an installation of their own:
// drawn and typed numbers, columns only from the customer columns, the delete question, and a
// clear refusal on a workstation without the customer module.
#include "clitool.h"
#include "db/query.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;

// The data rows of commands run in order on one installation, so each row sees the customers and
// counter left by the rows before it.
class TestCustomerCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;

private Q_SLOTS:
    void initTestCase() {
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
    }
    void cleanupTestCase() { m_cli.reset(); }

    // Runs first, while the workstation has no customer module.
    void withoutModule() {
        // Without the customer module the command is refused with exit code 1; the module is
        // enabled only afterwards.
        const test::CliRun r = m_cli->run({"kunde-neu", "--name1", "Niemand"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(settings::message(msgkey::CliKeinKundenmodul)), qPrintable(r.err));
        const QString error = m_cli->enableCustomerModule();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        db::Query q(m_cli->kunden(), QStringLiteral("test"));
        // Setting the counter to 2000 makes the first drawn number 2001, which the rows below
        // expect.
        q.exec(QStringLiteral("UPDATE AKSystem SET LETZTE_KDNUMMER = 2000"));
    }

    // The rows run in order on the same installation.
    void commands_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Rows that check absence are written as 1 - COUNT(*), so the value is 1 only when no such
        // row exists.
        QTest::addColumn<QString>("check"); // SQL on the customer database whose value must be 1
        const QString taken =
            settings::MessageCatalogue::builtIn().lookupCustomer(0, msg::kunde::KundennummerVorhanden);
        // The name keeps its umlaut and apostrophe (the check doubles the quote), "2,5" with a
        // decimal comma is stored as 2.5, and STEUERINKL receives 'Z' although it was not given.
        QTest::newRow("new with drawn number")
            << QStringList{"kunde-neu", "--name1", "Gärtnerei O'Neill", "--feld",
                           "ORT=Trier", "--feld",  "RABATT=2,5"}
            << 0 << "2001"
            << ""
            << "SELECT COUNT(*) FROM Kunden WHERE KDNR = '2001' AND NAME = 'Gärtnerei O''Neill' AND RABATT = "
               "2.5 "
               "AND STEUERINKL = 'Z'";
        // The counter still reads 2001 after the typed text number K-9, so a typed number of that
        // kind leaves it alone.
        QTest::newRow("counter advanced")
            << QStringList{"kunde-neu", "--nummer", "K-9", "--name1", "Typed"} << 0 << "K-9"
            << ""
            << "SELECT COUNT(*) FROM AKSystem WHERE LETZTE_KDNUMMER = 2001";
        // The duplicate is refused with exit code 1, and exactly one 2001 remains.
        QTest::newRow("number exists")
            << QStringList{"kunde-neu", "--nummer", "2001", "--name1", "Doppelt"} << 1 << "" << taken
            << "SELECT COUNT(*) FROM Kunden WHERE KDNR = '2001'";
        // A missing required option gives exit code 2 and names the option in standard error.
        QTest::newRow("name missing") << QStringList{"kunde-neu", "--nummer", "2002"} << 2 << ""
                                      << "--name1"
                                      << "SELECT 1 - COUNT(*) FROM Kunden WHERE KDNR = '2002'";
        // The column name is refused and echoed upper-cased; the check finds the customer still
        // stored under its name.
        QTest::newRow("column not in the list")
            << QStringList{"kunde-aendern", "--nummer", "2001", "--feld", "NAME;DROP TABLE Kunden=x"} << 1
            << "" << settings::message(msgkey::NameNichtErlaubt).arg("NAME;DROP TABLE KUNDEN")
            << "SELECT COUNT(*) FROM Kunden WHERE NAME = 'Gärtnerei O''Neill'";
        QTest::newRow("number of a saved customer")
            << QStringList{"kunde-aendern", "--nummer", "2001", "--feld", "KDNR=3000"} << 1 << ""
            << settings::message(msgkey::ArtikelFeldNichtAenderbar).arg("KDNR")
            << "SELECT COUNT(*) FROM Kunden WHERE KDNR = '2001'";
        // "ORT=" with nothing after the sign empties the column to NULL, the date is taken in
        // day.month.year form, and the name stays as it was.
        QTest::newRow("change") << QStringList{"kunde-aendern",        "--nummer", "2001", "--feld",
                                               "VORLAGEAM=24.12.2026", "--feld",   "ORT="}
                                << 0 << "Kunde 2001 gespeichert"
                                << ""
                                << "SELECT COUNT(*) FROM Kunden WHERE KDNR = '2001' AND ORT IS NULL AND "
                                   "NAME = 'Gärtnerei O''Neill' AND VORLAGEAM IS NOT NULL";
        QTest::newRow("change unknown customer")
            << QStringList{"kunde-aendern", "--nummer", "404", "--feld", "ORT=x"} << 1 << ""
            << settings::message(msgkey::KundeNichtVorhanden).arg("404")
            << "SELECT 1 - COUNT(*) FROM Kunden WHERE KDNR = '404'";
        // Neither --ja nor --nein: exit code 3, the delete question on standard error, and the
        // customer still there.
        QTest::newRow("delete unanswered")
            << QStringList{"kunde-loeschen", "--nummer", "2001"} << 3 << ""
            << settings::MessageCatalogue::builtIn().lookupCustomer(0, msg::kunde::KundeLoeschen)
            << "SELECT COUNT(*) FROM Kunden WHERE KDNR = '2001'";
        QTest::newRow("delete answered no")
            << QStringList{"kunde-loeschen", "--nummer", "2001", "--nein"} << 1 << ""
            << ""
            << "SELECT COUNT(*) FROM Kunden WHERE KDNR = '2001'";
        // Only with --ja is the customer deleted, and the output confirms it.
        QTest::newRow("delete") << QStringList{"kunde-loeschen", "--nummer", "2001", "--ja"} << 0
                                << "Kunde 2001 gelöscht"
                                << ""
                                << "SELECT 1 - COUNT(*) FROM Kunden WHERE KDNR = '2001'";
    }
    void commands() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, check);
        const test::CliRun r = m_cli->run(args);
        QVERIFY2(r.code == exitCode, qPrintable(r.err));
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // Every row ends with its SQL check, so a command that reports success without writing
        // fails here too.
        QCOMPARE(test::scalar(m_cli->kunden(), check).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCustomerCli)
#include "tst_customercli.moc"
