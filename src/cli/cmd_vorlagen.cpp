// Commands of the booking templates: vorlage-speichern, vorlage-liste, vorlage-loeschen. Saving runs
// the checks of the tab with the template flag (the call is the confirmation); deleting asks as the
// template window does (--ja / --nein). Options left out take what the tab presets for the article:
// the preset quantity, the first clerk. The bookings start from a template with --vorlage N
// (cmd_buchungen.cpp).
#include "app/numbers.h"
#include "cli.h"
#include "movements/issue.h"
#include "movements/receipt.h"
#include "movements/templates.h"
#include "movements/transfer.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

using namespace movements;

// Runs the three template commands on the command line. Each one first resolves --art to a booking
// kind and --artikel to an existing article through kindAndArticle, and only then saves, lists or
// deletes that article's templates of that kind through the movements layer. Saving builds a
// receipt, issue or transfer input, lays the options over the tab's preset and hands it to the
// matching save function with a counter that function fills. Listing prints a semicolon-separated
// table. Deleting finds the template by its running number before deleteTemplate asks through the
// context's asker. The registrations at the end bind each command name, usage text and option list
// to its run function.
const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Builds an option spec whose second field is true, the same flag entryOptions gives the ten
// remark options.
OptionSpec value(const char* name) {
    return {QString::fromLatin1(name), true};
}

// --art: the kind, or nullopt (message written).
std::optional<Kind> kindOption(Context& ctx) {
    // Only these three exact lowercase words are accepted, since QString comparison is case
    // sensitive. A missing --art gives an empty value and falls through to the message, as does a
    // spelling such as "Eingang".
    const QString art = ctx.options().value(QStringLiteral("art"));
    if (art == QLatin1String("eingang"))
        return Kind::Receipt;
    if (art == QLatin1String("ausgang"))
        return Kind::Issue;
    if (art == QLatin1String("umbuchung"))
        return Kind::Transfer;
    ctx.message(cat().text(msgkey::CliVorlageArt));
    return std::nullopt;
}

// --artikel: an existing article, or empty (message written).
QString articleOption(Context& ctx) {
    const QString artikel = ctx.options().value(QStringLiteral("artikel"));
    if (artikel.isEmpty()) {
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--artikel")));
        return {};
    }
    // Only the truth of readArticle's result is used, so an unknown article number is rejected
    // before any template is read or written.
    if (!readArticle(ctx.session().lager(), artikel)) {
        ctx.message(cat().text(msgkey::ArtikelNichtVorhanden).arg(artikel));
        return {};
    }
    return artikel;
}

// --art and --artikel: 0, or the exit code (message written).
int kindAndArticle(Context& ctx, std::optional<Kind>* kind, QString* artikel) {
    *kind = kindOption(ctx);
    // A bad kind returns Usage before the article is looked at, so at most one message is written.
    // Callers treat any nonzero result as a refusal and go on only with Done.
    if (!*kind)
        return Usage;
    *artikel = articleOption(ctx);
    return artikel->isEmpty() ? Failed : Done;
}

// Whether the option is set decides, not whether it is empty. For example, --menge given with an
// empty value replaces the preset with an empty string, and runSpeichern then reports it as
// missing.
QString optionOr(Context& ctx, const char* name, const QString& preset) {
    const QString key = QLatin1String(name);
    return ctx.options().isSet(key) ? ctx.options().value(key) : preset;
}

Remarks remarkOptions(Context& ctx) {
    Remarks r;
    // Always fills ten slots: bemerkung1 to bemerkung10 go into r[0] to r[9]. Remarks never come
    // from the preset.
    for (int i = 0; i < 10; ++i)
        r[i] = ctx.options().value(QStringLiteral("bemerkung%1").arg(i + 1));
    return r;
}

// Quantity, clerk and remarks of the options over the tab's preset.
template <class Input, class Preset>
void fillEntries(Context& ctx, const QString& artikel, const Preset& p, Input& in) {
    in.artikelnummer = artikel;
    in.menge = optionOr(ctx, "menge", p.menge);
    // The preset holds a list of clerks. QList::value(0) takes the first one, or an empty string
    // when the list is empty.
    in.sachbearbeiter = optionOr(ctx, "sachbearbeiter", p.sachbearbeiter.value(0));
    in.bemerkungen = remarkOptions(ctx);
}

int runSpeichern(Context& ctx) {
    std::optional<Kind> kind;
    QString artikel;
    if (const int refused = kindAndArticle(ctx, &kind, &artikel))
        return refused;
    app::Session& s = ctx.session();
    const QString lagerort = ctx.options().value(QStringLiteral("lagerort"));
    Result r;
    QString menge;
    int saved = 0;
    // The tab's entries over its preset, saved unless "Menge" is empty.
    const auto save = [&](auto& in, const auto& preset, auto saveTemplate) {
        fillEntries(ctx, artikel, preset, in);
        menge = in.menge;
        // With an empty quantity nothing is saved and r stays default-constructed. menge lives
        // outside the lambda so that the check after the switch sees it.
        if (!menge.isEmpty())
            r = saveTemplate(s, ctx.asker(), in, false, &saved);
    };
    switch (*kind) {
    case Kind::Receipt: {
        ReceiptInput in;
        in.lagerort = lagerort;
        save(in, receiptPreset(s, artikel), saveReceiptTemplate);
        break;
    }
    case Kind::Issue: {
        IssueInput in;
        in.lagerort = lagerort;
        save(in, issuePreset(s, artikel), saveIssueTemplate);
        break;
    }
    case Kind::Transfer: {
        TransferInput in;
        // For a transfer, --lagerort is the source and --nach the target, as the usage text says.
        in.von = lagerort;
        in.nach = ctx.options().value(QStringLiteral("nach"));
        save(in, transferPreset(s, artikel), saveTransferTemplate);
        break;
    }
    }
    if (menge.isEmpty()) { // with "Menge" empty the tab opens the template window instead
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--menge")));
        return Failed;
    }
    if (r.ok()) {
        ctx.out() << cat().text(msgkey::CliVorlageGespeichert).arg(saved) << QLatin1Char('\n');
        return Done;
    }
    // Message and detail are written separately and only when non-empty, so a refusal without any
    // text still ends in Failed.
    if (!r.message.isEmpty())
        ctx.message(r.message);
    if (!r.detail.isEmpty())
        ctx.message(r.detail);
    return Failed;
}

int runListe(Context& ctx) {
    std::optional<Kind> kind;
    QString artikel;
    if (const int refused = kindAndArticle(ctx, &kind, &artikel))
        return refused;
    // The columns are the same for every kind: source and target warehouse and location, then ten
    // remark columns (the first one without a number), then the creation date. That makes 18
    // header fields.
    QStringList header{QStringLiteral("LFD_NUMMER"),    QStringLiteral("MENGE"),
                       QStringLiteral("AUSGANGSLAGER"), QStringLiteral("AUSGANGSLAGERORT"),
                       QStringLiteral("EINGANGSLAGER"), QStringLiteral("EINGANGSLAGERORT"),
                       QStringLiteral("SACHBEARBEITER")};
    for (int i = 1; i <= 10; ++i)
        header << (i == 1 ? QStringLiteral("BEMERKUNG") : QStringLiteral("BEMERKUNG%1").arg(i));
    header << QStringLiteral("ANLAGEDATUM");
    ctx.out() << header.join(QLatin1Char(';')) << QLatin1Char('\n');
    const auto lager = [](const locations::LocationRef& ref) {
        // Warehouse number 0 is printed as an empty field rather than as 0.
        return ref.lager == 0 ? QString() : QString::number(ref.lager);
    };
    for (const BookingTemplate& t : listTemplates(ctx.session().lager(), artikel, *kind)) {
        // The quantity is printed with a decimal comma, which does not clash with the semicolon
        // that separates the fields.
        QStringList line{QString::number(t.lfdNummer),
                         app::formatGermanNumber(t.menge),
                         lager(t.ausgang),
                         t.ausgang.ort,
                         lager(t.eingang),
                         t.eingang.ort,
                         t.sachbearbeiter};
        for (const QString& b : t.bemerkungen)
            line << b;
        line << app::formatGermanDate(t.anlagedatum);
        ctx.out() << line.join(QLatin1Char(';')) << QLatin1Char('\n');
    }
    return Done;
}

int runLoeschen(Context& ctx) {
    std::optional<Kind> kind;
    QString artikel;
    if (const int refused = kindAndArticle(ctx, &kind, &artikel))
        return refused;
    const QString nummer = ctx.options().value(QStringLiteral("nummer"));
    const QList<BookingTemplate> list = listTemplates(ctx.session().lager(), artikel, *kind);
    int index = -1;
    for (int i = 0; i < list.size(); ++i)
        if (QString::number(list.at(i).lfdNummer) == nummer)
            index = i;
    // With an empty list this message is skipped and deleteTemplate is reached with index -1.
    if (!list.isEmpty() && index < 0) {
        ctx.message(cat().text(msgkey::CliVorlageNichtGefunden).arg(nummer, artikel));
        return Failed;
    }
    try {
        // A false result returns Failed without writing any message here.
        if (!deleteTemplate(ctx.session().lager(), ctx.asker(), list, index))
            return Failed;
    } catch (const db::DbError& e) {
        // Only database errors are caught and reported through ctx.failure; any other exception
        // leaves the function.
        ctx.failure(e);
        return Failed;
    }
    ctx.out() << cat().text(msgkey::CliVorlageGeloescht).arg(nummer) << QLatin1Char('\n');
    return Done;
}

// Only vorlage-speichern uses this set: six named options plus bemerkung1 to bemerkung10.
QList<OptionSpec> entryOptions() {
    QList<OptionSpec> o{value("art"),  value("artikel"), value("lagerort"),
                        value("nach"), value("menge"),   value("sachbearbeiter")};
    for (int i = 1; i <= 10; ++i)
        o << OptionSpec{QStringLiteral("bemerkung%1").arg(i), true};
    return o;
}

// --menge and --sachbearbeiter are in brackets because the article's preset fills them when they
// are left out.
const Registration speichern(Command{
    QStringLiteral("vorlage-speichern"),
    QStringLiteral(
        "vorlage-speichern --art eingang|ausgang|umbuchung --artikel NR --lagerort \"L | ORT\" "
        "[--nach \"L | ORT\"] [--menge M] [--sachbearbeiter S] [--bemerkung1 T ... --bemerkung10 T]"
        "   speichert die Angaben als Buchungsvorlage (Umbuchung: --lagerort Ausgang, --nach "
        "Eingang)"),
    entryOptions(), true, runSpeichern});

const Registration liste(Command{
    QStringLiteral("vorlage-liste"),
    QStringLiteral("vorlage-liste --art eingang|ausgang|umbuchung --artikel NR   zeigt die Buchungsvorlagen "
                   "des Artikels"),
    {value("art"), value("artikel")},
    true,
    runListe});

// --nummer is the running number shown in the LFD_NUMMER column of vorlage-liste.
const Registration loeschen(Command{
    QStringLiteral("vorlage-loeschen"),
    QStringLiteral("vorlage-loeschen --art eingang|ausgang|umbuchung --artikel NR --nummer N   löscht eine "
                   "Buchungsvorlage"),
    {value("art"), value("artikel"), value("nummer")},
    true,
    runLoeschen});

} // namespace

} // namespace tolvex::cli
