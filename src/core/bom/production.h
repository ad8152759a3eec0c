#pragma once

// The production booking: a receipt of a finished article issues its components for the received
// quantity, each from its warehouse and location, in the receipt's own ledger transaction. This
// file plans it: the questions and checks before the transaction, and the components' issue
// postings that the receipt hands to the stock ledger together with its own.

#include "app/questions.h"
#include "billofmaterials.h"
#include "db/dberror.h"
#include "stock/ledger.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tolvex::bom {

// The receipt of the finished article as the components' issues need it.
struct ProductionReceipt {
    QString artikelnummer; // the finished article
    double menge = 0;      // the received quantity
    QDate datum;           // the booking date of the issues (today)
    QString sachbearbeiter;
    stock::Remarks bemerkungen; // remarks 1 to 4 stand in for empty component remarks
    QString kundennummer;
    QString nummer; // the receipt number followed by "S"
};

// Codes of the component check, checked in this order: 1 warehouse empty, 2 warehouse not a
// number, 3 location empty, 5 quantity not a number, 4 quantity 0 or less, 6 no component article,
// 7 no storage location, 8 location blocked, 9 no stock row of the component there, 10 stock row
// blocked for issues, 11 the location would be overdrawn.
inline constexpr int kOverdrawn = 11;

// What happens to the components of a receipt, decided before its transaction.
struct ProductionPlan {
    enum class Status {
        Ordinary,   // no components, or "No" to 1351: an ordinary receipt
        Components, // the components are issued with the receipt
        Failed,     // a component check failed, or "No" to 1352: nothing is booked
    } status = Status::Ordinary;
    QList<Component> components;
    int code = 0;              // Failed: the check's code
    stock::OwnAnswers answers; // the answer to 1352, for the ledger
};

// Before the receipt's transaction, in this order: the information 1350 when the finished
// article has no components; the question 1351; the checks of every component in list order (the
// first code 1 to 10 fails the booking); the question 1352 once when a location would be
// overdrawn ("No" fails it). Throws db::DbError ("Fehlercode 1 beim Buchen der Stückliste") when
// the list cannot be read, app::QuestionUnanswered.
ProductionPlan planProduction(const db::Connection& lager, app::Asker& asker,
                              const ProductionReceipt& receipt);

// A component whose check fails under the ledger's locks (the row gone or blocked meanwhile, an
// overdraw refused): the receipt's transaction rolls back, nothing is written.
struct ComponentCheckFailed {
    int code = 0;
};

// The components' issue postings for the receipt's ledger call. Each issues KOMP_MENGE × the
// received quantity (6 decimals) at its location, stamps LETZTER_WA, deletes a row that reaches
// exactly 0 without a question unless LAGERORT_FREIGEBEN is "N", and writes its Ausgang row (the
// receipt number with "S", the component's remarks or else the receipt's, VK_EURO as price). Under
// the locks each re-checks its component: a failing check throws ComponentCheckFailed, an overdraw
// that 1352 did not cover asks 1352 again (stock::AskAgain). A failing write step throws DbError
// whose step is the module's error ("Fehler in Modul U_Stueckliste_Buchen - Fehlercode: " and the
// step's code).
QList<stock::Posting> componentPostings(const ProductionPlan& plan, const ProductionReceipt& receipt);

// The module's error of a failed write step of a component issue, or an empty text when the
// failure is not one.
QString productionError(const db::DbError& error);

} // namespace tolvex::bom
