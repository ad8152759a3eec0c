// Reading Tollgini.txt and choosing the connection targets.
#include "app/startconfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tolvex;
using app::Mode;
using app::Target;

// Registers Mode so it can serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(app::Mode)

class TestStartConfig : public QObject {
    Q_OBJECT

private:
    // A failing QVERIFY here only returns from this helper; the failure is recorded, but the
    // calling test function keeps running.
    static void write(const QString& path, const QByteArray& data) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

private Q_SLOTS:
    void mode_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("line2");
        QTest::newRow("lokal/u") << QByteArray("LOKAL/U\r\n") << Mode::LokalU << QString();
        QTest::newRow("only one line, no break") << QByteArray("LOKAL/U") << Mode::LokalU << QString();
        QTest::newRow("lokal/c in small letters") << QByteArray("lokal/c\n") << Mode::LokalC << QString();
        QTest::newRow("mysql") << QByteArray("MySql\nsrv\nuser\npw\n3306\n") << Mode::MySql
                               << QStringLiteral("srv");
        QTest::newRow("server host") << QByteArray("lagerserver\n/data/TOLVEXLG.GDB\n")
                                     << Mode::FirebirdServer << QStringLiteral("/data/TOLVEXLG.GDB");
        QTest::newRow("empty file") << QByteArray() << Mode::FirebirdServer << QString();
        // Blanks around a line and an editor's byte-order mark are no part of the value.
        QTest::newRow("lokal/u with blank") << QByteArray("LOKAL/U \n") << Mode::LokalU << QString();
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBFLOKAL/C\r\n") << Mode::LokalC << QString();
        QTest::newRow("server, blanks around the lines")
            << QByteArray(" \tlagerserver \r\n  /data/TOLVEXLG.GDB \r\n") << Mode::FirebirdServer
            << QStringLiteral("/data/TOLVEXLG.GDB");
    }
    void mode() {
        QFETCH(QByteArray, contents);
        QFETCH(Mode, mode);
        QFETCH(QString, line2);
        const app::StartConfig c = app::parseStartConfig(contents);
        // Every row yields exactly five lines, whether the file has fewer lines or none at all.
        QCOMPARE(c.lines.size(), 5);
        QCOMPARE(c.mode(), mode);
        QCOMPARE(c.line(2), line2);
        QCOMPARE(c.line(5).isNull() || c.line(5).isEmpty() || mode == Mode::MySql, true);
    }

    void searchOrder() {
        QTemporaryDir shared, program;
        // The shared folder is given with a trailing slash, in the same form start-up uses.
        app::Folders f{program.path(), shared.path() + QLatin1Char('/')};
        // Neither place: the program ends with the "not found" message.
        app::ConfigResult r = app::readStartConfig(f);
        QVERIFY(!r.config);
        QCOMPARE(r.errorKey, QStringLiteral("start.tollgini_fehlt"));

        // Only the working directory.
        write(program.path() + QStringLiteral("/Tollgini.txt"), "LOKAL/U\n");
        r = app::readStartConfig(f);
        QVERIFY(r.config);
        QCOMPARE(r.config->mode(), Mode::LokalU);

        // The shared folder wins.
        write(shared.path() + QStringLiteral("/Tollgini.txt"), "LOKAL/C\n");
        r = app::readStartConfig(f);
        QCOMPARE(r.config->mode(), Mode::LokalC);

        // No shared folder: the working directory is used.
        f.shared.clear();
        r = app::readStartConfig(f);
        QCOMPARE(r.config->mode(), Mode::LokalU);
    }

    // A file that is far larger than five lines (a link to something endless) is not read to the
    // end: it is refused as unreadable.
    void oversizedFile() {
        QTemporaryDir program;
        // Eight bytes of a valid first line followed by 65,536 'x' bytes (65,544 in all) are
        // enough to be refused as unreadable.
        write(program.path() + QStringLiteral("/Tollgini.txt"), "LOKAL/U\n" + QByteArray(64 * 1024, 'x'));
        const app::ConfigResult r = app::readStartConfig({program.path(), QString()});
        QVERIFY(!r.config);
        QCOMPARE(r.errorKey, QStringLiteral("start.tollgini_lesefehler"));
    }

    void unreadableFile() {
        QTemporaryDir program;
        // A folder named like the file opens but cannot be read.
        QVERIFY(QDir(program.path()).mkdir(QStringLiteral("Tollgini.txt")));
        app::Folders f{program.path(), QString()};
        const app::ConfigResult r = app::readStartConfig(f);
        QVERIFY(!r.config);
        QVERIFY(r.errorKey == QStringLiteral("start.tollgini_lesefehler") ||
                r.errorKey == QStringLiteral("start.tollgini_fehlt"));
    }

    void targets_data() {
        // Target and backend are carried as ints and cast back where they are compared.
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");

        const int emb = int(db::Backend::FirebirdEmbedded), srv = int(db::Backend::FirebirdServer),
                  my = int(db::Backend::MySql);
        // LOKAL/U places the databases in the program folder's Datenbk subfolder, while LOKAL/C
        // places them in the shared folder's Datenbk. The mode is matched ignoring case
        // ("Lokal/C").
        QTest::newRow("U lager") << QByteArray("LOKAL/U") << int(Target::Lager) << emb << QString() << 0
                                 << QStringLiteral("/prog/Datenbk/TOLVEXLG.GDB") << QStringLiteral("SYSDBA");
        QTest::newRow("U privat") << QByteArray("LOKAL/U") << int(Target::Privat) << emb << QString() << 0
                                  << QStringLiteral("/prog/Datenbk/TOLLGPRV.GDB") << QStringLiteral("SYSDBA");
        QTest::newRow("U kunde") << QByteArray("LOKAL/U") << int(Target::KundeMain) << emb << QString() << 0
                                 << QStringLiteral("/prog/Datenbk/TOLVEXKD.GDB") << QStringLiteral("SYSDBA");
        QTest::newRow("C lager") << QByteArray("Lokal/C") << int(Target::Lager) << emb << QString() << 0
                                 << QStringLiteral("/gem/Tolvex/Datenbk/TOLVEXLG.GDB")
                                 << QStringLiteral("SYSDBA");
        QTest::newRow("C kundeprivat")
            << QByteArray("LOKAL/C") << int(Target::KundePrivat) << emb << QString() << 0
            << QStringLiteral("/gem/Tolvex/Datenbk/TOLKDPRV.GDB") << QStringLiteral("SYSDBA");
        QTest::newRow("MYSQL lager") << QByteArray("MYSQL\ndbhost\nlager\ngeheim\n3307") << int(Target::Lager)
                                     << my << QStringLiteral("dbhost") << 3307 << QStringLiteral("Tolvexlg")
                                     << QStringLiteral("lager");
        QTest::newRow("MYSQL kunde") << QByteArray("MYSQL\ndbhost\nlager\ngeheim\n3307")
                                     << int(Target::KundeMain) << my << QStringLiteral("dbhost") << 3307
                                     << QStringLiteral("Tolvexkd") << QStringLiteral("lager");
        QTest::newRow("MYSQL kundelager")
            << QByteArray("MYSQL\ndbhost\nlager\ngeheim\n3307") << int(Target::KundeLager) << my
            << QStringLiteral("dbhost") << 3307 << QStringLiteral("Tolvexlg") << QStringLiteral("lager");
        // The private database stays an embedded file in the shared folder even in MYSQL mode.
        QTest::newRow("MYSQL privat stays local")
            << QByteArray("MYSQL\ndbhost\nlager\ngeheim\n3307") << int(Target::Privat) << emb << QString()
            << 0 << QStringLiteral("/gem/Tolvex/Datenbk/TOLLGPRV.GDB") << QStringLiteral("SYSDBA");
        // A port that is not a number, is 0, or is above 65535 becomes -1; a trailing blank after
        // 65535 is still accepted.
        QTest::newRow("MYSQL port not numeric")
            << QByteArray("MYSQL\ndbhost\nlager\ngeheim\nabc") << int(Target::Lager) << my
            << QStringLiteral("dbhost") << -1 << QStringLiteral("Tolvexlg") << QStringLiteral("lager");
        // Ports outside 1 to 65535 are refused (-1) instead of wrapping around.
        QTest::newRow("MYSQL port too large")
            << QByteArray("MYSQL\ndbhost\nlager\ngeheim\n99999999") << int(Target::Lager) << my
            << QStringLiteral("dbhost") << -1 << QStringLiteral("Tolvexlg") << QStringLiteral("lager");
        QTest::newRow("MYSQL port 0")
            << QByteArray("MYSQL\ndbhost\nlager\ngeheim\n0") << int(Target::Lager) << my
            << QStringLiteral("dbhost") << -1 << QStringLiteral("Tolvexlg") << QStringLiteral("lager");
        QTest::newRow("MYSQL port 65535 with blank")
            << QByteArray("MYSQL\ndbhost\nlager\ngeheim\n65535 ") << int(Target::Lager) << my
            << QStringLiteral("dbhost") << 65535 << QStringLiteral("Tolvexlg") << QStringLiteral("lager");
        QTest::newRow("server port too large")
            << QByteArray("127.0.0.1/99999999\n/srv/db/TOLVEXLG.GDB") << int(Target::Lager) << srv
            << QStringLiteral("127.0.0.1") << -1 << QStringLiteral("/srv/db/TOLVEXLG.GDB")
            << QStringLiteral("SYSDBA");
        // The host keeps its case exactly as written.
        QTest::newRow("server host as written")
            << QByteArray("LagerServer\n/srv/db/TOLVEXLG.GDB") << int(Target::Lager) << srv
            << QStringLiteral("LagerServer") << 0 << QStringLiteral("/srv/db/TOLVEXLG.GDB")
            << QStringLiteral("SYSDBA");
        QTest::newRow("server with port")
            << QByteArray("127.0.0.1/3051\n/srv/db/TOLVEXLG.GDB") << int(Target::Lager) << srv
            << QStringLiteral("127.0.0.1") << 3051 << QStringLiteral("/srv/db/TOLVEXLG.GDB")
            << QStringLiteral("SYSDBA");
        // The customer database takes the warehouse path with its file name replaced by
        // TOLVEXKD.GDB, backslashes kept; with no folder in the path the bare name remains.
        QTest::newRow("server kunde beside lager")
            << QByteArray("srv\nC:\\Daten\\TOLVEXLG.GDB") << int(Target::KundeMain) << srv
            << QStringLiteral("srv") << 0 << QStringLiteral("C:\\Daten\\TOLVEXKD.GDB")
            << QStringLiteral("SYSDBA");
        QTest::newRow("server kunde no folder")
            << QByteArray("srv\nlager.gdb") << int(Target::KundeMain) << srv << QStringLiteral("srv") << 0
            << QStringLiteral("TOLVEXKD.GDB") << QStringLiteral("SYSDBA");
        QTest::newRow("server user from lines 3/4")
            << QByteArray("srv\n/x.gdb\nlageruser\npw") << int(Target::Lager) << srv << QStringLiteral("srv")
            << 0 << QStringLiteral("/x.gdb") << QStringLiteral("lageruser");
    }
    void targets() {
        QFETCH(QByteArray, contents);
        QFETCH(int, target);
        QFETCH(int, backend);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        // The Firebird environment variables are cleared so they cannot change the expected user
        // or password.
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
        const app::Folders f{QStringLiteral("/prog"), QStringLiteral("/gem/Tolvex/")};
        const db::ConnectionParams p =
            app::connectionTarget(app::parseStartConfig(contents), f, Target(target));
        QCOMPARE(int(p.backend), backend);
        QCOMPARE(p.host, host);
        QCOMPARE(p.port, port);
        QCOMPARE(p.database, database);
        QCOMPARE(p.user, user);
    }

    void serverPasswordFallbacks() {
        const app::Folders f{QStringLiteral("/prog"), QStringLiteral("/gem/Tolvex/")};
        const app::StartConfig c = app::parseStartConfig("srv\n/x.gdb\n");
        qunsetenv("ISC_PASSWORD");
        QCOMPARE(app::connectionTarget(c, f, Target::Lager).password, QStringLiteral("plumwheat"));
        qputenv("ISC_PASSWORD", "ausderumgebung");
        QCOMPARE(app::connectionTarget(c, f, Target::Lager).password, QStringLiteral("ausderumgebung"));
        const app::StartConfig withLine = app::parseStartConfig("srv\n/x.gdb\nu\nausderdatei\n");
        QCOMPARE(app::connectionTarget(withLine, f, Target::Lager).password, QStringLiteral("ausderdatei"));
        // The variable is cleared again so that later test functions start without it.
        qunsetenv("ISC_PASSWORD");
    }

    // Line 2 in mode MYSQL: one host or several, each with line 5's port or its own. `servers` is
    // what the connection tries in order ("host:port", comma-separated); a port of -1 is refused
    // by the connection ("Ungültige Portnummer").
    void hostList_data() {
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("line5");
        QTest::addColumn<QString>("servers");
        QTest::addColumn<bool>("several"); // ConnectionParams::hosts filled
        QTest::newRow("one host") << "dbhost"
                                  << "3307"
                                  << "dbhost:3307" << false;
        QTest::newRow("one host, own port") << "dbhost:3310"
                                            << "3307"
                                            << "dbhost:3310" << false;
        QTest::newRow("one host, no line 5") << "dbhost"
                                             << ""
                                             << "dbhost:-1" << false;
        QTest::newRow("several") << "n1,n2,n3"
                                 << "3306"
                                 << "n1:3306,n2:3306,n3:3306" << true;
        QTest::newRow("blanks around entries") << "n1 ,  n2,\tn3 "
                                               << "3306"
                                               << "n1:3306,n2:3306,n3:3306" << true;
        QTest::newRow("empty entries skipped") << ",n1,, ,n2,"
                                               << "3306"
                                               << "n1:3306,n2:3306" << true;
        // Once the empty entries are dropped, a single host remains, so hosts stays empty.
        QTest::newRow("empty entries around one") << " , n1 ,"
                                                  << "3306"
                                                  << "n1:3306" << false;
        QTest::newRow("own ports beside line 5") << "10.0.0.1:4001, 10.0.0.2, 10.0.0.3 : 4003"
                                                 << "3306"
                                                 << "10.0.0.1:4001,10.0.0.2:3306,10.0.0.3:4003" << true;
        QTest::newRow("own ports without line 5") << "n1:4001,n2:4002"
                                                  << ""
                                                  << "n1:4001,n2:4002" << true;
        QTest::newRow("bad port in one entry") << "n1:abc,n2"
                                               << "3306"
                                               << "n1:-1,n2:3306" << true;
        QTest::newRow("port out of range") << "n1:70000"
                                           << "3306"
                                           << "n1:-1" << false;
        QTest::newRow("port 0") << "n1:0,n2"
                                << "3306"
                                << "n1:-1,n2:3306" << true;
        QTest::newRow("empty port") << "n1:"
                                    << "3306"
                                    << "n1:-1" << false;
        // An entry with more than one colon is a bare IPv6 address without a port; a port needs
        // the brackets, and anything after "]" other than ":port" makes the port -1.
        QTest::newRow("IPv6 bare") << "::1, fe80::2"
                                   << "3306"
                                   << "::1:3306,fe80::2:3306" << true;
        QTest::newRow("IPv6 in brackets") << "[::1]:4001,[fe80::2]"
                                          << "3306"
                                          << "::1:4001,fe80::2:3306" << true;
        QTest::newRow("IPv6 bracket junk") << "[::1]x"
                                           << "3306"
                                           << "::1:-1" << false;
    }
    void hostList() {
        QFETCH(QString, line2);
        QFETCH(QString, line5);
        QFETCH(QString, servers);
        QFETCH(bool, several);
        const app::Folders f{QStringLiteral("/prog"), QStringLiteral("/gem/Tolvex/")};
        // The file template puts line2 and line5 into the second and fifth lines of a MYSQL file.
        const QByteArray file = QStringLiteral("MYSQL\n%1\nlager\ngeheim\n%2\n").arg(line2, line5).toLatin1();
        const db::ConnectionParams p = app::connectionTarget(app::parseStartConfig(file), f, Target::Lager);
        QStringList got;
        for (const db::Endpoint& e : p.endpoints())
            got << QStringLiteral("%1:%2").arg(e.host).arg(e.port);
        QCOMPARE(got.join(QLatin1Char(',')), servers);
        QCOMPARE(!p.hosts.isEmpty(), several);
        // host/port are the first server, as every single-server user of the parameters expects
        QCOMPARE(p.host, p.endpoints().first().host);
        QCOMPARE(p.port, p.endpoints().first().port);
        // The connect timeout is 3 seconds with several hosts and 10 with one.
        QCOMPARE(db::connectTimeoutSeconds(p), several ? 3 : 10);
    }

    // A list that names no host is an empty line 2, as before: the connection's own default.
    void emptyHostList() {
        const app::Folders f{QStringLiteral("/prog"), QStringLiteral("/gem/Tolvex/")};
        for (const QByteArray& line2 : {QByteArray(""), QByteArray(" , ,")}) {
            const db::ConnectionParams p = app::connectionTarget(
                app::parseStartConfig("MYSQL\n" + line2 + "\nu\npw\n3306\n"), f, Target::Lager);
            QCOMPARE(p.host, QString());
            QCOMPARE(p.port, 3306);
            QVERIFY(p.hosts.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestStartConfig)
#include "tst_startconfig.moc"
