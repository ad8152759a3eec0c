/*
 * Builds the fixed lists of lookup tables that the settings dialogs offer, and runs their read and
 * delete statements. Both lists are built once in function-local statics. Each entry holds its
 * table, key column, an optional field code and the statement ending, so openLookupTable and
 * deleteLookupEntry only add the binds and WHERE parts that the entry needs. Remark entries share
 * one table per direction and differ only by the field code bound to WELCHES_FELD.
 */
#include "lookuptables.h"

#include "db/dialect.h"
#include "db/names.h"
#include "db/query.h"
#include "layouts.h"

namespace tolvex::articles {

namespace {

const QString kOrderByRemark = QStringLiteral(" WHERE WELCHES_FELD = :P1 ORDER BY BEMERKUNG");

// Appends five entries for one table, with codes B1 to B5. Only the first caption has no number,
// so the prefix "Wareneingang / " yields "Wareneingang / Bemerkung", then "Wareneingang /
// Bemerkung2" up to "Wareneingang / Bemerkung5".
void addRemarkTables(QList<LookupTable>& out, const QString& prefix, const char* table) {
    for (int i = 1; i <= 5; ++i) {
        const QString caption =
            prefix + QStringLiteral("Bemerkung") + (i > 1 ? QString::number(i) : QString());
        out.append({caption, QLatin1String(table), QLatin1String(db::col::BEMERKUNG),
                    QStringLiteral("B") + QString::number(i), kOrderByRemark});
    }
}

} // namespace

bool LookupTable::isLocationTypes() const {
    return table == QLatin1String(db::tbl::LAGERORTTYP);
}

QString LookupTable::statement() const {
    return QStringLiteral("SELECT * FROM ") + table + ending;
}

const QList<LookupTable>& warehouseLookupTables() {
    // The lambda runs once, on the first call. The order is the three plain tables, then fifteen
    // remark entries, and the first entry stays the preselected one.
    static const QList<LookupTable> tables = [] {
        QList<LookupTable> out = {
            {QStringLiteral("Artikelgruppe"),
             QLatin1String(db::tbl::ARTIKELGRUPPEN),
             QLatin1String(db::col::GRUPPE),
             {},
             QStringLiteral(" ORDER BY GRUPPE")},
            {QStringLiteral("Mengeneinheit"),
             QLatin1String(db::tbl::ARTIKELMENGENEINHEITEN),
             QLatin1String(db::col::MENGENEINHEIT),
             {},
             QStringLiteral(" ORDER BY MENGENEINHEIT")},
            {QStringLiteral("Lagerorttypen"),
             QLatin1String(db::tbl::LAGERORTTYP),
             QLatin1String(db::col::LAGERORTTYP),
             {},
             QStringLiteral(" ORDER BY LAGERORTTYP")},
        };
        addRemarkTables(out, QStringLiteral("Wareneingang / "), db::tbl::WE_BEMERKUNGEN);
        addRemarkTables(out, QStringLiteral("Warenausgang / "), db::tbl::WA_BEMERKUNGEN);
        addRemarkTables(out, QStringLiteral("Warenumbuch. / "), db::tbl::WU_BEMERKUNGEN);
        return out;
    }();
    return tables;
}

const LookupTable& customerGroupTable() {
    static const LookupTable table{QStringLiteral("Kundengruppe"),     QLatin1String(db::tbl::N_GRUPPEN),
                                   QLatin1String(db::col::GRUPPE),     {},
                                   QStringLiteral(" ORDER BY GRUPPE"), true};
    return table;
}

QSqlQuery openLookupTable(const db::Connection& connection, const LookupTable& table) {
    db::Query q(connection, QStringLiteral("Tabelle konnte nicht geöffnet werden."));
    q.prepare(table.statement()); // table and ending from the fixed list above
    // Only remark endings contain :P1, so only remark tables get this bind.
    if (table.isRemarks())
        q.bind(QStringLiteral("P1"), table.fieldCode);
    q.exec();
    return std::move(q.raw());
}

bool locationTypeRequired(const db::Connection& lager, const QString& type) {
    // "Begins with, ignoring case": the entry's LIKE wildcards are escaped.
    QString pattern = type;
    // The escape character is doubled first, because doing it after '%' or '_' would double the
    // escapes just added. For example, "A_1%" becomes "A!_1!%", then "A!_1!%%" once the trailing
    // wildcard is added.
    pattern.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    db::Query q(lager, QStringLiteral("Fehler beim Lesen der Stammdaten"));
    // Only existence matters, so firstRows limits the result to one row in the dialect's syntax,
    // and next() gives the answer.
    q.prepare(
        db::dialect::firstRows(lager.dialect(),
                               QStringLiteral("SELECT ARTIKELNUMMER FROM Stammdaten WHERE ") +
                                   db::dialect::upper(lager.dialect(), QStringLiteral("ERFORD_LAGERORTTYP")) +
                                   QStringLiteral(" LIKE UPPER(:P1) ESCAPE '!'"),
                               1));
    q.bind(QStringLiteral("P1"), pattern + QLatin1Char('%'));
    q.exec();
    return q.next();
}

LookupDeletion deleteLookupEntry(const db::Connection& connection, const LookupTable& table,
                                 const QString& entry) {
    // The check runs before the retried transaction and outside it.
    if (table.isLocationTypes() && locationTypeRequired(connection, entry))
        return LookupDeletion::StillRequired;
    const QString step = QStringLiteral("Fehler beim Löschen des Nachschlagebegriffs");
    db::withRetry([&] {
        db::Transaction t(connection, step);
        db::Query q(connection, step);
        QString sql = QStringLiteral("DELETE FROM ") + table.table + QStringLiteral(" WHERE ") +
                      table.keyColumn + QStringLiteral(" = :P1");
        // For remark tables, the same text stored under other field codes is kept.
        if (table.isRemarks())
            sql += QStringLiteral(" AND WELCHES_FELD = :P2");
        q.prepare(sql);
        q.bind(QStringLiteral("P1"), entry);
        if (table.isRemarks())
            q.bind(QStringLiteral("P2"), table.fieldCode);
        q.exec();
        t.commit();
    });
    return LookupDeletion::Deleted;
}

// If saveLayout throws, markLayoutsReset is not reached and the session stays unmarked.
void resetLayouts(app::Session& session) {
    saveLayout(session.privat(), kLayoutsClear, {});
    session.markLayoutsReset();
}

} // namespace tolvex::articles
