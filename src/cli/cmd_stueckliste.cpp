// Commands of the bills of materials: stueckliste-komponente, stueckliste-loeschen,
// stueckliste-zeigen, stueckliste-kopieren. They change the lists as the bill-of-materials window
// does, with its checks and questions (--ja / --nein). The production booking is the receipt of
// the finished article (wareneingang; its questions answered with --antwort 1351=ja and the like).
#include "app/numbers.h"
#include "articles/articlerecord.h"
#include "bom/billofmaterials.h"
#include "cli.h"
#include "locations/locationtext.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

// A shorthand for the built-in message catalogue, which every message in this file comes from.
const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

// An option spec with the given name and true, the same shape as the {name, true} specs written
// out in the other command files.
OptionSpec value(const char* name) {
    return {QString::fromLatin1(name), true};
}

// An option naming an existing article; empty (message written) when it is missing or unknown.
QString articleOption(Context& ctx, const char* name) {
    const QString key = QLatin1String(name);
    const QString nr = ctx.options().value(key);
    // Missing and unknown articles both return an empty string. Callers cannot tell them apart and
    // exit with Failed in both cases, not with Usage.
    if (nr.isEmpty()) {
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--") + key));
        return {};
    }
    if (!articles::articleExists(ctx.session().lager(), nr)) {
        ctx.message(cat().text(msgkey::ArtikelNichtVorhanden).arg(nr));
        return {};
    }
    return nr;
}

// Runs a change of a list: its line on success, else its message or the database's failure.
template <class Change> int change(Context& ctx, Change&& run, const QString& done) {
    bom::Outcome outcome;
    try {
        // Only the call to run is guarded: a database error goes to ctx.failure, and anything else
        // in the outcome is judged below.
        outcome = run();
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    // On success the prepared line goes to standard output; it was built from the article numbers
    // before the change ran.
    if (outcome.ok()) {
        ctx.out() << done << QLatin1Char('\n');
        return Done;
    }
    // Message and detail are written separately, each only when it is not empty, so a failure can
    // give zero, one or two lines.
    if (!outcome.message.isEmpty())
        ctx.message(outcome.message);
    if (!outcome.detail.isEmpty())
        ctx.message(outcome.detail);
    return Failed;
}

int runKomponente(Context& ctx) {
    const QString fertigteil = articleOption(ctx, "fertigteil");
    if (fertigteil.isEmpty())
        return Failed;
    bom::ComponentInput in;
    // The component only has to be given here; saveComponent decides what happens when it is not a
    // known article.
    in.komponente = ctx.options().value(QStringLiteral("artikel"));
    if (in.komponente.isEmpty()) {
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--artikel")));
        return Usage;
    }
    const QString menge = ctx.options().value(QStringLiteral("menge"));
    if (!Context::parseNumber(menge, &in.menge)) {
        ctx.message(Context::noNumberMessage(menge));
        return Usage;
    }
    // --lagerort is read as "L | ORT" into warehouse and place. A text that cannot be read is a
    // failure, not a usage error.
    if (ctx.options().isSet(QStringLiteral("lagerort"))) {
        const std::optional<locations::LocationRef> ref =
            locations::parseEntryRef(ctx.options().value(QStringLiteral("lagerort")));
        if (!ref) {
            ctx.message(cat().text(msg::LagerortUngueltig));
            return Failed;
        }
        in.lager = ref->lager;
        in.lagerort = ref->ort;
    }
    // --bemerkung fills only the first of the remark fields.
    in.bemerkungen[0] = ctx.options().value(QStringLiteral("bemerkung"));
    return change(
        ctx, [&] { return bom::saveComponent(ctx.session().lager(), fertigteil, in); },
        cat().text(msgkey::CliKomponenteGespeichert).arg(in.komponente, fertigteil));
}

int runLoeschen(Context& ctx) {
    const QString fertigteil = articleOption(ctx, "fertigteil");
    if (fertigteil.isEmpty())
        return Failed;
    const QString komponente = ctx.options().value(QStringLiteral("artikel"));
    // The asker is passed on, so the questions of deleting a component are answered by --ja or
    // --nein.
    return change(
        ctx, [&] { return bom::deleteComponent(ctx.session().lager(), ctx.asker(), fertigteil, komponente); },
        cat().text(msgkey::CliKomponenteGeloescht).arg(komponente, fertigteil));
}

int runZeigen(Context& ctx) {
    const QString fertigteil = articleOption(ctx, "fertigteil");
    if (fertigteil.isEmpty())
        return Failed;
    const QList<bom::Component> list = bom::components(ctx.session().lager(), fertigteil);
    ctx.out() << QStringLiteral(
                     "KOMP_ARTNUMMER;KOMP_ARTBEZEICHNUNG1;KOMP_GRUPPE;KOMP_MENGE;KOMP_LAGER;"
                     "KOMP_LAGERORT;KOMP_BEMERKUNG1;KOMP_BEMERKUNG2;KOMP_BEMERKUNG3;KOMP_BEMERKUNG4;"
                     "EK_EURO;VK_EURO;VERPACKUNGSEINHEIT")
              << QLatin1Char('\n');
    // A null value gives an empty cell rather than zero, so a missing price is not shown as 0.
    const auto number = [](const QVariant& v) {
        return v.isNull() ? QString() : app::formatGermanNumber(v.toDouble());
    };
    for (const bom::Component& c : list) {
        QStringList line{c.komponente,
                         c.bezeichnungen[0],
                         c.gruppe,
                         number(c.menge),
                         c.lager.isNull() ? QString() : QString::number(c.lager.toInt()),
                         c.lagerort};
        // All remark fields are written in order, matching the KOMP_BEMERKUNG columns of the
        // header.
        for (const QString& b : c.bemerkungen)
            line << b;
        line << number(c.ekEuro) << number(c.vkEuro) << number(c.verpackungseinheit);
        ctx.out() << line.join(QLatin1Char(';')) << QLatin1Char('\n');
    }
    // The last line carries the sums over all listed components, after the component rows.
    ctx.out() << bom::sumsOf(list).line() << QLatin1Char('\n');
    return Done;
}

int runKopieren(Context& ctx) {
    // The source is checked first; if both articles are wrong, only the message for --von is
    // shown.
    const QString von = articleOption(ctx, "von");
    if (von.isEmpty())
        return Failed;
    const QString nach = articleOption(ctx, "nach");
    if (nach.isEmpty())
        return Failed;
    // Copying goes through the asker, so its questions are answered by --ja or --nein.
    return change(
        ctx, [&] { return bom::copyList(ctx.session().lager(), ctx.asker(), von, nach); },
        cat().text(msgkey::CliStuecklisteKopiert).arg(von, nach));
}

// --lagerort and --bemerkung may be left out; runKomponente only reads them when they are set.
const Registration komponente(Command{
    QStringLiteral("stueckliste-komponente"),
    QStringLiteral("stueckliste-komponente --fertigteil F --artikel A --menge Q [--lagerort \"L | ORT\"] "
                   "[--bemerkung T]   speichert eine Komponente der Stückliste von F"),
    {value("fertigteil"), value("artikel"), value("menge"), value("lagerort"), value("bemerkung")},
    true,
    runKomponente});

const Registration loeschen(Command{
    QStringLiteral("stueckliste-loeschen"),
    QStringLiteral(
        "stueckliste-loeschen --fertigteil F --artikel A   löscht eine Komponente der Stückliste von F"),
    {value("fertigteil"), value("artikel")},
    true,
    runLoeschen});

// The output is semicolon-separated with a header line, and the sums line comes last.
const Registration zeigen(Command{
    QStringLiteral("stueckliste-zeigen"),
    QStringLiteral("stueckliste-zeigen --fertigteil F   zeigt die Komponenten von F und ihre Summen"),
    {value("fertigteil")},
    true,
    runZeigen});

const Registration kopieren(Command{
    QStringLiteral("stueckliste-kopieren"),
    QStringLiteral("stueckliste-kopieren --von F1 --nach F2   kopiert die Stückliste von F1 zu F2"),
    {value("von"), value("nach")},
    true,
    runKopieren});

} // namespace

} // namespace tolvex::cli
