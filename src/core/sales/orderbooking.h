#pragma once

// Booking a sales order into stock and reversing it. Every position becomes a goods issue
// through the stock ledger, all in one transaction on the customer module's warehouse
// connection; the order row is read under lock, refused when it is already booked and marked
// booked (GEBUCHT "G", BUCHUNGSDATUM) in the same transaction.

#include "app/questions.h"
#include "orders.h"

namespace tolvex::sales {

struct BookingResult {
    enum Result { Booked, Refused, Cancelled, Failed } result = Refused;
    int count = 0;   // positions booked
    QString message; // information (booked, refused) or error text (failed)
    QString detail;  // the database's cause
    // A refused header check: the field that gets the focus (page "Auftragsdaten Seite 2").
    enum class Field { None, Discount /* "Rabatt %:" */, CashDiscount /* "Skonto %:" */ } field = Field::None;
    bool ok() const { return result == Booked; }
};

// "&Buchen": the checks and the question before the transaction, then all positions of the
// working table booked at once. The document (header and positions) is written in the booking
// transaction as booked, so it stays booked whatever happens to the window afterwards; on
// success header.booked = true, header.isNew = false, header.bookingDate = today and the
// working table's positions carry their booked marks. On failure nothing is booked and the
// marks are cleared.
//
// The caller shows `message` (information when booked or refused, error when failed). A failed
// booking has told its specific error through `asker` before (the article and location of the
// failing position); `message` is then the summary "Fehler beim Buchen - Auftrag konnte nicht
// gebucht werden". "No" to "Möchten Sie den Auftrag jetzt buchen" is Cancelled (no message); an
// unanswered question throws app::QuestionUnanswered before anything is written.
BookingResult bookOrder(app::Session& session, app::Asker& asker, OrderHeader& header, OrderWorkTable& work);

// "S&tornieren" of a booked order (after the question of the caller): all positions reversed in
// one transaction (stock back, journal rows neutralised, serial and batch numbers back, location
// rows deleted at zero restored); then the order, its positions and its open item are deleted
// in the same transaction. The order row is locked first, so that two workstations cannot
// reverse it twice; an order that is not booked (any more) is refused. The question "...steigt
// auf Null - Lagerort freigeben?" (LAGERORT_FREIGEBEN "F") is asked before the transaction. On
// failure nothing is written and `message` is the error to show.
BookingResult reverseOrder(app::Session& session, app::Asker& asker, const QString& stored,
                           const QString& customer);

} // namespace tolvex::sales
