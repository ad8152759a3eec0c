#pragma once

// Booking a movement list: every open line of one staging table, checked first as a whole, then
// booked line by line in list order, each line one posting of the stock ledger in a transaction
// of its own. A line that fails stays open; the others are booked and marked "G".
//
// A booked line is recorded in the warehouse database (LISTENBUCHUNG, keyed by the line's
// identity) in the same transaction as its stock, so that a line whose mark in the private
// database was lost (the program ended between the two) is recognised and not booked again.

#include "app/questions.h"
#include "app/session.h"
#include "movementlist.h"
#include "stock/outcome.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace tolvex::movements {

// The first faulty line of a list: its message and where the grid goes (line and column).
struct ListCheckFailure {
    qint64 lineId = 0;
    QString column; // EINGANG_AUSGANG_UMBUCH, DATUM, LAGER, LAGERORT, MENGE, ...; empty: the line
    QString message;
    stock::Severity severity = stock::Severity::Error; // the date messages are warnings
};

// Checks the lines in order and gives the first failure. Booked lines are passed over: what
// they were checked against (the stock they took, the batch number they created) has changed
// with their own booking.
std::optional<ListCheckFailure> checkList(app::Session& session, const QList<ListLine>& lines);

// The window header: used for every line that leaves the value empty.
struct ListHeader {
    QString sachbearbeiter;
    std::array<QString, 4> bemerkungen;
    QString kundennummer; // issues and receipts only
};

struct ListBookingOptions {
    // Ask "Möchten Sie die Warenbewegungen jetzt buchen" first.
    bool confirm = true;
    // Called before each open line with the lines walked so far and their number; false ends the
    // walk there (the lines not walked stay open).
    std::function<bool(int done, int total)> progress;
    // Tests only: inside each line's transaction (see stock::Step), and after a line's commit
    // before its mark.
    stock::StepHook stepHook;
    std::function<void(qint64 lineId)> afterCommit;
    int attempts = 6;
};

struct ListBookingResult {
    enum class Status {
        Done,    // the walk ran (count in `booked`; failed lines in `failed`)
        Empty,   // no lines: the mode's information was shown
        Stopped, // "No" to the confirmation
        Refused, // a check failed: `refusal`
        Ended,   // the walk itself failed (the private database); `detail`
    };
    Status status = Status::Done;
    int booked = 0;
    QList<qint64> failed;        // lines left open: failed, or "No" to a question
    QList<qint64> alreadyBooked; // open lines found booked before (marked now, not counted)
    std::optional<ListCheckFailure> refusal;
    QString detail;
};

// "&Buchen" of a list. Every message goes through `asker` (the empty-list information, the
// check's message, the line bookings' errors, the final count); the result tells the window
// where to put the grid. Unanswered questions throw app::QuestionUnanswered; lines booked before
// stay booked.
ListBookingResult bookList(app::Session& session, app::Asker& asker, ListMode mode, const ListHeader& header,
                           const ListBookingOptions& options = {});

// The final information: "Es wurden " n " Warenbewegungen gebucht" ...
QString bookedMessage(int count);

} // namespace tolvex::movements
