#pragma once

// The lines of a movement list as the list window's grid shows them: German captions, booked
// lines lime green and the current open line sky blue. In the scanner list the open lines are
// edited in the grid; every accepted edit is written at once through movementlist. Booked lines
// are never editable.

#include "movementlist.h"

#include <QAbstractTableModel>
#include <QColor>

namespace tolvex::movements {

inline QColor bookedLineColour() {
    return QColor(0x00, 0xFF, 0x00); // lime green
}
inline QColor currentLineColour() {
    return QColor(0xA6, 0xCA, 0xF0); // sky blue
}

class ListGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ListGridModel(const db::Connection& privat, ListMode mode, QObject* parent = nullptr);

    ListMode mode() const { return m_mode; }
    // Re-reads the list from the table.
    void reload();
    const QList<ListLine>& lines() const { return m_lines; }
    // Row of a line by ID, or -1.
    int rowOf(qint64 id) const;
    // Model column of a table column, or -1.
    int columnOf(const QString& tableColumn) const;
    void setEditable(bool on) { m_editable = on; }
    void setCurrentRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // An edit could not be written: "Datenbankfehler:" and the database's text; the edit is
    // abandoned.
    void writeFailed(const QString& message, const QString& detail);

private:
    const db::Connection& m_privat;
    const ListMode m_mode;
    QList<ListLine> m_lines;
    bool m_editable = false;
    int m_current = -1;
};

} // namespace tolvex::movements
