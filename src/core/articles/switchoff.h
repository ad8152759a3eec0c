#pragma once

#include "app/questions.h"
#include "app/session.h"

namespace tolvex::articles {

// The questions that carry the box "Diesen Dialog nicht mehr zeigen..": each has a flag column
// MELDUNG1 ... MELDUNG5 in the workstation's rights row; "N" switches it off.
bool isSwitchOffColumn(const QString& column);
// True when the question of that column has been switched off on this workstation.
bool questionSwitchedOff(const app::Session& session, const QString& column);

// UFrageMitAbschalter: asks the question with the box; a ticked box switches the question off
// (UMeldungAbschalten), whatever the answer. Unanswered stays Unanswered.
app::Answer askWithSwitchOff(app::Session& session, app::Asker& asker, const QString& text,
                             const QString& column);

// UMeldungAbschalten: sets the column of ALSYSTEMPRV to "N" in the database and in the
// session's copy, so the question stays off for the rest of the run. Failures are ignored.
void switchOffQuestion(app::Session& session, const QString& column);

} // namespace tolvex::articles
