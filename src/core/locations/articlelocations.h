#pragma once

#include "stockrule.h"

#include <QAbstractTableModel>
#include <QColor>

namespace tolvex::locations {

// Colours of the article's location list.
inline QColor warehouse99Colour() {
    return QColor(0xFF, 0xFF, 0x00); // yellow
}
inline QColor blockedRowColour() {
    return QColor(0xFF, 0x00, 0x00); // red
}

// The article's location rows for the grid of the article tab "Lagerorte": warehouse,
// location, stock, the three dates, main location, issue block, description. Rows of
// warehouse 99 are drawn yellow, blocked rows red.
class ArticleLocationsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ArticleLocationsModel(QObject* parent = nullptr);

    void setRows(QList<LocationRow> rows);
    const QList<LocationRow>& rows() const { return m_rows; }
    // Row of a location, or -1.
    int find(const LocationRef& ref) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<LocationRow> m_rows;
};

} // namespace tolvex::locations
