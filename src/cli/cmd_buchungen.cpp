// Commands of the bookings: wareneingang, warenausgang, umbuchung, hauptlagerort-zurueckbuchen.
// Each runs the booking of its tab with the tab's checks, questions and messages; the call is the
// confirmation, other questions are answered by --ja / --nein. An option left out takes what the
// tab presets for the article, as if the clerk had left the field as it is: the proposed number,
// today, the preset quantity, the issue's sales price, the first clerk, the location the tab's
// list chooses. The tab's print check box is not followed: the command line prints no slip.
#include "cli.h"

#include "app/numbers.h"
#include "locations/choicelist.h"
#include "movements/choices.h"
#include "movements/flow.h"
#include "movements/issue.h"
#include "movements/receipt.h"
#include "movements/templates.h"
#include "movements/transfer.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

using namespace movements;

const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

OptionSpec value(const char* name, bool repeatable = false) {
    return {QString::fromLatin1(name), true, repeatable};
}

// Options shared by all three bookings: six value options plus --bemerkung1 to --bemerkung10.
QList<OptionSpec> commonOptions() {
    QList<OptionSpec> o{value("artikel"), value("menge"),          value("datum"),
                        value("nummer"),  value("sachbearbeiter"), value("vorlage")};
    for (int i = 1; i <= 10; ++i)
        o << OptionSpec{QStringLiteral("bemerkung%1").arg(i), true};
    return o;
}

// The fields every booking shares. False (message written) when an option is unusable.
struct Common {
    QString artikel;
    std::optional<QDate> datum; // unset: the preset
    // Index 0 holds --bemerkung1 and index 9 holds --bemerkung10. Options not given are stored as
    // empty text.
    Remarks bemerkungen;
};

// Order of checks: the article is given, the date can be parsed, then the article exists. All ten
// remarks are read before the article lookup.
bool readCommon(Context& ctx, Common* c) {
    const Options& o = ctx.options();
    c->artikel = o.value(QStringLiteral("artikel"));
    if (c->artikel.isEmpty()) {
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--artikel")));
        return false;
    }
    if (o.isSet(QStringLiteral("datum"))) {
        // Set only when --datum is given, so a left-out date keeps the tab's preset in fillCommon.
        c->datum = app::parseGermanDate(o.value(QStringLiteral("datum")));
        if (!c->datum->isValid()) {
            ctx.message(Context::noDateMessage(o.value(QStringLiteral("datum"))));
            return false;
        }
    }
    for (int i = 0; i < 10; ++i)
        c->bemerkungen[i] = o.value(QStringLiteral("bemerkung%1").arg(i + 1));
    // The article is looked up only after the option checks, so a bad date is reported even for an
    // unknown article.
    const std::optional<ArticleRow> article = readArticle(ctx.session().lager(), c->artikel);
    if (!article) {
        ctx.message(cat().text(msgkey::ArtikelNichtVorhanden).arg(c->artikel));
        return false;
    }
    c->artikel = article->artikelnummer; // as stored ("1001 " finds "1001")
    return true;
}

// The option, or the tab's preset when it is left out.
QString optionOr(Context& ctx, const char* name, const QString& preset) {
    // An option given with an empty value still overrides the preset; only a left-out option takes
    // the preset.
    const QString key = QLatin1String(name);
    return ctx.options().isSet(key) ? ctx.options().value(key) : preset;
}

// The fields of the common options over the tab's preset `p`: number, date, quantity (refused
// when neither given nor preset), the first clerk of the box.
template <class Input, class Preset>
bool fillCommon(Context& ctx, const Common& c, const Preset& p, Input& in) {
    in.artikelnummer = c.artikel;
    in.datum = c.datum.value_or(p.datum);
    in.menge = optionOr(ctx, "menge", p.menge);
    // Refused only when --menge is left out and the preset is empty. An explicit empty --menge is
    // passed on to the booking.
    if (in.menge.isEmpty() && !ctx.options().isSet(QStringLiteral("menge"))) {
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--menge")));
        return false;
    }
    in.nummer = optionOr(ctx, "nummer", p.nummer);
    // value(0) gives the first clerk of the preset, or empty text when the list is empty.
    in.sachbearbeiter = optionOr(ctx, "sachbearbeiter", p.sachbearbeiter.value(0));
    in.bemerkungen = c.bemerkungen;
    return true;
}

// --vorlage N: the booking starts from that template of the command's kind, as "&Kopieren" fills
// the tab (its entries found in the tab's lists, the visible remarks); options given override it.
// False (message written) when the template is missing or can no longer be used.
bool readTemplate(Context& ctx, Kind kind, const QString& artikel, std::optional<TemplateFill>* fill) {
    // Without --vorlage, fill stays nullopt and the booking uses only the presets and the options.
    if (!ctx.options().isSet(QStringLiteral("vorlage")))
        return true;
    const QString nummer = ctx.options().value(QStringLiteral("vorlage"));
    app::Session& s = ctx.session();
    // Templates are matched by their running number as text, so --vorlage 07 does not find
    // template 7.
    for (const BookingTemplate& t : listTemplates(s.lager(), artikel, kind)) {
        if (QString::number(t.lfdNummer) != nummer)
            continue;
        // The prefix for the booking kind, WE, WA or WU, is passed to visibleRemarks.
        const QString prefix = kind == Kind::Receipt ? QStringLiteral("WE")
                               : kind == Kind::Issue ? QStringLiteral("WA")
                                                     : QStringLiteral("WU");
        *fill = fillFromTemplate(t, templateLists(s, kind, artikel), visibleRemarks(s.settings(), prefix));
        // The template exists, but the fill could not be made from it with the current lists.
        if (!*fill) {
            ctx.message(templateNotUsableMessage());
            return false;
        }
        return true;
    }
    // No template of this kind for the article has that number.
    ctx.message(cat().text(msgkey::CliVorlageNichtGefunden).arg(nummer, artikel));
    return false;
}

// The template's quantity, clerk and remarks in place of the tab's presets; remark options given win.
template <class Preset>
void overTemplate(Context& ctx, const std::optional<TemplateFill>& fill, Preset& p, Common& c) {
    if (!fill)
        return;
    // The template's quantity and clerk replace the presets only, so a given --menge or
    // --sachbearbeiter still wins through optionOr in fillCommon.
    p.menge = fill->menge;
    // A list with one entry, so value(0) in fillCommon yields the template's clerk.
    p.sachbearbeiter = QStringList{fill->sachbearbeiter};
    // The merge happens here because readCommon has already copied every remark option into c,
    // including empty ones for options not given.
    for (int i = 0; i < 10; ++i)
        if (!ctx.options().isSet(QStringLiteral("bemerkung%1").arg(i + 1)))
            c.bemerkungen[i] = fill->bemerkungen[i];
}

// The entry a receipt's or a transfer's target list chooses for the article, empty when none.
QString suitableLocation(Context& ctx, const QString& artikel) {
    locations::ChoiceList list;
    locations::readSuitableLocations(ctx.session().lager(), artikel,
                                     locations::proposalMode(ctx.session().settings()), false, list);
    // selected < 0 means the list chooses no entry, and the result is then empty.
    return list.selected >= 0 ? list.texts().value(list.selected) : QString();
}

// --serie given while the workstation has serial numbers switched off.
bool serialsAllowed(Context& ctx) {
    if (!ctx.options().isSet(QStringLiteral("serie")) ||
        ctx.session().rights().flag(QStringLiteral("SERCHARGE_ZEIGEN")))
        return true;
    ctx.message(cat().text(msg::SerienverwaltungNichtAktiv));
    return false;
}

FlowOptions cliFlow() {
    FlowOptions f;
    f.confirm = false;  // the call is the confirmation
    f.followUp = false; // there is no tab to prepare again
    return f;
}

// Turns the field a refusal points to into the option that sets it. Remark and serial fields add
// the 1-based focusIndex, so index 2 gives --bemerkung3 or --serie (3.).
QString fieldName(const Result& r) {
    switch (r.focus) {
    case Field::Menge:
        return QStringLiteral("--menge");
    case Field::Lagerort:
        return QStringLiteral("--lagerort");
    case Field::LagerortAusgang:
        return QStringLiteral("--von");
    case Field::LagerortEingang:
        return QStringLiteral("--nach");
    case Field::Nummer:
        return QStringLiteral("--nummer");
    case Field::Preis:
        return QStringLiteral("--preis");
    case Field::Sachbearbeiter:
        return QStringLiteral("--sachbearbeiter");
    case Field::Bemerkung:
        return QStringLiteral("--bemerkung%1").arg(r.focusIndex + 1);
    case Field::Kundennummer:
        return QStringLiteral("--kunde");
    case Field::Datum:
        return QStringLiteral("--datum");
    case Field::SerieNummer:
    case Field::SerieMenge:
    case Field::SerieHaltbarkeit:
        return QStringLiteral("--serie (%1.)").arg(r.focusIndex + 1);
    case Field::None:
        break;
    }
    // None, or any value the switch does not list, gives empty text, so the message is written
    // without a prefix.
    return {};
}

int report(Context& ctx, const Result& r, const QString& done, const QString& artikel, const QString& menge,
           const QString& where) {
    // Only Booked writes to standard output: the done text, then a line with article, quantity,
    // location, date, time and new total. Every other status writes messages and fails.
    switch (r.status) {
    case Status::Booked:
        ctx.out() << done << QLatin1Char('\n')
                  << cat()
                         .text(msgkey::CliBuchungZeile)
                         .arg(artikel, menge, where, app::formatGermanDate(r.datum), r.uhrzeit,
                              app::formatGermanNumber(r.newTotal))
                  << QLatin1Char('\n');
        return Done;
    case Status::Refused:
        if (!fieldName(r).isEmpty())
            ctx.message(fieldName(r) + QStringLiteral(": ") + r.message);
        else
            ctx.message(r.message);
        return Failed;
    case Status::LocationStockRefused:
        ctx.message(r.message);
        // A refusal because of location stock also writes that location's stock as a second
        // message.
        ctx.message(cat().text(msgkey::CliLagerortbestand).arg(app::formatGermanNumber(r.locationStock)));
        return Failed;
    case Status::Stopped:
        // A Stopped result without a message fails without writing anything.
        if (!r.message.isEmpty())
            ctx.message(r.message);
        return Failed;
    case Status::Failed:
        ctx.message(r.message);
        if (!r.detail.isEmpty())
            ctx.message(r.detail);
        return Failed;
    }
    return Failed;
}

int runWareneingang(Context& ctx) {
    Common c;
    // The serial check comes after readCommon, so an unknown article is reported first.
    if (!readCommon(ctx, &c) || !serialsAllowed(ctx))
        return Failed;
    const Options& o = ctx.options();
    std::optional<TemplateFill> fill;
    if (!readTemplate(ctx, Kind::Receipt, c.artikel, &fill))
        return Failed;
    ReceiptInput in;
    // Order matters: the tab's preset is read, the template overlays it, and only then are the
    // common fields filled from it.
    ReceiptPreset preset = receiptPreset(ctx.session(), c.artikel);
    overTemplate(ctx, fill, preset, c);
    if (!fillCommon(ctx, c, preset, in))
        return Failed;
    // Location precedence: --lagerort if given, then the template's target, then the entry the
    // suitable-location list chooses.
    in.lagerort = o.isSet(QStringLiteral("lagerort")) ? o.value(QStringLiteral("lagerort"))
                  : fill                              ? fill->target
                                                      : suitableLocation(ctx, in.artikelnummer);
    in.preis = o.value(QStringLiteral("preis")); // the tab presets no purchase price
    in.kundennummer = o.value(QStringLiteral("kunde"));
    // Each --serie is split at ';' into number, quantity and shelf-life date. Missing parts are
    // empty, so "S1;2" gives an empty third field.
    for (const QString& s : o.values(QStringLiteral("serie"))) {
        const QStringList p = s.split(QLatin1Char(';'));
        in.serien << serials::ReceiptRow{p.value(0).trimmed(), p.value(1).trimmed(), p.value(2).trimmed()};
    }
    const Result r = bookReceipt(ctx.session(), ctx.asker(), in, cliFlow());
    return report(ctx, r, cat().text(msg::WareneingangGebucht), in.artikelnummer, in.menge, in.lagerort);
}

int runWarenausgang(Context& ctx) {
    Common c;
    if (!readCommon(ctx, &c) || !serialsAllowed(ctx))
        return Failed;
    const Options& o = ctx.options();
    // --fifo and --serie cannot be used together; giving both is a usage error.
    if (o.isSet(QStringLiteral("fifo")) && o.isSet(QStringLiteral("serie"))) {
        ctx.message(cat().text(msgkey::CliFifoUndSerie));
        return Usage;
    }
    std::optional<TemplateFill> fill;
    if (!readTemplate(ctx, Kind::Issue, c.artikel, &fill))
        return Failed;
    IssueInput in;
    IssuePreset preset = issuePreset(ctx.session(), c.artikel);
    overTemplate(ctx, fill, preset, c);
    if (!fillCommon(ctx, c, preset, in))
        return Failed;
    // --lagerort wins when given, even if empty. Otherwise the template's source is used. With
    // neither, the location stays empty here and is chosen further down.
    in.lagerort =
        o.isSet(QStringLiteral("lagerort")) || !fill ? o.value(QStringLiteral("lagerort")) : fill->source;
    // Unlike a receipt, an issue uses the preset sales price when --preis is left out.
    in.preis = optionOr(ctx, "preis", preset.preis);
    in.kundennummer = o.value(QStringLiteral("kunde"));
    for (const QString& s : o.values(QStringLiteral("serie"))) {
        const QStringList p = s.split(QLatin1Char(';'));
        in.serien << serials::IssueRow{p.value(0).trimmed(), p.value(1).trimmed()};
    }
    // The source list is read once and used both for the FIFO entry search and for the fallback
    // below.
    const SourceList list = issueLocations(ctx.session().lager(), in.artikelnummer);
    if (o.isSet(QStringLiteral("fifo"))) {
        // --fifo needs the serial flag on its own, because serialsAllowed only checks when --serie
        // is given.
        if (!ctx.session().rights().flag(QStringLiteral("SERCHARGE_ZEIGEN"))) {
            ctx.message(cat().text(msg::SerienverwaltungNichtAktiv));
            return Failed;
        }
        // "in Warenausgang" in FIFO mode: the table is filled, and while no location is chosen
        // the entry of a number's location is chosen.
        const auto fifo = serials::fifoFill(ctx.session().lager(), in.artikelnummer, in.menge);
        // fifoFill yields either an error, which fails the command with its message, or the rows
        // to issue.
        if (const auto* e = std::get_if<serials::FifoError>(&fifo)) {
            ctx.message(serials::fifoMessage(*e));
            return Failed;
        }
        // Each FIFO row adds a serial line. While no location has been chosen, the entry found for
        // that row's location becomes the location.
        for (const serials::FifoRow& row : std::get<QList<serials::FifoRow>>(fifo)) {
            in.serien << serials::IssueRow{row.nummer, app::formatGermanNumber(row.menge)};
            if (in.lagerort.isEmpty()) {
                const int at = locations::findEntry(list.texts(), locations::formatEntry(row.lager, row.ort) +
                                                                      QStringLiteral(" ["));
                if (at >= 0)
                    in.lagerort = list.entries.at(at).text();
            }
        }
    }
    if (in.lagerort.isEmpty() && list.selected >= 0)
        in.lagerort = list.entries.at(list.selected).text(); // the only entry is chosen
    const Result r = bookIssue(ctx.session(), ctx.asker(), in, cliFlow());
    return report(ctx, r, cat().text(msg::WarenausgangGebucht), in.artikelnummer, in.menge, in.lagerort);
}

int runUmbuchung(Context& ctx) {
    Common c;
    if (!readCommon(ctx, &c))
        return Failed;
    const Options& o = ctx.options();
    std::optional<TemplateFill> fill;
    if (!readTemplate(ctx, Kind::Transfer, c.artikel, &fill))
        return Failed;
    TransferInput in;
    TransferPreset preset = transferPreset(ctx.session(), c.artikel);
    overTemplate(ctx, fill, preset, c);
    if (!fillCommon(ctx, c, preset, in))
        return Failed;
    // --von and --nach follow the same precedence as the issue location: the option if given,
    // otherwise the template's source or target.
    in.von = o.isSet(QStringLiteral("von")) || !fill ? o.value(QStringLiteral("von")) : fill->source;
    in.nach = o.isSet(QStringLiteral("nach")) || !fill ? o.value(QStringLiteral("nach")) : fill->target;
    if (preset.listen) { // the tab's lists: only while the article has stock
        if (in.von.isEmpty()) {
            // The source list's choice is used only when no --von or template source has been
            // given.
            const SourceList source = transferSourceLocations(ctx.session().lager(), c.artikel);
            if (source.selected >= 0)
                in.von = source.entries.at(source.selected).text();
        }
        if (in.nach.isEmpty())
            in.nach = suitableLocation(ctx, c.artikel);
    }
    const Result r = bookTransfer(ctx.session(), ctx.asker(), in, cliFlow());
    // The summary line shows the location as "von -> nach".
    return report(ctx, r, cat().text(msgkey::CliUmbuchungDurchgefuehrt), in.artikelnummer, in.menge,
                  in.von + QStringLiteral(" -> ") + in.nach);
}

int runHauptlagerort(Context& ctx) {
    // Three checks, each with its own message: the entry is given, it parses as an entry, and it
    // yields a location reference.
    const QString entry = ctx.options().value(QStringLiteral("lagerort"));
    if (entry.isEmpty()) {
        ctx.message(cat().text(msg::LagerortWaehlen));
        return Failed;
    }
    if (!locations::parseEntry(entry)) {
        ctx.message(cat().text(msg::LagerortUngueltig));
        return Failed;
    }
    const std::optional<locations::LocationRef> ref = locations::parseEntryRef(entry);
    if (!ref) {
        ctx.message(cat().text(msg::LagernummerUngueltig));
        return Failed;
    }
    // booked holds the article numbers that were returned to their main locations.
    const MainLocationReturn r = returnToMainLocations(ctx.session(), ctx.asker(), *ref);
    // A failure writes the transfer failure message and then the detail. Any other status writes
    // its message if it has one.
    if (r.status == MainLocationReturn::Status::Failed) {
        ctx.message(failureMessage(Kind::Transfer));
        ctx.message(r.detail);
    } else if (!r.message.isEmpty()) {
        ctx.message(r.message);
    }
    // Returned articles are listed whatever the status, so articles booked before a stop are still
    // shown.
    for (const QString& a : r.booked)
        ctx.out() << cat().text(msgkey::CliZurueckgebucht).arg(a) << QLatin1Char('\n');
    // Only Done succeeds; having no articles and being stopped both fail the command.
    switch (r.status) {
    case MainLocationReturn::Status::Done:
        return Done;
    case MainLocationReturn::Status::NoArticles:
    case MainLocationReturn::Status::Stopped:
    case MainLocationReturn::Status::Failed:
        break;
    }
    return Failed;
}

const Registration wareneingang(Command{
    QStringLiteral("wareneingang"),
    QStringLiteral("wareneingang --artikel NR [--vorlage N] [--menge M] [--lagerort \"L | ORT\"] [--datum "
                   "TT.MM.JJJJ] [--nummer N] "
                   "[--preis P] [--sachbearbeiter S] [--bemerkung1 T ... --bemerkung10 T] [--kunde K] "
                   "[--serie \"NR;MENGE;HALTBARKEITSDATUM\"]...   bucht einen Wareneingang"),
    commonOptions() << value("lagerort") << value("preis") << value("kunde") << value("serie", true), true,
    runWareneingang});

const Registration warenausgang(Command{
    QStringLiteral("warenausgang"),
    QStringLiteral("warenausgang --artikel NR [--vorlage N] [--menge M] [--lagerort \"L | ORT\"] [--datum "
                   "TT.MM.JJJJ] [--nummer N] "
                   "[--preis P] [--sachbearbeiter S] [--bemerkung1 T ... --bemerkung10 T] [--kunde K] "
                   "[--serie \"NR;MENGE\"]... [--fifo]   bucht einen Warenausgang"),
    commonOptions() << value("lagerort") << value("preis") << value("kunde") << value("serie", true)
                    << OptionSpec{QStringLiteral("fifo"), false},
    true, runWarenausgang});

const Registration umbuchung(Command{
    QStringLiteral("umbuchung"),
    QStringLiteral("umbuchung --artikel NR [--vorlage N] [--menge M] [--von \"L | ORT\"] [--nach \"L | "
                   "ORT\"] [--datum TT.MM.JJJJ] "
                   "[--nummer N] [--sachbearbeiter S] [--bemerkung1 T ...]   bucht eine Warenumbuchung"),
    commonOptions() << value("von") << value("nach"), true, runUmbuchung});

// Unlike the other three bookings here, this registration also passes Right::Booking.
const Registration hauptlagerort(Command{
    QStringLiteral("hauptlagerort-zurueckbuchen"),
    QStringLiteral(
        "hauptlagerort-zurueckbuchen --lagerort \"L | ORT\"   bucht die Bestände des Lagerortes an die "
        "Hauptlagerorte der Artikel zurück"),
    {value("lagerort")},
    true,
    runHauptlagerort,
    Right::Booking});

} // namespace

} // namespace tolvex::cli
