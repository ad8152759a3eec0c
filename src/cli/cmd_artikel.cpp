// Commands of the article master: create, change, copy, delete and show articles; reset the grid
// layouts. They run the same checks with the same messages as the article page.
#include "cli.h"

#include "articles/articlerecord.h"
#include "articles/layouts.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

using articles::ArticleRecord;
using articles::ArticleStore;

// "--bezeichnung1 X" is short for "--feld ARTIKELBEZEICHNUNG1=X", and so on.
const QList<QPair<QString, QString>>& shortOptions() {
    // Each pair is an option name and the article column it sets.
    static const QList<QPair<QString, QString>> o = {
        {QStringLiteral("bezeichnung1"), QStringLiteral("ARTIKELBEZEICHNUNG1")},
        {QStringLiteral("bezeichnung2"), QStringLiteral("ARTIKELBEZEICHNUNG2")},
        {QStringLiteral("bezeichnung3"), QStringLiteral("ARTIKELBEZEICHNUNG3")},
        {QStringLiteral("gruppe"), QStringLiteral("GRUPPE")},
        {QStringLiteral("mengeneinheit"), QStringLiteral("MENGENEINHEIT")},
        {QStringLiteral("ek"), QStringLiteral("EK_EURO")},
        {QStringLiteral("vk"), QStringLiteral("VK_EURO")},
    };
    return o;
}

QList<OptionSpec> fieldOptions() {
    // "feld" takes a value and may repeat; each short option takes a value and may be given once.
    QList<OptionSpec> specs{{QStringLiteral("feld"), true, true}};
    for (const auto& o : shortOptions())
        specs << OptionSpec{o.first, true};
    return specs;
}

// The given fields in the order given: (column, text).
QList<QPair<QString, QString>> givenFields(Context& ctx, bool* ok) {
    QList<QPair<QString, QString>> fields;
    *ok = true;
    // The short options come first, in this table's order, then each --feld in the order given; a
    // column given twice is set twice, and the later value stays.
    for (const auto& o : shortOptions())
        if (ctx.options().isSet(o.first))
            fields << qMakePair(o.second, ctx.options().value(o.first));
    for (const QString& f : ctx.options().values(QStringLiteral("feld"))) {
        const int eq = f.indexOf(QLatin1Char('='));
        // eq <= 0 covers both a missing '=' and an empty column name; the list returned is then
        // empty with *ok false.
        if (eq <= 0) {
            ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("SPALTE=WERT")));
            *ok = false;
            return {};
        }
        // The column is trimmed and upper-cased, the value is kept as typed, so "gruppe = A" gives
        // ("GRUPPE", " A").
        fields << qMakePair(f.left(eq).trimmed().toUpper(), f.mid(eq + 1));
    }
    return fields;
}

// Sets the fields as the page would when the user types them and leaves each field: price
// conversion and delivery date follow unless the target is given too. Returns false after a
// message when a column may not be set or a value is not of its type.
bool applyFields(Context& ctx, ArticleStore& store, ArticleRecord& r,
                 const QList<QPair<QString, QString>>& fields) {
    // All target columns are gathered first so that a derived price or delivery date never
    // overwrites a column the call gives itself, whatever its place in the list.
    QStringList given;
    for (const auto& f : fields)
        given << f.first;
    for (const auto& f : fields) {
        const QString& column = f.first;
        // The first bad field ends the loop with a message; r may already hold the earlier fields,
        // but the callers save nothing then.
        if (!articles::articleColumns().contains(column)) {
            ctx.message(settings::message(msgkey::NameNichtErlaubt).arg(column));
            return false;
        }
        const std::optional<QVariant> v = articles::parseInput(column, f.second);
        if (!v) {
            ctx.message(settings::message(msgkey::ArtikelUngueltigerWert)
                            .arg(f.second, articles::fieldCaption(ctx.session().settings(), column)));
            return false;
        }
        if (!r.set(column, *v)) {
            ctx.message(settings::message(msgkey::ArtikelFeldNichtAenderbar).arg(column));
            return false;
        }
        if (articles::fieldType(column) == articles::FieldType::Price) {
            ArticleRecord probe = r;
            // The conversion runs on a copy; convertPrice returns the column it filled, empty when
            // none, and the copy replaces r only when that column is not given in this call.
            const QString target = articles::convertPrice(probe, column, store.conversionFactor());
            if (!target.isEmpty() && !given.contains(target))
                r = probe;
        } else if ((column == QLatin1String("BESTELLDATUM") || column == QLatin1String("LIEFERZEIT")) &&
                   !given.contains(QStringLiteral("LIEFERTERMIN"))) {
            // Changing the order date or the delivery time recomputes the delivery date unless
            // LIEFERTERMIN is given too.
            articles::updateDeliveryDate(r);
        }
    }
    return true;
}

int finishSave(Context& ctx, ArticleStore& store, ArticleRecord& r) {
    // A refused or failed save prints the result's message and exits with Failed.
    const articles::SaveResult res = store.save(r);
    if (!res.ok()) {
        ctx.message(res.message);
        return Failed;
    }
    ctx.out() << QStringLiteral("Artikel %1 gespeichert\n").arg(r.number());
    return Done;
}

std::optional<ArticleRecord> loadOrSay(Context& ctx, ArticleStore& store, const QString& number) {
    const auto r = store.load(number);
    // The empty result is returned after the message, so callers only map it to Failed.
    if (!r)
        ctx.message(settings::message(msgkey::ArtikelNichtVorhanden).arg(number));
    return r;
}

int runNeu(Context& ctx) {
    ArticleStore store(ctx.session());
    // The number from --nummer is set before the other fields; without it the record keeps what
    // create() gave it.
    ArticleRecord r = store.create();
    bool ok = false;
    const auto fields = givenFields(ctx, &ok);
    if (!ok)
        return Usage;
    if (ctx.options().isSet(QStringLiteral("nummer")))
        r.set(QStringLiteral("ARTIKELNUMMER"), ctx.options().value(QStringLiteral("nummer")));
    if (!applyFields(ctx, store, r, fields))
        return Failed;
    return finishSave(ctx, store, r);
}

int runAendern(Context& ctx) {
    const QString number = ctx.options().value(QStringLiteral("nummer"));
    // --nummer is not marked required in the option list, so its absence is checked here and
    // treated as a wrong call.
    if (number.isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--nummer")));
        return Usage;
    }
    bool ok = false;
    const auto fields = givenFields(ctx, &ok);
    if (!ok)
        return Usage;
    // A change needs at least one field, from a short option or --feld.
    if (fields.isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--feld SPALTE=WERT")));
        return Usage;
    }
    ArticleStore store(ctx.session());
    auto r = loadOrSay(ctx, store, number);
    if (!r)
        return Failed;
    if (!applyFields(ctx, store, *r, fields))
        return Failed;
    return finishSave(ctx, store, *r);
}

int runKopieren(Context& ctx) {
    const QString from = ctx.options().value(QStringLiteral("von"));
    if (from.isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--von")));
        return Usage;
    }
    ArticleStore store(ctx.session());
    const auto source = loadOrSay(ctx, store, from);
    if (!source)
        return Failed;
    // The copy gets --nach as its number when given; otherwise it keeps what copyOf gave it.
    ArticleRecord r = store.copyOf(*source);
    if (ctx.options().isSet(QStringLiteral("nach")))
        r.set(QStringLiteral("ARTIKELNUMMER"), ctx.options().value(QStringLiteral("nach")));
    return finishSave(ctx, store, r);
}

int runLoeschen(Context& ctx) {
    const QString number = ctx.options().value(QStringLiteral("nummer"));
    if (number.isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--nummer")));
        return Usage;
    }
    ArticleStore store(ctx.session());
    // remove may ask its question through the CliAsker, which answers from --antwort, --ja or
    // --nein.
    const articles::DeleteResult r = store.remove(number, ctx.asker());
    switch (r.outcome) {
    case articles::DeleteResult::Deleted:
        ctx.out() << QStringLiteral("Artikel %1 gelöscht\n").arg(number);
        return Done;
    case articles::DeleteResult::Cancelled:
        // A declined deletion prints nothing more, since the question and its answer are already
        // on standard error.
        return Failed; // declined: nothing done
    case articles::DeleteResult::Refused:
    case articles::DeleteResult::Failed:
        ctx.message(r.message);
        return Failed;
    }
    // Reached only for an outcome outside the listed ones.
    return Failed;
}

int runZeigen(Context& ctx) {
    const QString number = ctx.options().value(QStringLiteral("nummer"));
    if (number.isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--nummer")));
        return Usage;
    }
    ArticleStore store(ctx.session());
    const auto r = loadOrSay(ctx, store, number);
    if (!r)
        return Failed;
    // Prints every article column in articleColumns() order, one "COLUMN = value" line each,
    // formatted as the program shows it.
    for (const QString& c : articles::articleColumns())
        ctx.out() << c << QStringLiteral(" = ") << articles::formatValue(c, r->value(c)) << QLatin1Char('\n');
    return Done;
}

int runFeldpositionenLeeren(Context& ctx) {
    // Clears the saved layouts in the private database of the session.
    articles::saveLayout(ctx.session().privat(), articles::kLayoutsClear, {});
    ctx.out() << QStringLiteral("Alle Feldpositionen gelöscht\n");
    return Done;
}

// artikel-neu, -aendern, -kopieren and -loeschen need the MasterData right, so they are refused
// before writing anything on a workstation without it.
const Registration neu(Command{
    QStringLiteral("artikel-neu"),
    QStringLiteral("artikel-neu [--nummer N] [--bezeichnung1 T] [--gruppe G] "
                   "[--mengeneinheit M] [--ek P] [--vk P] [--feld SPALTE=WERT]...   "
                   "legt einen Artikel an (ohne Nummer: automatische Nummer)"),
    fieldOptions() << OptionSpec{QStringLiteral("nummer"), true}, true, runNeu, Right::MasterData});

const Registration aendern(Command{
    QStringLiteral("artikel-aendern"),
    QStringLiteral(
        "artikel-aendern --nummer N [--feld SPALTE=WERT]... [--bezeichnung1 T] ...   ändert einen Artikel"),
    fieldOptions() << OptionSpec{QStringLiteral("nummer"), true}, true, runAendern, Right::MasterData});

const Registration kopieren(Command{
    QStringLiteral("artikel-kopieren"),
    QStringLiteral("artikel-kopieren --von N [--nach M]   kopiert die Stammdaten in einen neuen Artikel"),
    {{QStringLiteral("von"), true}, {QStringLiteral("nach"), true}},
    true,
    runKopieren,
    Right::MasterData});

const Registration loeschen(Command{
    QStringLiteral("artikel-loeschen"),
    QStringLiteral("artikel-loeschen --nummer N --ja|--nein   löscht einen Artikel mit seinen Detaildaten"),
    {{QStringLiteral("nummer"), true}},
    true,
    runLoeschen,
    Right::MasterData});

// No right is given, so Right::None applies and any workstation with a session may show an
// article.
const Registration zeigen(Command{
    QStringLiteral("artikel-zeigen"),
    QStringLiteral("artikel-zeigen --nummer N   zeigt alle Felder eines Artikels"),
    {{QStringLiteral("nummer"), true}},
    true,
    runZeigen});

// Needs a session for the private database but no right.
const Registration feldpositionenLeeren(Command{
    QStringLiteral("feldpositionen-leeren"),
    QStringLiteral("feldpositionen-leeren   löscht die gespeicherten Spaltenanordnungen aller Tabellen"),
    {},
    true,
    runFeldpositionenLeeren});

} // namespace

} // namespace tolvex::cli
