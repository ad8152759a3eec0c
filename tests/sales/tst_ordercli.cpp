// The order commands of tolvex-cli, run as the program: a quote created with a drawn number,
// shown, turned into an order and deleted; typed numbers only where the settings allow them.
#include "clitool.h"
#include "db/query.h"
#include "settings/messages.h"

#include <QTest>

using namespace tolvex;

// The slots run in declaration order; withoutModule must come first because it enables the
// customer module and sets the number counters that the later slots rely on.
class TestOrderCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;

    int count(const QString& sql) const { return test::scalar(m_cli->lager(), sql).toInt(); }

private Q_SLOTS:
    void initTestCase() {
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
        // A1 costs 12.5, the price a position takes when it gives none (the 12,50 in
        // quoteToOrder).
        test::sql(m_cli->lager(), "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, VK_EURO, "
                                  "MENGENEINHEIT) VALUES ('A1', 'Schraube', 12.5, 'Stk')");
    }
    void cleanupTestCase() { m_cli.reset(); }

    // Runs first, while the workstation has no customer module.
    void withoutModule() {
        const test::CliRun r = m_cli->run({"auftrag-zeigen", "--auftrag", "1"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(settings::message(msgkey::CliKeinKundenmodul)), qPrintable(r.err));
        const QString error = m_cli->enableCustomerModule();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        test::sql(m_cli->kunden(),
                  "INSERT INTO Kunden (KDNR, NAME, STEUERINKL) VALUES ('K1', 'Muster', 'Z')");
        // With the last numbers at 30 and 8, the next quote drawn is 9 and the next order drawn is
        // 31.
        test::sql(m_cli->kunden(),
                  "UPDATE AKSystem SET LETZTE_AUFTRAGSNUMMER = 30, LETZTE_ANGEBOTSNUMMER = 8");
    }

    // A typed order number is refused while AUFTRAGSNUMMER_FREI_VERGEBEN is not 'J'; once it is
    // set, the same call succeeds.
    void typedNumberNeedsSetting() {
        const QStringList args = {"auftrag-neu", "--kunde",    "K1",         "--nummer",
                                  "99",          "--position", "A1;1 | R1;1"};
        test::CliRun r = m_cli->run(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(settings::displayText(settings::message(msgkey::CliAuftragNummerNichtFrei))),
                 qPrintable(r.err));
        test::sql(m_cli->kunden(), "UPDATE AKSystem SET AUFTRAGSNUMMER_FREI_VERGEBEN = 'J'");
        r = m_cli->run(args);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("99"));
        // The counter stays at 30, so a typed number does not use up a drawn one.
        QCOMPARE(test::scalar(m_cli->kunden(), "SELECT LETZTE_AUFTRAGSNUMMER FROM AKSystem").toInt(), 30);
    }

    void quoteToOrder() {
        // A quote with a drawn number; the second position takes the article's price.
        test::CliRun r = m_cli->run({"auftrag-neu", "--kunde", "K1", "--angebot", "--steuer", "ohne",
                                     "--position", "A1;1 | R1;3;10;5;normal", "--position", "A1;2 | R2;2"});
        // The quote draws 8 + 1 = 9 and its positions are stored under 'ANG9'.
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("9"));
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = 'ANG9'"), 2);

        r = m_cli->run({"auftrag-zeigen", "--auftrag", "9", "--angebot"});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        // The totals add up the positions below: 28,50 + 25,00 = 53,50, with a discount of 1,50.
        QCOMPARE(lines[1], QStringLiteral("9;Angebot;K1;%1;ohne;53,50;53,50;0,00;1,50;N;")
                               .arg(QDate::currentDate().toString("dd.MM.yyyy")));
        // 3 x 10,00 = 30,00, and the 5 percent discount of 1,50 leaves 28,50.
        QCOMPARE(lines[3], QStringLiteral("1;A1;1;R1;3;10,00;5,00;19;28,50;1,50;N"));
        QCOMPARE(lines[4], QStringLiteral("2;A1;2;R2;2;12,50;0,00;19;25,00;0,00;N"));

        r = m_cli->run({"angebot-umwandeln", "--angebot", "9"});
        QCOMPARE(r.code, 0);
        // The order draws 30 + 1 = 31 and is linked back to ANG9.
        QCOMPARE(r.out.trimmed(), QStringLiteral("31"));
        QCOMPARE(
            count("SELECT COUNT(*) FROM AUFTRAG WHERE AUFTRAGSNUMMER = '31' AND ZUGEHOERIG_AUFTRAG_ANGEBOT = "
                  "'ANG9' AND INTERNES_KENNZEICHEN = 'AUFTRAG'"),
            1);
        // A second conversion of the same quote is refused, and the message names order 31.
        r = m_cli->run({"angebot-umwandeln", "--angebot", "9"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(settings::message(msg::AngebotSchonUmgewandelt) + "31"), qPrintable(r.err));

        r = m_cli->run({"auftrag-loeschen", "--auftrag", "31"});
        QCOMPARE(r.code, 3);
        // Declined: nothing done, which the tool reports as a refusal.
        r = m_cli->run({"auftrag-loeschen", "--auftrag", "31", "--nein"});
        QCOMPARE(r.code, 1);
        QCOMPARE(count("SELECT COUNT(*) FROM AUFTRAG WHERE AUFTRAGSNUMMER = '31'"), 1);
        // Deleting order 31 removes its positions but leaves the two positions of quote ANG9.
        r = m_cli->run({"auftrag-loeschen", "--auftrag", "31", "--ja"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains(settings::message(msg::AuftragLoeschen)), qPrintable(r.err));
        QCOMPARE(count("SELECT COUNT(*) FROM AUFTRAG WHERE AUFTRAGSNUMMER = '31'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = '31'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = 'ANG9'"), 2);
    }

    // Each row gives the arguments, the expected exit code and a message fragment; malformed
    // arguments exit with 2 and unknown records with 1.
    void wrongCalls_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");

        QTest::newRow("position without quantity")
            << QStringList{"auftrag-neu", "--kunde", "K1", "--position", "A1;1 | R1"} << 2
            << settings::message(msgkey::CliAuftragPosition).arg("A1;1 | R1");
        QTest::newRow("unknown article")
            << QStringList{"auftrag-neu", "--kunde", "K1", "--position", "B7;1 | R1;1"} << 1
            << settings::message(msgkey::ArtikelNichtVorhanden).arg("B7");
        QTest::newRow("unknown customer")
            << QStringList{"auftrag-neu", "--kunde", "K9", "--position", "A1;1 | R1;1"} << 1
            << settings::message(msgkey::KundeNichtVorhanden).arg("K9");
        QTest::newRow("unknown order") << QStringList{"auftrag-aendern", "--auftrag", "404"} << 1
                                       << settings::message(msgkey::AuftragNichtVorhanden).arg("404");
        // Order 99 exists since typedNumberNeedsSetting, so this row reaches the check of the tax
        // word.
        QTest::newRow("bad tax") << QStringList{"auftrag-aendern", "--auftrag", "99", "--steuer", "halb"} << 2
                                 << settings::message(msgkey::CliAuftragSteuer).arg("halb");
    }
    void wrongCalls() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        // Counting orders before and after the call shows that a failed call creates no order.
        const int orders = count("SELECT COUNT(*) FROM AUFTRAG");
        const test::CliRun r = m_cli->run(args);
        QCOMPARE(r.code, exitCode);
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QCOMPARE(count("SELECT COUNT(*) FROM AUFTRAG"), orders);
    }

    // Changing replaces the positions and the totals follow.
    void change() {
        // With tax included, price 119 at 19% gives net 100,00 and gross 119,00; STEUER is stored
        // as '0', and the single position replaces the old one.
        const test::CliRun r = m_cli->run(
            {"auftrag-aendern", "--auftrag", "99", "--steuer", "inkl", "--position", "A1;1 | R1;1;119"});
        QCOMPARE(r.code, 0);
        QCOMPARE(
            count(
                "SELECT COUNT(*) FROM AUFTRAG WHERE AUFTRAGSNUMMER = '99' AND STEUER = '0' AND GESAMTNETTO = "
                "'100,00' AND GESAMTBRUTTO = '119,00'"),
            1);
        QCOMPARE(count("SELECT COUNT(*) FROM AuftragsPos WHERE AUFTRAGSNUMMER = '99'"), 1);
    }
};

QTEST_GUILESS_MAIN(TestOrderCli)
#include "tst_ordercli.moc"
