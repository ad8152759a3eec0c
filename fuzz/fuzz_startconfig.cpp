// Tollgini.txt: the start configuration's lines and the connection targets built from them.
#include "app/startconfig.h"
#include "fuzzsupport.h"

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const app::StartConfig config = app::parseStartConfig(fuzz::bytes(data, size));
    fuzz::require(config.lines.size() == 5, "not five lines");
    for (const QString& line : config.lines)
        fuzz::require(line == line.trimmed() && !line.startsWith(QChar(0xFEFF)), "line not trimmed", line);
    const app::Folders folders{QStringLiteral("/programm"), QStringLiteral("/gemeinsam/")};
    for (app::Target target : {app::Target::Lager, app::Target::Privat, app::Target::KundeMain,
                               app::Target::KundePrivat, app::Target::KundeLager}) {
        const db::ConnectionParams p = app::connectionTarget(config, folders, target);
        fuzz::require(p.port == -1 || (p.port >= 0 && p.port <= 65535), "port out of range",
                      QString::number(p.port));
    }
    return 0;
}
