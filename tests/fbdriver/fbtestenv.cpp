/*
 * Prepares and opens Firebird databases for the driver tests and reports failures as text, where
 * an empty string means success. prepareEmbeddedRoot builds a private engine root under the given
 * directory, with a config file, the intl library and a lock directory, and exports FIREBIRD and
 * FIREBIRD_LOCK so the in-process engine uses them; it belongs before any connection.
 * serverFromEnvironment fills a Target only when a host variable is set. open registers the TVFB
 * driver, replaces any connection of the same name and leaves open errors to the caller; execAll
 * stops at the first failing statement.
 */
#include "fbtestenv.h"

#include "db/firebird/fbdriver.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace fbtest {

QString prepareEmbeddedRoot(const QString& dir) {
    const QString root = dir + QStringLiteral("/fbroot");
    if (!QDir().mkpath(root + QStringLiteral("/intl")) || !QDir().mkpath(dir + QStringLiteral("/fblock")))
        return QStringLiteral("cannot create %1").arg(root);
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return conf.errorString();
    conf.write("ServerMode = Classic\n");
    conf.close();
    // a real copy: the engine refuses a symbolic link here
    const QString intl = root + QStringLiteral("/intl/libfbintl.so");
    // An existing copy is kept, so a second call on the same directory still succeeds.
    if (!QFile::exists(intl) &&
        !QFile::copy(QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/intl/libfbintl.so"), intl))
        return QStringLiteral("cannot copy libfbintl.so");
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir + QStringLiteral("/fblock")));
    return {};
}

bool serverFromEnvironment(Target* base) {
    const QString host = qEnvironmentVariable("TOLVEX_TEST_FB_HOST");
    if (host.isEmpty())
        return false;
    base->host = host;
    // An unset or non-numeric value gives 0, which open leaves unset.
    base->port = qEnvironmentVariableIntValue("TOLVEX_TEST_FB_PORT");
    base->path = qEnvironmentVariable("TOLVEX_TEST_FB_DIR");
    base->password = qEnvironmentVariable("TOLVEX_TEST_FB_PASSWORD", QStringLiteral("plumwheat"));
    return true;
}

QSqlDatabase open(const Target& t, const QString& name, const QString& options) {
    tolvex::db::firebird::registerDriver();
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(tolvex::db::firebird::driverName(), name);
    db.setHostName(t.host);
    if (t.port > 0)
        db.setPort(t.port);
    db.setDatabaseName(t.path);
    db.setUserName(t.user);
    db.setPassword(t.password);
    db.setConnectOptions(options);
    db.open();
    return db;
}

QString execAll(QSqlDatabase db, const QStringList& statements) {
    QSqlQuery q(db);
    for (const QString& s : statements) {
        if (!q.exec(s))
            return s + QStringLiteral(": ") + q.lastError().text();
    }
    return {};
}

} // namespace fbtest
