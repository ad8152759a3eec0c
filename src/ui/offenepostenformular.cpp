// Placeholder until the open-items window lands.
#include "offenepostenformular.h"

namespace tolvex::ui {

OffenePostenFormular::OffenePostenFormular(app::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Offene Posten"));
}

} // namespace tolvex::ui
