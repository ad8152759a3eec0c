#pragma once

#include "analysis/articlestatistics.h"
#include "app/session.h"
#include "currentarticle.h"

#include <QWidget>

class QChart;
class QChartView;
class QLineSeries;
class QAreaSeries;
class QCategoryAxis;
class QValueAxis;
class QLabel;
class QPushButton;
class QPrinter;

namespace tolvex::ui {

// The sub-tab "Statistik" of the article page: issues and stock per month of the current article as a chart,
// with average stock, turnover and storage time. Calculates when shown and on "Be&rechnen      ".
class StatistikSeite : public QWidget {
    Q_OBJECT
public:
    StatistikSeite(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);
    ~StatistikSeite() override;

    static constexpr int kMonthsPerPage = 24;

    // Reads the current article's issues and shows the chart.
    void calculate();
    // Whether a calculation is shown, and what it found.
    bool isCalculated() const { return m_calculated; }
    const analysis::ArticleStatistics& statistics() const { return m_statistics; }
    QString chartTitle() const;
    // The first month shown (0-based position) and the paging.
    int firstShown() const { return m_first; }
    void pageRight();
    void pageLeft();
    // "Dr&ucken           " and "Z&wAblage        ".
    void print();
    void copyToClipboard();
    // Paints the chart onto a printer page (landscape).
    void paintChart(QPrinter& printer);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPage(int first);
    void setCalculated(bool on);

    app::Session& m_session;
    CurrentArticle& m_current;
    analysis::ArticleStatistics m_statistics;
    bool m_calculated = false;
    int m_first = 0;
    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
    QLineSeries* m_issues = nullptr;
    QLineSeries* m_stockLine = nullptr;
    QAreaSeries* m_stock = nullptr;
    QCategoryAxis* m_months = nullptr;
    QValueAxis* m_values = nullptr;
    QPushButton* m_berechnen = nullptr;
    QPushButton* m_drucken = nullptr;
    QPushButton* m_zwAblage = nullptr;
    QPushButton* m_rechts = nullptr;
    QPushButton* m_links = nullptr;
};

} // namespace tolvex::ui
