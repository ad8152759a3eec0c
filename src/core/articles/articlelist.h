#pragma once

#include "app/session.h"

#include <QDate>
#include <QSqlQueryModel>
#include <QVariantList>

namespace tolvex::articles {

// A statement over Stammdaten with its values (positional, in the order of :P1, :P2 ...).
struct ListFilter {
    QString statement;
    QVariantList values;
};

// The article list: a read-only model over the base article query, fetched lazily, with the
// grid captions of the article columns.
class ArticleListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    ArticleListModel(const app::Session& session, QObject* parent = nullptr);

    // Runs the base article query with the given ORDER BY term (a fixed column list).
    void reload(const QString& orderBy = QStringLiteral("ARTIKELNUMMER"));

    // The filter state of the list. A filter (the filter dialog, the shelf-life monitoring, the
    // order monitoring) opens its statement with openFiltered(); sortBy() and switchFilterOff()
    // return to the base statement. filterChanged() tells the windows to show or hide the
    // indication ("Filter aktiv", the red panel, the menu entry "Filter ausschalten").
    // Column name of the last sort, upper case; ARTIKELNUMMER at start.
    QString sortColumn() const { return m_sortColumn; }
    // The base statement ordered by `column` (a column of the article list, checked), empty
    // values first; the filter is off afterwards.
    void sortBy(const QString& column);
    // Opens a filter's statement and switches the indication on.
    void openFiltered(const ListFilter& filter);
    bool isFiltered() const { return m_filtered; }
    // Sorts by the current sort column (base statement, indication off).
    void switchFilterOff() { sortBy(m_sortColumn); }
    // Runs the current statement again (same order, same values).
    void refresh();
    // The shelf-life monitoring: opens the list with shelfLifeFilter() for `chosen` and the
    // lead days of the settings. Without rows the filter is removed again (the full list in
    // article number order) and false is returned.
    bool openShelfLifeFilter(const QDate& chosen);
    // Opens the list with another statement over Stammdaten and its values (positional).
    void open(const QString& statement, const QVariantList& values = {}) { run(statement, values); }
    // Whether the grids hide the column: the supplier address columns, the shelf-life days, the
    // free fields beyond the number the settings show, and the prices the workstation may not see.
    bool isHiddenColumn(const QString& column) const;
    // The statement the list was opened with and its bound values.
    QString statement() const { return m_statement; }
    QVariantList boundValues() const { return m_boundValues; }
    // The row showing the article: `hint` first (the row it was at), else searched from the top.
    int rowOf(const QString& articleNumber, int hint);
    // Article number of a row; empty for an invalid row.
    QString articleNumber(int row) const;
    int rowOf(const QString& articleNumber);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void filterChanged(bool on);

private:
    void run(const QString& statement, const QVariantList& values);
    void setFiltered(bool on);

    const app::Session& m_session;
    QString m_sortColumn = QStringLiteral("ARTIKELNUMMER");
    bool m_filtered = false;
    QString m_statement;
    QVariantList m_boundValues;
};

// Lead days of the shelf-life monitoring: ARTIKELHALTBARKEIT_VORLAUF_TAGE, 0 when it cannot be read.
int shelfLifeLeadDays(const app::SettingsRow& settings);

// The articles in stock whose shelf-life date (VORLAGE_TERMIN) is on or before `chosen` plus
// `leadDays`, the earliest first.
ListFilter shelfLifeFilter(const QDate& chosen, int leadDays);

// Caption of an article column as the grids show it; the column name when it has none.
QString articleColumnCaption(const QString& column);
// The grid caption with the captions of descriptions and free fields from the settings.
QString listColumnCaption(const app::SettingsRow& settings, const QString& column);
// Whether the grids hide the column (see ArticleListModel::isHiddenColumn).
bool isHiddenListColumn(const app::Session& session, const QString& column);

} // namespace tolvex::articles
