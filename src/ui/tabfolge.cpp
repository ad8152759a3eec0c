/*
 * Walks the layouts under a root widget in their visual order and chains the focusable widgets it
 * reaches into one tab sequence. Each focusable widget is taken whole, without descending into it.
 */
#include "tabfolge.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

namespace tolvex::ui {

namespace {

void collectLayout(QLayout* layout, QList<QWidget*>& out);

// Separate windows are skipped, and a scroll area is entered through its content widget, not its
// own layout.
void collectWidget(QWidget* w, QList<QWidget*>& out) {
    if (!w || w->isWindow())
        return;
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
        if (scroll->widget())
            collectWidget(scroll->widget(), out);
        return;
    }
    // A widget that takes Tab focus is one stop, and its children are not visited. Only containers
    // without Tab focus are walked through their layout.
    if (w->focusPolicy() & Qt::TabFocus) {
        out << w;
        return;
    }
    if (w->layout())
        collectLayout(w->layout(), out);
}

void collectItem(QLayoutItem* item, QList<QWidget*>& out) {
    if (!item)
        return;
    if (item->widget())
        collectWidget(item->widget(), out);
    else if (item->layout())
        collectLayout(item->layout(), out);
}

// Grid items are placed by row and column, form items by row with the label first, and other
// layouts by index in row 0.
void collectLayout(QLayout* layout, QList<QWidget*>& out) {
    struct Placed {
        int row;
        int column;
        QLayoutItem* item;
    };
    QList<Placed> placed;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            placed.append({row, column, grid->itemAt(i)});
        }
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        for (int i = 0; i < form->count(); ++i) {
            int row = 0;
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(i, &row, &role);
            placed.append({row, role == QFormLayout::LabelRole ? 0 : 1, form->itemAt(i)});
        }
    } else {
        for (int i = 0; i < layout->count(); ++i)
            placed.append({0, i, layout->itemAt(i)});
    }
    // stable_sort keeps insertion order for items at the same position, for example two widgets
    // added to one grid cell.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (const Placed& p : placed)
        collectItem(p.item, out);
}

} // namespace

void setTabOrderFromLayout(QWidget* root) {
    if (!root || !root->layout())
        return;
    QList<QWidget*> fields;
    collectLayout(root->layout(), fields);
    // Each field is chained after the one before it; fewer than two fields set no order.
    for (qsizetype i = 1; i < fields.size(); ++i)
        QWidget::setTabOrder(fields.at(i - 1), fields.at(i));
}

} // namespace tolvex::ui
