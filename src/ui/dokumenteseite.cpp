#include "dokumenteseite.h"

namespace tolvex::ui {

// Placeholder until the page is built.
DokumenteSeite::DokumenteSeite(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QWidget(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("DokumenteSeite"));
}

DokumenteSeite::~DokumenteSeite() = default;

} // namespace tolvex::ui
