/*
 * Implements a Qt SQL driver on the Firebird object interface. open() attaches with the Latin-1
 * connection character set and builds, from the connection options, the parameter block used by
 * every write transaction. Private then holds the attachment, one explicit transaction begun by
 * beginTransaction(), and a read-committed read-only transaction started on first use. The results
 * listed in Private may keep cursors on these transactions, so commit, rollback and close first
 * read them out or notify them. createDatabase() and connectionString() work without an open
 * driver.
 */
#include "fbdriver.h"

#include "fbprivate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Firebird;

namespace tolvex::db::firebird {

using namespace detail;

namespace {

const char* const kConnectionCharset = "ISO8859_1";

// Releases an interface when the scope ends (unless taken).
template <class T> struct Releaser {
    T* p = nullptr;
    ~Releaser() {
        if (p)
            p->release();
    }
    T* take() {
        T* r = p;
        p = nullptr;
        return r;
    }
};

// Disposes the parameter block builder on every exit, including an FbException thrown half-way
// through building.
struct XpbGuard {
    IXpbBuilder* b = nullptr;
    ~XpbGuard() {
        if (b)
            b->dispose();
    }
};

// The value goes in as UTF-8 bytes together with their length, so no terminating zero is needed.
void insertString(Status& st, IXpbBuilder* b, unsigned char tag, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    b->insertBytes(&st, tag, bytes.constData(), unsigned(bytes.size()));
}

struct Options {
    // Used when the options text has no LockTimeout entry.
    int lockTimeout = 5;
    int pageSize = 0;
    QString role;
};

// Reads "Key=Value" entries separated by semicolons, with keys in any case: "LockTimeout=10;
// Role=ADMIN" sets 10 and ADMIN. An entry without '=' has an empty value, and a later entry of a
// key overwrites an earlier one. An unknown key or a bad number stops the parse with a German
// message in error.
bool parseOptions(const QString& text, Options* out, QString* error) {
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? part : part.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : part.mid(eq + 1).trimmed();
        bool ok = true;
        if (key.compare(QLatin1String("LockTimeout"), Qt::CaseInsensitive) == 0) {
            out->lockTimeout = value.toInt(&ok);
            // -1 and 32767 are the limits of the range. open() reads -1 as waiting without a
            // timeout and 0 as not waiting.
            ok = ok && out->lockTimeout >= -1 && out->lockTimeout <= 32767;
        } else if (key.compare(QLatin1String("PageSize"), Qt::CaseInsensitive) == 0) {
            out->pageSize = value.toInt(&ok);
        } else if (key.compare(QLatin1String("Role"), Qt::CaseInsensitive) == 0) {
            out->role = value;
        } else {
            *error = QStringLiteral("Unbekannte Verbindungsoption: %1").arg(key);
            return false;
        }
        if (!ok) {
            *error = QStringLiteral("Ungültiger Wert der Verbindungsoption %1: %2").arg(key, value);
            return false;
        }
    }
    return true;
}

QString stripIdentifier(const FbDriver* driver, const QString& name) {
    // Unquoted names are stored upper-case, as Firebird does with unquoted identifiers.
    if (driver->isIdentifierEscaped(name, QSqlDriver::TableName))
        return driver->stripDelimiters(name, QSqlDriver::TableName);
    return name.toUpper();
}

} // namespace

QString driverName() {
    return QStringLiteral("TVFB");
}

// The mutex and the flag let repeated or concurrent calls register the driver only once.
void registerDriver() {
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done)
        return;
    QSqlDatabase::registerSqlDriver(driverName(), new QSqlDriverCreator<FbDriver>);
    done = true;
}

// With no host, the path is used as it stands. A host H with port 3051 and path P gives
// "H/3051:P", and without a port "H:P". A host containing ':' that is not yet bracketed is wrapped
// in brackets first.
QString connectionString(const QString& host, int port, const QString& path) {
    if (host.isEmpty())
        return path;
    QString h = host;
    if (h.contains(QLatin1Char(':')) && !h.startsWith(QLatin1Char('[')))
        h = QLatin1Char('[') + h + QLatin1Char(']'); // IPv6 address
    if (port > 0)
        return QStringLiteral("%1/%2:%3").arg(h).arg(port).arg(path);
    return h + QLatin1Char(':') + path;
}

bool createDatabase(const CreateParams& params, QString* error) {
    const QString target = connectionString(params.host, params.port, params.path);
    auto setError = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (params.path.isEmpty())
        return setError(QStringLiteral("Die Datenbank kann nicht angelegt werden: kein Dateiname angegeben"));
    // Only a local path can be checked here; with a host, the path names a file on the server.
    if (params.host.isEmpty() && QFileInfo::exists(params.path))
        return setError(
            QStringLiteral("Die Datenbank kann nicht angelegt werden, die Datei existiert bereits: %1")
                .arg(params.path));

    // Uses a status of its own, since no driver and so no Private exists here.
    Status st(master()->getStatus());
    IProvider* prov = master()->getDispatcher();
    XpbGuard dpb;
    bool ok = true;
    try {
        dpb.b = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb.b->insertTag(&st, isc_dpb_utf8_filename);
        dpb.b->insertInt(&st, isc_dpb_page_size, params.pageSize > 0 ? params.pageSize : 8192);
        dpb.b->insertInt(&st, isc_dpb_sql_dialect, SQL_DIALECT_V6);
        dpb.b->insertInt(&st, isc_dpb_force_write, params.forcedWrites ? 1 : 0);
        dpb.b->insertString(&st, isc_dpb_set_db_charset, kConnectionCharset);
        dpb.b->insertString(&st, isc_dpb_lc_ctype, kConnectionCharset);
        if (!params.user.isEmpty())
            insertString(st, dpb.b, isc_dpb_user_name, params.user);
        if (!params.password.isEmpty())
            insertString(st, dpb.b, isc_dpb_password, params.password);
        const QByteArray file = target.toUtf8();
        // The new database is created but not kept attached, so it is detached at once. If that
        // detach fails, the interface is released and the exception rethrown so the outer handler
        // reports it.
        IAttachment* att =
            prov->createDatabase(&st, file.constData(), dpb.b->getBufferLength(&st), dpb.b->getBuffer(&st));
        try {
            att->detach(&st);
        } catch (const FbException&) {
            att->release();
            throw;
        }
    } catch (const FbException& e) {
        ok = setError(QStringLiteral("Die Datenbank %1 kann nicht angelegt werden:\n%2")
                          .arg(target, statusText(e.getStatus())));
    }
    // Reached on success and failure alike, so the provider and the status are released on both
    // paths.
    prov->release();
    st.dispose();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Private

FbDriver::Private::Private() : status(master()->getStatus()) {}

FbDriver::Private::~Private() {
    status.dispose();
}

// Read-only, read committed with record versions, and no wait: a read sees the latest committed
// version and never waits on a lock.
ITransaction* FbDriver::Private::startReadTransaction() {
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                        isc_tpb_rec_version, isc_tpb_nowait};
    return att->startTransaction(&status, sizeof tpb, tpb);
}

// Started on first use and kept until close() commits it.
ITransaction* FbDriver::Private::readTransaction() {
    if (!readTra)
        readTra = startReadTransaction();
    return readTra;
}

// writeTpb is the block open() built from the connection options.
ITransaction* FbDriver::Private::startWriteTransaction() {
    return att->startTransaction(&status, unsigned(writeTpb.size()),
                                 reinterpret_cast<const unsigned char*>(writeTpb.constData()));
}

// Every result whose cursor lives in tra reads its remaining rows now, so those rows stay readable
// after tra ends.
void FbDriver::Private::detachCursors(ITransaction* tra) {
    if (!tra)
        return;
    const auto list = results; // a result may unregister while reading
    for (FbResult* r : list) {
        if (r->cursorTransaction() == tra)
            r->readRemainingRows();
    }
}

// ---------------------------------------------------------------------------------------------
// FbDriver

FbDriver::FbDriver(QObject* parent) : QSqlDriver(parent), p(new Private) {}

FbDriver::~FbDriver() {
    // close() ends the transactions and the attachment while p still exists.
    close();
    delete p;
}

bool FbDriver::hasFeature(DriverFeature feature) const {
    switch (feature) {
    case Transactions:
    case BLOB:
    case PreparedQueries:
    case PositionalPlaceholders:
    case FinishQuery:
    case LowPrecisionNumbers:
        return true;
    case QuerySize:
    case Unicode:
    case NamedPlaceholders:
    case LastInsertId:
    case BatchOperations:
    case SimpleLocking:
    case EventNotifications:
    case MultipleResultSets:
    case CancelQuery:
        return false;
    }
    return false;
}

// An open driver is closed first, and bad options fail before any attachment is tried.
bool FbDriver::open(const QString& db, const QString& user, const QString& password, const QString& host,
                    int port, const QString& connOpts) {
    if (isOpen())
        close();
    Options opts;
    QString optError;
    if (!parseOptions(connOpts, &opts, &optError)) {
        setLastError(QSqlError(optError, QString(), QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    Status& st = p->status;
    IProvider* prov = master()->getDispatcher();
    XpbGuard dpb;
    XpbGuard tpb;
    try {
        dpb.b = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb.b->insertTag(&st, isc_dpb_utf8_filename);
        dpb.b->insertString(&st, isc_dpb_lc_ctype, kConnectionCharset);
        if (!user.isEmpty())
            insertString(st, dpb.b, isc_dpb_user_name, user);
        if (!password.isEmpty())
            insertString(st, dpb.b, isc_dpb_password, password);
        if (!opts.role.isEmpty())
            insertString(st, dpb.b, isc_dpb_sql_role_name, opts.role);
        const QByteArray target = connectionString(host, port, db).toUtf8();
        p->att =
            prov->attachDatabase(&st, target.constData(), dpb.b->getBufferLength(&st), dpb.b->getBuffer(&st));

        tpb.b = util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        tpb.b->insertTag(&st, isc_tpb_write);
        tpb.b->insertTag(&st, isc_tpb_read_committed);
        tpb.b->insertTag(&st, isc_tpb_rec_version);
        // LockTimeout 0 gives a transaction that fails at once on a lock; a positive value waits
        // that many seconds; -1 waits without a limit.
        if (opts.lockTimeout == 0) {
            tpb.b->insertTag(&st, isc_tpb_nowait);
        } else {
            tpb.b->insertTag(&st, isc_tpb_wait);
            if (opts.lockTimeout > 0)
                tpb.b->insertInt(&st, isc_tpb_lock_timeout, opts.lockTimeout);
        }
        // The bytes are copied because the builder is disposed when tpb goes out of scope.
        p->writeTpb = QByteArray(reinterpret_cast<const char*>(tpb.b->getBuffer(&st)),
                                 qsizetype(tpb.b->getBufferLength(&st)));
        p->lockTimeout = opts.lockTimeout;
    } catch (const FbException& e) {
        prov->release();
        // An attachment made before a later step threw is dropped here with release(), since
        // detach is not attempted.
        if (p->att) {
            p->att->release();
            p->att = nullptr;
        }
        setLastError(
            makeError(QStringLiteral("Keine Verbindung zur Datenbank"), e, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    prov->release();
    setOpen(true);
    setOpenError(false);
    return true;
}

void FbDriver::close() {
    if (!p->att) {
        if (isOpen())
            setOpen(false);
        return;
    }
    // Each result is told first, working on a copy of the list. Then the explicit transaction is
    // rolled back, the read transaction committed and the attachment detached. Any of these steps
    // that throws has its interface released instead, and the driver ends up marked closed.
    const auto list = p->results;
    for (FbResult* r : list)
        r->driverClosing();
    Status& st = p->status;
    auto end = [&](ITransaction*& tra, bool commit) {
        if (!tra)
            return;
        try {
            if (commit)
                tra->commit(&st);
            else
                tra->rollback(&st);
        } catch (const FbException&) {
            tra->release();
        }
        tra = nullptr;
    };
    end(p->explicitTra, false);
    end(p->readTra, true);
    try {
        p->att->detach(&st);
    } catch (const FbException&) {
        p->att->release();
    }
    p->att = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult* FbDriver::createResult() const {
    return new FbResult(this);
}

// Only one explicit transaction may be open at a time: a second begin fails until a commit or
// rollback ends the first.
bool FbDriver::beginTransaction() {
    if (!isOpen() || !p->att) {
        setLastError(QSqlError(QStringLiteral("Keine Verbindung zur Datenbank"), QString(),
                               QSqlError::TransactionError));
        return false;
    }
    if (p->explicitTra) {
        setLastError(QSqlError(QStringLiteral("Es ist bereits eine Transaktion offen"), QString(),
                               QSqlError::TransactionError));
        return false;
    }
    try {
        p->explicitTra = p->startWriteTransaction();
    } catch (const FbException& e) {
        setLastError(makeError(QStringLiteral("Transaktion konnte nicht gestartet werden"), e,
                               QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool FbDriver::commitTransaction() {
    if (!p->explicitTra) {
        setLastError(
            QSqlError(QStringLiteral("Keine Transaktion offen"), QString(), QSqlError::TransactionError));
        return false;
    }
    // Cursors of the transaction are read out before the commit ends them.
    p->detachCursors(p->explicitTra);
    try {
        p->explicitTra->commit(&p->status); // releases the interface
        p->explicitTra = nullptr;
    } catch (const FbException& e) {
        // the transaction stays open: the caller rolls it back
        setLastError(makeError(QStringLiteral("Transaktion konnte nicht abgeschlossen werden"), e,
                               QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool FbDriver::rollbackTransaction() {
    if (!p->explicitTra) {
        setLastError(
            QSqlError(QStringLiteral("Keine Transaktion offen"), QString(), QSqlError::TransactionError));
        return false;
    }
    p->detachCursors(p->explicitTra);
    // The driver forgets the transaction before the rollback, so even a failed rollback leaves
    // none open.
    ITransaction* tra = p->explicitTra;
    p->explicitTra = nullptr;
    try {
        tra->rollback(&p->status);
    } catch (const FbException& e) {
        tra->release(); // lost connection and the like: the handle is of no further use
        setLastError(makeError(QStringLiteral("Transaktion konnte nicht zurückgesetzt werden"), e,
                               QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool FbDriver::inExplicitTransaction() const {
    return p->explicitTra != nullptr;
}

int FbDriver::lockTimeout() const {
    return p->lockTimeout;
}

// Each requested kind adds a condition, joined by OR; with no kind set, no query runs. Names are
// trimmed because RDB$RELATION_NAME is blank-padded.
QStringList FbDriver::tables(QSql::TableType type) const {
    QStringList out;
    if (!isOpen())
        return out;
    QString where;
    if (type & QSql::Tables)
        where += QLatin1String("(RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL)");
    if (type & QSql::Views) {
        if (!where.isEmpty())
            where += QLatin1String(" OR ");
        where += QLatin1String("(RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NOT NULL)");
    }
    if (type & QSql::SystemTables) {
        if (!where.isEmpty())
            where += QLatin1String(" OR ");
        where += QLatin1String("(RDB$SYSTEM_FLAG <> 0)");
    }
    if (where.isEmpty())
        return out;
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    if (!q.exec(QLatin1String("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE ") + where +
                QLatin1String(" ORDER BY RDB$RELATION_NAME")))
        return out;
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

// An unquoted name is upper-cased and then quoted: "orders" prepares SELECT * FROM "ORDERS". Each
// field of the result gets the stripped table name.
QSqlRecord FbDriver::record(const QString& tableName) const {
    if (!isOpen() || tableName.isEmpty())
        return {};
    const QString table = stripIdentifier(this, tableName);
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    // prepared only (never executed): its description is the table's columns
    if (!q.prepare(QLatin1String("SELECT * FROM ") + escapeIdentifier(table, TableName)))
        return {};
    QSqlRecord rec = q.record();
    // fill in the column defaults' presence and the table for each field
    for (int i = 0; i < rec.count(); ++i) {
        QSqlField f = rec.field(i);
        f.setTableName(table);
        rec.replace(i, f);
    }
    return rec;
}

// The query returns one row per key column, in position order. Each row sets the constraint's
// index name and appends that column's field from record(). record() is passed the quoted name so
// the stripped name keeps its case.
QSqlIndex FbDriver::primaryIndex(const QString& tableName) const {
    QSqlIndex index(tableName);
    if (!isOpen() || tableName.isEmpty())
        return index;
    const QString table = stripIdentifier(this, tableName);
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT s.RDB$FIELD_NAME, rc.RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS rc "
                             "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                             "WHERE rc.RDB$RELATION_NAME = :P1 AND rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                             "ORDER BY s.RDB$FIELD_POSITION"));
    q.bindValue(QStringLiteral(":P1"), table);
    if (!q.exec())
        return index;
    const QSqlRecord rec = record(escapeIdentifier(table, TableName));
    while (q.next()) {
        const QString field = q.value(0).toString().trimmed();
        index.setName(q.value(1).toString().trimmed());
        index.append(rec.field(field));
    }
    return index;
}

// Inner quotes are doubled, so a"b becomes "a""b". A name that is empty or already quoted is
// returned as it is.
QString FbDriver::escapeIdentifier(const QString& identifier, IdentifierType type) const {
    if (identifier.isEmpty() || isIdentifierEscaped(identifier, type))
        return identifier;
    QString res = identifier;
    res.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + res + QLatin1Char('"');
}

// Dates, times and timestamps become quoted text literals, a timestamp in local time with
// milliseconds. Booleans become TRUE or FALSE, and bytes become a hex literal X'...'. Everything
// else gets Qt's default formatting.
QString FbDriver::formatValue(const QSqlField& field, bool trimStrings) const {
    if (field.isNull())
        return QStringLiteral("NULL");
    const QVariant v = field.value();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') +
               v.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
               QLatin1Char('\'');
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QByteArray:
        return QLatin1String("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    default:
        return QSqlDriver::formatValue(field, trimStrings);
    }
}

// Returns the attachment pointer as void*, null when the driver is closed.
QVariant FbDriver::handle() const {
    return QVariant::fromValue(static_cast<void*>(p->att));
}

} // namespace tolvex::db::firebird
