#pragma once

// The stock journals Eingang, Ausgang and Umbuch as the ledger writes them.

#include "db/connection.h"
#include "locations/locationtext.h"
#include "outcome.h"

#include <QDate>
#include <QString>
#include <variant>

namespace tolvex::stock {

enum class JournalKind { Receipt /* Eingang */, Issue /* Ausgang */ };

// A row of Eingang (receipt) or Ausgang (issue); PALETTEN is always 0.
struct StockJournalRow {
    JournalKind kind = JournalKind::Receipt;
    QString artikelnummer;
    QDate datum;
    QString uhrzeit;
    double menge = 0;
    int lager = 0;
    bool noLager = false; // LAGER stays NULL (the stocktaking's difference row)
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
    // Step text of a failure ("Fehler beim Buchen der Warenbewegungen" unless given).
    QString step;
};

// A row of Umbuch. The transfer tab writes all ten remarks, the transfer back to the main
// locations the first four.
struct TransferJournalRow {
    QString artikelnummer;
    QDate datum;
    QString uhrzeit;
    double menge = 0;
    locations::LocationRef von;
    locations::LocationRef nach;
    QString sachbearbeiter;
    Remarks bemerkungen;
    QString nummer;
    bool allRemarks = true;
};

// One row of Eingang or Ausgang, removed by its ID (the reversal).
struct JournalDeletion {
    JournalKind kind = JournalKind::Receipt;
    qint64 id = 0;
    QString artikelnummer;
    QString step;
};

// An issue row of Ausgang neutralised by its ID (a reversed sales order): LIEFERMENGE becomes 0
// and the first two remarks say when and how much was taken back; the row stays in the journal.
struct JournalNeutralisation {
    qint64 id = 0;
    QString artikelnummer;
    QString bemerkung;
    QString bemerkung2;
    QString step;
};

using JournalEntry =
    std::variant<StockJournalRow, TransferJournalRow, JournalDeletion, JournalNeutralisation>;

// The journal table of a kind.
QString journalTable(JournalKind kind);

void insertStockJournal(const db::Connection& conn, const StockJournalRow& row);
void insertTransferJournal(const db::Connection& conn, const TransferJournalRow& row);
void deleteJournalRow(const db::Connection& conn, const JournalDeletion& row);
void neutraliseJournalRow(const db::Connection& conn, const JournalNeutralisation& row);

} // namespace tolvex::stock
