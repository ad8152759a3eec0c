// Commands of the storage locations: the master, the generator, the article's location rows,
// the choice lists.
#include "cli.h"
#include "stock/locationrows.h"

#include "locations/choicelist.h"
#include "locations/generator.h"
#include "locations/master.h"
#include "locations/stockrule.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

using namespace locations;

// Every message of this file comes from the built-in message catalogue.
const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

OptionSpec value(const char* name) {
    return {QString::fromLatin1(name), true};
}

// --lager N --lagerort ORT of the master commands. False (message written) when unusable.
bool masterRef(Context& ctx, LocationRef* ref) {
    const QString lager = ctx.options().value(QStringLiteral("lager"));
    const QString ort = ctx.options().value(QStringLiteral("lagerort"));
    // The message names whichever of the two is missing, checking --lager first.
    if (lager.isEmpty() || !ctx.options().isSet(QStringLiteral("lagerort"))) {
        ctx.message(cat()
                        .text(msgkey::CliFehlendeAngabe)
                        .arg(lager.isEmpty() ? QStringLiteral("--lager") : QStringLiteral("--lagerort")));
        return false;
    }
    bool ok = false;
    // A non-numeric storage number such as "A1" is reported with CliKeineZahl.
    ref->lager = lager.toInt(&ok);
    if (!ok) {
        ctx.message(cat().text(msgkey::CliKeineZahl).arg(lager));
        return false;
    }
    ref->ort = ort;
    return true;
}

// --lagerort "L | ORT" of the article commands, read back like a choice entry.
bool entryRef(Context& ctx, LocationRef* ref) {
    const QString entry = ctx.options().value(QStringLiteral("lagerort"));
    if (entry.isEmpty()) {
        ctx.message(cat().text(msg::LagerortWaehlen));
        return false;
    }
    const auto parts = parseEntry(entry);
    if (!parts) {
        ctx.message(cat().text(msg::LagerortUngueltig));
        return false;
    }
    const auto r = parseEntryRef(entry);
    if (!r) {
        ctx.message(cat().text(msg::LagernummerUngueltig));
        return false;
    }
    *ref = *r;
    return true;
}

bool article(Context& ctx, QString* nr) {
    *nr = ctx.options().value(QStringLiteral("artikel"));
    if (nr->isEmpty()) {
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--artikel")));
        return false;
    }
    return true;
}

// Shows the refusal's own text and maps it to Failed.
int refused(Context& ctx, const Refused& r) {
    ctx.message(r.text());
    return Failed;
}

// The optional fields of lagerort-neu / lagerort-aendern onto a record.
bool applyFields(Context& ctx, LocationRecord* r) {
    const Options& o = ctx.options();
    auto text = [&](const char* name, QString* field) {
        if (o.isSet(QLatin1String(name)))
            *field = o.value(QLatin1String(name));
    };
    text("beschreibung", &r->beschreibung);
    text("beschreibung2", &r->beschreibung2);
    text("typ", &r->typ);
    // --freifeld1..4 map to freifeld[0..3].
    for (int i = 0; i < 4; ++i)
        text(qPrintable(QStringLiteral("freifeld%1").arg(i + 1)), &r->freifeld[i]);
    if (o.isSet(QStringLiteral("bestand-max"))) {
        const QString v = o.value(QStringLiteral("bestand-max"));
        // An empty --bestand-max resets the maximum to 0 instead of being a number error.
        if (v.isEmpty()) {
            r->bestandMax = 0;
        } else if (!Context::parseNumber(v, &r->bestandMax)) {
            ctx.message(Context::noNumberMessage(v));
            return false;
        }
    }
    // gesperrt and blocklager accept only "J" or "N", case-sensitive, so "j" is refused with
    // NameNichtErlaubt.
    for (const auto& [name, field] :
         {std::pair{"gesperrt", &r->gesperrt}, std::pair{"blocklager", &r->blocklager}}) {
        if (!o.isSet(QLatin1String(name)))
            continue;
        const QString v = o.value(QLatin1String(name));
        if (v != QLatin1String("J") && v != QLatin1String("N")) {
            ctx.message(cat().text(msgkey::NameNichtErlaubt).arg(v));
            return false;
        }
        *field = v == QLatin1String("J");
    }
    return true;
}

// neu and aendern share one option list, so both accept the same fields.
QList<OptionSpec> fieldOptions() {
    return {value("lager"),     value("lagerort"),    value("beschreibung"), value("beschreibung2"),
            value("typ"),       value("bestand-max"), value("gesperrt"),     value("blocklager"),
            value("freifeld1"), value("freifeld2"),   value("freifeld3"),    value("freifeld4")};
}

// Field errors give Usage; a Refused from createLocation gives Failed; on success the new entry is
// printed as "L | ORT" text.
int runNeu(Context& ctx) {
    LocationRecord r;
    LocationRef ref;
    if (!masterRef(ctx, &ref))
        return Usage;
    r.lager = ref.lager;
    r.ort = ref.ort;
    if (!applyFields(ctx, &r))
        return Usage;
    try {
        createLocation(ctx.session().lager(), r);
    } catch (const Refused& e) {
        return refused(ctx, e);
    }
    ctx.out() << formatEntry(r.lager, r.ort) << QLatin1Char('\n');
    return Done;
}

int runAendern(Context& ctx) {
    LocationRef ref;
    if (!masterRef(ctx, &ref))
        return Usage;
    // The stored record is read first, so fields not given are passed back unchanged to
    // updateLocation.
    std::optional<LocationRecord> r = readLocation(ctx.session().lager(), ref);
    if (!r) {
        ctx.message(cat().text(msg::LagerortUngueltig));
        return Failed;
    }
    if (!applyFields(ctx, &*r))
        return Usage;
    try {
        updateLocation(ctx.session().lager(), *r);
    } catch (const Refused& e) {
        return refused(ctx, e);
    }
    return Done;
}

// A NoRow database error means the location does not exist and becomes a message; any other
// DbError is rethrown to the caller.
int runBlock(Context& ctx, bool blocked) {
    LocationRef ref;
    if (!masterRef(ctx, &ref))
        return Usage;
    try {
        setLocationBlocked(ctx.session().lager(), ref, blocked);
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::NoRow)
            throw;
        ctx.message(cat().text(msg::LagerortUngueltig));
        return Failed;
    }
    return Done;
}

int runLoeschen(Context& ctx) {
    LocationRef ref;
    if (!masterRef(ctx, &ref))
        return Usage;
    // Asks before deleting: No ends with Failed, and an unanswered question has its own exit code.
    const app::Question q{cat().text(msg::LagerortLoeschen), {}};
    switch (ctx.asker().ask(q)) {
    case app::Answer::Yes:
        break;
    case app::Answer::No:
        return Failed; // declined: nothing done
    case app::Answer::Unanswered:
        return Unanswered;
    }
    try {
        // Deleting can fail in two ways: a Refused (e.g. the location still holds articles) or a
        // NoRow error for an unknown location.
        deleteLocation(ctx.session().lager(), ref);
    } catch (const Refused& e) {
        return refused(ctx, e);
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::NoRow)
            throw;
        ctx.message(cat().text(msg::LagerortUngueltig));
        return Failed;
    }
    return Done;
}

// The layout's choice text is matched case-insensitively first, then the short aliases, e.g. "XY"
// gives StellplaetzeXY.
std::optional<GeneratorKind> kindOf(const QString& text) {
    const QString t = text.toLower();
    for (GeneratorKind k : allGeneratorKinds)
        if (kindLayout(k).choice.toLower() == t)
            return k;
    if (t == QLatin1String("kleinteile"))
        return GeneratorKind::Kleinteile;
    if (t == QLatin1String("xy"))
        return GeneratorKind::StellplaetzeXY;
    if (t == QLatin1String("x"))
        return GeneratorKind::StellplaetzeX;
    return std::nullopt;
}

int runGenerieren(Context& ctx) {
    const Options& o = ctx.options();
    // Without --art, Kleinteile is used.
    GeneratorKind kind = GeneratorKind::Kleinteile;
    if (o.isSet(QStringLiteral("art"))) {
        const auto k = kindOf(o.value(QStringLiteral("art")));
        if (!k) {
            ctx.message(cat().text(msgkey::NameNichtErlaubt).arg(o.value(QStringLiteral("art"))));
            return Usage;
        }
        kind = *k;
    }
    // Starts from the kind's defaults; only options that are given override them.
    GeneratorInput in = GeneratorInput::defaults(kind);
    // Returns true when the option is absent, keeping the default; a non-integer writes
    // CliKeineZahl and returns false.
    auto number = [&](const QString& name, int* target) {
        if (!o.isSet(name))
            return true;
        bool ok = false;
        const int v = o.value(name).toInt(&ok);
        if (!ok) {
            ctx.message(cat().text(msgkey::CliKeineZahl).arg(o.value(name)));
            return false;
        }
        *target = v;
        return true;
    };
    if (!number(QStringLiteral("lager"), &in.lager))
        return Usage;
    // The level options 1..3 fill array slots 0..2.
    for (int i = 0; i < 3; ++i) {
        if (!number(QStringLiteral("anzahl%1").arg(i + 1), &in.counts[i]) ||
            !number(QStringLiteral("start%1").arg(i + 1), &in.starts[i]))
            return Usage;
        if (o.isSet(QStringLiteral("name%1").arg(i + 1)))
            in.names[i] = o.value(QStringLiteral("name%1").arg(i + 1));
    }
    // Separators fall back to the defaults of the chosen kind.
    in.separator1 = o.value(QStringLiteral("trenner1"), in.separator1);
    in.separator2 = o.value(QStringLiteral("trenner2"), in.separator2);
    // Whatever makes the input ungenerable, the message names --anzahl1.
    if (!canGenerate(in)) {
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--anzahl1")));
        return Usage;
    }
    try {
        // "Nein" creates nothing: declined, nothing done.
        const GeneratorOutcome outcome = generateLocations(ctx.session().lager(), in, ctx.asker());
        // Any outcome other than Created, including a declined question, ends with Failed.
        return outcome == GeneratorOutcome::Created ? Done : Failed;
    } catch (const Refused& e) {
        return refused(ctx, e);
    }
}

// Toggles the flag: the matching row's current hauptlagerort value decides whether the question
// and the call set or remove it.
int runHauptlagerort(Context& ctx) {
    QString nr;
    LocationRef ref;
    if (!article(ctx, &nr) || !entryRef(ctx, &ref))
        return Usage;
    const QList<LocationRow> rows = articleLocations(ctx.session().lager(), nr);
    if (rows.isEmpty()) {
        ctx.message(cat().text(msg::ArtikelOhneLagerorte));
        return Failed;
    }
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const LocationRow& r) { return r.key.ref() == ref; });
    if (row == rows.end()) {
        ctx.message(cat().text(msg::LagerortUngueltig));
        return Failed;
    }
    const bool makeMain = !row->hauptlagerort;
    const app::Question q{cat().text(makeMain ? msg::HauptlagerortSetzen : msg::HauptlagerortEntfernen), {}};
    switch (ctx.asker().ask(q)) {
    case app::Answer::Yes:
        break;
    case app::Answer::No:
        return Failed; // declined: nothing done
    case app::Answer::Unanswered:
        return Unanswered;
    }
    try {
        // The session's change record is passed along with the update.
        stock::setMainLocation(ctx.session().lager(), row->key, makeMain, &ctx.session().changes());
    } catch (const Refused& e) {
        return refused(ctx, e);
    }
    return Done;
}

// Only checks that the article has some location rows; a missing row for the given location
// surfaces as NoRow below.
int runIssueBlock(Context& ctx, bool block) {
    QString nr;
    LocationRef ref;
    if (!article(ctx, &nr) || !entryRef(ctx, &ref))
        return Usage;
    if (articleLocations(ctx.session().lager(), nr).isEmpty()) {
        ctx.message(cat().text(msg::ArtikelOhneLagerorte));
        return Failed;
    }
    // Blocking and unblocking ask the same question text.
    switch (ctx.asker().ask({cat().text(msg::LagerortSperrenEntsperren), {}})) {
    case app::Answer::Yes:
        break;
    case app::Answer::No:
        return Failed; // declined: nothing done
    case app::Answer::Unanswered:
        return Unanswered;
    }
    try {
        stock::setIssueBlock(ctx.session().lager(), {nr, ref.lager, ref.ort}, block,
                             &ctx.session().changes());
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::NoRow)
            throw;
        ctx.message(cat().text(msg::LagerortUngueltig));
        return Failed;
    }
    return Done;
}

int runNullbestaende(Context& ctx) {
    LocationRef ref;
    if (!masterRef(ctx, &ref))
        return Usage;
    // The release policy comes from the session settings; the number of rows removed is printed.
    const int n = stock::clearEmptyRows(ctx.session().lager(), releasePolicy(ctx.session().settings()), ref,
                                        &ctx.session().changes());
    ctx.out() << n << QLatin1Char('\n');
    return Done;
}

// Prints a title built from the free stock, then one "L | ORT" line with stock per row, and
// tab-separated flags when present.
int runArtikelLagerorte(Context& ctx) {
    QString nr;
    if (!article(ctx, &nr))
        return Usage;
    const QList<LocationRow> rows = articleLocations(ctx.session().lager(), nr);
    ctx.out() << locationListTitle(freeStockOf(rows)) << QLatin1Char('\n');
    for (const LocationRow& r : rows) {
        QStringList flags;
        if (r.hauptlagerort)
            flags << QStringLiteral("Hauptlagerort");
        if (r.gesperrt)
            flags << QStringLiteral("Wa. gesperrt");
        ctx.out() << formatEntry(r.key.lager, r.key.ort, r.bestand);
        if (!flags.isEmpty())
            ctx.out() << QLatin1Char('\t') << flags.join(QStringLiteral(", "));
        ctx.out() << QLatin1Char('\n');
    }
    return Done;
}

// --modus is validated even without --artikel, where it is then unused.
int runListe(Context& ctx) {
    const Options& o = ctx.options();
    const QString modeText = o.value(QStringLiteral("modus"));
    static const QStringList modes = {QStringLiteral("A"), QStringLiteral("AST"), QStringLiteral("AF"),
                                      QStringLiteral("AF1"), QStringLiteral("AFZ")};
    // The mode must match exactly, including case.
    if (!modeText.isEmpty() && !modes.contains(modeText)) {
        ctx.message(cat().text(msgkey::NameNichtErlaubt).arg(modeText));
        return Usage;
    }
    // Without --artikel, every master location is listed, marked when blocked.
    if (!o.isSet(QStringLiteral("artikel"))) {
        LocationMasterModel model;
        model.load(ctx.session().lager(), masterStatement());
        for (int i = 0; i < model.rowCount(); ++i) {
            const LocationRef r = model.ref(i);
            ctx.out() << formatEntry(r.lager, r.ort);
            if (model.isBlocked(i))
                ctx.out() << QStringLiteral("\tgesperrt");
            ctx.out() << QLatin1Char('\n');
        }
        return Done;
    }
    QString nr;
    if (!article(ctx, &nr))
        return Usage;
    // An empty --modus falls back to the proposal mode from the settings.
    const ProposalMode mode =
        modeText.isEmpty() ? proposalMode(ctx.session().settings()) : proposalModeOf(modeText);
    const ChoiceList list = suitableLocations(ctx.session().lager(), nr, mode);
    for (int i = 0; i < list.entries.size(); ++i) {
        QStringList flags;
        // The first ownCount entries are the article's own locations, and the entry at index
        // selected is marked as chosen.
        if (i < list.ownCount)
            flags << QStringLiteral("eigen");
        if (i == list.selected)
            flags << QStringLiteral("gewählt");
        ctx.out() << list.entries.at(i).text();
        if (!flags.isEmpty())
            ctx.out() << QLatin1Char('\t') << flags.join(QStringLiteral(", "));
        ctx.out() << QLatin1Char('\n');
    }
    return Done;
}

// Commands registered with Right::MasterData carry that right in their registration; the listing
// commands have none.
const Registration neu(Command{
    QStringLiteral("lagerort-neu"),
    QStringLiteral("lagerort-neu --lager L --lagerort ORT [--beschreibung T] [--beschreibung2 T] [--typ T] "
                   "[--bestand-max Z] [--gesperrt J|N] [--blocklager J|N] [--freifeld1..4 T]   legt einen "
                   "Lagerort an"),
    fieldOptions(), true, runNeu, Right::MasterData});

const Registration aendern(Command{
    QStringLiteral("lagerort-aendern"),
    QStringLiteral(
        "lagerort-aendern --lager L --lagerort ORT [Felder wie lagerort-neu]   ändert einen Lagerort"),
    fieldOptions(), true, runAendern, Right::MasterData});

const Registration sperren(Command{
    QStringLiteral("lagerort-sperren"),
    QStringLiteral("lagerort-sperren --lager L --lagerort ORT   sperrt einen Lagerort"),
    {value("lager"), value("lagerort")},
    true,
    [](Context& ctx) { return runBlock(ctx, true); },
    Right::MasterData});

const Registration entsperren(Command{
    QStringLiteral("lagerort-entsperren"),
    QStringLiteral("lagerort-entsperren --lager L --lagerort ORT   hebt die Sperre eines Lagerortes auf"),
    {value("lager"), value("lagerort")},
    true,
    [](Context& ctx) { return runBlock(ctx, false); },
    Right::MasterData});

const Registration loeschen(Command{
    QStringLiteral("lagerort-loeschen"),
    QStringLiteral("lagerort-loeschen --lager L --lagerort ORT --ja   löscht einen Lagerort ohne Artikel"),
    {value("lager"), value("lagerort")},
    true,
    runLoeschen,
    Right::MasterData});

const Registration generieren(Command{
    QStringLiteral("lager-generieren"),
    QStringLiteral(
        "lager-generieren [--art KLeinteile|Hochregal|xy|x] [--lager L] --anzahl1 N [--anzahl2 N] "
        "[--anzahl3 N] [--start1..3 N] [--name1..3 T] [--trenner1 -|/|:|,] [--trenner2 ...] --ja   "
        "erstellt Lagerorte nach einem Schema"),
    {value("art"), value("lager"), value("anzahl1"), value("anzahl2"), value("anzahl3"), value("start1"),
     value("start2"), value("start3"), value("name1"), value("name2"), value("name3"), value("trenner1"),
     value("trenner2")},
    true,
    runGenerieren,
    Right::MasterData});

const Registration hauptlagerort(Command{
    QStringLiteral("hauptlagerort"),
    QStringLiteral(
        "hauptlagerort --artikel NR --lagerort \"L | ORT\" --ja   setzt oder entfernt den Hauptlagerort"),
    {value("artikel"), value("lagerort")},
    true,
    runHauptlagerort,
    Right::MasterData});

const Registration waSperren(Command{
    QStringLiteral("artikel-lagerort-sperren"),
    QStringLiteral(
        "artikel-lagerort-sperren --artikel NR --lagerort \"L | ORT\" --ja   sperrt den Lagerort des "
        "Artikels für den Warenausgang"),
    {value("artikel"), value("lagerort")},
    true,
    [](Context& ctx) { return runIssueBlock(ctx, true); },
    Right::MasterData});

const Registration waEntsperren(Command{
    QStringLiteral("artikel-lagerort-entsperren"),
    QStringLiteral(
        "artikel-lagerort-entsperren --artikel NR --lagerort \"L | ORT\" --ja   hebt die Sperre für den "
        "Warenausgang auf"),
    {value("artikel"), value("lagerort")},
    true,
    [](Context& ctx) { return runIssueBlock(ctx, false); },
    Right::MasterData});

const Registration nullbestaende(Command{
    QStringLiteral("lagerort-nullbestaende-loeschen"),
    QStringLiteral("lagerort-nullbestaende-loeschen --lager L --lagerort ORT   löscht die Artikelzeilen mit "
                   "Bestand 0 (nach LAGERORT_FREIGEBEN)"),
    {value("lager"), value("lagerort")},
    true,
    runNullbestaende,
    Right::MasterData});

const Registration artikelLagerorte(Command{
    QStringLiteral("artikel-lagerorte"),
    QStringLiteral("artikel-lagerorte --artikel NR   zeigt die Lagerorte eines Artikels mit Bestand"),
    {value("artikel")},
    true,
    runArtikelLagerorte});

const Registration liste(Command{
    QStringLiteral("lagerorte-liste"),
    QStringLiteral("lagerorte-liste [--modus A|AST|AF|AF1|AFZ] [--artikel NR]   alle Lagerorte oder die "
                   "Lagerortauswahl eines Artikels"),
    {value("modus"), value("artikel")},
    true,
    runListe});

} // namespace

} // namespace tolvex::cli
