#include "dialogs.h"

#include "settings/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace tolvex::ui {

namespace {

QString title() {
    return QStringLiteral("TOLVEX Lager 2");
}

} // namespace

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

void setChoiceModel(QComboBox* box, QAbstractItemModel* model) {
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    box->setModel(model);
    if (auto* list = qobject_cast<QListView*>(box->view()))
        list->setUniformItemSizes(true);
}

StatusNotice::StatusNotice(QWidget* widget, const QString& text) {
    auto* main = widget ? qobject_cast<QMainWindow*>(widget->window()) : nullptr;
    if (!main)
        return;
    m_bar = main->statusBar();
    m_bar->showMessage(text);
    m_bar->repaint();
}

StatusNotice::~StatusNotice() {
    if (m_bar)
        m_bar->clearMessage();
}

bool askYesNo(QWidget* parent, const QString& text) {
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

void showDbError(QWidget* parent, const QString& text, const db::DbError& error) {
    showError(parent, text, error.detail());
}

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
