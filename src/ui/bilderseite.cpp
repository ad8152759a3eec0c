#include "bilderseite.h"

namespace tolvex::ui {

// Placeholder until the page is built.
BilderSeite::BilderSeite(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QWidget(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("BilderSeite"));
}

BilderSeite::~BilderSeite() = default;

} // namespace tolvex::ui
