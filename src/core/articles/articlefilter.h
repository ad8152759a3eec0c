#pragma once

#include "app/session.h"
#include "articles/articlelist.h"
#include "db/connection.h"

#include <QString>
#include <QStringList>
#include <array>

// Sorting, filtering and searching the main window's article list: the twelve sort orders, the
// filter definition with its statement and its saved filter file (".tlf"), and the step-through
// search over all rows of the list.
namespace tolvex::articles {

// One entry of the sort menu: the menu text and the column it sorts by. The article page
// underlines its caption of that column.
struct SortOrder {
    QString entry;
    QString column;
};

// The twelve sort orders in menu order; the entries of the free fields 1 and 2 take the
// free-field captions of the settings when those are set.
QList<SortOrder> sortOrders(const app::SettingsRow& settings);
// Whether the column is one of the twelve sort columns (upper case).
bool isSortColumn(const QString& column);

// Sorts the list by `column` (the filter goes off) and returns the row of `keepNumber`, 0 when
// that article is no longer there, -1 when the list is empty. Throws db::DbError.
int sortKeeping(ArticleListModel& list, const QString& column, const QString& keepNumber);

// The columns of the article list the grids show (the visible flag set), in the list's order:
// the fields a search or a filter may name.
QStringList visibleListColumns(const app::Session& session);
// The entry of a field list of the filter dialog: caption + " [" + column + "]".
QString fieldEntry(const app::Session& session, const QString& column);
// The entries of all visible columns, sorted alphabetically.
QStringList fieldEntries(const app::Session& session);
// The column named by an entry: the text between "[" and "]"; empty when there is none.
QString columnOfEntry(const QString& entry);

const QStringList& filterOperators(); // "=", ">", "<", ">=", "<=", "<>"
const QStringList& filterLinks();     // "and", "or"

// The filter definition of the filter dialog. Field texts are column names for building the
// statement; in a filter file (and in the dialog's lists) they are the full field-list entries.
struct FilterRow {
    QString field;
    QString op = QStringLiteral("=");
    QString value;
    bool operator==(const FilterRow&) const = default;
};

struct FilterDefinition {
    static constexpr int kFieldLength = 50;
    static constexpr int kValueLength = 100;

    bool partial = false; // "Teilstring-Filterung": LIKE, operators ignored
    bool negate = false;  // "NOT (Filterbedingung)"
    QString link1 = QStringLiteral("and");
    QString link2 = QStringLiteral("and");
    std::array<FilterRow, 3> rows;
    bool row2Active = false;
    bool row3Active = false;

    // 3 with rows 2 and 3 active, 2 with row 2 only, else 1.
    int rowCount() const { return row2Active ? (row3Active ? 3 : 2) : 1; }
    // The same definition with each field entry replaced by its column.
    FilterDefinition withColumns() const;
    bool operator==(const FilterDefinition&) const = default;
};

// The statement of a filter over the list, or why there is none.
struct FilterStatement {
    enum Outcome {
        Built,
        NotAllowed, // a field, operator or link that is not on its fixed list (`name`)
        Conversion, // a value that does not convert to its column's type (row `row`)
    } outcome = Built;
    ListFilter filter;
    QString name;
    int row = -1;
};

// Builds "SELECT ... from Stammdaten WHERE [NOT] (condition) ORDER BY ..." from a definition
// with column names. Fields must be among `allowedColumns`, operators and links among their
// lists; the values are bound as :P1 ... (partial: text, wrapped in "%" unless any value holds
// "%" or "_"; exact: by the column's type, dates dd.MM.yyyy). The list keeps its columns: the
// statement selects the base column list. The order is the sort column, upper-cased for text
// columns, the article number breaking ties.
FilterStatement buildFilterStatement(const FilterDefinition& definition, const QStringList& allowedColumns,
                                     const QString& baseQuery, const QString& sortColumn,
                                     db::Dialect dialect);

// What became of a filter opened on the list.
struct FilterResult {
    enum Outcome {
        Filtered,   // the list shows the filter's rows, indication on
        Empty,      // nothing found: the filter is off again
        NotAllowed, // refused before any statement (`name`); the list is unchanged
        Conversion, // a value that does not convert: the filter is off
        Failed,     // the database refused the statement (`detail`): the filter is off
    } outcome = Filtered;
    QString message; // the text to show; empty for Filtered
    QString detail;
};

// Builds the statement of `definition` (column names) and opens it on the list.
FilterResult applyFilter(ArticleListModel& list, const app::Session& session,
                         const FilterDefinition& definition);

// The saved filter file: "TVLG2_Filter", then the definition line by line, CRLF, Windows-1252.
// The definition's fields are the full field-list entries.
QByteArray filterFileBytes(const FilterDefinition& definition);
bool writeFilterFile(const QString& path, const FilterDefinition& definition, QString* error = nullptr);

struct FilterFile {
    enum Outcome {
        Read,
        Faulty,     // not a filter file, cut short, binary or not in the Windows code page
        NotAllowed, // names a column, operator or link that is not on its list (`name`)
        Unreadable, // the file cannot be opened
    } outcome = Read;
    FilterDefinition definition;
    QString name;
};

// Reads a filter file. Field entries must name one of `allowedColumns` between "[" and "]"
// (their caption may differ from today's entry); operators and links must be on their lists.
// The definition is returned only when the whole file is sound.
FilterFile parseFilterFile(const QByteArray& bytes, const QStringList& allowedColumns);
FilterFile readFilterFile(const QString& path, const QStringList& allowedColumns);

// One hit of the step-through search.
struct SearchHit {
    int row;
    int column; // model column
};

// All hits of the step-through search over the list, in the order the button "&Weiter" visits
// them: over `fields` (model columns in the grid's order), or only `field` when >= 0.
QList<SearchHit> allSearchHits(QAbstractItemModel& list, const QString& term, const QList<int>& fields,
                               int field = -1);

} // namespace tolvex::articles
