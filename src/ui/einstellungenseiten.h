#pragma once

#include "app/session.h"
#include "app/settingsedit.h"
#include "articles/lookuptables.h"
#include "reports/catalogue.h"

#include <QGroupBox>
#include <QList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSqlQueryModel;
class QTableView;

namespace tolvex::ui {

// The fields of a settings dialog bound to the columns of its settings rows. load() shows the
// held copies; store() enters what the user changed into the edit buffers.
class SettingsBinder {
public:
    QLineEdit* text(app::SettingsEdit& edit, const QString& column, QWidget* parent);
    QLineEdit* number(app::SettingsEdit& edit, const QString& column, QWidget* parent);
    QCheckBox* flag(app::SettingsEdit& edit, const QString& column, const QString& caption, QWidget* parent);
    // Captions and the values they stand for ("Ja" = "J", ...).
    QComboBox* choice(app::SettingsEdit& edit, const QString& column, const QStringList& captions,
                      const QVariantList& values, QWidget* parent);
    // "0" ... "10" for a count of visible fields.
    QComboBox* count(app::SettingsEdit& edit, const QString& column, QWidget* parent);

    void load();
    void store();

private:
    enum class Kind { Text, Number, Flag, Choice };
    struct Binding {
        app::SettingsEdit* edit;
        QString column;
        QWidget* widget;
        Kind kind;
    };
    QList<Binding> m_bindings;
};

// "Speichern": enters the fields, writes the shared row, then the workstation's row with the
// rights changed on the rights page. Throws DbError (the rows written before stay written).
void writeSettings(SettingsBinder& fields, app::SettingsEdit& shared, app::SettingsEdit& workstation,
                   const QMap<QString, QString>& changedRights);
// Closing a settings dialog: unsaved edits are dropped, the fields show the held rows again.
void discardSettings(SettingsBinder& fields, app::SettingsEdit& shared, app::SettingsEdit& workstation);

// A page in a scroll area, so that every tab fits a small screen.
QScrollArea* scrolled(QWidget* page);

// "Nachschlagetabelle": "Welche Tabelle bearbeiten..", the read-only grid of the chosen table
// and "&Löschen" (deleting entries of the warehouse lookup tables or of the customer groups).
class NachschlageBox : public QGroupBox {
    Q_OBJECT
public:
    NachschlageBox(const db::Connection& connection, QList<articles::LookupTable> tables, QWidget* parent);

    // Runs before a location type is checked (lifts the article list's filter).
    std::function<void()> beforeLocationTypeCheck;

    QComboBox* choice() const { return m_choice; }
    QTableView* grid() const { return m_grid; }
    QPushButton* deleteButton() const { return m_delete; }
    bool isOpen() const { return m_open; }

    // Opens the chosen table; on failure "&Löschen" goes off and the error is shown.
    void openChosen();
    // "&Löschen" on the grid's current entry.
    void deleteCurrent();
    // Closes the grid and resets its query.
    void closeTable();

private:
    const articles::LookupTable& chosen() const;

    const db::Connection& m_connection;
    QList<articles::LookupTable> m_tables;
    QComboBox* m_choice = nullptr;
    QTableView* m_grid = nullptr;
    QSqlQueryModel* m_model = nullptr;
    QPushButton* m_delete = nullptr;
    bool m_open = false;
};

// "Drucken/Designer": "Im Designer zu bearbeitender Report" and "&Designer".
class DesignerBox : public QGroupBox {
    Q_OBJECT
public:
    DesignerBox(app::Session& session, QList<reports::DesignerChoice> choices, bool customer,
                QWidget* parent);
    QComboBox* choice() const { return m_choice; }
    QPushButton* button() const { return m_button; }

private:
    void openDesigner();

    app::Session& m_session;
    QList<reports::DesignerChoice> m_choices;
    bool m_customer;
    QComboBox* m_choice = nullptr;
    QPushButton* m_button = nullptr;
};

// "Speichern" (hint "Speichert alle Einstellungsdaten") and the close button ("Formular
// schließen") at the foot of a settings dialog.
QWidget* settingsButtons(QWidget* dialog, const std::function<void()>& save,
                         const std::function<void()>& close);

} // namespace tolvex::ui
