// How the database layer classifies a driver's error: which failures a transaction is repeated
// on (a conflicting commit on another Galera node comes back as a deadlock at COMMIT), which mean
// the connection is gone (the workstation connects again, to the next node of a cluster, at its
// next action), and which are neither.
#include "db/dberror.h"

#include <QSqlError>
#include <QTest>

using namespace tolvex;
using db::Dialect;
using db::ErrorKind;

// Lets both enums serve as table columns and QFETCH targets.
Q_DECLARE_METATYPE(tolvex::db::ErrorKind)
Q_DECLARE_METATYPE(tolvex::db::Dialect)

class TestDbError : public QObject {
    Q_OBJECT

private slots:
    void classify_data() {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type"); // QSqlError::ErrorType
        QTest::addColumn<ErrorKind>("kind");
        QTest::addColumn<bool>("transient");
        const Dialect my = Dialect::MySql, fb = Dialect::Firebird;
        const int stmt = QSqlError::StatementError, trans = QSqlError::TransactionError,
                  conn = QSqlError::ConnectionError;
        // MariaDB and a Galera cluster of it
        QTest::newRow("deadlock in a statement")
            << my << "1213"
            << "Deadlock found when trying to get a lock; try restarting transaction" << stmt
            << ErrorKind::Deadlock << true;
        // Same code as above but raised at COMMIT as a transaction error; it must still count as a
        // deadlock and be repeated.
        QTest::newRow("Galera: conflicting commit on another node")
            << my << "1213"
            << "Deadlock found when trying to get a lock; try restarting transaction" << trans
            << ErrorKind::Deadlock << true;
        // Lock timeouts are transient like deadlocks; the duplicate key below is not.
        QTest::newRow("lock wait timeout")
            << my << "1205"
            << "Lock wait timeout exceeded" << stmt << ErrorKind::LockTimeout << true;
        QTest::newRow("duplicate key")
            << my << "1062"
            << "Duplicate entry 'A1' for key 'PRIMARY'" << stmt << ErrorKind::UniqueViolation << false;
        // This and the following MariaDB codes, whatever their error type, mean the connection is
        // gone, and none of them is transient.
        QTest::newRow("server gone away")
            << my << "2006"
            << "MySQL server has gone away" << stmt << ErrorKind::ConnectionLost << false;
        QTest::newRow("lost during statement")
            << my << "2013"
            << "Lost connection to server during query" << trans << ErrorKind::ConnectionLost << false;
        QTest::newRow("connection killed")
            << my << "1927"
            << "Connection was killed" << stmt << ErrorKind::ConnectionLost << false;
        QTest::newRow("server shutting down")
            << my << "1053"
            << "Server shutdown in progress" << stmt << ErrorKind::ConnectionLost << false;
        QTest::newRow("Galera: node not ready") << my << "1047"
                                                << "WSREP has not yet prepared node for application use"
                                                << stmt << ErrorKind::ConnectionLost << false;
        // An error during COMMIT counts as a lost connection, not as a deadlock.
        QTest::newRow("Galera: error during commit")
            << my << "1180"
            << "Got error 6 during COMMIT" << trans << ErrorKind::ConnectionLost << false;
        QTest::newRow("cannot connect")
            << my << "2003"
            << "Can't connect to server on '127.0.0.1'" << conn << ErrorKind::ConnectionLost << false;
        // An unrecognised code falls to Other.
        QTest::newRow("syntax error")
            << my << "1064"
            << "You have an error in your SQL syntax" << stmt << ErrorKind::Other << false;
        // Firebird: the status vector's codes
        QTest::newRow("fb update conflict")
            << fb << "335544336 335544451"
            << "update conflicts" << stmt << ErrorKind::UpdateConflict << true;
        QTest::newRow("fb deadlock") << fb << "335544336"
                                     << "deadlock" << stmt << ErrorKind::Deadlock << true;
        // A Firebird lock timeout is transient too, here raised as a transaction error.
        QTest::newRow("fb lock timeout")
            << fb << "335544510"
            << "lock time-out on wait transaction" << trans << ErrorKind::LockTimeout << true;
        QTest::newRow("fb connection shut down")
            << fb << "335544856"
            << "connection shutdown" << stmt << ErrorKind::ConnectionLost << false;
        QTest::newRow("fb network error")
            << fb << "335544721"
            << "Unable to complete network request" << trans << ErrorKind::ConnectionLost << false;
        QTest::newRow("fb duplicate")
            << fb << "335544665"
            << "violation of PRIMARY or UNIQUE KEY" << stmt << ErrorKind::UniqueViolation << false;
        QTest::newRow("fb other") << fb << "335544569"
                                  << "Dynamic SQL Error" << stmt << ErrorKind::Other << false;
        // With no code at all, only the text and the ConnectionError type are left, and the result
        // must still be ConnectionLost.
        QTest::newRow("driver: connection gone")
            << fb << ""
            << "Keine Verbindung zur Datenbank" << conn << ErrorKind::ConnectionLost << false;
    }
    void classify() {
        QFETCH(Dialect, dialect);
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(ErrorKind, kind);
        QFETCH(bool, transient);
        // Builds a driver error the way Qt reports one: driver text, database text, type and
        // native code.
        const QSqlError error(QStringLiteral("driver"), text, QSqlError::ErrorType(type), code);
        QCOMPARE(db::classify(error, dialect), kind);
        // The DbError is built from the expected kind rather than from classify's result, so its
        // predicates are checked per kind, apart from classify.
        const db::DbError e(QStringLiteral("Schritt"), text, kind, code);
        // True exactly for the Deadlock, LockTimeout and UpdateConflict rows.
        QCOMPARE(e.isTransient(), transient);
        QCOMPARE(e.isConnectionLost(), kind == ErrorKind::ConnectionLost);
        // None of these errors may leave a transaction's outcome unknown, the COMMIT-time rows
        // included.
        QVERIFY(!e.isOutcomeUnknown());
    }
};

// Runs with a core application only; no widgets are needed.
QTEST_GUILESS_MAIN(TestDbError)
#include "tst_dberror.moc"
