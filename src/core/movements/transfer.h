#pragma once

// The stock transfer ("Warenumbuchung") between two locations of one article, and the transfer
// of a location's stock back to each article's main location.

#include "booking.h"
#include "locations/locationtext.h"

namespace tolvex::movements {

struct TransferInput {
    QString artikelnummer;
    QDate datum = QDate::currentDate();
    QString menge;
    QString von;    // "Lagerort Ausgang", choice entry
    QString nach;   // "Lagerort Eingang", choice entry
    QString nummer; // "Umbuch.Nr."
    QString sachbearbeiter;
    Remarks bemerkungen;
    bool drucken = false;
};

struct TransferPreset {
    QString nummer;
    QString nummerCaption; // "Umbuch.Nr." or BEZEICHNUNG_WU_NUMMER
    QDate datum;
    QString menge; // "1" with AF1, else empty
    bool mengeFixed = false;
    QStringList sachbearbeiter;
    bool drucken = false;
    bool listen = false; // the lists are built only when the article's total stock is above 0
    int bemerkungenSichtbar = 0;
    QStringList bemerkungCaptions;
};
TransferPreset transferPreset(const app::Session& session, const QString& artikelnummer);

// The checks of the entries in their order.
std::optional<Result> checkTransfer(app::Session& session, TransferInput& input);

// The flow behind "&Buchen".
Result bookTransfer(app::Session& session, app::Asker& asker, TransferInput& input,
                    const FlowOptions& options = {});

// ---------------------------------------------------------------------------------------------
// Transfer back to the main locations ("Hauptlagerort" in the storage-location window)

struct MainLocationReturn {
    enum class Status { Done, NoArticles, Stopped, Failed } status = Status::Done;
    QStringList booked;  // articles moved to their main location
    QStringList skipped; // articles left at the location (no main location, it is the main location, failure)
    int rowsCleared = 0; // rows with stock 0 removed afterwards (unless LAGERORT_FREIGEBEN "N")
    QString message;     // shown to the user (information), empty when none
    QString detail;      // Failed, or the clean-up failed: the step, statement and database text
};

// Asks, then in one transaction moves each article's whole stock at `location` to the article's
// main location (each article atomically: a failing article leaves nothing of its own behind
// and the run goes on), commits, and clears the location's rows left with stock 0.
MainLocationReturn returnToMainLocations(app::Session& session, app::Asker& asker,
                                         const locations::LocationRef& location,
                                         const StepHook& stepHook = {});

} // namespace tolvex::movements
