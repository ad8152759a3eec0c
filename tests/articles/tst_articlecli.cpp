// The article commands of tolvex-cli, run as the program on an installation of their own:
// same checks and messages as the window, questions answered by --ja / --nein or exit code 3.
#include "db/query.h"
#include "settings/messages.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace tolvex;

class TestArticleCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    std::unique_ptr<app::Session> m_session;

    QVariant scalar(const QString& sql) {
        db::Query q(m_session->lager(), QStringLiteral("test"));
        return q.exec(sql).scalar();
    }

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(/*demo=*/true, db::Backend::FirebirdEmbedded,
                                                          /*productionNames=*/true);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        QFile f(m_inst->folder() + QStringLiteral("/Tollgini.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_inst->tollginiLines().join(QStringLiteral("\r\n")).toLatin1());
        f.close();
        QDir(m_inst->folder()).mkpath(QStringLiteral("gemeinsam"));
        m_session = m_inst->openSession();
        db::Query q(m_session->lager(), QStringLiteral("test"));
        q.exec(QStringLiteral("UPDATE ALSYSTEM SET ARTIKELNUMMER = 8000"));
    }
    void cleanupTestCase() {
        m_session.reset();
        m_inst.reset();
    }

    // The rows run in order on the same installation.
    void commands_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("check"); // SQL whose single value must be "1"
        QTest::newRow("new with drawn number")
            << QStringList{"artikel-neu", "--bezeichnung1", "Kabelbinder 200 mm", "--gruppe",
                           "Elektro",     "--feld",         "MINDESTBESTAND=12,5"}
            << 0 << "Artikel 8001 gespeichert"
            << ""
            << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001' AND MINDESTBESTAND = 12.5";
        QTest::newRow("number exists") << QStringList{"artikel-neu", "--nummer", "8001"} << 1 << ""
                                       << settings::message(msg::ArtikelnummerVorhanden)
                                       << "SELECT COUNT(*) FROM Stammdaten WHERE "
                                          "ARTIKELNUMMER = '8001'";
        QTest::newRow("stock is not the page's")
            << QStringList{"artikel-aendern", "--nummer", "8001", "--feld", "LAGERBESTAND=5"} << 1 << ""
            << settings::message(msgkey::ArtikelFeldNichtAenderbar).arg("LAGERBESTAND")
            << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001' AND LAGERBESTAND = 0";
        QTest::newRow("change") << QStringList{"artikel-aendern", "--nummer", "8001", "--feld",
                                               "ARTIKELBEZEICHNUNG2=schwarz"}
                                << 0 << "Artikel 8001 gespeichert"
                                << ""
                                << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001' AND "
                                   "ARTIKELBEZEICHNUNG2 = 'schwarz'";
        QTest::newRow("copy") << QStringList{"artikel-kopieren", "--von", "8001", "--nach", "8001-K"} << 0
                              << "Artikel 8001-K gespeichert"
                              << ""
                              << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001-K' AND "
                                 "ARTIKELBEZEICHNUNG2 = 'schwarz' AND MINDESTBESTAND = 12.5 AND MEMO IS NULL";
        QTest::newRow("delete unanswered") << QStringList{"artikel-loeschen", "--nummer", "8001"} << 3 << ""
                                           << settings::message(msg::ArtikelWirklichLoeschen)
                                           << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001'";
        QTest::newRow("delete answered no")
            << QStringList{"artikel-loeschen", "--nummer", "8001", "--nein"} << 0 << ""
            << ""
            << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001'";
        QTest::newRow("delete with stock")
            << QStringList{"artikel-loeschen", "--nummer", "1001", "--ja"} << 1 << ""
            << settings::displayText(settings::message(msgkey::ArtikelLagerbestandVorhanden))
            << "SELECT COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '1001'";
        QTest::newRow("delete") << QStringList{"artikel-loeschen", "--nummer", "8001", "--ja"} << 0
                                << "Artikel 8001 gelöscht"
                                << ""
                                << "SELECT 1 - COUNT(*) FROM Stammdaten WHERE ARTIKELNUMMER = '8001'";
    }
    void commands() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, check);
        QProcess p;
        p.setWorkingDirectory(m_inst->folder());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVEX_GEMEINSAM"), m_inst->folder() + QStringLiteral("/gemeinsam"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TOLVEX_CLI), args);
        QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
        QVERIFY(p.waitForFinished(60000));
        const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == exitCode, qPrintable(stdErr));
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        QCOMPARE(scalar(check).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestArticleCli)
#include "tst_articlecli.moc"
