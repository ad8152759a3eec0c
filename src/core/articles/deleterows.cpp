/*
 * Deletes rows of a table on a fixed list by one to three typed key columns, and offers the same
 * inside a transaction of its own. deleteRows finds the table on the list, checks each key column
 * against that table's allowed columns and converts each value by its type letter, refusing any
 * mismatch before a statement is prepared. Only names taken from the list reach the statement
 * text, and values are bound as :P1 to :P3. deleteRowsCommitted runs deleteRows inside a
 * transaction passed to db::withRetry and turns a DbError into false plus the database's text.
 */
#include "deleterows.h"

#include "db/query.h"
#include "settings/messages.h"

#include <QStringList>
#include <algorithm>

namespace tolvex::articles {

namespace {

struct AllowedTable {
    QString table;
    QStringList columns;
};

// Tables whose rows are deleted by key, and the columns that may serve as keys.
const QList<AllowedTable>& allowedTables() {
    // Built on the first call and shared by every later call.
    static const QList<AllowedTable> tables = {
        {QStringLiteral("Lagerorte"),
         {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LAGER"), QStringLiteral("LAGERORT")}},
        {QStringLiteral("ZugLiefer"),
         {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LIEFERANTENNUMMER"), QStringLiteral("NAME1")}},
        {QStringLiteral("Eingang"), {QStringLiteral("ARTIKELNUMMER")}},
        {QStringLiteral("Ausgang"), {QStringLiteral("ARTIKELNUMMER")}},
        {QStringLiteral("Umbuch"), {QStringLiteral("ARTIKELNUMMER")}},
        {QStringLiteral("Quikbuch"), {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LFD_NUMMER")}},
        {QStringLiteral("Bilder"), {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("BILDPFAD")}},
        {QStringLiteral("Dokumente"), {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("DOKUMENTENPFAD")}},
        {QStringLiteral("Stckliste"),
         {QStringLiteral("FERTIGTEIL_ARTNUMMER"), QStringLiteral("KOMP_ARTNUMMER")}},
        {QStringLiteral("Lieferanten"), {QStringLiteral("LIEFERANTENNUMMER")}},
    };
    return tables;
}

// Kind Refused lets callers tell a rejected request from a database failure.
[[noreturn]] void refuse(const QString& step, const QString& text) {
    throw db::DbError(step, text, db::ErrorKind::Refused);
}

QString notAllowed(const QString& name) {
    return settings::message(msgkey::NameNichtErlaubt).arg(name);
}

} // namespace

int deleteRows(const db::Connection& connection, const QString& table, const QList<KeyValue>& keys,
               const QString& step) {
    const AllowedTable* allowed = nullptr;
    // The caller's table name matches case-insensitively, but the statement uses the list's own
    // spelling (allowed->table), not the caller's text.
    for (const AllowedTable& t : allowedTables())
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            allowed = &t;
    if (!allowed)
        refuse(step, notAllowed(table));
    // An empty key list is refused, so the statement never ends in a bare WHERE.
    if (keys.isEmpty() || keys.size() > 3)
        refuse(step, settings::message(msgkey::DatensatzLoeschenFehlerhafterParameter));

    QString sql = QStringLiteral("DELETE FROM ") + allowed->table + QStringLiteral(" WHERE ");
    QVariantList values;
    for (int i = 0; i < keys.size(); ++i) {
        const KeyValue& k = keys.at(i);
        // Matched case-insensitively; *col gives the list's spelling for the statement.
        const auto col =
            std::find_if(allowed->columns.begin(), allowed->columns.end(),
                         [&](const QString& c) { return c.compare(k.column, Qt::CaseInsensitive) == 0; });
        if (col == allowed->columns.end())
            refuse(step, notAllowed(k.column));
        QVariant v;
        bool ok = true;
        // The letter is upper-cased, so "s", "i" and "f" work too. For 'I', " 42 " becomes 42 but
        // "4.2" fails; any other letter is refused.
        switch (k.type.toUpper().unicode()) {
        case 'S':
            v = k.value.toString();
            break;
        case 'I':
            v = k.value.toString().trimmed().toInt(&ok);
            break;
        case 'F':
            v = k.value.toDouble(&ok);
            break;
        default:
            ok = false;
        }
        if (!ok)
            refuse(step, settings::message(msgkey::DatensatzLoeschenFehlerhafterParameter));
        // With keys ARTIKELNUMMER and BILDPFAD on Bilder this builds "DELETE FROM Bilder WHERE
        // (ARTIKELNUMMER = :P1) and (BILDPFAD = :P2)".
        if (i > 0)
            sql += QStringLiteral(" and ");
        sql += QStringLiteral("(%1 = :P%2)").arg(*col).arg(i + 1);
        values << v;
    }
    db::Query q(connection, step);
    q.prepare(sql);
    // Parameter names follow the same index as the placeholders written above.
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral("P%1").arg(i + 1), values.at(i));
    q.exec();
    // Zero when nothing matched; that is not treated as an error.
    return q.rowsAffected();
}

bool deleteRowsCommitted(const db::Connection& connection, const QString& table, const QList<KeyValue>& keys,
                         QString* error) {
    const QString step = QStringLiteral("Fehler beim Löschen");
    try {
        // The transaction is opened inside the lambda, so each attempt gets its own. A throw from
        // deleteRows leaves before commit().
        db::withRetry([&] {
            db::Transaction t(connection, step);
            deleteRows(connection, table, keys, step);
            t.commit();
            return 0;
        });
        return true;
    } catch (const db::DbError& e) {
        if (error)
            *error = e.databaseText();
        return false;
    }
}

} // namespace tolvex::articles
