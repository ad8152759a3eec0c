#pragma once

// Sales orders and quotes: numbering, the header, the positions in the workstation's working
// table WB_AUFTRAG (customer private database) while a document is open, the totals, saving,
// copying, converting a quote and deleting. The order window, the command-line tool and the
// booking share this; nothing here shows a window.
//
// Stored numbers: an order is stored under its number, a quote under "ANG" + its number (header
// and positions alike, so that an order and a quote with the same number never share rows).

#include "app/decimal.h"
#include "app/questions.h"
#include "customers/ordertotals.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tolvex::app {
class Session;
}
namespace tolvex::db {
class Connection;
}

namespace tolvex::sales {

enum class DocumentKind { Order, Quote };

// "ANG" + shown number for a quote, else the shown number.
QString storedNumber(DocumentKind kind, const QString& shown);
// The stored number without a leading "ANG" (any case). loadHeader takes it off quotes only.
QString shownNumber(const QString& stored);

// The header of an order or quote as the order window shows it (AUFTRAG columns).
struct OrderHeader {
    DocumentKind kind = DocumentKind::Order;
    bool isNew = true;                                  // will be inserted on save
    bool booked = false;                                // GEBUCHT = "G" (or booked during this edit)
    QString number;                                     // as shown, without "ANG"
    QString customer;                                   // KUNDENNUMMER
    QString customerName, customerName2, customerName3; // KUNDENNAME..3
    QDate date;                                         // DATUM
    QString clerk;                                      // SACHBEARBEITER
    QStringList remarks = QStringList(4, QString());    // BEMERKUNG1..4
    QString bookingDate;                                // BUCHUNGSDATUM (text dd.MM.yyyy)
    QString creationDate;                               // AENDERUNGSDATUM (text)
    QString quoteDate;                                  // ANGEBOTSDATUM (text)
    QString invoiceDate;                                // RECHNUNGSDATUM (text; stored as a date or NULL)
    QString deliveryNoteDate;                           // LIEFERSCHEINDATUM (text)
    QString confirmationDate; // shown and printed only; AUFTRAGSBESTAETIGUNG is written empty
    QString related;          // ZUGEHOERIG_AUFTRAG_ANGEBOT as shown
    QString discount, cashDiscount, cashDiscountDays, paymentTerm; // RABATT, SKONTO, SKONTOTAGE, ZAHLUNGSZIEL
    QString deliveryTerm, commission, packageSize;                 // LIEFERTERMIN, KOMISSION, PACKMASSE
    customers::TaxMode tax = customers::TaxMode::Added;            // STEUER "0"/"1"/"2"
    QStringList freeFields = QStringList(4, QString());            // FREIFELD1..4
    // GESAMTNETTO, GESAMTBRUTTO, GESAMTMWST, GESAMTRABATT as loaded (saving writes the totals
    // it is given, not these).
    QString storedNet, storedGross, storedVat, storedDiscount;

    QString stored() const { return storedNumber(kind, number); }
};

// One row of WB_AUFTRAG (and of AuftragsPos).
struct OrderPosition {
    qint64 id = 0;       // WB_AUFTRAG.ID, the position's own key while the document is open
    int counter = 0;     // ZAEHLER
    QString article;     // ARTIKELNUMMER
    int warehouse = 0;   // LAGER
    QString location;    // LAGERORT
    double quantity = 0; // MENGE
    QStringList descriptions = QStringList(3, QString()); // ARTIKELBEZEICHNUNG1..3
    QStringList remarks = QStringList(4, QString());      // BEMERKUNG1..4
    app::Decimal price;                                   // PREIS
    app::Decimal discount;                                // RABATT (percent)
    int vatRate = 0;                                      // MWST_SATZ
    QString serial;                                       // SERIENCHARGENNUMMER
    bool booked = false;                                  // GEBUCHT = "J"
    app::Decimal netSum;                                  // NETTOSUMME
    app::Decimal discountAmount;                          // RABATT_BETRAG
    QString unit;                                         // MENGENEINHEIT
    double packageUnit = 0;                               // VERPACKUNGSEINHEIT
};

// What the position dialog (or a --position of the command line) hands over, as typed.
struct PositionInput {
    QString article;
    QString warehouse;
    QString location;
    QString quantity;
    QString price;
    QString discount;
    bool reducedRate = false; // "Ermäßigt"
    QString serial;
    QStringList descriptions = QStringList(3, QString());
    QStringList remarks = QStringList(4, QString());
};

struct Outcome {
    bool ok = true;
    QString message;        // the catalogue text shown on refusal or failure
    QString detail;         // the database's cause, when there is one
    bool cancelled = false; // the user said "No" (ok is false, there is no message)
};

// Drawing the next number from LETZTE_AUFTRAGSNUMMER / LETZTE_ANGEBOTSNUMMER (empty counter
// and existing number refused with their texts; the counter is advanced at once).
struct NumberDraw {
    bool ok = false;
    QString number;
    QString message;
};
NumberDraw drawNumber(const app::Session& session, DocumentKind kind);

// "SELECT Count(Auftragsnummer) ... WHERE :P1 = Auftragsnummer" > 0 with the stored number.
bool numberExists(const app::Session& session, const QString& stored);

// The workstation's order rights (AKSYSTEMPRV) as the session read them when the customer module
// opened; false when they could not be read.
// Seeing orders needs R_AUFTRAGOPSEHEN "J"; changing them is withheld only by R_AUFTRAGAENDERN "N".
bool maySeeOrders(const app::Session& session);
bool mayChangeOrders(const app::Session& session);

// The clerk names Sachbearbeiter1..10 that are not empty.
QStringList clerkNames(const app::Session& session);

// A reset header (today, first clerk, "zzgl.") for a new document of `customer`, with the
// customer's terms applied.
OrderHeader newHeader(const app::Session& session, DocumentKind kind, const QString& customer,
                      const QDate& today = QDate::currentDate());
// The customer's terms (discount, cash discount and days, payment term, remarks, tax mode,
// name lines) into `header`.
void applyCustomerTerms(const app::Session& session, OrderHeader& header, const QString& customer);

// The header of a stored document; nullopt when there is none. Throws db::DbError.
std::optional<OrderHeader> loadHeader(const app::Session& session, const QString& stored);
// The saved positions of a document (AuftragsPos under its stored number), by ZAEHLER; the ids
// are empty. Throws db::DbError.
QList<OrderPosition> storedPositions(const app::Session& session, const OrderHeader& header);

// The workstation's working table WB_AUFTRAG: the positions of the one open document.
class OrderWorkTable {
public:
    explicit OrderWorkTable(const app::Session& session);

    void clear();
    // The positions of a stored document copied in (one transaction); `asNew` clears the
    // booked marks (copies). Throws db::DbError.
    void loadFrom(const OrderHeader& header, bool asNew);
    QList<OrderPosition> positions() const; // by ZAEHLER
    int count() const;

    // Writes a new position (id empty: ZAEHLER = count + 1) or changes the position `id`, with
    // the amounts of customers::positionAmounts, the rate for normal/reduced and the article's
    // unit and package unit. A booked position is refused with its text.
    Outcome write(const PositionInput& input, const QString& customer, std::optional<qint64> id = {});
    // Deletes the position and renumbers the rest 1..n in one transaction.
    Outcome remove(qint64 id);
    // Swaps the position with its neighbour by their own keys ("Tabellenanfang - kein Tausch
    // möglich" / "Tabellenende - kein Tausch möglich" at the ends).
    Outcome move(qint64 id, bool up);
    // Marks a position booked (GEBUCHT = "J") or clears all marks.
    void markBooked(qint64 id, bool booked = true);
    void clearBookedMarks();

    // The totals with the rates of AKSystem read fresh. Throws db::DbError.
    customers::OrderTotals totals(customers::TaxMode mode) const;

private:
    const app::Session& m_session;
};

// Writes header and positions on `lager` (the customer module's warehouse connection) inside a
// transaction the caller holds: insert when header.isNew, else update; the positions replace
// the stored ones. Throws db::DbError.
void writeOrder(const db::Connection& lager, const OrderHeader& header, const customers::OrderTotals& totals,
                const QList<OrderPosition>& positions);

// "&OK": a new document whose number exists is refused with its text (the window stays open);
// else header and positions are written in one transaction. On success header.isNew = false.
Outcome saveOrder(const app::Session& session, OrderHeader& header, const customers::OrderTotals& totals,
                  const QList<OrderPosition>& positions);

// "K&opieren": a converted quote is refused with the message naming its order. Loads the
// document into the working table and draws a new order number. `converted` tells whether a
// quote is being turned into an order (then the header stays as loaded and the document is
// an unbooked order; else a new order with the customer's terms).
struct CopyStart {
    Outcome outcome;
    OrderHeader header;
    bool converted = false;
    QString quote; // the quote's shown number when converted
};
CopyStart startCopy(const app::Session& session, OrderWorkTable& work, const QString& stored);
// Links a converted quote and its new order both ways in one transaction.
Outcome linkConversion(const app::Session& session, const QString& orderNumber, const QString& quoteNumber,
                       const QString& customer);

// Inside the caller's transaction on `lager`: the document's row locked, its GEBUCHT mark
// returned (nullopt when there is no such row); `step` names the failure.
std::optional<QString> lockOrderRow(const db::Connection& lager, const QString& stored,
                                    const QString& customer, const QString& step);
// Inside the caller's transaction: the open item, the positions and the header of a document
// deleted (the header must exist).
void deleteOrderRows(const db::Connection& lager, const QString& stored, const QString& customer,
                     const QString& step);

// "S&tornieren" of a document that is not booked: asks (with the open-item variant when the
// order has one), then deletes open item, positions and header in one transaction. A booked
// order goes through sales::reverseOrder (orderbooking.h) instead.
// Refused for a booked order (it must be reversed); "No" gives cancelled. Throws
// app::QuestionUnanswered when the question stays unanswered.
Outcome deleteOrder(const app::Session& session, app::Asker& asker, const QString& stored,
                    const QString& customer);
// The question of "S&tornieren" for this document: delete or reverse, each with its open-item
// variant when the order has an open item. Throws db::DbError.
QString deleteQuestion(const app::Session& session, const QString& stored, const QString& customer,
                       bool booked);

} // namespace tolvex::sales
