#include "einstellungenformular.h"

#include "hauptformular.h"

namespace tolvex::ui {

// Placeholder until the settings dialog is built.
EinstellungenFormular::EinstellungenFormular(app::Session& session, HauptFormular& main)
    : QDialog(&main), m_session(session), m_main(main) {
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Einstellungen"));
}

EinstellungenFormular::~EinstellungenFormular() = default;

void addSettingsEntries(HauptFormular&) {}

} // namespace tolvex::ui
