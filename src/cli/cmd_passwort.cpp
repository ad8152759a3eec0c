// The settings passwords that lock the workstation rights: check one, set a new one. A password
// given as "-" is read from standard input, one line each, so that it does not show in the
// process list; a password is never printed.
#include "cli.h"

#include "settings/messages.h"
#include "settings/password.h"

#include <QFile>

#include <cstdio>

namespace tolvex::cli {

namespace {

using settings::PasswordArea;

// "--art lager|kunden"; the customer password needs the customer module. Returns Done, or the
// exit code after its message.
int areaOf(Context& ctx, PasswordArea* area) {
    const QString art = ctx.options().value(QStringLiteral("art"));
    if (art == QLatin1String("lager")) {
        *area = PasswordArea::Lager;
    } else if (art == QLatin1String("kunden")) {
        *area = PasswordArea::Kunden;
        if (!ctx.session().hasCustomerModule()) {
            ctx.message(settings::message(msgkey::CliKeinKundenmodul));
            return Failed;
        }
    } else {
        ctx.message(settings::message(msgkey::CliPasswortArt));
        return Usage;
    }
    return Done;
}

// The password of an option: its value, or with "-" the next line of standard input. At most as
// long as the password dialog accepts. Returns Done, or the exit code after its message.
int passwordOf(Context& ctx, const QString& option, QString* password) {
    static QFile in;
    if (!ctx.options().isSet(option)) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--") + option));
        return Usage;
    }
    const QString value = ctx.options().value(option);
    if (value == QLatin1String("-")) {
        // An empty line is the empty password; no line at all is a wrong call.
        const QByteArray line =
            in.isOpen() || in.open(stdin, QIODevice::ReadOnly) ? in.readLine() : QByteArray();
        if (line.isEmpty()) {
            ctx.message(settings::message(msgkey::CliPasswortEingabe).arg(QStringLiteral("--") + option));
            return Usage;
        }
        *password = QString::fromUtf8(line);
        while (password->endsWith(QLatin1Char('\n')) || password->endsWith(QLatin1Char('\r')))
            password->chop(1);
    } else {
        *password = value;
    }
    if (password->size() > settings::kPasswordMaxLength) {
        ctx.message(settings::message(msgkey::CliPasswortZuLang)
                        .arg(QStringLiteral("--") + option)
                        .arg(settings::kPasswordMaxLength));
        return Usage;
    }
    return Done;
}

const db::Connection& connectionOf(Context& ctx, PasswordArea area) {
    return area == PasswordArea::Lager ? ctx.session().lager() : ctx.session().kundeMain();
}

int runPruefen(Context& ctx) {
    PasswordArea area{};
    QString entered;
    if (const int code = areaOf(ctx, &area); code != Done)
        return code;
    if (const int code = passwordOf(ctx, QStringLiteral("passwort"), &entered); code != Done)
        return code;
    try {
        if (!settings::checkSettingsPassword(connectionOf(ctx, area), settings::passwordTable(area),
                                             entered)) {
            ctx.message(settings::wrongPasswordMessage(area));
            return Failed;
        }
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    return Done;
}

int runAendern(Context& ctx) {
    PasswordArea area{};
    QString old, neu;
    if (const int code = areaOf(ctx, &area); code != Done)
        return code;
    if (const int code = passwordOf(ctx, QStringLiteral("alt"), &old); code != Done)
        return code;
    if (const int code = passwordOf(ctx, QStringLiteral("neu"), &neu); code != Done)
        return code;
    try {
        const db::Connection& c = connectionOf(ctx, area);
        if (!settings::checkSettingsPassword(c, settings::passwordTable(area), old)) {
            ctx.message(settings::wrongOldPasswordMessage(area));
            return Failed;
        }
        settings::storeSettingsPassword(c, settings::passwordTable(area), neu);
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    ctx.message(settings::message(msgkey::PasswortGespeichert));
    return Done;
}

// An empty password is a password: the values are required as options, not as text.
const Registration pruefen(Command{
    QStringLiteral("passwort-pruefen"),
    QStringLiteral("passwort-pruefen --art lager|kunden --passwort P|-   prüft das Paßwort der "
                   "Arbeitsplatzrechte (Exit 0: es gibt die Rechte frei; \"-\": von der Standardeingabe)"),
    {{QStringLiteral("art"), true, false, true}, {QStringLiteral("passwort"), true}},
    true,
    runPruefen});

const Registration aendern(Command{
    QStringLiteral("passwort-aendern"),
    QStringLiteral("passwort-aendern --art lager|kunden --alt P|- --neu P|-   vergibt ein neues Paßwort "
                   "der Arbeitsplatzrechte (\"-\": je eine Zeile der Standardeingabe, zuerst --alt)"),
    {{QStringLiteral("art"), true, false, true},
     {QStringLiteral("alt"), true},
     {QStringLiteral("neu"), true}},
    true,
    runAendern});

} // namespace

} // namespace tolvex::cli
