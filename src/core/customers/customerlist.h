#pragma once

#include "app/session.h"
#include "customers.h"

#include <QDate>
#include <QSqlQueryModel>
#include <QVariantList>

namespace tolvex::customers {

// The customer list of the customer window: "SELECT * FROM Kunden" in the chosen order, a
// filter of the search tab or the resubmission. Column names and operators come only from
// fixed lists; every value is bound.
class CustomerListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit CustomerListModel(const db::Connection& kunden, QObject* parent = nullptr);

    // The sort choices: "Kundennummer", "Kundengruppe", "Name", "Ort", "Freifeld1", "Freifeld2".
    struct SortChoice {
        QString caption;
        QString column;
    };
    static const QList<SortChoice>& sortChoices();
    // The operators of "Filter/Exakt".
    static const QStringList& operators();
    // The columns the search tab offers (all but the memo).
    static QStringList searchColumns();

    QString sortColumn() const { return m_sortColumn; }
    // All customers ordered by `column` (one of sortChoices()); the filter is off afterwards.
    // Throws db::DbError (ErrorKind::Refused for another column).
    void sortBy(const QString& column);
    void switchFilterOff() { sortBy(m_sortColumn); }
    bool isFiltered() const { return m_filtered; }

    // What a filter or the resubmission found.
    struct FilterResult {
        enum Outcome { Found, Nothing, Unconvertible } outcome = Found;
        QString message; // Nothing / Unconvertible: the message to show
    };
    // "Filter/Exakt": `column` `op` the term, the term bound as the column's kind.
    FilterResult filterExact(const QString& column, const QString& op, const QString& term);
    // "Filter/Teilstring": the upper-cased column contains the upper-cased term.
    FilterResult filterPartial(const QString& column, const QString& term);
    // "&Wiedervorlage": the customers to be resubmitted on or before `date`, earliest first.
    FilterResult resubmission(const QDate& date);

    // Runs the current statement again.
    void refresh();
    QString statement() const { return m_statement; }
    QVariantList boundValues() const { return m_values; }

    QString number(int row) const;
    // Row of a customer number, fetching further rows as needed; -1 when not listed.
    int rowOf(const QString& number);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Free-field captions from AKSystem (set once when the window is made).
    void setCaptions(const QHash<QString, QString>& captions) { m_captions = captions; }

signals:
    void filterChanged(bool on);

private:
    void run(const QString& statement, const QVariantList& values);
    void setFiltered(bool on);
    FilterResult finishFilter(const QString& noResult);

    const db::Connection& m_kunden;
    QString m_sortColumn = QStringLiteral("KDNR");
    bool m_filtered = false;
    QString m_statement;
    QVariantList m_values;
    QHash<QString, QString> m_captions;
};

// The years the time filters offer: "1990" up to the current year + 1.
QStringList yearChoices(const QDate& today = QDate::currentDate());
// "Januar" ... "Dezember".
const QStringList& monthNames();

// The goods issues of one customer (inner tab "Warenausgänge").
struct IssueFilter {
    enum class Time { Off, Period, Year, Month, Day } time = Time::Off;
    QDate from, to; // "Tag (von)", "Tag (bis)"
    int year = 0;
    int month = 0; // 1 ... 12
    // The data-field filter: a column of the list (issueColumns()) and the clicked cell's value.
    QString fieldColumn;
    QVariant fieldValue;
    // The sort choice (index into issueSortChoices()).
    int sort = 0;
};

// The columns of the list in their order (Ausgang's, then the article's descriptions and packing unit).
const QStringList& issueColumns();
// "Datum, Uhrzeit", "Artikelnummer", ... with their ORDER BY terms.
struct IssueSort {
    QString caption;
    QString orderBy;
};
const QList<IssueSort>& issueSortChoices();

struct IssueQuery {
    QString statement;      // with ORDER BY
    QString baseWithFilter; // without ORDER BY
    QString orderBy;
    QList<QPair<QString, QVariant>> params; // named: KDNR, P1 ... P3
};
// The statement of the list for a customer and filter; a data-field column that is not in the
// list throws db::DbError (ErrorKind::Refused). The data-field filter wins over the time filter.
IssueQuery issueQuery(const QString& customer, const IssueFilter& filter);

// The list model over the customer warehouse connection.
class CustomerIssuesModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit CustomerIssuesModel(const db::Connection& kundeLager, QObject* parent = nullptr);
    // Opens the list for the customer; a failure leaves the list empty and is logged.
    void open(const QString& customer, const IssueFilter& filter);
    const IssueQuery& current() const { return m_query; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const db::Connection& m_lager;
    IssueQuery m_query;
};

} // namespace tolvex::customers
