#pragma once

#include "db/connection.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tolvex::app {

// Where the databases are, as line 1 of Tollgini.txt decides.
enum class Mode { LokalU, LokalC, MySql, FirebirdServer };

// The five lines of Tollgini.txt.
struct StartConfig {
    QStringList lines = QStringList(5); // always five entries; missing lines are empty
    QString line(int n) const { return n >= 1 && n <= 5 ? lines.at(n - 1) : QString(); }
    Mode mode() const;
    bool isLocal() const { return mode() == Mode::LokalU || mode() == Mode::LokalC; }
};

// Folders the connection targets are built from.
struct Folders {
    QString program; // working directory at start, without a trailing delimiter
    QString shared;  // shared data folder with a trailing "/", or empty when unavailable
};

// The shared data folder: $TOLVEX_GEMEINSAM when set, else /var/lib/, followed by "Tolvex/";
// created when missing. Empty when it cannot be created.
QString sharedDataFolder();

// Result of reading the configuration: the lines, or the message key that ends the program.
struct ConfigResult {
    std::optional<StartConfig> config;
    QString errorKey; // message catalogue key when reading failed
    QString usedPath;
};

// Reads Tollgini.txt: first from the shared data folder, then from the working directory. A file
// larger than 64 KiB is refused as unreadable. Each line is read without a leading UTF-8
// byte-order mark and without blanks around it.
ConfigResult readStartConfig(const Folders& folders);
StartConfig parseStartConfig(const QByteArray& contents);

// The five connections of the program and the customer module.
enum class Target { Lager, Privat, KundeMain, KundePrivat, KundeLager };

// Connection parameters of one connection in the configured mode. A port that is not a number
// from 1 to 65535 (MySQL line 5, "host:port" on MySQL line 2, or "host/port" of the Firebird
// server) yields -1, which the connection refuses as an invalid port. MySQL line 2 is a host list
// (db::parseHostList, line 5's port for entries without their own): host/port are its first
// entry, and with several entries ConnectionParams::hosts holds them all.
db::ConnectionParams connectionTarget(const StartConfig& config, const Folders& folders, Target target);

// Database file names of the local databases.
QString databaseFileName(Target target);

} // namespace tolvex::app
