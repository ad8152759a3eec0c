/*
 * Opens, keeps and reopens named Qt SQL connections to MySQL/MariaDB or Firebird (embedded or
 * server), and creates or probes databases. Connection::open builds the driver handle with
 * addDatabase, then connectFirst walks the endpoints in order: pointAt aims the handle, it opens,
 * MySQL gets its session setup, and with several servers a Galera node not ready for statements is
 * skipped. database() reconnects lazily under the same name when the connection is marked lost and
 * no transaction is open. prepareEmbeddedFirebird must run before any Firebird handle is added;
 * addDatabase and createDatabase call it.
 */
#include "connection.h"

#include "query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

#include <unistd.h>

#include "firebird/fbdriver.h"
#include "log.h"

namespace tolvex::db {

namespace {

// Step text of every connection failure thrown here; DbError::message() puts it above the
// database's own text.
const QString kConnectStep = QStringLiteral("Keine Verbindung zur Datenbank");

// Firebird connection string for isql and the client library: "path" or "host[/port]:path".
QString firebirdTarget(const ConnectionParams& p) {
    // The embedded engine and a server without a host use the bare path. Example: host "db1", port
    // 3051, database "/data/x.fdb" gives "db1/3051:/data/x.fdb"; port 0 leaves out "/3051".
    if (p.backend != Backend::FirebirdServer || p.host.isEmpty())
        return p.database;
    QString t = p.host;
    if (p.port > 0)
        t += QLatin1Char('/') + QString::number(p.port);
    return t + QLatin1Char(':') + p.database;
}

QSqlDatabase addDatabase(const ConnectionParams& p, const QString& name) {
    if (p.backend == Backend::MySql) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setDatabaseName(p.database);
        db.setUserName(p.user);
        db.setPassword(p.password);
        // CLIENT_FOUND_ROWS makes an UPDATE report matched rows rather than changed ones; the
        // timeout is 3 seconds per server of a list, 10 for a single one.
        db.setConnectOptions(
            QStringLiteral("CLIENT_FOUND_ROWS=1;MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(connectTimeoutSeconds(p)));
        return db;
    }
    // Registers the Firebird driver before its name is used below. An empty user falls back to
    // SYSDBA.
    prepareEmbeddedFirebird();
    QSqlDatabase db = QSqlDatabase::addDatabase(firebird::driverName(), name);
    db.setDatabaseName(p.database);
    db.setUserName(p.user.isEmpty() ? QStringLiteral("SYSDBA") : p.user);
    db.setPassword(p.password);
    db.setConnectOptions(QStringLiteral("LockTimeout=%1").arg(lockTimeoutSeconds()));
    return db;
}

// The handle pointed at one server (the embedded engine has none).
void pointAt(QSqlDatabase& db, const ConnectionParams& p, const Endpoint& server) {
    if (p.backend == Backend::FirebirdEmbedded)
        return;
    db.setHostName(server.host);
    // Port 0 means the default, which QSqlDatabase takes as -1.
    db.setPort(server.port > 0 ? server.port : -1);
}

QString describeServer(const Endpoint& s) {
    return s.port > 0 ? s.host + QLatin1Char(':') + QString::number(s.port) : s.host;
}

// Runs after every successful open, reconnects included, because session variables do not outlive
// the old connection. A failing statement is classified, logged and thrown with the statement as
// its SQL.
void runSessionSetup(QSqlDatabase& db, const ConnectionParams& p) {
    if (p.backend != Backend::MySql)
        return;
    QSqlQuery q(db);
    const QStringList setup = {
        QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"),
        QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(lockTimeoutSeconds()),
        QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION,PIPES_AS_CONCAT'"),
    };
    for (const QString& s : setup) {
        if (!q.exec(s)) {
            const DbError e(kConnectStep, q.lastError().text(), classify(q.lastError(), Dialect::MySql), {},
                            s);
            logFailure(e, q.lastError().driverText());
            throw e;
        }
    }
}

// A Galera node that is not part of the cluster's primary component (or still catching up)
// accepts connections but refuses statements; with a list of servers it counts as not answering.
// A server without Galera has wsrep_on OFF or no such variable.
bool readyForStatements(QSqlDatabase& db) {
    QSqlQuery q(db);
    // A failing SHOW counts as not ready; no row, or a value other than ON, means a server without
    // Galera, which is ready.
    if (!q.exec(QStringLiteral("SHOW VARIABLES LIKE 'wsrep_on'")))
        return false;
    if (!q.next() || q.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0)
        return true;
    // With Galera on, only wsrep_ready ON lets the node take statements.
    if (!q.exec(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'")) || !q.next())
        return false;
    return q.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
}

// Opens the handle to the first server of the list that answers and returns it. Throws DbError
// (kind ConnectionLost) when none does, with each server's failure, or the one failure of a
// single server as it stands.
Endpoint connectFirst(QSqlDatabase& db, const ConnectionParams& p) {
    const QList<Endpoint> servers = p.endpoints();
    const bool several = servers.size() > 1;
    // Collects one line per failed server; code keeps only the first native error code met.
    QStringList failures;
    QString code;
    for (const Endpoint& server : servers) {
        pointAt(db, p, server);
        if (!db.open()) {
            const QSqlError e = db.lastError();
            // the target and the user, never the password
            ConnectionParams tried = p;
            tried.host = server.host;
            tried.port = server.port;
            tried.hosts.clear();
            qCWarning(lcDb).noquote().nospace()
                << "connect failed: " << tried.describe() << "; user \"" << db.userName() << "\"; driver \""
                << e.text().trimmed() << "\"; native code \"" << e.nativeErrorCode() << '"';
            // A single server's failure text stands alone; with several, each is prefixed by
            // "host:port: ".
            failures << (several ? describeServer(server) + QStringLiteral(": ") + e.text() : e.text());
            if (code.isEmpty())
                code = e.nativeErrorCode();
            continue;
        }
        try {
            runSessionSetup(db, p);
        } catch (const DbError& e) {
            db.close();
            // With a single server, or on any error that is not a lost connection, the setup
            // failure is thrown as it is; only a lost connection on one of several servers moves
            // on to the next.
            if (!several || !e.isConnectionLost())
                throw;
            failures << describeServer(server) + QStringLiteral(": ") + e.databaseText();
            continue;
        }
        // The readiness check runs only for several MySQL servers: a lone server is used even when
        // it is not ready.
        if (several && p.backend == Backend::MySql && !readyForStatements(db)) {
            db.close();
            qCWarning(lcDb).noquote()
                << "server not ready for statements, next one tried:" << describeServer(server);
            failures << describeServer(server) +
                            QStringLiteral(
                                ": Der Server ist nicht bereit (Galera-Knoten außerhalb des Clusters)");
            continue;
        }
        return server;
    }
    // endpoints() is never empty, so this is reached only after every server failed; lines are
    // joined by '\r' as in DbError::message().
    throw DbError(kConnectStep, failures.join(QLatin1Char('\r')), ErrorKind::ConnectionLost, code);
}

} // namespace

// Example with default port 3306: "a, [::1]:3308, fe80::1, b:x" gives a/3306, ::1/3308,
// fe80::1/3306 (two colons, no brackets: all address) and b/-1. "[::1]x" gets -1; "[::1" without a
// closing bracket stays the host as written.
QList<Endpoint> parseHostList(const QString& text, int defaultPort) {
    QList<Endpoint> list;
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        Endpoint e{entry, defaultPort};
        int colon = -1;
        if (entry.startsWith(QLatin1Char('['))) {
            const int close = entry.indexOf(QLatin1Char(']'));
            if (close > 0) {
                e.host = entry.mid(1, close - 1);
                const QString rest = entry.mid(close + 1);
                if (rest.startsWith(QLatin1Char(':')))
                    colon = close + 1;
                else if (!rest.isEmpty())
                    e.port = -1; // something after the address that is no port
            }
        } else if (entry.count(QLatin1Char(':')) == 1) {
            colon = entry.indexOf(QLatin1Char(':'));
            e.host = entry.left(colon).trimmed();
        }
        if (colon >= 0) {
            bool ok = false;
            const int port = entry.mid(colon + 1).trimmed().toInt(&ok);
            // A port that is not a number or out of 1..65535 becomes -1, which open() refuses.
            e.port = ok && port >= 1 && port <= 65535 ? port : -1;
        }
        list << e;
    }
    return list;
}

QList<Endpoint> ConnectionParams::endpoints() const {
    if (!hosts.isEmpty())
        return hosts;
    return {Endpoint{host, port}};
}

int connectTimeoutSeconds(const ConnectionParams& params) {
    // Matches the header's rule: 3 seconds per server of a list, 10 with a single server.
    return params.hosts.size() > 1 ? 3 : 10;
}

Dialect dialectOf(Backend backend) {
    return backend == Backend::MySql ? Dialect::MySql : Dialect::Firebird;
}

int lockTimeoutSeconds() {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("TOLVEX_LOCK_TIMEOUT", &ok);
    // Unset, not a number, or zero and below all give 5.
    return ok && v > 0 ? v : 5;
}

QString ConnectionParams::describe() const {
    switch (backend) {
    case Backend::FirebirdEmbedded:
        return QStringLiteral("Firebird (lokal) ") + database;
    case Backend::FirebirdServer:
        return QStringLiteral("Firebird-Server ") + firebirdTarget(*this);
    case Backend::MySql: {
        // A single server uses host/port; a list shows each endpoint's own port, e.g. "MySQL
        // a:3306,b:3307/app".
        if (hosts.size() <= 1)
            return QStringLiteral("MySQL %1:%2/%3").arg(host).arg(port).arg(database);
        QStringList list;
        for (const Endpoint& e : hosts)
            list << QStringLiteral("%1:%2").arg(e.host).arg(e.port);
        return QStringLiteral("MySQL %1/%2").arg(list.join(QLatin1Char(',')), database);
    }
    }
    return {};
}

// The moved-from object keeps an empty name, so its destructor's close() does nothing.
Connection::Connection(Connection&& other) noexcept
    : m_name(std::exchange(other.m_name, QString())), m_params(std::move(other.m_params)),
      m_server(std::move(other.m_server)), m_lost(std::exchange(other.m_lost, false)),
      m_transactions(std::exchange(other.m_transactions, 0)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // Releases this object's own named handle before taking over the other's name.
        close();
        m_name = std::exchange(other.m_name, QString());
        m_params = std::move(other.m_params);
        m_server = std::move(other.m_server);
        m_lost = std::exchange(other.m_lost, false);
        m_transactions = std::exchange(other.m_transactions, 0);
    }
    return *this;
}

Connection::~Connection() {
    close();
}

Connection Connection::open(const ConnectionParams& params, const QString& connectionName) {
    // open() never creates the embedded file; createDatabase does.
    if (params.backend == Backend::FirebirdEmbedded && !QFileInfo::exists(params.database))
        throw DbError(kConnectStep, QStringLiteral("Datenbankdatei nicht gefunden: ") + params.database);
    const QList<Endpoint> servers = params.endpoints();
    // Any endpoint with port -1 is refused before a single connection attempt.
    if (std::any_of(servers.begin(), servers.end(), [](const Endpoint& e) { return e.port < 0; }))
        throw DbError(kConnectStep, QStringLiteral("Ungültige Portnummer"));
    Endpoint server;
    {
        QSqlDatabase db = addDatabase(params, connectionName);
        try {
            server = connectFirst(db, params);
        } catch (...) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw;
        }
    }
    // The Connection takes the name only after success, so a failed open leaves no registered name
    // behind.
    Connection c;
    c.m_name = connectionName;
    c.m_params = params;
    c.m_server = server;
    return c;
}

void Connection::reconnect() const {
    // The existing handle is reused under the same name, so handles and models on it stay valid;
    // m_lost stays set when connectFirst throws.
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.close();
    m_server = connectFirst(db, m_params);
    m_lost = false;
    qCInfo(lcDb).noquote() << "connected again:" << m_name << "to" << describeServer(m_server);
}

bool Connection::isOpen() const {
    return !m_name.isEmpty() && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const {
    // Never inside a transaction; a failed attempt is logged and swallowed, so the returned handle
    // stays closed and the caller's statement fails as a lost connection.
    if (m_lost && m_transactions == 0 && !m_name.isEmpty()) {
        try {
            reconnect();
        } catch (const DbError& e) {
            logHandled(e, "connecting again failed; the statement fails as a lost connection");
        }
    }
    return QSqlDatabase::database(m_name, false);
}

void Connection::close() {
    if (m_name.isEmpty())
        return;
    {
        // Scoped so the handle copy is gone before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
}

bool databaseExists(const ConnectionParams& params) {
    if (params.backend == Backend::FirebirdEmbedded)
        return QFileInfo::exists(params.database);
    // A unique name keeps the probe apart from other connections; the Connection is closed and
    // removed when the try block ends.
    const QString name = QStringLiteral("tolvex-probe-") + QUuid::createUuid().toString(QUuid::Id128);
    bool exists = false;
    try {
        Connection c = Connection::open(params, name);
        exists = true;
    } catch (const DbError&) {
        exists = false;
    }
    return exists;
}

void createDatabase(const ConnectionParams& params) {
    const QString step = QStringLiteral("Fehler beim Anlegen der Datenbank");
    if (params.backend == Backend::MySql) {
        // The schema name goes into the statement text, so only a plain identifier is accepted.
        if (!isPlainIdentifier(params.database))
            throw DbError(step, QStringLiteral("Ungültiger Datenbankname: ") + params.database,
                          ErrorKind::Refused);
        // Connects without a schema, since the schema to create does not exist yet.
        ConnectionParams server = params;
        server.database.clear();
        const QString name = QStringLiteral("tolvex-create-") + QUuid::createUuid().toString(QUuid::Id128);
        Connection c = Connection::open(server, name);
        QSqlQuery q(c.database());
        // The name was checked against a plain identifier above; it cannot be bound.
        const QString sql = QStringLiteral("CREATE DATABASE `%1` CHARACTER SET latin1 COLLATE latin1_bin")
                                .arg(params.database);
        if (!q.exec(sql)) {
            const DbError e(step, q.lastError().text(), classify(q.lastError(), Dialect::MySql),
                            q.lastError().nativeErrorCode(), sql);
            logFailure(e, q.lastError().driverText());
            throw e;
        }
        return;
    }
    prepareEmbeddedFirebird();
    if (params.backend == Backend::FirebirdEmbedded) {
        // Only the embedded file is checked here; a Firebird server reports an existing file
        // through firebird::createDatabase.
        if (QFileInfo::exists(params.database))
            throw DbError(step, QStringLiteral("Die Datenbank ist schon vorhanden: ") + params.database,
                          ErrorKind::Refused);
        // Creates the file's parent folders so the engine can write the new file.
        QDir().mkpath(QFileInfo(params.database).absolutePath());
    }
    firebird::CreateParams cp;
    if (params.backend == Backend::FirebirdServer) {
        cp.host = params.host;
        cp.port = params.port;
    }
    cp.path = params.database;
    cp.user = params.user.isEmpty() ? QStringLiteral("SYSDBA") : params.user;
    cp.password = params.password;
    QString error;
    if (!firebird::createDatabase(cp, &error)) {
        const DbError e(step, error, ErrorKind::Other);
        logFailure(e);
        throw e;
    }
}

void prepareEmbeddedFirebird() {
    // Process-wide flag: the body runs once, later calls return at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    firebird::registerDriver();
    // The driver is registered even when FIREBIRD is already set; only the configuration folder is
    // skipped.
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        return; // an administrator or the test runner chose the configuration
    // Classic mode so that several processes on this computer share the local files.
    QString root = QDir::tempPath() + QStringLiteral("/tolvex-firebird-") + QString::number(getuid());
    QDir().mkpath(root + QStringLiteral("/intl"));
    QFile conf(root + QStringLiteral("/firebird.conf"));
    // An existing configuration file is left as it is and never overwritten.
    if (!conf.exists() && conf.open(QIODevice::WriteOnly))
        conf.write("ServerMode = Classic\n");
    const QString intl = root + QStringLiteral("/intl/libfbintl.so");
    const QString systemIntl = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so");
    if (!QFileInfo::exists(intl) && QFileInfo::exists(systemIntl))
        QFile::copy(systemIntl, intl); // a real copy: the engine refuses a symbolic link
    const QString systemConf = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/fbintl.conf");
    if (!QFileInfo::exists(root + QStringLiteral("/intl/fbintl.conf")) && QFileInfo::exists(systemConf))
        QFile::copy(systemConf, root + QStringLiteral("/intl/fbintl.conf"));
    // Set last, once the folder holds what the engine reads from it.
    qputenv("FIREBIRD", QFile::encodeName(root));
}

} // namespace tolvex::db
