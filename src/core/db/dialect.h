#pragma once

#include "dberror.h"

#include <QString>
#include <QStringList>

namespace tolvex::db::dialect {

// " WITH LOCK" (Firebird) / " FOR UPDATE" (MySQL), appended to a SELECT that locks its rows.
QString lockRows(Dialect d);
// "SELECT FIRST n ..." vs "... LIMIT n": wraps a plain "SELECT ..." text.
QString firstRows(Dialect d, const QString& select, int n);
// Expression for the upper-cased value of a column (for case-insensitive search).
QString upper(Dialect d, const QString& expression);
// A number or date column as text of up to 40 characters, for a LIKE over its digits.
QString castToText(Dialect d, const QString& expression);

// The select keyword of a join that must be read in the order written (the first table
// drives): MariaDB's "SELECT STRAIGHT_JOIN "; Firebird follows an outer join's order anyway.
QString straightJoinSelect(Dialect d);

// The table of a FROM clause read through the index of its restriction and then sorted, never
// in the order of an index that serves only the ORDER BY: MariaDB's "T USE INDEX FOR ORDER BY ()".
// For a restriction that keeps a small part of a large table (one month of a journal): walking an
// article index in order and fetching every row to test the date costs seconds there once the
// table outgrows the buffer pool. Firebird chooses the restriction's index by itself.
QString sortAfterRestriction(Dialect d, const QString& table);

// The table of a FROM clause grouped by reading it whole, never by walking an index in the order
// of the GROUP BY: MariaDB's "T USE INDEX FOR GROUP BY ()". Grouping a journal by article through
// the article index fetches every row from there, one random read per row once the table outgrows
// the buffer pool (minutes at millions of rows). Firebird reads and sorts by itself.
QString groupWithoutIndex(Dialect d, const QString& table);

// Session settings for groupings over whole journals (`large`), and back to the server's
// defaults. MariaDB groups in a temporary table that leaves memory for a file at 16 MB; hundreds
// of thousands of groups then cost minutes. Empty on Firebird, which sorts.
QStringList groupingMemory(Dialect d, bool large);

// Statements of a named savepoint inside an open transaction (the same text on both engines).
QString savepoint(Dialect d, const QString& name);
QString rollbackToSavepoint(Dialect d, const QString& name);
QString releaseSavepoint(Dialect d, const QString& name);

// Paging of a long result: true when a forward-only cursor may stay open between pages
// (Firebird fetches from the server as the rows are read); false when the client would read
// the whole result at once (MySQL), so each page is a statement of its own (pageOf()).
bool keepsCursorOpen(Dialect d);
// The page of `select` of at most :<countParameter> rows after :<offsetParameter> rows.
QString pageOf(Dialect d, const QString& select, const QString& countParameter,
               const QString& offsetParameter);

// One read-only snapshot over several statements without locks: the statements that start
// it, and the ones that end it. Empty on Firebird, whose driver reads every SELECT outside an
// explicit transaction in its own read-only transaction.
QStringList beginReadSnapshot(Dialect d);
QString commitReadSnapshot(Dialect d);
QString rollbackReadSnapshot(Dialect d);

} // namespace tolvex::db::dialect
