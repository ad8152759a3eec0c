#pragma once

#include "dberror.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tolvex::db {

enum class Backend {
    FirebirdEmbedded, // local database file opened by the embedded engine
    FirebirdServer,   // Firebird server: host[/port]:path
    MySql,            // MariaDB / MySQL server
};

Dialect dialectOf(Backend backend);

// One server of a host list: its name or address and its port (0: the default port, -1: a port
// that was written but is none, which the connection refuses as an invalid port).
struct Endpoint {
    QString host;
    int port = 0;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// Reads a host list as written in the configuration: "host1, host2:3307, [::1]:3308". Entries are
// separated by commas; blanks around an entry are no part of it and empty entries are skipped.
// "host:port" gives an entry its own port (1 to 65535, else -1); an entry without one gets
// `defaultPort`. An IPv6 address takes its port only in brackets ("[::1]:3307"); written bare, all
// of it is the address. An empty result means no host was named.
QList<Endpoint> parseHostList(const QString& text, int defaultPort);

struct ConnectionParams {
    Backend backend = Backend::FirebirdEmbedded;
    QString host; // server modes; with further hosts, the first of them
    int port = 0; // 0: the default port
    // MySQL: the servers tried in order when there are several (the first is host/port). Empty
    // with a single server.
    QList<Endpoint> hosts;
    QString database; // Firebird: file path (local or on the server); MySQL: schema name
    QString user;
    QString password;

    Dialect dialect() const { return dialectOf(backend); }
    // The servers to try in order: `hosts`, or host/port alone.
    QList<Endpoint> endpoints() const;
    // Human-readable target without the password, for logs and messages.
    QString describe() const;
};

// One open database connection under its own QSqlDatabase connection name.
// Owns the name: the connection is closed and removed when the object dies.
//
// A connection that a statement or a transaction step found lost (ErrorKind::ConnectionLost) is
// marked so; the next transaction that begins on it, or the next statement outside a transaction,
// connects again under the same name (to the first server of the list that answers), so that a
// workstation goes on after its server or cluster node died. Never inside a transaction: what it
// wrote is gone with the old connection, and its commit must fail.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    ~Connection();

    // Opens a connection to the first server of params.endpoints() that answers within the
    // connect timeout (with several MySQL servers: a few seconds each, and a Galera node that is
    // not ready for statements counts as not answering); throws DbError (step "Keine Verbindung
    // zur Datenbank", kind ConnectionLost) when none does.
    static Connection open(const ConnectionParams& params, const QString& connectionName);

    bool isOpen() const;
    // The connection's handle; connects again first when the connection was found lost and no
    // transaction is open on it (a failed attempt is logged, and the statement on the handle then
    // fails as a lost connection).
    QSqlDatabase database() const;
    // The server the connection went to (one of params().endpoints()).
    const Endpoint& server() const { return m_server; }
    // Marks the connection lost (by the statement and transaction classes on ConnectionLost).
    void markLost() const { m_lost = true; }
    bool isLost() const { return m_lost; }
    // Connects again under the same name, to the first server that answers; the handles and
    // models on the connection stay valid. Throws DbError like open(); clears the mark on success.
    void reconnect() const;
    // Transactions open on the connection (kept by db::Transaction): no reconnect while one is.
    void transactionBegins() const { ++m_transactions; }
    void transactionEnds() const {
        if (--m_transactions == 0)
            m_aborted = false;
    }
    // A MySQL server rolls the whole transaction back on a deadlock (a Galera node also on a
    // conflicting write of another node, reported at the transaction's next statement) and runs
    // the statements after it one by one in autocommit mode. Marked here, the transaction's further
    // statements and its commit fail as the deadlock did, so that its work is repeated or reported
    // as a whole and never stored in part.
    void markTransactionAborted() const {
        if (m_transactions > 0)
            m_aborted = true;
    }
    bool isTransactionAborted() const { return m_aborted; }
    const QString& name() const { return m_name; }
    const ConnectionParams& params() const { return m_params; }
    Dialect dialect() const { return m_params.dialect(); }
    bool hasHost() const { return !m_params.host.isEmpty(); }
    void close();

private:
    QString m_name;
    ConnectionParams m_params;
    mutable Endpoint m_server;
    mutable bool m_lost = false;
    mutable int m_transactions = 0;
    mutable bool m_aborted = false;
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

// Connect timeout of a MySQL server in seconds: 10 with a single server, 3 per server of a list
// (a dead node must not hold the workstation up for long before the next one is tried).
int connectTimeoutSeconds(const ConnectionParams& params);

} // namespace tolvex::db
