// What the soak supervisor and its workstations share: options and the database targets.
#pragma once

#include "db/connection.h"

#include <QHash>
#include <QList>
#include <QPair>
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

// The warehouse database and the private database of the soak installation. On MariaDB and
// on a Galera cluster "--host" may name several servers, "host:port,host:port,..."; lager then
// names the first of them.
struct Target {
    QString backendName; // embedded, fbserver, mysql, galera
    db::ConnectionParams lager;
    db::ConnectionParams privat;
    QList<QPair<QString, int>> hosts; // host and port of each server; at least one

    static Target fromArgs(const Args& a) {
        Target t;
        t.backendName = a.value(QStringLiteral("backend"), QStringLiteral("embedded"));
        t.lager.backend =
            t.backendName == QLatin1String("fbserver") ? db::Backend::FirebirdServer
            : t.backendName == QLatin1String("mysql") || t.backendName == QLatin1String("galera")
                ? db::Backend::MySql
                : db::Backend::FirebirdEmbedded;
        const int port = a.value(QStringLiteral("port"), QStringLiteral("0")).toInt();
        for (const QString& h : a.value(QStringLiteral("host")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int colon = h.lastIndexOf(QLatin1Char(':'));
            if (colon > 0)
                t.hosts.append({h.left(colon).trimmed(), h.mid(colon + 1).toInt()});
            else
                t.hosts.append({h.trimmed(), port});
        }
        if (t.hosts.isEmpty())
            t.hosts.append({QString(), port});
        t.lager.host = t.hosts.first().first;
        t.lager.port = t.hosts.first().second;
        t.lager.database = a.value(QStringLiteral("datenbank"));
        t.lager.user = a.value(QStringLiteral("benutzer"), QStringLiteral("SYSDBA"));
        t.lager.password = qEnvironmentVariable("TOLVEX_SOAK_PASSWORD");
        t.privat.backend = db::Backend::FirebirdEmbedded;
        t.privat.database = a.value(QStringLiteral("privat"));
        t.privat.user = QStringLiteral("SYSDBA");
        return t;
    }

    // The warehouse database on server i (counted from 0, wrapping round).
    db::ConnectionParams lagerOn(int i) const {
        db::ConnectionParams p = lager;
        const auto& h = hosts.at(i % hosts.size());
        p.host = h.first;
        p.port = h.second;
        return p;
    }

    // The host list again, starting with server `first` (a workstation's own node first).
    QString hostList(int first = 0) const {
        QStringList out;
        for (int i = 0; i < hosts.size(); ++i) {
            const auto& h = hosts.at((first + i) % hosts.size());
            out << (hosts.size() > 1 ? QStringLiteral("%1:%2").arg(h.first).arg(h.second) : h.first);
        }
        return out.join(QLatin1Char(','));
    }

    // The options that name this target again (for the workstations).
    QStringList toArgs(int firstHost = 0) const {
        return {QStringLiteral("--backend"),   backendName,
                QStringLiteral("--host"),      hostList(firstHost),
                QStringLiteral("--port"),      QString::number(lager.port),
                QStringLiteral("--datenbank"), lager.database,
                QStringLiteral("--benutzer"),  lager.user,
                QStringLiteral("--privat"),    privat.database};
    }
};

} // namespace tolvex::soak
