// Start-up against a real database: Tollgini.txt, connections, settings and rights rows.
#include "app/session.h"
#include "app/yesasker.h"
#include "db/query.h"
#include "movements/booking.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tolvex;

class TestSession : public QObject {
    Q_OBJECT

    // Writes Tollgini.txt with `lines` into the installation's folder and starts from there.
    static std::unique_ptr<app::Session> startWith(const test::TestInstallation& inst,
                                                   const QStringList& lines) {
        // Returns a null pointer when the file cannot be opened, so the callers' QVERIFY(s)
        // reports it; start-up errors instead come out as app::StartError.
        QFile f(inst.folder() + QStringLiteral("/Tollgini.txt"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // Lines are joined with CRLF and written as Latin-1, which is the form the start-up reader
        // has to accept.
        f.write(lines.join(QStringLiteral("\r\n")).toLatin1());
        f.close();
        app::StartOptions o;
        o.folders.program = inst.folder();
        // The private databases of the server modes live in the shared folder.
        o.folders.shared =
            inst.backend() == db::Backend::FirebirdEmbedded ? QString() : inst.folder() + QLatin1Char('/');
        // A fresh prefix per start keeps the connection names of several starts in one process
        // apart, which matters where two sessions exist at once.
        o.connectionPrefix = test::uniqueName(QStringLiteral("start")) + QLatin1Char('_');
        // Asking for the customer module is not enough by itself; hasCustomerModule further
        // depends on the settings row (KUNDEN_ZEIGEN "J").
        o.openCustomerModule = true;
        return app::Session::start(o);
    }

private Q_SLOTS:
    void startsAndLoadsRows() {
        test::TestInstallation inst(false, test::backendUnderTest(), /*productionNames=*/true);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s;
        // A failed start is turned into a QFAIL that shows the message key and detail, instead of
        // letting the exception end the test function.
        try {
            s = startWith(inst, inst.tollginiLines());
        } catch (const app::StartError& e) {
            QFAIL(qPrintable(e.messageKey + QLatin1Char(' ') + e.detail));
        }
        QVERIFY(s);
        QVERIFY(s->lager().isOpen());
        QVERIFY(s->privat().isOpen());
        const bool local = inst.backend() == db::Backend::FirebirdEmbedded;
        // Only the embedded (local) backend adds "(Lokal)" to the title.
        QCOMPARE(s->windowTitle(),
                 local ? QStringLiteral("TOLVEX Lager 2 (Lokal)") : QStringLiteral("TOLVEX Lager 2"));
        // The settings rows of a first installation.
        QVERIFY(!s->settings().isEmpty());
        QVERIFY(s->settings().columns().contains(QStringLiteral("WENUMMER")));
        QVERIFY(s->rights().flag(QStringLiteral("RIGHTS")));
        QVERIFY(!s->startsReadOnly());
        // KUNDEN_ZEIGEN "J": the customer module's three connections are open.
        QVERIFY(s->hasCustomerModule());
        QVERIFY(s->kundePrivat().isOpen());
        QVERIFY(s->kundeLager().isOpen());
        QVERIFY(s->baseArticleQuery().startsWith(QStringLiteral("SELECT ")));
        // The base article query must leave the MEMO column out.
        QVERIFY(!s->baseArticleQuery().contains(QStringLiteral("MEMO")));
    }

    void failingConnection_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("wrong database") << 2 << QStringLiteral("/gibt/es/nicht/TOLVEXLG.GDB");
        QTest::newRow("wrong password") << 4 << QStringLiteral("falsch");
        QTest::newRow("port not a number") << 5 << QStringLiteral("abc");
        QTest::newRow("no database file") << 0 << QString();
    }
    void failingConnection() {
        QFETCH(int, line);
        QFETCH(QString, value);
        test::TestInstallation inst(false, test::backendUnderTest(), /*productionNames=*/true);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        QStringList lines = inst.tollginiLines();
        if (line == 0) {
            // Local mode without the database file.
            if (inst.backend() != db::Backend::FirebirdEmbedded)
                QSKIP("only the local mode reads a file from the program folder");
            QVERIFY(QFile::remove(inst.lager().database));
        } else {
            if (inst.backend() == db::Backend::FirebirdEmbedded)
                QSKIP("the local modes read only line 1");
            if (line == 5 && inst.backend() != db::Backend::MySql)
                QSKIP("line 5 is the port of the MYSQL mode only");
            if (line == 2 && inst.backend() == db::Backend::MySql)
                QSKIP("line 2 is the host in the MYSQL mode");
            // Pads to five lines so that lines[line - 1] is a valid index even when the
            // installation's file is shorter.
            while (lines.size() < 5)
                lines << QString();
            lines[line - 1] = value;
        }
        try {
            startWith(inst, lines);
            QFAIL("start-up did not fail");
        } catch (const app::StartError& e) {
            // Every failing case, whether a wrong database, a wrong password, a non-numeric port
            // or a missing file, gives the same key, whose built-in text ends in front of the
            // error code.
            QCOMPARE(e.messageKey, QStringLiteral("start.keine_verbindung"));
            QCOMPARE(settings::MessageCatalogue::builtIn().text(e.messageKey.toStdString()),
                     QStringLiteral("Keine Verbindung zur Datenbank, Fehlercode: "));
        }
    }

    // Several MySQL servers on line 2: a server that does not answer is passed over, for every
    // connection of the program; a bad port anywhere in the list is refused as before.
    void startsOnFirstAnsweringHost() {
        test::TestInstallation inst(false, test::backendUnderTest(), /*productionNames=*/true);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        if (inst.backend() != db::Backend::MySql)
            QSKIP("the host list is line 2 of the MYSQL mode");
        QStringList lines = inst.tollginiLines();
        const QString live = lines[1];
        // A dead host comes first, then two empty entries, then the live host. The connection has
        // to skip the empty entries and move on past the host that does not answer.
        lines[1] = QStringLiteral("127.0.0.1:1 , ,") + live; // nothing listens on port 1
        std::unique_ptr<app::Session> s;
        try {
            s = startWith(inst, lines);
        } catch (const app::StartError& e) {
            QFAIL(qPrintable(e.messageKey + QLatin1Char(' ') + e.detail));
        }
        // The warehouse connection and the customer main connection both end on the live host with
        // the installation's port, so the host list applies to each connection.
        QCOMPARE(s->lager().server(), (db::Endpoint{live, inst.lager().port}));
        QCOMPARE(s->kundeMain().server(), (db::Endpoint{live, inst.lager().port}));
        QVERIFY(s->settings().columns().contains(QStringLiteral("WENUMMER")));

        // The live host comes first here, yet start-up still fails: a bad port anywhere in the
        // list is refused before the live host is used.
        lines[1] = live + QStringLiteral(", 127.0.0.1:abc");
        try {
            startWith(inst, lines);
            QFAIL("start-up with a bad port did not fail");
        } catch (const app::StartError& e) {
            QCOMPARE(e.messageKey, QStringLiteral("start.keine_verbindung"));
            QVERIFY2(e.detail.contains(QStringLiteral("Ungültige Portnummer")), qPrintable(e.detail));
        }
    }

    // The customer lookup of a booking on a customer connection that the server dropped: a
    // failure that says so, with its cause, never "Kundennummer ungültig".
    void customerLookupWithoutConnection() {
        test::TestInstallation inst(false, test::backendUnderTest(), /*productionNames=*/true);
        TOLVEX_REQUIRE_INSTALLATION(inst);
        std::unique_ptr<app::Session> s = startWith(inst, inst.tollginiLines());
        // With a working connection, the unknown number K-1 gives the plain "Kundennummer
        // ungültig" message, which is the baseline that the dropped connection must not repeat.
        QVERIFY(s && s->hasCustomerModule());
        app::YesAsker asker;
        const QString question = QStringLiteral("Ohne Kunden buchen?");
        const QString column = QStringLiteral("MELDUNG4");
        const QString nummer = QStringLiteral("K-1");
        QCOMPARE(movements::checkCustomer(*s, asker, nummer, question, column)->message,
                 settings::MessageCatalogue::builtIn().text(msg::KundennummerUngueltig));

        // Another connection ends the customer connection on the server.
        db::Connection other = db::Connection::open(s->kundeMain().params(), test::uniqueName());
        const bool mysql = inst.backend() == db::Backend::MySql;
        const QVariant id = db::Query(s->kundeMain(), QStringLiteral("Verbindung"))
                                .exec(mysql ? QStringLiteral("SELECT CONNECTION_ID()")
                                            : QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
                                .scalar();
        if (mysql)
            db::Query(other, QStringLiteral("Beenden")).exec(QStringLiteral("KILL %1").arg(id.toLongLong()));
        else
            db::Query(other, QStringLiteral("Beenden"))
                .prepare(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :P1"))
                .bind(QStringLiteral("P1"), id)
                .exec();

        const std::optional<movements::Result> r =
            movements::checkCustomer(*s, asker, nummer, question, column);
        // After the drop, the result must be Failed, its message must begin with the no-connection
        // text, and its detail must carry the customer count query that failed.
        QVERIFY(r);
        QCOMPARE(r->status, movements::Status::Failed);
        QVERIFY2(
            r->message.startsWith(settings::MessageCatalogue::builtIn().text(msgkey::KundenKeineVerbindung)),
            qPrintable(r->message + QLatin1Char(' ') + r->detail));
        QVERIFY2(r->detail.contains(QStringLiteral("SELECT Count(Kdnr)")), qPrintable(r->detail));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
