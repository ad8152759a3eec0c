// A workstation whose database server ends its connection (a server restart, a dead cluster
// node): the action that hits the lost connection fails with the German message and writes
// nothing, the next one connects again and goes on; a booking whose connection broke during the
// commit is reported as of unknown outcome and never repeated. With a list of MySQL servers the
// first that answers is used.
#include "movements/receipt.h"
#include "movfixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <thread>

using namespace tolvex;
using namespace tolvex::movements;
using test::catText;

namespace {
const QString kArtikel = QStringLiteral("A1");
const QDate kDay(2024, 3, 10);
} // namespace

class TestReconnect : public QObject {
    Q_OBJECT
    test::BookingFixture fx;
    db::Connection admin; // a second workstation: ends connections and reads what was written

    bool isMySql() const { return fx.inst->backend() == db::Backend::MySql; }

    qint64 connectionId(const db::Connection& c) const {
        return test::scalar(c, isMySql() ? QStringLiteral("SELECT CONNECTION_ID()")
                                         : QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
            .toLongLong();
    }

    // Ends a connection on the server, as a restarted server or a dead node does, and waits until
    // the server has let it go.
    void endOnServer(qint64 id) const {
        if (isMySql()) {
            // KILL takes no parameter marker; the id is a number the server gave.
            test::sql(admin, QStringLiteral("KILL CONNECTION ") + QString::number(id));
        } else {
            test::sql(admin, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :P1"),
                      {id});
        }
        const QString left =
            isMySql() ? QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = :P1")
                      : QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :P1");
        QElapsedTimer t;
        t.start();
        while (test::scalar(admin, left, {id}).toInt() > 0 && t.elapsed() < 5000)
            QThread::msleep(20);
    }
    void endWorkstationConnection() const { endOnServer(connectionId(fx.lager())); }

    int receipts() const {
        return test::scalar(admin, QStringLiteral("SELECT COUNT(*) FROM Eingang")).toInt();
    }
    double stock() const {
        return test::scalar(admin,
                            QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"),
                            {kArtikel})
            .toDouble();
    }

    Result receipt(const StepHook& hook = {}) {
        ReceiptInput in;
        in.artikelnummer = kArtikel;
        in.datum = kDay;
        in.menge = QStringLiteral("2");
        in.lagerort = QStringLiteral("1 | R01");
        test::ScriptedAsker asker({}, app::Answer::Yes);
        return bookReceipt(*fx.session, asker, in, test::BookingFixture::flow(hook));
    }

private slots:
    void initTestCase() {
        TOLVEX_OPEN_FIXTURE(fx);
        admin = fx.inst->openLager(QStringLiteral("admin"));
    }
    void init() {
        fx.reset();
        fx.addLocation(1, QStringLiteral("R01"));
        fx.addArticle(kArtikel, 10);
        fx.addRow(kArtikel, 1, QStringLiteral("R01"), 10);
    }

    // A deadlock on MySQL rolls the whole transaction back on the server, which then runs the
    // transaction's further statements in autocommit mode (a Galera node reports a conflicting
    // write of another node the same way). The transaction's further statements and its commit
    // must fail as the deadlock did, so that nothing of it is stored in part.
    void deadlockEndsTheTransaction() {
        if (!isMySql())
            QSKIP("a deadlock rolls back only the statement on Firebird");
        test::sql(admin, QStringLiteral("DROP TABLE IF EXISTS TDEADLOCK"));
        test::sql(admin, QStringLiteral("CREATE TABLE TDEADLOCK (ID INT PRIMARY KEY, V INT) ENGINE=InnoDB"));
        test::sql(admin, QStringLiteral("INSERT INTO TDEADLOCK VALUES (1,0),(2,0),(3,0),(4,0),(5,0)"));
        const db::Connection& a = fx.lager();
        auto update = [](const db::Connection& c, int v, const QString& where) {
            db::Query(c, QStringLiteral("Test"))
                .exec(QStringLiteral("UPDATE TDEADLOCK SET V = %1 WHERE %2").arg(v).arg(where));
        };
        db::Transaction t(a);
        update(a, 1, QStringLiteral("ID = 1"));
        // The other workstation changes more rows, so the server picks this one as the victim.
        QString otherFailed;
        std::thread other([this, update, &otherFailed] {
            try {
                db::Connection b = fx.inst->openLager(QStringLiteral("deadlock"));
                db::Transaction tb(b);
                update(b, 2, QStringLiteral("ID IN (2, 3, 4, 5)"));
                update(b, 2, QStringLiteral("ID = 1")); // waits for the first workstation
                tb.commit();
            } catch (const db::DbError& e) {
                otherFailed = e.detail();
            }
        });
        QElapsedTimer waited;
        waited.start();
        // the other workstation's statement on row 1 is waiting (the process list shows a
        // workstation's own statements without further rights)
        while (test::scalar(admin,
                            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                           "WHERE INFO LIKE :P1 AND ID <> CONNECTION_ID()"),
                            {QStringLiteral("UPDATE TDEADLOCK SET V = 2 WHERE ID = 1%")})
                       .toInt() == 0 &&
               waited.elapsed() < 10000)
            QThread::msleep(20);
        QString deadlock = QStringLiteral("no deadlock");
        try {
            update(a, 1, QStringLiteral("ID = 2"));
        } catch (const db::DbError& e) {
            deadlock = e.kind() == db::ErrorKind::Deadlock ? QString() : e.detail();
        }
        other.join();
        QVERIFY2(deadlock.isEmpty(), qPrintable(deadlock));
        QVERIFY2(otherFailed.isEmpty(), qPrintable(otherFailed));
        try {
            update(a, 9, QStringLiteral("ID = 3"));
            QFAIL("a statement after the deadlock ran outside the transaction");
        } catch (const db::DbError& e) {
            QCOMPARE(int(e.kind()), int(db::ErrorKind::Deadlock));
        }
        try {
            t.commit();
            QFAIL("the transaction rolled back by the server was reported as committed");
        } catch (const db::DbError& e) {
            QVERIFY(e.isTransient());
        }
        QCOMPARE(test::scalar(admin, QStringLiteral("SELECT SUM(V) FROM TDEADLOCK")).toInt(), 10);
        // the connection goes on with new transactions
        db::Transaction next(a);
        update(a, 7, QStringLiteral("ID = 1"));
        next.commit();
        QCOMPARE(test::scalar(admin, QStringLiteral("SELECT V FROM TDEADLOCK WHERE ID = 1")).toInt(), 7);
        test::sql(admin, QStringLiteral("DROP TABLE TDEADLOCK"));
    }

    // Lost while idle: a read fails with the message and marks the connection; the next read
    // connects again (a new connection on the server) and goes on.
    void readAfterLoss() {
        const qint64 before = connectionId(fx.lager());
        endOnServer(before);
        try {
            fx.article(kArtikel, "LAGERBESTAND");
            QFAIL("the read on the ended connection went through");
        } catch (const db::DbError& e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.detail()));
            QVERIFY2(e.message().contains(catText(msgkey::VerbindungVerloren)), qPrintable(e.message()));
            QVERIFY(fx.lager().isLost());
        }
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), 10.0);
        QVERIFY(!fx.lager().isLost());
        QVERIFY(connectionId(fx.lager()) != before);
    }

    // Lost while idle, then a transaction: its begin finds the connection gone before anything
    // happened, so it connects again and goes on.
    void transactionAfterLoss() {
        endWorkstationConnection();
        db::Transaction t(fx.lager());
        test::sql(fx.lager(),
                  QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = 11 WHERE ARTIKELNUMMER = :P1"),
                  {kArtikel});
        t.commit();
        QCOMPARE(stock(), 11.0);
    }

    // Lost while idle, then two bookings: the first books, or fails with the message when a read
    // before its transaction hits the lost connection (the reads before the transaction throw,
    // as every database failure outside it does; tolvex-cli shows it and exits 1); the second
    // books.
    void bookingsAfterLoss() {
        endWorkstationConnection();
        bool firstBooked = false;
        try {
            const Result first = receipt();
            QVERIFY2(first.ok() || first.detail.contains(catText(msgkey::VerbindungVerloren)),
                     qPrintable(test::why(first)));
            firstBooked = first.ok();
        } catch (const db::DbError& e) {
            QVERIFY2(e.isConnectionLost(), qPrintable(e.detail()));
            QVERIFY2(e.message().contains(catText(msgkey::VerbindungVerloren)), qPrintable(e.message()));
        }
        const Result second = receipt();
        QVERIFY2(second.ok(), qPrintable(test::why(second)));
        QCOMPARE(receipts(), firstBooked ? 2 : 1);
        QCOMPARE(stock(), firstBooked ? 14.0 : 12.0);
    }

    // Lost in the middle of a booking: it fails with the booking's message and the lost
    // connection's text, writes nothing and is not repeated; the next booking books once.
    void lostDuringBooking() {
        int hits = 0;
        const Result failed = receipt([&](Step s) {
            if (s == Step::ArticleWritten && hits++ == 0)
                endWorkstationConnection();
        });
        QCOMPARE(failed.status, Status::Failed);
        QCOMPARE(failed.message, failureMessage(Kind::Receipt));
        QVERIFY2(failed.detail.contains(catText(msgkey::VerbindungVerloren)), qPrintable(failed.detail));
        QCOMPARE(hits, 1);
        QCOMPARE(receipts(), 0);
        QCOMPARE(stock(), 10.0);

        const Result next = receipt();
        QVERIFY2(next.ok(), qPrintable(test::why(next)));
        QCOMPARE(receipts(), 1);
        QCOMPARE(stock(), 12.0);
    }

    // Lost at the commit: whether the server stored the booking cannot be known, so the user is
    // told just that, and the booking is not repeated (a repeat could book it twice).
    void lostAtCommit() {
        int hits = 0;
        const Result unknown = receipt([&](Step s) {
            if (s == Step::BeforeCommit && hits++ == 0)
                endWorkstationConnection();
        });
        QCOMPARE(unknown.status, Status::Failed);
        QCOMPARE(unknown.message, catText(msgkey::AusgangUnbekannt));
        QCOMPARE(hits, 1);
        QVERIFY(receipts() <= 1); // here the server ended it before the COMMIT arrived: not stored
        const int after = receipts();

        const Result next = receipt();
        QVERIFY2(next.ok(), qPrintable(test::why(next)));
        QCOMPARE(receipts(), after + 1);
    }

    // Several MySQL servers: one that does not answer is skipped; when none answers, the failure
    // names each.
    void hostList() {
        if (!isMySql())
            QSKIP("the host list is a MySQL setting (line 2 in mode MYSQL)");
        db::ConnectionParams p = fx.inst->lager();
        const db::Endpoint live{p.host, p.port};
        const db::Endpoint dead{QStringLiteral("127.0.0.1"), 1}; // nothing listens on port 1
        p.hosts = {dead, live};
        p.host = dead.host;
        p.port = dead.port;
        {
            const db::Connection c = db::Connection::open(p, test::uniqueName());
            QCOMPARE(c.server(), live);
            QCOMPARE(test::scalar(c, QStringLiteral("SELECT COUNT(*) FROM Stammdaten")).toInt(), 1);
        }
        p.hosts = {dead, db::Endpoint{QStringLiteral("127.0.0.1"), 2}};
        try {
            db::Connection::open(p, test::uniqueName());
            QFAIL("connected to a server that is not there");
        } catch (const db::DbError& e) {
            QVERIFY(e.isConnectionLost());
            QVERIFY2(e.databaseText().contains(QStringLiteral("127.0.0.1:1: ")) &&
                         e.databaseText().contains(QStringLiteral("127.0.0.1:2: ")),
                     qPrintable(e.databaseText()));
        }
    }

    // A connection found lost inside a transaction is not connected again there: what the
    // transaction wrote is gone, so its further statements and its commit fail.
    void noReconnectInsideTransaction() {
        db::Transaction t(fx.lager());
        test::sql(fx.lager(),
                  QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = 99 WHERE ARTIKELNUMMER = :P1"),
                  {kArtikel});
        endWorkstationConnection();
        QVERIFY_THROWS_EXCEPTION(db::DbError, test::sql(fx.lager(), QStringLiteral("DELETE FROM Lagerorte")));
        QVERIFY(fx.lager().isLost());
        QVERIFY_THROWS_EXCEPTION(db::DbError, test::sql(fx.lager(), QStringLiteral("DELETE FROM Lagerorte")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, t.commit());
        QCOMPARE(stock(), 10.0);
        QCOMPARE(test::scalar(admin, QStringLiteral("SELECT COUNT(*) FROM Lagerorte")).toInt(), 1);
        QCOMPARE(fx.article(kArtikel, "LAGERBESTAND").toDouble(), 10.0); // and afterwards it goes on
    }
};

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"
