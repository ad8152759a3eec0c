// A short soak run: four workstations book on hot articles for a few seconds while the
// supervisor kills them at random and starts them again; nothing may be lost, doubled or left
// behind, and the database check must find nothing. Then the supervisor's own checks are shown
// to catch a lost booking and a row nobody booked.
#include "app/bulkdata.h"
#include "db/query.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tolvex;

// Drives the soak supervisor as a separate process. The second test reuses the logs and database
// left by the first, so the two must run in declaration order.
class TestSoak : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // Passed to the supervisor as its log folder. checksCatchLossAndStrangers reads the ws*.log
    // files written there.
    QTemporaryDir m_logs;

    struct Run {
        // -1 stays when the supervisor did not start or did not finish.
        int code = -1;
        QString out;
    };

    // Builds the connection options from the test installation. The password travels in
    // TOLVEX_SOAK_PASSWORD rather than on the command line, and merged channels put standard error
    // into out.
    Run supervisor(const QStringList& extra) {
        const db::ConnectionParams& l = m_inst->lager();
        QStringList a{QStringLiteral("--backend"),    test::backendName(m_inst->backend()),
                      QStringLiteral("--host"),       l.host,
                      QStringLiteral("--port"),       QString::number(l.port),
                      QStringLiteral("--datenbank"),  l.database,
                      QStringLiteral("--benutzer"),   l.user,
                      QStringLiteral("--privat"),     m_inst->privat().database,
                      QStringLiteral("--protokolle"), m_logs.path()};
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVEX_SOAK_PASSWORD"), l.password);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(TOLVEX_SOAK_SUPERVISOR), a + extra);
        // 240000 ms is four minutes. On timeout the default Run with code -1 is returned.
        if (!p.waitForStarted() || !p.waitForFinished(240000))
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAll())};
    }

private slots:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>();
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        db::Connection c = m_inst->openLager();
        app::BulkOptions o;
        o.artikel = 100;
        o.lagerorte = 20;
        o.bewegungen = 1000;
        o.jahre = 1;
        // Generated bulk data gives the workstations articles and locations to book on.
        app::fillBulkData(c, nullptr, o);
    }

    void survivesKills() {
        // Four workstations book for 8 seconds on 4 hot articles. Each is killed after 400 to 1500
        // ms and restarted.
        const Run r =
            supervisor({QStringLiteral("--arbeitsplaetze"), QStringLiteral("4"), QStringLiteral("--sekunden"),
                        QStringLiteral("8"), QStringLiteral("--kill-min-ms"), QStringLiteral("400"),
                        QStringLiteral("--kill-max-ms"), QStringLiteral("1500"), QStringLiteral("--heiss"),
                        QStringLiteral("4")});
        QVERIFY2(r.code == 0, qPrintable(r.out));
        // The summary line is matched by position. Group 1 (the fourth field) has to be positive,
        // group 2 (the ninth field) at least 2, and the last five fields exactly 0.
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral(
                    "SOAK;[a-z]+;[0-9.]+;([0-9]+);[0-9.]+;[0-9]+;[0-9]+;[0-9]+;([0-9]+);0;0;0;0;0"))
                .match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        QVERIFY2(m.captured(1).toInt() > 0, qPrintable(r.out));
        QVERIFY2(m.captured(2).toInt() >= 2, qPrintable(r.out));
    }

    // The checks themselves: a committed booking removed and a row with a marker nobody booked.
    void checksCatchLossAndStrangers() {
        QString committed;
        // Takes the second field of lines starting "OK " and containing " U ". The last such line
        // across all logs wins.
        for (const QString& log : QDir(m_logs.path()).entryList({QStringLiteral("ws*.log")})) {
            QFile f(m_logs.path() + QLatin1Char('/') + log);
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("OK ") && line.contains(" U "))
                    committed = QString::fromLatin1(line.split(' ').at(1));
        }
        QVERIFY2(!committed.isEmpty(), "no transfer was committed");
        {
            db::Connection c = m_inst->openLager();
            db::Query del(c, QStringLiteral("test"));
            // Deleting the committed transfer's row simulates a lost booking.
            del.prepare(QStringLiteral("DELETE FROM Umbuch WHERE BEMERKUNG10 = :P1"))
                .bind(QStringLiteral("P1"), committed)
                .exec();
            db::Query ins(c, QStringLiteral("test"));
            // Inserts a row whose marker no workstation logged.
            ins.exec(QStringLiteral(
                "INSERT INTO Umbuch (ARTIKELNUMMER, MENGE, BEMERKUNG10) VALUES ('X', 0, 'SK99.0.1')"));
        }
        // Runs only the checks, with no workstations. Exit code 1 has to name both the lost and
        // the unknown marker.
        const Run r = supervisor({QStringLiteral("--nur-pruefen"), QStringLiteral("1")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(QStringLiteral("verloren: ") + committed), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("unbekannt: SK99.0.1")), qPrintable(r.out));
    }
};

QTEST_GUILESS_MAIN(TestSoak)
#include "tst_soak.moc"
