#pragma once

#include "app/session.h"

#include <QList>
#include <QMap>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QPushButton;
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

    // The check box of a right column (object name: the column); null for another column.
    QCheckBox* box(const QString& column) const;

public Q_SLOTS:
    // "Än&dern": locks an unlocked panel; otherwise asks for the password and unlocks on a match.
    void aendern();
    // "&Neues Paßwort vergeben": the old password, then the new one, stored at once.
    void neuesPasswort();

private:
    struct Right {
        QString column;
        QCheckBox* box = nullptr;
        bool atStart = false;
    };
    bool askPassword(QString* text);
    // The warehouse connection (ALSYSTEM) or the customer connection (AKSystem).
    const db::Connection& passwordConnection() const;
    // Whether the entry matches the stored password; otherwise shows `refusal`, or the database
    // failure.
    bool accepted(const QString& entered, const QString& refusal);
    void lock();
    void unlock();
    // Dependencies between the customer boxes, on a click while the panel is unlocked.
    void customerBoxClicked(const QString& column, bool ticked);
    void enableBoxes(std::initializer_list<const char*> columns, bool enabled);

    app::Session& m_session;
    Art m_art;
    QGroupBox* m_panel = nullptr;
    QList<Right> m_rights;
    QPushButton* m_aendern = nullptr;
    QPushButton* m_neuesPasswort = nullptr;
    QVBoxLayout* m_extra = nullptr;
};

} // namespace tolvex::ui
