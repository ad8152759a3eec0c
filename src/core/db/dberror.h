#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

namespace tolvex::db {

enum class Dialect { Firebird, MySql };

// What went wrong, as far as callers need to tell apart.
enum class ErrorKind {
    Other,
    UniqueViolation, // duplicate key
    UpdateConflict,  // Firebird: update conflicts with concurrent update
    LockTimeout,     // lock wait timeout
    Deadlock,
    ConnectionLost,
    Refused, // refused by the program before the statement ran (bad text, bad identifier, ...)
    NoRow,   // an UPDATE/DELETE that had to hit exactly one row did not
};

// A failure of one step of a database operation: the step's German text (for example
// "Fehler beim Buchen der Stammdaten"), the database's own text and code, and the text of the
// statement that failed (empty where the failure was no statement, for example a connect).
class DbError : public std::runtime_error {
public:
    DbError(QString step, QString databaseText, ErrorKind kind = ErrorKind::Other, QString nativeCode = {},
            QString sql = {});

    const QString& step() const { return m_step; }
    const QString& databaseText() const { return m_databaseText; }
    ErrorKind kind() const { return m_kind; }
    const QString& nativeCode() const { return m_nativeCode; }
    const QString& sql() const { return m_sql; }
    // True for the kinds a whole transaction may be retried on.
    bool isTransient() const;
    // True when the connection to the database is gone (the input was not at fault).
    bool isConnectionLost() const { return m_kind == ErrorKind::ConnectionLost; }
    // True when the connection was lost while committing: the work may or may not be stored, and
    // repeating it could do it twice. Never retried.
    bool isOutcomeUnknown() const { return m_outcomeUnknown; }
    void setOutcomeUnknown() { m_outcomeUnknown = true; }
    // Step text and database text, one per line.
    QString message() const;
    // What message() leaves out: the native code and the statement, one per line ("\r" as line
    // break, as message() writes it); empty when there is neither.
    QString cause() const;
    // Everything about the failure for a "Details" view: message() followed by cause().
    QString detail() const;

private:
    QString m_step;
    QString m_databaseText;
    ErrorKind m_kind;
    QString m_nativeCode;
    QString m_sql;
    bool m_outcomeUnknown = false;
};

// The catalogue's texts that the database layer puts into its failures. The application sets
// them once (the catalogue lives above this layer); until then the failures carry the
// database's text alone.
struct FailureTexts {
    QString connectionLost; // a statement or transaction step found the connection gone
    QString outcomeUnknown; // the step text of a commit whose connection was lost
};
void setFailureTexts(FailureTexts texts);
const FailureTexts& failureTexts();
// The database's text of a failure of `kind`: a lost connection's German words in front of it.
QString failureText(ErrorKind kind, const QString& databaseText);

// Classifies an error of a driver. Firebird errors carry the status-vector codes in
// nativeErrorCode() (decimal, blank-separated), MySQL errors the server's error number.
ErrorKind classify(const QSqlError& error, Dialect dialect);

} // namespace tolvex::db
