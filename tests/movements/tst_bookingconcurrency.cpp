// Several processes book receipts, issues and transfers on the same few articles at the same
// time. Afterwards every article's total equals the sum of its location rows and its journal
// history, every location row equals the movements booked at it, and every booking a process
// reported is in the journal exactly once.
#include "movfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace tolvex;

namespace {

// Each of the kWorkers processes runs kOperations bookings. Every worker also gets its own value,
// 1000 + w, as its second-to-last argument.
constexpr int kWorkers = 4;
constexpr int kOperations = 60;

// Maps the backend to the word the worker takes on its command line. FirebirdEmbedded breaks out
// of the switch and gets "embedded", as does any value the switch doesn't list.
QString backendArg(db::Backend b) {
    switch (b) {
    case db::Backend::FirebirdServer:
        return QStringLiteral("fbserver");
    case db::Backend::MySql:
        return QStringLiteral("mysql");
    case db::Backend::FirebirdEmbedded:
        break;
    }
    return QStringLiteral("embedded");
}

// Reads one aggregate as a double. The per-location check compares these sums with value_or(0) of
// rows that may not exist, so a sum over no rows has to come back as 0.
double sumOf(const db::Connection& c, const QString& sql, const QVariantList& params) {
    return test::scalar(c, sql, params).toDouble();
}

bool same(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

} // namespace

class TestBookingConcurrency : public QObject {
    Q_OBJECT
    test::BookingFixture fx;

private slots:
    void initTestCase() { TOLVEX_OPEN_FIXTURE(fx); }

    // With "N", location rows stay even when they are emptied. With "J", they are deleted, which
    // the check at the end of the location loop verifies.
    void manyWorkstations_data() {
        QTest::addColumn<QString>("freigeben");
        QTest::newRow("Zeilen bleiben (N)") << "N";
        QTest::newRow("Zeilen werden gelöscht (J)") << "J";
    }
    void manyWorkstations() {
        QFETCH(QString, freigeben);
        // The reset comes before the ALSYSTEM update, so each data row starts from clean tables
        // with its own LAGERORT_FREIGEBEN value.
        fx.reset();
        test::sql(fx.lager(),
                  QStringLiteral("UPDATE ALSYSTEM SET LAGERORT_FREIGEBEN = :P1, LAGERORTVORSCHLAG = 'A'"),
                  {freigeben});
        const QStringList articles{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")};
        for (const QString& a : articles)
            fx.addArticle(a);
        // Three locations are in store 1 and one is in store 2. The per-location loop below checks
        // exactly these four.
        fx.addLocation(1, QStringLiteral("L1"));
        fx.addLocation(1, QStringLiteral("L2"));
        fx.addLocation(1, QStringLiteral("L3"));
        fx.addLocation(2, QStringLiteral("L4"));

        const db::ConnectionParams& p = fx.inst->lager();
        QList<QProcess*> workers;
        for (int w = 0; w < kWorkers; ++w) {
            auto* proc = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The password reaches the worker through its environment and is not part of its
            // argument list.
            env.insert(QStringLiteral("TOLVEX_WORKER_PASSWORD"), p.password);
            proc->setProcessEnvironment(env);
            // The arguments are, in order: backend word, host ("-" when empty), port, database,
            // user, private database, the per-worker value, and the operation count.
            proc->start(QStringLiteral(TOLVEX_MOVEMENT_WORKER),
                        {backendArg(p.backend), p.host.isEmpty() ? QStringLiteral("-") : p.host,
                         QString::number(p.port), p.database, p.user, fx.inst->privat().database,
                         QString::number(1000 + w), QString::number(kOperations)});
            workers << proc;
        }
        int receipts = 0, issues = 0, transfers = 0;
        // Parses the worker's summary: booked receipts, issues and transfers, then failed and
        // refused. Only failed is checked. Refused bookings are allowed.
        static const QRegularExpression line(
            QStringLiteral("booked (\\d+) (\\d+) (\\d+) failed (\\d+) refused (\\d+)"));
        for (QProcess* proc : workers) {
            // Waits up to 600000 ms (ten minutes) per worker. Output is read only after the
            // process has finished.
            QVERIFY(proc->waitForFinished(600000));
            const QString out = QString::fromUtf8(proc->readAllStandardOutput());
            const QString err = QString::fromUtf8(proc->readAllStandardError());
            QCOMPARE(proc->exitCode(), 0);
            const QRegularExpressionMatch m = line.match(out);
            QVERIFY2(m.hasMatch(), qPrintable(out + err));
            QVERIFY2(m.captured(4).toInt() == 0, qPrintable(QStringLiteral("failed bookings: ") + err));
            receipts += m.captured(1).toInt();
            issues += m.captured(2).toInt();
            transfers += m.captured(3).toInt();
        }
        qDeleteAll(workers);
        // Every kind must have been booked at least once, or the journal checks below could pass
        // with nothing to check.
        QVERIFY(receipts > 0 && issues > 0 && transfers > 0);

        // No booking lost, none twice.
        QCOMPARE(fx.count(QStringLiteral("Eingang")), receipts);
        QCOMPARE(fx.count(QStringLiteral("Ausgang")), issues);
        QCOMPARE(fx.count(QStringLiteral("Umbuch")), transfers);
        // The count of distinct order numbers equals the receipt count, so no two concurrent
        // receipts got the same number.
        QCOMPARE(
            test::scalar(fx.lager(), QStringLiteral("SELECT COUNT(DISTINCT AUFTRAGSNUMMER) FROM Eingang"))
                .toInt(),
            receipts);
        // The total row count equals the distinct (article, store, location) count, so no location
        // key got a duplicate row under concurrency.
        QCOMPARE(fx.count(QStringLiteral("Lagerorte")),
                 test::scalar(fx.lager(),
                              QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT ARTIKELNUMMER, LAGER, "
                                             "LAGERORT FROM Lagerorte) X"))
                     .toInt());

        const db::Connection& c = fx.lager();
        for (const QString& a : articles) {
            // Three views must agree. The stored total, the sum of location rows, and receipts
            // minus issues. Transfers stay out of the journal balance because they only move stock
            // between locations.
            const double total = fx.article(a, "LAGERBESTAND").toDouble();
            const double rows = sumOf(
                c, QStringLiteral("SELECT SUM(LAGERORTBESTAND) FROM Lagerorte WHERE ARTIKELNUMMER = :P1"),
                {a});
            const double in = sumOf(
                c, QStringLiteral("SELECT SUM(LIEFERMENGE) FROM Eingang WHERE ARTIKELNUMMER = :P1"), {a});
            const double out = sumOf(
                c, QStringLiteral("SELECT SUM(LIEFERMENGE) FROM Ausgang WHERE ARTIKELNUMMER = :P1"), {a});
            QVERIFY2(same(total, rows),
                     qPrintable(QStringLiteral("%1: total %2, rows %3").arg(a).arg(total).arg(rows)));
            QVERIFY2(same(total, in - out),
                     qPrintable(QStringLiteral("%1: total %2, journal %3").arg(a).arg(total).arg(in - out)));
            // The movements at one location are receipts in, minus issues out, plus transfers in,
            // minus transfers out. For example, with 5 received at L1, 2 issued at L1 and 1 moved
            // L1→L4, L1 holds 2 and L4 holds 1.
            for (const auto& [lager, ort] : QList<QPair<int, QString>>{{1, QStringLiteral("L1")},
                                                                       {1, QStringLiteral("L2")},
                                                                       {1, QStringLiteral("L3")},
                                                                       {2, QStringLiteral("L4")}}) {
                const QVariantList k{a, lager, ort};
                const double moved =
                    sumOf(c,
                          QStringLiteral("SELECT SUM(LIEFERMENGE) FROM Eingang WHERE ARTIKELNUMMER = :P1 AND "
                                         "LAGER = :P2 AND LAGERORT = :P3"),
                          k) -
                    sumOf(c,
                          QStringLiteral("SELECT SUM(LIEFERMENGE) FROM Ausgang WHERE ARTIKELNUMMER = :P1 AND "
                                         "LAGER = :P2 AND LAGERORT = :P3"),
                          k) +
                    sumOf(c,
                          QStringLiteral("SELECT SUM(MENGE) FROM Umbuch WHERE ARTIKELNUMMER = :P1 AND "
                                         "EINGANGSLAGER = :P2 AND EINGANGSLAGERORT = :P3"),
                          k) -
                    sumOf(c,
                          QStringLiteral("SELECT SUM(MENGE) FROM Umbuch WHERE ARTIKELNUMMER = :P1 AND "
                                         "AUSGANGSLAGER = :P2 AND AUSGANGSLAGERORT = :P3"),
                          k);
                // A missing row counts as 0, so a deleted row must have movements that sum to
                // exactly 0.
                const double stock = fx.rowStock(a, lager, ort).value_or(0);
                QVERIFY2(same(stock, moved), qPrintable(QStringLiteral("%1 %2 | %3: row %4, movements %5")
                                                            .arg(a)
                                                            .arg(lager)
                                                            .arg(ort)
                                                            .arg(stock)
                                                            .arg(moved)));
                // With "J", any row still present must hold a non-zero stock.
                if (freigeben == QLatin1String("J"))
                    QVERIFY(!fx.rowStock(a, lager, ort) || *fx.rowStock(a, lager, ort) != 0);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestBookingConcurrency)
#include "tst_bookingconcurrency.moc"
