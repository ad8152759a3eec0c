#pragma once

#include "dberror.h"

#include <QSqlDatabase>
#include <QString>

namespace tolvex::db {

enum class Backend {
    FirebirdEmbedded, // local database file opened by the embedded engine
    FirebirdServer,   // Firebird server: host[/port]:path
    MySql,            // MariaDB / MySQL server
};

Dialect dialectOf(Backend backend);

struct ConnectionParams {
    Backend backend = Backend::FirebirdEmbedded;
    QString host;     // server modes
    int port = 0;     // 0: the default port
    QString database; // Firebird: file path (local or on the server); MySQL: schema name
    QString user;
    QString password;

    Dialect dialect() const { return dialectOf(backend); }
    // Human-readable target without the password, for logs and messages.
    QString describe() const;
};

// One open database connection under its own QSqlDatabase connection name.
// Owns the name: the connection is closed and removed when the object dies.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    ~Connection();

    // Opens a connection; throws DbError (step "Keine Verbindung zur Datenbank") on failure.
    static Connection open(const ConnectionParams& params, const QString& connectionName);

    bool isOpen() const;
    QSqlDatabase database() const;
    const QString& name() const { return m_name; }
    const ConnectionParams& params() const { return m_params; }
    Dialect dialect() const { return m_params.dialect(); }
    bool hasHost() const { return !m_params.host.isEmpty(); }
    void close();

private:
    QString m_name;
    ConnectionParams m_params;
};

// Creates an empty database at the target (Firebird: a new file, page size 8192,
// default character set ISO8859_1; MySQL: a schema with latin1/latin1_bin).
// Refuses when the database already exists. Throws DbError.
void createDatabase(const ConnectionParams& params);

// True when the target database exists (Firebird file present / MySQL schema present).
bool databaseExists(const ConnectionParams& params);

// Prepares the process for the embedded Firebird engine: a configuration folder of the
// program's own with ServerMode = Classic, so that several processes on this computer
// can share one database file. Must run before the first Firebird connection; idempotent.
void prepareEmbeddedFirebird();

// Lock timeout of writing transactions in seconds (TOLVEX_LOCK_TIMEOUT, default 5).
int lockTimeoutSeconds();

} // namespace tolvex::db
