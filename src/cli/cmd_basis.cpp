// Commands of the installation: init, einstellungen.
#include "cli.h"

#include "app/initdb.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

// Builds the installation in the context's folders; --demo only sets the demo flag of the options.
int runInit(Context& ctx) {
    app::InitOptions o;
    o.folders = ctx.folders();
    o.demo = ctx.options().isSet(QStringLiteral("demo"));
    // Each progress line is flushed at once, so it shows while initialisation is still running.
    o.progress = [&](const QString& line) {
        ctx.out() << line << QLatin1Char('\n');
        ctx.out().flush();
    };
    // Only InitError becomes a message with Failed; any other exception passes on to the caller.
    try {
        app::initialiseInstallation(o);
    } catch (const app::InitError& e) {
        ctx.message(e.text());
        return Failed;
    }
    return Done;
}

// Writes the title in brackets, then one "COLUMN = value" line for each column the row reports.
void printRow(Context& ctx, const QString& title, const app::SettingsRow& row) {
    ctx.out() << QStringLiteral("[") << title << QStringLiteral("]\n");
    for (const QString& c : row.columns()) {
        QString v = row.text(c);
        if (c == QLatin1String("BEZEICHNUNG_P"))
            v = v.isEmpty() ? QString() : QStringLiteral("(gesetzt)"); // never show a password
        ctx.out() << c << QStringLiteral(" = ") << v << QLatin1Char('\n');
    }
}

int runEinstellungen(Context& ctx) {
    // The settings row is printed first, then the workstation rights, each under its table name.
    printRow(ctx, QStringLiteral("ALSYSTEM"), ctx.session().settings());
    printRow(ctx, QStringLiteral("ALSYSTEMPRV"), ctx.session().rights());
    return Done;
}

const Registration init(Command{
    QStringLiteral("init"),
    QStringLiteral("init [--demo]   legt Tollgini.txt und die vier Datenbanken an"),
    {{QStringLiteral("demo"), false}},
    false,
    runInit});

const Registration einstellungen(Command{
    QStringLiteral("einstellungen"),
    QStringLiteral("einstellungen   zeigt die Einstellungszeile und die Arbeitsplatzrechte"),
    {},
    true,
    runEinstellungen});

} // namespace

} // namespace tolvex::cli
