/*
 * Implements the row sources and the statement helpers that feed them. Each source keeps its own
 * cursor, and the filtered one pulls rows from another source until its expression holds.
 * SqlRowSource::open prepares, binds and executes in that order, and it takes the column names
 * before any row is read. topLevelOrderBy finds the sort clause that withOrderBy replaces and that
 * countRows drops.
 */
#include "rowsource.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace tolvex::reports {

// Pairs name i with value(i), so the result is meaningful only while the source stands on a row.
void RowSource::defineFields(Scope& scope, const QString& prefix) const {
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        scope.defineField(prefix + names.at(i), value(i));
}

void RowSource::defineVariables(Scope& scope, const QString& prefix) const {
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        scope.defineVariable(prefix + names.at(i), value(i));
}

int RowSource::indexOf(const QString& name) const {
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

MemoryRowSource::MemoryRowSource(QStringList names, QList<QVariantList> rows)
    : m_names(std::move(names)), m_rows(std::move(rows)) {}

// m_pos starts at -1. With two rows the calls go -1 to 0 (true), then 0 to 1 (true), then 1 + 1 >=
// 2 parks m_pos at 2 and returns false, so value() yields empty variants after the end until
// rewind().
bool MemoryRowSource::next() {
    if (m_pos + 1 >= m_rows.size()) {
        m_pos = m_rows.size();
        return false;
    }
    ++m_pos;
    return true;
}

QVariant MemoryRowSource::value(int column) const {
    if (m_pos < 0 || m_pos >= m_rows.size())
        return {};
    return m_rows.at(m_pos).value(column);
}

GeneratedRowSource::GeneratedRowSource(QStringList names, qint64 count, Generator generator)
    : m_names(std::move(names)), m_count(count), m_generator(std::move(generator)) {}

// Ends after m_count rows or when the generator returns false, whichever comes first. The row is
// cleared before each call, so columns the generator leaves out read as invalid variants.
bool GeneratedRowSource::next() {
    if (m_index + 1 >= m_count)
        return false;
    ++m_index;
    m_row.clear();
    return m_generator(m_index, &m_row);
}

void bindParams(QSqlQuery& query, const Params& params) {
    for (const auto& [name, value] : params)
        query.bindValue(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
}

std::unique_ptr<SqlRowSource> SqlRowSource::open(const QSqlDatabase& db, const QString& statement,
                                                 const Params& params, QString* error) {
    auto src = std::unique_ptr<SqlRowSource>(new SqlRowSource);
    src->m_query = QSqlQuery(db);
    src->m_query.setForwardOnly(true);
    if (!src->m_query.prepare(statement)) {
        if (error)
            *error = src->m_query.lastError().text();
        return nullptr;
    }
    bindParams(src->m_query, params);
    if (!src->m_query.exec()) {
        if (error)
            *error = src->m_query.lastError().text();
        return nullptr;
    }
    const QSqlRecord rec = src->m_query.record();
    for (int i = 0; i < rec.count(); ++i)
        src->m_names.append(rec.fieldName(i));
    // size() is -1 when the driver cannot tell the row count in advance, and m_count then stays
    // -1.
    if (src->m_query.size() >= 0)
        src->m_count = src->m_query.size();
    return src;
}

bool SqlRowSource::next() {
    if (m_query.next())
        return true;
    // QSqlQuery::next() is false both at the end and on a failure; only a valid lastError tells
    // the two apart.
    if (m_query.lastError().isValid())
        m_error = m_query.lastError().text();
    return false;
}

FilteredRowSource::FilteredRowSource(RowSource& inner, Expression filter)
    : m_inner(inner), m_filter(std::move(filter)) {}

// Rows that fail the filter are consumed from the inner source. The one scope is reused, so each
// row's fields overwrite the last row's under the same names. An empty filter accepts every row.
bool FilteredRowSource::next() {
    Scope scope;
    while (m_inner.next()) {
        if (m_filter.isEmpty())
            return true;
        m_inner.defineFields(scope);
        if (isTrue(m_filter.evaluate(scope)))
            return true;
    }
    return false;
}

// Ignores text inside quotes or parentheses. An "o" counts only at depth 0, not after a letter,
// digit or underscore, and only where "order by" matches right there. The last hit wins: in
// "SELECT * FROM (SELECT a FROM t ORDER BY a) x ORDER BY b" only the outer clause is found.
int topLevelOrderBy(const QString& s) {
    int depth = 0;
    QChar quote;
    int found = -1;
    static const QRegularExpression orderBy(QStringLiteral("\\Gorder\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('o') || c == QLatin1Char('O')) &&
                 (i == 0 || !(s.at(i - 1).isLetterOrNumber() || s.at(i - 1) == QLatin1Char('_'))) &&
                 orderBy.match(s, i).hasMatch())
            found = i;
    }
    return found;
}

// Every term is checked before *out is written, and each direction is uppercased, so "BEMERKUNG
// Desc,ARTIKELNUMMER Desc" gives " ORDER BY BEMERKUNG DESC, ARTIKELNUMMER DESC". Empty pieces are
// skipped, and if no terms remain the statement is left unchanged.
bool withOrderBy(const QString& statement, const QString& sortTerms, QString* out) {
    static const QRegularExpression term(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?)(\\s+(asc|desc))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList terms;
    for (const QString& t : sortTerms.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto m = term.match(t);
        if (!m.hasMatch())
            return false;
        terms.append(m.captured(1) +
                     (m.captured(4).isEmpty() ? QString() : QLatin1Char(' ') + m.captured(4).toUpper()));
    }
    if (terms.isEmpty()) {
        *out = statement;
        return true;
    }
    QString base = statement;
    if (const int pos = topLevelOrderBy(base); pos >= 0)
        base = base.left(pos);
    *out = base.trimmed() + QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    return true;
}

// The ORDER BY is dropped because it cannot change the count. Returns -1 when prepare, exec or
// reading the count row fails.
int countRows(const QSqlDatabase& db, const QString& statement, const Params& params) {
    QString base = statement;
    if (const int pos = topLevelOrderBy(base); pos >= 0)
        base = base.left(pos);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + base + QStringLiteral(") T_ANZAHL")))
        return -1;
    bindParams(q, params);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace tolvex::reports
