// What the soak supervisor and its workstations share: options and the database targets.
#pragma once

#include "db/connection.h"

#include <QHash>
#include <QStringList>

namespace tolvex::soak {

// "--name value" pairs; a name may be given more than once.
class Args {
public:
    explicit Args(const QStringList& arguments) {
        for (int i = 1; i + 1 < arguments.size(); i += 2)
            if (arguments.at(i).startsWith(QLatin1String("--")))
                m_values[arguments.at(i).mid(2)].append(arguments.at(i + 1));
    }
    QString value(const QString& name, const QString& fallback = {}) const {
        const QStringList v = m_values.value(name);
        return v.isEmpty() ? fallback : v.last();
    }
    QStringList values(const QString& name) const { return m_values.value(name); }
    bool has(const QString& name) const { return m_values.contains(name); }

private:
    QHash<QString, QStringList> m_values;
};

// The warehouse database and the private database of the soak installation.
struct Target {
    QString backendName; // embedded, fbserver, mysql
    db::ConnectionParams lager;
    db::ConnectionParams privat;

    static Target fromArgs(const Args& a) {
        Target t;
        t.backendName = a.value(QStringLiteral("backend"), QStringLiteral("embedded"));
        t.lager.backend = t.backendName == QLatin1String("fbserver") ? db::Backend::FirebirdServer
                          : t.backendName == QLatin1String("mysql")  ? db::Backend::MySql
                                                                     : db::Backend::FirebirdEmbedded;
        t.lager.host = a.value(QStringLiteral("host"));
        t.lager.port = a.value(QStringLiteral("port"), QStringLiteral("0")).toInt();
        t.lager.database = a.value(QStringLiteral("datenbank"));
        t.lager.user = a.value(QStringLiteral("benutzer"), QStringLiteral("SYSDBA"));
        t.lager.password = qEnvironmentVariable("TOLVEX_SOAK_PASSWORD");
        t.privat.backend = db::Backend::FirebirdEmbedded;
        t.privat.database = a.value(QStringLiteral("privat"));
        t.privat.user = QStringLiteral("SYSDBA");
        return t;
    }

    // The options that name this target again (for the workstations).
    QStringList toArgs() const {
        return {QStringLiteral("--backend"),   backendName,
                QStringLiteral("--host"),      lager.host.isEmpty() ? QStringLiteral("") : lager.host,
                QStringLiteral("--port"),      QString::number(lager.port),
                QStringLiteral("--datenbank"), lager.database,
                QStringLiteral("--benutzer"),  lager.user,
                QStringLiteral("--privat"),    privat.database};
    }
};

} // namespace tolvex::soak
