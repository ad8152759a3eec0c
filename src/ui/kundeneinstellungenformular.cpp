#include "kundeneinstellungenformular.h"

#include "kundenformular.h"

namespace tolvex::ui {

// Placeholder until the customer settings dialog is built.
KundenEinstellungenFormular::KundenEinstellungenFormular(app::Session& session, KundenFormular& customers)
    : QDialog(&customers), m_session(session), m_customers(customers) {
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Kunden-Einstellungen"));
}

KundenEinstellungenFormular::~KundenEinstellungenFormular() = default;

void addCustomerSettingsEntries(KundenFormular&, app::Session&) {}

} // namespace tolvex::ui
