// Commands of the suppliers and the article supplier pool.
#include "cli.h"

#include "app/numbers.h"
#include "purchasing/supplierpool.h"
#include "purchasing/suppliers.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

using namespace purchasing;

// Every message and printed line of these commands comes from the built-in message catalogue, not
// from a configured one.
const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

OptionSpec value(const char* name) {
    return {QString::fromLatin1(name), true};
}

// An option given with an empty value counts as missing, just like one not given at all. In both
// cases the message names it as "--name", and false leaves *out empty.
bool required(Context& ctx, const char* name, QString* out) {
    *out = ctx.options().value(QLatin1String(name));
    if (out->isEmpty()) {
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--") + QLatin1String(name)));
        return false;
    }
    return true;
}

// A missing --nummer gets the missing-option message, not the number message. The text is trimmed
// before toInt, so " 42 " gives 42, while "4a" or "12,5" fail; on failure Qt leaves *number at 0.
bool numberOption(Context& ctx, int* number) {
    QString text;
    if (!required(ctx, "nummer", &text))
        return false;
    bool ok = false;
    *number = text.trimmed().toInt(&ok);
    if (!ok)
        ctx.message(cat().text(msgkey::CliKeineZahl).arg(text));
    return ok;
}

// Lists only the text-typed columns, because those are the only ones applyFields accepts; they are
// joined as "A, B, C" for its error message.
QString allowedColumns() {
    QStringList names;
    for (const SupplierColumn& c : supplierColumns())
        if (c.type == FieldType::Text)
            names << c.name;
    return names.join(QStringLiteral(", "));
}

// --feld SPALTE=WERT onto a supplier; only text columns of the fixed list. False (message
// written) for anything else.
bool applyFields(Context& ctx, Supplier* s) {
    for (const QString& given : ctx.options().values(QStringLiteral("feld"))) {
        const qsizetype eq = given.indexOf(QLatin1Char('='));
        // Requiring eq > 0 refuses both "=Bonn" (eq 0) and "ORT" without '=' (eq -1); for those
        // the message shows the whole given text as the name. Only the name is trimmed.
        const QString name = eq > 0 ? given.left(eq).trimmed() : given;
        const SupplierColumn* c = supplierColumn(name);
        if (eq <= 0 || !c || c->type != FieldType::Text) {
            ctx.message(cat().text(msgkey::CliLieferantFeld).arg(name, allowedColumns()));
            return false;
        }
        // The value is everything after the first '=', untrimmed and possibly empty: "ORT=a=b"
        // stores "a=b". It is stored under the column's own name from the list, not the spelling
        // typed.
        s->set(c->name, given.mid(eq + 1));
    }
    return true;
}

// Used in every catch of Refused, so a refused write always ends with its own text and the Failed
// exit code.
int refused(Context& ctx, const Refused& r) {
    ctx.message(r.text());
    return Failed;
}

// The supplier of --nummer; nullopt (message written) when there is none.
std::optional<Supplier> supplierOf(Context& ctx, int number) {
    std::optional<Supplier> s = readSupplier(ctx.session().lager(), number);
    if (!s)
        ctx.message(cat().text(msgkey::LieferantNichtVorhanden));
    return s;
}

// Only Done maps to Done; every other pool outcome gives Failed.
int outcome(PoolOutcome o) {
    return o == PoolOutcome::Done ? Done : Failed;
}

int runNeu(Context& ctx) {
    Supplier s;
    // Fields are applied before NAME1 is set, so --name1 always wins over a --feld NAME1=... given
    // in the same call.
    if (!applyFields(ctx, &s))
        return Usage;
    QString name1;
    if (!required(ctx, "name1", &name1))
        return Usage;
    s.set(QStringLiteral("NAME1"), name1);
    const db::Connection& lager = ctx.session().lager();
    // A given --nummer is passed on as text, unparsed, and insertSupplier judges it. The number
    // printed is the one insertSupplier returns, not necessarily the one proposed here.
    s.nummer = ctx.options().isSet(QStringLiteral("nummer")) ? ctx.options().value(QStringLiteral("nummer"))
                                                             : proposeSupplierNumber(lager);
    try {
        ctx.out() << insertSupplier(lager, s) << QLatin1Char('\n');
    } catch (const Refused& e) {
        return refused(ctx, e);
    }
    return Done;
}

int runAendern(Context& ctx) {
    int number = 0;
    if (!numberOption(ctx, &number))
        return Usage;
    // The stored record is read first and --feld values are laid over it, so columns not named
    // keep their values. With no --feld the unchanged record is written back.
    std::optional<Supplier> s = supplierOf(ctx, number);
    if (!s)
        return Failed;
    if (!applyFields(ctx, &*s))
        return Usage;
    try {
        updateSupplier(ctx.session().lager(), *s);
    } catch (const Refused& e) {
        return refused(ctx, e);
    }
    return Done;
}

int runLoeschen(Context& ctx) {
    int number = 0;
    if (!numberOption(ctx, &number))
        return Usage;
    // Existence is checked first so an unknown number gets the not-found message; deleteSupplier
    // may still ask questions through the asker and report false.
    if (!supplierOf(ctx, number))
        return Failed;
    return deleteSupplier(ctx.session().lager(), ctx.asker(), number) ? Done : Failed;
}

// --nummer and --artikel of the pool commands: the pool key. False (message written) when unusable.
bool poolKey(Context& ctx, PoolKey* key, int* exitCode) {
    *exitCode = Usage;
    // The exit code stays Usage for a missing or unreadable --nummer or --artikel.
    // Short-circuiting means --artikel is not checked once --nummer fails, so only one message is
    // written.
    if (!numberOption(ctx, &key->lieferantennummer) || !required(ctx, "artikel", &key->artikelnummer))
        return false;
    const std::optional<Supplier> s = supplierOf(ctx, key->lieferantennummer);
    if (!s) {
        *exitCode = Failed;
        return false;
    }
    // The pool key carries the supplier's NAME1 as stored, read from the record, not taken from an
    // option.
    key->name1 = s->text(QStringLiteral("NAME1"));
    return true;
}

bool optionalNumber(Context& ctx, const char* name, std::optional<double>* out) {
    // An option not given leaves *out untouched and still succeeds, so the pool value stays unset
    // rather than becoming 0.
    if (!ctx.options().isSet(QLatin1String(name)))
        return true;
    const QString text = ctx.options().value(QLatin1String(name));
    // --preis is read by the pool's own price reader; every other name uses the German number
    // format, e.g. "1.234,5" for 1234.5.
    const std::optional<double> v =
        QLatin1String(name) == QLatin1String("preis") ? readPoolPrice(text) : app::parseGermanNumber(text);
    if (!v) {
        ctx.message(Context::noNumberMessage(text));
        return false;
    }
    *out = v;
    return true;
}

int runZuordnen(Context& ctx) {
    PoolKey key;
    int code = Usage;
    if (!poolKey(ctx, &key, &code))
        return code;
    PoolValues values;
    // Taken as given; when not given it is an empty string, not an unset value.
    values.lieferantenArtikelnummer = ctx.options().value(QStringLiteral("artikelnummer-lieferant"));
    if (!optionalNumber(ctx, "preis", &values.preis) ||
        !optionalNumber(ctx, "mindestbestellmenge", &values.mindestbestellmenge))
        return Usage;
    return outcome(assignToPool(ctx.session().lager(), ctx.asker(), key.artikelnummer, key.lieferantennummer,
                                key.name1, values));
}

int runAktuell(Context& ctx) {
    PoolKey key;
    int code = Usage;
    if (!poolKey(ctx, &key, &code))
        return code;
    const PoolOutcome o = makeCurrentSupplier(ctx.session(), ctx.asker(), key);
    // Only an outright Failed gets the extra message here; any other outcome that is not Done
    // returns Failed without one.
    if (o == PoolOutcome::Failed)
        ctx.message(cat().text(msgkey::LieferantZuordnenFehler));
    return outcome(o);
}

int runPoolLoeschen(Context& ctx) {
    PoolKey key;
    int code = Usage;
    if (!poolKey(ctx, &key, &code))
        return code;
    return outcome(deletePoolEntry(ctx.session(), ctx.asker(), key));
}

// Differs from value() by the third field; --feld is declared this way and read with values(),
// which gives all its occurrences in order.
OptionSpec repeatable(const char* name) {
    return {QString::fromLatin1(name), true, true};
}

// Constructed at namespace scope; each of the supplier and pool commands requires the MasterData
// right.
const Registration neu(Command{
    QStringLiteral("lieferant-neu"),
    QStringLiteral(
        "lieferant-neu [--nummer N] --name1 TEXT [--feld SPALTE=WERT]...   legt einen Lieferanten an "
        "und gibt seine Nummer aus"),
    {value("nummer"), value("name1"), repeatable("feld")},
    true,
    runNeu,
    Right::MasterData});

const Registration aendern(Command{
    QStringLiteral("lieferant-aendern"),
    QStringLiteral("lieferant-aendern --nummer N --feld SPALTE=WERT...   ändert einen Lieferanten"),
    {value("nummer"), repeatable("feld")},
    true,
    runAendern,
    Right::MasterData});

const Registration loeschen(Command{
    QStringLiteral("lieferant-loeschen"),
    QStringLiteral("lieferant-loeschen --nummer N   löscht einen Lieferanten"),
    {value("nummer")},
    true,
    runLoeschen,
    Right::MasterData});

const Registration zuordnen(Command{
    QStringLiteral("lieferant-zuordnen"),
    QStringLiteral(
        "lieferant-zuordnen --nummer N --artikel A [--preis P] [--artikelnummer-lieferant T] "
        "[--mindestbestellmenge M]   nimmt den Lieferanten in den Lieferanten-Pool des Artikels auf"),
    {value("nummer"), value("artikel"), value("preis"), value("artikelnummer-lieferant"),
     value("mindestbestellmenge")},
    true,
    runZuordnen,
    Right::MasterData});

const Registration aktuell(Command{
    QStringLiteral("lieferant-aktuell"),
    QStringLiteral(
        "lieferant-aktuell --nummer N --artikel A   macht den Pool-Lieferanten zum aktuellen Lieferanten "
        "des Artikels"),
    {value("nummer"), value("artikel")},
    true,
    runAktuell,
    Right::MasterData});

const Registration poolLoeschen(Command{
    QStringLiteral("lieferant-pool-loeschen"),
    QStringLiteral("lieferant-pool-loeschen --nummer N --artikel A   löscht den Lieferanten aus dem "
                   "Lieferanten-Pool des Artikels"),
    {value("nummer"), value("artikel")},
    true,
    runPoolLoeschen,
    Right::MasterData});

} // namespace

} // namespace tolvex::cli
