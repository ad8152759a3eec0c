/*
 * Builds the SQL text that differs between Firebird and MySQL/MariaDB. Each function takes the
 * dialect and returns either a fragment or a whole statement, which the caller splices into its
 * own text or runs. The functions keep no state and may be called in any order. Where both engines
 * accept the same syntax, the dialect argument is ignored.
 */
#include "dialect.h"

namespace tolvex::db::dialect {

QString lockRows(Dialect d) {
    return d == Dialect::Firebird ? QStringLiteral(" WITH LOCK") : QStringLiteral(" FOR UPDATE");
}

// On Firebird the trimmed text is cut after its first six characters, so it must begin with
// "SELECT": "SELECT a FROM t" with n = 5 gives "SELECT FIRST 5 a FROM t". On MySQL the limit goes
// at the end: "SELECT a FROM t LIMIT 5".
QString firstRows(Dialect d, const QString& select, int n) {
    const QString count = QString::number(n);
    if (d == Dialect::Firebird) {
        QString s = select.trimmed();
        // "SELECT ..." -> "SELECT FIRST n ..."
        return s.left(6) + QStringLiteral(" FIRST ") + count + s.mid(6);
    }
    return select.trimmed() + QStringLiteral(" LIMIT ") + count;
}

QString upper(Dialect, const QString& expression) {
    return QStringLiteral("UPPER(") + expression + QLatin1Char(')');
}

QString castToText(Dialect d, const QString& expression) {
    // MySQL casts to CHAR only; Firebird wants a VARCHAR.
    return QStringLiteral("CAST(") + expression +
           (d == Dialect::Firebird ? QStringLiteral(" AS VARCHAR(40))") : QStringLiteral(" AS CHAR(40))"));
}

QString straightJoinSelect(Dialect d) {
    return d == Dialect::MySql ? QStringLiteral("SELECT STRAIGHT_JOIN ") : QStringLiteral("SELECT ");
}

QString sortAfterRestriction(Dialect d, const QString& table) {
    return d == Dialect::MySql ? table + QStringLiteral(" USE INDEX FOR ORDER BY ()") : table;
}

QString groupWithoutIndex(Dialect d, const QString& table) {
    return d == Dialect::MySql ? table + QStringLiteral(" USE INDEX FOR GROUP BY ()") : table;
}

QStringList groupingMemory(Dialect d, bool large) {
    if (d == Dialect::Firebird)
        return {};
    // Setting the values back to DEFAULT when not `large` keeps a raised limit from staying on the
    // session for later statements.
    if (large)
        return {QStringLiteral("SET SESSION tmp_table_size = 536870912, max_heap_table_size = 536870912")};
    return {QStringLiteral("SET SESSION tmp_table_size = DEFAULT, max_heap_table_size = DEFAULT")};
}

QString savepoint(Dialect, const QString& name) {
    return QStringLiteral("SAVEPOINT ") + name;
}

QString rollbackToSavepoint(Dialect, const QString& name) {
    return QStringLiteral("ROLLBACK TO SAVEPOINT ") + name;
}

QString releaseSavepoint(Dialect, const QString& name) {
    return QStringLiteral("RELEASE SAVEPOINT ") + name;
}

bool keepsCursorOpen(Dialect d) {
    return d == Dialect::Firebird;
}

// The two names are put after colons in each engine's order. Names "n" (count) and "o" (offset)
// give "... OFFSET :o ROWS FETCH NEXT :n ROWS ONLY" on Firebird and "... LIMIT :n OFFSET :o" on
// MySQL.
QString pageOf(Dialect d, const QString& select, const QString& countParameter,
               const QString& offsetParameter) {
    if (d == Dialect::Firebird)
        return select + QStringLiteral(" OFFSET :%1 ROWS FETCH NEXT :%2 ROWS ONLY")
                            .arg(offsetParameter, countParameter);
    return select + QStringLiteral(" LIMIT :%1 OFFSET :%2").arg(countParameter, offsetParameter);
}

QStringList beginReadSnapshot(Dialect d) {
    if (d == Dialect::Firebird)
        return {};
    // SET TRANSACTION applies only to the next transaction, so it must run before START
    // TRANSACTION.
    return {QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"),
            QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY")};
}

// An empty text on Firebird, where no snapshot was started and so there is nothing to run.
QString commitReadSnapshot(Dialect d) {
    return d == Dialect::Firebird ? QString() : QStringLiteral("COMMIT");
}

QString rollbackReadSnapshot(Dialect d) {
    return d == Dialect::Firebird ? QString() : QStringLiteral("ROLLBACK");
}

} // namespace tolvex::db::dialect
