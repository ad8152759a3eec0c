#pragma once

#include "analysis/consistency.h"

#include <QDialog>

class QMainWindow;
class QPlainTextEdit;

namespace tolvex::app {
class Session;
}

namespace tolvex::ui {

// The report of the database check, read-only, with "Erneut prüfen" to run the check again.
class PruefenFormular : public QDialog {
    Q_OBJECT
public:
    PruefenFormular(app::Session& session, QWidget* parent = nullptr);

    // Runs the check under a progress dialog and shows the report; false when the check
    // failed (the failure has been shown).
    bool runCheck();
    const analysis::ConsistencyReport& report() const { return m_report; }
    QString reportText() const;

private:
    app::Session& m_session;
    QPlainTextEdit* m_text;
    analysis::ConsistencyReport m_report;
};

// Adds the entry "Datenbank prüfen" to the menu "&Optionen" of the main window (the menu is
// created when it is not there yet). The entry runs the check and shows PruefenFormular.
QAction* addDatabaseCheckAction(QMainWindow& main, app::Session& session);

} // namespace tolvex::ui
