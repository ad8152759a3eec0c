#pragma once

#include "app/session.h"

#include <QDialog>

namespace tolvex::ui {

class KundenFormular;

// "TOLVEX Lager 2 - Kunden-Einstellungen": AKSystem, the workstation's customer rights
// (AKSYSTEMPRV) and the customer groups. Made once with the customer window and kept.
class KundenEinstellungenFormular : public QDialog {
    Q_OBJECT
public:
    KundenEinstellungenFormular(app::Session& session, KundenFormular& customers);
    ~KundenEinstellungenFormular() override;

private:
    app::Session& m_session;
    KundenFormular& m_customers;
};

// Makes the customer settings dialog (once, owned by the customer window) and adds the entry
// "Einstellungen" to the customer window's menu.
void addCustomerSettingsEntries(KundenFormular& customers, app::Session& session);

} // namespace tolvex::ui
