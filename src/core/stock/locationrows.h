#pragma once

// The location-row rule applied: how a change raises, lowers, creates or clears one row of
// Lagerorte inside the ledger's transaction. The rule's types, questions and read-only parts are
// in locations/stockrule.h.

#include "app/changes.h"
#include "locations/stockrule.h"

namespace tolvex::stock {

// What applying a change did.
struct ChangeOutcome {
    enum class Action { Inserted, Updated, Deleted, Unchanged } action = Action::Updated;
    double oldBestand = 0;
    double newBestand = 0;
    locations::DateMode dateMode = locations::DateMode::Leer;
};

// Applies one change inside the caller's open transaction, computing from `lockedRows` (the
// rows returned by locations::lockArticleRows; updated in place, so a second change of the same
// article sees the first). Throws db::DbError with the change's step text on a database failure,
// on a missing row where none may be inserted, and on a blocked row of an issue (database text:
// message 305); throws locations::AnswerNeeded when a row reaches 0 under "F" without an answer.
// A count (`setTo`) on a row that holds the value already, or of 0 on a missing row, writes
// nothing (Unchanged).
ChangeOutcome applyStockChange(const db::Connection& conn, locations::ReleasePolicy policy,
                               const locations::StockChange& change,
                               QList<locations::LocationRow>& lockedRows,
                               const locations::ReleaseAnswers& answers);

// Marks and clean-up of location rows, each one transaction that locks like a posting (the article
// first, then its rows) and announces the change to `notifier` (may be null) after the commit.

// Makes the row the article's main location (clearing the mark of all its other rows first), or
// removes the mark from it. Throws locations::Refused (an error: "FEHLER - Der Hauptlagerort des
// Artikels konnte nicht entfernt/gesetzt werden") when the row is gone or the database fails; the
// database's failure is logged.
void setMainLocation(const db::Connection& conn, const locations::LocationKey& key, bool main,
                     app::ChangeNotifier* notifier = nullptr);

// Sets or clears the issue block of one row ("J" / empty).
void setIssueBlock(const db::Connection& conn, const locations::LocationKey& key, bool blocked,
                   app::ChangeNotifier* notifier = nullptr);

// The zero-row clean-up of one location: deletes its rows with stock 0, unless the policy is Keep.
// Returns the number of rows deleted.
int clearEmptyRows(const db::Connection& conn, locations::ReleasePolicy policy,
                   const locations::LocationRef& ref, app::ChangeNotifier* notifier = nullptr);

} // namespace tolvex::stock
