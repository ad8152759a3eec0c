#include "dberror.h"

#include <QStringList>

namespace tolvex::db {

DbError::DbError(QString step, QString databaseText, ErrorKind kind, QString nativeCode, QString sql)
    : std::runtime_error((step + QLatin1Char('\n') + databaseText).toStdString()), m_step(std::move(step)),
      m_databaseText(std::move(databaseText)), m_kind(kind), m_nativeCode(std::move(nativeCode)),
      m_sql(std::move(sql)) {}

bool DbError::isTransient() const {
    return m_kind == ErrorKind::UpdateConflict || m_kind == ErrorKind::LockTimeout ||
           m_kind == ErrorKind::Deadlock;
}

QString DbError::message() const {
    if (m_databaseText.isEmpty())
        return m_step;
    if (m_step.isEmpty())
        return m_databaseText;
    return m_step + QLatin1Char('\r') + m_databaseText;
}

QString DbError::detail() const {
    const QString c = cause();
    return c.isEmpty() ? message() : message() + QLatin1Char('\r') + c;
}

QString DbError::cause() const {
    QStringList lines;
    if (!m_nativeCode.isEmpty())
        lines << QStringLiteral("Fehlercode: ") + m_nativeCode;
    if (!m_sql.isEmpty())
        lines << QStringLiteral("Anweisung: ") + m_sql;
    return lines.join(QLatin1Char('\r'));
}

namespace {

FailureTexts& texts() {
    static FailureTexts t;
    return t;
}

bool hasCode(const QStringList& codes, std::initializer_list<const char*> wanted) {
    for (const char* w : wanted)
        if (codes.contains(QLatin1String(w)))
            return true;
    return false;
}

} // namespace

void setFailureTexts(FailureTexts t) {
    texts() = std::move(t);
}

const FailureTexts& failureTexts() {
    return texts();
}

QString failureText(ErrorKind kind, const QString& databaseText) {
    if (kind != ErrorKind::ConnectionLost || texts().connectionLost.isEmpty())
        return databaseText;
    return texts().connectionLost + QLatin1Char('\r') + databaseText;
}

ErrorKind classify(const QSqlError& error, Dialect dialect) {
    if (error.type() == QSqlError::NoError)
        return ErrorKind::Other;
    const QStringList codes = error.nativeErrorCode().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (dialect == Dialect::MySql) {
        if (hasCode(codes, {"1062", "1586"}))
            return ErrorKind::UniqueViolation;
        if (hasCode(codes, {"1213"}))
            return ErrorKind::Deadlock;
        if (hasCode(codes, {"1205"}))
            return ErrorKind::LockTimeout;
        // Client: server gone, lost during a statement, cannot connect; server: the connection was
        // killed, the server shuts down. A Galera node that left the cluster (or has not caught up)
        // refuses statements with 1047 and its commit with 1180: the workstation goes to the next
        // node, and a commit refused so is of unknown outcome like a commit whose connection broke.
        if (hasCode(codes, {"2006", "2013", "2002", "2003", "2055", "1927", "1053", "1047", "1180"}))
            return ErrorKind::ConnectionLost;
        if (error.type() == QSqlError::ConnectionError)
            return ErrorKind::ConnectionLost;
        return ErrorKind::Other;
    }
    // Firebird status-vector codes.
    if (hasCode(codes, {"tolvex:latin1"}))
        return ErrorKind::Refused;
    if (hasCode(codes, {"335544665", "335544349"}))
        return ErrorKind::UniqueViolation;
    if (hasCode(codes, {"335544510"}))
        return ErrorKind::LockTimeout;
    if (hasCode(codes, {"335544451", "335544878"}))
        return ErrorKind::UpdateConflict;
    if (hasCode(codes, {"335544336"}))
        return ErrorKind::Deadlock;
    if (hasCode(codes, {"335544721", "335544726", "335544741", "335544856", "335544648"}))
        return ErrorKind::ConnectionLost;
    // the driver's own report of a connection that is gone (no status vector)
    if (error.type() == QSqlError::ConnectionError)
        return ErrorKind::ConnectionLost;
    return ErrorKind::Other;
}

} // namespace tolvex::db
