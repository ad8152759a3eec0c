#pragma once

#include "app/session.h"

#include <QMap>
#include <QWidget>

class QVBoxLayout;

namespace tolvex::ui {

// The page "Arbeitsplatzrechte" of a settings dialog: the locked rights panel ("Geschützte
// Arbeitsplatzeinstellungen" / "Geschützte Kundeneinstellungen"), "Än&dern" and "&Neues Paßwort
// vergeben". The boxes start from the rights the workstation read at start; the settings dialog
// collects changedValues() on "Speichern" and writes them into ALSYSTEMPRV / AKSYSTEMPRV.
class ArbeitsplatzrechteSeite : public QWidget {
    Q_OBJECT
public:
    enum class Art { Lager, Kunden };
    ArbeitsplatzrechteSeite(app::Session& session, Art art, QWidget* parent = nullptr);
    ~ArbeitsplatzrechteSeite() override;

    Art art() const { return m_art; }
    // Every right column of the panel with its box's value, "J" or "N".
    QMap<QString, QString> values() const;
    // The columns whose box differs from the value read at start.
    QMap<QString, QString> changedValues() const;
    // Whether the panel is unlocked (the password was given since start).
    bool isUnlocked() const;
    // Room below the panel for the page's other fields ("Stammdaten ändern sofort möglich").
    QVBoxLayout* extraArea() const { return m_extra; }

private:
    app::Session& m_session;
    Art m_art;
    QVBoxLayout* m_extra = nullptr;
};

} // namespace tolvex::ui
