// The movement-list commands of tolvex-cli: liste-zeile writes an issue line through the entry
// dialog's presets and checks (refusals write nothing) and a scanner line as given after the type
// checks of its values; lagerort-in-ausgangsliste copies a location's stock into the issue list.
#include "clitool.h"
#include "movements/movementlist.h"
#include "movfixture.h"

#include <QTest>

using namespace tolvex;
using namespace tolvex::movements;
using test::catText;

// Drives liste-zeile and lagerort-in-ausgangsliste through tolvex-cli and then reads the stored
// lines straight from the private database with readList. initTestCase sets up the installation:
// issue counter WANUMMER 9, clerk Meier, location 1 | R01, and articles A1 and B2, each with stock
// 4 at R01 and sales price 2.5. Slots run in declaration order and share that installation.
// locationCopy counts exactly 2 issue lines even though issueLine has already written one, so the
// copy does not add to what the list held.
class TestListCli : public QObject {
    Q_OBJECT
    std::unique_ptr<test::CliInstallation> inst;

    test::CliRun cli(QStringList args) { return inst->run(args); }
    // Reads the list directly rather than through the CLI, so the checks see what was actually
    // stored.
    QList<ListLine> lines(ListMode mode) { return readList(inst->toolPrivat(), mode); }

private slots:
    void cleanupTestCase() { inst.reset(); }
    void initTestCase() {
        inst = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*inst);
        test::sql(inst->toolPrivat(),
                  QStringLiteral("UPDATE ALSYSTEMPRV SET KUNDEN_ZEIGEN = 'N', SERCHARGE_ZEIGEN = 'N'"));
        // With WANUMMER 9 the first issue line is proposed number 10, and afterwards the counter
        // holds 10.
        test::sql(inst->lager(),
                  QStringLiteral("UPDATE ALSYSTEM SET WANUMMER = 9, SACHBEARBEITER1 = 'Meier'"));
        test::sql(inst->lager(),
                  QStringLiteral("INSERT INTO Lager (LAGER, LAGERORT, GESPERRT) VALUES (1, 'R01', 'N')"));
        // :P1 binds the same value to both the number and the first description, so each article's
        // description equals its number, as checked through bezeichnungen[0].
        for (const char* a : {"A1", "B2"}) {
            test::sql(
                inst->lager(),
                QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, LAGERBESTAND, "
                               "VK_EURO) VALUES (:P1, :P1, 4, 2.5)"),
                {QLatin1String(a)});
            test::sql(inst->lager(),
                      QStringLiteral(
                          "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) VALUES "
                          "(:P1, 1, 'R01', 4)"),
                      {QLatin1String(a)});
        }
    }

    void issueLine() {
        const QStringList base{QStringLiteral("liste-zeile"), QStringLiteral("--liste"),
                               QStringLiteral("ausgang"), QStringLiteral("--artikel"), QStringLiteral("A1")};
        // The dialog's checks refuse with the field; nothing is written.
        test::CliRun r = cli(base + QStringList{QStringLiteral("--menge"), QStringLiteral("0")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("--menge: ") + catText(msg::ListeMengeGroesserNull)),
                 qPrintable(r.err));
        QVERIFY(lines(ListMode::Issue).isEmpty());
        // Left out: the only location, quantity 1, the sales price, the proposed number.
        r = cli(base);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QList<ListLine> issue = lines(ListMode::Issue);
        QCOMPARE(issue.size(), 1);
        QCOMPARE(issue[0].lagerort, QStringLiteral("R01"));
        QCOMPARE(issue[0].menge.toDouble(), 1.0);
        QCOMPARE(issue[0].preis.toDouble(), 2.5);
        // The proposed number is WANUMMER 9 + 1.
        QCOMPARE(issue[0].eauNummer, QStringLiteral("10"));
        QCOMPARE(issue[0].sachbearbeiter, QStringLiteral("Meier"));
        // Taking the proposal also writes the counter back as 10.
        QCOMPARE(test::scalar(inst->lager(), QStringLiteral("SELECT WANUMMER FROM ALSYSTEM")).toInt(), 10);
    }

    void scannerLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // Only this row is expected to succeed and is checked field by field. The quantity uses a
        // decimal comma, locations are written as lager | ort, and the date as dd.MM.yyyy, so
        // 03.04.2024 becomes 3 April 2024.
        QTest::newRow("Umbuchung") << QStringList{"--vorgang", "U",       "--artikel",  "A1",
                                                  "--menge",   "2,5",     "--lagerort", "1 | R01",
                                                  "--nach",    "2 | R77", "--datum",    "03.04.2024"}
                                   << 0;
        // An unknown operation type is refused with exit code 2, the same code as the value-type
        // errors below.
        QTest::newRow("Vorgang unbekannt") << QStringList{"--vorgang", "X", "--artikel", "A1"} << 2;
        QTest::newRow("Menge keine Zahl")
            << QStringList{"--vorgang", "E", "--artikel", "A1", "--menge", "zwei"} << 2;
        // 31.02.2024 is not a calendar date, so the date check refuses it.
        QTest::newRow("Datum falsch")
            << QStringList{"--vorgang", "E", "--artikel", "A1", "--datum", "31.02.2024"} << 2;
    }
    void scannerLine() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        // The scanner list is cleared for each row, so the count afterwards reflects this call
        // alone.
        clearList(inst->toolPrivat(), ListMode::Scanner);
        const test::CliRun r = cli(
            QStringList{QStringLiteral("liste-zeile"), QStringLiteral("--liste"), QStringLiteral("scanner")} +
            args);
        QVERIFY2(r.code == code, qPrintable(r.err));
        const QList<ListLine> scanner = lines(ListMode::Scanner);
        // Refused rows must leave the list empty; a row that succeeds writes exactly one line.
        QCOMPARE(scanner.size(), code == 0 ? 1 : 0);
        if (code != 0)
            return;
        QCOMPARE(scanner[0].vorgang, QStringLiteral("U"));
        QCOMPARE(scanner[0].menge.toDouble(), 2.5);
        QCOMPARE(scanner[0].lager2.toInt(), 2);
        QCOMPARE(scanner[0].lagerort2, QStringLiteral("R77")); // judged by the booking, not here
        QCOMPARE(scanner[0].datum, QDate(2024, 4, 3));
        // The description is filled from the article, whose first description equals its number.
        QCOMPARE(scanner[0].bezeichnungen[0], QStringLiteral("A1"));
    }

    void locationCopy() {
        // --ja answers the question up front. A1 and B2 both have stock at R01, so two lines are
        // copied and the message reports 2.
        const test::CliRun r = cli({QStringLiteral("lagerort-in-ausgangsliste"), QStringLiteral("--lagerort"),
                                    QStringLiteral("1 | R01"), QStringLiteral("--ja")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(catText(msgkey::CliLagerortKopiert).arg(2)));
        // Two lines, not three: the line issueLine left behind is no longer in the list.
        QCOMPARE(lines(ListMode::Issue).size(), 2);
        // Without an answer the question stays open and the list is left alone.
        QCOMPARE(cli({QStringLiteral("lagerort-in-ausgangsliste"), QStringLiteral("--lagerort"),
                      QStringLiteral("1 | R01")})
                     .code,
                 3);
        QCOMPARE(lines(ListMode::Issue).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestListCli)
#include "tst_listcli.moc"
