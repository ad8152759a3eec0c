#include "statistikseite.h"

namespace tolvex::ui {

// Placeholder until the page is built.
StatistikSeite::StatistikSeite(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QWidget(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("StatistikSeite"));
}

StatistikSeite::~StatistikSeite() = default;

} // namespace tolvex::ui
