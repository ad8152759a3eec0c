/*
 * Speeds up loading many rows into a Firebird or MySQL table. BulkInserter collects rows and
 * writes them in batches: a multi-row INSERT on MySQL, an EXECUTE BLOCK on a Firebird server,
 * single-row INSERTs on embedded Firebird. Rows still pending are written only by flush, not by
 * the destructor. BatchedTransactions commits after a set number of counted rows and opens the
 * next transaction. IndexSwitch, the load-check switches and SyncWritesOff take indexes, MySQL's
 * unique and foreign-key checks, and Firebird's forced writes out of the way during a load and
 * bring them back; the two classes restore in their destructors when the caller has not.
 */
#include "bulkinsert.h"

#include "firebird/maintenance.h"
#include "log.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

namespace tolvex::db {

namespace {

// The types of the EXECUTE BLOCK input variables; any type not listed becomes a text blob.
QString firebirdType(const ColumnDef& c) {
    if (c.type == QLatin1String("text"))
        return QStringLiteral("VARCHAR(%1)").arg(c.width);
    if (c.type == QLatin1String("float"))
        return QStringLiteral("DOUBLE PRECISION");
    if (c.type == QLatin1String("integer"))
        return QStringLiteral("INTEGER");
    if (c.type == QLatin1String("smallint"))
        return QStringLiteral("SMALLINT");
    if (c.type == QLatin1String("bigint"))
        return QStringLiteral("BIGINT");
    if (c.type == QLatin1String("timestamp"))
        return QStringLiteral("TIMESTAMP");
    if (c.type == QLatin1String("date"))
        return QStringLiteral("DATE");
    return QStringLiteral("BLOB SUB_TYPE TEXT");
}

// Bytes one value takes in the input message of a Firebird statement (with its null flag).
int firebirdMessageBytes(const ColumnDef& c) {
    // An estimate used only to size Firebird batches; types other than text, integer and smallint
    // count as 16 bytes.
    if (c.type == QLatin1String("text"))
        return c.width + 2 + 2 + 3;
    if (c.type == QLatin1String("integer"))
        return 4 + 2 + 2;
    if (c.type == QLatin1String("smallint"))
        return 2 + 2;
    return 8 + 2 + 6;
}

// Runs `undo` in a destructor after a failure: the failure itself is already on its way, so
// one of `undo` only goes to the log.
template <class Undo> void undoAfterFailure(Undo&& undo, const char* what) {
    // Called from destructors, so a std::exception from undo is logged instead of thrown during
    // unwinding.
    try {
        undo();
    } catch (const std::exception& e) {
        qCWarning(lcDb).noquote() << what << QString::fromUtf8(e.what());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

BulkInserter::BulkInserter(const Connection& conn, DatabaseKind kind, const QString& table,
                           const QStringList& columns, QString step)
    : m_conn(conn), m_step(std::move(step)), m_table(table), m_columns(columns) {
    // The column definitions come from the built-in schema; an unknown table or column throws
    // DbError before any SQL runs.
    const TableDef* t = Schema::builtIn().table(kind, table);
    if (!t)
        throw DbError(m_step, QStringLiteral("Tabelle %1 fehlt in der Schemabeschreibung").arg(table));
    int bytes = 0;
    for (const QString& c : columns) {
        const ColumnDef* def = t->column(c);
        if (!def)
            throw DbError(m_step, QStringLiteral("Spalte %1.%2 fehlt").arg(table, c));
        m_defs.append(*def);
        bytes += firebirdMessageBytes(*def);
    }
    // Example: 10 columns on MySQL give 20000 / 10 = 2000 rows, clamped to 1000; on a Firebird
    // server a row of 600 bytes gives 60000 / 600 = 100 rows, at most 200.
    if (conn.dialect() == Dialect::MySql) {
        // well below the 65535 placeholders of one statement and max_allowed_packet
        m_rowsPerStatement = std::clamp(20000 / int(columns.size()), 1, 1000);
    } else {
        // The input message of one statement holds at most 64 KiB. The embedded engine has no
        // round trips to save and inserts row by row with less work than through a block.
        m_rowsPerStatement = conn.hasHost() ? std::clamp(60000 / std::max(bytes, 1), 1, 200) : 1;
    }
    m_buffer.reserve(m_rowsPerStatement * columns.size());
}

BulkInserter::~BulkInserter() = default;

void BulkInserter::add(const QVariantList& values) {
    // Values are stored flat, row after row, so buffer index i binds to placeholder P(i+1).
    Q_ASSERT(values.size() == m_columns.size());
    m_buffer.append(values);
    // A full batch goes out at once; a smaller last batch waits for an explicit flush.
    if (++m_pending >= m_rowsPerStatement)
        flush();
}

void BulkInserter::flush() {
    if (m_pending == 0)
        return;
    // A full batch reuses the kept statement; a short last batch gets a statement of its own size.
    Query& q = statementFor(m_pending);
    for (int i = 0; i < m_buffer.size(); ++i)
        q.raw().bindValue(i, m_buffer.at(i));
    // If exec throws, the pending rows and the buffer stay as they are and m_written is not
    // raised.
    q.exec();
    m_written += m_pending;
    m_pending = 0;
    m_buffer.clear();
}

Query& BulkInserter::statementFor(int rows) {
    // The full-size statement is prepared once and kept; every other row count prepares a new
    // statement that replaces m_tail.
    if (rows == m_rowsPerStatement && m_full)
        return *m_full;
    auto q = std::make_unique<Query>(m_conn, m_step);
    q->prepare(sql(rows));
    if (rows == m_rowsPerStatement) {
        m_full = std::move(q);
        return *m_full;
    }
    m_tail = std::move(q);
    return *m_tail;
}

QString BulkInserter::sql(int rows) const {
    const int n = int(m_columns.size());
    const QString columnList = m_columns.join(QStringLiteral(", "));
    QString s;
    // Placeholders are numbered across rows: two rows of columns A, B give "INSERT INTO T (A, B)
    // VALUES (:P1, :P2), (:P3, :P4)".
    if (m_conn.dialect() == Dialect::MySql || rows == 1) {
        s = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, columnList);
        int p = 0;
        for (int r = 0; r < rows; ++r) {
            s += r ? QStringLiteral(", (") : QStringLiteral("(");
            for (int c = 0; c < n; ++c) {
                if (c)
                    s += QStringLiteral(", ");
                s += QStringLiteral(":P%1").arg(++p);
            }
            s += QLatin1Char(')');
        }
        return s;
    }
    // EXECUTE BLOCK (V1 type = :P1, ...) AS BEGIN INSERT ... VALUES (: V1, ...); ... END
    // Inside the block the variables are written ": V1": the blank keeps QtSql from taking
    // them for parameters of the statement, Firebird reads them as the block's variables.
    QStringList decl;
    int p = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < n; ++c) {
            ++p;
            // Both %1 take p, so the third value of an integer column reads "V3 INTEGER = :P3".
            decl << QStringLiteral("V%1 %2 = :P%1").arg(p).arg(firebirdType(m_defs.at(c)));
        }
    s = QStringLiteral("EXECUTE BLOCK (") + decl.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN\n");
    p = 0;
    // Each row is one INSERT inside the block, using its variables in the same order as they were
    // declared.
    for (int r = 0; r < rows; ++r) {
        s += QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(m_table, columnList);
        for (int c = 0; c < n; ++c) {
            if (c)
                s += QStringLiteral(", ");
            s += QStringLiteral(": V%1").arg(++p);
        }
        s += QStringLiteral(");\n");
    }
    s += QStringLiteral("END");
    return s;
}

// ---------------------------------------------------------------------------------------------

BatchedTransactions::BatchedTransactions(const Connection& conn, int rowsPerCommit, QString step)
    : m_conn(conn), m_step(std::move(step)), m_every(std::max(rowsPerCommit, 1)) {}

void BatchedTransactions::begin() {
    // A new transaction is opened; begin must come before the first count, and commit after the
    // last rows.
    m_tx = std::make_unique<Transaction>(m_conn, m_step);
}

void BatchedTransactions::count(int rows) {
    m_rows += rows;
    // Example: with 5000 rows per commit, five calls of count(1000) commit and open the next
    // transaction at once.
    if (m_rows >= m_every) {
        commit();
        begin();
    }
}

void BatchedTransactions::commit() {
    // Without an open transaction this only resets the row counter.
    if (m_tx)
        m_tx->commit();
    m_tx.reset();
    m_rows = 0;
}

// ---------------------------------------------------------------------------------------------

IndexSwitch::IndexSwitch(const Connection& conn, DatabaseKind kind, const QStringList& tables, QString step)
    : m_conn(conn), m_kind(kind), m_tables(tables), m_step(std::move(step)) {}

IndexSwitch::~IndexSwitch() {
    // Whatever is still recorded as switched off is brought back here, and a failure while doing
    // so is only logged.
    if (!m_off.isEmpty())
        undoAfterFailure([this] { restore(); }, "indexes not rebuilt after a failed load:");
}

void IndexSwitch::switchOff() {
    if (m_conn.dialect() != Dialect::Firebird) {
        switchOffMySql();
        return;
    }
    // what is off already is kept, also after a failure: it comes back in the destructor
    QStringList names;
    // The guard records the names collected by deactivateIndexes even when it throws, so the
    // destructor can reactivate them; on Firebird an entry carries only the name.
    const auto keep = qScopeGuard([&] {
        for (const QString& n : names)
            m_off.append({{}, n, {}});
    });
    firebird::deactivateIndexes(m_conn, m_kind, m_tables, m_step, &names);
}

void IndexSwitch::switchOffMySql() {
    // InnoDB builds an index from sorted rows much faster than row by row; the non-unique
    // indexes are read from the catalogue, dropped and created again afterwards.
    for (const QString& table : m_tables) {
        Query q(m_conn, m_step);
        q.prepare(QStringLiteral(
            "SELECT INDEX_NAME, COLUMN_NAME, COLLATION FROM information_schema.STATISTICS "
            "WHERE TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = LOWER(:P1) AND NON_UNIQUE = 1 "
            "ORDER BY INDEX_NAME, SEQ_IN_INDEX"));
        q.bind(QStringLiteral("P1"), table).exec();
        QList<Off> found;
        while (q.next()) {
            const QString name = q.value(0).toString();
            const QString column = q.value(1).toString();
            // Names that fail isPlainIdentifier are left in place, because the names are written
            // into the ALTER TABLE text.
            if (!isPlainIdentifier(name) || !isPlainIdentifier(column))
                continue;
            // Rows come ordered by index and position, so a new name starts an entry and each
            // following row adds its column; collation "D" marks a descending column.
            if (found.isEmpty() || found.last().name != name)
                found.append({table, name, {}});
            found.last().columns << column + (q.value(2).toString() == QLatin1String("D")
                                                  ? QStringLiteral(" DESC")
                                                  : QString());
        }
        if (found.isEmpty())
            continue;
        QStringList drops;
        for (const Off& o : found)
            drops << QStringLiteral("DROP INDEX ") + o.name;
        Query d(m_conn, m_step);
        // All of a table's indexes are dropped in one ALTER TABLE; they are recorded only after it
        // succeeds.
        d.exec(QStringLiteral("ALTER TABLE %1 ").arg(table) + drops.join(QStringLiteral(", ")));
        m_off.append(found);
    }
}

void IndexSwitch::restore() {
    const QList<Off> off = m_off;
    // Cleared before restoring, so a failure here is not tried again by the destructor.
    m_off.clear();
    if (m_conn.dialect() != Dialect::Firebird) {
        restoreMySql(off);
        return;
    }
    QStringList names;
    for (const Off& o : off)
        names << o.name;
    firebird::activateIndexes(m_conn, names, m_tables, m_step);
}

void IndexSwitch::restoreMySql(const QList<Off>& off) {
    QHash<QString, QStringList> adds;
    QStringList order;
    // The ADD INDEX clauses are grouped per table in first-seen order, giving one ALTER TABLE per
    // table.
    for (const Off& o : off) {
        if (!adds.contains(o.table))
            order << o.table;
        adds[o.table]
            << QStringLiteral("ADD INDEX %1 (%2)").arg(o.name, o.columns.join(QStringLiteral(", ")));
    }
    for (const QString& table : order) {
        Query q(m_conn, m_step);
        q.exec(QStringLiteral("ALTER TABLE %1 ").arg(table) + adds.value(table).join(QStringLiteral(", ")));
    }
    // Every table of the load is analysed, including those that had no index dropped.
    for (const QString& table : m_tables) {
        Query q(m_conn, m_step);
        q.exec(QStringLiteral("ANALYZE TABLE %1").arg(table));
        // the statement answers with a status row per table, read and dropped
        while (q.next())
            continue;
    }
}

// ---------------------------------------------------------------------------------------------

bool switchOffLoadChecks(const Connection& conn, const QString& step) {
    // True only on MySQL, where the settings hold for this connection's session.
    if (conn.dialect() != Dialect::MySql)
        return false;
    Query q(conn, step);
    q.exec(QStringLiteral("SET SESSION unique_checks = 0, foreign_key_checks = 0"));
    return true;
}

void switchOnLoadChecks(const Connection& conn, const QString& step) {
    if (conn.dialect() != Dialect::MySql)
        return;
    Query q(conn, step);
    q.exec(QStringLiteral("SET SESSION unique_checks = 1, foreign_key_checks = 1"));
}

// ---------------------------------------------------------------------------------------------

SyncWritesOff::SyncWritesOff(const Connection& conn, QString step) : m_conn(conn), m_step(std::move(step)) {}

SyncWritesOff::~SyncWritesOff() {
    if (m_off)
        undoAfterFailure([this] { restore(); }, "forced writes not switched back on after a failed load:");
}

bool SyncWritesOff::switchOff() {
    // Forced writes that are already off are left alone and not recorded, so restore does nothing
    // for them.
    if (m_off || m_conn.dialect() != Dialect::Firebird)
        return false;
    if (!firebird::forcedWrites(m_conn, m_step))
        return false;
    // The setting is changed through the connection's parameters rather than through this
    // connection.
    firebird::setForcedWrites(m_conn.params(), false, m_step);
    m_off = true;
    return true;
}

bool SyncWritesOff::restore() {
    if (!m_off)
        return false;
    // Cleared before switching back, so a failure is not repeated by the destructor.
    m_off = false;
    firebird::setForcedWrites(m_conn.params(), true, m_step);
    return true;
}

} // namespace tolvex::db
