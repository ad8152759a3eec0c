// The movement-list commands of tolvex-cli: scanner-import, liste-zeigen, liste-buchen,
// liste-leeren, on an installation reached through Tollgini.txt.
#include "clitool.h"
#include "movfixture.h"

#include <QFile>
#include <QTest>

using namespace tolvex;
using test::catText;

// Runs tolvex-cli against one installation through the whole cycle of the scanner list: a
// Warbew.txt file is imported, shown as semicolon-separated rows, booked against location stock
// and cleared. initTestCase builds the installation once, with storage place 1 | R01 and article
// A1 at zero stock. The single test slot depends on the order of its calls, because each command
// sees the database state the one before it left. Exit code 3 marks a question left unanswered, 1
// a refused booking, and 0 success.
class TestListBookingCli : public QObject {
    Q_OBJECT
    std::unique_ptr<test::CliInstallation> inst;

    // Runs one command on the installation; the returned code, out and err are all the slots
    // inspect.
    test::CliRun cli(const QStringList& args) { return inst->run(args); }

private slots:
    // Releases the installation after every slot has run.
    void cleanupTestCase() { inst.reset(); }
    void initTestCase() {
        inst = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        // WENUMMER starts at 41, so the number 42 checked on the imported row shows the counter
        // moved on by one.
        test::sql(inst->lager(),
                  QStringLiteral("UPDATE ALSYSTEM SET LAGERORT_FREIGEBEN = 'N', WENUMMER = 41"));
        test::sql(inst->lager(),
                  QStringLiteral("INSERT INTO Lager (LAGER, LAGERORT, GESPERRT) VALUES (1, 'R01', 'N')"));
        // A1 starts at stock 0, so whether the booking succeeds depends only on the location row
        // added later in the test.
        test::sql(inst->lager(),
                  QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, LAGERBESTAND) VALUES ('A1', 0)"));
    }

    void importShowBookClear() {
        // scanner-import reads this file from the installation folder. The name Meier on the first
        // line shows up next to Lieferung in the first listed row, and the two lines after it are
        // a receipt of 5 and an issue of 2 of A1 at 1 | R01.
        QFile f(inst->folder() + QStringLiteral("/Warbew.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x,x,Meier,x,x,S\r\n1,R01,A1,5,Lieferung,E\r\n1,R01,A1,2,Verkauf,A\r\n");
        f.close();

        test::CliRun r = cli({QStringLiteral("scanner-import")});
        QCOMPARE(r.code, 3); // the question is not answered: nothing imported
        r = cli({QStringLiteral("scanner-import"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // With --ja, out holds only the number of imported lines.
        QCOMPARE(r.out.trimmed(), QStringLiteral("2"));

        r = cli({QStringLiteral("liste-zeigen"), QStringLiteral("--liste"), QStringLiteral("scanner")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList rows = r.out.trimmed().split(QLatin1Char('\n'));
        // One header row plus the two imported lines.
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows.at(0).startsWith(QLatin1String("ID;EINGANG_AUSGANG_UMBUCH;DATUM;ARTIKELNUMMER;")));
        QCOMPARE(rows.at(1).section(QLatin1Char(';'), 1, 1), QStringLiteral("E")); // booking order
        // Column 11 carries the receipt's quantity of 5.
        QCOMPARE(rows.at(1).section(QLatin1Char(';'), 11, 11), QStringLiteral("5"));
        QCOMPARE(rows.at(1).section(QLatin1Char(';'), 13, 14), QStringLiteral("Meier;Lieferung"));
        // Column 18 is the number taken from the counter: 41 + 1 = 42.
        QCOMPARE(rows.at(1).section(QLatin1Char(';'), 18, 18), QStringLiteral("42"));
        QCOMPARE(rows.at(2).section(QLatin1Char(';'), 1, 1), QStringLiteral("A"));

        // Checked against the stock before the list: the issue has no row yet.
        r = cli({QStringLiteral("liste-buchen"), QStringLiteral("--liste"), QStringLiteral("scanner")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(catText(msg::ListeKeinBestandAmLagerort)), qPrintable(r.err));
        // With a row at stock 0, booking the receipt first and the issue after it keeps the stock
        // covered: 0 + 5 - 2 = 3, which is the value checked below.
        test::sql(
            inst->lager(),
            QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) VALUES "
                           "('A1', 1, 'R01', 0)"));
        // --bemerkung2 ends up in BEMERKUNG2 of the Eingang table, which is checked below.
        r = cli({QStringLiteral("liste-buchen"), QStringLiteral("--liste"), QStringLiteral("scanner"),
                 QStringLiteral("--bemerkung2"), QStringLiteral("Kopf")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Es wurden 2 Warenbewegungen gebucht")), qPrintable(r.err));
        QCOMPARE(
            test::scalar(inst->lager(), QStringLiteral("SELECT LAGERORTBESTAND FROM Lagerorte")).toDouble(),
            3.0);
        QCOMPARE(test::scalar(inst->lager(), QStringLiteral("SELECT BEMERKUNG2 FROM Eingang")).toString(),
                 QStringLiteral("Kopf"));

        r = cli({QStringLiteral("liste-leeren"), QStringLiteral("--liste"), QStringLiteral("scanner")});
        // Without --ja the clearing question stays open and the command exits with 3.
        QCOMPARE(r.code, 3);
        r = cli({QStringLiteral("liste-leeren"), QStringLiteral("--liste"), QStringLiteral("scanner"),
                 QStringLiteral("--ja")});
        QCOMPARE(r.code, 0);
        r = cli({QStringLiteral("liste-zeigen"), QStringLiteral("--liste"), QStringLiteral("scanner")});
        // After clearing, only the header row is left.
        QCOMPARE(r.out.trimmed().split(QLatin1Char('\n')).size(), 1);

        // The list name alle is refused by liste-zeigen with exit code 2.
        QCOMPARE(
            cli({QStringLiteral("liste-zeigen"), QStringLiteral("--liste"), QStringLiteral("alle")}).code, 2);
    }
};

QTEST_GUILESS_MAIN(TestListBookingCli)
#include "tst_listbookingcli.moc"
