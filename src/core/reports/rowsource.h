#pragma once

#include "expression.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace tolvex::reports {

// Named statement parameters ("P1" -> value), bound by name.
using Params = QList<QPair<QString, QVariant>>;

// The rows of a report, read forward once. Each column is a field of the same name.
// The field names are known before the first row, also when there are no rows.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual QStringList fieldNames() const = 0;
    // Moves to the next row; false at the end or on an error (then error() says why).
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // Number of rows when known in advance, else -1 (progress only).
    virtual int rowCount() const { return -1; }
    virtual QString error() const { return {}; }

    // Defines every column of the current row as field (name prefixed, for example "Art.").
    void defineFields(Scope& scope, const QString& prefix = {}) const;
    // Defines every column of the current row as variable.
    void defineVariables(Scope& scope, const QString& prefix = {}) const;
    int indexOf(const QString& name) const; // case-insensitive, -1 if none
};

// Rows held in memory (tests, small tables handed over by windows).
class MemoryRowSource : public RowSource {
public:
    MemoryRowSource(QStringList names, QList<QVariantList> rows);
    QStringList fieldNames() const override { return m_names; }
    bool next() override;
    QVariant value(int column) const override;
    int rowCount() const override { return int(m_rows.size()); }
    void rewind() { m_pos = -1; }

private:
    QStringList m_names;
    QList<QVariantList> m_rows;
    qsizetype m_pos = -1;
};

// Rows produced on demand by a function (benchmarks, generated data): the function
// fills the row and returns false after the last one.
class GeneratedRowSource : public RowSource {
public:
    using Generator = std::function<bool(qint64 index, QVariantList* row)>;
    GeneratedRowSource(QStringList names, qint64 count, Generator generator);
    QStringList fieldNames() const override { return m_names; }
    bool next() override;
    QVariant value(int column) const override { return m_row.value(column); }
    int rowCount() const override { return int(m_count); }

private:
    QStringList m_names;
    qint64 m_count;
    qint64 m_index = -1;
    Generator m_generator;
    QVariantList m_row;
};

// An executed read-only statement, read forward-only (rows are not held).
class SqlRowSource : public RowSource {
public:
    // Prepares and runs the statement on the connection, forward-only. On failure returns
    // null and sets *error to the database's text.
    static std::unique_ptr<SqlRowSource> open(const QSqlDatabase& db, const QString& statement,
                                              const Params& params, QString* error);
    QStringList fieldNames() const override { return m_names; }
    bool next() override;
    QVariant value(int column) const override { return m_query.value(column); }
    int rowCount() const override { return m_count; }
    QString error() const override { return m_error; }
    void setRowCount(int n) { m_count = n; }
    QSqlQuery& query() { return m_query; }

private:
    QSqlQuery m_query;
    QStringList m_names;
    int m_count = -1;
    QString m_error;
};

// The rows of another source for which a filter expression holds.
class FilteredRowSource : public RowSource {
public:
    FilteredRowSource(RowSource& inner, Expression filter);
    QStringList fieldNames() const override { return m_inner.fieldNames(); }
    bool next() override;
    QVariant value(int column) const override { return m_inner.value(column); }
    QString error() const override { return m_inner.error(); }

private:
    RowSource& m_inner;
    Expression m_filter;
};

// Binds named parameters; names may be given with or without the leading ":".
void bindParams(QSqlQuery& query, const Params& params);

// The statement with its top-level ORDER BY replaced by the given sort terms
// ("BEMERKUNG Desc,ARTIKELNUMMER Desc"). Every term must be a column name, optionally
// followed by ASC or DESC; otherwise returns false and leaves *out untouched.
bool withOrderBy(const QString& statement, const QString& sortTerms, QString* out);
// Position of the top-level ORDER BY of a statement, or -1.
int topLevelOrderBy(const QString& statement);

// Number of rows the statement returns, or -1 when it cannot be counted (progress only).
int countRows(const QSqlDatabase& db, const QString& statement, const Params& params);

} // namespace tolvex::reports
