#pragma once

#include "query.h"
#include "schema.h"

#include <QStringList>
#include <QVariantList>

#include <memory>

namespace tolvex::db {

// Loading many rows fast: prepared statements that insert many rows at once, transactions of
// thousands of rows, secondary indexes off while loading, and the engine's safety nets that
// slow a load down switched off for its duration. Every failure throws DbError with the step
// given at construction.

// One prepared statement per table that inserts many rows at once (MySQL: a multi-row INSERT;
// Firebird server: an EXECUTE BLOCK of single INSERTs; embedded Firebird: one row per
// statement, as it has no round trips to save), executed again and again. Values are always
// bound; only the schema's table and column names go into the text.
class BulkInserter {
public:
    BulkInserter(const Connection& conn, DatabaseKind kind, const QString& table, const QStringList& columns,
                 QString step);
    ~BulkInserter();
    BulkInserter(const BulkInserter&) = delete;
    BulkInserter& operator=(const BulkInserter&) = delete;

    // Appends one row, the values in the order of the columns; writes when a statement is full.
    void add(const QVariantList& values);
    // Writes the rows not written yet.
    void flush();

    qint64 written() const { return m_written + m_pending; }
    int rowsPerStatement() const { return m_rowsPerStatement; }

private:
    Query& statementFor(int rows);
    QString sql(int rows) const;

    const Connection& m_conn;
    QString m_step;
    QString m_table;
    QStringList m_columns;
    QList<ColumnDef> m_defs;
    int m_rowsPerStatement = 1;
    int m_pending = 0;
    qint64 m_written = 0;
    QVariantList m_buffer;
    std::unique_ptr<Query> m_full;
    std::unique_ptr<Query> m_tail;
};

// A long load in transactions of a given number of rows each.
class BatchedTransactions {
public:
    BatchedTransactions(const Connection& conn, int rowsPerCommit, QString step);
    void begin();
    // Counts written rows; commits and starts the next transaction when enough are together.
    void count(int rows = 1);
    void commit();

private:
    const Connection& m_conn;
    QString m_step;
    int m_every;
    int m_rows = 0;
    std::unique_ptr<Transaction> m_tx;
};

// The secondary indexes of some tables (not those of keys and unique constraints) switched
// off while loading and built again afterwards, which is much faster than row by row
// (Firebird: made inactive and active again; MySQL: dropped and created again from the
// catalogue's description). After a failure the destructor brings them back.
class IndexSwitch {
public:
    IndexSwitch(const Connection& conn, DatabaseKind kind, const QStringList& tables, QString step);
    ~IndexSwitch();
    IndexSwitch(const IndexSwitch&) = delete;
    IndexSwitch& operator=(const IndexSwitch&) = delete;

    void switchOff();
    // Builds the indexes again and refreshes the optimizer's statistics of the tables.
    void restore();

private:
    struct Off {
        QString table;
        QString name;
        QStringList columns; // MySQL: the column list to create it again
    };
    void switchOffMySql();
    void restoreMySql(const QList<Off>& off);

    const Connection& m_conn;
    DatabaseKind m_kind;
    QStringList m_tables;
    QString m_step;
    QList<Off> m_off;
};

// Per-row checks of the session that a load of consistent rows can do without (MySQL:
// unique and foreign-key checks). Returns true when something was switched off.
bool switchOffLoadChecks(const Connection& conn, const QString& step);
void switchOnLoadChecks(const Connection& conn, const QString& step);

// Writing without waiting for the disk at every page, for the duration of a load (Firebird:
// the database's forced writes; with them on a load of millions of rows takes hours). Other
// engines have nothing to switch. After a failure the destructor switches them back on.
class SyncWritesOff {
public:
    SyncWritesOff(const Connection& conn, QString step);
    ~SyncWritesOff();
    SyncWritesOff(const SyncWritesOff&) = delete;
    SyncWritesOff& operator=(const SyncWritesOff&) = delete;

    // Switches them off; true when they were on.
    bool switchOff();
    // Switches them on again when switchOff() switched them off; true when it did.
    bool restore();

private:
    const Connection& m_conn;
    QString m_step;
    bool m_off = false;
};

} // namespace tolvex::db
