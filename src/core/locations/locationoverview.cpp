/*
 * Builds and runs the chart query of storage locations. overviewStatement joins each Lager row to
 * its Lagerorte rows and sums their stock per location, with an optional WHERE for free or blocked
 * ones. readLocationOverview runs that query forward-only, rounds each sum and titles the result
 * with the row count. receiptDates maps each of one article's location rows to its receipt date,
 * under the key that receiptDateKey builds.
 */
#include "locationoverview.h"

#include "db/query.h"

#include <cmath>

namespace tolvex::locations {

namespace {

// The LEFT OUTER JOIN keeps locations that have no Lagerorte row. Their Sum is NULL, which reads
// as 0 in readLocationOverview.
const char* const kSelect =
    "SELECT L.Lager, L.Lagerort, L.Lagerorttyp, L.Gesperrt, L.Bestand_Max, Sum(La.Lagerortbestand) AS Anzahl "
    "FROM Lager L  LEFT OUTER JOIN Lagerorte La ON (L.Lager = La.Lager) and (L.Lagerort = La.Lagerort) ";
// The WHERE text from overviewStatement goes between kSelect and this GROUP BY, so each WHERE text
// must end in a space.
const char* const kGroup = "GROUP BY L.Lager, L.Lagerort, L.Lagerorttyp, L.Gesperrt, L.Bestand_Max "
                           "ORDER BY L.Lager Asc, L.Lagerort Asc";

} // namespace

QString overviewStatement(OverviewFilter filter) {
    QString where;
    switch (filter) {
    // Free means no Lagerorte row was joined (La.Lagerort is NULL) and the location is not
    // blocked.
    case OverviewFilter::Freie:
        where = QStringLiteral("WHERE (La.Lagerort is NULL) and (L.Gesperrt <> 'J') ");
        break;
    case OverviewFilter::Gesperrte:
        where = QStringLiteral("WHERE L.Gesperrt = 'J' ");
        break;
    // Alle adds no WHERE, so every location of the master is listed.
    case OverviewFilter::Alle:
        break;
    }
    return QLatin1String(kSelect) + where + QLatin1String(kGroup);
}

LocationOverview readLocationOverview(const db::Connection& lager, OverviewFilter filter) {
    LocationOverview out;
    db::Query q(lager, QStringLiteral("Fehler beim Lesen der Lagerorte"));
    q.setForwardOnly(true);
    q.exec(overviewStatement(filter));
    while (q.next()) {
        OverviewRow r;
        r.ref = LocationRef{q.value(0).toInt(), q.value(1).toString()};
        r.bestandMax = q.value(4).toDouble();
        // The sum is rounded to a whole number: 12.5 gives 13 (std::round rounds halves away from
        // zero), and 2.4 gives 2.
        r.anzahl = std::round(q.value(5).toDouble());
        out.rows << r;
    }
    // The count is the number of rows read. For example, 17 free rows give "Alle 17 freien
    // Lagerorte" followed by the legend.
    const QString count = QString::number(out.rows.size());
    const QString legend = QStringLiteral(" (Blau=Gesamtlagerortbestand / Rot=max. Lagerortbestand)");
    switch (filter) {
    case OverviewFilter::Freie:
        out.title = QStringLiteral("Alle ") + count + QStringLiteral(" freien Lagerorte") + legend;
        break;
    case OverviewFilter::Gesperrte:
        out.title = QStringLiteral("Alle ") + count + QStringLiteral(" gesperrten Lagerorte") + legend;
        break;
    case OverviewFilter::Alle:
        out.title = QStringLiteral("Alle ") + count + QStringLiteral(" Lagerorte") + legend;
        break;
    }
    return out;
}

QHash<QString, QDate> receiptDates(const db::Connection& lager, const QString& artikelnummer) {
    QHash<QString, QDate> out;
    db::Query q(lager, QStringLiteral("Fehler beim Lesen der Lagerorte"));
    // There is one row per Lagerorte entry of the article. If two rows share warehouse and
    // location, insert keeps the later one.
    q.prepare(
         QStringLiteral("SELECT LAGER, LAGERORT, EINGANGSDATUM FROM Lagerorte WHERE ARTIKELNUMMER = :P1"))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    while (q.next())
        out.insert(receiptDateKey(q.value(0).toInt(), q.value(1).toString()), q.value(2).toDate());
    return out;
}

} // namespace tolvex::locations
