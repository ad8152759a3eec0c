/*
 * Builds the sort menu, turns the filter dialog's definition into a parameterised statement opened
 * on the article list, saves and reads that definition as a CRLF Windows-1252 text file, and
 * collects step-through search hits. Field, operator, link and sort names are checked against
 * fixed lists before any of them is concatenated into SQL; values travel only as the bound
 * parameters :P1 to :P3. Dialog field entries carry their column in brackets. columnOfEntry and
 * withColumns strip them to bare column names before buildFilterStatement runs. applyFilter
 * switches the list's filter off on every failure except a refused name.
 */
#include "articlefilter.h"

#include "app/numbers.h"
#include "articles/articlerecord.h"
#include "articles/gridsearch.h"
#include "db/dialect.h"
#include "reports/values.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace tolvex::articles {

namespace {

// kFirstLine must be the first line of every filter file. kChecked is the stored text of a set
// flag, and any other text reads as unset.
const QString kArtikelnummer = QStringLiteral("ARTIKELNUMMER");
const QByteArray kFirstLine = QByteArrayLiteral("TVLG2_Filter");
const QByteArray kChecked = QByteArrayLiteral("Checked");

} // namespace

// --- sorting ----------------------------------------------------------------------------------

QList<SortOrder> sortOrders(const app::SettingsRow& settings) {
    // A free field takes its caption from BEZEICHNUNG_FREIFELDn in the settings, else "Freifeld"
    // plus its number.
    auto freeField = [&settings](int n) {
        const QString own = settings.text(QStringLiteral("BEZEICHNUNG_FREIFELD") + QString::number(n));
        return own.isEmpty() ? QStringLiteral("Freifeld") + QString::number(n) : own;
    };
    return {
        {QStringLiteral("Artikelnummer"), QStringLiteral("ARTIKELNUMMER")},
        {QStringLiteral("Artikelbezeichnung"), QStringLiteral("ARTIKELBEZEICHNUNG1")},
        {QStringLiteral("Artikelbezeichnung2"), QStringLiteral("ARTIKELBEZEICHNUNG2")},
        {QStringLiteral("Artikelbezeichnung3"), QStringLiteral("ARTIKELBEZEICHNUNG3")},
        {QStringLiteral("Artikelgruppe"), QStringLiteral("GRUPPE")},
        {freeField(1), QStringLiteral("FREIFELD1")},
        {freeField(2), QStringLiteral("FREIFELD2")},
        {QStringLiteral("Lagerbestand"), QStringLiteral("LAGERBESTAND")},
        {QStringLiteral("Bestellbestand"), QStringLiteral("BESTELLBESTAND")},
        {QStringLiteral("EK Preis / Euro"), QStringLiteral("EK_EURO")},
        {QStringLiteral("VK Preis / Euro"), QStringLiteral("VK_EURO")},
        {QStringLiteral("Lieferant/Name1"), QStringLiteral("LIEFERANT_NAME1")},
    };
}

bool isSortColumn(const QString& column) {
    const QString c = column.toUpper();
    // Empty settings are enough here, because only the column names are compared and the captions
    // do not matter.
    for (const SortOrder& o : sortOrders(app::SettingsRow{}))
        if (o.column == c)
            return true;
    return false;
}

int sortKeeping(ArticleListModel& list, const QString& column, const QString& keepNumber) {
    // The list is sorted before the empty check. The kept article's new row is looked up after
    // sorting, and 0 stands in when it is gone.
    list.sortBy(column);
    if (list.rowCount() == 0)
        return -1;
    const int row = keepNumber.isEmpty() ? -1 : list.rowOf(keepNumber);
    return row >= 0 ? row : 0;
}

// --- fields, operators, links -----------------------------------------------------------------

QStringList visibleListColumns(const app::Session& session) {
    // The list's columns are those of its base statement "SELECT A, B, ... FROM Stammdaten".
    const QString base = session.baseArticleQuery();
    // The column list is the text between the first "SELECT " and the first " FROM ", and 7 is the
    // length of "SELECT ". For example "SELECT ArtikelNummer, Gruppe FROM Stammdaten" gives
    // ARTIKELNUMMER and GRUPPE. "*" and hidden columns are skipped.
    const int from = base.indexOf(QLatin1String(" FROM "), 0, Qt::CaseInsensitive);
    const int select = base.indexOf(QLatin1String("SELECT "), 0, Qt::CaseInsensitive);
    QStringList columns;
    if (select < 0 || from < 0)
        return columns;
    for (const QString& c : base.mid(select + 7, from - select - 7).split(QLatin1Char(','))) {
        const QString name = c.trimmed().toUpper();
        if (!name.isEmpty() && name != QLatin1String("*") && !isHiddenListColumn(session, name))
            columns << name;
    }
    return columns;
}

QString fieldEntry(const app::Session& session, const QString& column) {
    // Caption "Gruppe" with column "gruppe" gives "Gruppe [GRUPPE]".
    return listColumnCaption(session.settings(), column) + QStringLiteral(" [") + column.toUpper() +
           QLatin1Char(']');
}

QStringList fieldEntries(const app::Session& session) {
    QStringList entries;
    for (const QString& c : visibleListColumns(session))
        entries << fieldEntry(session, c);
    // Entries begin with their caption, so this sorts by caption.
    entries.sort();
    return entries;
}

QString columnOfEntry(const QString& entry) {
    // The last brackets are used, so "Preis [netto] [EK_EURO]" still yields EK_EURO.
    const int open = entry.lastIndexOf(QLatin1Char('['));
    const int close = entry.lastIndexOf(QLatin1Char(']'));
    if (open < 0 || close < open)
        return {};
    return entry.mid(open + 1, close - open - 1);
}

const QStringList& filterOperators() {
    // Both lists are matched case-sensitively, so "AND" or "=>" is refused.
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"),
                                    QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    return ops;
}

const QStringList& filterLinks() {
    static const QStringList links = {QStringLiteral("and"), QStringLiteral("or")};
    return links;
}

FilterDefinition FilterDefinition::withColumns() const {
    FilterDefinition d = *this;
    for (FilterRow& r : d.rows)
        r.field = columnOfEntry(r.field);
    return d;
}

// --- the statement ----------------------------------------------------------------------------

namespace {

bool isTextColumn(const QString& column) {
    // Only FieldType::Text counts, so long texts are cast and sorted like non-text columns.
    return fieldType(column) == FieldType::Text;
}

// The value of an exact comparison, typed by its column; nullopt when it does not convert.
std::optional<QVariant> exactValue(const QString& column, const QString& text) {
    // Numbers and prices use the German number format, integers a plain integer text, and dates a
    // German date bound as midnight. A long text returns an invalid QVariant rather than nullopt,
    // so it passes the conversion check and binds as null.
    switch (fieldType(column)) {
    case FieldType::Text:
        return QVariant(text);
    case FieldType::LongText:
        return QVariant(); // a long text takes no value
    case FieldType::Number:
    case FieldType::Price: {
        const std::optional<double> v = app::parseGermanNumber(text);
        return v ? std::optional<QVariant>(*v) : std::nullopt;
    }
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong v = text.trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case FieldType::Date: {
        const QDate d = app::parseGermanDate(text);
        return d.isValid() ? std::optional<QVariant>(QDateTime(d, QTime(0, 0))) : std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace

FilterStatement buildFilterStatement(const FilterDefinition& def, const QStringList& allowedColumns,
                                     const QString& baseQuery, const QString& sortColumn,
                                     db::Dialect dialect) {
    FilterStatement out;
    // refuse returns a copy of `out` carrying the offending text, and ends the build before any
    // SQL is produced.
    auto refuse = [&out](const QString& name) {
        out.outcome = FilterStatement::NotAllowed;
        out.name = name;
        return out;
    };
    const int n = def.rowCount();
    QStringList fields;
    for (int i = 0; i < n; ++i) {
        // The field is cut to 50 characters and upper-cased before the case-insensitive list
        // check.
        const QString f = def.rows[i].field.left(FilterDefinition::kFieldLength).toUpper();
        if (f.isEmpty() || !allowedColumns.contains(f, Qt::CaseInsensitive))
            return refuse(def.rows[i].field);
        // Operators are checked only for exact filters, because a partial filter always uses LIKE.
        if (!def.partial && !filterOperators().contains(def.rows[i].op))
            return refuse(def.rows[i].op);
        fields << f;
    }
    // Links are checked only where a further row uses them.
    if (n >= 2 && !filterLinks().contains(def.link1))
        return refuse(def.link1);
    if (n == 3 && !filterLinks().contains(def.link2))
        return refuse(def.link2);
    const QString sort = sortColumn.toUpper();
    // The sort column is checked against articleColumns(), which is separate from the list of
    // fields a filter may name.
    if (!articleColumns().contains(sort))
        return refuse(sortColumn);

    QStringList values;
    for (int i = 0; i < n; ++i)
        values << def.rows[i].value.left(FilterDefinition::kValueLength);
    // Partial: "%" around every value, unless any value brings its own wildcards.
    bool wildcards = false;
    // One value containing "%" or "_" turns off wrapping for all values. "abc" and "x_1" are bound
    // as they are, while "abc" and "xyz" become "%abc%" and "%xyz%".
    for (const QString& v : values)
        wildcards = wildcards || v.contains(QLatin1Char('%')) || v.contains(QLatin1Char('_'));

    QStringList terms;
    for (int i = 0; i < n; ++i) {
        const QString p = QStringLiteral(":P") + QString::number(i + 1);
        if (def.partial) {
            // Non-text columns are cast to text so LIKE can match them. Both sides are
            // upper-cased, making the match case-insensitive.
            const QString expr =
                isTextColumn(fields[i]) ? fields[i] : db::dialect::castToText(dialect, fields[i]);
            terms << QStringLiteral("(") + db::dialect::upper(dialect, expr) +
                         QStringLiteral(" LIKE UPPER(") + p + QStringLiteral("))");
            out.filter.values << (wildcards ? values[i]
                                            : QStringLiteral("%") + values[i] + QStringLiteral("%"));
        } else {
            const std::optional<QVariant> v = exactValue(fields[i], values[i]);
            // A failed conversion discards the values gathered so far and reports the row index
            // and its text.
            if (!v) {
                out.outcome = FilterStatement::Conversion;
                out.row = i;
                out.name = values[i];
                out.filter = {};
                return out;
            }
            // The operator stands between field and parameter without blanks.
            terms << QStringLiteral("(") + fields[i] + def.rows[i].op + p + QStringLiteral(")");
            out.filter.values << *v;
        }
    }
    // Terms are joined left to right without inner grouping, so "A or B and C" follows the
    // database's AND-over-OR precedence.
    QString condition = terms.at(0);
    if (n >= 2)
        condition += QLatin1Char(' ') + def.link1 + QLatin1Char(' ') + terms.at(1);
    if (n == 3)
        condition += QLatin1Char(' ') + def.link2 + QLatin1Char(' ') + terms.at(2);
    // One row of a partial filter stands in one pair of parentheses, every other in two.
    if (!(def.partial && n == 1))
        condition = QStringLiteral("(") + condition + QStringLiteral(")");

    // Text columns sort upper-cased; numbers and dates by their value, so 9 comes before 10.
    QString order =
        QStringLiteral(" ORDER BY ") + (isTextColumn(sort) ? db::dialect::upper(dialect, sort) : sort);
    // Ties are broken by article number unless that is already the sort column.
    if (sort != kArtikelnummer)
        order += QStringLiteral(", ") + kArtikelnummer;
    // Example for a negated exact filter on two rows: base + " WHERE NOT ((GRUPPE=:P1) and
    // (LAGERBESTAND>:P2))" + order. The outer parentheses make NOT cover the whole condition.
    out.filter.statement = baseQuery + QStringLiteral(" WHERE ") +
                           (def.negate ? QStringLiteral("NOT") : QString()) + QLatin1Char(' ') + condition +
                           order;
    return out;
}

FilterResult applyFilter(ArticleListModel& list, const app::Session& session, const FilterDefinition& def) {
    const settings::MessageCatalogue& cat = settings::MessageCatalogue::builtIn();
    // The list's current sort column is passed in, so the filtered rows keep the list's order.
    const FilterStatement st =
        buildFilterStatement(def, visibleListColumns(session), session.baseArticleQuery(), list.sortColumn(),
                             session.lager().dialect());
    FilterResult r;
    switch (st.outcome) {
    case FilterStatement::NotAllowed:
        // A refused name returns before the list is touched, so whatever it showed stays.
        r.outcome = FilterResult::NotAllowed;
        r.message = cat.text(msgkey::NameNichtErlaubt).arg(st.name);
        return r;
    case FilterStatement::Conversion:
        list.switchFilterOff();
        r.outcome = FilterResult::Conversion;
        r.message = cat.text(msgkey::FilterWertNichtKonvertierbar);
        return r;
    case FilterStatement::Built:
        break;
    }
    try {
        list.openFiltered(st.filter);
    } catch (const db::DbError& e) {
        list.switchFilterOff();
        r.outcome = FilterResult::Failed;
        r.message = e.message();
        r.detail = e.detail();
        return r;
    }
    // An empty result switches the filter off again and sets a message, so the list never rests on
    // a filter with no rows.
    if (list.rowCount() == 0) {
        list.switchFilterOff();
        r.outcome = FilterResult::Empty;
        r.message = cat.text(msgkey::FilterKeinErgebnis);
    }
    return r;
}

// --- the filter file --------------------------------------------------------------------------

namespace {

QString filterFileText(const FilterDefinition& d) {
    QStringList lines;
    auto checked = [](bool on) { return on ? QString::fromLatin1(kChecked) : QString(); };
    // The first twelve lines are always written, with the operators of all three rows even when
    // inactive. A field and value pair follows only for each active row 2 and 3. Every line, the
    // last included, ends with CRLF, which parseFilterFile requires.
    lines << QString::fromLatin1(kFirstLine) << checked(d.partial) << checked(d.negate) << d.link1 << d.link2
          << d.rows[0].op << d.rows[1].op << d.rows[2].op << d.rows[0].field << d.rows[0].value
          << checked(d.row2Active) << checked(d.row3Active);
    if (d.row2Active)
        lines << d.rows[1].field << d.rows[1].value;
    if (d.row3Active)
        lines << d.rows[2].field << d.rows[2].value;
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

} // namespace

QByteArray filterFileBytes(const FilterDefinition& d) {
    // Unlike writeFilterFile, there is no round-trip check here, so characters outside the code
    // page reach the bytes as whatever toWindows1252 makes of them.
    return reports::toWindows1252(filterFileText(d));
}

bool writeFilterFile(const QString& path, const FilterDefinition& d, QString* error) {
    // Text the Windows code page cannot hold would come back as "?": nothing is written then.
    const QString text = filterFileText(d);
    const QByteArray bytes = reports::toWindows1252(text);
    // Decoding the encoded bytes must give back the same text, or some character had no place in
    // the code page.
    if (reports::fromWindows1252(bytes) != text) {
        if (error)
            *error = QStringLiteral("Windows-1252");
        return false;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

FilterFile parseFilterFile(const QByteArray& bytes, const QStringList& allowedColumns) {
    FilterFile out;
    // Faulty and NotAllowed both clear the definition, so callers never receive one that was only
    // partly read.
    auto faulty = [&out] {
        out.outcome = FilterFile::Faulty;
        out.definition = {};
        return out;
    };
    auto refuse = [&out](const QString& name) {
        out.outcome = FilterFile::NotAllowed;
        out.name = name;
        out.definition = {};
        return out;
    };
    // Control characters other than the line ends mean a binary file; bytes that are valid
    // UTF-8 beyond ASCII mean a file not written in the Windows code page.
    for (const char c : bytes)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n' && c != '\t') || c == 0x7F)
            return faulty();
    {
        // Decoding the whole array records in hasError whether it is valid UTF-8. High bytes that
        // decode without error mark a UTF-8 file and are refused, while pure ASCII passes.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8(bytes);
        Q_UNUSED(asUtf8)
        bool multiByte = false;
        for (const char c : bytes)
            multiByte = multiByte || static_cast<unsigned char>(c) >= 0x80;
        if (multiByte && !utf8.hasError())
            return faulty();
    }
    const QString text = reports::fromWindows1252(bytes);
    // A replacement character means bytes that have no mapping in the code page.
    if (text.contains(QChar(0xFFFD)))
        return faulty();
    // "A\r\nB\r\n" splits into "A", "B" and "". A missing final CRLF leaves a non-empty last part,
    // and a lone CR or LF within a line is refused just below.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The last line ends with CRLF too; a file cut in the middle of a line does not.
    if (lines.size() < 2 || !lines.last().isEmpty())
        return faulty();
    lines.removeLast();
    for (const QString& l : lines)
        if (l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n')))
            return faulty();
    // The twelve fixed lines come first; field and value pairs for the active rows follow.
    if (lines.size() < 12 || lines.at(0) != QString::fromLatin1(kFirstLine))
        return faulty();

    FilterDefinition& d = out.definition;
    auto flag = [](const QString& l) { return l == QString::fromLatin1(kChecked); };
    d.partial = flag(lines.at(1));
    d.negate = flag(lines.at(2));
    d.link1 = lines.at(3);
    d.link2 = lines.at(4);
    for (int i = 0; i < 3; ++i)
        d.rows[i].op = lines.at(5 + i);
    d.rows[0].field = lines.at(8);
    d.rows[0].value = lines.at(9);
    d.row2Active = flag(lines.at(10));
    d.row3Active = flag(lines.at(11));
    // The pair for row 2 sits at 12–13, and row 3's follows. With both rows active the file must
    // hold exactly 16 lines, and any extra trailing line is faulty.
    int next = 12;
    for (int i = 1; i < 3; ++i) {
        if (!(i == 1 ? d.row2Active : d.row3Active))
            continue;
        if (lines.size() < next + 2)
            return faulty();
        d.rows[i].field = lines.at(next);
        d.rows[i].value = lines.at(next + 1);
        next += 2;
    }
    if (lines.size() != next)
        return faulty();
    // Row 3 cannot stand without row 2, matching rowCount(), which ignores the row 3 flag when row
    // 2 is off.
    if (d.row3Active && !d.row2Active)
        return faulty();

    // Both links and all three operators are checked even for unused rows, because the file stores
    // them all.
    for (const QString& link : {d.link1, d.link2})
        if (!filterLinks().contains(link))
            return refuse(link);
    for (const FilterRow& r : d.rows)
        if (!filterOperators().contains(r.op))
            return refuse(r.op);
    for (int i = 0; i < d.rowCount(); ++i) {
        const QString column = columnOfEntry(d.rows[i].field);
        // Only the bracketed column must match, case-sensitively, so a caption changed since
        // saving still reads.
        if (column.isEmpty() || !allowedColumns.contains(column, Qt::CaseSensitive))
            return refuse(d.rows[i].field);
        if (d.rows[i].value.size() > FilterDefinition::kValueLength)
            return faulty();
    }
    return out;
}

FilterFile readFilterFile(const QString& path, const QStringList& allowedColumns) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        FilterFile out;
        out.outcome = FilterFile::Unreadable;
        return out;
    }
    // A filter file has a few short lines; anything far larger is no filter file.
    const QByteArray bytes = f.read(64 * 1024);
    if (!f.atEnd()) {
        FilterFile out;
        out.outcome = FilterFile::Faulty;
        return out;
    }
    return parseFilterFile(bytes, allowedColumns);
}

// --- step-through search ----------------------------------------------------------------------

QList<SearchHit> allSearchHits(QAbstractItemModel& list, const QString& term, const QList<int>& fields,
                               int field) {
    QList<SearchHit> hits;
    GridSearch s;
    s.term = term;
    s.partial = true;
    s.restart = true;
    s.fields = fields;
    s.field = field;
    // The first call restarts the search. Each later call continues from the previous hit's row
    // and field, and collecting stops when searchGrid reports no further hit.
    while (const std::optional<GridHit> hit = searchGrid(list, s)) {
        hits << SearchHit{hit->row, hit->column};
        s.restart = false;
        s.currentRow = hit->row;
        s.currentField = hit->column;
    }
    return hits;
}

} // namespace tolvex::articles
