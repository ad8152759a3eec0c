#pragma once

#include "app/questions.h"
#include "articles/gridsearch.h"
#include "db/dberror.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace tolvex::articles {
class SearchHistory;
}

class QAbstractItemModel;
class QComboBox;
class QMainWindow;
class QMenu;
class QStatusBar;
class QAction;
class QToolBar;
class QPushButton;
class QTableView;
class QWidget;

namespace tolvex::ui {

// Message boxes of the program; texts use "\r" as line break, as the catalogue writes them.
bool askYesNo(QWidget* parent, const QString& text);
void inform(QWidget* parent, const QString& text);
void warn(QWidget* parent, const QString& text);
void showError(QWidget* parent, const QString& text);
// The same with the cause of a failure (the database's text, code and statement) behind a
// button "Details"; an empty `detail` shows no button.
void warn(QWidget* parent, const QString& text, const QString& detail);
void showError(QWidget* parent, const QString& text, const QString& detail);
// A database failure: the window's text; the step, the database's text, the native code and
// the statement in the details.
void showDbError(QWidget* parent, const QString& text, const db::DbError& error);

// The text of a form field (a line edit or a combo box), and setting it.
QString fieldText(QWidget* field);
void setFieldText(QWidget* field, const QString& text);

// A search term used: moved to the first place of its history (at most 20 terms) and the box
// refilled with the history, the term left in it.
void takeSearchTerm(QComboBox* box, articles::SearchHistory& history);
// The model columns a grid shows, in the order it shows them.
QList<int> shownColumns(const QTableView* grid);

// Puts a long read-only choice list (thousands of locations) into a combo box as its model:
// no item is copied, the box does not measure every entry for its width, and the list view
// lays out rows of one height.
void setChoiceModel(QComboBox* box, QAbstractItemModel* model);

// The menu of the main window's menu bar with this title ("&Optionen"), added at the end when
// there is none yet.
QMenu* menuOf(QMainWindow& main, const QString& title);
// The submenu of `menu` with this title ("Stammdaten"), added at the end when there is none yet.
QMenu* subMenuOf(QMenu* menu, const QString& title);

// The navigator of a record window on a tool bar: first, previous, next, last, insert, delete,
// save, cancel and refresh (object names "NavErster" ... "NavAktualisieren").
struct Navigator {
    QAction* first = nullptr;
    QAction* prior = nullptr;
    QAction* next = nullptr;
    QAction* last = nullptr;
    QAction* insert = nullptr;
    QAction* remove = nullptr;
    QAction* post = nullptr;
    QAction* cancel = nullptr;
    QAction* refresh = nullptr;
};
// What the buttons do, and the tooltips of the five record buttons (insert, delete, save,
// cancel, refresh). The moving buttons call move() with the row they aim at.
struct NavigatorSetup {
    QStringList tips;
    std::function<int()> currentRow;
    std::function<int()> rowCount;
    std::function<void(int)> move;
    std::function<void()> insert, remove, post, cancel, refresh;
};
Navigator addNavigator(QToolBar* bar, const NavigatorSetup& setup);

// One press of a grid's search button in the mode "Suchen": searches from the grid's current
// cell (the position fields of `search` are taken from the grid), selects the hit and sets the
// button's caption to "Weiter"; without a hit tells "Der Suchbegriff wurde nicht (weiter)
// gefunden" and sets it back to "Suchen". Returns whether there was a hit.
bool stepGridSearch(QTableView* grid, QPushButton* button, articles::GridSearch search);

// A notice in the status bar of the widget's main window while the object lives (for example
// "Geeignete Lagerorte werden eingelesen.." while a choice list is read); shown at once, as the
// reading that follows keeps the event loop waiting. Nothing without a main window.
class StatusNotice {
public:
    StatusNotice(QWidget* widget, const QString& text);
    ~StatusNotice();
    StatusNotice(const StatusNotice&) = delete;
    StatusNotice& operator=(const StatusNotice&) = delete;

private:
    QPointer<QStatusBar> m_bar;
};

// Answers the questions of core operations with message boxes; a question that carries a
// switch-off column shows the box "Diesen Dialog nicht mehr zeigen..".
class GuiAsker : public app::Asker {
public:
    explicit GuiAsker(QWidget* parent) : m_parent(parent) {}
    app::Answer ask(const app::Question& question, bool* switchedOff) override;
    void inform(const QString& text) override;
    void error(const QString& text) override;
    void failure(const QString& text, const QString& detail) override;

private:
    QWidget* m_parent;
};

} // namespace tolvex::ui
