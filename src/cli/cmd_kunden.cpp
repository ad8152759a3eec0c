// Commands of the customer records: create, change and delete a customer with the checks and
// messages of the customer window.
#include "cli.h"

#include "customers/customers.h"
#include "settings/messages.h"

namespace tolvex::cli {

namespace {

using customers::CustomerRecord;
using customers::CustomerStore;

// Refuses without the customer module or without the right to edit customers (message, exit 1).
bool mayRun(Context& ctx) {
    // The module is checked before the right, so a missing module gives its own message instead of
    // the rights refusal.
    if (!ctx.session().hasCustomerModule()) {
        ctx.message(settings::message(msgkey::CliKeinKundenmodul));
        return false;
    }
    if (!customers::mayEditCustomers(ctx.session())) {
        ctx.message(customers::editRefusal());
        return false;
    }
    return true;
}

// Returns the number, or an empty string after writing the message; callers turn empty into Usage.
QString requiredNumber(Context& ctx) {
    const QString number = ctx.options().value(QStringLiteral("nummer"));
    if (number.isEmpty())
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--nummer")));
    return number;
}

// "--feld SPALTE=WERT": the column from the customer columns, the value read as its kind.
// Returns Done, or the exit code after its message.
int applyFields(Context& ctx, CustomerRecord& r, QList<QPair<QString, QString>> fields) {
    // Each --feld is split at its first '='. The column is trimmed and upper-cased, the value kept
    // as given, e.g. " ort= Bonn" gives ("ORT", " Bonn").
    for (const QString& f : ctx.options().values(QStringLiteral("feld"))) {
        const int eq = f.indexOf(QLatin1Char('='));
        // eq <= 0 covers both a missing '=' (-1) and an empty column name such as "=x" (0).
        if (eq <= 0) {
            ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("SPALTE=WERT")));
            return Usage;
        }
        // Command-line fields are appended after the ones passed in, so runNeu's KDNR and NAME are
        // applied before any --feld.
        fields << qMakePair(f.left(eq).trimmed().toUpper(), f.mid(eq + 1));
    }
    // Stops at the first field that is unknown, unreadable or not settable. Fields already set
    // stay only in the in-memory record, since the caller then returns without saving.
    for (const auto& f : fields) {
        if (!customers::isCustomerColumn(f.first)) {
            ctx.message(settings::message(msgkey::NameNichtErlaubt).arg(f.first));
            return Failed;
        }
        const std::optional<QVariant> v = customers::parseInput(f.first, f.second);
        if (!v) {
            ctx.message(settings::message(msgkey::ArtikelUngueltigerWert)
                            .arg(f.second, customers::columnCaption(f.first)));
            return Failed;
        }
        if (!r.set(f.first, *v)) {
            ctx.message(settings::message(msgkey::ArtikelFeldNichtAenderbar).arg(f.first));
            return Failed;
        }
    }
    return Done;
}

// A new customer prints only its number (for scripts); a change says what was saved.
int finishSave(Context& ctx, const CustomerStore& store, CustomerRecord& r, bool isNew) {
    // The message goes through ctx.message, while the detail is written raw to standard error.
    const customers::SaveResult res = store.save(r);
    if (!res.ok()) {
        ctx.message(res.message);
        if (!res.detail.isEmpty())
            ctx.err() << res.detail << QLatin1Char('\n');
        return Failed;
    }
    // A new customer prints only its number, so a script can capture it.
    if (isNew)
        ctx.out() << r.number() << QLatin1Char('\n');
    else
        ctx.out() << settings::message(msgkey::CliKundeGespeichert).arg(r.number()) << QLatin1Char('\n');
    return Done;
}

int runNeu(Context& ctx) {
    if (!mayRun(ctx))
        return Failed;
    // --name1 is checked before any database access.
    if (ctx.options().value(QStringLiteral("name1")).isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--name1")));
        return Usage;
    }
    CustomerStore store(ctx.session().kundeMain());
    // --nummer becomes a KDNR field, so it passes the same column, parse and set checks as every
    // --feld; without it the record keeps what create() gave it.
    CustomerRecord r = CustomerStore::create();
    QList<QPair<QString, QString>> fields;
    if (ctx.options().isSet(QStringLiteral("nummer")))
        fields << qMakePair(QStringLiteral("KDNR"), ctx.options().value(QStringLiteral("nummer")));
    fields << qMakePair(QStringLiteral("NAME"), ctx.options().value(QStringLiteral("name1")));
    if (const int code = applyFields(ctx, r, fields); code != Done)
        return code;
    return finishSave(ctx, store, r, true);
}

int runAendern(Context& ctx) {
    if (!mayRun(ctx))
        return Failed;
    const QString number = requiredNumber(ctx);
    if (number.isEmpty())
        return Usage;
    // A change needs at least one --feld; otherwise there would be nothing to save.
    if (ctx.options().values(QStringLiteral("feld")).isEmpty()) {
        ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--feld SPALTE=WERT")));
        return Usage;
    }
    CustomerStore store(ctx.session().kundeMain());
    std::optional<CustomerRecord> r;
    // Only the load is guarded; a DbError is reported through ctx.failure.
    try {
        r = store.load(number);
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    if (!r) {
        ctx.message(settings::message(msgkey::KundeNichtVorhanden).arg(number));
        return Failed;
    }
    // An empty starting list means only the --feld options are applied.
    if (const int code = applyFields(ctx, *r, {}); code != Done)
        return code;
    return finishSave(ctx, store, *r, false);
}

int runLoeschen(Context& ctx) {
    if (!mayRun(ctx))
        return Failed;
    const QString number = requiredNumber(ctx);
    if (number.isEmpty())
        return Usage;
    CustomerStore store(ctx.session().kundeMain());
    // remove receives the asker, so the --ja/--nein answer decides between Deleted and Cancelled.
    const customers::DeleteResult r = store.remove(number, ctx.asker());
    switch (r.outcome) {
    case customers::DeleteResult::Deleted:
        ctx.out() << settings::message(msgkey::CliKundeGeloescht).arg(number) << QLatin1Char('\n');
        return Done;
    case customers::DeleteResult::Cancelled:
        return Failed; // declined: nothing done
    case customers::DeleteResult::Failed:
        ctx.message(r.message);
        return Failed;
    }
    // Reached only for an outcome value outside the three cases.
    return Failed;
}

const Registration neu(Command{
    QStringLiteral("kunde-neu"),
    QStringLiteral("kunde-neu [--nummer N] --name1 TEXT [--feld SPALTE=WERT]...   legt einen Kunden an "
                   "(ohne Nummer: die nächste Kundennummer) und gibt seine Nummer aus"),
    {{QStringLiteral("nummer"), true}, {QStringLiteral("name1"), true}, {QStringLiteral("feld"), true, true}},
    true,
    runNeu});

const Registration aendern(Command{
    QStringLiteral("kunde-aendern"),
    QStringLiteral("kunde-aendern --nummer N --feld SPALTE=WERT...   ändert einen Kunden"),
    {{QStringLiteral("nummer"), true}, {QStringLiteral("feld"), true, true}},
    true,
    runAendern});

const Registration loeschen(Command{
    QStringLiteral("kunde-loeschen"),
    QStringLiteral("kunde-loeschen --nummer N --ja|--nein   löscht einen Kunden (nur seine Stammdaten)"),
    {{QStringLiteral("nummer"), true}},
    true,
    runLoeschen});

} // namespace

} // namespace tolvex::cli
