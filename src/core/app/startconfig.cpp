#include "startconfig.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace tolvex::app {

namespace {

const char* const kFirebirdUserDefault = "SYSDBA";
const char* const kFirebirdPasswordDefault = "plumwheat";

QString folderPart(const QString& path) {
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Tollgini.txt holds five short lines; anything longer is not the file (a device, a link to
// something endless) and is refused as unreadable.
constexpr qint64 kMaxConfigSize = 64 * 1024;

// A port as written: 1 to 65535, else -1 (the connection refuses it as an invalid port).
int portOf(const QString& text, bool* numeric) {
    const int p = text.trimmed().toInt(numeric);
    return *numeric && p >= 1 && p <= 65535 ? p : -1;
}

// Line 1 of the server mode is the host exactly as written; "host/port" names a port.
void splitHost(const QString& line, QString* host, int* port) {
    const int slash = line.indexOf(QLatin1Char('/'));
    bool ok = false;
    const int p = slash > 0 ? portOf(line.mid(slash + 1), &ok) : 0;
    if (slash > 0 && ok) {
        *host = line.left(slash);
        *port = p;
    } else {
        *host = line;
        *port = 0;
    }
}

} // namespace

Mode StartConfig::mode() const {
    const QString first = line(1).toUpper();
    if (first == QLatin1String("LOKAL/U"))
        return Mode::LokalU;
    if (first == QLatin1String("LOKAL/C"))
        return Mode::LokalC;
    if (first == QLatin1String("MYSQL"))
        return Mode::MySql;
    return Mode::FirebirdServer;
}

QString sharedDataFolder() {
    QString base = qEnvironmentVariable("TOLVEX_GEMEINSAM");
    if (base.isEmpty())
        base = QStringLiteral("/var/lib/");
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString folder = base + QStringLiteral("Tolvex/");
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

StartConfig parseStartConfig(const QByteArray& contents) {
    StartConfig c;
    // Lines end at a line break (LF or CR LF); the file is written in the workstation's code page.
    // An editor's UTF-8 byte-order mark is no part of line 1, and blanks around a line are none of
    // its value.
    QByteArray text = contents;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const QList<QByteArray> raw = text.split('\n');
    for (int i = 0; i < 5 && i < raw.size(); ++i) {
        const QByteArray l = raw.at(i).trimmed();
        if (i == raw.size() - 1 && l.isEmpty())
            break;
        c.lines[i] = QString::fromLatin1(l);
    }
    return c;
}

ConfigResult readStartConfig(const Folders& folders) {
    ConfigResult result;
    QStringList candidates;
    if (!folders.shared.isEmpty())
        candidates << folders.shared + QStringLiteral("Tollgini.txt");
    candidates << folders.program + QStringLiteral("/Tollgini.txt");
    for (const QString& path : candidates) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = f.read(kMaxConfigSize + 1);
        if (f.error() != QFileDevice::NoError || data.size() > kMaxConfigSize) {
            result.errorKey = QStringLiteral("start.tollgini_lesefehler");
            return result;
        }
        result.config = parseStartConfig(data);
        result.usedPath = path;
        return result;
    }
    result.errorKey = QStringLiteral("start.tollgini_fehlt");
    return result;
}

QString databaseFileName(Target target) {
    switch (target) {
    case Target::Lager:
    case Target::KundeLager:
        return QStringLiteral("TOLVEXLG.GDB");
    case Target::Privat:
        return QStringLiteral("TOLLGPRV.GDB");
    case Target::KundeMain:
        return QStringLiteral("TOLVEXKD.GDB");
    case Target::KundePrivat:
        return QStringLiteral("TOLKDPRV.GDB");
    }
    return {};
}

db::ConnectionParams connectionTarget(const StartConfig& config, const Folders& folders, Target target) {
    db::ConnectionParams p;
    const Mode mode = config.mode();
    const bool privateDb = target == Target::Privat || target == Target::KundePrivat;
    const QString file = databaseFileName(target);

    auto local = [&](const QString& folderWithDelimiter) {
        p.backend = db::Backend::FirebirdEmbedded;
        p.database = folderWithDelimiter + QStringLiteral("Datenbk/") + file;
        p.user = QString::fromLatin1(kFirebirdUserDefault);
        p.password.clear();
    };

    if (mode == Mode::LokalU) {
        local(folders.program + QLatin1Char('/'));
        return p;
    }
    if (mode == Mode::LokalC || privateDb) {
        local(folders.shared);
        return p;
    }
    if (mode == Mode::MySql) {
        p.backend = db::Backend::MySql;
        p.database = target == Target::KundeMain ? QStringLiteral("Tolvexkd") : QStringLiteral("Tolvexlg");
        p.user = config.line(3);
        p.password = config.line(4);
        bool ok = false;
        p.port = portOf(config.line(5), &ok);
        // Line 2 may name several servers ("host1, host2:3307"): the first that answers is used.
        const QList<db::Endpoint> hosts = db::parseHostList(config.line(2), p.port);
        if (!hosts.isEmpty()) {
            p.host = hosts.first().host;
            p.port = hosts.first().port;
        }
        if (hosts.size() > 1)
            p.hosts = hosts;
        return p;
    }
    // Firebird server: host = line 1 as written, database = line 2 (the customer database
    // beside it). User and password: lines 3 and 4 when given, else ISC_USER / ISC_PASSWORD,
    // else the installation defaults.
    p.backend = db::Backend::FirebirdServer;
    splitHost(config.line(1), &p.host, &p.port);
    p.database = target == Target::KundeMain ? folderPart(config.line(2)) + file : config.line(2);
    p.user = config.line(3);
    if (p.user.isEmpty())
        p.user = qEnvironmentVariable("ISC_USER");
    if (p.user.isEmpty())
        p.user = QString::fromLatin1(kFirebirdUserDefault);
    p.password = config.line(4);
    if (p.password.isEmpty())
        p.password = qEnvironmentVariable("ISC_PASSWORD");
    if (p.password.isEmpty())
        p.password = QString::fromLatin1(kFirebirdPasswordDefault);
    return p;
}

} // namespace tolvex::app
