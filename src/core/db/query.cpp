#include "query.h"

#include <QRegularExpression>

#include "log.h"

#include <QDate>
#include <QDateTime>
#include <QThread>
#include <algorithm>

namespace tolvex::db {

bool isPlainIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]{0,63}$"));
    return re.match(name).hasMatch();
}

bool fitsLatin1(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

Query::Query(const Connection& connection, QString step)
    : m_connection(&connection), m_step(std::move(step)), m_query(connection.database()) {}

Query& Query::prepare(const QString& sql) {
    m_sql = sql;
    if (!m_query.prepare(sql))
        fail(m_query.lastError());
    return *this;
}

Query& Query::bind(const QString& name, const QVariant& value) {
    if (value.typeId() == QMetaType::QString && !fitsLatin1(value.toString())) {
        throw DbError(
            m_step,
            QStringLiteral("Der Text \"%1\" enthält Zeichen, die die Datenbank nicht speichern kann.")
                .arg(value.toString()),
            ErrorKind::Refused, {}, m_sql);
    }
    m_query.bindValue(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
    return *this;
}

namespace {

// The failure of a statement or commit in a transaction the server has already rolled back.
DbError abortedTransaction(const QString& step, const QString& sql) {
    DbError e(step,
              QStringLiteral("Die Transaktion wurde von der Datenbank wegen eines Konflikts zurückgesetzt."),
              ErrorKind::Deadlock, {}, sql);
    logFailure(e);
    return e;
}

} // namespace

Query& Query::exec() {
    if (m_connection->isTransactionAborted())
        throw abortedTransaction(m_step, m_sql);
    if (!m_query.exec())
        fail(m_query.lastError());
    return *this;
}

Query& Query::exec(const QString& sql) {
    prepare(sql);
    return exec();
}

Query& Query::expectOneRow() {
    const int n = m_query.numRowsAffected();
    if (n != 1) {
        DbError e(m_step,
                  QStringLiteral("Erwartet wurde genau ein geänderter Datensatz, betroffen waren %1.").arg(n),
                  ErrorKind::NoRow, {}, m_sql);
        logFailure(e);
        throw e;
    }
    return *this;
}

QString Query::text(const QString& column) const {
    return m_query.value(column).toString();
}

double Query::number(const QString& column) const {
    return m_query.value(column).toDouble();
}

int Query::integer(const QString& column) const {
    return m_query.value(column).toInt();
}

QDate Query::date(const QString& column) const {
    const QVariant v = m_query.value(column);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

bool Query::next() {
    if (m_query.next())
        return true;
    // exec() clears the last error, so an error here is the fetch's own.
    if (m_query.lastError().isValid())
        fail(m_query.lastError());
    return false;
}

QVariant Query::scalar(const QVariant& fallback) {
    if (!m_query.isActive())
        exec();
    if (next())
        return m_query.value(0);
    return fallback;
}

void Query::fail(const QSqlError& error) const {
    // QtSql refuses a statement on a closed connection without an error of its own.
    if (error.type() == QSqlError::NoError && !m_connection->isOpen()) {
        const QSqlError closed(QStringLiteral("Keine Verbindung zur Datenbank"), {},
                               QSqlError::ConnectionError);
        m_connection->markLost();
        throw statementFailure(m_step, m_sql, closed, m_connection->dialect());
    }
    const DbError e = statementFailure(m_step, m_sql, error, m_connection->dialect(),
                                       m_secret ? QVariantList() : m_query.boundValues());
    if (e.isConnectionLost())
        m_connection->markLost();
    else if (e.kind() == ErrorKind::Deadlock && m_connection->dialect() == Dialect::MySql)
        m_connection->markTransactionAborted();
    throw e;
}

namespace {

// A failed start or end of a transaction: there is no statement text.
DbError transactionFailure(const QString& step, const QSqlError& e, Dialect dialect) {
    const ErrorKind kind = classify(e, dialect);
    DbError error(step, failureText(kind, e.text()), kind, e.nativeErrorCode());
    logFailure(error, e.driverText());
    return error;
}

// Why a transaction did not begin. A handle that is not open (connecting again failed) has no
// error of its own from the driver: it is a lost connection.
QSqlError beginError(const QSqlDatabase& db) {
    if (!db.isOpen())
        return QSqlError(QStringLiteral("Keine Verbindung zur Datenbank"), {}, QSqlError::ConnectionError);
    return db.lastError();
}

} // namespace

Transaction::Transaction(const Connection& connection, QString step)
    : m_connection(&connection), m_db(connection.database()), m_step(std::move(step)),
      m_dialect(connection.dialect()) {
    if (!m_db.transaction()) {
        QSqlError e = beginError(m_db);
        bool begun = false;
        if (classify(e, m_dialect) == ErrorKind::ConnectionLost) {
            // Found lost at the start: nothing of this transaction has happened, so connect again
            // (the next server of a list when this one is gone) and begin once more.
            connection.markLost();
            m_db = connection.database();
            begun = m_db.transaction();
            if (!begun)
                e = beginError(m_db);
        }
        if (!begun) {
            const DbError error = transactionFailure(m_step, e, m_dialect);
            if (error.isConnectionLost())
                connection.markLost();
            throw error;
        }
    }
    m_active = true;
    connection.transactionBegins();
}

Transaction::~Transaction() {
    if (m_active) {
        m_db.rollback();
        end();
    }
}

void Transaction::end() {
    m_active = false;
    m_connection->transactionEnds();
}

void Transaction::commit() {
    if (!m_active)
        return;
    const bool aborted = m_connection->isTransactionAborted();
    end();
    if (aborted) {
        m_db.rollback();
        throw abortedTransaction(QStringLiteral("Fehler beim Abschließen der Transaktion"), {});
    }
    if (!m_db.commit()) {
        const QSqlError e = m_db.lastError();
        m_db.rollback();
        DbError error =
            transactionFailure(QStringLiteral("Fehler beim Abschließen der Transaktion"), e, m_dialect);
        if (error.isConnectionLost()) {
            // The server may have stored the work before the connection broke, or not: the
            // caller is told so, and nothing repeats it.
            m_connection->markLost();
            const QString step =
                failureTexts().outcomeUnknown.isEmpty() ? error.step() : failureTexts().outcomeUnknown;
            error = DbError(step, e.text(), ErrorKind::ConnectionLost, e.nativeErrorCode());
            error.setOutcomeUnknown();
        }
        throw error;
    }
}

void Transaction::rollback() {
    if (!m_active)
        return;
    end();
    m_db.rollback();
}

namespace detail {
void pauseBeforeRetry(int attempt) {
    // 20, 40, 80, ... ms with a little jitter so that competing workstations spread out.
    const int base = 20 << std::min(attempt - 1, 4);
    QThread::msleep(base + (QDateTime::currentMSecsSinceEpoch() % 17));
}
} // namespace detail

} // namespace tolvex::db
