#pragma once

// The goods issue ("Warenausgang"): presets of the tab, the checks of its entries, and the
// booking that lowers the article's stock and its location row, writes the journal row into
// Ausgang and takes the issued serial/batch numbers out of stock.

#include "booking.h"
#include "serials/serialbooking.h"

#include <QList>

namespace tolvex::movements {

struct IssueInput {
    QString artikelnummer;
    QDate datum = QDate::currentDate();
    QString menge;
    QString lagerort; // choice entry "1 | R01-02 [Bstd.: 12]"
    QString nummer;   // "AusgangsNr."
    QString preis;
    QString sachbearbeiter;
    Remarks bemerkungen;
    QString kundennummer;
    QList<serials::IssueRow> serien;
    bool drucken = false;
};

struct IssuePreset {
    QString nummer;
    QString nummerCaption; // "AusgangsNr." or BEZEICHNUNG_WA_NUMMER
    QDate datum;
    QString menge; // "1" (AF1), VORGABE_WA_MENGE or empty
    bool mengeFixed = false;
    QString preis; // VK_EURO when greater than 0
    QStringList sachbearbeiter;
    bool drucken = false;
    bool serien = false;
    bool fifo = false; // WARENAUSGANG_MANUELL_FIFO_LIFO "F"
    QString modusText; // "Modus:FiFo auto." / "Modus:Manuell"
    int bemerkungenSichtbar = 0;
    QStringList bemerkungCaptions;
};
IssuePreset issuePreset(const app::Session& session, const QString& artikelnummer);

// The checks of the entries in their order; `forTemplate` skips the price, the stock questions
// and the customer checks. Sets `input.menge` to the part before "/".
std::optional<Result> checkIssue(app::Session& session, app::Asker& asker, IssueInput& input,
                                 bool forTemplate = false);

// The flow behind "&Buchen". Status LocationStockRefused: "No" to the negative location stock;
// `locationStock` holds the location's stock and `message` the notice for the user.
Result bookIssue(app::Session& session, app::Asker& asker, IssueInput& input,
                 const FlowOptions& options = {});

} // namespace tolvex::movements
