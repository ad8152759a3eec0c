/*
 * Serves an article's location rows to a Qt table view. setRows replaces the whole list under a
 * model reset. data maps each column to a field of a LocationRow, giving raw values for editing
 * and formatted text for display, and colours whole rows: blocked rows first, then rows of the
 * non-free warehouse. headerData supplies the captions in the order of the column enum.
 */
#include "articlelocations.h"

namespace tolvex::locations {

namespace {
// This order fixes both the switch in data and the order of the captions in headerData;
// ColumnCount must stay last because columnCount returns it.
enum Column {
    Lager,
    Lagerort,
    Bestand,
    Eingang,
    Ausgang,
    Umbuchung,
    Haupt,
    Gesperrt,
    Beschreibung,
    ColumnCount
};

QString dateText(const QDate& d) {
    // An invalid date gives an empty cell; a valid one reads as two-digit day, two-digit month and
    // four-digit year, separated by dots.
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
} // namespace

ArticleLocationsModel::ArticleLocationsModel(QObject* parent) : QAbstractTableModel(parent) {}

void ArticleLocationsModel::setRows(QList<LocationRow> rows) {
    // A full reset rather than row inserts, because the whole list is replaced at once.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Linear search that returns the first row whose key matches.
int ArticleLocationsModel::find(const LocationRef& ref) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).key.ref() == ref)
            return i;
    return -1;
}

int ArticleLocationsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ArticleLocationsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ArticleLocationsModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes past the end, such as ones kept from before a reset.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const LocationRow& r = m_rows.at(index.row());
    if (role == Qt::BackgroundRole) {
        // Tested before the warehouse, so a blocked row in the non-free warehouse is drawn red,
        // not yellow.
        if (r.gesperrt)
            return blockedRowColour();
        if (r.key.lager == kNonFreeWarehouse)
            return warehouse99Colour();
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Lager:
        return r.key.lager;
    case Lagerort:
        return r.key.ort;
    case Bestand:
        // EditRole gives the number itself, for sorting or editing; DisplayRole gives the text
        // from plainNumber.
        return role == Qt::EditRole ? QVariant(r.bestand) : QVariant(plainNumber(r.bestand));
    case Eingang:
        return role == Qt::EditRole ? QVariant(r.eingangsdatum) : QVariant(dateText(r.eingangsdatum));
    case Ausgang:
        return role == Qt::EditRole ? QVariant(r.ausgangsdatum) : QVariant(dateText(r.ausgangsdatum));
    case Umbuchung:
        return role == Qt::EditRole ? QVariant(r.umbuchungsdatum) : QVariant(dateText(r.umbuchungsdatum));
    case Haupt:
        return r.hauptlagerort ? QStringLiteral("J") : QString();
    case Gesperrt:
        return r.gesperrt ? QStringLiteral("J") : QString();
    case Beschreibung:
        return r.beschreibung;
    }
    return {};
}

QVariant ArticleLocationsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const QStringList captions = {QStringLiteral("Lager"),           QStringLiteral("Lagerort"),
                                         QStringLiteral("Lagerortbestand"), QStringLiteral("Letzter Eingang"),
                                         QStringLiteral("Letzter Ausgang"), QStringLiteral("Letzte Umbuch."),
                                         QStringLiteral("Hauptlagerort"),   QStringLiteral("Wa. gesperrt"),
                                         QStringLiteral("Beschreibung")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return captions.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace tolvex::locations
