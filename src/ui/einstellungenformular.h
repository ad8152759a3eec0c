#pragma once

#include "app/session.h"

#include <QDialog>

namespace tolvex::ui {

class HauptFormular;

// "TOLVEX Lager 2 - Einstellungen": the shared settings (ALSYSTEM), the workstation's row
// (ALSYSTEMPRV) with its rights page, and the warehouse lookup tables. Made once at start and
// kept for the run.
class EinstellungenFormular : public QDialog {
    Q_OBJECT
public:
    EinstellungenFormular(app::Session& session, HauptFormular& main);
    ~EinstellungenFormular() override;

private:
    app::Session& m_session;
    HauptFormular& m_main;
};

// Makes the settings dialog (once, owned by the main window) and adds "&Optionen" ->
// "Einstellungen" to the main window's menu.
void addSettingsEntries(HauptFormular& main);

} // namespace tolvex::ui
