// Tollgini.txt: the start configuration's lines and the connection targets built from them.
#include "app/startconfig.h"
#include "fuzzsupport.h"

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const app::StartConfig config = app::parseStartConfig(fuzz::bytes(data, size));
    fuzz::require(config.lines.size() == 5, "not five lines");
    // blanks around a line (ASCII white space; the file's code page has no other) are no part of it
    const auto blank = [](QChar c) { return c.unicode() < 0x80 && c.isSpace(); };
    for (const QString& line : config.lines)
        fuzz::require(line.isEmpty() || (!blank(line.front()) && !blank(line.back())), "line not trimmed",
                      line);
    const app::Folders folders{QStringLiteral("/programm"), QStringLiteral("/gemeinsam/")};
    for (app::Target target : {app::Target::Lager, app::Target::Privat, app::Target::KundeMain,
                               app::Target::KundePrivat, app::Target::KundeLager}) {
        const db::ConnectionParams p = app::connectionTarget(config, folders, target);
        fuzz::require(p.port == -1 || (p.port >= 0 && p.port <= 65535), "port out of range",
                      QString::number(p.port));
    }
    return 0;
}
