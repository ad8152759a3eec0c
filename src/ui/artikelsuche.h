#pragma once

#include "app/session.h"
#include "articles/histories.h"

#include <QWidget>

class QActionGroup;
class QComboBox;
class QFrame;
class QMenu;
class QPushButton;
class QTableView;

namespace tolvex::articles {
class ArticleListModel;
}

namespace tolvex::ui {

class FilterFormular;
class HauptFormular;

// The search panel above the article grid on "Tabelle/Suchen": the mode "Suchen" (step-through
// search over the grid with the term history "Main") or "Filter" (the filter definition dialog),
// the button "F&ilter aus" in its panel that turns red while a filter is on, and the sort menu
// of the article list.
class ArtikelSuche : public QWidget {
    Q_OBJECT
public:
    ArtikelSuche(app::Session& session, QTableView* grid, articles::ArticleListModel* list,
                 articles::SearchHistory& history, QWidget* parent = nullptr);

    QComboBox* modeBox() const { return m_mode; }
    QComboBox* fieldBox() const { return m_field; }
    QComboBox* termBox() const { return m_term; }
    QPushButton* searchButton() const { return m_button; }
    QPushButton* filterOffButton() const { return m_filterOff; }
    QFrame* filterOffPanel() const { return m_filterOffPanel; }
    // The sort menu: twelve checkable entries, "Artikelnummer" checked at start.
    QMenu* sortMenu() const { return m_sortMenu; }
    // The filter definition dialog, kept for the program run (its controls keep their state).
    FilterFormular* filterFormular();

    // The button: a search step in the mode "Suchen", the filter dialog in the mode "Filter".
    void press();
    // The step-through search with the term and field of the panel.
    void search();
    // Opens the filter dialog and, after "&Filter ein", the filtered list.
    void filter();
    // Sorts the list by a column (the filter goes off), the current article staying current.
    void sortBy(const QString& column);
    // Back to all articles in the current sort; a failure is shown.
    void switchFilterOff();

Q_SIGNALS:
    // The list is sorted by this column now: the article page underlines its caption.
    void sorted(const QString& column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMode(int mode);
    void resetSearch();
    void showFilterState(bool on);
    void selectArticle(int row);

    app::Session& m_session;
    QTableView* m_grid;
    articles::ArticleListModel* m_list;
    articles::SearchHistory& m_history;
    QComboBox* m_mode = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_term = nullptr;
    QPushButton* m_button = nullptr;
    QFrame* m_filterOffPanel = nullptr;
    QPushButton* m_filterOff = nullptr;
    QMenu* m_sortMenu = nullptr;
    QActionGroup* m_sortGroup = nullptr;
    FilterFormular* m_filterFormular = nullptr;
    bool m_restart = true;
};

// The model columns a grid shows, in the order it shows them (the fields of a grid search).
QList<int> shownGridColumns(const QTableView* grid);

// Places the search panel on the main window's "Tabelle/Suchen" and adds "Suchen...",
// "Artikelsortierung..." and the toolbar buttons "Artikel suchen" and "Sortierung der Artikel".
ArtikelSuche* addArticleSearch(HauptFormular& main);

} // namespace tolvex::ui
