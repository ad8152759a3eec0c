// Commands of the order booking: auftrag-buchen and auftrag-stornieren, with the questions of
// the order window and the customer window ("--ja" / "--nein" / "--antwort" answer them).
#include "cli.h"

#include "sales/openitems.h"
#include "sales/orderbooking.h"
#include "sales/orders.h"
#include "settings/messages.h"
#include "settings/msgids.h"

namespace tolvex::cli {

namespace {

// Every message of these commands is taken from the built-in catalogue.
const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The stored order of "--auftrag N"; nullopt after its message (the exit code in `code`).
std::optional<sales::OrderHeader> orderOf(Context& ctx, int& code) {
    // The checks run in this order and the first one that fails sets the exit code: no customer
    // module gives Failed, a missing --auftrag gives Usage, and an unknown order gives Failed.
    if (!ctx.session().hasCustomerModule()) {
        ctx.message(cat().text(msgkey::CliKeinKundenmodul));
        code = Failed;
        return std::nullopt;
    }
    const QString number = ctx.options().value(QStringLiteral("auftrag"));
    if (number.isEmpty()) {
        ctx.message(cat().text(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--auftrag")));
        code = Usage;
        return std::nullopt;
    }
    std::optional<sales::OrderHeader> header = sales::loadHeader(ctx.session(), number);
    // A stored document of another kind under that number, such as a quote, gets the same message
    // as a number with no document at all.
    if (!header || header->kind != sales::DocumentKind::Order) {
        ctx.message(cat().text(msgkey::AuftragNichtVorhanden).arg(number));
        code = Failed;
        return std::nullopt;
    }
    return header;
}

// The message is written first and the detail goes to the error stream. Only Booked gives Done;
// every other result gives Failed.
int finish(Context& ctx, const sales::BookingResult& r) {
    if (!r.message.isEmpty())
        ctx.message(r.message);
    if (!r.detail.isEmpty())
        ctx.err() << r.detail << QLatin1Char('\n');
    switch (r.result) {
    case sales::BookingResult::Booked:
        return Done;
    case sales::BookingResult::Cancelled: // declined: nothing done
    case sales::BookingResult::Refused:
    case sales::BookingResult::Failed:
        break;
    }
    // Also reached by any result value that the switch does not list.
    return Failed;
}

int runBuchen(Context& ctx) {
    int code = Done;
    std::optional<sales::OrderHeader> header = orderOf(ctx, code);
    if (!header)
        return code;
    sales::OrderWorkTable work(ctx.session());
    // The work table is filled from the stored header before bookOrder gets both the header and
    // the table.
    work.loadFrom(*header, false);
    return finish(ctx, sales::bookOrder(ctx.session(), ctx.asker(), *header, work));
}

int runStornieren(Context& ctx) {
    int code = Done;
    const std::optional<sales::OrderHeader> header = orderOf(ctx, code);
    if (!header)
        return code;
    // The stored number is taken once because both the open-item count and the reversal use it,
    // not header->number.
    const QString stored = header->stored();
    // An order that was never booked is refused with a message naming its number, before any
    // question is asked.
    if (!header->booked) {
        ctx.message(cat().text(msgkey::AuftragCliLoeschen).arg(header->number));
        return Failed;
    }
    // If the customer still has at least one open item for this order, the stronger question is
    // asked; otherwise the plain one.
    const QString question = cat().text(sales::openItemCount(ctx.session(), stored, header->customer) > 0
                                            ? msg::AuftragMitOffenemPostenWirklichStornieren
                                            : msg::AuftragStornieren);
    // A question that no --ja, --nein or --antwort answers aborts the command by exception instead
    // of returning a code.
    switch (ctx.asker().ask(app::Question{question, {}})) {
    case app::Answer::Unanswered:
        throw app::QuestionUnanswered{question};
    case app::Answer::No:
        return Failed; // declined: nothing done
    case app::Answer::Yes:
        break;
    }
    // The reversal runs only after Yes, and its result goes through finish in the same way as a
    // booking.
    return finish(ctx, sales::reverseOrder(ctx.session(), ctx.asker(), stored, header->customer));
}

// The option spec {name, true} marks --auftrag as an option that takes a value, matching what
// value() builds in the other command files.
const Registration buchen(Command{
    QStringLiteral("auftrag-buchen"),
    QStringLiteral(
        "auftrag-buchen --auftrag N   bucht alle Positionen des Auftrags als Warenausgang des Kunden"),
    {{QStringLiteral("auftrag"), true}},
    true,
    runBuchen});

const Registration stornieren(Command{
    QStringLiteral("auftrag-stornieren"),
    QStringLiteral("auftrag-stornieren --auftrag N   storniert einen gebuchten Auftrag (Bestand zurück) und "
                   "löscht ihn"),
    {{QStringLiteral("auftrag"), true}},
    true,
    runStornieren});

} // namespace

} // namespace tolvex::cli
