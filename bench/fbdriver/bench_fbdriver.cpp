// Benchmark of the TVFB driver on an embedded database file:
//  1. 100,000 article rows fetched into a QSqlQueryModel (fetchMore until done): TVFB vs QIBASE;
//  2. one booking transaction (lock and read 2 rows, update 2 rows, insert 1 journal row, commit):
//     TVFB through QSqlQuery vs the same statements on libfbclient's object interface, prepared once.
// Prints medians and ratios; asserts nothing.
//
//   bench_fbdriver <folder> [--rows N] [--bookings N] [--runs N] [--sync]
// FIREBIRD must name a configuration folder with ServerMode = Classic (bench/fbdriver/run.sh
// prepares one). Without --sync the database runs with forced writes off, so that the driver's own
// cost is what is measured rather than the disk's.

#include "db/firebird/fbdriver.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Firebird;
namespace fb = tolvex::db::firebird;

namespace {

// Prints the message and ends the process with status 1; std::exit does not unwind the stack, so
// destructors of locals such as RawBooker or the open connections do not run on this path.
[[noreturn]] void die(const QString& text) {
    std::fprintf(stderr, "bench_fbdriver: %s\n", qPrintable(text));
    std::exit(1);
}

// Takes the vector by value so sorting leaves the caller's samples alone; with an even count it
// returns the upper of the two middle values (four samples give the third smallest), and an empty
// vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs one statement of setup and ends the program on any failure, naming the statement that
// failed.
void exec(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        die(sql + QStringLiteral(": ") + q.lastError().text());
}

// -------- the bare object interface ---------------------------------------------------------

IMaster* master() {
    // A function-local static, so the master interface is fetched once on first use and shared by
    // every later call.
    static IMaster* m = fb_get_master_interface();
    return m;
}

// Turns the status vector of a thrown FbException into readable text; the 1024-byte buffer bounds
// the message.
QString fbText(const FbException& e) {
    char buf[1024];
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, e.getStatus());
    return QString::fromLatin1(buf);
}

// A message of fixed layout, built once.
struct RawMessage {
    // Metadata, buffer and field offsets stay together so a statement can be executed repeatedly
    // just by rewriting the buffer in place.
    IMessageMetadata* meta = nullptr;
    std::vector<unsigned char> buf;
    std::vector<unsigned> offsets;

    // fields: SQL_LONG, SQL_DOUBLE or SQL_VARYING (length 20)
    RawMessage(ThrowStatusWrapper& st, std::initializer_list<unsigned> types) {
        // Builds the metadata with one field per type listed; the order of `types` is the order of
        // the statement's parameters or columns.
        IMetadataBuilder* b = master()->getMetadataBuilder(&st, unsigned(types.size()));
        unsigned i = 0;
        for (unsigned t : types) {
            b->setType(&st, i, t | 1);
            // Lengths follow the field kind: 20 bytes of text for SQL_VARYING, 4 for SQL_LONG and
            // 8 for SQL_DOUBLE, matching the setters below.
            b->setLength(&st, i, t == SQL_VARYING ? 20 : t == SQL_LONG ? 4 : 8);
            if (t == SQL_VARYING)
                b->setCharSet(&st, i, 21);
            ++i;
        }
        // The builder is released once the metadata exists; the metadata itself lives until the
        // destructor releases it.
        meta = b->getMetadata(&st);
        b->release();
        // The buffer is sized and zeroed once, and every null indicator is cleared here, so the
        // setters only ever write values and each field reads as not null.
        buf.assign(meta->getMessageLength(&st), 0);
        for (i = 0; i < types.size(); ++i) {
            offsets.push_back(meta->getOffset(&st, i));
            std::memset(buf.data() + meta->getNullOffset(&st, i), 0, 2);
        }
    }
    ~RawMessage() { meta->release(); }
    // Each setter copies raw bytes to the field's offset; the width must match the type given to
    // the constructor for that index.
    void setInt(unsigned i, int v) { std::memcpy(buf.data() + offsets[i], &v, 4); }
    void setDouble(unsigned i, double v) { std::memcpy(buf.data() + offsets[i], &v, 8); }
    void setText(unsigned i, const char* s) {
        // A varying field starts with a two-byte length followed by the characters, so "A-01" is
        // stored as length 4 and then its four bytes.
        const auto n = static_cast<unsigned short>(std::strlen(s));
        std::memcpy(buf.data() + offsets[i], &n, 2);
        std::memcpy(buf.data() + offsets[i] + 2, s, n);
    }
    double getDouble(unsigned i) const {
        double v;
        std::memcpy(&v, buf.data() + offsets[i], 8);
        return v;
    }
};

// Defaults used when an option is not given on the command line.
struct Options {
    QString folder;
    int rows = 100000;
    int bookings = 2000;
    int runs = 5;
    bool sync = false;
};

// Each booking touches the same article and place rows: both are read under lock, each gets its
// stock raised by one, and one journal row records the old stock.
const char* const kLockArt = "SELECT BESTAND FROM ARTIKEL WHERE NR = ? WITH LOCK";
const char* const kLockOrt = "SELECT BESTAND FROM LAGERORT WHERE NR = ? AND ORT = ? WITH LOCK";
const char* const kUpdArt = "UPDATE ARTIKEL SET BESTAND = ? WHERE NR = ?";
const char* const kUpdOrt = "UPDATE LAGERORT SET BESTAND = ? WHERE NR = ? AND ORT = ?";
const char* const kInsJournal = "INSERT INTO JOURNAL (ID, NR, ORT, MENGE, ALT) VALUES (?, ?, ?, ?, ?)";

// Named-parameter forms of the same statements for QSqlQuery.
QString named(const char* sql) {
    // Every '?' becomes a numbered named parameter in order, so "NR = ? AND ORT = ?" turns into
    // "NR = :P1 AND ORT = :P2"; the search restarts from the beginning each time, which works
    // because the inserted text contains no '?'.
    QString s = QString::fromLatin1(sql);
    int n = 0;
    qsizetype pos;
    while ((pos = s.indexOf(QLatin1Char('?'))) >= 0)
        s.replace(pos, 1, QStringLiteral(":P%1").arg(++n));
    return s;
}

// One run of `count` bookings through TVFB; returns ms per booking.
double bookTvfb(QSqlDatabase db, int count, int* nextId) {
    // The queries are prepared once before the timer starts, so only execution, fetching and
    // commits are measured.
    QSqlQuery lockArt(db), lockOrt(db), updArt(db), updOrt(db), ins(db);
    lockArt.setForwardOnly(true);
    lockOrt.setForwardOnly(true);
    if (!lockArt.prepare(named(kLockArt)) || !lockOrt.prepare(named(kLockOrt)) ||
        !updArt.prepare(named(kUpdArt)) || !updOrt.prepare(named(kUpdOrt)) ||
        !ins.prepare(named(kInsJournal)))
        die(QStringLiteral("prepare failed"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        // Article numbers cycle through 1 to 1000 (i = 999 gives 1000, i = 1000 gives 1 again);
        // only those articles have an A-01 place row, so the database must hold at least 1000
        // articles or the locked read finds no row and the run dies.
        const int nr = i % 1000 + 1;
        if (!db.transaction())
            die(db.lastError().text());
        lockArt.bindValue(QStringLiteral(":P1"), nr);
        if (!lockArt.exec() || !lockArt.next())
            die(lockArt.lastError().text());
        const double art = lockArt.value(0).toDouble();
        lockOrt.bindValue(QStringLiteral(":P1"), nr);
        lockOrt.bindValue(QStringLiteral(":P2"), QStringLiteral("A-01"));
        if (!lockOrt.exec() || !lockOrt.next())
            die(lockOrt.lastError().text());
        const double ort = lockOrt.value(0).toDouble();
        updArt.bindValue(QStringLiteral(":P1"), art + 1);
        updArt.bindValue(QStringLiteral(":P2"), nr);
        updOrt.bindValue(QStringLiteral(":P1"), ort + 1);
        updOrt.bindValue(QStringLiteral(":P2"), nr);
        updOrt.bindValue(QStringLiteral(":P3"), QStringLiteral("A-01"));
        if (!updArt.exec() || updArt.numRowsAffected() != 1 || !updOrt.exec() ||
            updOrt.numRowsAffected() != 1)
            die(QStringLiteral("update failed"));
        // nextId is shared by both bookers and by all runs, so journal IDs keep rising and never
        // collide with the primary key of JOURNAL.
        ins.bindValue(QStringLiteral(":P1"), ++*nextId);
        ins.bindValue(QStringLiteral(":P2"), nr);
        ins.bindValue(QStringLiteral(":P3"), QStringLiteral("A-01"));
        ins.bindValue(QStringLiteral(":P4"), 1.0);
        ins.bindValue(QStringLiteral(":P5"), art);
        if (!ins.exec())
            die(ins.lastError().text());
        if (!db.commit())
            die(db.lastError().text());
    }
    // Average milliseconds per booking: 500,000,000 ns over 2000 bookings gives 0.25 ms.
    return t.nsecsElapsed() / 1e6 / count;
}

// Attaches as SYSDBA with ISO8859_1 as the connection character set; the parameter buffer is
// disposed once the attachment exists.
IAttachment* attach(ThrowStatusWrapper& st, IProvider* prov, const QString& path) {
    IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_lc_ctype, "ISO8859_1");
    const QByteArray file = path.toUtf8();
    IAttachment* att =
        prov->attachDatabase(&st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    return att;
}

// The same on the bare object interface, statements prepared once.
struct RawBooker {
    // Every call on this wrapper throws FbException on error, which main catches and reports.
    ThrowStatusWrapper st{master()->getStatus()};
    IProvider* prov = master()->getDispatcher();
    IAttachment* att = nullptr;
    IStatement *lockArt = nullptr, *lockOrt = nullptr, *updArt = nullptr, *updOrt = nullptr, *ins = nullptr;
    // The transaction parameters are built once and reused for every booking transaction: read
    // committed with record versions, waiting at most five seconds for a lock.
    std::vector<unsigned char> tpb;

    explicit RawBooker(const QString& path) {
        att = attach(st, prov, path);
        IXpbBuilder* t = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        t->insertTag(&st, isc_tpb_write);
        t->insertTag(&st, isc_tpb_read_committed);
        t->insertTag(&st, isc_tpb_rec_version);
        t->insertTag(&st, isc_tpb_wait);
        t->insertInt(&st, isc_tpb_lock_timeout, 5);
        tpb.assign(t->getBuffer(&st), t->getBuffer(&st) + t->getBufferLength(&st));
        t->dispose();
        // Statements are prepared inside a short transaction that is committed straight away; the
        // prepared statements remain usable in the later transactions.
        ITransaction* tra = att->startTransaction(&st, unsigned(tpb.size()), tpb.data());
        auto prep = [&](const char* sql) { return att->prepare(&st, tra, 0, sql, 3, 0); };
        lockArt = prep(kLockArt);
        lockOrt = prep(kLockOrt);
        updArt = prep(kUpdArt);
        updOrt = prep(kUpdOrt);
        ins = prep(kInsJournal);
        tra->commit(&st);
    }
    // Statements are freed before the attachment is detached, then the provider and the status are
    // released.
    ~RawBooker() {
        for (IStatement* s : {lockArt, lockOrt, updArt, updOrt, ins})
            s->free(&st);
        att->detach(&st);
        prov->release();
        st.dispose();
    }

    double book(int count, int* nextId) {
        // The messages are built before the timer starts, so their setup cost stays outside the
        // measured time.
        RawMessage inNr(st, {SQL_LONG});
        RawMessage inNrOrt(st, {SQL_LONG, SQL_VARYING});
        RawMessage outBestand(st, {SQL_DOUBLE});
        RawMessage inUpdArt(st, {SQL_DOUBLE, SQL_LONG});
        RawMessage inUpdOrt(st, {SQL_DOUBLE, SQL_LONG, SQL_VARYING});
        RawMessage inJournal(st, {SQL_LONG, SQL_LONG, SQL_VARYING, SQL_DOUBLE, SQL_DOUBLE});
        auto readLocked = [&](IStatement* stmt, RawMessage& in, ITransaction* tra) {
            // The result of each locked read goes into the shared outBestand message; a missing
            // row ends the program.
            IResultSet* rs = stmt->openCursor(&st, tra, in.meta, in.buf.data(), outBestand.meta, 0);
            if (rs->fetchNext(&st, outBestand.buf.data()) != IStatus::RESULT_OK)
                die(QStringLiteral("row missing"));
            rs->close(&st);
            return outBestand.getDouble(0);
        };
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < count; ++i) {
            const int nr = i % 1000 + 1;
            ITransaction* tra = att->startTransaction(&st, unsigned(tpb.size()), tpb.data());
            inNr.setInt(0, nr);
            const double art = readLocked(lockArt, inNr, tra);
            inNrOrt.setInt(0, nr);
            inNrOrt.setText(1, "A-01");
            const double ort = readLocked(lockOrt, inNrOrt, tra);
            inUpdArt.setDouble(0, art + 1);
            inUpdArt.setInt(1, nr);
            updArt->execute(&st, tra, inUpdArt.meta, inUpdArt.buf.data(), nullptr, nullptr);
            inUpdOrt.setDouble(0, ort + 1);
            inUpdOrt.setInt(1, nr);
            inUpdOrt.setText(2, "A-01");
            updOrt->execute(&st, tra, inUpdOrt.meta, inUpdOrt.buf.data(), nullptr, nullptr);
            // The affected-row counts are checked only after both updates have run, so a failure
            // stops the program before the journal insert and the commit.
            if (updArt->getAffectedRecords(&st) != 1 || updOrt->getAffectedRecords(&st) != 1)
                die(QStringLiteral("update failed"));
            inJournal.setInt(0, ++*nextId);
            inJournal.setInt(1, nr);
            inJournal.setText(2, "A-01");
            inJournal.setDouble(3, 1.0);
            inJournal.setDouble(4, art);
            ins->execute(&st, tra, inJournal.meta, inJournal.buf.data(), nullptr, nullptr);
            tra->commit(&st);
        }
        return t.nsecsElapsed() / 1e6 / count;
    }
};

// The timed span covers setQuery and every fetchMore until the model has all rows; the error and
// row-count checks come after the timer is read so they are not counted.
double fetchIntoModel(QSqlDatabase db, int expectedRows) {
    QElapsedTimer t;
    t.start();
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("SELECT * FROM ARTIKEL ORDER BY NR"), db);
    while (model.canFetchMore())
        model.fetchMore();
    const double ms = t.nsecsElapsed() / 1e6;
    if (model.lastError().isValid())
        die(model.lastError().text());
    if (model.rowCount() != expectedRows)
        die(QStringLiteral("%1 rows instead of %2").arg(model.rowCount()).arg(expectedRows));
    return ms;
}

} // namespace

// Parses the options, creates a fresh database, fills it, then times both comparisons and prints a
// readable line and a semicolon-separated RESULT line for each.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Any argument that is not a recognised option is taken as the folder, and a later one
        // replaces an earlier one; an option missing its value also ends up as the folder.
        if (a == QLatin1String("--rows") && i + 1 < args.size())
            o.rows = args[++i].toInt();
        else if (a == QLatin1String("--bookings") && i + 1 < args.size())
            o.bookings = args[++i].toInt();
        else if (a == QLatin1String("--runs") && i + 1 < args.size())
            o.runs = args[++i].toInt();
        else if (a == QLatin1String("--sync"))
            o.sync = true;
        else
            o.folder = a;
    }
    if (o.folder.isEmpty() || qEnvironmentVariableIsEmpty("FIREBIRD"))
        die(QStringLiteral(
            "usage: FIREBIRD=<config folder> bench_fbdriver <folder> [--rows N] [--bookings N] "
            "[--runs N] [--sync]"));
    QDir().mkpath(o.folder);
    const QString path = QDir(o.folder).absoluteFilePath(QStringLiteral("bench.fdb"));
    // An old bench.fdb is deleted first, so every run starts from an empty file; forced writes
    // follow --sync.
    QFile::remove(path);
    QString error;
    fb::CreateParams cp;
    cp.path = path;
    cp.forcedWrites = o.sync;
    if (!fb::createDatabase(cp, &error))
        die(error);

    // The driver is registered before addDatabase asks for it by name.
    fb::registerDriver();
    try {
        QSqlDatabase tv = QSqlDatabase::addDatabase(fb::driverName(), QStringLiteral("tvfb"));
        tv.setDatabaseName(path);
        tv.setUserName(QStringLiteral("SYSDBA"));
        if (!tv.open())
            die(tv.lastError().text());
        exec(tv,
             QStringLiteral("CREATE TABLE ARTIKEL (NR INTEGER NOT NULL PRIMARY KEY, BEZEICHNUNG VARCHAR(60), "
                            "GRUPPE VARCHAR(20), EINHEIT VARCHAR(10), BESTAND DOUBLE PRECISION, "
                            "PREIS NUMERIC(15,2), DATUM DATE, AKTIV CHAR(1), BEMERKUNG VARCHAR(200))"));
        exec(tv, QStringLiteral("CREATE TABLE LAGERORT (NR INTEGER NOT NULL, ORT VARCHAR(20) NOT NULL, "
                                "BESTAND DOUBLE PRECISION, PRIMARY KEY (NR, ORT))"));
        exec(tv, QStringLiteral(
                     "CREATE TABLE JOURNAL (ID INTEGER NOT NULL PRIMARY KEY, NR INTEGER, ORT VARCHAR(20), "
                     "MENGE DOUBLE PRECISION, ALT DOUBLE PRECISION)"));
        // One EXECUTE BLOCK fills the article table with the requested row count and gives the
        // first 1000 articles a place row A-01 with stock 0, which the bookings depend on.
        exec(tv, QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                     "INSERT INTO ARTIKEL VALUES (:I, 'Artikel Nr. ' || :I || ' Größe M', 'Gruppe ' || "
                     "MOD(:I, 50), 'Stück', 0, :I / 100.0, DATE '2024-01-01' + MOD(:I, 365), 'J', "
                     "'Bemerkung zum Artikel ' || :I); "
                     "IF (I <= 1000) THEN INSERT INTO LAGERORT VALUES (:I, 'A-01', 0); "
                     "I = I + 1; END END")
                     .arg(o.rows));
        // the raw attachment prepares after the tables exist
        RawBooker rawBooker(path);

        // QIBASE opens a second attachment to the same file as TVFB, so both drivers read
        // identical data.
        QSqlDatabase ib = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("qibase"));
        ib.setDatabaseName(path);
        ib.setUserName(QStringLiteral("SYSDBA"));
        if (!ib.open())
            die(QStringLiteral("QIBASE: ") + ib.lastError().text());

        std::printf("Firebird embedded, %s, %d article rows, %d runs\n",
                    o.sync ? "forced writes on" : "forced writes off", o.rows, o.runs);
        // 1. fetch into a model
        std::vector<double> tvFetch, ibFetch;
        fetchIntoModel(tv, o.rows); // warm the page cache
        // TVFB and QIBASE alternate within each run, so any drift over time affects both series
        // alike.
        for (int r = 0; r < o.runs; ++r) {
            tvFetch.push_back(fetchIntoModel(tv, o.rows));
            ibFetch.push_back(fetchIntoModel(ib, o.rows));
        }
        // A ratio above 1 means TVFB needed more time than QIBASE.
        const double mTv = median(tvFetch), mIb = median(ibFetch);
        std::printf(
            "fetch %d rows into QSqlQueryModel: TVFB %.1f ms, QIBASE %.1f ms, ratio TVFB/QIBASE %.2f\n",
            o.rows, mTv, mIb, mTv / mIb);
        std::printf(
            "RESULT;fbdriver;Modell mit %d Zeilen füllen (TVFB gegen QIBASE);embedded;%.3f;%.3f;%.2f\n",
            o.rows, mTv, mIb, mTv / mIb);
        // The QIBASE connection is closed before the booking part, which compares TVFB only with
        // the raw interface.
        ib.close();

        // 2. booking transaction
        int nextId = 0;
        std::vector<double> tvBook, rawBook;
        // The warm-up bookings also advance nextId, so the measured runs continue with fresh
        // journal IDs.
        bookTvfb(tv, o.bookings / 4, &nextId); // warm-up
        rawBooker.book(o.bookings / 4, &nextId);
        for (int r = 0; r < o.runs; ++r) {
            tvBook.push_back(bookTvfb(tv, o.bookings, &nextId));
            rawBook.push_back(rawBooker.book(o.bookings, &nextId));
        }
        const double bTv = median(tvBook), bRaw = median(rawBook);
        // Transactions per second are 1000 divided by the milliseconds per booking: 0.25 ms gives
        // 4000 tx/s.
        std::printf("booking transaction (lock+read 2 rows, update 2, insert 1, commit), %d per run: "
                    "TVFB %.3f ms (%.0f tx/s), raw OO API %.3f ms (%.0f tx/s), ratio TVFB/raw %.2f\n",
                    o.bookings, bTv, 1000 / bTv, bRaw, 1000 / bRaw, bTv / bRaw);
        std::printf("RESULT;fbdriver;%d Buchungstransaktionen (TVFB gegen "
                    "Objektschnittstelle);embedded;%.3f;%.3f;%.2f\n",
                    o.bookings, bTv, bRaw, bTv / bRaw);
        tv.close();
    } catch (const FbException& e) {
        die(fbText(e));
    }
    // The connections are removed only after the try block has closed, so no QSqlDatabase handle
    // for them is still alive at this point.
    QSqlDatabase::removeDatabase(QStringLiteral("tvfb"));
    QSqlDatabase::removeDatabase(QStringLiteral("qibase"));
    return 0;
}
