// Running numbers of ALSYSTEM: proposals, advances, several workstations.
#include "app/systemsettings.h"
#include "db/query.h"
#include "testdb.h"

#include <QTest>

using namespace tolvex;
using app::Counter;

// Each test opens its own installation, so the counter values set in one test never reach another.
class TestCounters : public QObject {
    Q_OBJECT

    static void setCounter(const db::Connection& c, const QVariant& value) {
        // No WHERE clause: every ALSYSTEM row is set.
        db::Query q(c, QStringLiteral("test"));
        q.prepare(QStringLiteral("UPDATE ALSYSTEM SET WENUMMER = :P1"))
            .bind(QStringLiteral("P1"), value)
            .exec();
    }
    static QVariant counter(const db::Connection& c) {
        db::Query q(c, QStringLiteral("test"));
        // scalar() reads the first row's WENUMMER.
        return q.exec(QStringLiteral("SELECT WENUMMER FROM ALSYSTEM")).scalar();
    }

private Q_SLOTS:
    // The proposal is start + 1, as text. Advancing happens only when the used text equals the
    // proposal exactly, so "1043A" and "2000" leave 1042. A null counter proposes an empty string
    // and is never advanced.
    void proposeAndAdvance_data() {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<QString>("used");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<double>("after");
        QTest::newRow("proposal used")
            << QVariant(1042.0) << QStringLiteral("1043") << QStringLiteral("1043") << true << 1043.0;
        QTest::newRow("typed with letter")
            << QVariant(1042.0) << QStringLiteral("1043") << QStringLiteral("1043A") << false << 1042.0;
        QTest::newRow("typed higher")
            << QVariant(1042.0) << QStringLiteral("1043") << QStringLiteral("2000") << false << 1042.0;
        QTest::newRow("zero") << QVariant(0.0) << QStringLiteral("1") << QStringLiteral("1") << true << 1.0;
        // This is a null double, so the counter column holds NULL.
        QTest::newRow("empty counter")
            << QVariant(QMetaType(QMetaType::Double)) << QString() << QString() << false << 0.0;
    }
    void proposeAndAdvance() {
        QFETCH(QVariant, start);
        QFETCH(QString, proposal);
        QFETCH(QString, used);
        QFETCH(bool, advanced);
        QFETCH(double, after);
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        db::Connection c = inst.openLager();
        setCounter(c, start);
        app::RunningNumbers n(c);
        QCOMPARE(n.propose(Counter::WeNummer), proposal);
        QCOMPARE(n.advanceIfProposal(Counter::WeNummer, used), advanced);
        QCOMPARE(counter(c).toDouble(), after);
        if (start.isNull())
            QVERIFY(counter(c).isNull());
    }

    // Two workstations propose the same number; only the first advance counts, and the
    // counter never goes back.
    void twoWorkstationsNeverReverse() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        // Two named connections to the same database stand in for two workstations.
        db::Connection a = inst.openLager(QStringLiteral("a"));
        db::Connection b = inst.openLager(QStringLiteral("b"));
        setCounter(a, 100.0);
        app::RunningNumbers na(a), nb(b);
        double last = 100;
        // Each round the workstations alternate in advancing first. The second advance finds the
        // counter already moved and is refused, so it rises by exactly 1, e.g. from 100 to 101 in
        // the first round.
        for (int i = 0; i < 20; ++i) {
            const QString pa = na.propose(Counter::WeNummer);
            const QString pb = nb.propose(Counter::WeNummer);
            QCOMPARE(pa, pb);
            const bool first = (i % 2 == 0) ? na.advanceIfProposal(Counter::WeNummer, pa)
                                            : nb.advanceIfProposal(Counter::WeNummer, pb);
            const bool second = (i % 2 == 0) ? nb.advanceIfProposal(Counter::WeNummer, pb)
                                             : na.advanceIfProposal(Counter::WeNummer, pa);
            QVERIFY(first);
            QVERIFY(!second);
            const double now = counter(a).toDouble();
            QCOMPARE(now, last + 1);
            last = now;
        }
    }

    // Drawing numbers alternately from two connections gives each number once, in order.
    void drawAlternately() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        db::Connection a = inst.openLager(QStringLiteral("a"));
        db::Connection b = inst.openLager(QStringLiteral("b"));
        app::RunningNumbers na(a), nb(b);
        // Odd steps draw from b and even steps from a. Each value is the previous plus 1, so ten
        // draws give first + 1 through first + 10.
        const qint64 first = na.draw(Counter::Artikelnummer);
        for (int i = 1; i <= 10; ++i)
            QCOMPARE((i % 2 ? nb : na).draw(Counter::Artikelnummer), first + i);
    }

    // Only the counter column is written: other columns changed meanwhile survive.
    void advanceTouchesOnlyTheCounter() {
        test::TestInstallation inst;
        TOLVEX_REQUIRE_INSTALLATION(inst);
        db::Connection a = inst.openLager(QStringLiteral("a"));
        db::Connection b = inst.openLager(QStringLiteral("b"));
        // The counter is 5, so "6" is the current proposal and the advance succeeds.
        setCounter(a, 5.0);
        // Connection b changes another ALSYSTEM column before a advances. A whole-row write from a
        // would lose this value.
        db::Query q(b, QStringLiteral("test"));
        q.prepare(QStringLiteral("UPDATE ALSYSTEM SET SACHBEARBEITER2 = :P1"))
            .bind(QStringLiteral("P1"), QStringLiteral("Meier"))
            .exec();
        QVERIFY(app::RunningNumbers(a).advanceIfProposal(Counter::WeNummer, QStringLiteral("6")));
        db::Query r(a, QStringLiteral("test"));
        QCOMPARE(r.exec(QStringLiteral("SELECT SACHBEARBEITER2 FROM ALSYSTEM")).scalar().toString(),
                 QStringLiteral("Meier"));
    }
};

QTEST_GUILESS_MAIN(TestCounters)
#include "tst_counters.moc"
