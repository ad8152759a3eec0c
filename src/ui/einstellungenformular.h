#pragma once

#include "app/session.h"
#include "app/settingsedit.h"
#include "einstellungenseiten.h"

#include <QColor>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tolvex::ui {

class ArbeitsplatzrechteSeite;
class HauptFormular;

// "TOLVEX Lager 2 - Einstellungen": the shared settings (ALSYSTEM), the workstation's row
// (ALSYSTEMPRV) with its rights page, and the warehouse lookup tables. Made once at start and
// kept for the run: showing it again shows the same tab, lookup table and rights panel. Edits
// left unsaved when it closes are discarded (the fields show the held rows again); the
// info-line colours chosen are the workstation's current ones and repaint the main window when
// it closes.
class EinstellungenFormular : public QDialog {
    Q_OBJECT
public:
    EinstellungenFormular(app::Session& session, HauptFormular& main);
    ~EinstellungenFormular() override;

    QTabWidget* tabs() const { return m_tabs; }
    ArbeitsplatzrechteSeite* rightsPage() const { return m_rights; }
    NachschlageBox* lookup() const { return m_lookup; }

    // "Speichern" (Algorithms A); true when everything was written.
    bool save();
    // A colour chosen for the info line's text / background (the colour choice's result).
    void takeTextColour(const QColor& colour);
    void takeBackgroundColour(const QColor& colour);
    // "Tab. Ansichten Reset".
    void resetLayouts();
    // "Dr&ucken": the clerks shown, as barcodes, to the preview.
    void printClerks();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildGeneral();
    QWidget* buildMovements();
    QWidget* buildMultiLocation();
    QWidget* buildPrinting();
    QWidget* buildUsers();
    QWidget* buildDatabase();
    QWidget* buildColours();
    QWidget* buildMessages();
    void showSample();
    void updateSerialChoice();

    app::Session& m_session;
    HauptFormular& m_main;
    // The dialog's own copies of ALSYSTEM and ALSYSTEMPRV: what it saves becomes effective at the
    // next start, the session keeps the rows (and rights) it read at this start.
    app::SettingsRow m_systemRow;
    app::SettingsRow m_privateRow;
    app::SettingsEdit m_system;
    app::SettingsEdit m_private;
    SettingsBinder m_fields;
    QTabWidget* m_tabs = nullptr;
    ArbeitsplatzrechteSeite* m_rights = nullptr;
    NachschlageBox* m_lookup = nullptr;
    QComboBox* m_serialChoice = nullptr;
    QLabel* m_sample = nullptr;
    QColor m_text;
    QColor m_background;
    QList<QLineEdit*> m_clerks;
};

// Makes the settings dialog (once, owned by the main window) and adds "&Optionen" ->
// "Einstellungen" to the main window's menu.
void addSettingsEntries(HauptFormular& main);

} // namespace tolvex::ui
