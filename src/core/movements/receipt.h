#pragma once

// The goods receipt ("Wareneingang"): presets of the tab, the checks of its entries, and the
// booking that raises the article's stock, its location row, writes the journal row into
// Eingang and the serial/batch rows.

#include "booking.h"
#include "serials/serialbooking.h"

#include <QList>

namespace tolvex::movements {

// The entries of the receipt tab.
struct ReceiptInput {
    QString artikelnummer;
    QDate datum = QDate::currentDate();
    QString menge;    // "12", "12,5", "100/2"
    QString lagerort; // choice entry "1 | R01-02"
    QString nummer;   // "EingangsNr."
    QString preis;
    QString sachbearbeiter;
    Remarks bemerkungen;
    QString kundennummer;
    QList<serials::ReceiptRow> serien;
    bool drucken = false; // "Wareneingangs-Report drucken"
};

// What the tab shows when it is prepared.
struct ReceiptPreset {
    QString nummer;             // WENUMMER + 1, empty when the counter is empty
    QString nummerCaption;      // "EingangsNr." or BEZEICHNUNG_WE_NUMMER
    QDate datum;                // today
    QString menge;              // "1" (AF1), BESTELLMENGE, VORGABE_WE_MENGE or empty
    bool mengeFixed = false;    // AF1: the quantity field is disabled
    bool preisSichtbar = false; // WE_PREIS_MODUS "M" or "J"
    QStringList sachbearbeiter;
    bool drucken = false; // AUSGANG_DRUCKEN "J"
    bool serien = false;  // SERCHARGE_ZEIGEN "J"
    int bemerkungenSichtbar = 0;
    QStringList bemerkungCaptions; // 10 captions
};
ReceiptPreset receiptPreset(const app::Session& session, const QString& artikelnummer);

// WE_PREIS_MODUS: "N" no price, "J" the price replaces EK_EURO, "M" mixed price.
enum class PriceMode { None, Replace, Mixed };
PriceMode priceMode(const app::SettingsRow& alsystem);

// The article columns a receipt of `menge` writes besides the total, from the locked article:
// the order quantity (only while one is stored), the purchase price and its second currency
// (only with `preis`, by `prices`). The supplier of the journal row comes from the article too.
void receiptArticleColumns(const db::Connection& conn, const ArticleRow& article, double menge,
                           std::optional<double> preis, PriceMode prices, stock::Posting& posting);

// The checks of the entries in their order; `forTemplate` skips capacity and customer checks.
// Sets `input.menge` to the part before "/" when the checks pass that far. Returns a refusal or
// a silent stop; nothing when the booking may go on.
std::optional<Result> checkReceipt(app::Session& session, app::Asker& asker, ReceiptInput& input,
                                   bool forTemplate = false);

// The flow behind "&Buchen": confirmation, checks, serial/batch table, the transaction, then
// remarks remembered, the counter advanced, the slip printed and the follow-up question.
Result bookReceipt(app::Session& session, app::Asker& asker, ReceiptInput& input,
                   const FlowOptions& options = {});

} // namespace tolvex::movements
