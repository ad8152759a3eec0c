#pragma once

#include "db/connection.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace tolvex::analysis {

// Named statement parameters ("P1" -> value), bound by name.
using Params = QList<QPair<QString, QVariant>>;

// A read-only table model over one SELECT, read lazily: the rows read so far are kept, further
// rows are read when a view scrolls to them (canFetchMore / fetchMore).
//
// Firebird: one forward-only cursor, kept open while rows remain. MariaDB: the client library
// reads a prepared statement's whole result at once, so the statement is run in pages
// (" LIMIT :n OFFSET :o" appended; the statement must be ordered).
//
// Display texts are German: dates dd.MM.yyyy, numbers with decimal comma (prices with two
// places). The edit role gives the raw values.
class LazyQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LazyQueryModel(QObject* parent = nullptr);
    ~LazyQueryModel() override;

    // Runs the statement and reads the first rows. On failure the model is empty and
    // lastError() holds the database's text; returns false.
    bool setStatement(const db::Connection& connection, const QString& statement, const Params& params);
    // Runs the current statement again with the same values.
    bool refresh();
    // Empties the model and closes the cursor.
    void clear();

    const QString& statement() const { return m_statement; }
    const Params& params() const { return m_params; }
    const QString& lastError() const { return m_error; }
    const db::Connection* connection() const { return m_connection; }

    // Rows fetched per step.
    void setBatchSize(int rows) { m_batch = qMax(1, rows); }
    // Reads all remaining rows.
    void fetchAll();

    // Column names of the result (upper case as the database gives them).
    QStringList columnNames() const { return m_columns; }
    int columnIndex(const QString& name) const; // case-insensitive, -1 if none
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const { return value(row, columnIndex(column)); }

    // Grid captions by column name; columns without one show their name.
    void setCaptions(const QHash<QString, QString>& captions);
    // Columns shown with two decimals.
    void setPriceColumns(const QStringList& columns) { m_priceColumns = columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

protected:
    // Replaces a row's values after an edit that was written to the database.
    void replaceRow(int row, const QVariantList& values);
    void removeCachedRow(int row);
    QString displayText(const QVariant& value, int column) const;

private:
    bool open();
    // Reads up to `n` more rows; returns how many were read.
    int readRows(int n, QList<QVariantList>* into);

    const db::Connection* m_connection = nullptr;
    QString m_statement;
    Params m_params;
    QString m_error;
    QStringList m_columns;
    QHash<QString, QString> m_captions;
    QStringList m_priceColumns;
    QList<QVariantList> m_rows;
    std::unique_ptr<QSqlQuery> m_cursor; // Firebird
    qint64 m_offset = 0;                 // MariaDB: rows read so far
    bool m_atEnd = true;
    int m_batch = 256;
};

} // namespace tolvex::analysis
