/*
 * Turns an article's issue journal into one point per calendar month and the stock figures drawn
 * from those points. readArticleStatistics runs statisticsStatement forward-only and feeds each
 * row to a MonthWalker. The walker holds the open month, its running quantity and the latest
 * stock; it closes months as later dates arrive and keeps decimal totals of stock and issued
 * quantity. finish closes the last month and passes the month count and both totals to figuresOf,
 * whose figures statisticsTitle formats for the chart.
 */
#include "articlestatistics.h"

#include "app/numbers.h"
#include "db/query.h"

namespace tolvex::analysis {

namespace {

app::Decimal decimalOf(double value) {
    // Quantities and stocks are plausible numbers; anything else counts as 0 rather than
    // spoiling the totals.
    return app::Decimal::fromDouble(value).value_or(app::Decimal());
}

QString decimalText(app::Decimal d) {
    return app::formatGermanNumber(d.toDouble());
}

} // namespace

QString MonthPoint::label() const {
    return QString::number(month) + QLatin1Char('/') + QString::number(year);
}

void MonthWalker::closeMonth() {
    // Every closed month adds its stock to the stock total, including the empty months between
    // issues, so the average stock covers the whole period.
    m_result.points.append(MonthPoint{m_month, m_year, m_quantity, m_stock});
    m_stockTotal += decimalOf(m_stock);
    m_issueTotal += decimalOf(m_quantity);
    m_quantity = 0;
}

void MonthWalker::add(const QDate& date, double quantity, double stockAfter) {
    const int month = date.month();
    const int year = date.year();
    if (!m_started) {
        m_started = true;
        m_month = month;
        m_year = year;
    }
    // A row in a later month closes the current month and every month up to the row's.
    while (m_year < year || (m_year == year && m_month < month)) {
        closeMonth();
        if (++m_month > 12) {
            m_month = 1;
            ++m_year;
        }
    }
    m_stock = stockAfter;
    // The running sum is rounded after each addition, so small double errors do not build up over
    // many rows.
    m_quantity = app::roundQuantity(m_quantity + quantity);
}

ArticleStatistics MonthWalker::finish() {
    if (m_started && m_quantity > 0)
        closeMonth();
    m_result.figures = figuresOf(int(m_result.points.size()), m_stockTotal, m_issueTotal);
    return std::move(m_result);
}

StatisticsFigures figuresOf(int months, app::Decimal stockTotal, app::Decimal issueTotal) {
    if (months <= 1)
        return {};
    // Example: 4 months, stock total 100 and issued 50 give an average of 25,00, a turnover of
    // 2,00 and 120 / 2 = 60 days.
    const auto average = app::Decimal::quotient(stockTotal, app::Decimal::fromInt(months), 2);
    if (!average || average->isZero())
        return {};
    const auto turnover = app::Decimal::quotient(issueTotal, *average, 2);
    if (!turnover || turnover->isZero())
        return {};
    // Each month counts as 30 days. The product is formed in qint64 so that it cannot overflow
    // int.
    const auto days = app::Decimal::quotient(app::Decimal::fromInt(qint64(months) * 30), *turnover, 0);
    if (!days)
        return {};
    // Dividing micros() by Decimal::One yields the whole days, which the rounding to 0 decimals
    // has already left without a fraction.
    return StatisticsFigures{months, *average, *turnover, days->micros() / app::Decimal::One};
}

QString statisticsStatement() {
    return QStringLiteral("SELECT LIEFERDATUM, LIEFERMENGE, AKTGESAMTLAGERBESTAND FROM Ausgang "
                          "WHERE ARTIKELNUMMER = :P1 ORDER BY LIEFERDATUM ASC, UHRZEIT ASC");
}

ArticleStatistics readArticleStatistics(const db::Connection& lager, const QString& artikelnummer) {
    db::Query q(lager, QStringLiteral("Fehler beim Lesen der Warenausgänge"));
    q.setForwardOnly(true);
    q.prepare(statisticsStatement()).bind(QStringLiteral("P1"), artikelnummer).exec();
    MonthWalker walker;
    while (q.next())
        walker.add(q.value(0).toDate(), q.value(1).toDouble(), q.value(2).toDouble());
    return walker.finish();
}

QString statisticsTitle(const StatisticsFigures& f) {
    return QStringLiteral("Warenausgänge (Rot) und Lagerbstände (Gelb) / Monat") +
           QStringLiteral(" (Periode: ") + QString::number(f.period) +
           QStringLiteral(" Mon. / Durschn. Lagerbestand: ") + decimalText(f.averageStock) +
           QStringLiteral(" / Lagerumschlagshäufigkeit: ") + decimalText(f.turnover) +
           QStringLiteral(" / Durchn. Lagerdauer: ") + app::formatGermanNumber(double(f.storageDays), 0) +
           QStringLiteral(" Tage)");
}

} // namespace tolvex::analysis
