#pragma once

#include "db/connection.h"
#include "locationtext.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace tolvex::locations {

// The overview of the storage locations as a chart ("Lagerübersicht"): every location of the
// master (or the free ones, or the blocked ones, as the storage-locations window filters) with
// the stock of all articles there and its capacity.
enum class OverviewFilter { Alle, Freie, Gesperrte };

struct OverviewRow {
    LocationRef ref;
    double anzahl = 0;     // stock of all articles there, as a whole number
    double bestandMax = 0; // capacity; 0: none
};

struct LocationOverview {
    QString title;
    QList<OverviewRow> rows;
};

QString overviewStatement(OverviewFilter filter);
// Reads the overview; throws db::DbError.
LocationOverview readLocationOverview(const db::Connection& lager, OverviewFilter filter);

// The receipt date of each of the article's location rows (the issue list's bars name it).
QHash<QString, QDate> receiptDates(const db::Connection& lager, const QString& artikelnummer);
// The key of receiptDates: "1 | R01-02".
inline QString receiptDateKey(int lager, const QString& ort) {
    return formatEntry(lager, ort);
}

} // namespace tolvex::locations
