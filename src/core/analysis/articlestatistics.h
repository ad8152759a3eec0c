#pragma once

#include "app/decimal.h"
#include "db/connection.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tolvex::analysis {

// =============================================================================================
// Article statistics: the issued quantity and the article's total stock per calendar month, from
// the month of its first issue to the month of its last, and the figures drawn from them
// (period, average stock, turnover, average storage time).
//
// The issues are read in booking order (date, time) through the article index of the issue
// journal and walked one row at a time; only the months are kept.
// =============================================================================================

// One month: its issued quantity and the stock after its last issue (a month without issues
// keeps the stock of the month before).
struct MonthPoint {
    int month = 0; // 1 ... 12
    int year = 0;
    double quantity = 0;
    double stock = 0;
    // "3/2024"
    QString label() const;
    bool operator==(const MonthPoint&) const = default;
};

struct StatisticsFigures {
    int period = 0;            // number of months
    app::Decimal averageStock; // two decimals
    app::Decimal turnover;     // two decimals
    qint64 storageDays = 0;    // whole days
    bool operator==(const StatisticsFigures&) const = default;
};

struct ArticleStatistics {
    QList<MonthPoint> points;
    StatisticsFigures figures;
};

// Walks issues in booking order and closes months as it goes. Months between two issues are
// closed with quantity 0 and the stock unchanged; the last month counts only when something was
// issued in it.
class MonthWalker {
public:
    // One issue row: its delivery date, the quantity issued and the article's total stock after it.
    void add(const QDate& date, double quantity, double stockAfter);
    // The points and figures; the walker is spent afterwards.
    ArticleStatistics finish();

private:
    void closeMonth();

    ArticleStatistics m_result;
    bool m_started = false;
    int m_month = 0, m_year = 0;
    double m_quantity = 0, m_stock = 0;
    app::Decimal m_stockTotal, m_issueTotal;
};

// The figures from the month count and the totals of stock and issued quantity: average stock
// and turnover to two decimals, the storage time to whole days, each rounded halves away from
// zero and each computed from the rounded value before it. All 0 with one month or none, and
// when a divisor is 0.
StatisticsFigures figuresOf(int months, app::Decimal stockTotal, app::Decimal issueTotal);

// The issues of one article in booking order (the columns the walk needs).
QString statisticsStatement();
// Reads and walks the article's issues; throws db::DbError when the statement fails.
ArticleStatistics readArticleStatistics(const db::Connection& lager, const QString& artikelnummer);

// The chart's title with the figures, numbers in the German form.
QString statisticsTitle(const StatisticsFigures& figures);

} // namespace tolvex::analysis
