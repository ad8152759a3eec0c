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

Query& Query::exec() {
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
        throw statementFailure(m_step, m_sql, closed, m_connection->dialect());
    }
    throw statementFailure(m_step, m_sql, error, m_connection->dialect(),
                           m_secret ? QVariantList() : m_query.boundValues());
}

namespace {

// A failed start or end of a transaction: there is no statement text.
DbError transactionFailure(const QString& step, const QSqlError& e, Dialect dialect) {
    DbError error(step, e.text(), classify(e, dialect), e.nativeErrorCode());
    logFailure(error, e.driverText());
    return error;
}

} // namespace

Transaction::Transaction(const Connection& connection, QString step)
    : m_db(connection.database()), m_step(std::move(step)), m_dialect(connection.dialect()) {
    if (!m_db.transaction())
        throw transactionFailure(m_step, m_db.lastError(), m_dialect);
    m_active = true;
}

Transaction::~Transaction() {
    if (m_active)
        m_db.rollback();
}

void Transaction::commit() {
    if (!m_active)
        return;
    m_active = false;
    if (!m_db.commit()) {
        const QSqlError e = m_db.lastError();
        m_db.rollback();
        throw transactionFailure(QStringLiteral("Fehler beim Abschließen der Transaktion"), e, m_dialect);
    }
}

void Transaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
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
