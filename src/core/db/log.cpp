/*
 * Builds and logs the database layer's DbError values under the category "tolvex.db".
 * statementFailure classifies a QSqlError by dialect, then logs it as a warning through
 * logFailure. logHandled records at info level that a caller went on after a failure.
 */
#include "log.h"

#include <QSqlError>

namespace tolvex::db {

Q_LOGGING_CATEGORY(lcDb, "tolvex.db")

DbError statementFailure(const QString& step, const QString& sql, const QSqlError& error, Dialect dialect,
                         const QVariantList& bound) {
    // The database's own text is preferred; the generic text is used when the driver supplies
    // none.
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    const ErrorKind kind = classify(error, dialect);
    DbError e(step, failureText(kind, text.trimmed()), kind, error.nativeErrorCode(), sql);
    logFailure(e, error.driverText());
    if (!bound.isEmpty())
        qCDebug(lcDb).noquote() << "bound values of the failed statement:" << bound;
    return e;
}

void logFailure(const DbError& e, const QString& driverText) {
    // step, statement and cause; never the bound values (they may hold personal data)
    qCWarning(lcDb).noquote().nospace()
        << "statement failed: step \"" << e.step() << "\"; sql \"" << e.sql() << "\"; database \""
        << e.databaseText() << "\"; driver \"" << driverText.trimmed() << "\"; native code \""
        << e.nativeCode() << '"';
}

void logHandled(const DbError& e, const char* handling) {
    qCInfo(lcDb).noquote().nospace() << "failure handled: step \"" << e.step() << "\"; " << handling;
}

} // namespace tolvex::db
