#pragma once

// The location-row rule applied: how a change raises, lowers, creates or clears one row of
// Lagerorte inside the ledger's transaction. The rule's types, questions and read-only parts are
// in locations/stockrule.h.

#include "locations/stockrule.h"

namespace tolvex::stock {

// What applying a change did.
struct ChangeOutcome {
    enum class Action { Inserted, Updated, Deleted } action = Action::Updated;
    double oldBestand = 0;
    double newBestand = 0;
    locations::DateMode dateMode = locations::DateMode::Leer;
};

// Applies one change inside the caller's open transaction, computing from `lockedRows` (the
// rows returned by locations::lockArticleRows; updated in place, so a second change of the same
// article sees the first). Throws db::DbError with the change's step text on a database failure,
// on a missing row where none may be inserted, and on a blocked row of an issue (database text:
// message 305); throws locations::AnswerNeeded when a row reaches 0 under "F" without an answer.
ChangeOutcome applyStockChange(const db::Connection& conn, locations::ReleasePolicy policy,
                               const locations::StockChange& change,
                               QList<locations::LocationRow>& lockedRows,
                               const locations::ReleaseAnswers& answers);

} // namespace tolvex::stock
