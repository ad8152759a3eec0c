// Commands of the movement lists: liste-zeile writes one line into the scanner, issue or receipt
// list; lagerort-in-ausgangsliste copies the stock of a location into the issue list.
//
// Issue and receipt lines go through the entry dialog's checks and what follows its "OK"
// (remarks remembered, counter advanced); an option left out takes the dialog's preset or what
// choosing the article fills in (quantity, the issue's sales price, the location the list
// chooses). A scanner line is written as given once its values have their types; the checks of
// the list's booking judge it later.
#include "cli.h"

#include "app/numbers.h"
#include "articles/articlerecord.h"
#include "locations/locationtext.h"
#include "movements/listentry.h"
#include "movements/locationcopy.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

using namespace movements;

const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

OptionSpec value(const char* name) {
    return {QString::fromLatin1(name), true};
}

// Turns the field a refusal points at into the option that sets it, so messages name what is
// typed. The remark index is 0-based, so index 0 gives "--bemerkung1". None gives an empty string,
// which makes dialogLine write the message without a prefix.
QString fieldOption(EntryField field, int index) {
    switch (field) {
    case EntryField::Vorgang:
        return QStringLiteral("--vorgang");
    case EntryField::Artikel:
        return QStringLiteral("--artikel");
    case EntryField::Lagerort:
        return QStringLiteral("--lagerort");
    case EntryField::Menge:
        return QStringLiteral("--menge");
    case EntryField::Preis:
        return QStringLiteral("--preis");
    case EntryField::Nummer:
        return QStringLiteral("--nummer");
    case EntryField::Sachbearbeiter:
        return QStringLiteral("--sachbearbeiter");
    case EntryField::Bemerkung:
        return QStringLiteral("--bemerkung%1").arg(index + 1);
    case EntryField::Serie:
        return QStringLiteral("--serie");
    case EntryField::None:
        break;
    }
    return {};
}

// Checks isSet rather than emptiness, so an option given with an empty value replaces the preset
// with an empty text.
QString optionOr(const Options& o, const char* name, const QString& preset) {
    const QString key = QLatin1String(name);
    return o.isSet(key) ? o.value(key) : preset;
}

// A date option; false (message written) when it is no date.
bool readDate(Context& ctx, const char* name, std::optional<QDate>* date) {
    // An option not given succeeds and leaves *date as it was, so callers keep nullopt and fall
    // back to their own default.
    const QString key = QLatin1String(name);
    if (!ctx.options().isSet(key))
        return true;
    const QDate d = app::parseGermanDate(ctx.options().value(key));
    if (!d.isValid()) {
        ctx.message(Context::noDateMessage(ctx.options().value(key)));
        return false;
    }
    *date = d;
    return true;
}

// A location option "L | ORT"; false (message written) when it cannot be read.
bool readLocation(Context& ctx, const QString& entry, locations::LocationRef* ref) {
    // Two stages with two messages: an entry that cannot be read at all gets LagerortUngueltig,
    // and one that reads but yields no stock reference gets LagernummerUngueltig.
    if (!locations::parseEntry(entry)) {
        ctx.message(cat().text(msg::LagerortUngueltig));
        return false;
    }
    const std::optional<locations::LocationRef> r = locations::parseEntryRef(entry);
    if (!r) {
        ctx.message(cat().text(msg::LagernummerUngueltig));
        return false;
    }
    *ref = *r;
    return true;
}

int saved(Context& ctx, const ListLine& line) {
    // The confirmation shows the article, the quantity as the line holds it, and the location
    // formatted back into its entry form. The location is empty when the line has no stock. The
    // function always returns Done.
    ctx.out() << cat()
                     .text(msgkey::CliListenzeileGespeichert)
                     .arg(line.artikelnummer, lineValue(line, ListColumn::Menge),
                          line.lager.isNull() ? QString()
                                              : locations::formatEntry(line.lager.toInt(), line.lagerort))
              << QLatin1Char('\n');
    return Done;
}

// The scanner list: the values as given, each of its column's type.
int scannerLine(Context& ctx) {
    const Options& o = ctx.options();
    ListLine line;
    const QString vorgang = o.value(QStringLiteral("vorgang"));
    // The kinds are matched exactly and case-sensitively, so a missing --vorgang (empty) is
    // refused as well.
    static const QStringList kinds{QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("U"),
                                   QStringLiteral("ES"), QStringLiteral("AS")};
    if (!kinds.contains(vorgang)) {
        ctx.message(cat().text(msgkey::CliVorgangUnbekannt).arg(vorgang));
        return Usage;
    }
    line.vorgang = vorgang;
    std::optional<QDate> datum;
    if (!readDate(ctx, "datum", &datum))
        return Usage;
    // Without --datum the line gets a null date, not today's date.
    line.datum = datum.value_or(QDate());
    line.artikelnummer = o.value(QStringLiteral("artikel"));
    // --lagerort fills the first stock and location, --nach the second; an empty option is
    // skipped. An unreadable entry ends as Failed rather than Usage.
    for (const auto& [name, column] : {std::pair{"lagerort", 0}, std::pair{"nach", 1}}) {
        const QString entry = o.value(QLatin1String(name));
        if (entry.isEmpty())
            continue;
        locations::LocationRef ref;
        if (!readLocation(ctx, entry, &ref))
            return Failed;
        (column == 0 ? line.lager : line.lager2) = ref.lager;
        (column == 0 ? line.lagerort : line.lagerort2) = ref.ort;
    }
    for (const auto& [name, column] :
         {std::pair{"menge", ListColumn::Menge}, std::pair{"preis", ListColumn::Preis}}) {
        const QString text = o.value(QLatin1String(name));
        // Quantity and price are set through their columns' types, even when the option was not
        // given; the text the column refuses is the one quoted in the message.
        if (!setLineValue(line, column, text)) {
            ctx.message(Context::noNumberMessage(text));
            return Usage;
        }
    }
    line.eauNummer = o.value(QStringLiteral("nummer"));
    line.serienchargennummer = o.value(QStringLiteral("serie"));
    line.haltbarkeitsdatum = o.value(QStringLiteral("haltbar"));
    line.sachbearbeiter = o.value(QStringLiteral("sachbearbeiter"));
    for (int i = 0; i < 4; ++i)
        line.bemerkungen[i] = o.value(QStringLiteral("bemerkung%1").arg(i + 1));
    line.kundennummer = o.value(QStringLiteral("kunde"));
    // Descriptions are filled only for a known article; an unknown article number is still
    // written, with the line's default descriptions.
    if (const auto a = articles::readArticle(ctx.session().lager(), line.artikelnummer))
        line.bezeichnungen = {a->bezeichnung1, a->bezeichnung2, a->bezeichnung3};
    // The counter is taken before the append, so each new line gets the list's next position.
    line.zaehler = nextPosition(ctx.session().privat(), ListMode::Scanner);
    appendLine(ctx.session().privat(), ListMode::Scanner, line);
    return saved(ctx, line);
}

// The issue and receipt lists: the entry dialog's presets, checks and "OK".
int dialogLine(Context& ctx, ListMode mode) {
    const Options& o = ctx.options();
    // --nach is refused for both lists, and --haltbar too for the issue list. The null entry makes
    // the receipt case check --nach only, so "ausgang --haltbar X" ends as Usage.
    for (const char* only : {"nach", mode == ListMode::Issue ? "haltbar" : nullptr})
        if (only && o.isSet(QLatin1String(only))) {
            ctx.message(cat().text(msgkey::CliNurFuerListe).arg(QStringLiteral("--") + QLatin1String(only)));
            return Usage;
        }
    app::Session& session = ctx.session();
    const EntryPreset preset = entryPreset(session, mode);
    EntryInput in;
    in.mode = mode;
    in.vorgang = optionOr(o, "vorgang", preset.vorgang);
    std::optional<QDate> datum;
    std::optional<QDate> haltbar;
    if (!readDate(ctx, "datum", &datum) || !readDate(ctx, "haltbar", &haltbar))
        return Usage;
    in.datum = datum.value_or(preset.datum);
    in.haltbar = haltbar;
    in.artikelnummer = o.value(QStringLiteral("artikel"));
    // Choosing the article is done before the location, quantity and price are settled, because it
    // supplies the fallbacks for all three. Each list takes its preselected location only when one
    // is selected (index >= 0).
    const ArticleFill fill = chooseArticle(session, mode, in.artikelnummer);
    QString lagerort;
    if (mode == ListMode::Issue && fill.issueLocations.selected >= 0)
        lagerort = fill.issueLocations.entries.at(fill.issueLocations.selected).text();
    else if (mode == ListMode::Receipt && fill.receiptLocations.selected >= 0)
        lagerort = fill.receiptLocations.entries.at(fill.receiptLocations.selected).text();
    in.lagerort = optionOr(o, "lagerort", lagerort);
    // An issue location may be given without its stock: the list's entry for it is taken.
    if (mode == ListMode::Issue && o.isSet(QStringLiteral("lagerort"))) {
        // The search text is the given text plus " [". When nothing matches, for example when the
        // full entry was already given, the text stays as typed and checkEntry judges it.
        const int at = locations::findEntry(fill.issueLocations.texts(), in.lagerort + QStringLiteral(" ["));
        if (at >= 0)
            in.lagerort = fill.issueLocations.entries.at(at).text();
    }
    // Precedence: the option, then the quantity choosing the article filled in if it is non-empty,
    // then the dialog's preset.
    in.menge = optionOr(o, "menge", fill.menge.isEmpty() ? preset.menge : fill.menge);
    in.preisEnabled = preset.preisEnabled;
    // Only an issue with a found article takes the article's sales price; receipts and unknown
    // articles fall back to the preset price.
    in.preis = optionOr(o, "preis", mode == ListMode::Issue && fill.found ? fill.preis : preset.preis);
    in.nummer = optionOr(o, "nummer", preset.nummer);
    // The first preset clerk is used; QStringList::value(0) gives an empty text when the preset
    // has none.
    in.sachbearbeiter = optionOr(o, "sachbearbeiter", preset.sachbearbeiter.value(0));
    for (int i = 0; i < 4; ++i)
        in.bemerkungen[i] = o.value(QStringLiteral("bemerkung%1").arg(i + 1));
    in.serie = o.value(QStringLiteral("serie"));
    // A refusal without text means a missing value, named by its option. One with text is prefixed
    // by the option when there is one, e.g. focus Menge with text "zu groß" gives "--menge: zu
    // groß".
    if (const std::optional<EntryRefusal> r = checkEntry(session, ctx.asker(), in)) {
        if (r->message.isEmpty())
            ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(fieldOption(r->focus, r->index)));
        else if (!fieldOption(r->focus, r->index).isEmpty())
            ctx.message(fieldOption(r->focus, r->index) + QStringLiteral(": ") + r->message);
        else
            ctx.message(r->message);
        return Failed;
    }
    ListLine base;
    base.kundennummer = o.value(QStringLiteral("kunde"));
    // Committing the entry also does what the dialog's "OK" does. The customer number travels on
    // the base line because the entry input has no field for it.
    return saved(ctx, commitEntry(session, in, base, preset.nummer));
}

int runListenzeile(Context& ctx) {
    const QString liste = ctx.options().value(QStringLiteral("liste"));
    // A database error from either path is reported through ctx.failure and ends as Failed. Only
    // an unknown or missing --liste reaches the Usage message below.
    try {
        if (liste == QLatin1String("scanner"))
            return scannerLine(ctx);
        if (liste == QLatin1String("ausgang"))
            return dialogLine(ctx, ListMode::Issue);
        if (liste == QLatin1String("eingang"))
            return dialogLine(ctx, ListMode::Receipt);
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    ctx.message(cat().text(msgkey::CliListeUnbekannt).arg(liste));
    return Usage;
}

int runLagerortInAusgangsliste(Context& ctx) {
    const QString entry = ctx.options().value(QStringLiteral("lagerort"));
    // A missing --lagerort ends as Failed with the choose-a-location message, not as Usage.
    if (entry.isEmpty()) {
        ctx.message(cat().text(msg::LagerortWaehlen));
        return Failed;
    }
    locations::LocationRef ref;
    if (!readLocation(ctx, entry, &ref))
        return Failed;
    const LocationCopy r = copyLocationToIssueList(ctx.session(), ctx.asker(), ref);
    // Only a failed copy writes its detail. Every status other than Copied ends as Failed, and
    // Copied prints how many lines were taken over.
    if (r.status == LocationCopy::Status::Failed && !r.detail.isEmpty())
        ctx.message(r.detail);
    if (r.status != LocationCopy::Status::Copied)
        return Failed;
    ctx.out() << cat().text(msgkey::CliLagerortKopiert).arg(r.lines) << QLatin1Char('\n');
    return Done;
}

// The remark options follow the same "bemerkung%1" pattern with 1 to 4 that scannerLine and
// dialogLine read.
QList<OptionSpec> lineOptions() {
    QList<OptionSpec> o{value("liste"),    value("vorgang"), value("artikel"), value("menge"),
                        value("lagerort"), value("nach"),    value("datum"),   value("nummer"),
                        value("preis"),    value("serie"),   value("haltbar"), value("sachbearbeiter"),
                        value("kunde")};
    for (int i = 1; i <= 4; ++i)
        o << OptionSpec{QStringLiteral("bemerkung%1").arg(i), true};
    return o;
}

const Registration listenzeile(Command{
    QStringLiteral("liste-zeile"),
    QStringLiteral(
        "liste-zeile --liste scanner|ausgang|eingang --vorgang E|A|U|ES|AS --artikel NR --menge M "
        "--lagerort \"L | ORT\" [--nach \"L | ORT\"] [--datum TT.MM.JJJJ] [--nummer N] [--preis P] "
        "[--serie NR] [--haltbar TEXT] [--sachbearbeiter S] [--bemerkung1 T ... --bemerkung4 T] "
        "[--kunde K]   schreibt eine Zeile in eine Warenbewegungsliste"),
    lineOptions(), true, runListenzeile});

const Registration lagerortInAusgangsliste(Command{
    QStringLiteral("lagerort-in-ausgangsliste"),
    QStringLiteral(
        "lagerort-in-ausgangsliste --lagerort \"L | ORT\"   übernimmt die Bestände eines Lagerortes in "
        "die Warenausgangsliste (die Liste wird vorher geleert)"),
    {value("lagerort")},
    true,
    runLagerortInAusgangsliste});

} // namespace

} // namespace tolvex::cli
