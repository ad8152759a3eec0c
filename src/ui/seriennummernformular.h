#pragma once

#include "app/session.h"
#include "currentarticle.h"
#include "serials/serialtables.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tolvex::ui {

class ArtikelKopf;
class HauptFormular;
class JournalGrid;

// "TOLVEX Lager 2 - Seriennummern-/Chargenverwaltung": the numbers in stock or the issued numbers,
// of all articles or of the article selected in the main window, with search and filter,
// printing and, behind the settings password, editing ("&Ändern"). Modal; the article mode last
// left is restored at the next opening.
class SerienChargenFormular : public QDialog {
    Q_OBJECT
public:
    SerienChargenFormular(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);
    ~SerienChargenFormular() override;

    serials::SerialTableModel* model() const { return m_model; }
    JournalGrid* grid() const { return m_grid; }
    serials::SerialView view() const { return m_view; }
    serials::ArticleMode mode() const { return m_mode; }
    QString heading() const;

    void setView(serials::SerialView view);
    void setMode(serials::ArticleMode mode);
    // The search bar's button ("Suchen" / "Weiter" or the filter), "&Filter aus".
    void suchen();
    void filterAus();
    // "&Ändern": asks for the settings password to change, or returns to reading.
    void aendern();
    // The navigator of the editing mode.
    void loeschen();
    void uebernehmen();
    void abbrechen();
    void drucken();

    static void resetRunState();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    void open(const std::optional<serials::SerialFilter>& filter = std::nullopt);
    void fillFieldList();
    void setEditing(bool on);
    void postPending();
    void showFilterState();
    QString fieldAt(int index) const; // column of a field list entry; empty for all fields

    app::Session& m_session;
    CurrentArticle& m_current;
    serials::SerialTableModel* m_model = nullptr;
    serials::SerialView m_view = serials::SerialView::InStock;
    serials::ArticleMode m_mode = serials::ArticleMode::All;
    bool m_restart = true;

    QPushButton* m_viewButton = nullptr;
    QPushButton* m_modeButton = nullptr;
    QLabel* m_heading = nullptr;
    ArtikelKopf* m_kopf = nullptr;
    QPushButton* m_searchToggle = nullptr;
    QWidget* m_searchBar = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_modus = nullptr;
    QComboBox* m_op = nullptr;
    QComboBox* m_term = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_filterOff = nullptr;
    QPushButton* m_filterPanel = nullptr;
    QPushButton* m_aendern = nullptr;
    QLabel* m_modeLabel = nullptr;
    QPushButton* m_navDelete = nullptr;
    QPushButton* m_navPost = nullptr;
    QPushButton* m_navCancel = nullptr;
    QComboBox* m_report = nullptr;
    QPushButton* m_drucken = nullptr;
    JournalGrid* m_grid = nullptr;
};

} // namespace tolvex::ui
