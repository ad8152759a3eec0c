/*
 * Sets up a new installation in two passes. First it makes sure a start configuration can be read,
 * writing a default Tollgini.txt when none is found, and plans the four databases from it. Before
 * creating anything it checks every planned target, so an existing database or a bad port stops
 * the run with nothing created. Each database is then created, opened under its own connection
 * name, given its schema and, with the demo option, filled. Database errors are rethrown as
 * InitError naming the target.
 */
#include "initdb.h"

#include "db/connection.h"
#include "db/schema.h"
#include "demodata.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

namespace tolvex::app {

namespace {

struct Planned {
    Target target;
    db::DatabaseKind kind;
    db::ConnectionParams params;
};

} // namespace

QStringList initialiseInstallation(const InitOptions& options) {
    auto say = [&](const QString& line) {
        if (options.progress)
            options.progress(line);
    };

    ConfigResult read = readStartConfig(options.folders);
    if (!read.config) {
        const QString path = options.folders.program + QStringLiteral("/Tollgini.txt");
        QSaveFile f(path);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves no partial file.
        if (!f.open(QIODevice::WriteOnly) || f.write("LOKAL/U\r\n") < 0 || !f.commit())
            throw InitError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(path));
        say(QStringLiteral("Tollgini.txt angelegt: ") + path);
        // Read again so that the freshly written file goes through the same parsing as an existing
        // one.
        read = readStartConfig(options.folders);
        if (!read.config)
            throw InitError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
    } else {
        say(QStringLiteral("Tollgini.txt gefunden: ") + read.usedPath);
    }
    const StartConfig& config = *read.config;
    // These modes need the shared data folder, so an empty path is refused before anything is
    // created.
    if ((config.mode() == Mode::LokalC || config.mode() == Mode::MySql ||
         config.mode() == Mode::FirebirdServer) &&
        options.folders.shared.isEmpty())
        throw InitError(QStringLiteral("Der gemeinsame Datenordner kann nicht angelegt werden."));

    const QList<Planned> plan = {
        {Target::Lager, db::DatabaseKind::Lager, connectionTarget(config, options.folders, Target::Lager)},
        {Target::Privat, db::DatabaseKind::LagerPrivat,
         connectionTarget(config, options.folders, Target::Privat)},
        {Target::KundeMain, db::DatabaseKind::Kunden,
         connectionTarget(config, options.folders, Target::KundeMain)},
        {Target::KundePrivat, db::DatabaseKind::KundenPrivat,
         connectionTarget(config, options.folders, Target::KundePrivat)},
    };
    for (const Planned& p : plan) {
        if (p.params.port < 0)
            throw InitError(QStringLiteral("Die Portnummer in Tollgini.txt ist ungültig."));
        if (db::databaseExists(p.params))
            throw InitError(
                QStringLiteral("Die Datenbank %1 ist schon vorhanden - sie wird nicht überschrieben.")
                    .arg(p.params.describe()));
    }

    QStringList created;
    for (const Planned& p : plan) {
        try {
            db::createDatabase(p.params);
            // A fresh UUID gives each opened connection a name of its own, so no connection name
            // is ever reused.
            const QString name = QStringLiteral("tolvex-init-") + QUuid::createUuid().toString(QUuid::Id128);
            db::Connection c = db::Connection::open(p.params, name);
            db::createSchema(c, p.kind);
            if (options.demo)
                fillDemoData(c, p.kind);
        } catch (const db::DbError& e) {
            throw InitError(QStringLiteral("Die Datenbank %1 konnte nicht angelegt werden:\n%2")
                                .arg(p.params.describe(), e.message()));
        }
        created << p.params.describe();
        say(QStringLiteral("Datenbank angelegt: ") + p.params.describe());
    }
    return created;
}

} // namespace tolvex::app
