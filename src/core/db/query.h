#pragma once

#include "connection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace tolvex::db {

// Whether a text can be stored: texts go to the database as Latin-1, and a bound text with
// other characters is refused before the statement runs.
bool fitsLatin1(const QString& s);
// A name that may stand in statement text unquoted (table, column, index, database): letters,
// digits, "_" and "$", starting with a letter or "_", at most 64 characters. Names that do not pass
// are refused before they reach any statement.
bool isPlainIdentifier(const QString& name);

// A statement with named parameters (":P1", ":ARTIKELNUMMER"), bound by name.
// Every failure throws DbError carrying the step text given at construction.
//
//   Query q(conn, "Fehler beim Buchen der Stammdaten");
//   q.prepare("UPDATE Stammdaten SET LAGERBESTAND = :P1 WHERE ARTIKELNUMMER = :P2");
//   q.bind("P1", 5.0).bind("P2", nr).exec().expectOneRow();
class Query {
public:
    Query(const Connection& connection, QString step);

    Query& prepare(const QString& sql);
    Query& bind(const QString& name, const QVariant& value);
    Query& exec();
    // prepare + exec in one call, for statements without parameters.
    Query& exec(const QString& sql);
    // For statements that must hit exactly one row (UPDATE/DELETE): throws NoRow otherwise.
    Query& expectOneRow();
    // The bound values are secrets (passwords, their hashes): a failure never logs them, not
    // even at debug level.
    Query& secret() {
        m_secret = true;
        return *this;
    }

    // The next row; false after the last one. A row that cannot be read (a lock conflict, a lost
    // connection) is never the end of the rows: it throws the classified DbError.
    bool next();
    QVariant value(const QString& column) const { return m_query.value(column); }
    QVariant value(int index) const { return m_query.value(index); }
    // Empty columns read as empty text / 0, as the program expects.
    QString text(const QString& column) const;
    double number(const QString& column) const;
    int integer(const QString& column) const;
    QDate date(const QString& column) const;
    QSqlRecord record() const { return m_query.record(); }
    int rowsAffected() const { return m_query.numRowsAffected(); }
    void setForwardOnly(bool on) { m_query.setForwardOnly(on); }
    QSqlQuery& raw() { return m_query; }
    const Connection& connection() const { return *m_connection; }

    // Reads the single value of the first row, or `fallback` when there is no row.
    QVariant scalar(const QVariant& fallback = {});

private:
    [[noreturn]] void fail(const QSqlError& error) const;

    const Connection* m_connection;
    QString m_step;
    QSqlQuery m_query;
    QString m_sql;
    bool m_secret = false;
};

// Explicit transaction; rolls back in the destructor unless committed.
//
// A connection found lost is connected again before the transaction begins, and so is one whose
// begin fails as lost (nothing of the transaction has happened yet). A commit whose connection is
// lost throws a DbError with isOutcomeUnknown(): the work may be stored or not, and is never
// repeated by withRetry.
class Transaction {
public:
    explicit Transaction(const Connection& connection,
                         QString step = QStringLiteral("Fehler beim Starten der Transaktion"));
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();
    void rollback();
    bool isActive() const { return m_active; }

private:
    void end();

    const Connection* m_connection;
    QSqlDatabase m_db;
    QString m_step;
    Dialect m_dialect;
    bool m_active = false;
};

// Runs `work` (which opens, uses and commits its own Transaction) and repeats it on a
// transient failure (update conflict, lock timeout, deadlock — also one at the commit, as a
// Galera cluster reports a conflicting commit on another node) up to `attempts` times in all,
// with a short growing pause. The last failure is rethrown. `retries` counts the repeats.
template <class Work>
auto withRetry(Work&& work, int attempts = 5, int* retries = nullptr) -> decltype(work());

namespace detail {
void pauseBeforeRetry(int attempt);
}

template <class Work> auto withRetry(Work&& work, int attempts, int* retries) -> decltype(work()) {
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const DbError& e) {
            if (!e.isTransient() || attempt >= attempts)
                throw;
            if (retries)
                ++*retries;
            detail::pauseBeforeRetry(attempt);
        }
    }
}

} // namespace tolvex::db
