#pragma once

#include "dberror.h"

#include <QLoggingCategory>
#include <QVariantList>

class QSqlError;

namespace tolvex::db {

// The database layer's log ("tolvex.db"): every failed statement and connection attempt as a
// warning, the values bound to a failed statement at debug level only. Passwords never.
Q_DECLARE_LOGGING_CATEGORY(lcDb)

// The DbError of a statement that failed (step, database text, kind, native code, statement
// text), logged with the driver's own text; `bound` goes to the log at debug level only.
DbError statementFailure(const QString& step, const QString& sql, const QSqlError& error, Dialect dialect,
                         const QVariantList& bound = {});

// Logs a DbError made elsewhere (for example a statement that hit another number of rows than
// it had to, or a failed commit), with the driver's text when there is one.
void logFailure(const DbError& error, const QString& driverText = {});

// Logs a failure that the caller handles by going on without the result (for example a
// choice list left short, a counter not advanced); `handling` says what happens instead.
// The failed statement itself is in the log already.
void logHandled(const DbError& error, const char* handling);

} // namespace tolvex::db
