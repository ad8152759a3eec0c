#pragma once

#include "dberror.h"

#include <QString>

namespace tolvex::db::dialect {

// " WITH LOCK" (Firebird) / " FOR UPDATE" (MySQL), appended to a SELECT that locks its rows.
QString lockRows(Dialect d);
// "SELECT FIRST n ..." vs "... LIMIT n": wraps a plain "SELECT ..." text.
QString firstRows(Dialect d, const QString& select, int n);
// ORDER BY term that puts NULLs first in ascending order on both engines.
QString ascNullsFirst(Dialect d, const QString& column);
// ORDER BY term that puts NULLs last in descending order on both engines.
QString descNullsLast(Dialect d, const QString& column);
// Expression for the upper-cased value of a column (for case-insensitive search).
QString upper(Dialect d, const QString& expression);

} // namespace tolvex::db::dialect
