#pragma once

// What the three booking tabs (receipt, issue, transfer) share: the outcome of a booking, the
// fields a refusal focuses, the print request, the hooks, and the small rules every booking
// applies (quantity text with pallet part, pallets of a total, the time text, the right to book).

#include "app/questions.h"
#include "app/session.h"
#include "db/query.h"
#include "locations/stockrule.h"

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

// The entry field a refused check puts the focus on.
enum class Field {
    None,
    Datum,
    Menge,
    Lagerort,        // receipt and issue; transfer source is LagerortAusgang
    LagerortAusgang, // transfer source
    LagerortEingang, // transfer target
    Nummer,
    Preis,
    Sachbearbeiter,
    Bemerkung, // index 0..9
    Kundennummer,
    SerieNummer,     // index: row of the serial/batch table
    SerieMenge,      // index: row
    SerieHaltbarkeit // index: row
};

enum class Severity { Information, Warning, Error };

enum class Status {
    Booked,               // committed
    Refused,              // a check failed: message and focus; nothing was written
    Stopped,              // the user answered "No" (message empty or an information); nothing written
    Failed,               // the transaction failed and was rolled back: the summary message
    LocationStockRefused, // issue: "No" to a negative location stock; `locationStock` is offered
};

using Remarks = std::array<QString, 10>;

// The outcome of a booking flow or of its checks.
struct Result {
    Status status = Status::Booked;
    QString message; // shown to the user (empty for a silent stop)
    Severity severity = Severity::Error;
    Field focus = Field::None;
    int focusIndex = -1; // remark number (0..9) or serial table row
    QString detail;      // Failed: the step's text and the database's text, for the log

    // Booked: how the journal row is identified, the article's new total, the counter.
    QDate datum;
    QString uhrzeit;
    double newTotal = 0;
    bool counterAdvanced = false;
    // "Yes" to the follow-up question ("another booking for this article?").
    bool followUp = false;
    // LocationStockRefused: the location's stock, to be put into "Menge".
    double locationStock = 0;

    bool ok() const { return status == Status::Booked; }

    static Result refused(QString message, Field focus, Severity severity = Severity::Error, int index = -1);
    static Result stopped(QString message = {});
};

// Thrown inside a booking's transaction when a premise checked before it no longer holds under
// the locks (a location blocked, filled or a serial number issued meanwhile): the transaction
// rolls back and the booking ends with `result`, nothing written.
struct Refusal {
    Result result;
};

// The journal row of a booking to print (receipt, issue or transfer slip).
struct PrintRequest {
    Kind kind = Kind::Receipt;
    QString artikelnummer;
    QDate datum;
    QString uhrzeit;
    bool withSerials = false;
};

// Points of a booking transaction at which a test can make it fail. The hook runs inside the
// open transaction; whatever it throws rolls the booking back like a failing statement.
enum class Step {
    ArticleLocked,
    ArticleWritten,
    TargetWritten, // transfer: the target row
    LocationWritten,
    JournalWritten,
    SerialsWritten,
    BeforeCommit,
};
using StepHook = std::function<void(Step)>;

// The production booking of a finished article's components (bills of materials), handed to a
// receipt: `prepare` runs before the receipt's transaction (its checks and questions; false
// stops the receipt), `book` inside it.
struct ComponentContext {
    QString artikelnummer; // the finished article
    double menge = 0;      // the received quantity
    QDate datum;           // today
    QString sachbearbeiter;
    Remarks bemerkungen;
    QString kundennummer;
    QString nummer; // the receipt number followed by "S"
};
struct ComponentBooking {
    std::function<bool(app::Asker&, const ComponentContext&)> prepare;
    std::function<void(const db::Connection&, const ComponentContext&)> book;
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
    // Receipts of an article with a bill of materials.
    ComponentBooking components;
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

// LAGERBESTAND_PALETTEN of a total: ceiling(total / unit), 0 when the unit is empty or 0.
double palletsOf(double total, const QVariant& unitPerPallet);

// The booking time as the journals store it: "HH:mm:ss", 24 hours.
QString timeText(const QTime& time);

// The right WEWA_BUCHEN of the workstation; refused with "Sie haben keine WE/WA Buchungsrechte".
std::optional<Result> checkBookingRight(const app::Session& session);

// A text field must fit its column and Latin-1 (decisions: refused before anything is written).
std::optional<Result> checkText(const QString& text, int width, Field field, int index = -1);

// The customer number check of receipt and issue (only when customers are switched on for the
// workstation): a non-empty number must exist; an empty one asks the question of `column`
// (MELDUNG4 / MELDUNG5) while it is on. Returns a refusal, a silent stop, or nothing.
std::optional<Result> checkCustomer(app::Session& session, app::Asker& asker, const QString& kundennummer,
                                    const QString& noCustomerQuestion, const QString& column);

// The clerk list of the tabs: the non-empty SACHBEARBEITER1..10, in order.
QStringList clerkNames(const app::SettingsRow& alsystem);

// The summary message of a failed booking.
QString failureMessage(Kind kind);

// The article row of a booking, locked (read with the row lock of the dialect). Throws DbError
// with `step` when the article does not exist.
struct ArticleRow {
    QString artikelnummer;
    double lagerbestand = 0;
    QVariant palettenEinheit; // VERPACKUNGSEINHEIT_PALETTEN, null when empty
    QDate letzterWe, letzterWa, letzteUmb;
    QVariant bestellmenge; // null when empty
    QVariant ekEuro;       // null when empty
    int lieferantNr = 0;
    QString lieferantName1;
    QString erfordLager;
    QString erfordLagerorttyp;
};
ArticleRow lockArticle(const db::Connection& conn, const QString& artikelnummer, const QString& step);
// The same without a lock (checks before the transaction); nullopt when not found.
std::optional<ArticleRow> readArticle(const db::Connection& conn, const QString& artikelnummer);

// Text of the step a booking failed in, with the database's text.
QString failureDetail(const std::exception_ptr& e);

// A date as the journals and location rows store it (a timestamp at midnight; null when invalid).
QVariant dateValue(const QDate& date);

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
        failed.message = failureMessage(kind);
        failed.detail = failureDetail(std::current_exception());
        return failed;
    }
}

// The journal row of a receipt (Eingang) or an issue (Ausgang).
struct StockJournalRow {
    QString artikelnummer;
    QDate datum;
    QString uhrzeit;
    double menge = 0;
    int lager = 0;
    QString ort;
    double total = 0; // AKTGESAMTLAGERBESTAND
    QString sachbearbeiter;
    Remarks bemerkungen;
    QString kundennummer;
    QString nummer; // AUFTRAGSNUMMER
    double preis = 0;
    // Receipts only.
    int lieferantNr = 0;
    QString lieferantName1;
};
// Inserts the row into Eingang (kind Receipt) or Ausgang (kind Issue); PALETTEN is always 0.
void insertStockJournal(const db::Connection& conn, Kind kind, const StockJournalRow& row);

// A question asked before the transaction whose premise no longer holds under the locks (the
// stock changed meanwhile): the transaction rolls back, the question is asked, the booking runs
// again. `id` tells the booking's questions apart.
struct AskAgain {
    int id = 0;
    app::Question question;
};

// Answers given to a booking's own questions, by id.
using OwnAnswers = QMap<int, bool>;

// Runs `work` (which opens, uses and commits its own db::Transaction) with retries on
// transient failures; when it throws locations::AnswerNeeded or AskAgain, asks that question
// (outside any transaction), records the answer and runs it again. Unanswered questions throw
// app::QuestionUnanswered.
template <class Work>
auto runBooking(app::Asker& asker, locations::ReleaseAnswers& release, OwnAnswers& own, int attempts,
                Work&& work) -> decltype(work()) {
    for (int round = 0;; ++round) {
        try {
            return db::withRetry([&] { return work(); }, attempts);
        } catch (const locations::AnswerNeeded& needed) {
            if (release.get(needed.question.key).has_value() || round > 20)
                throw;
            locations::askReleaseQuestions(asker, {needed.question}, release);
        } catch (const AskAgain& again) {
            if (own.contains(again.id) || round > 20)
                throw;
            switch (asker.ask(again.question)) {
            case app::Answer::Yes:
                own.insert(again.id, true);
                break;
            case app::Answer::No:
                own.insert(again.id, false);
                break;
            case app::Answer::Unanswered:
                throw app::QuestionUnanswered{again.question.text};
            }
        }
    }
}

} // namespace tolvex::movements
