/*
 * Keeps a table view's column order and widths under a key. apply() reads the saved columns and
 * moves and resizes the matching header sections. save() writes each visual position with its
 * column name and width. A context-menu event on the grid's viewport runs askAndSave(). Columns
 * are matched by name, not index, so saved rows for columns the model lacks are skipped. Across a
 * model reset the header state is kept in memory only.
 */
#include "gridlayout.h"

#include "articles/layouts.h"
#include "db/log.h"
#include "dialogs.h"
#include "settings/messages.h"
#include "spaltenbreiten.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

namespace tolvex::ui {

GridLayoutKeeper::GridLayoutKeeper(app::Session& session, QTableView* grid, QString key)
    : QObject(grid), m_session(session), m_grid(grid), m_key(std::move(key)) {
    grid->viewport()->installEventFilter(this);
    grid->horizontalHeader()->setSectionsMovable(true);
    keepColumnsReadable(grid);
    // Re-reading the list resets the header: the arrangement of the columns is kept across it.
    if (QAbstractItemModel* model = grid->model()) {
        // Only the model present at construction is watched. The saved header state comes back
        // only when the column count after the reset equals the count before it.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            m_keptColumns = m_grid->horizontalHeader()->count();
            m_kept = m_grid->horizontalHeader()->saveState();
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            if (m_keptColumns > 0 && m_keptColumns == m_grid->model()->columnCount())
                m_grid->horizontalHeader()->restoreState(m_kept);
        });
    }
}

// A SQL model gives its field name in upper case; any other model gives its header text. apply()
// compares case-insensitively either way.
QString GridLayoutKeeper::columnName(int logical) const {
    if (auto* sql = qobject_cast<QSqlQueryModel*>(m_grid->model()))
        return sql->record().fieldName(logical).toUpper();
    return m_grid->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
}

void GridLayoutKeeper::apply(bool once) {
    if (once && m_applied)
        return;
    // Set before the model check and the read, so with once a first call that finds no model, or
    // whose read fails, still counts as done.
    m_applied = true;
    if (!m_grid->model())
        return;
    QList<articles::LayoutColumn> rows;
    try {
        rows = articles::readLayout(m_session.privat(), m_key);
    } catch (const db::DbError& e) {
        db::logHandled(e, "saved grid layout not applied; the grid keeps its built-in layout");
        return;
    }
    QHeaderView* h = m_grid->horizontalHeader();
    const int count = m_grid->model()->columnCount();
    for (const articles::LayoutColumn& r : rows) {
        int logical = -1;
        for (int i = 0; i < count && logical < 0; ++i)
            if (columnName(i).compare(r.name, Qt::CaseInsensitive) == 0)
                logical = i;
        if (logical < 0)
            continue; // a column the list no longer has
        // The position is clamped to the existing sections: with 5 columns, a stored position 7
        // moves the section to visual index 4. Hidden sections keep their current size.
        h->moveSection(h->visualIndex(logical), std::clamp(r.position, 0, count - 1));
        if (!h->isSectionHidden(logical) && r.width > 0)
            h->resizeSection(logical, r.width);
    }
    if (!rows.isEmpty())
        markSavedLayout(m_grid);
}

bool GridLayoutKeeper::save() {
    QHeaderView* h = m_grid->horizontalHeader();
    QList<articles::LayoutColumn> columns;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        // Hidden columns are stored with width 0, which apply() skips when resizing; v is the
        // visual position.
        columns << articles::LayoutColumn{columnName(logical),
                                          h->isSectionHidden(logical) ? 0 : h->sectionSize(logical), v};
    }
    try {
        articles::saveLayout(m_session.privat(), m_key, columns);
        return true;
    } catch (const db::DbError& e) {
        db::logHandled(e, "grid layout not saved; the old layout stays");
        return false;
    }
}

bool GridLayoutKeeper::askAndSave() {
    // Nothing is offered when the session or the layouts report a reset, or when the extra
    // condition returns false.
    if (m_session.layoutsReset() || articles::layoutsReset() || (m_condition && !m_condition()))
        return false;
    const int question = articles::layoutQuestion(m_key);
    if (!askYesNo(m_grid, settings::message(question)))
        return false;
    return save();
}

bool GridLayoutKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::ContextMenu) {
        askAndSave();
        // The event is consumed whether or not a save happens, so the grid shows no other context
        // menu.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tolvex::ui
