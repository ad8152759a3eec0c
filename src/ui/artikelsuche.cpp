/*
 * Builds the search bar above the article grid and wires it into the main window. The bar either
 * steps through the grid's shown columns for a term or opens the filter dialog and applies its
 * definition. Editing the term or changing the field sets m_restart, so the next search starts
 * from the beginning; a hit clears it, and the button then continues with "&Weiter". Searching,
 * filtering and sorting all pause grid repaints through detach while the list changes, then select
 * an article again by row or article number. addArticleSearch adds the panel, the toolbar buttons
 * and the menu entries, and passes each sort to the article page.
 */
#include "artikelsuche.h"

#include "articles/articlefilter.h"
#include "articles/articlelist.h"
#include "articles/gridsearch.h"
#include "artikelseite.h"
#include "dialogs.h"
#include "filterformular.h"
#include "hauptformular.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

namespace tolvex::ui {

namespace {

// First entry of the field box. Index 0 means the search covers every shown column, so search()
// looks up a single field only when the index is above 0.
const QString kAllFields = QStringLiteral("< Alle Datenfelder >");
// The values follow the order in which the items are added to m_mode, so currentIndex() is
// compared with them directly.
enum Mode { Suchen = 0, Filter = 1 };

// No repaint of the grid while its list is replaced or stepped through; always re-attached.
auto detach(QTableView* grid) {
    grid->setUpdatesEnabled(false);
    // The caller must keep the returned guard in a named variable until the end of its block; a
    // guard that is thrown away at once would turn updates back on immediately.
    return qScopeGuard([grid] { grid->setUpdatesEnabled(true); });
}

} // namespace

ArtikelSuche::ArtikelSuche(app::Session& session, QTableView* grid, articles::ArticleListModel* list,
                           articles::SearchHistory& history, QWidget* parent)
    : QWidget(parent), m_session(session), m_grid(grid), m_list(list), m_history(history) {
    setObjectName(QStringLiteral("ArtikelSuche"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Suchmodus"), this));
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("CmbBoxSuchmodus"));
    m_mode->addItems({QStringLiteral("Suchen"), QStringLiteral("Filter")});
    layout->addWidget(m_mode);
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("CmbBoxSuchfeld"));
    m_field->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(m_field);
    layout->addWidget(new QLabel(QStringLiteral("="), this));
    m_term = new QComboBox(this);
    m_term->setObjectName(QStringLiteral("CmbBoxSuchbegriff"));
    m_term->setEditable(true);
    // Typed terms are not added to the list by the box itself; search() rebuilds the list from
    // m_history instead.
    m_term->setInsertPolicy(QComboBox::NoInsert);
    m_term->setMaxVisibleItems(20);
    m_term->addItems(m_history.terms());
    // The history fills the drop-down, but the edit starts empty, so in "Suchen" mode the button
    // starts disabled.
    m_term->setCurrentText(QString());
    layout->addWidget(m_term, 1);
    m_button = new QPushButton(QStringLiteral("&Suchen"), this);
    m_button->setObjectName(QStringLiteral("BtnSuchen"));
    layout->addWidget(m_button);

    // "F&ilter aus" in a panel of its own that turns red while a filter is on.
    m_filterOffPanel = new QFrame(this);
    m_filterOffPanel->setObjectName(QStringLiteral("PanelFilterAus"));
    auto* panelLayout = new QHBoxLayout(m_filterOffPanel);
    panelLayout->setContentsMargins(3, 3, 3, 3);
    m_filterOff = new QPushButton(QStringLiteral("F&ilter aus"), m_filterOffPanel);
    m_filterOff->setObjectName(QStringLiteral("BtnFilterAus"));
    m_filterOff->setToolTip(QStringLiteral("Alle Artikel zeigen - aktiven Stammdaten-Filter ausschalten"));
    panelLayout->addWidget(m_filterOff);
    layout->addWidget(m_filterOffPanel);

    m_sortMenu = new QMenu(this);
    m_sortMenu->setObjectName(QStringLiteral("PopupSortierung"));
    m_sortGroup = new QActionGroup(this);
    // Each sort order becomes one checkable action in the group, which is exclusive by default.
    // The column is copied into each lambda, so every action sorts by its own column.
    for (const articles::SortOrder& o : articles::sortOrders(m_session.settings())) {
        QAction* a = m_sortMenu->addAction(o.entry);
        a->setObjectName(QStringLiteral("ActionSortierung_") + o.column);
        a->setCheckable(true);
        a->setData(o.column);
        a->setChecked(o.column == QLatin1String("ARTIKELNUMMER"));
        m_sortGroup->addAction(a);
        const QString column = o.column;
        connect(a, &QAction::triggered, this, [this, column] { sortBy(column); });
    }

    connect(m_mode, &QComboBox::currentIndexChanged, this, &ArtikelSuche::setMode);
    // In "Suchen" mode the button is enabled only while the term is non-empty. Every edit resets
    // the step-through, whatever the mode.
    connect(m_term, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (m_mode->currentIndex() == Suchen)
            m_button->setEnabled(!t.isEmpty());
        resetSearch();
    });
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] { resetSearch(); });
    // Return in the term box presses the button only when it is enabled, so an empty term in
    // "Suchen" mode does nothing.
    connect(m_term->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_button->isEnabled())
            press();
    });
    connect(m_button, &QPushButton::clicked, this, &ArtikelSuche::press);
    connect(m_filterOff, &QPushButton::clicked, this, &ArtikelSuche::switchFilterOff);
    connect(m_list, &articles::ArticleListModel::filterChanged, this, &ArtikelSuche::showFilterState);
    // The filter lets Enter in the grid act like the button; see eventFilter.
    m_grid->installEventFilter(this);
    // Called directly because the mode box already sits at index 0, so no currentIndexChanged
    // arrives. The call fills the field box and sets the button's state.
    setMode(Suchen);
    // The list may already be filtered when the panel is built, so the red state is set once here
    // and afterwards by filterChanged.
    showFilterState(m_list->isFiltered());
}

FilterFormular* ArtikelSuche::filterFormular() {
    // Created on first use with the window as parent, then reused, so the dialog keeps its entries
    // between runs.
    if (!m_filterFormular)
        m_filterFormular = new FilterFormular(m_session, window());
    return m_filterFormular;
}

// In "Filter" mode, field and term are disabled and the button is always enabled. Returning to
// "Suchen" refills the fields from the visible list columns, sorted by name behind kAllFields.
void ArtikelSuche::setMode(int mode) {
    const bool suchen = mode == Suchen;
    m_field->setEnabled(suchen);
    m_term->setEnabled(suchen);
    if (suchen) {
        QStringList names = articles::visibleListColumns(m_session);
        names.sort();
        // The blocker stops clear() and addItems() from calling resetSearch for every change; it
        // is called once below.
        const QSignalBlocker block(m_field);
        m_field->clear();
        m_field->addItem(kAllFields);
        m_field->addItems(names);
        m_field->setCurrentIndex(0);
        m_button->setEnabled(!m_term->currentText().isEmpty());
        resetSearch();
    } else {
        m_button->setText(QStringLiteral("&Filter"));
        m_button->setEnabled(true);
    }
}

void ArtikelSuche::resetSearch() {
    m_restart = true;
    // The label is reset only in "Suchen" mode, so "&Filter" stays while in "Filter" mode.
    if (m_mode->currentIndex() == Suchen)
        m_button->setText(QStringLiteral("&Suchen"));
}

void ArtikelSuche::showFilterState(bool on) {
    // The selector matches the frame by its object name, so the button inside is not coloured. An
    // empty sheet removes the colour.
    m_filterOffPanel->setStyleSheet(on ? QStringLiteral("QFrame#PanelFilterAus { background-color: red; }")
                                       : QString());
}

void ArtikelSuche::press() {
    if (m_mode->currentIndex() == Suchen)
        search();
    else
        filter();
}

// Walks the header by visual position and maps each position to its logical column, skipping
// hidden ones. Example: logical columns 0, 1 and 2 shown visually as 2, 0, 1 with 1 hidden give
// [2, 0].
QList<int> shownGridColumns(const QTableView* grid) {
    QList<int> columns;
    const QHeaderView* h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

void ArtikelSuche::selectArticle(int row) {
    // Out-of-range rows, including a negative row from a failed lookup, leave the selection
    // unchanged.
    if (row < 0 || row >= m_list->rowCount())
        return;
    m_grid->selectRow(row);
    // Keeps the current column while scrolling; with no current cell the column is -1, and max
    // turns it into 0.
    m_grid->scrollTo(m_list->index(row, std::max(0, m_grid->currentIndex().column())));
}

void ArtikelSuche::search() {
    const QString term = m_term->currentText();
    if (term.isEmpty())
        return;
    // The search runs over all articles: a filter goes off first.
    if (m_list->isFiltered())
        switchFilterOff();
    articles::GridSearch s;
    s.term = term;
    // The search matches part of a cell; m_restart decides whether it starts over or continues
    // after the current cell.
    s.partial = true;
    s.restart = m_restart;
    s.fields = shownGridColumns(m_grid);
    // Index 0 is kAllFields; only a named field is looked up in the list's record, otherwise
    // s.field keeps its default.
    if (m_field->currentIndex() > 0)
        s.field = m_list->record().indexOf(m_field->currentText());
    const QModelIndex current = m_grid->currentIndex();
    // The current cell is where a continued search goes on from; -1 marks that there is none.
    s.currentRow = current.isValid() ? current.row() : -1;
    s.currentField = current.isValid() ? current.column() : -1;
    std::optional<articles::GridHit> hit;
    {
        // Repaints stay off only while the search runs and the current cell moves. They are back
        // on before the focus and scroll steps below.
        const auto attached = detach(m_grid);
        hit = articles::searchGrid(*m_list, s);
        if (hit)
            m_grid->setCurrentIndex(m_list->index(hit->row, hit->column));
    }
    if (hit) {
        m_grid->setFocus();
        m_grid->scrollTo(m_grid->currentIndex());
        // A hit makes the next press continue from here; a miss sets the next press to start from
        // the top.
        m_restart = false;
        m_button->setText(QStringLiteral("&Weiter"));
    } else {
        m_restart = true;
        m_button->setText(QStringLiteral("&Suchen"));
        inform(this, settings::message(msg::SuchbegriffNichtGefunden));
    }
    // The term is moved to the top of the history, and the box is rebuilt with signals blocked.
    // Without the blocker, editTextChanged would call resetSearch and undo the m_restart = false
    // set after a hit.
    m_history.moveToTop(term);
    {
        const QSignalBlocker block(m_term);
        m_term->clear();
        m_term->addItems(m_history.terms());
        m_term->setCurrentIndex(0);
        // Choosing index 0 and then setting the text keeps exactly the text that was typed in the
        // edit.
        m_term->setCurrentText(term);
    }
    if (m_list->rowCount() == 0)
        inform(this, settings::message(msgkey::WertNichtGefunden).arg(term, m_field->currentText()));
}

void ArtikelSuche::filter() {
    const std::optional<articles::FilterDefinition> definition = filterFormular()->run();
    // The dialog gives no definition when it is cancelled; the list stays unchanged.
    if (!definition)
        return;
    const QModelIndex current = m_grid->currentIndex();
    // The current article's number is kept so the same article can be selected again after the
    // list reloads.
    const QString number = current.isValid() ? m_list->articleNumber(current.row()) : QString();
    articles::FilterResult r;
    {
        const auto attached = detach(m_grid);
        try {
            r = articles::applyFilter(*m_list, m_session, *definition);
        } catch (const db::DbError& e) {
            showDbError(this, QStringLiteral("Fehler beim Ausschalten des Filters"), e);
            // Leaving here still runs the guard's cleanup, so grid repaints are turned back on.
            return;
        }
        // After a successful filter the first row is selected. For other outcomes except
        // NotAllowed, the previous article's row is selected, or row 0 when it is no longer in the
        // list.
        if (r.outcome == articles::FilterResult::Filtered)
            selectArticle(0);
        else if (r.outcome != articles::FilterResult::NotAllowed)
            selectArticle(std::max(0, m_list->rowOf(number)));
    }
    switch (r.outcome) {
    case articles::FilterResult::Filtered:
        // Focus moves only to a visible grid.
        if (m_grid->isVisible())
            m_grid->setFocus();
        break;
    case articles::FilterResult::Empty:
        inform(this, r.message);
        break;
    case articles::FilterResult::NotAllowed:
        warn(this, r.message);
        break;
    case articles::FilterResult::Conversion:
        showError(this, r.message);
        break;
    case articles::FilterResult::Failed:
        // The filter is off again; the database's reason is shown rather than nothing.
        showError(this, r.message, r.detail);
        break;
    }
}

void ArtikelSuche::sortBy(const QString& column) {
    const QModelIndex current = m_grid->currentIndex();
    // The article number, not the row, identifies the current article across the re-sort.
    const QString number = current.isValid() ? m_list->articleNumber(current.row()) : QString();
    {
        const auto attached = detach(m_grid);
        int row = -1;
        try {
            // sortKeeping returns the row now holding the remembered article; selectArticle
            // ignores it when out of range.
            row = articles::sortKeeping(*m_list, column, number);
        } catch (const db::DbError& e) {
            showDbError(this, QStringLiteral("Fehler beim Sortieren der Artikelliste"), e);
            return;
        }
        selectArticle(row);
    }
    // The column is upper-cased before it is compared with the actions' data and before it is
    // emitted. For example, "artikelnummer" checks the entry whose data is "ARTIKELNUMMER".
    const QString c = column.toUpper();
    for (QAction* a : m_sortGroup->actions())
        a->setChecked(a->data().toString() == c);
    emit sorted(c);
}

void ArtikelSuche::switchFilterOff() {
    // Re-sorts by the list's current sort column, which keeps the current article and leaves the
    // sort menu's checked entry on that column.
    sortBy(m_list->sortColumn());
}

bool ArtikelSuche::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the grid presses the search button in the mode "Suchen".
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_mode->currentIndex() == Suchen &&
            m_button->isEnabled()) {
            press();
            // Returning true consumes the key, so the grid does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

ArtikelSuche* addArticleSearch(HauptFormular& main) {
    QTableView* grid = main.articleGrid();
    QWidget* page = grid->parentWidget();
    // The panel's parent is the grid's page. It is placed at the top only when that page has a box
    // layout.
    auto* panel = new ArtikelSuche(main.session(), grid, main.articleList(), main.searchHistory(), page);
    if (auto* layout = qobject_cast<QBoxLayout*>(page->layout()))
        layout->insertWidget(0, panel);
    // The cells of the current row sky blue.
    grid->setStyleSheet(
        QStringLiteral("QTableView { selection-background-color: #87CEEB; selection-color: black; }"));
    QObject::connect(panel, &ArtikelSuche::sorted, main.artikelSeite(), &ArtikelSeite::setSortColumn);

    // Leaving "Tabelle/Suchen" empties the term; entering it puts the focus there.
    QTabWidget* tabs = main.stammdatenTabs();
    QObject::connect(tabs, &QTabWidget::currentChanged, panel,
                     [tabs, page, panel, last = QPointer<QWidget>(tabs->currentWidget())]() mutable {
                         if (last == page && tabs->currentWidget() != page)
                             panel->termBox()->setCurrentText(QString());
                         if (tabs->currentWidget() == page)
                             panel->termBox()->setFocus();
                         last = tabs->currentWidget();
                     });

    auto showSearch = [&main, tabs, page, panel] {
        // When the outer tab widget "PageControlMain" exists, it first shows the page that holds
        // the master-data tabs.
        if (auto* pages = main.findChild<QTabWidget*>(QStringLiteral("PageControlMain")))
            pages->setCurrentIndex(pages->indexOf(tabs->parentWidget()));
        tabs->setCurrentWidget(page);
        panel->termBox()->setFocus();
    };
    auto* suchen = new QAction(QStringLiteral("Artikel suchen"), &main);
    suchen->setObjectName(QStringLiteral("SpeedBtnArtikelSuchen"));
    suchen->setToolTip(QStringLiteral("Artikel suchen"));
    // With panel as the context, the connection ends when the panel is destroyed.
    QObject::connect(suchen, &QAction::triggered, panel, showSearch);
    auto* sortierung = new QAction(QStringLiteral("Sortierung"), &main);
    sortierung->setObjectName(QStringLiteral("SpeedBtnSortierung"));
    sortierung->setToolTip(QStringLiteral("Sortierung der Artikel"));
    auto* toolbar = main.findChild<QToolBar*>(QStringLiteral("ToolBarMain"));
    // The sort menu opens at the centre of its toolbar button.
    QObject::connect(sortierung, &QAction::triggered, panel, [panel, toolbar, sortierung] {
        QWidget* button = toolbar ? toolbar->widgetForAction(sortierung) : nullptr;
        // Without a toolbar or a button for the action, the menu opens at the mouse cursor.
        panel->sortMenu()->popup(button ? button->mapToGlobal(button->rect().center()) : QCursor::pos());
    });
    if (toolbar) {
        // Both actions go in front of the first existing one, in the order suchen, sortierung. On
        // an empty toolbar, first is null and they are appended.
        QAction* first = toolbar->actions().isEmpty() ? nullptr : toolbar->actions().constFirst();
        toolbar->insertAction(first, suchen);
        toolbar->insertAction(first, sortierung);
    }

    QMenu* bearbeiten = menuOf(main, QStringLiteral("&Bearbeiten"));
    QAction* menuSuchen = bearbeiten->addAction(QStringLiteral("Suchen..."));
    menuSuchen->setObjectName(QStringLiteral("ActionSuchen"));
    QObject::connect(menuSuchen, &QAction::triggered, panel, showSearch);
    QAction* menuSortierung = bearbeiten->addAction(QStringLiteral("Artikelsortierung..."));
    menuSortierung->setObjectName(QStringLiteral("ActionArtikelsortierung"));
    // The menu entry triggers the toolbar action, so the sort menu opens at the same place.
    QObject::connect(menuSortierung, &QAction::triggered, sortierung, &QAction::trigger);
    return panel;
}

} // namespace tolvex::ui
