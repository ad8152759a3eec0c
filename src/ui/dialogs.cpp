/*
 * Shared helpers for the program's windows. Every message box carries the program's title and
 * passes its text through settings::displayText. The other helpers find or append menus, read and
 * set line-edit and combo-box text the same way, refill search histories, list a grid's shown
 * columns, build the record navigator and step through a grid search. GuiAsker answers core
 * questions through these same boxes, parented to its widget. StatusNotice shows a status-bar
 * message for as long as the object lives.
 */
#include "dialogs.h"

#include "articles/histories.h"
#include "settings/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

namespace tolvex::ui {

namespace {

// The one window title used by every box in this file.
QString title() {
    return QStringLiteral("TOLVEX Lager 2");
}

} // namespace

// Matches the action's full text, ampersand included, so "&Optionen" and "Optionen" count as
// different menus; the first match wins.
QMenu* menuOf(QMainWindow& main, const QString& title) {
    for (QAction* a : main.menuBar()->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return main.menuBar()->addMenu(title);
}

QMenu* subMenuOf(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return menu->addMenu(title);
}

// Widgets that are neither line edit nor combo box read as an empty string, and setFieldText
// leaves them untouched.
QString fieldText(QWidget* field) {
    if (auto* e = qobject_cast<QLineEdit*>(field))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(field))
        return c->currentText();
    return {};
}

void setFieldText(QWidget* field, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(field))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(field))
        c->setCurrentText(text);
}

void takeSearchTerm(QComboBox* box, articles::SearchHistory& history) {
    // The term is read before clear(), because clearing the box also empties its edit text.
    const QString term = box->currentText();
    history.moveToTop(term);
    // Blocks the box's signals so that clearing and refilling it emit no text or index changes to
    // connected slots.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(history.terms());
    box->setCurrentText(term);
}

// Walks the visual positions and maps each one to its model column. If column 3 was dragged to the
// front and column 1 is hidden, the result starts with 3 and lacks 1.
QList<int> shownColumns(const QTableView* grid) {
    QList<int> columns;
    const QHeaderView* header = grid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            columns << header->logicalIndex(v);
    return columns;
}

void setChoiceModel(QComboBox* box, QAbstractItemModel* model) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    box->setModel(model);
    if (auto* list = qobject_cast<QListView*>(box->view()))
        list->setUniformItemSizes(true);
}

// Tooltips come from tips[0..4] through value(), so a shorter list just leaves the last buttons
// without a tooltip. Each lambda keeps its own copy of setup. With bar as the context object, the
// connections end when the bar is destroyed.
Navigator addNavigator(QToolBar* bar, const NavigatorSetup& setup) {
    auto action = [bar](const char* name, const QString& text, const QString& tip) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        return a;
    };
    Navigator n;
    n.first = action("NavErster", QStringLiteral("|<"), QStringLiteral("Erster Datensatz"));
    n.prior = action("NavVoriger", QStringLiteral("<"), QStringLiteral("Voriger Datensatz"));
    n.next = action("NavNaechster", QStringLiteral(">"), QStringLiteral("Nächster Datensatz"));
    n.last = action("NavLetzter", QStringLiteral(">|"), QStringLiteral("Letzter Datensatz"));
    n.insert = action("NavEinfuegen", QStringLiteral("+"), setup.tips.value(0));
    n.remove = action("NavLoeschen", QStringLiteral("-"), setup.tips.value(1));
    n.post = action("NavSpeichern", QStringLiteral("✓"), setup.tips.value(2));
    n.cancel = action("NavAbbrechen", QStringLiteral("X"), setup.tips.value(3));
    n.refresh = action("NavAktualisieren", QStringLiteral("↻"), setup.tips.value(4));
    QObject::connect(n.first, &QAction::triggered, bar, [setup] { setup.move(0); });
    // The target is derived from the current row: on row 5 "<" calls move(4). With 10 rows ">|"
    // calls move(9), and on row 0 "<" calls move(-1), so move must handle the range.
    QObject::connect(n.prior, &QAction::triggered, bar, [setup] { setup.move(setup.currentRow() - 1); });
    QObject::connect(n.next, &QAction::triggered, bar, [setup] { setup.move(setup.currentRow() + 1); });
    QObject::connect(n.last, &QAction::triggered, bar, [setup] { setup.move(setup.rowCount() - 1); });
    QObject::connect(n.insert, &QAction::triggered, bar, setup.insert);
    QObject::connect(n.remove, &QAction::triggered, bar, setup.remove);
    QObject::connect(n.post, &QAction::triggered, bar, setup.post);
    QObject::connect(n.cancel, &QAction::triggered, bar, setup.cancel);
    QObject::connect(n.refresh, &QAction::triggered, bar, setup.refresh);
    return n;
}

// search is taken by value; its position fields are overwritten from the grid. With no current
// cell, row -1 and field 0 are passed.
bool stepGridSearch(QTableView* grid, QPushButton* button, articles::GridSearch search) {
    QAbstractItemModel* model = grid->model();
    const QModelIndex current = grid->currentIndex();
    search.currentRow = current.isValid() ? current.row() : -1;
    search.currentField = current.isValid() ? current.column() : 0;
    const auto hit = articles::searchGrid(*model, search);
    if (!hit) {
        button->setText(QStringLiteral("Suchen"));
        inform(grid, settings::message(msg::SuchbegriffNichtGefunden));
        return false;
    }
    button->setText(QStringLiteral("Weiter"));
    grid->setFocus();
    grid->setCurrentIndex(model->index(hit->row, hit->column));
    grid->selectRow(hit->row);
    // The current index is set again after selectRow so that the hit's column stays the current
    // cell.
    grid->setCurrentIndex(model->index(hit->row, hit->column));
    return true;
}

// Without a main window m_bar stays null and the destructor does nothing.
StatusNotice::StatusNotice(QWidget* widget, const QString& text) {
    auto* main = widget ? qobject_cast<QMainWindow*>(widget->window()) : nullptr;
    if (!main)
        return;
    m_bar = main->statusBar();
    m_bar->showMessage(text);
    // Paints at once, because the caller's work that follows keeps the event loop from painting.
    m_bar->repaint();
}

// The QPointer is null if the status bar was destroyed first, so nothing is cleared then.
StatusNotice::~StatusNotice() {
    if (m_bar)
        m_bar->clearMessage();
}

bool askYesNo(QWidget* parent, const QString& text) {
    // No is the default button, so Return answers No.
    return QMessageBox::question(parent, title(), settings::displayText(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void inform(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, title(), settings::displayText(text));
}

void warn(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, title(), settings::displayText(text));
}

void showError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, title(), settings::displayText(text));
}

namespace {

void showWithDetail(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& detail) {
    QMessageBox box(icon, title(), settings::displayText(text), QMessageBox::Ok, parent);
    if (!detail.isEmpty()) {
        box.setDetailedText(settings::displayText(detail));
        // Qt's button reads "Show Details..." and changes its text on every click.
        for (QAbstractButton* b : box.buttons()) {
            if (box.buttonRole(b) != QMessageBox::ActionRole)
                continue;
            b->setText(QStringLiteral("Details"));
            QObject::connect(b, &QAbstractButton::clicked, b, [b] { b->setText(QStringLiteral("Details")); });
        }
    }
    box.exec();
}

} // namespace

void warn(QWidget* parent, const QString& text, const QString& detail) {
    showWithDetail(parent, QMessageBox::Warning, text, detail);
}

void showError(QWidget* parent, const QString& text, const QString& detail) {
    showWithDetail(parent, QMessageBox::Critical, text, detail);
}

// The details come from error.detail(); if that is empty, no Details button appears.
void showDbError(QWidget* parent, const QString& text, const db::DbError& error) {
    showError(parent, text, error.detail());
}

// A checkbox added to the box is owned by it and lives until exec() returns. Every result other
// than Yes counts as No.
app::Answer GuiAsker::ask(const app::Question& question, bool* switchedOff) {
    QMessageBox box(QMessageBox::Question, title(), settings::displayText(question.text),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::No);
    QCheckBox* off = nullptr;
    if (!question.switchOffColumn.isEmpty()) {
        off = new QCheckBox(QStringLiteral("Diesen Dialog nicht mehr zeigen.."), &box);
        box.setCheckBox(off);
    }
    const int r = box.exec();
    // switchedOff may be null; it is set to false when the question has no switch-off column.
    if (switchedOff)
        *switchedOff = off && off->isChecked();
    return r == QMessageBox::Yes ? app::Answer::Yes : app::Answer::No;
}

void GuiAsker::inform(const QString& text) {
    ui::inform(m_parent, text);
}

void GuiAsker::error(const QString& text) {
    showError(m_parent, text);
}

void GuiAsker::failure(const QString& text, const QString& detail) {
    showError(m_parent, text, detail);
}

} // namespace tolvex::ui
