#pragma once

// Firebird-only operations of the database layer for large loads: index activation and the
// database's forced writes.

#include "db/connection.h"
#include "db/schema.h"

#include <QStringList>

namespace tolvex::db::firebird {

// Makes the schema's plain indexes of the tables inactive (the indexes of keys and unique
// constraints stay); each name is appended to *off as soon as it is inactive. Throws DbError.
void deactivateIndexes(const Connection& conn, DatabaseKind kind, const QStringList& tables,
                       const QString& step, QStringList* off);
// Makes the indexes active again (which builds them) and refreshes the selectivity of every
// index of the tables. Throws DbError.
void activateIndexes(const Connection& conn, const QStringList& names, const QStringList& tables,
                     const QString& step);

// The database's current forced-writes mode, from the monitoring table.
bool forcedWrites(const Connection& conn, const QString& step);
// Changes the mode through an attachment of its own (the DPB item the administration tools
// use); the other attachments may stay open. Throws DbError.
void setForcedWrites(const ConnectionParams& params, bool on, const QString& step);

} // namespace tolvex::db::firebird
