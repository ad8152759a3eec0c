// The soak run: K workstation processes book on a shared set of hot articles for a fixed time
// while this supervisor kills one of them with SIGKILL at random moments and starts it again.
// Afterwards it checks the database:
//   - the database check (all kinds, each location row against its movements) finds nothing;
//   - every booking a workstation reported as committed is in its journal exactly once;
//   - no booking reported as failed or refused left a row (journals, serial tables);
//   - no marker is in the database that no workstation started.
// Prints the settings that make a commit durable on the server, bookings per second, retries,
// failures, kills survived and the findings, and a line
//   SOAK;<backend>;<seconds>;<booked>;<per_s>;<retries>;<failed>;<refused>;<kills>;<lost>;
//        <duplicates>;<traces>;<unknown>;<inconsistencies>;<server_kills>;<connections_lost>;
//        <uncertain>;<uncertain_booked>
// Exit code 0 when nothing was lost, doubled, left behind or inconsistent.
//
//   soak_supervisor --backend B --host H --port P --datenbank D --benutzer U --privat FILE
//                   [--arbeitsplaetze 8] [--sekunden 30] [--kill-min-ms 500] [--kill-max-ms 3000]
//                   [--heiss 12] [--protokolle DIR] [--seed N] [--nur-pruefen 1]
//                   [--server-kills N --server-skript SCRIPT] [--server-pause-max-ms 1000]
// With --nur-pruefen only the checks run, on the protocols an earlier run left in DIR.
//
// With --server-kills the database server itself is killed N times, spread over the first four
// fifths of the run: "bash SCRIPT kill <node>" (SIGKILL), a pause of up to --server-pause-max-ms,
// then "bash SCRIPT restart <node>", which returns when the server answers again (a cluster
// node: when it is synced again). The next kill waits for that. <node> counts 1, 2, ... round
// the servers of --host ("host:port,..." names the nodes of a cluster; each workstation gets
// the list starting with its own node, workstation w with node w mod nodes).
// A workstation that loses its connection reports the booking in flight as uncertain (UNK) and
// connects again; uncertain bookings may be in the database once or not at all.
// The password comes from TOLVEX_SOAK_PASSWORD; soak_workstation lies beside this program.
#include "soakcommon.h"

#include "analysis/consistency.h"
#include "db/dialect.h"
#include "db/firebird/maintenance.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/types.h>

using namespace tolvex;

namespace {

const QString kStep = QStringLiteral("Dauertest");

void say(const QString& s) {
    std::printf("%s\n", qPrintable(s));
    std::fflush(stdout);
}

QStringList column(const db::Connection& c, const QString& sql) {
    db::Query q(c, kStep);
    q.exec(sql);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

struct Outcome {
    QChar kind;
    enum { Started, Committed, Failed, Refused, Uncertain } state = Started;
    int retries = 0;
};

// The first server of the target that answers (several rounds, up to two minutes).
db::Connection openAny(const soak::Target& target) {
    for (int round = 0;; ++round) {
        for (int i = 0; i < target.hosts.size(); ++i) {
            try {
                return db::Connection::open(target.lagerOn(i), QStringLiteral("soak%1").arg(round));
            } catch (const db::DbError& e) {
                if (round >= 600 && i + 1 == target.hosts.size())
                    throw;
            }
        }
        QThread::msleep(200);
    }
}

// What makes a commit durable on the server, as it is set.
QString durability(const db::Connection& c) {
    if (c.dialect() == db::Dialect::Firebird)
        return QStringLiteral("Forced Writes: %1")
            .arg(db::firebird::forcedWrites(c, kStep) ? QStringLiteral("an") : QStringLiteral("aus"));
    db::Query q(c, kStep);
    q.exec(QStringLiteral("SELECT @@innodb_flush_log_at_trx_commit, @@log_bin, @@sync_binlog, @@wsrep_on"));
    q.next();
    return QStringLiteral("innodb_flush_log_at_trx_commit=%1, Binärlog %2 (sync_binlog=%3), wsrep %4")
        .arg(q.value(0).toString(), q.value(1).toInt() ? QStringLiteral("an") : QStringLiteral("aus"),
             q.value(2).toString(), q.value(3).toInt() ? QStringLiteral("an") : QStringLiteral("aus"));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    soak::Args args(app.arguments());
    const soak::Target target = soak::Target::fromArgs(args);
    const int workstations =
        std::max(1, args.value(QStringLiteral("arbeitsplaetze"), QStringLiteral("8")).toInt());
    const int seconds = std::max(1, args.value(QStringLiteral("sekunden"), QStringLiteral("30")).toInt());
    const int killMin = args.value(QStringLiteral("kill-min-ms"), QStringLiteral("500")).toInt();
    const int killMax =
        std::max(killMin + 1, args.value(QStringLiteral("kill-max-ms"), QStringLiteral("3000")).toInt());
    const int hot = std::max(1, args.value(QStringLiteral("heiss"), QStringLiteral("12")).toInt());
    QRandomGenerator random(
        args.value(QStringLiteral("seed"), QString::number(QDateTime::currentSecsSinceEpoch())).toUInt());
    QTemporaryDir tempLogs;
    const QString logDir = args.value(QStringLiteral("protokolle"), tempLogs.path());
    QDir().mkpath(logDir);
    const QString workstationProgram =
        QCoreApplication::applicationDirPath() + QStringLiteral("/soak_workstation");

    const int serverKills = args.value(QStringLiteral("server-kills"), QStringLiteral("0")).toInt();
    const QString serverScript = args.value(QStringLiteral("server-skript"));
    const int serverPauseMax =
        std::max(1, args.value(QStringLiteral("server-pause-max-ms"), QStringLiteral("1000")).toInt());
    if (serverKills > 0 && serverScript.isEmpty()) {
        say(QStringLiteral("--server-kills braucht --server-skript"));
        return 2;
    }
    const int nodes = int(target.hosts.size());

    db::prepareEmbeddedFirebird();
    db::Connection lager;
    QString settings;
    try {
        lager = db::Connection::open(target.lager, QStringLiteral("soak"));
        settings = durability(lager);
    } catch (const db::DbError& e) {
        say(QStringLiteral("Keine Verbindung: ") + e.message());
        return 2;
    }
    const db::Dialect d = lager.dialect();

    // The hot articles, tracked articles, and the locations the bookings use.
    const QStringList artikel = column(
        lager,
        db::dialect::firstRows(d,
                               QStringLiteral("SELECT ARTIKELNUMMER FROM Stammdaten WHERE FREIFELD1 IS NULL "
                                              "ORDER BY ARTIKELNUMMER"),
                               hot));
    const QStringList serien = column(
        lager,
        db::dialect::firstRows(d,
                               QStringLiteral("SELECT ARTIKELNUMMER FROM Stammdaten WHERE FREIFELD1 IN "
                                              "('Charge', 'Seriennummer') ORDER BY ARTIKELNUMMER"),
                               std::max(1, hot / 4)));
    QStringList orte;
    {
        db::Query q(lager, kStep);
        q.exec(db::dialect::firstRows(
            d, QStringLiteral("SELECT LAGER, LAGERORT FROM Lager WHERE LAGER <> 99 ORDER BY LAGER, LAGERORT"),
            6));
        while (q.next())
            orte << QStringLiteral("%1 | %2").arg(q.value(0).toInt()).arg(q.value(1).toString());
    }
    if (artikel.isEmpty() || orte.size() < 2) {
        say(QStringLiteral(
            "Die Datenbank hat zu wenig Artikel oder Lagerorte (zuerst tolvex-cli demo-gross)"));
        return 2;
    }
    say(QStringLiteral(
            "Dauertest %1: %2 Arbeitsplätze, %3 s, %4 heiße Artikel, %5 mit Serien-/Chargennummern, "
            "%6 Lagerorte, Kill alle %7-%8 ms")
            .arg(target.backendName)
            .arg(workstations)
            .arg(seconds)
            .arg(artikel.size())
            .arg(serien.size())
            .arg(orte.size())
            .arg(killMin)
            .arg(killMax));
    say(QStringLiteral("Server: %1 (%2 Knoten); %3; Server-Kills: %4")
            .arg(target.hostList())
            .arg(nodes)
            .arg(settings)
            .arg(serverKills));

    // --nur-pruefen: only the checks, on the protocols of an earlier run.
    const bool checkOnly = args.has(QStringLiteral("nur-pruefen"));
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const qint64 end = start + qint64(seconds) * 1000;
    std::vector<std::unique_ptr<QProcess>> procs;
    procs.resize(std::size_t(workstations));
    std::vector<int> generation(size_t(workstations), 0);
    auto launch = [&](int w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList a = target.toArgs(w % nodes);
        a << QStringLiteral("--nr") << QString::number(w) << QStringLiteral("--generation")
          << QString::number(generation[size_t(w)]) << QStringLiteral("--seed")
          << QString::number(random.generate()) << QStringLiteral("--bis") << QString::number(end)
          << QStringLiteral("--protokoll") << logDir + QStringLiteral("/ws%1.log").arg(w)
          << QStringLiteral("--artikel") << artikel.join(QLatin1Char(',')) << QStringLiteral("--serien")
          << serien.join(QLatin1Char(','));
        for (const QString& o : orte)
            a << QStringLiteral("--ort") << o;
        p->start(workstationProgram, a);
        p->waitForStarted();
        procs[size_t(w)] = std::move(p);
    };
    if (!checkOnly)
        for (int w = 0; w < workstations; ++w)
            launch(w);

    // The moments of the server kills: one in each of N equal slots of the first four fifths.
    std::vector<qint64> serverKillAt;
    for (int i = 0; i < serverKills; ++i) {
        const qint64 slot = qint64(seconds) * 800 / serverKills;
        serverKillAt.push_back(start + i * slot + slot / 4 +
                               random.bounded(qint64(1), std::max<qint64>(2, slot / 2)));
    }
    int kills = 0;
    int restartsFailed = 0;
    int serverKillsDone = 0;
    int serverRestartsFailed = 0;
    std::unique_ptr<QProcess> serverRestart;
    qint64 restartAt = -1;
    int downNode = 0;
    auto startServerAgain = [&] {
        serverRestart = std::make_unique<QProcess>();
        serverRestart->setProcessChannelMode(QProcess::ForwardedChannels);
        serverRestart->start(QStringLiteral("bash"),
                             {serverScript, QStringLiteral("restart"), QString::number(downNode)});
        restartAt = -1;
    };
    auto serverBack = [&](int waitMs) {
        if (!serverRestart || !serverRestart->waitForFinished(waitMs))
            return false;
        if (serverRestart->exitStatus() != QProcess::NormalExit || serverRestart->exitCode() != 0) {
            ++serverRestartsFailed;
            say(QStringLiteral("Neustart des Servers (Knoten %1) misslungen").arg(downNode));
        }
        serverRestart.reset();
        return true;
    };
    qint64 nextKill = start + killMin + random.bounded(killMax - killMin);
    while (!checkOnly) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now >= end - 200)
            break;
        if (serverRestart)
            serverBack(1);
        if (restartAt >= 0 && now >= restartAt)
            startServerAgain();
        if (serverKillsDone < serverKills && !serverRestart && restartAt < 0 &&
            now >= serverKillAt[size_t(serverKillsDone)]) {
            downNode = serverKillsDone % nodes + 1;
            if (QProcess::execute(QStringLiteral("bash"),
                                  {serverScript, QStringLiteral("kill"), QString::number(downNode)}) == 0) {
                ++serverKillsDone;
                restartAt = now + random.bounded(serverPauseMax);
            } else {
                ++serverRestartsFailed;
                serverKillAt.resize(size_t(serverKillsDone)); // no further kills
            }
        }
        if (now >= nextKill) {
            const int w = random.bounded(workstations);
            QProcess* p = procs[size_t(w)].get();
            if (p->state() == QProcess::Running) {
                ::kill(pid_t(p->processId()), SIGKILL);
                p->waitForFinished(10000);
                ++kills;
            }
            ++generation[size_t(w)];
            launch(w);
            if (procs[size_t(w)]->state() != QProcess::Running)
                ++restartsFailed;
            nextKill = QDateTime::currentMSecsSinceEpoch() + killMin + random.bounded(killMax - killMin);
        }
        QThread::msleep(10);
    }
    // the server must be back before the workstations can finish and the checks can run
    if (restartAt >= 0)
        startServerAgain();
    if (serverRestart && !serverBack(300000)) {
        ++serverRestartsFailed;
        say(QStringLiteral("Der Server ist nach 5 Minuten nicht wieder da"));
    }
    // a workstation still running two minutes after the end hangs: one deadline for all of them
    const qint64 deadline = std::max(end, QDateTime::currentMSecsSinceEpoch()) + 120000;
    int hung = 0;
    for (auto& p : procs) {
        if (p &&
            !p->waitForFinished(int(std::max<qint64>(0, deadline - QDateTime::currentMSecsSinceEpoch())))) {
            ::kill(pid_t(p->processId()), SIGKILL);
            p->waitForFinished(10000);
            ++hung;
        }
    }
    if (hung > 0)
        say(QStringLiteral("Arbeitsplätze, die zwei Minuten nach dem Ende noch liefen (abgeschossen): %1")
                .arg(hung));
    const double elapsed = std::max(0.001, (QDateTime::currentMSecsSinceEpoch() - start) / 1000.0);

    // What the workstations reported.
    QHash<QString, Outcome> outcome;
    qint64 connectionsLost = 0, reconnectMsMax = 0;
    const QStringList logs = QDir(logDir).entryList({QStringLiteral("ws*.log")}, QDir::Files);
    for (const QString& log : logs) {
        QFile f(logDir + QLatin1Char('/') + log);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QStringList parts = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(' '));
            if (parts.size() < 3)
                continue; // a line cut by the kill
            if (parts.at(0) == QLatin1String("CONN")) {
                if (parts.at(2) == QLatin1String("weg"))
                    ++connectionsLost;
                else
                    reconnectMsMax = std::max(reconnectMsMax, parts.value(3).toLongLong());
                continue;
            }
            Outcome& o = outcome[parts.at(1)];
            o.kind = parts.at(2).at(0);
            if (parts.at(0) == QLatin1String("OK")) {
                o.state = Outcome::Committed;
                o.retries = parts.value(3).toInt();
            } else if (parts.at(0) == QLatin1String("FAIL")) {
                o.state = Outcome::Failed;
            } else if (parts.at(0) == QLatin1String("REF")) {
                o.state = Outcome::Refused;
            } else if (parts.at(0) == QLatin1String("UNK")) {
                o.state = Outcome::Uncertain;
            }
        }
    }

    // The checks read on a server that is surely up; on a cluster they wait until the node has
    // applied everything the others committed.
    try {
        lager.close();
        lager = openAny(target);
        if (target.backendName == QLatin1String("galera")) {
            db::Query q(lager, kStep);
            q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        }
    } catch (const db::DbError& e) {
        say(QStringLiteral("Keine Verbindung für die Prüfung: ") + e.message());
        return 2;
    }

    // What the database holds: journal rows and serial rows per marker.
    QHash<QString, int> journal; // marker -> rows in the journal of its kind
    QHash<QString, int> traces;  // marker -> rows anywhere
    auto count = [&](const QString& table, const QString& col, QHash<QString, int>* into) {
        db::Query q(lager, kStep);
        q.prepare(
            QStringLiteral("SELECT %1, COUNT(*) FROM %2 WHERE %1 LIKE :P1 GROUP BY %1").arg(col, table));
        q.bind(QStringLiteral("P1"), QStringLiteral("SK%")).exec();
        while (q.next()) {
            const int n = q.value(1).toInt();
            traces[q.value(0).toString()] += n;
            if (into)
                (*into)[table.left(1) + q.value(0).toString()] += n;
        }
    };
    count(QStringLiteral("Eingang"), QStringLiteral("BEMERKUNG10"), &journal);
    count(QStringLiteral("Ausgang"), QStringLiteral("BEMERKUNG10"), &journal);
    count(QStringLiteral("Umbuch"), QStringLiteral("BEMERKUNG10"), &journal);
    count(QStringLiteral("Seriennummern"), QStringLiteral("E_BEMERKUNG10"), nullptr);
    count(QStringLiteral("Seriennummern_alt"), QStringLiteral("A_BEMERKUNG10"), nullptr);

    qint64 booked = 0, failed = 0, refused = 0, inFlight = 0, retries = 0;
    qint64 lost = 0, duplicates = 0, leftTraces = 0, unknown = 0;
    qint64 uncertain = 0, uncertainBooked = 0;
    QStringList examples;
    for (auto it = outcome.begin(); it != outcome.end(); ++it) {
        const QString& m = it.key();
        const Outcome& o = it.value();
        const int rows = journal.value(QString(o.kind) + m);
        switch (o.state) {
        case Outcome::Committed:
            ++booked;
            retries += o.retries;
            if (rows == 0) {
                ++lost;
                examples << QStringLiteral("verloren: ") + m;
            } else if (rows > 1) {
                ++duplicates;
                examples << QStringLiteral("doppelt: ") + m;
            }
            break;
        case Outcome::Failed:
        case Outcome::Refused:
            (o.state == Outcome::Failed ? failed : refused)++;
            if (traces.value(m) > 0) {
                ++leftTraces;
                examples << QStringLiteral("Spur einer nicht gebuchten Buchung: ") + m;
            }
            break;
        case Outcome::Uncertain:
            ++uncertain;
            if (rows == 1)
                ++uncertainBooked;
            [[fallthrough]];
        case Outcome::Started:
            if (o.state == Outcome::Started)
                ++inFlight; // killed in the middle: committed or not, but at most once
            if (rows > 1) {
                ++duplicates;
                examples << QStringLiteral("doppelt: ") + m;
            }
            break;
        }
    }
    for (auto it = traces.begin(); it != traces.end(); ++it)
        if (!outcome.contains(it.key())) {
            ++unknown;
            examples << QStringLiteral("unbekannt: ") + it.key();
        }

    analysis::ConsistencyOptions co;
    co.lagerortBewegungen = true;
    co.maxListed = 20;
    analysis::ConsistencyReport report;
    try {
        report = analysis::checkConsistency(lager, {}, co);
    } catch (const db::DbError& e) {
        say(QStringLiteral("Prüfung fehlgeschlagen: ") + e.message());
        return 2;
    }

    say(QStringLiteral("Gebucht (bestätigt): %1 in %2 s = %3 Buchungen/s")
            .arg(booked)
            .arg(elapsed, 0, 'f', 1)
            .arg(booked / elapsed, 0, 'f', 1));
    say(QStringLiteral("Wiederholungen: %1; Fehlermeldungen an den Benutzer: %2; abgewiesen (Prüfung, nichts "
                       "geschrieben): %3")
            .arg(retries)
            .arg(failed)
            .arg(refused));
    say(QStringLiteral(
            "Kills überstanden: %1 (Neustart misslungen: %2); beim Kill unterbrochene Buchungen: %3")
            .arg(kills)
            .arg(restartsFailed)
            .arg(inFlight));
    if (serverKills > 0 || connectionsLost > 0)
        say(QStringLiteral("Server-Kills: %1 (Neustart misslungen: %2); Verbindungsabbrüche an den "
                           "Arbeitsplätzen: %3, längste Wartezeit bis zur neuen Verbindung: %4 s; "
                           "ungewisse Buchungen (Verbindung beim Buchen verloren): %5, davon gebucht: %6")
                .arg(serverKillsDone)
                .arg(serverRestartsFailed)
                .arg(connectionsLost)
                .arg(reconnectMsMax / 1000.0, 0, 'f', 1)
                .arg(uncertain)
                .arg(uncertainBooked));
    say(QStringLiteral("Verloren: %1; doppelt: %2; Spuren abgewiesener/fehlgeschlagener Buchungen: %3; "
                       "unbekannte Marken: %4")
            .arg(lost)
            .arg(duplicates)
            .arg(leftTraces)
            .arg(unknown));
    say(QStringLiteral("Inkonsistenzen (Datenbankprüfung): %1").arg(report.total()));
    for (const QString& e : examples.mid(0, 20))
        say(QStringLiteral("  ") + e);
    if (!report.isConsistent())
        say(analysis::reportText(report));
    say(QStringLiteral("SOAK;%1;%2;%3;%4;%5;%6;%7;%8;%9;%10;%11;%12;%13;%14;%15;%16;%17")
            .arg(target.backendName)
            .arg(elapsed, 0, 'f', 1)
            .arg(booked)
            .arg(booked / elapsed, 0, 'f', 1)
            .arg(retries)
            .arg(failed)
            .arg(refused)
            .arg(kills)
            .arg(lost)
            .arg(duplicates)
            .arg(leftTraces)
            .arg(unknown)
            .arg(report.total())
            .arg(serverKillsDone)
            .arg(connectionsLost)
            .arg(uncertain)
            .arg(uncertainBooked));
    const bool ok = lost == 0 && duplicates == 0 && leftTraces == 0 && unknown == 0 &&
                    report.isConsistent() && restartsFailed == 0 && serverRestartsFailed == 0;
    return ok ? 0 : 1;
}
