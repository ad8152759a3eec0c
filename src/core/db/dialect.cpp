#include "dialect.h"

namespace tolvex::db::dialect {

QString lockRows(Dialect d) {
    return d == Dialect::Firebird ? QStringLiteral(" WITH LOCK") : QStringLiteral(" FOR UPDATE");
}

QString firstRows(Dialect d, const QString& select, int n) {
    const QString count = QString::number(n);
    if (d == Dialect::Firebird) {
        QString s = select.trimmed();
        // "SELECT ..." -> "SELECT FIRST n ..."
        return s.left(6) + QStringLiteral(" FIRST ") + count + s.mid(6);
    }
    return select.trimmed() + QStringLiteral(" LIMIT ") + count;
}

QString ascNullsFirst(Dialect d, const QString& column) {
    // MySQL sorts NULLs first in ascending order already and rejects "NULLS FIRST".
    return d == Dialect::Firebird ? column + QStringLiteral(" ASC NULLS FIRST")
                                  : column + QStringLiteral(" ASC");
}

QString descNullsLast(Dialect d, const QString& column) {
    return d == Dialect::Firebird ? column + QStringLiteral(" DESC NULLS LAST")
                                  : column + QStringLiteral(" DESC");
}

QString upper(Dialect, const QString& expression) {
    return QStringLiteral("UPPER(") + expression + QLatin1Char(')');
}

} // namespace tolvex::db::dialect
