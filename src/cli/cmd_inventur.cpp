// Commands of the stocktaking: inventur-einlesen builds the count list anew (its questions
// answered with --ja / --nein / --antwort), inventur-zaehlen enters the counted quantity of one
// row, inventur-buchen books the list. Messages go to standard error as the window shows them.
#include "app/numbers.h"
#include "cli.h"
#include "locations/locationtext.h"
#include "settings/messages.h"
#include "stocktaking/stocktaking.h"

namespace tolvex::cli {

namespace {

const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

OptionSpec value(const char* name) {
    return {QString::fromLatin1(name), true};
}

// The outcome as an exit code (a "No" ends it as refused); a refusal's or failure's message and
// detail on standard error. What the operation informed about the asker has written already.
int finish(Context& ctx, const stocktaking::Outcome& o) {
    if (o.ok())
        return o.failedArticles > 0 ? Failed : Done;
    if (!o.message.isEmpty())
        ctx.message(o.message);
    if (!o.detail.isEmpty())
        ctx.message(o.detail);
    return Failed;
}

int runEinlesen(Context& ctx) {
    return finish(ctx, stocktaking::rebuildList(ctx.session(), ctx.asker()));
}

int runZaehlen(Context& ctx) {
    const QString artikel = ctx.options().value(QStringLiteral("artikel"));
    if (artikel.isEmpty()) {
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--artikel")));
        return Usage;
    }
    const std::optional<locations::LocationRef> ref =
        locations::parseEntryRef(ctx.options().value(QStringLiteral("lagerort")));
    if (!ref) {
        ctx.message(cat().text(msg::LagerortUngueltig));
        return Usage;
    }
    const QString menge = ctx.options().value(QStringLiteral("ist"));
    double ist = 0;
    if (!Context::parseNumber(menge, &ist)) {
        ctx.message(Context::noNumberMessage(menge));
        return Usage;
    }
    return finish(ctx, stocktaking::setCount(ctx.session(), {artikel, ref->lager, ref->ort}, ist));
}

int runBuchen(Context& ctx) {
    const QString datum = ctx.options().value(QStringLiteral("datum"));
    stocktaking::Header header;
    // An unreadable date stays invalid: the booking refuses it before anything is written.
    header.datum = app::parseGermanDate(datum);
    header.sachbearbeiter = ctx.options().value(QStringLiteral("sachbearbeiter"));
    header.bemerkung = ctx.options().value(QStringLiteral("bemerkung"), QStringLiteral("Inventur"));
    return finish(ctx, stocktaking::bookList(ctx.session(), ctx.asker(), header));
}

const Registration einlesen(Command{
    QStringLiteral("inventur-einlesen"),
    QStringLiteral("inventur-einlesen   liest die Inventurliste neu aus den Lagerortbeständen ein"),
    {},
    true,
    runEinlesen});

const Registration zaehlen(Command{
    QStringLiteral("inventur-zaehlen"),
    QStringLiteral("inventur-zaehlen --artikel A --lagerort \"L | ORT\" --ist MENGE   trägt den gezählten "
                   "Bestand ein"),
    {value("artikel"), value("lagerort"), value("ist")},
    true,
    runZaehlen});

const Registration buchen(Command{
    QStringLiteral("inventur-buchen"),
    QStringLiteral("inventur-buchen --datum TT.MM.JJJJ --sachbearbeiter S [--bemerkung T]   bucht die "
                   "Inventurbestände"),
    {value("datum"), value("sachbearbeiter"), value("bemerkung")},
    true,
    runBuchen});

} // namespace

} // namespace tolvex::cli
