/*
 * Runs one SELECT and reads its rows in batches as a view asks for more. open() resets the model.
 * Where the dialect keeps a cursor open, it prepares, binds and executes one forward-only query
 * and takes the column names from it. Otherwise m_cursor stays null and each batch in readRows()
 * runs the statement again as a page, with a row count and an offset. fetchMore() appends each
 * batch between beginInsertRows and endInsertRows, while m_atEnd and m_offset record whether and
 * where reading goes on. Any statement failure leaves the model empty, with the database's text in
 * m_error.
 */
#include "lazyquerymodel.h"

#include "app/numbers.h"
#include "db/dialect.h"
#include "db/log.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>

namespace tolvex::analysis {

namespace {

// The database's text of a failed statement of the list, which goes to the database log.
QString errorText(const db::Connection& c, const QString& sql, const QSqlError& e) {
    // Builds the failure through the shared statement-failure helper for the connection's dialect
    // and keeps only the database's text, which becomes m_error.
    return db::statementFailure(QStringLiteral("Fehler beim Lesen der Liste"), sql, e, c.dialect())
        .databaseText();
}

// A missing leading colon is added, so "P1" and ":P1" bind the same placeholder.
void bindAll(QSqlQuery& q, const Params& params) {
    for (const auto& [name, value] : params)
        q.bindValue(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
}

} // namespace

LazyQueryModel::LazyQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

LazyQueryModel::~LazyQueryModel() = default;

bool LazyQueryModel::setStatement(const db::Connection& connection, const QString& statement,
                                  const Params& params) {
    // Only the address is kept, so the connection must outlive every later refresh() or
    // fetchMore() of this statement.
    m_connection = &connection;
    m_statement = statement;
    m_params = params;
    return open();
}

bool LazyQueryModel::refresh() {
    // Nothing to run again before the first setStatement.
    if (!m_connection)
        return false;
    return open();
}

void LazyQueryModel::clear() {
    beginResetModel();
    m_cursor.reset();
    m_rows.clear();
    m_columns.clear();
    m_atEnd = true;
    m_offset = 0;
    m_error.clear();
    endResetModel();
}

bool LazyQueryModel::open() {
    // Everything happens within one reset, so views see either the old rows or the new first
    // batch, never a state in between.
    beginResetModel();
    m_cursor.reset();
    m_rows.clear();
    m_columns.clear();
    m_error.clear();
    m_offset = 0;
    m_atEnd = false;
    if (db::dialect::keepsCursorOpen(m_connection->dialect())) {
        m_cursor = std::make_unique<QSqlQuery>(m_connection->database());
        m_cursor->setForwardOnly(true);
        if (!m_cursor->prepare(m_statement)) {
            m_error = errorText(*m_connection, m_statement, m_cursor->lastError());
        } else {
            bindAll(*m_cursor, m_params);
            if (!m_cursor->exec())
                m_error = errorText(*m_connection, m_statement, m_cursor->lastError());
        }
        // Column names come from the cursor only after it executed; on the paging path readRows
        // fills them from the first page.
        if (m_error.isEmpty()) {
            const QSqlRecord rec = m_cursor->record();
            for (int i = 0; i < rec.count(); ++i)
                m_columns << rec.fieldName(i).toUpper();
        }
    }
    // The first batch is read inside the reset, so rowCount already holds it when endResetModel is
    // signalled.
    if (m_error.isEmpty())
        readRows(m_batch, &m_rows);
    // A failure here or in readRows empties the model and sets m_atEnd, so canFetchMore returns
    // false and no further batch is tried.
    if (!m_error.isEmpty()) {
        m_rows.clear();
        m_cursor.reset();
        m_atEnd = true;
    }
    endResetModel();
    return m_error.isEmpty();
}

int LazyQueryModel::readRows(int n, QList<QVariantList>* into) {
    if (m_atEnd)
        return 0;
    int count = 0;
    if (m_cursor) {
        const int columns = m_cursor->record().count();
        while (count < n && m_cursor->next()) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row << m_cursor->value(c);
            into->append(row);
            ++count;
        }
        // A short batch means next() returned false, at the end of the result or on an error, and
        // either way the cursor is closed. Example: n = 256 with 100 rows left gives count 100, so
        // m_atEnd is set. A batch ending exactly on the last row keeps the cursor open, and the
        // next call returns 0 and closes it.
        if (count < n) {
            if (m_cursor->lastError().isValid())
                m_error = errorText(*m_connection, m_statement, m_cursor->lastError());
            m_atEnd = true;
            m_cursor.reset();
        }
        return count;
    }
    // One page as a statement of its own.
    QSqlQuery q(m_connection->database());
    q.setForwardOnly(true);
    // The page statement carries the two named placeholders bound below with the batch size and
    // the rows read so far. Example: the third batch of 256 binds LazyAnzahl 256 and LazyVersatz
    // 512.
    const QString page = db::dialect::pageOf(m_connection->dialect(), m_statement,
                                             QStringLiteral("LazyAnzahl"), QStringLiteral("LazyVersatz"));
    if (!q.prepare(page)) {
        m_error = errorText(*m_connection, page, q.lastError());
        m_atEnd = true;
        return 0;
    }
    bindAll(q, m_params);
    q.bindValue(QStringLiteral(":LazyAnzahl"), n);
    q.bindValue(QStringLiteral(":LazyVersatz"), m_offset);
    if (!q.exec()) {
        m_error = errorText(*m_connection, page, q.lastError());
        m_atEnd = true;
        return 0;
    }
    const QSqlRecord rec = q.record();
    // Column names are taken from the first page only; later pages reuse them.
    if (m_columns.isEmpty())
        for (int i = 0; i < rec.count(); ++i)
            m_columns << rec.fieldName(i).toUpper();
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int c = 0; c < rec.count(); ++c)
            row << q.value(c);
        into->append(row);
        ++count;
    }
    // A page shorter than n ends the reading, so an empty page never leads to another query.
    m_offset += count;
    if (count < n)
        m_atEnd = true;
    return count;
}

void LazyQueryModel::fetchAll() {
    // Terminates because each readRows call either fills a whole batch or sets m_atEnd, including
    // on error.
    while (canFetchMore())
        fetchMore();
}

int LazyQueryModel::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant LazyQueryModel::value(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    // QList::value yields an empty QVariant when a row holds fewer values than there are columns.
    return m_rows.at(row).value(column);
}

void LazyQueryModel::setCaptions(const QHash<QString, QString>& captions) {
    // Keys are upper-cased to match the column names, which open and readRows upper-case.
    m_captions.clear();
    for (auto it = captions.begin(); it != captions.end(); ++it)
        m_captions.insert(it.key().toUpper(), it.value());
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int LazyQueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LazyQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString LazyQueryModel::displayText(const QVariant& v, int column) const {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
        // Doubles in a column named in setPriceColumns get two decimals, all others pass -1. An
        // index outside the columns looks up an empty name.
        return app::formatGermanNumber(v.toDouble(),
                                       m_priceColumns.contains(m_columns.value(column)) ? 2 : -1);
    case QMetaType::QDateTime:
        // Date-time values show their date only.
        return app::formatGermanDate(v.toDateTime().date());
    case QMetaType::QDate:
        return app::formatGermanDate(v.toDate());
    default:
        return v.toString();
    }
}

QVariant LazyQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const QVariant v = m_rows.at(index.row()).value(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v, index.column());
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole: {
        const int t = v.typeId();
        // Only Double, Int and LongLong values are right-aligned; other types keep the view's
        // default.
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return {};
    }
}

QVariant LazyQueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString name = m_columns.value(section);
    return m_captions.value(name, name);
}

bool LazyQueryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_atEnd;
}

void LazyQueryModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || m_atEnd)
        return;
    QList<QVariantList> more;
    readRows(m_batch, &more);
    // An empty batch inserts nothing; readRows has already set m_atEnd.
    if (more.isEmpty())
        return;
    // New rows go after the cached ones: with 256 cached and 100 new, rows 256 to 355 are
    // inserted.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size()) - 1);
    m_rows += more;
    endInsertRows();
}

void LazyQueryModel::replaceRow(int row, const QVariantList& values) {
    if (row < 0 || row >= m_rows.size())
        return;
    // The row count and m_offset stay unchanged; the values are expected in column order.
    m_rows[row] = values;
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void LazyQueryModel::removeCachedRow(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    // Example: with 512 rows read and one removed, the next page starts at 511, the count of
    // cached rows.
    if (!m_cursor && !m_atEnd)
        --m_offset; // MariaDB pages: the row no longer counts in the offset
    endRemoveRows();
}

} // namespace tolvex::analysis
