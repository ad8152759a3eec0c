#pragma once

// What a stock posting ends with and how it refuses: shared by the ledger, the booking flows that
// plan postings and the serial/batch checks. No database work here.

#include "app/questions.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

namespace tolvex::stock {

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
    QString detail;      // Failed: the step's text, the statement and the database's text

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

// Thrown inside a posting's transaction when a premise checked before it no longer holds under
// the locks (a location blocked, filled or a serial number issued meanwhile): the transaction
// rolls back and the booking ends with `result`, nothing written.
struct Refusal {
    Result result;
};

// Points of a posting transaction at which a test can make it fail. The hook runs inside the
// open transaction; whatever it throws rolls the posting back like a failing statement.
enum class Step {
    ArticleLocked,
    ArticleWritten,
    TargetWritten, // a posting with several location changes: each one but the last
    LocationWritten,
    JournalWritten,
    SerialsWritten,
    BeforeCommit,
};
using StepHook = std::function<void(Step)>;

// Answers given to a booking's own questions (negative stock and the like), by id.
using OwnAnswers = QMap<int, bool>;

// A question asked before the transaction whose premise no longer holds under the locks (the
// stock changed meanwhile): the transaction rolls back, the question is asked, the posting runs
// again. `id` tells the booking's questions apart.
struct AskAgain {
    int id = 0;
    app::Question question;
};

// A text field must fit its column and Latin-1 (refused before anything is written).
std::optional<Result> checkText(const QString& text, int width, Field field, int index = -1);

// A date as the journals and location rows store it (a timestamp at midnight; null when invalid).
QVariant dateValue(const QDate& date);

// The booking time as the journals store it: "HH:mm:ss", 24 hours.
QString timeText(const QTime& time);

} // namespace tolvex::stock
