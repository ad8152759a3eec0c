// auftrag-buchen and auftrag-stornieren run as the program: the question, two tools booking the
// same order at once (exactly one books), the reversal, and the refusal of an unbooked order.
#include "clitool.h"
#include "db/query.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QTest>
#include <future>

using namespace tolvex;

// The slots share one installation and order 8 from initTestCase, and QtTest runs them in
// declaration order, so each slot starts from the state the one before it left.
class TestOrderBookingCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;

    double total(const QString& nr) const {
        return test::scalar(m_cli->lager(),
                            QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                            {nr})
            .toDouble();
    }
    // The table name is joined straight into the statement text, so callers pass only the fixed
    // table names used below.
    int count(const QString& table) const {
        return test::scalar(m_cli->lager(), QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

private Q_SLOTS:
    void initTestCase() {
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/false);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
        const QString error = m_cli->enableCustomerModule();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const db::Connection& c = m_cli->lager();
        test::sql(c, QStringLiteral("UPDATE ALSYSTEM SET LAGERORT_FREIGEBEN = 'N'"));
        // Each article gets stock 10 both in Stammdaten and at location R1 of warehouse 1, the
        // same warehouse and location the positions name below.
        for (const char* a : {"A1", "A2"}) {
            test::sql(c,
                      QStringLiteral(
                          "INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, LAGERBESTAND) VALUES "
                          "(:P1, 'x', 10)"),
                      {QLatin1String(a)});
            test::sql(c,
                      QStringLiteral(
                          "INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) VALUES "
                          "(:P1, 1, 'R1', 10)"),
                      {QLatin1String(a)});
        }
        // Order 8 for K1 is stored with GEBUCHT 'N', so it starts out unbooked and dated today at
        // midnight.
        test::sql(c,
                  QStringLiteral(
                      "INSERT INTO AUFTRAG (AUFTRAGSNUMMER, KUNDENNUMMER, DATUM, GEBUCHT, STEUER) VALUES "
                      "('8', 'K1', :P1, 'N', '1')"),
                  {QDateTime(QDate::currentDate(), QTime(0, 0))});
        // The pre-increment numbers the two positions 1 and 2.
        int zaehler = 0;
        // Each position asks for 4 pieces at 2.5 (net 10), so booking takes A1 and A2 from 10 down
        // to 6.
        for (const char* a : {"A1", "A2"})
            test::sql(c,
                      QStringLiteral(
                          "INSERT INTO AuftragsPos (AUFTRAGSNUMMER, KUNDENNUMMER, ZAEHLER, ARTIKELNUMMER, "
                          "MENGE, PREIS, NETTOSUMME, RABATT, RABATT_BETRAG, MWST_SATZ, LAGER, LAGERORT, "
                          "GEBUCHT) VALUES ('8', 'K1', :P1, :P2, 4, 2.5, 10, 0, 0, 19, 1, 'R1', 'N')"),
                      {++zaehler, QLatin1String(a)});
    }
    void cleanupTestCase() { m_cli.reset(); }

    // The rows below run in order on the same order.
    void unbookedIsDeletedNotReversed() {
        // The order is not booked yet, so reversing is refused with exit 1, the error points to
        // deleting it instead, and the order row stays.
        const test::CliRun r = m_cli->run({"auftrag-stornieren", "--auftrag", "8", "--ja"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("auftrag-loeschen --auftrag 8")), qPrintable(r.err));
        QCOMPARE(count(QStringLiteral("AUFTRAG")), 1);
    }

    void unansweredBooksNothing() {
        // Without --ja the question stays unanswered: exit 3, the question text on stderr, and no
        // Ausgang row written.
        const test::CliRun r = m_cli->run({"auftrag-buchen", "--auftrag", "8"});
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains(settings::message(msg::AuftragBuchen)), qPrintable(r.err));
        QCOMPARE(count(QStringLiteral("Ausgang")), 0);
    }

    void twoToolsBookOnce() {
        auto book = [this] { return m_cli->run({"auftrag-buchen", "--auftrag", "8", "--ja"}); };
        // std::launch::async puts each run on its own thread, so the two tool processes overlap.
        std::future<test::CliRun> first = std::async(std::launch::async, book);
        std::future<test::CliRun> second = std::async(std::launch::async, book);
        const test::CliRun a = first.get();
        const test::CliRun b = second.get();
        // Comparing the two success tests with != passes only when exactly one run exited with 0.
        QVERIFY2((a.code == 0) != (b.code == 0), qPrintable(a.err + QStringLiteral(" || ") + b.err));
        const test::CliRun& won = a.code == 0 ? a : b;
        const test::CliRun& lost = a.code == 0 ? b : a;
        QVERIFY2(won.err.contains(settings::message(msg::AuftragEsWurden) + QStringLiteral("2")),
                 qPrintable(won.err));
        QCOMPARE(lost.code, 1);
        // Two Ausgang rows, one per position, and stock 10 - 4 = 6 show that the losing run wrote
        // nothing.
        QCOMPARE(count(QStringLiteral("Ausgang")), 2);
        QCOMPARE(total(QStringLiteral("A1")), 6.0);
        QCOMPARE(total(QStringLiteral("A2")), 6.0);
    }

    void reverse() {
        // Now that the order is booked, reversing succeeds: stock returns to 10 and the order and
        // its positions are removed.
        const test::CliRun r = m_cli->run({"auftrag-stornieren", "--auftrag", "8", "--ja"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(settings::message(msg::AuftragStornieren)), qPrintable(r.err));
        QCOMPARE(total(QStringLiteral("A1")), 10.0);
        QCOMPARE(total(QStringLiteral("A2")), 10.0);
        QCOMPARE(count(QStringLiteral("AUFTRAG")), 0);
        QCOMPARE(count(QStringLiteral("AuftragsPos")), 0);
    }
};

QTEST_GUILESS_MAIN(TestOrderBookingCli)
#include "tst_orderbookingcli.moc"
