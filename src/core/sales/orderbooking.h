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
    bool ok() const { return result == Booked; }
};

// "&Buchen": the checks and the question before the transaction, then all positions of the
// working table booked at once. The document (header and positions) is written in the booking
// transaction as booked, so it stays booked whatever happens to the window afterwards; on
// success header.booked = true, header.isNew = false, header.bookingDate = today and the
// working table's positions carry their booked marks. On failure nothing is booked and the
// marks are cleared.
BookingResult bookOrder(app::Session& session, app::Asker& asker, OrderHeader& header, OrderWorkTable& work);

// "S&tornieren" of a booked order (after the question of the caller): all positions reversed in
// one transaction (stock back, journal rows neutralised, serial and batch numbers back, location
// rows deleted at zero restored); then the order, its positions and its open item are deleted
// in the same transaction.
BookingResult reverseOrder(app::Session& session, app::Asker& asker, const QString& stored,
                           const QString& customer);

} // namespace tolvex::sales
