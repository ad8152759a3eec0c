/*
 * Reads and edits the two serial/batch number tables, the one for numbers in stock and the one for
 * issued numbers, for one article or all articles. The free functions describe each view: its
 * table, sort order, captions, visible columns and print job. serialStatement joins the optional
 * article condition and one search-bar filter into a parameterised SELECT. valueForColumn turns
 * typed text into a value of the column's schema type, and both filters and cell edits use it.
 * SerialTableModel opens that statement lazily, holds the edits of one row at a time and writes
 * them with an UPDATE or DELETE by the row's key, each inside a retried transaction.
 */
#include "serialtables.h"

#include "app/numbers.h"
#include "db/dialect.h"
#include "db/names.h"
#include "db/query.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QDateTime>

namespace tolvex::serials {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Looks the view's table up in the built-in schema of the Lager database; every column check below
// depends on this definition being present.
const db::TableDef& tableDef(SerialView view) {
    const db::TableDef* t = db::Schema::builtIn().table(db::DatabaseKind::Lager, tableOf(view));
    Q_ASSERT(t);
    return *t;
}

// The refusal text for a term that cannot be converted to the column's type, with the term filled
// into the catalogue message.
QString notConvertible(const QString& term) {
    return cat().text(msgkey::LagerWertNichtKonvertierbar).arg(term);
}

// The columns a user may filter or edit: every column of the table but the identity.
QStringList userColumns(SerialView view) {
    // The order follows the schema's column order, so filters and the grid share one list.
    QStringList out;
    for (const db::ColumnDef& c : tableDef(view).columns)
        if (!c.identity)
            out << c.name;
    return out;
}

// The key of a row: (ARTIKELNUMMER, SERIENCHARGENNUMMER) in stock, ID for issued numbers.
QStringList keyColumns(SerialView view) {
    // UPDATE and DELETE find a row by these columns, so an in-stock row needs both the article and
    // the number to be matched.
    return view == SerialView::InStock
               ? QStringList{QStringLiteral("ARTIKELNUMMER"), QStringLiteral("SERIENCHARGENNUMMER")}
               : QStringList{QStringLiteral("ID")};
}

} // namespace

QString tableOf(SerialView view) {
    return QLatin1String(view == SerialView::InStock ? db::tbl::Seriennummern : db::tbl::Seriennummern_alt);
}

// Newest first: receipt date and time, or issue date and time, and the number as the tie-breaker.
QString sortOf(SerialView view) {
    return view == SerialView::InStock
               ? QStringLiteral("EINGANGSDATUM desc, E_UHRZEIT desc, SERIENCHARGENNUMMER desc")
               : QStringLiteral("AUSGANGSDATUM desc, A_UHRZEIT desc, SERIENCHARGENNUMMER desc");
}

QString headingOf(SerialView view, ArticleMode mode) {
    const bool all = mode == ArticleMode::All;
    if (view == SerialView::InStock)
        return cat().text(all ? msgkey::SerienTitelAktuellAlle : msgkey::SerienTitelAktuellArtikel);
    return cat().text(all ? msgkey::SerienTitelAltAlle : msgkey::SerienTitelAltArtikel);
}

QHash<QString, QString> captionsOf(SerialView view) {
    // Captions shared by both views; the issued view adds its own columns below.
    QHash<QString, QString> c = {
        {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("Artikelnummer")},
        {QStringLiteral("SERIENCHARGENNUMMER"), QStringLiteral("Serien-/Chargennummer")},
        {QStringLiteral("EINGANGSDATUM"), QStringLiteral("Eingangsdatum")},
        {QStringLiteral("E_UHRZEIT"), QStringLiteral("Eingangsuhrzeit")},
        {QStringLiteral("MENGE"), QStringLiteral("Menge")},
        {QStringLiteral("LAGER"), QStringLiteral("Lager")},
        {QStringLiteral("LAGERORT"), QStringLiteral("Lagerort")},
        {QStringLiteral("HALTBARKEITSDATUM"), QStringLiteral("Haltbarkeitsdatum")},
        {QStringLiteral("PREIS"), QStringLiteral("Preis")},
        {QStringLiteral("KUNDENNUMMER"), QStringLiteral("Kundennummer")},
    };
    // Remark columns 1 to 10 exist in both views; the issued view also has the issue remarks
    // A_BEMERKUNG1 to A_BEMERKUNG10.
    for (int i = 1; i <= 10; ++i) {
        const QString n = QString::number(i);
        c.insert(QStringLiteral("E_BEMERKUNG") + n, QStringLiteral("Bemerkung") + n);
        if (view == SerialView::Issued)
            c.insert(QStringLiteral("A_BEMERKUNG") + n, QStringLiteral("WA./Bemerkung") + n);
    }
    if (view == SerialView::Issued) {
        c.insert(QStringLiteral("AUSGANGSDATUM"), QStringLiteral("Ausgangsdatum"));
        c.insert(QStringLiteral("A_UHRZEIT"), QStringLiteral("Ausgangsuhrzeit"));
        c.insert(QStringLiteral("AUFTRAGSNUMMER"), QStringLiteral("Auftragsnummer"));
    }
    return c;
}

QStringList visibleColumns(SerialView view, ArticleMode mode) {
    QStringList out = userColumns(view);
    // In current-article mode every row belongs to the same article, so its column is dropped from
    // the grid.
    if (mode == ArticleMode::CurrentArticle)
        out.removeAll(QStringLiteral("ARTIKELNUMMER"));
    return out;
}

QString layoutKey(SerialView view) {
    return view == SerialView::InStock ? QStringLiteral("AktSerChar") : QStringLiteral("AltSerChar");
}

QStringList filterOperators() {
    return {QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"),
            QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
}

QVariant valueForColumn(SerialView view, const QString& column, const QString& text) {
    const db::ColumnDef* c = tableDef(view).column(column);
    // Unknown and identity columns are refused, so ID can never be filtered or written.
    if (!c || c->identity)
        throw FilterRefused(cat().text(msgkey::NameNichtErlaubt).arg(column));
    const QString t = text.trimmed();
    // Text columns check the untrimmed text and return it unchanged. Only a truly empty string
    // becomes NULL, so "  " is kept as typed.
    if (c->isText()) {
        if (text.isEmpty())
            return QVariant(QMetaType(QMetaType::QString));
        if (!db::fitsLatin1(text))
            throw FilterRefused(cat().text(msgkey::TextNichtLatin1).arg(text));
        // A width of 0 means no length limit; otherwise, for example, 51 characters in a 50-wide
        // column are refused.
        if (c->width > 0 && text.size() > c->width)
            throw FilterRefused(cat().text(msgkey::TextZuLang).arg(text).arg(c->width));
        return text;
    }
    // A blank term in a non-text column becomes a NULL that carries the column's type: QDateTime
    // for dates, double for float, and int for all other types.
    if (t.isEmpty()) {
        switch (c->type == QLatin1String("timestamp") || c->type == QLatin1String("date") ? 0
                : c->type == QLatin1String("float")                                       ? 1
                                                                                          : 2) {
        case 0:
            return QVariant(QMetaType(QMetaType::QDateTime));
        case 1:
            return QVariant(QMetaType(QMetaType::Double));
        default:
            return QVariant(QMetaType(QMetaType::Int));
        }
    }
    if (c->type == QLatin1String("timestamp") || c->type == QLatin1String("date")) {
        const QDate d = app::parseGermanDate(t);
        if (!d.isValid())
            throw FilterRefused(notConvertible(text));
        // Dates are stored at midnight.
        return QDateTime(d, QTime(0, 0));
    }
    if (c->type == QLatin1String("float")) {
        const std::optional<double> v = app::parseGermanNumber(t);
        if (!v)
            throw FilterRefused(notConvertible(text));
        return *v;
    }
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // The range check applies only to non-bigint columns, so "3000000000" is refused for an int
    // column but returned as qlonglong for a bigint one.
    if (!ok || (c->type != QLatin1String("bigint") && (v < INT_MIN || v > INT_MAX)))
        throw FilterRefused(notConvertible(text));
    if (c->type == QLatin1String("bigint"))
        return v;
    return int(v);
}

SerialStatement serialStatement(SerialView view, ArticleMode mode, const QString& artikelnummer,
                                const std::optional<SerialFilter>& filter, db::Dialect dialect) {
    SerialStatement st;
    QStringList where;
    if (mode == ArticleMode::CurrentArticle) {
        where << QStringLiteral("(ARTIKELNUMMER = :Artikelnummer)");
        st.params << qMakePair(QStringLiteral("Artikelnummer"), QVariant(artikelnummer));
    }
    if (filter) {
        // The field from the fixed list of the table's columns, the operator from its list.
        const QStringList columns = userColumns(view);
        // The field is matched case-insensitively, but the SQL uses the schema's own spelling.
        // Only column names from the schema ever enter the statement text.
        const qsizetype at = columns.indexOf(filter->field.toUpper());
        if (at < 0)
            throw FilterRefused(cat().text(msgkey::NameNichtErlaubt).arg(filter->field));
        const QString field = columns.at(at);
        const db::ColumnDef* def = tableDef(view).column(field);
        if (filter->partial) {
            // A partial filter on a non-text column compares its text form, cast by the dialect.
            // Both sides are upper-cased, so "ab" finds "xABy" through the pattern "%ab%".
            const QString expr = def->isText() ? field : db::dialect::castToText(dialect, field);
            where << QStringLiteral("(") + db::dialect::upper(dialect, expr) +
                         QStringLiteral(" LIKE UPPER(:P1))");
            st.params << qMakePair(QStringLiteral("P1"),
                                   QVariant(QLatin1Char('%') + filter->term + QLatin1Char('%')));
        } else {
            // The operator is taken from the fixed list before it is pasted into the SQL.
            if (!filterOperators().contains(filter->op))
                throw FilterRefused(cat().text(msgkey::NameNichtErlaubt).arg(filter->op));
            QVariant v = valueForColumn(view, field, filter->term);
            // An empty term gives a NULL value, and a comparison with NULL would match nothing, so
            // the filter is refused instead.
            if (v.isNull())
                throw FilterRefused(notConvertible(filter->term));
            where << QStringLiteral("(") + field + filter->op + QStringLiteral(":P1)");
            st.params << qMakePair(QStringLiteral("P1"), v);
        }
        // This check runs after the statement parts are built, but it still refuses the filter
        // before anything is returned.
        if (!db::fitsLatin1(filter->term))
            throw FilterRefused(cat().text(msgkey::TextNichtLatin1).arg(filter->term));
    }
    st.sql = QStringLiteral("SELECT * from ") + tableOf(view);
    if (!where.isEmpty())
        st.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    st.sql += QStringLiteral(" ORDER BY ") + sortOf(view);
    return st;
}

QStringList reportChoices() {
    return {QStringLiteral("Serien-/Chargennummern"), QStringLiteral("Seiren-/Chargenhaltbarkeit")};
}

// Choice 0 is the number list and choice 1 the shelf-life list. The shelf-life list exists only
// for numbers in stock; the issued view gets a refusal with no title or project.
SerialPrint serialPrint(SerialView view, int choice) {
    if (choice == 1) {
        if (view == SerialView::Issued)
            return {{}, {}, cat().text(msgkey::SerienHaltbarkeitNurAktuelle)};
        return {QStringLiteral("Serien-/Chargenhaltbarkeit"), QStringLiteral("SerChargeHaltbar.lst"), {}};
    }
    if (view == SerialView::Issued)
        return {QStringLiteral("Alte Serien-/Chargennummern"), QStringLiteral("SerChargeAlt.lst"), {}};
    return {QStringLiteral("Serien-/Chargennummern"), QStringLiteral("SerChargeNeu.lst"), {}};
}

// ---------------------------------------------------------------------------------------------

SerialTableModel::SerialTableModel(QObject* parent) : LazyQueryModel(parent) {}

bool SerialTableModel::open(const db::Connection& lager, SerialView view, ArticleMode mode,
                            const QString& artikelnummer, const std::optional<SerialFilter>& filter) {
    // The statement is built before any member changes, so a FilterRefused leaves the model as it
    // was.
    const SerialStatement st = serialStatement(view, mode, artikelnummer, filter, lager.dialect());
    m_view = view;
    m_filtered = filter.has_value();
    // Pending edits belong to the previous statement's rows and are dropped without writing.
    m_pendingRow = -1;
    m_original.clear();
    m_changed.clear();
    setCaptions(captionsOf(view));
    setPriceColumns({QStringLiteral("PREIS")});
    return setStatement(lager, st.sql, st.params);
}

void SerialTableModel::setEditable(bool on) {
    // Leaving the editing mode drops unposted changes instead of writing them.
    if (!on)
        cancelRow();
    m_editable = on;
}

Qt::ItemFlags SerialTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = LazyQueryModel::flags(index);
    // Cells become editable only in the editing mode, and the ID column never does.
    if (m_editable && index.isValid() && columnNames().value(index.column()) != QLatin1String("ID"))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SerialTableModel::data(const QModelIndex& index, int role) const {
    // The pending row shows its unposted values for display and editing, formatted like the stored
    // values; all other rows come from the cache.
    if (index.isValid() && index.row() == m_pendingRow && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const QVariant v = m_changed.value(index.column());
        return role == Qt::EditRole ? v : QVariant(displayText(v, index.column()));
    }
    return LazyQueryModel::data(index, role);
}

bool SerialTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The refusal is cleared first, so lastRefusal() always belongs to the latest call.
    m_refusal.clear();
    if (!m_editable || role != Qt::EditRole || !index.isValid())
        return false;
    const QString column = columnNames().value(index.column());
    QVariant v;
    try {
        // Typed text is converted to the column's type; values of any other type are taken as they
        // are.
        v = value.typeId() == QMetaType::QString ? valueForColumn(m_view, column, value.toString()) : value;
    } catch (const FilterRefused& e) {
        m_refusal = e.text();
        return false;
    }
    // An edit in another row first posts the pending row. If that write throws, the new edit is
    // not taken.
    if (m_pendingRow >= 0 && m_pendingRow != index.row())
        submitRow(); // moving to another row posts the one before (throws on failure)
    if (m_pendingRow < 0) {
        // The first edit of a row copies all of its cached values, both as the original and as the
        // working copy.
        m_pendingRow = index.row();
        QVariantList row;
        for (int c = 0; c < columnCount(); ++c)
            row << LazyQueryModel::value(index.row(), c);
        m_original = row;
        m_changed = row;
    }
    m_changed[index.column()] = v;
    emit dataChanged(index, index);
    return true;
}

void SerialTableModel::submitRow() {
    if (m_pendingRow < 0)
        return;
    QStringList sets;
    analysis::Params params;
    int n = 0;
    for (int c = 0; c < columnCount(); ++c) {
        // A column counts as changed only when its value or its NULL state differs. The NULL test
        // keeps a change between NULL and a value that compares equal from being skipped.
        if (m_changed.at(c) == m_original.at(c) && m_changed.at(c).isNull() == m_original.at(c).isNull())
            continue;
        // Changed columns are bound as P1, P2 and so on, in column order.
        const QString p = QStringLiteral("P") + QString::number(++n);
        sets << columnNames().at(c) + QStringLiteral(" = :") + p;
        params << qMakePair(p, m_changed.at(c));
    }
    if (!sets.isEmpty()) {
        QStringList where;
        for (const QString& k : keyColumns(m_view)) {
            const QString p = QStringLiteral("K") + QString::number(where.size() + 1);
            where << QStringLiteral("(") + k + QStringLiteral(" = :") + p + QStringLiteral(")");
            // The key is bound from the values as read, so a row whose key column was edited is
            // still found by its old key.
            params << qMakePair(p, m_original.value(columnIndex(k)));
        }
        const db::Connection& conn = *connection();
        // The write retries as a whole, and each attempt opens its own transaction and must update
        // exactly one row before it commits.
        db::withRetry([&] {
            db::Transaction t(conn);
            db::Query q(conn, cat().text(msgkey::Datenbankfehler));
            q.prepare(QStringLiteral("UPDATE ") + tableOf(m_view) + QStringLiteral(" SET ") +
                      sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                      where.join(QStringLiteral(" AND ")));
            for (const auto& [name, value] : params)
                q.bind(name, value);
            q.exec().expectOneRow();
            t.commit();
        });
    }
    // The pending state is cleared only after the write has returned. If nothing changed, no
    // statement runs, but the row is still posted.
    const int row = m_pendingRow;
    const QVariantList values = m_changed;
    m_pendingRow = -1;
    m_original.clear();
    m_changed.clear();
    // The cache takes the posted values, so the grid shows them without the query being run again.
    replaceRow(row, values);
}

void SerialTableModel::cancelRow() {
    if (m_pendingRow < 0)
        return;
    const int row = m_pendingRow;
    m_pendingRow = -1;
    m_original.clear();
    m_changed.clear();
    // Tells the views to repaint the whole row so it shows the cached values again.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void SerialTableModel::deleteRow(int row) {
    // An out-of-range row is ignored.
    if (row < 0 || row >= rowCount())
        return;
    // Unposted changes of the deleted row are dropped, and its key comes from the cached values.
    if (m_pendingRow == row)
        cancelRow();
    QStringList where;
    analysis::Params params;
    for (const QString& k : keyColumns(m_view)) {
        const QString p = QStringLiteral("K") + QString::number(where.size() + 1);
        where << QStringLiteral("(") + k + QStringLiteral(" = :") + p + QStringLiteral(")");
        params << qMakePair(p, LazyQueryModel::value(row, k));
    }
    const db::Connection& conn = *connection();
    db::withRetry([&] {
        db::Transaction t(conn);
        db::Query q(conn, cat().text(msgkey::Datenbankfehler));
        q.prepare(QStringLiteral("DELETE FROM ") + tableOf(m_view) + QStringLiteral(" WHERE ") +
                  where.join(QStringLiteral(" AND ")));
        for (const auto& [name, value] : params)
            q.bind(name, value);
        q.exec().expectOneRow();
        t.commit();
    });
    // A pending row below the deleted one moves up by one, so its index still names the same row.
    if (m_pendingRow > row)
        --m_pendingRow;
    removeCachedRow(row);
}

int SerialTableModel::rowOfNumber(const QString& artikelnummer, const QString& nummer) {
    // Rows are fetched in batches as the search passes the loaded ones. A number that is not there
    // therefore reads the whole result before -1 is returned.
    for (int r = 0;; ++r) {
        while (r >= rowCount() && canFetchMore())
            fetchMore();
        if (r >= rowCount())
            return -1;
        if (LazyQueryModel::value(r, QStringLiteral("ARTIKELNUMMER")).toString() == artikelnummer &&
            LazyQueryModel::value(r, QStringLiteral("SERIENCHARGENNUMMER")).toString() == nummer)
            return r;
    }
}

} // namespace tolvex::serials
