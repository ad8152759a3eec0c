#pragma once

#include "db/connection.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace tolvex::articles {

// One key column of UDatensatzLoeschen: its name, its type letter ("S" text, "I" integer,
// "F" floating point) and the value.
struct KeyValue {
    QString column;
    QChar type;
    QVariant value;
};

// UDatensatzLoeschen: deletes the rows of `table` that match one to three key columns, inside
// the caller's open transaction. Table and key columns must be on the fixed list of the
// tables whose rows are deleted by key; anything else, a wrong number of keys or a bad type
// letter is refused (DbError of kind Refused) before a statement runs. Returns the number of
// rows deleted. Throws DbError with `step`.
int deleteRows(const db::Connection& connection, const QString& table, const QList<KeyValue>& keys,
               const QString& step);

// The same in a transaction of its own; false (rolled back) on any failure, with the failure's
// text in `error` when given.
bool deleteRowsCommitted(const db::Connection& connection, const QString& table, const QList<KeyValue>& keys,
                         QString* error = nullptr);

} // namespace tolvex::articles
