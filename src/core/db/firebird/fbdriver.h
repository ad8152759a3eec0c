#pragma once

// QtSql driver for Firebird 3 on the client's object interface (libfbclient).
//
// Registered under the name "TVFB" by registerDriver(); callers use plain QSqlDatabase,
// QSqlQuery and QSqlQueryModel:
//
//   tolvex::db::firebird::registerDriver();
//   QSqlDatabase db = QSqlDatabase::addDatabase("TVFB", "ZConMain");
//   db.setDatabaseName("/pfad/TOLVEXLG.GDB");      // local file: embedded engine
//   // or: db.setHostName("server"); db.setPort(3050); db.setDatabaseName("/srv/TOLVEXLG.GDB");
//   db.setUserName("SYSDBA"); db.setPassword(...);
//   db.setConnectOptions("LockTimeout=5");
//
// Connection character set ISO8859_1: text is converted between QString and Latin-1; text
// that Latin-1 cannot hold is refused before the statement runs (nativeErrorCode "tolvex:latin1").
//
// Connect options (';'-separated key=value, keys without regard to case):
//   LockTimeout=<seconds>  lock wait of explicit and auto-commit write transactions (default 5;
//                          0 = do not wait, -1 = wait without limit)
//   PageSize=<bytes>       accepted for symmetry with createDatabase(); has no effect on open
//   Role=<name>            SQL role of the connection
//
// Transactions:
//   - QSqlDatabase::transaction(): READ COMMITTED, RECORD_VERSION, WAIT with the lock timeout.
//     Every statement executed while it is open runs in it (also statements prepared before).
//     When it ends, cursors still open in it are read to the end and kept on the client.
//   - outside of it, SELECTs run in one long-lived READ ONLY READ COMMITTED transaction of the
//     connection (does not hold back garbage collection), every other statement in a write
//     transaction of its own that is committed at once (auto-commit).
//   - SELECT ... WITH LOCK outside an explicit transaction runs in such an auto-commit
//     transaction; its rows are read completely before the commit.
//   - SELECTs on the monitoring tables (MON$...) outside an explicit transaction run in a fresh
//     read-only transaction each, as the engine keeps their snapshot for a transaction's life.
//   - SET TRANSACTION / COMMIT / ROLLBACK as SQL text are refused.
//
// Errors: QSqlError::databaseText() is Firebird's message; nativeErrorCode() lists the
// status-vector error codes (decimal, blank-separated, for example "335544665 335544838").
// A row lock not granted within LockTimeout comes as "335544336 335544451 335544878" (deadlock,
// update conflict, concurrent transaction), the same codes as an update conflict.
//
// Fetching: forward-only queries keep one row; scrollable ones (the default, QSqlQueryModel)
// keep the rows read so far on the client and fetch further rows only when asked for.
// QSqlQuery::size() is -1. Named placeholders (":P1", a name may appear several times) are
// turned into positional ones by QtSql.

#include <QSqlDriver>
#include <QString>

namespace tolvex::db::firebird {

// Registers the driver with QtSql under driverName(). Idempotent.
void registerDriver();

// "TVFB"
QString driverName();

// Native error code of a text that Latin-1 cannot hold.
inline constexpr const char* kLatin1ErrorCode = "tolvex:latin1";

// What createDatabase() needs. host empty: `path` is a local file opened by the embedded
// engine; otherwise the server at host (port <= 0: the default port) and `path` on it.
struct CreateParams {
    QString host;
    int port = 0;
    QString path;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    int pageSize = 8192;
    // false: the engine leaves writing to the disk to the operating system (faster, for tests
    // and benchmarks; a crash of the computer may lose committed work)
    bool forcedWrites = true;
};

// Creates a new, empty database with DEFAULT CHARACTER SET ISO8859_1 and SQL dialect 3.
// Refuses when the file exists (local: checked first; server: the server refuses).
// Returns false and sets *error (German text followed by Firebird's message) on failure.
bool createDatabase(const CreateParams& params, QString* error = nullptr);

// The connection string libfbclient understands: "path" or "host[/port]:path".
QString connectionString(const QString& host, int port, const QString& path);

class FbResult;

class FbDriver : public QSqlDriver {
    Q_OBJECT
public:
    explicit FbDriver(QObject* parent = nullptr);
    ~FbDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& connOpts) override;
    void close() override;
    QSqlResult* createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString& tableName) const override;
    QSqlIndex primaryIndex(const QString& tableName) const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;
    QString formatValue(const QSqlField& field, bool trimStrings = false) const override;
    QVariant handle() const override;

    // True while QSqlDatabase::transaction() is open.
    bool inExplicitTransaction() const;
    int lockTimeout() const;

    struct Private;

private:
    friend class FbResult;
    Private* p;
};

} // namespace tolvex::db::firebird
