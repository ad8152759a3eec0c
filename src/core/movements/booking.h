#pragma once

// What the three booking tabs (receipt, issue, transfer) share: the outcome of a booking, the
// fields a refusal focuses, the print request, the hooks, and the small rules every booking
// applies (quantity text with pallet part, pallets of a total, the time text, the right to book).

#include "app/questions.h"
#include "app/session.h"
#include "db/query.h"
#include "locations/stockrule.h"
#include "stock/ledger.h"
#include "stock/outcome.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QTime>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <variant>

namespace tolvex::movements {

enum class Kind { Receipt, Issue, Transfer };

using stock::ArticleRow;
using stock::AskAgain;
using stock::checkText;
using stock::dateValue;
using stock::Field;
using stock::lockArticle;
using stock::OwnAnswers;
using stock::palletsOf;
using stock::readArticle;
using stock::Refusal;
using stock::Remarks;
using stock::Result;
using stock::Severity;
using stock::Status;
using stock::Step;
using stock::StepHook;
using stock::timeText;

// The journal row of a booking to print (receipt, issue or transfer slip).
struct PrintRequest {
    Kind kind = Kind::Receipt;
    QString artikelnummer;
    QDate datum;
    QString uhrzeit;
    bool withSerials = false;
};

// How the flow behind "&Buchen" runs.
struct FlowOptions {
    // Ask "Möchten Sie den ... buchen" first (the tabs); the command-line tool's call is the
    // confirmation.
    bool confirm = true;
    // Ask the follow-up question (MELDUNG1..3) after a booking.
    bool followUp = true;
    // Prints a slip; returns false on a failure. Unset: nothing is printed and nothing asked.
    std::function<bool(const PrintRequest&)> print;
    // Tests only.
    StepHook stepHook;
    // Bookings are repeated this often on an update conflict, lock timeout or deadlock.
    int attempts = 6;
};

// ---------------------------------------------------------------------------------------------
// Shared rules

// A quantity field: "12,5" or "100/2" (quantity / pallet count). The pallet part must be a
// number greater than 0; it is checked and dropped.
struct QuantityText {
    double menge = 0;
    QString mengeText; // the part before "/" (the field's new text)
    bool hadPallets = false;
};
// Checks in the order of the tabs: pallet part (when there is a "/"), then the quantity.
// `allowPallets` false (transfer): the whole text must be the quantity.
std::variant<QuantityText, Result> readQuantity(const QString& text, bool allowPallets);

// The right WEWA_BUCHEN of the workstation; refused with "Sie haben keine WE/WA Buchungsrechte".
std::optional<Result> checkBookingRight(const app::Session& session);

// The customer number check of receipt and issue (only when customers are switched on for the
// workstation): a non-empty number must exist; an empty one asks the question of `column`
// (MELDUNG4 / MELDUNG5) while it is on. Returns a refusal, a silent stop, or nothing.
std::optional<Result> checkCustomer(app::Session& session, app::Asker& asker, const QString& kundennummer,
                                    const QString& noCustomerQuestion, const QString& column);

// The clerk list of the tabs: the non-empty SACHBEARBEITER1..10, in order.
QStringList clerkNames(const app::SettingsRow& alsystem);

// The summary message of a failed booking.
QString failureMessage(Kind kind);

// The posting of a receipt or an issue at one location: the row's change, the date it stamps and
// the journal row from the tab's entries (price and supplier are the caller's).
stock::Posting stockPosting(stock::JournalKind kind, const QString& artikelnummer, const QDate& datum,
                            double menge, const locations::LocationRef& ref, const QString& sachbearbeiter,
                            const Remarks& bemerkungen, const QString& kundennummer, const QString& nummer);

// The posting of a transfer: target row raised, then source row lowered (the total stays), the
// transfer date stamped, the Umbuch row.
stock::Posting transferPosting(const QString& artikelnummer, const QDate& datum, double menge,
                               const locations::LocationRef& von, const locations::LocationRef& nach,
                               const QString& sachbearbeiter, const Remarks& bemerkungen,
                               const QString& nummer);

// Posts a booking's postings through the stock ledger of the session (its release policy, its
// announcement) in one transaction and gives the result of the booked journal row: the first
// posting is the booking's own, further ones go with it (the components of a production receipt).
Result postBooking(app::Session& session, app::Asker& asker, const QList<stock::Posting>& postings,
                   const FlowOptions& options, const OwnAnswers& own = {});

// Text of the step a booking failed in, with the database's text.
QString failureDetail(const std::exception_ptr& e);
// What the user is told of a failed booking: the kind's summary ("... komplett storniert"), or,
// when the connection broke during the commit, that it is not known whether it was stored.
QString failureSummary(Kind kind, const std::exception_ptr& e);

// Runs the transaction part of a booking flow: a Refusal ends it with its result, any other
// failure (the transaction is rolled back by then) with the summary message of the kind and the
// step's text as detail. Unanswered questions pass through.
template <class Work> Result guardedBooking(Kind kind, Work&& work) {
    try {
        return work();
    } catch (const Refusal& refusal) {
        return refusal.result;
    } catch (const app::QuestionUnanswered&) {
        throw;
    } catch (...) {
        Result failed;
        failed.status = Status::Failed;
        failed.message = failureSummary(kind, std::current_exception());
        failed.detail = failureDetail(std::current_exception());
        return failed;
    }
}

} // namespace tolvex::movements
