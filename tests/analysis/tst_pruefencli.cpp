// demo-gross and pruefen through the command-line tool on a local installation: exit codes,
// progress and report on standard output, refusal of a filled database.
#include "db/query.h"
#include "testdb.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace tolvex;

// Runs the command-line tool as a separate process against a Firebird embedded installation and
// checks its exit codes and printed output.
class TestPruefenCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;

    // code is -1 when the process did not start or did not finish in time. err then holds the
    // QProcess error text.
    struct Result {
        int code;
        QString out;
        QString err;
    };

    // The tool runs in the installation folder. TOLVEX_GEMEINSAM points it at that folder's
    // "gemeinsam" subfolder.
    Result cli(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(m_inst->folder());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVEX_GEMEINSAM"), m_inst->folder() + QStringLiteral("/gemeinsam"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TOLVEX_CLI), args);
        // 300000 ms allows five minutes for a generation run.
        if (!p.waitForStarted() || !p.waitForFinished(300000))
            return {-1, {}, p.errorString()};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void initTestCase() {
        // The first argument false gives an installation without demo data. demo-gross needs that,
        // because it refuses a database that already holds data.
        m_inst = std::make_unique<test::TestInstallation>(false, db::Backend::FirebirdEmbedded);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        QFile f(m_inst->folder() + QStringLiteral("/Tollgini.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Lines are joined with CRLF, the last one included, and written as Latin-1.
        f.write(m_inst->tollginiLines().join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }

    // The order matters: generate, check clean, break one article, check again, then try to
    // generate a second time into the now filled database.
    void generateCheckBreakCheck() {
        Result r = cli({QStringLiteral("demo-gross"), QStringLiteral("--artikel"), QStringLiteral("50"),
                        QStringLiteral("--lagerorte"), QStringLiteral("20"), QStringLiteral("--bewegungen"),
                        QStringLiteral("800"), QStringLiteral("--jahre"), QStringLiteral("1")});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // The final progress line counts all 800 requested movements.
        QVERIFY2(r.out.contains(QStringLiteral("Bewegungen: 800 von 800 (100 %)")), qPrintable(r.out));

        r = cli({QStringLiteral("pruefen"), QStringLiteral("--lagerorte")});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // The 50 checked articles match --artikel 50.
        QVERIFY2(r.out.contains(QStringLiteral("geprüft: 50 Artikel")), qPrintable(r.out));

        {
            // The connection lives only in this block and is closed before the tool runs again.
            db::Connection c = m_inst->openLager();
            db::Query q(c, QStringLiteral("test"));
            q.exec(
                QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = LAGERBESTAND + 1 WHERE ARTIKELNUMMER = "
                               "'100007'"));
        }
        r = cli({QStringLiteral("pruefen")});
        // Exit code 1 marks a check that found faults. The report line names the broken article.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(QStringLiteral("Artikel 100007: gespeichert")), qPrintable(r.out));

        r = cli({QStringLiteral("demo-gross"), QStringLiteral("--artikel"), QStringLiteral("5")});
        // Exit code 1 here is the refusal of a filled database, explained on standard error.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("enthält schon Daten")), qPrintable(r.err));
    }

    // Each malformed option ends with exit code 2, distinct from the 1 used for faults and
    // refusals.
    void badOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no number") << QStringList{"demo-gross", "--artikel", "viele"};
        QTest::newRow("too few locations") << QStringList{"demo-gross", "--lagerorte", "3"};
        QTest::newRow("negative movements") << QStringList{"demo-gross", "--bewegungen", "-5"};
    }
    void badOptions() {
        QFETCH(QStringList, args);
        QCOMPARE(cli(args).code, 2);
    }
};

QTEST_GUILESS_MAIN(TestPruefenCli)
#include "tst_pruefencli.moc"
