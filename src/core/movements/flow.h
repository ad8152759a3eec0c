#pragma once

// Pieces of the booking flows that the receipt, the issue and the transfer share.

#include "booking.h"
#include "locations/locationtext.h"

#include <variant>

namespace tolvex::movements {

// Serial and batch numbers switched on for the workstation (ALSYSTEMPRV.SERCHARGE_ZEIGEN "J").
bool serialsOn(const app::Session& session);

// A caption setting, or the built-in caption when it is empty.
QString caption(const app::SettingsRow& alsystem, const QString& column, const QString& builtIn);
// WE/WA/WU_ANZ_SICHTB_BEMERKUNGSFELDER (0..10; 10 when unreadable).
int visibleRemarks(const app::SettingsRow& alsystem, const QString& prefix);
// BEZEICHNUNG_<prefix>_BEMERKUNG1..10, "Bemerkung n" where empty.
QStringList remarkCaptions(const app::SettingsRow& alsystem, const QString& prefix);

// The presets the tabs read from the article.
struct ArticleDefaults {
    QVariant bestellmenge;
    double vorgabeWe = 0;
    double vorgabeWa = 0;
    double vkEuro = 0;
    double lagerbestand = 0;
};
ArticleDefaults articleDefaults(const db::Connection& lager, const QString& artikelnummer);

// A chosen location entry: chosen, split into warehouse and location, warehouse a number.
struct LocationMessages {
    QString missing;
    QString invalid;
    QString badNumber;
};
LocationMessages receiptIssueLocationMessages();
std::variant<locations::LocationRef, Result>
chosenLocation(const QString& entry, Field field,
               const LocationMessages& messages = receiptIssueLocationMessages());

// With LAGERORTVORSCHLAG "AF1" every quantity is 1.
std::optional<Result> checkFixedQuantity(const app::Session& session, double menge);

// Number, clerk, remarks and customer must fit their columns and Latin-1.
std::optional<Result> checkEntryTexts(const QString& nummer, const QString& sachbearbeiter,
                                      const Remarks& bemerkungen, const QString& kundennummer);

// A Yes/No question; unanswered throws app::QuestionUnanswered.
bool confirm(app::Asker& asker, const QString& text);

// After a commit: the counter advanced when the proposal was used, the remarks 1 to 5
// remembered, the slip printed (ticked box, or asked with AUSGANG_DRUCKEN "F"), the follow-up
// question asked. Fills `result`.
void finishBooking(app::Session& session, app::Asker& asker, Kind kind, const QString& artikelnummer,
                   const QString& nummer, const Remarks& bemerkungen, bool drucken, bool withSerials,
                   const FlowOptions& options, Result& result);

} // namespace tolvex::movements
