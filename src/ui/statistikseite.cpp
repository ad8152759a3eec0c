/*
 * Draws the current article's monthly issue statistics as a chart: a red line for issued quantity
 * over a yellow area for stock, one axis category per month. calculate() reads the figures,
 * refills both series and the month axis, scales the value axis and shows the first page. It runs
 * on every show of the page, and when the current article changes while the page is visible;
 * otherwise the page is marked uncalculated, hiding the chart and its buttons. The paging buttons
 * shift the month axis range by kMonthsPerPage, while printing and copying render the chart view
 * as it stands.
 */
#include "statistikseite.h"

#include "dialogs.h"
#include "settings/messages.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QValueAxis>

namespace tolvex::ui {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

} // namespace

StatistikSeite::StatistikSeite(app::Session& session, CurrentArticle& current, QWidget* parent)
    : QWidget(parent), m_session(session), m_current(current) {
    setObjectName(QStringLiteral("StatistikSeite"));

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_issues = new QLineSeries(m_chart);
    m_issues->setColor(Qt::red);
    m_stockLine = new QLineSeries(m_chart);
    // The area is built on m_stockLine as its upper line with no lower series, so the stock area
    // is filled down to the axis baseline.
    m_stock = new QAreaSeries(m_stockLine);
    m_stock->setColor(Qt::yellow);
    m_stock->setBorderColor(Qt::darkYellow);
    m_chart->addSeries(m_stock);
    m_chart->addSeries(m_issues);
    m_months = new QCategoryAxis(m_chart);
    m_months->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_values = new QValueAxis(m_chart);
    m_chart->addAxis(m_months, Qt::AlignBottom);
    m_chart->addAxis(m_values, Qt::AlignLeft);
    // Attaching needs both series already added to the chart and both axes added to it, so this
    // loop must follow addSeries and addAxis.
    for (QAbstractSeries* s :
         {static_cast<QAbstractSeries*>(m_stock), static_cast<QAbstractSeries*>(m_issues)}) {
        s->attachAxis(m_months);
        s->attachAxis(m_values);
    }
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("ChartStatistik"));
    m_view->setRenderHint(QPainter::Antialiasing);

    auto* hint = new QLabel(
        QStringLiteral("Zur Neuberechnung für diesen Artikel bitte auf \"Berechnen\" klicken -->"), this);
    m_berechnen = new QPushButton(QStringLiteral("Be&rechnen      "), this);
    m_berechnen->setObjectName(QStringLiteral("BtnStatistikBerechnen"));
    m_berechnen->setToolTip(QStringLiteral("Berechnet die Warenausgangs-Statisitk erneut"));
    m_drucken = new QPushButton(QStringLiteral("Dr&ucken           "), this);
    m_drucken->setObjectName(QStringLiteral("BtnStatistikDrucken"));
    m_drucken->setToolTip(QStringLiteral("Druckt die angezeigte Grafik"));
    m_zwAblage = new QPushButton(QStringLiteral("Z&wAblage        "), this);
    m_zwAblage->setObjectName(QStringLiteral("BtnStatistikZwAblage"));
    m_zwAblage->setToolTip(QStringLiteral("Kopiert die Grafik in die Zwischenablage"));
    m_links = new QPushButton(QStringLiteral("Seite               "), this);
    m_links->setObjectName(QStringLiteral("BtnStatistikSeiteLinks"));
    m_links->setToolTip(QStringLiteral("Blättert die Grafik eine Seite nach links, wenn möglich"));
    m_rechts = new QPushButton(QStringLiteral("Seite               "), this);
    m_rechts->setObjectName(QStringLiteral("BtnStatistikSeiteRechts"));
    m_rechts->setToolTip(QStringLiteral("Blättert die Grafik eine Seite nach rechts, wenn möglich"));
    m_links->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_rechts->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_view, 0, 0, 1, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(m_links);
    row->addWidget(m_rechts);
    row->addWidget(m_drucken);
    row->addWidget(m_zwAblage);
    row->addStretch(1);
    row->addWidget(hint);
    row->addWidget(m_berechnen);
    layout->addLayout(row, 1, 0, 1, 2);
    layout->setRowStretch(0, 1);

    connect(m_berechnen, &QPushButton::clicked, this, &StatistikSeite::calculate);
    connect(m_drucken, &QPushButton::clicked, this, &StatistikSeite::print);
    connect(m_zwAblage, &QPushButton::clicked, this, &StatistikSeite::copyToClipboard);
    connect(m_rechts, &QPushButton::clicked, this, &StatistikSeite::pageRight);
    connect(m_links, &QPushButton::clicked, this, &StatistikSeite::pageLeft);
    // Another article: its statistics are calculated when the tab is seen.
    connect(&m_current, &CurrentArticle::changed, this, [this] {
        // An unseen page is only marked stale here; showEvent calculates it when the tab is shown.
        if (isVisible())
            calculate();
        else
            setCalculated(false);
    });
    setCalculated(false);
}

StatistikSeite::~StatistikSeite() = default;

void StatistikSeite::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    calculate();
}

// m_calculated gates copyToClipboard; the Berechnen button and hint stay visible in either state.
void StatistikSeite::setCalculated(bool on) {
    m_calculated = on;
    m_view->setVisible(on);
    for (QPushButton* b : {m_drucken, m_zwAblage, m_links, m_rechts})
        b->setVisible(on);
}

QString StatistikSeite::chartTitle() const {
    return analysis::statisticsTitle(m_statistics.figures);
}

// The series and figures are cleared first, so an empty article number or a database error leaves
// an empty chart, still marked calculated.
void StatistikSeite::calculate() {
    m_issues->clear();
    m_stockLine->clear();
    m_statistics = {};
    const QString article = m_current.number();
    if (!article.isEmpty()) {
        try {
            m_statistics = analysis::readArticleStatistics(m_session.lager(), article);
        } catch (const db::DbError& e) {
            showDbError(this, cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText(), e);
        }
    }
    QList<QPointF> issues, stock;
    double top = 0;
    // Old categories are removed by label before the new ones are appended. With labels drawn on
    // their end value, month i gets its label at x = i + 1; three months give points and labels at
    // 1, 2 and 3.
    m_months->setStartValue(0.5);
    for (const QString& l : m_months->categoriesLabels())
        m_months->remove(l);
    for (int i = 0; i < m_statistics.points.size(); ++i) {
        const analysis::MonthPoint& p = m_statistics.points.at(i);
        issues << QPointF(i + 1, p.quantity);
        stock << QPointF(i + 1, p.stock);
        top = std::max({top, p.quantity, p.stock});
        m_months->append(p.label(), i + 1);
    }
    m_issues->replace(issues);
    m_stockLine->replace(stock);
    // Ten percent headroom above the highest value: a top of 50 gives a range of 0 to 55. With no
    // points or only zeros, the range 0 to 1 keeps the axis non-empty.
    m_values->setRange(0, top > 0 ? top * 1.1 : 1);
    m_chart->setTitle(chartTitle());
    setCalculated(true);
    showPage(0);
}

void StatistikSeite::showPage(int first) {
    m_first = first;
    // The half offsets centre the points on the page: with first 0, the points at x = 1 through
    // kMonthsPerPage are shown.
    m_months->setRange(first + 0.5, first + kMonthsPerPage + 0.5);
}

void StatistikSeite::pageRight() {
    // Pages right only while at least one point lies beyond the current page.
    if (m_first + kMonthsPerPage < m_statistics.points.size())
        showPage(m_first + kMonthsPerPage);
}

void StatistikSeite::pageLeft() {
    // Clamped at 0, so a partial step back lands on the first page.
    if (m_first > 0)
        showPage(std::max(0, m_first - kMonthsPerPage));
}

// The view's size is scaled to the page keeping its aspect ratio and placed at the page's
// top-left. The window is set to the view's rect, so render maps widget coordinates onto that
// scaled viewport.
void StatistikSeite::paintChart(QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    QSize size = m_view->size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(m_view->rect());
    m_view->render(&painter);
}

void StatistikSeite::print() {
    if (!askYesNo(this, cat().text(msg::StatistikDrucken)))
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Landscape is set before the dialog so the dialog offers it; paintChart sets it again before
    // painting.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    paintChart(printer);
}

void StatistikSeite::copyToClipboard() {
    if (!m_calculated) {
        inform(this, cat().text(msg::KeineStatistikBerechnet));
        return;
    }
    if (!askYesNo(this, cat().text(msg::StatistikInZwischenablage)))
        return;
    // grab renders the chart view widget as it is currently shown, at the current page.
    QGuiApplication::clipboard()->setPixmap(m_view->grab());
}

} // namespace tolvex::ui
