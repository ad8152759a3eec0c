#pragma once

#include "app/session.h"
#include "app/settingsedit.h"
#include "einstellungenseiten.h"

#include <QDialog>

class QTabWidget;

namespace tolvex::ui {

class ArbeitsplatzrechteSeite;
class KundenFormular;

// "TOLVEX Lager 2 - Kunden-Einstellungen": AKSystem, the workstation's customer rights
// (AKSYSTEMPRV) and the customer groups. Made once with the customer window and kept; starts on
// "Allgemeine Vorgaben". Edits left unsaved when it closes are discarded.
class KundenEinstellungenFormular : public QDialog {
    Q_OBJECT
public:
    KundenEinstellungenFormular(app::Session& session, KundenFormular& customers);
    ~KundenEinstellungenFormular() override;

    QTabWidget* tabs() const { return m_tabs; }
    NachschlageBox* lookup() const { return m_lookup; }
    // "Speichern"; true when everything was written.
    bool save();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildGeneral();
    QWidget* buildOrders();

    app::Session& m_session;
    KundenFormular& m_customers;
    // The rows as read when the dialog was made; a save takes the written values into them.
    app::SettingsRow m_systemRow;
    app::SettingsRow m_rightsRow;
    app::SettingsEdit m_system;
    app::SettingsEdit m_private;
    SettingsBinder m_fields;
    QTabWidget* m_tabs = nullptr;
    ArbeitsplatzrechteSeite* m_rights = nullptr;
    NachschlageBox* m_lookup = nullptr;
};

// Makes the customer settings dialog (once, owned by the customer window) and adds the entry
// "Einstellungen" to the customer window's menu "Optionen".
void addCustomerSettingsEntries(KundenFormular& customers, app::Session& session);

} // namespace tolvex::ui
