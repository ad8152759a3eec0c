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

#include <unistd.h>

#include "firebird/fbdriver.h"
#include "log.h"

namespace tolvex::db {

namespace {

const QString kConnectStep = QStringLiteral("Keine Verbindung zur Datenbank");

// Firebird connection string for isql and the client library: "path" or "host[/port]:path".
QString firebirdTarget(const ConnectionParams& p) {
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
        db.setHostName(p.host);
        if (p.port > 0)
            db.setPort(p.port);
        db.setDatabaseName(p.database);
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setConnectOptions(QStringLiteral("CLIENT_FOUND_ROWS=1;MYSQL_OPT_CONNECT_TIMEOUT=10"));
        return db;
    }
    prepareEmbeddedFirebird();
    QSqlDatabase db = QSqlDatabase::addDatabase(firebird::driverName(), name);
    if (p.backend == Backend::FirebirdServer) {
        db.setHostName(p.host);
        if (p.port > 0)
            db.setPort(p.port);
    }
    db.setDatabaseName(p.database);
    db.setUserName(p.user.isEmpty() ? QStringLiteral("SYSDBA") : p.user);
    db.setPassword(p.password);
    db.setConnectOptions(QStringLiteral("LockTimeout=%1").arg(lockTimeoutSeconds()));
    return db;
}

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

} // namespace

Dialect dialectOf(Backend backend) {
    return backend == Backend::MySql ? Dialect::MySql : Dialect::Firebird;
}

int lockTimeoutSeconds() {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("TOLVEX_LOCK_TIMEOUT", &ok);
    return ok && v > 0 ? v : 5;
}

QString ConnectionParams::describe() const {
    switch (backend) {
    case Backend::FirebirdEmbedded:
        return QStringLiteral("Firebird (lokal) ") + database;
    case Backend::FirebirdServer:
        return QStringLiteral("Firebird-Server ") + firebirdTarget(*this);
    case Backend::MySql:
        return QStringLiteral("MySQL %1:%2/%3").arg(host).arg(port).arg(database);
    }
    return {};
}

Connection::Connection(Connection&& other) noexcept
    : m_name(std::exchange(other.m_name, QString())), m_params(std::move(other.m_params)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        m_name = std::exchange(other.m_name, QString());
        m_params = std::move(other.m_params);
    }
    return *this;
}

Connection::~Connection() {
    close();
}

Connection Connection::open(const ConnectionParams& params, const QString& connectionName) {
    if (params.backend == Backend::FirebirdEmbedded && !QFileInfo::exists(params.database))
        throw DbError(kConnectStep, QStringLiteral("Datenbankdatei nicht gefunden: ") + params.database);
    if (params.port < 0)
        throw DbError(kConnectStep, QStringLiteral("Ungültige Portnummer"));
    {
        QSqlDatabase db = addDatabase(params, connectionName);
        if (!db.open()) {
            const QSqlError e = db.lastError();
            const QString user = db.userName();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            // the target and the user, never the password
            qCWarning(lcDb).noquote().nospace()
                << "connect failed: " << params.describe() << "; user \"" << user << "\"; driver \""
                << e.text().trimmed() << "\"; native code \"" << e.nativeErrorCode() << '"';
            throw DbError(kConnectStep, e.text(), ErrorKind::ConnectionLost, e.nativeErrorCode());
        }
        try {
            runSessionSetup(db, params);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw;
        }
    }
    Connection c;
    c.m_name = connectionName;
    c.m_params = params;
    return c;
}

bool Connection::isOpen() const {
    return !m_name.isEmpty() && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(m_name, false);
}

void Connection::close() {
    if (m_name.isEmpty())
        return;
    {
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
        if (!isPlainIdentifier(params.database))
            throw DbError(step, QStringLiteral("Ungültiger Datenbankname: ") + params.database,
                          ErrorKind::Refused);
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
        if (QFileInfo::exists(params.database))
            throw DbError(step, QStringLiteral("Die Datenbank ist schon vorhanden: ") + params.database,
                          ErrorKind::Refused);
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
    static bool done = false;
    if (done)
        return;
    done = true;
    firebird::registerDriver();
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        return; // an administrator or the test runner chose the configuration
    // Classic mode so that several processes on this computer share the local files.
    QString root = QDir::tempPath() + QStringLiteral("/tolvex-firebird-") + QString::number(getuid());
    QDir().mkpath(root + QStringLiteral("/intl"));
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (!conf.exists() && conf.open(QIODevice::WriteOnly))
        conf.write("ServerMode = Classic\n");
    const QString intl = root + QStringLiteral("/intl/libfbintl.so");
    const QString systemIntl = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so");
    if (!QFileInfo::exists(intl) && QFileInfo::exists(systemIntl))
        QFile::copy(systemIntl, intl); // a real copy: the engine refuses a symbolic link
    const QString systemConf = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/fbintl.conf");
    if (!QFileInfo::exists(root + QStringLiteral("/intl/fbintl.conf")) && QFileInfo::exists(systemConf))
        QFile::copy(systemConf, root + QStringLiteral("/intl/fbintl.conf"));
    qputenv("FIREBIRD", QFile::encodeName(root));
}

} // namespace tolvex::db
