#include "arbeitsplatzrechteseite.h"

#include <QVBoxLayout>

namespace tolvex::ui {

// Placeholder until the rights panel is built: an empty page with the extra area.
ArbeitsplatzrechteSeite::ArbeitsplatzrechteSeite(app::Session& session, Art art, QWidget* parent)
    : QWidget(parent), m_session(session), m_art(art) {
    auto* layout = new QVBoxLayout(this);
    m_extra = new QVBoxLayout;
    layout->addLayout(m_extra);
    layout->addStretch(1);
}

ArbeitsplatzrechteSeite::~ArbeitsplatzrechteSeite() = default;

QMap<QString, QString> ArbeitsplatzrechteSeite::values() const {
    return {};
}

QMap<QString, QString> ArbeitsplatzrechteSeite::changedValues() const {
    return {};
}

bool ArbeitsplatzrechteSeite::isUnlocked() const {
    return false;
}

} // namespace tolvex::ui
