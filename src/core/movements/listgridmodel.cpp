/*
 * Presents one movement list, read in full from the private connection, as a table model for the
 * list window's grid. reload swaps the whole cached list under a model reset, and data renders
 * each cell through lineValue and colours its background. An edit passes flags first, then
 * setLineValue on a copy of the line, then updateLine. The cache changes only after the write
 * succeeds; a database error is reported through writeFailed instead.
 */
#include "listgridmodel.h"

#include "db/log.h"
#include "settings/messages.h"

namespace tolvex::movements {

ListGridModel::ListGridModel(const db::Connection& privat, ListMode mode, QObject* parent)
    : QAbstractTableModel(parent), m_privat(privat), m_mode(mode) {}

void ListGridModel::reload() {
    beginResetModel();
    m_lines = readList(m_privat, m_mode);
    // Keeps the current-row marker inside the new list: 7 with five lines becomes 4, and any value
    // with an empty list becomes -1.
    m_current = std::min<int>(m_current, int(m_lines.size()) - 1);
    endResetModel();
}

int ListGridModel::rowOf(qint64 id) const {
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).id == id)
            return i;
    return -1;
}

int ListGridModel::columnOf(const QString& tableColumn) const {
    for (int c = 0; c < int(ListColumn::Count); ++c)
        if (listColumnName(ListColumn(c)).compare(tableColumn, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void ListGridModel::setCurrentRow(int row) {
    if (row == m_current)
        return;
    const int before = m_current;
    m_current = row;
    // The old and the new row both repaint their background; a side that is -1 or past the end is
    // skipped, so moving from no row to row 3 emits one change.
    for (int r : {before, row})
        if (r >= 0 && r < m_lines.size())
            Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::BackgroundRole});
}

int ListGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

int ListGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(ListColumn::Count);
}

QVariant ListGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const ListLine& l = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return lineValue(l, ListColumn(index.column()));
    case Qt::BackgroundRole:
        // A booked line stays lime green even when it is the current row.
        if (l.isBooked())
            return bookedLineColour();
        if (index.row() == m_current)
            return currentLineColour();
        break;
    default:
        break;
    }
    return {};
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return listColumnCaption(ListColumn(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_editable || index.row() >= m_lines.size() ||
        m_lines.at(index.row()).isBooked())
        return f;
    const auto c = ListColumn(index.column());
    if (c == ListColumn::Zaehler || c == ListColumn::Gebucht)
        return f;
    return f | Qt::ItemIsEditable;
}

bool ListGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Goes through flags, so the grid and direct calls meet the same rules: editing off, a booked
    // line, and the position or booked column all refuse.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Works on a copy; text that setLineValue cannot read returns false with nothing written.
    ListLine line = m_lines.at(index.row());
    if (!setLineValue(line, ListColumn(index.column()), value.toString()))
        return false;
    try {
        updateLine(m_privat, m_mode, line);
    } catch (const db::DbError& e) {
        db::logHandled(e, "list grid edit abandoned");
        // The message joins the catalogue text and the database's text; the detail travels
        // separately.
        Q_EMIT writeFailed(settings::MessageCatalogue::builtIn().text(msgkey::Datenbankfehler) +
                               QLatin1Char(' ') + e.databaseText(),
                           e.detail());
        return false;
    }
    m_lines[index.row()] = line;
    Q_EMIT dataChanged(index, index);
    return true;
}

} // namespace tolvex::movements
