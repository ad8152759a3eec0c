// Several connections and processes on one database through the TVFB driver, on an embedded
// file (ServerMode = Classic) and on the Firebird server named by TOLVEX_TEST_FB_HOST:
//  - four processes book on the same article row with SELECT ... WITH LOCK and retries;
//    no booking is lost and none fails;
//  - a grid's open cursor does not hold back the oldest active transaction.
//
// The test binary doubles as the booking process: tst_fbdriver_multiuser --booker ...

#include "db/firebird/fbdriver.h"
#include "fbtestenv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

using namespace fbtest;

namespace {

// Each booker process makes this many bookings, so the final stock and journal checks expect 4 ×
// 1000 = 4000.
constexpr int kProcesses = 4;
constexpr int kBookingsPerProcess = 1000;

// Tells whether a failed booking step may be retried: it is retryable when any of the listed
// native codes appears in the error. The list is kept in a static so it is built only once.
bool isTransient(const QSqlError& e) {
    static const QStringList codes = {QStringLiteral("335544336"), QStringLiteral("335544451"),
                                      QStringLiteral("335544878"), QStringLiteral("335544510"),
                                      QStringLiteral("335544345")};
    // The native code can carry several codes separated by spaces, so it is split and the codes
    // are compared one by one. An error with an empty code matches none of them and counts as not
    // retryable.
    const QStringList got = e.nativeErrorCode().split(QLatin1Char(' '));
    for (const QString& c : codes) {
        if (got.contains(c))
            return true;
    }
    return false;
}

// One booking process: `count` bookings of +1 on article 1, each in its own transaction.
int runBooker(const QStringList& args) {
    // --booker host port path password worker count
    if (args.size() < 8)
        return 3;
    // args[0] is the program and args[1] is --booker, so the six values start at index 2. That is
    // why fewer than 8 entries returns 3 above.
    Target t;
    t.host = args[2];
    t.port = args[3].toInt();
    t.path = args[4];
    t.password = args[5];
    const int worker = args[6].toInt();
    const int count = args[7].toInt();
    // The booker opens its own connection under the name "booker" and passes LockTimeout=5 as a
    // connection option. Exit code 2 marks a setup failure rather than failed bookings.
    QSqlDatabase db = open(t, QStringLiteral("booker"), QStringLiteral("LockTimeout=5"));
    if (!db.isOpen()) {
        std::fprintf(stderr, "booker %d: %s\n", worker, qPrintable(db.lastError().text()));
        return 2;
    }
    // The three statements are prepared once and reused for every booking and every retry.
    QSqlQuery lock(db), upd(db), ins(db);
    lock.setForwardOnly(true);
    if (!lock.prepare(QStringLiteral("SELECT BESTAND FROM ARTIKEL WHERE NR = :P1 WITH LOCK")) ||
        !upd.prepare(QStringLiteral("UPDATE ARTIKEL SET BESTAND = :P1 WHERE NR = :P2")) ||
        !ins.prepare(QStringLiteral("INSERT INTO JOURNAL (ID, NR, MENGE, ALT) VALUES (:P1, :P2, :P3, :P4)")))
        return 2;
    // retries is summed over all bookings. failures counts only bookings that were still not done
    // after the attempt loop.
    int retries = 0, failures = 0;
    for (int i = 0; i < count; ++i) {
        bool done = false;
        // Each booking gets up to 50 attempts. error keeps the message of the first step that
        // failed in that attempt.
        for (int attempt = 0; attempt < 50 && !done; ++attempt) {
            QSqlError error;
            if (!db.transaction()) {
                error = db.lastError();
            } else {
                lock.bindValue(QStringLiteral(":P1"), 1);
                bool ok = lock.exec() && lock.next();
                // The stock is read while the row is locked, so the value written back is old + 1
                // of a value no other process can change before this commit.
                const double old = ok ? lock.value(0).toDouble() : 0;
                if (!ok)
                    error = lock.lastError();
                if (ok) {
                    upd.bindValue(QStringLiteral(":P1"), old + 1);
                    upd.bindValue(QStringLiteral(":P2"), 1);
                    ok = upd.exec() && upd.numRowsAffected() == 1;
                    if (!ok)
                        error = upd.lastError();
                }
                if (ok) {
                    // Journal IDs are unique across workers while count stays below 1000000. For
                    // example, worker 2 and i = 5 give 2000005.
                    ins.bindValue(QStringLiteral(":P1"), worker * 1000000 + i);
                    ins.bindValue(QStringLiteral(":P2"), 1);
                    ins.bindValue(QStringLiteral(":P3"), 1.0);
                    ins.bindValue(QStringLiteral(":P4"), old);
                    ok = ins.exec();
                    if (!ok)
                        error = ins.lastError();
                }
                if (ok) {
                    ok = db.commit();
                    if (!ok)
                        error = db.lastError();
                }
                if (ok) {
                    done = true;
                    break;
                }
                // Any failed step rolls back before the next attempt, so a retry starts with a
                // fresh transaction and a fresh read.
                db.rollback();
            }
            // A failed transaction() also arrives here with db's error. A non-retryable error ends
            // this booking's attempts at once, and the booking counts as a failure.
            if (!isTransient(error)) {
                std::fprintf(stderr, "booker %d: %s [%s]\n", worker, qPrintable(error.text()),
                             qPrintable(error.nativeErrorCode()));
                break;
            }
            ++retries;
            // The back-off grows by 1 ms per attempt: 1 ms after the first failure, up to 50 ms
            // after the last.
            QThread::msleep(1 + attempt);
        }
        if (!done)
            ++failures;
    }
    // The parent reads this summary line through the merged output channel and logs it.
    std::printf("booker %d: booked=%d retries=%d failures=%d\n", worker, count - failures, retries, failures);
    db.close();
    // Only a run with no failed booking exits with 0, which is the exit code the parent test
    // compares against.
    return failures == 0 ? 0 : 1;
}

} // namespace

// Qt test class that runs each scenario once on an embedded file and once on a server, chosen by
// the data row's tag; newDatabase gives each run a fresh database file.
class TestFbMultiUser : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bookingsFromFourProcesses_data();
    void bookingsFromFourProcesses();
    void openGridDoesNotHoldBackOldestTransaction_data();
    void openGridDoesNotHoldBackOldestTransaction();

private:
    // A fresh database on the backend of the current data row (skips the server row without a server).
    bool newDatabase(const QString& name, Target* t);

    // The temporary directory holds the embedded root and the embedded database files for as long
    // as the test object lives.
    QTemporaryDir m_dir;
};

void TestFbMultiUser::initTestCase() {
    QVERIFY(m_dir.isValid());
    // prepareEmbeddedRoot reports failure as a non-empty message and success as an empty string.
    const QString rootError = prepareEmbeddedRoot(m_dir.path());
    QVERIFY2(rootError.isEmpty(), qPrintable(rootError));
}

// The file name joins the given name, this process's PID and the current milliseconds. Repeated
// runs and parallel test binaries therefore do not reuse an existing database on the same server.
bool TestFbMultiUser::newDatabase(const QString& name, Target* t) {
    t->forcedWrites = false; // what is tested here does not depend on the disk
    // The backend is chosen by the row tag, not by the row's data column.
    const QString backend = QString::fromLatin1(QTest::currentDataTag());
    const QString file = QStringLiteral("%1_%2_%3.fdb")
                             .arg(name)
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    if (backend == QLatin1String("server")) {
        // Without server settings in the environment this returns false, and the caller skips the
        // row.
        if (!serverFromEnvironment(t))
            return false;
        // t->path from the environment is used as a directory on the server, and the new file name
        // is appended to it.
        t->path = t->path + QLatin1Char('/') + file;
    } else {
        t->path = m_dir.filePath(file);
    }
    return true;
}

void TestFbMultiUser::bookingsFromFourProcesses_data() {
    // The column only exists because a data row needs one. Both rows carry 0.
    QTest::addColumn<int>("unused");
    QTest::newRow("embedded") << 0;
    QTest::newRow("server") << 0;
}

void TestFbMultiUser::bookingsFromFourProcesses() {
    Target t;
    if (!newDatabase(QStringLiteral("bookings"), &t))
        QSKIP("TOLVEX_TEST_FB_HOST is not set: no Firebird server for this row");
    QString error;
    QVERIFY2(tolvex::db::firebird::createDatabase(t, &error), qPrintable(error));
    QSqlDatabase db = open(t, QStringLiteral("setup"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    const QString ddl = execAll(
        db,
        {QStringLiteral("CREATE TABLE ARTIKEL (NR INTEGER NOT NULL PRIMARY KEY, BESTAND DOUBLE PRECISION)"),
         QStringLiteral("CREATE TABLE JOURNAL (ID INTEGER NOT NULL PRIMARY KEY, NR INTEGER, "
                        "MENGE DOUBLE PRECISION, ALT DOUBLE PRECISION)"),
         QStringLiteral("INSERT INTO ARTIKEL (NR, BESTAND) VALUES (1, 0)")});
    QVERIFY2(ddl.isEmpty(), qPrintable(ddl));

    // Each worker is this same binary started with --booker and numbered 1 to 4. Workers run at
    // the same time against the same ARTIKEL row.
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int w = 0; w < kProcesses; ++w) {
        auto p = std::make_unique<QProcess>();
        // Merging the channels lets the booker's stderr diagnostics show up in readAll below.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--booker"), t.host, QString::number(t.port), t.path, t.password,
                  QString::number(w + 1), QString::number(kBookingsPerProcess)});
        QVERIFY(p->waitForStarted());
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        // The processes are awaited one after another, each for up to 8 minutes.
        const bool finished = p->waitForFinished(8 * 60 * 1000);
        // The output is read and logged before the checks, so a failing booker's messages are
        // still visible.
        const QByteArray out = p->readAll();
        qInfo("%s", out.trimmed().constData());
        QVERIFY2(finished, "booking process did not finish");
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT BESTAND FROM ARTIKEL WHERE NR = 1")) && q.next());
    // The stock reaches 4000 only if no increment was lost between concurrent read-modify-write
    // cycles.
    QCOMPARE(q.value(0).toDouble(), double(kProcesses * kBookingsPerProcess));
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ALT), MAX(ALT) FROM JOURNAL")) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), kProcesses * kBookingsPerProcess);
    // every booking read a different old stock: none was computed from a stale value
    QCOMPARE(q.value(1).toInt(), kProcesses * kBookingsPerProcess);
    // The old values run from 0 to 3999, so the largest is 4000 − 1.
    QCOMPARE(q.value(2).toDouble(), double(kProcesses * kBookingsPerProcess - 1));
    db.close();
}

void TestFbMultiUser::openGridDoesNotHoldBackOldestTransaction_data() {
    // Uses the same embedded and server rows as the booking test.
    bookingsFromFourProcesses_data();
}

void TestFbMultiUser::openGridDoesNotHoldBackOldestTransaction() {
    Target t;
    if (!newDatabase(QStringLiteral("grid"), &t))
        QSKIP("TOLVEX_TEST_FB_HOST is not set: no Firebird server for this row");
    QString error;
    QVERIFY2(tolvex::db::firebird::createDatabase(t, &error), qPrintable(error));
    QSqlDatabase gridDb = open(t, QStringLiteral("grid"));
    QVERIFY2(gridDb.isOpen(), qPrintable(gridDb.lastError().text()));
    // EXECUTE BLOCK fills 20000 rows on the server side, so the grid's SELECT is far larger than
    // one fetch batch.
    QString ddl = execAll(gridDb, {QStringLiteral("CREATE TABLE ARTIKEL (NR INTEGER NOT NULL PRIMARY KEY, "
                                                  "BEZ VARCHAR(40), BESTAND DOUBLE PRECISION)"),
                                   QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                                  "WHILE (I <= 20000) DO BEGIN "
                                                  "INSERT INTO ARTIKEL VALUES (:I, 'Artikel ' || :I, 0); "
                                                  "I = I + 1; END END")});
    QVERIFY2(ddl.isEmpty(), qPrintable(ddl));

    // a grid over a large SELECT, left open after its first rows
    QSqlQueryModel grid;
    grid.setQuery(QStringLiteral("SELECT NR, BEZ, BESTAND FROM ARTIKEL ORDER BY NR"), gridDb);
    QVERIFY2(!grid.lastError().isValid(), qPrintable(grid.lastError().text()));
    // canFetchMore being true shows the model stopped after its first batch, leaving the cursor
    // open for the rest of the test.
    QVERIFY(grid.canFetchMore());

    QSqlDatabase other = open(t, QStringLiteral("writer"));
    QVERIFY(other.isOpen());
    // The lambda measures how far the next transaction number is ahead of the oldest active and
    // the oldest snapshot transactions. It returns (-1, -1) when the monitoring query fails, and
    // the activeGap >= 0 check catches that.
    auto gap = [&]() {
        QSqlQuery m(other);
        if (!m.exec(QStringLiteral("SELECT MON$NEXT_TRANSACTION - MON$OLDEST_ACTIVE, "
                                   "MON$NEXT_TRANSACTION - MON$OLDEST_SNAPSHOT FROM MON$DATABASE")) ||
            !m.next())
            return std::pair<int, int>(-1, -1);
        return std::pair<int, int>(m.value(0).toInt(), m.value(1).toInt());
    };
    QSqlQuery upd(other);
    QVERIFY(upd.prepare(QStringLiteral("UPDATE ARTIKEL SET BESTAND = :P1 WHERE NR = :P2")));
    // With no explicit transaction on other, each exec is counted on to commit by itself. That is
    // what lets 1000 calls in the control below push the gap to at least 1000.
    auto commitMany = [&](int n) {
        for (int i = 0; i < n; ++i) {
            upd.bindValue(QStringLiteral(":P1"), double(i));
            // NR cycles through 1..20000, so within a call of up to 20000 updates each row is
            // changed at most once.
            upd.bindValue(QStringLiteral(":P2"), 1 + i % 20000);
            if (!upd.exec())
                return false;
        }
        return true;
    };
    // The values taken before the updates are only logged. The checks use the values taken after
    // the 3000 commits.
    const auto [gapBefore, snapBefore] = gap();
    QVERIFY(commitMany(3000));
    const auto [activeGap, snapshotGap] = gap();
    qInfo("grid open: gap next-oldest active %d -> %d, next-oldest snapshot %d -> %d", gapBefore, activeGap,
          snapBefore, snapshotGap);
    // A gap under 100 after 3000 commits means the grid's open cursor did not pin the oldest
    // active or the oldest snapshot transaction.
    QVERIFY2(activeGap >= 0 && activeGap < 100 && snapshotGap < 100,
             qPrintable(QStringLiteral("gap %1/%2").arg(activeGap).arg(snapshotGap)));

    // control: an explicit transaction left open on the grid's connection does hold it back
    QVERIFY(gridDb.transaction());
    // The read gives the explicit transaction a snapshot. That transaction stays open while the
    // 1000 updates commit.
    QVERIFY(QSqlQuery(gridDb).exec(QStringLiteral("SELECT COUNT(*) FROM ARTIKEL")));
    QVERIFY(commitMany(1000));
    // The gap is measured before the rollback, while the transaction still holds the counter back.
    const auto [heldGap, heldSnapshot] = gap();
    QVERIFY(gridDb.rollback());
    qInfo("explicit transaction open: gap %d / %d", heldGap, heldSnapshot);
    QVERIFY2(heldGap >= 1000, qPrintable(QString::number(heldGap)));

    // the grid still reads to the end, with the values committed meanwhile
    while (grid.canFetchMore())
        grid.fetchMore();
    // Only the row count is checked: all 20000 rows reach the grid after the cursor outlived 4000
    // other commits.
    QCOMPARE(grid.rowCount(), 20000);
    other.close();
    gridDb.close();
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // --booker must be the first argument. Any other command line runs the Qt test suite.
    if (args.size() > 1 && args[1] == QLatin1String("--booker"))
        return runBooker(args);
    TestFbMultiUser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fbdriver_multiuser.moc"
