#pragma once

// Serial and batch numbers as a posting writes them: the rows a receipt adds to Seriennummern,
// and the numbers an issue takes out of stock (lowered or deleted, a history row in
// Seriennummern_alt).

#include "db/connection.h"
#include "outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tolvex::stock {

// A row of the receipt table: number, quantity, shelf-life date (texts as typed).
struct ReceiptRow {
    QString nummer;
    QString menge;
    QString haltbarkeit;
};

// A row of the issue table: number and quantity.
struct IssueRow {
    QString nummer;
    QString menge;
};

// The numbers of a receipt; date, time and location are the posting's. Rows without a number are
// left out.
struct SerialReceipt {
    QString artikelnummer;
    QDate datum;
    QString uhrzeit; // the posting's time when empty
    int lager = 0;
    QString ort;
    Remarks bemerkungen;
    QList<ReceiptRow> rows;
};

// The numbers of an issue.
struct SerialIssue {
    QString artikelnummer;
    QDate datum;
    QString uhrzeit; // the posting's time when empty
    Remarks bemerkungen;
    QString kundennummer;
    QList<IssueRow> rows;
    // A sales order's issue: the history rows also carry the order number and the number's
    // shelf-life date.
    std::optional<QString> auftragsnummer;
};

// A number of a reversed sales-order issue coming back into stock: its quantity is added to the
// number's row while it is in stock, else the row is re-created at the position's location from
// the issue's history row (entry date, time, remarks, shelf-life date); the order's history rows
// of the number are removed.
struct SerialReturn {
    QString artikelnummer;
    QString nummer;
    double menge = 0;
    int lager = 0;
    QString ort;
    QString kundennummer;
    QString auftragsnummer;
};

// "Serien-/Chargennummer <nummer>" followed by the catalogue text `tail` (the messages about one
// number).
QString serialNumberMessage(const QString& nummer, const char* tail);

// One Seriennummern row per table row with a number. A number that is in stock by now (another
// workstation) throws Refusal with the "schon vorhanden" message.
void insertSerialReceipt(const db::Connection& lager, const SerialReceipt& receipt);

// Per table row with a number, the number's row is locked and lowered (or deleted when used up),
// and a history row goes to Seriennummern_alt. A number no longer in stock with the row's
// quantity (issued meanwhile) throws Refusal.
void consumeSerialIssue(const db::Connection& lager, const SerialIssue& issue);

void returnSerialIssue(const db::Connection& lager, const SerialReturn& back);

} // namespace tolvex::stock
