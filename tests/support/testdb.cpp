/*
 * Builds throwaway database installations for tests, plus small helpers that run statements on
 * them. The TestInstallation constructor prepares the embedded Firebird engine once. It then sets
 * up four databases: the two private ones always as local embedded files, and the warehouse and
 * customer ones on the backend chosen by the environment. Each is created with its schema through
 * createWithSchema, and any failure is recorded in m_error rather than thrown. Firebird files are
 * copied from per-process templates held in function-static storage, while MySQL schemas are built
 * directly. The destructor drops the server-side databases, and sessions and extra connections are
 * opened from the stored parameters under fresh unique connection names.
 */
#include "testdb.h"

#include "app/demodata.h"
#include "db/query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QUuid>

#include <unistd.h>

namespace tolvex::test {

namespace {

// Returns the fallback both when the variable is unset and when it is set but empty, so an empty
// value never overrides a default.
QString env(const char* name, const char* fallback = "") {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

// Each step needs the one before it: the database must exist before it can be opened, and the
// tables must exist before demo data can be filled in.
void buildDatabase(const db::ConnectionParams& p, db::DatabaseKind kind, bool demo) {
    db::createDatabase(p);
    db::Connection c = db::Connection::open(p, uniqueName(QStringLiteral("setup")));
    db::createSchema(c, kind);
    if (demo)
        app::fillDemoData(c, kind);
}

// Firebird files of this machine (embedded, or on the local test server) are copied from a
// template made once per process: creating a database and its tables takes seconds, a copy
// of the detached file a few milliseconds.
void createWithSchema(const db::ConnectionParams& p, db::DatabaseKind kind, bool demo) {
    // MySQL schemas live inside the server and cannot be copied as files, so each one is built in
    // full every time.
    if (p.backend == db::Backend::MySql) {
        buildDatabase(p, kind, demo);
        return;
    }
    // Static, so the templates outlive every installation and are removed only when the process
    // ends.
    static QTemporaryDir templates;
    // One template per backend, kind and demo flag; for example, the server backend, a kind whose
    // value is 2, and demo data give the key "srv-2-1".
    const QString key =
        QStringLiteral("%1-%2-%3")
            .arg(p.backend == db::Backend::FirebirdServer ? QStringLiteral("srv") : QStringLiteral("emb"))
            .arg(int(kind))
            .arg(demo ? 1 : 0);
    // Maps each key to its template copy in the temporary folder; an entry is added only after a
    // build and copy have succeeded.
    static QHash<QString, QString> made;
    if (!made.contains(key)) {
        db::ConnectionParams t = p;
        // Server templates lie beside the server's databases, where the server may write.
        const QString folder = p.backend == db::Backend::FirebirdServer
                                   ? QFileInfo(p.database).absolutePath() + QStringLiteral("/../") +
                                         uniqueName(QStringLiteral("tpl"))
                                   : templates.path();
        QDir().mkpath(folder);
        t.database = QDir(folder).absoluteFilePath(key + QStringLiteral(".GDB"));
        buildDatabase(t, kind, demo);
        // The template ends up in this process's temporary folder under a ".copy" name; for the
        // server backend, the built file and its folder are removed afterwards so that only the
        // copy remains.
        const QString copy = templates.path() + QLatin1Char('/') + key + QStringLiteral(".copy");
        if (t.database != copy) {
            // QFile::copy does not overwrite an existing file, so a stale copy must be removed
            // first.
            QFile::remove(copy);
            if (!QFile::copy(t.database, copy))
                throw db::DbError(QStringLiteral("Testvorlage"),
                                  QStringLiteral("Kopie misslungen: ") + t.database);
            if (p.backend == db::Backend::FirebirdServer) {
                QFile::remove(t.database);
                QDir().rmdir(folder);
            }
        }
        made.insert(key, copy);
    }
    // The target folder, such as the Datenbk folder of a fresh installation, may not exist yet.
    QDir().mkpath(QFileInfo(p.database).absolutePath());
    if (!QFile::copy(made.value(key), p.database))
        throw db::DbError(QStringLiteral("Testvorlage"), QStringLiteral("Kopie misslungen: ") + p.database);
    // Sets exactly these four permissions on the new file: read and write for owner and group.
    QFile::setPermissions(p.database, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup);
}

// Only server-side databases are dropped; embedded files lie in the installation's temporary
// folder and go with it.
void dropServerDatabase(const db::ConnectionParams& p) {
    if (p.backend == db::Backend::MySql) {
        db::ConnectionParams server = p;
        // Connects to the server without naming a database, so the connection does not depend on
        // the one being dropped.
        server.database.clear();
        try {
            db::Connection c = db::Connection::open(server, uniqueName(QStringLiteral("drop")));
            QSqlQuery q(c.database());
            // The name goes into the statement as a backquoted identifier, since DROP DATABASE
            // takes no bound value for it.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(p.database));
        } catch (const db::DbError& e) {
            // a schema left behind does no harm: each test run uses names of its own
            qWarning("test database %s not dropped: %s", qPrintable(p.database), qPrintable(e.message()));
        }
    } else if (p.backend == db::Backend::FirebirdServer) {
        // The test server runs on this machine.
        QFile::remove(p.database);
        // rmdir removes only an empty folder, here the installation's own tag folder beside the
        // server's databases.
        QDir().rmdir(QFileInfo(p.database).absolutePath());
    }
}

} // namespace

// A UUID in Id128 form is 32 hex digits without braces; keeping the first 12 gives names such as
// "setup_3f2a9c0b71de".
QString uniqueName(const QString& prefix) {
    return prefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

db::Backend backendUnderTest() {
    // Any value other than "fbserver" or "mysql", including an unset variable, selects the
    // embedded backend.
    const QString b = qEnvironmentVariable("TOLVEX_TEST_BACKEND");
    if (b == QLatin1String("fbserver"))
        return db::Backend::FirebirdServer;
    if (b == QLatin1String("mysql"))
        return db::Backend::MySql;
    return db::Backend::FirebirdEmbedded;
}

QString backendName(db::Backend backend) {
    switch (backend) {
    case db::Backend::FirebirdEmbedded:
        return QStringLiteral("embedded");
    case db::Backend::FirebirdServer:
        return QStringLiteral("fbserver");
    case db::Backend::MySql:
        return QStringLiteral("mysql");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

void prepareFirebird() {
    // The guard makes every installation after the first in a process skip the configuration.
    static bool done = false;
    if (done)
        return;
    done = true;
    // An already-set FIREBIRD variable is kept, so a test run can supply its own configuration.
    if (!qEnvironmentVariableIsSet("FIREBIRD")) {
        // One configuration for all test processes of this user: Classic mode, shared locks.
        const QString root =
            QDir::tempPath() + QStringLiteral("/tolvex-test-firebird-") + QString::number(getuid());
        QDir().mkpath(root + QStringLiteral("/intl"));
        QFile conf(root + QStringLiteral("/firebird.conf"));
        // Written only when absent, so a configuration already in use by another process is left
        // untouched.
        if (!conf.exists() && conf.open(QIODevice::WriteOnly))
            conf.write("ServerMode = Classic\n");
        const QString lib = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/");
        // Copies the character-set library and its configuration into the intl folder, skipping
        // files already there; a failed copy is not reported.
        for (const char* f : {"libfbintl.so", "fbintl.conf"}) {
            const QString target = root + QStringLiteral("/intl/") + QLatin1String(f);
            if (!QFile::exists(target))
                QFile::copy(lib + QLatin1String(f), target);
        }
        // Must be set before prepareEmbeddedFirebird so that the engine reads this root.
        qputenv("FIREBIRD", QFile::encodeName(root));
    }
    db::prepareEmbeddedFirebird();
}

TestInstallation::TestInstallation(bool demo, db::Backend backend, bool productionNames)
    : m_backend(backend) {
    prepareFirebird();
    const QString dir = m_dir.path();
    // Lowercased because it becomes part of MySQL schema names and server folder names, for
    // example "t_3f2a9c0b71de".
    m_serverTag = uniqueName(QStringLiteral("t")).toLower();

    // All local databases lie in the Datenbk subfolder of the temporary folder, owned by the
    // embedded SYSDBA user; only the file name differs between them.
    auto local = [&](const QString& file) {
        db::ConnectionParams p;
        p.backend = db::Backend::FirebirdEmbedded;
        p.database = dir + QStringLiteral("/Datenbk/") + file;
        p.user = QStringLiteral("SYSDBA");
        return p;
    };
    m_privat = local(QStringLiteral("TOLLGPRV.GDB"));
    m_kundenPrivat = local(QStringLiteral("TOLKDPRV.GDB"));

    switch (backend) {
    case db::Backend::FirebirdEmbedded:
        m_lager = local(QStringLiteral("TOLVEXLG.GDB"));
        m_kunden = local(QStringLiteral("TOLVEXKD.GDB"));
        break;
    case db::Backend::FirebirdServer: {
        const QString host = env("TOLVEX_TEST_FB_HOST");
        const QString fbDir = env("TOLVEX_TEST_FB_DIR");
        // Missing server settings leave m_error set and skip creation entirely, so isValid()
        // returns false.
        if (host.isEmpty() || fbDir.isEmpty()) {
            m_error =
                QStringLiteral("TOLVEX_TEST_FB_HOST / TOLVEX_TEST_FB_DIR fehlen: der Firebird-Server des "
                               "Testlaufs ist nicht gestartet (scripts/test.sh startet ihn)");
            return;
        }
        for (auto* p : {&m_lager, &m_kunden}) {
            p->backend = db::Backend::FirebirdServer;
            p->host = host;
            // Defaults to 0 when unset; tollginiLines then leaves the port out.
            p->port = env("TOLVEX_TEST_FB_PORT", "0").toInt();
            p->user = env("TOLVEX_TEST_FB_USER", "SYSDBA");
            p->password = env("TOLVEX_TEST_FB_PASSWORD", "plumwheat");
        }
        // Each installation in a folder of its own: the customer database lies beside the
        // warehouse database under its own name, as the program expects.
        const QString folder = fbDir + QLatin1Char('/') + m_serverTag;
        QDir().mkpath(folder);
        m_lager.database = folder + QStringLiteral("/TOLVEXLG.GDB");
        m_kunden.database = folder + QStringLiteral("/TOLVEXKD.GDB");
        break;
    }
    case db::Backend::MySql: {
        const QString host = env("TOLVEX_TEST_MYSQL_HOST");
        if (host.isEmpty()) {
            m_error =
                QStringLiteral("TOLVEX_TEST_MYSQL_HOST fehlt: der MariaDB-Server des Testlaufs ist nicht "
                               "gestartet (scripts/test.sh startet ihn)");
            return;
        }
        for (auto* p : {&m_lager, &m_kunden}) {
            p->backend = db::Backend::MySql;
            p->host = host;
            p->port = env("TOLVEX_TEST_MYSQL_PORT", "3306").toInt();
            p->user = env("TOLVEX_TEST_MYSQL_USER", "tolvex");
            p->password = env("TOLVEX_TEST_MYSQL_PASSWORD");
        }
        // Production names are fixed, so existing schemas with those names are dropped first;
        // otherwise, names built from the tag keep runs apart.
        m_lager.database = productionNames ? QStringLiteral("Tolvexlg") : m_serverTag + QStringLiteral("_lg");
        m_kunden.database =
            productionNames ? QStringLiteral("Tolvexkd") : m_serverTag + QStringLiteral("_kd");
        if (productionNames) {
            dropServerDatabase(m_lager);
            dropServerDatabase(m_kunden);
        }
        break;
    }
    }

    // The first failure stops the remaining creations, and the message names the backend, for
    // example "Testdatenbanken (mysql): …".
    try {
        createWithSchema(m_lager, db::DatabaseKind::Lager, demo);
        createWithSchema(m_privat, db::DatabaseKind::LagerPrivat, demo);
        createWithSchema(m_kunden, db::DatabaseKind::Kunden, demo);
        createWithSchema(m_kundenPrivat, db::DatabaseKind::KundenPrivat, demo);
    } catch (const db::DbError& e) {
        m_error = QStringLiteral("Testdatenbanken (%1): %2").arg(backendName(backend), e.message());
    }
}

// Also runs after a failed constructor, so it may target databases that were never created; MySQL
// uses IF EXISTS, and removing a missing file simply fails.
TestInstallation::~TestInstallation() {
    dropServerDatabase(m_lager);
    dropServerDatabase(m_kunden);
}

std::unique_ptr<app::Session> TestInstallation::openSession() const {
    return app::Session::open(m_lager, m_privat, uniqueName(QStringLiteral("s")) + QLatin1Char('_'));
}

std::unique_ptr<app::Session> TestInstallation::openCustomerSession() const {
    const QString prefix = uniqueName(QStringLiteral("s")) + QLatin1Char('_');
    std::unique_ptr<app::Session> s = app::Session::open(m_lager, m_privat, prefix);
    // The customer module is given the same prefix as the session it joins.
    s->openCustomerModule(m_kunden, m_kundenPrivat, m_lager, prefix);
    return s;
}

db::Connection TestInstallation::openLager(const QString& tag) const {
    // An empty tag falls back to "lager", giving names such as "lager_3f2a9c0b71de".
    return db::Connection::open(m_lager, uniqueName(tag.isEmpty() ? QStringLiteral("lager") : tag));
}

QStringList TestInstallation::tollginiLines() const {
    switch (m_backend) {
    case db::Backend::FirebirdEmbedded:
        return {QStringLiteral("LOKAL/U")};
    case db::Backend::FirebirdServer:
        // The port is appended only when positive, as in "dbhost/3050"; with port 0, only the host
        // is written.
        return {m_lager.host + (m_lager.port > 0 ? QStringLiteral("/%1").arg(m_lager.port) : QString()),
                m_lager.database, m_lager.user, m_lager.password};
    case db::Backend::MySql:
        return {QStringLiteral("MYSQL"), m_lager.host, m_lager.user, m_lager.password,
                QString::number(m_lager.port)};
    }
    return {};
}

namespace {

db::Query& run(db::Query& q, const QString& statement, const QVariantList& params) {
    // Without values, the statement runs directly and is never prepared.
    if (params.isEmpty())
        return q.exec(statement);
    q.prepare(statement);
    for (int i = 0; i < params.size(); ++i)
        q.bind(QStringLiteral("P%1").arg(i + 1), params.at(i));
    return q.exec();
}

} // namespace

void sql(const db::Connection& c, const QString& statement, const QVariantList& params) {
    // Each call uses a query of its own, released when the function returns.
    db::Query q(c, QStringLiteral("test"));
    run(q, statement, params);
}

QVariant scalar(const db::Connection& c, const QString& statement, const QVariantList& params) {
    db::Query q(c, QStringLiteral("test"));
    return run(q, statement, params).scalar();
}

} // namespace tolvex::test
