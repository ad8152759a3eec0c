/*
 * Lets the user pick a storage location, and in some modes a quantity, from a horizontal bar
 * chart. The chart has up to four series that share category rows, paged by a scrollbar showing 15
 * rows at a time. Clicking a bar or pressing on a row fills the location field; the wheel and the
 * arrow buttons step the quantity. choose() sets the mode and runs the dialog modally. The free
 * functions fill the series from a booking tab's list or the location overview and write the
 * choice back into that tab's combo box and quantity field.
 */
#include "grafikformular.h"

#include "app/numbers.h"
#include "app/session.h"
#include "dialogs.h"
#include "locations/choicelist.h"
#include "locations/locationoverview.h"
#include "locations/locationtext.h"
#include "settings/messages.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>

namespace tolvex::ui {

namespace {

// Bounds for steppedQuantity. A typed quantity above the upper bound becomes the bound itself, so
// "40000" stepped +1 gives "40001", not 32767; "32767" +1 stays "32767", and "1" −1 stays "1".
constexpr int kMinQuantity = 1;
constexpr int kMaxQuantity = 32767;

} // namespace

TGrafikFormular::TGrafikFormular(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TGrafikFormular"));
    // Default colour per series index 0 to 3; the fill functions override them with
    // setSeriesColour.
    m_colours = {QColor(Qt::green), QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green)};

    m_chart = new QChart;
    m_chart->setTitle(QStringLiteral("Lagerorte (Grün=Lagerortbestand dieses Artikels / "
                                     "Blau=Gesamtlagerortbestand / Rot=max. Lagerortbestand)"));
    m_chart->legend()->hide();
    m_series = new QHorizontalBarSeries(m_chart);
    m_series->setLabelsVisible(true);
    m_chart->addSeries(m_series);
    m_rows = new QBarCategoryAxis(m_chart);
    m_rows->setTitleText(
        QStringLiteral("Lager / Lagerortbezeichnung, bei Warenag. (Letztes Eingangsdatum für FIFO)"));
    m_values = new QValueAxis(m_chart);
    m_values->setTitleText(QStringLiteral("Lagerortbestand"));
    m_values->setLabelFormat(QStringLiteral("%d"));
    m_chart->addAxis(m_rows, Qt::AlignLeft);
    m_chart->addAxis(m_values, Qt::AlignBottom);
    m_series->attachAxis(m_rows);
    m_series->attachAxis(m_values);
    // The clicked signal gives the bar set, not the series number, and rebuild() skips empty
    // series, so set positions do not match series numbers. The "series" property stored on each
    // set maps the click back to m_bars; an unknown set is ignored.
    connect(m_series, &QAbstractBarSeries::clicked, this, [this](int index, QBarSet* set) {
        const QList<QBarSet*> sets = m_series->barSets();
        const int i = int(sets.indexOf(set));
        const QVariant series = i >= 0 ? sets.at(i)->property("series") : QVariant();
        if (series.isValid())
            clickBar(series.toInt(), index);
    });

    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("ChartLagerorte"));
    m_view->setRenderHint(QPainter::Antialiasing);
    // Mouse presses and wheel events on the chart area reach eventFilter before the chart view
    // handles them.
    m_view->viewport()->installEventFilter(this);
    m_page = new QScrollBar(Qt::Vertical, this);
    m_page->setObjectName(QStringLiteral("ScrollSeite"));
    m_page->setPageStep(kBarsPerPage);
    // showFrom writes the clamped value back to the scrollbar; it does so only when the value
    // differs, which stops the signal from looping.
    connect(m_page, &QScrollBar::valueChanged, this, &TGrafikFormular::showFrom);

    m_lagerortCaption = new QLabel(QStringLiteral("Gewählter Lagerort"), this);
    m_lagerort = new QLineEdit(this);
    m_lagerort->setObjectName(QStringLiteral("EditGewaehlterLagerort"));
    m_lagerort->setReadOnly(true);
    m_mengeCaption = new QLabel(QStringLiteral("Menge"), this);
    m_menge = new QLineEdit(this);
    m_menge->setObjectName(QStringLiteral("EditMenge"));
    m_auf = new QToolButton(this);
    m_auf->setArrowType(Qt::UpArrow);
    m_ab = new QToolButton(this);
    m_ab->setArrowType(Qt::DownArrow);
    connect(m_auf, &QToolButton::clicked, this, [this] { wheelQuantity(1); });
    connect(m_ab, &QToolButton::clicked, this, [this] { wheelQuantity(-1); });

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setToolTip(QStringLiteral("Schließt das Formular und übernimmt die Daten"));
    m_abbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    m_abbrechen->setObjectName(QStringLiteral("BtnAbbrechen"));
    m_abbrechen->setToolTip(QStringLiteral("Schließt das Formular ohne die Daten zu übernehmen"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    auto* chartRow = new QHBoxLayout;
    chartRow->addWidget(m_view, 1);
    chartRow->addWidget(m_page);
    layout->addLayout(chartRow, 0, 0, 1, 6);
    layout->addWidget(m_lagerortCaption, 1, 0);
    layout->addWidget(m_lagerort, 1, 1);
    layout->addWidget(m_mengeCaption, 1, 2);
    layout->addWidget(m_menge, 1, 3);
    auto* upDown = new QHBoxLayout;
    upDown->addWidget(m_auf);
    upDown->addWidget(m_ab);
    layout->addLayout(upDown, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_abbrechen);
    layout->addLayout(buttons, 2, 0, 1, 6);
    layout->setColumnStretch(1, 1);
    resize(900, 650);
    // Closing hides the quantity and location controls; the next opener shows what its mode needs.
    connect(this, &QDialog::finished, this, [this] {
        for (QWidget* w : {static_cast<QWidget*>(m_lagerortCaption), static_cast<QWidget*>(m_lagerort),
                           static_cast<QWidget*>(m_mengeCaption), static_cast<QWidget*>(m_menge),
                           static_cast<QWidget*>(m_auf), static_cast<QWidget*>(m_ab)})
            w->hide();
    });
}

TGrafikFormular::~TGrafikFormular() = default;

// Lageruebersicht, and any other value, falls through to the overview title.
QString TGrafikFormular::titleOf(Modus modus) {
    switch (modus) {
    case Modus::Wareneingang:
        return QStringLiteral("Wareneingang");
    case Modus::Warenausgang:
        return QStringLiteral("Warenausgang");
    case Modus::UmbuchungAusgang:
        return QStringLiteral("Warenumbuchung/Ausgangslagerort");
    case Modus::UmbuchungEingang:
        return QStringLiteral("Warenumbuchung/Eingangslagerort");
    case Modus::Lageruebersicht:
        break;
    }
    return QStringLiteral("Lagerübersicht");
}

bool TGrafikFormular::showsQuantity(Modus modus) {
    return modus == Modus::Wareneingang || modus == Modus::Warenausgang || modus == Modus::UmbuchungAusgang;
}

bool TGrafikFormular::quantityFromBar(Modus modus) {
    return modus == Modus::Warenausgang || modus == Modus::UmbuchungAusgang;
}

QString TGrafikFormular::locationOfLabel(const QString& label) {
    const qsizetype open = label.indexOf(QLatin1Char('('));
    if (open < 0)
        return label;
    // Example: "1 | R01-02 (x)" has "(" at 11, so left(10) gives "1 | R01-02", dropping the blank
    // before it. A label starting with "(" gives an empty text.
    return label.left(std::max<qsizetype>(0, open - 1));
}

QString TGrafikFormular::steppedQuantity(const QString& quantity, int steps) {
    bool ok = false;
    const int q = quantity.trimmed().toInt(&ok);
    if (!ok)
        return quantity;
    // The upper bound is the larger of kMaxQuantity and q, so stepping never lowers a quantity
    // typed above it. A text like "abc" is returned unchanged.
    return QString::number(std::clamp(q + steps, kMinQuantity, std::max(kMaxQuantity, q)));
}

int TGrafikFormular::entryFor(Modus modus, const QStringList& entries, const QString& chosen) {
    if (chosen.isEmpty())
        return -1;
    // Issue-side entries carry a " [Bstd.: …]" suffix after the location (as fillSourceBars reads
    // them), so they are matched with locations::findEntry instead of exact equality.
    if (modus == Modus::Warenausgang || modus == Modus::UmbuchungAusgang)
        return locations::findEntry(entries, chosen);
    return int(entries.indexOf(chosen));
}

void TGrafikFormular::setSeries(int series, const QList<Balken>& bars) {
    // Invalid series numbers are ignored. Each setter rebuilds the whole chart, so filling three
    // series rebuilds it three times.
    if (series < 1 || series > kSeries)
        return;
    m_bars[series - 1] = bars;
    rebuild();
}

void TGrafikFormular::setSeriesColour(int series, const QColor& colour) {
    if (series < 1 || series > kSeries)
        return;
    m_colours[series - 1] = colour;
    rebuild();
}

void TGrafikFormular::setChartTitle(const QString& title) {
    m_chart->setTitle(title);
}

int TGrafikFormular::rowCount() const {
    return int(m_categories.size());
}

QString TGrafikFormular::rowLabel(int row) const {
    // Series 1, or series 4 when series 1 is inactive.
    const QList<Balken>& bars = m_bars[0].isEmpty() ? m_bars[3] : m_bars[0];
    if (row < 0 || row >= bars.size())
        return {};
    return bars.at(row).label;
}

void TGrafikFormular::rebuild() {
    // Removes the old bar sets together with their bars.
    m_series->clear();
    int rows = 0;
    // The row count is the length of the longest series.
    for (const auto& bars : m_bars)
        rows = std::max(rows, int(bars.size()));
    // One row per position; its label from the first series that has a bar there. The category
    // axis needs distinct texts, so a repeated label gets a trailing blank.
    m_categories.clear();
    double top = 0;
    for (int r = 0; r < rows; ++r) {
        QString label;
        for (const auto& bars : m_bars)
            if (r < bars.size() && label.isEmpty())
                label = bars.at(r).label;
        // Example: two rows labelled "A" become "A" and "A ". showFrom's range of first and last
        // category relies on the texts being distinct.
        while (m_categories.contains(label))
            label += QLatin1Char(' ');
        m_categories << label;
    }
    for (int s = 0; s < kSeries; ++s) {
        if (m_bars[s].isEmpty())
            continue;
        // Inactive series get no set at all; the "series" property keeps the 1-based number for
        // the click handler.
        auto* set = new QBarSet(QString::number(s + 1));
        set->setProperty("series", s + 1);
        set->setColor(m_colours[s]);
        for (int r = 0; r < rows; ++r) {
            // Shorter series are padded with 0 so every set has one value per row. Values are
            // rounded so the labels match the axis's %d format.
            const double v = r < m_bars[s].size() ? std::round(m_bars[s].at(r).value) : 0;
            set->append(v);
            top = std::max(top, v);
        }
        m_series->append(set);
    }
    m_rows->clear();
    m_rows->append(m_categories);
    // The axis gets 10% headroom, e.g. a top of 200 gives 220. The minimum of 1 keeps an all-zero
    // chart with a usable range.
    m_values->setRange(0, std::max(1.0, top * 1.1));
    // Example: 40 rows give scrollbar positions 0 to 25, each showing 15 rows.
    m_page->setRange(0, std::max(0, rows - kBarsPerPage));
    // Stays on the current page, re-clamped to the new row count.
    showFrom(m_page->value());
}

void TGrafikFormular::showFrom(int row) {
    if (m_categories.isEmpty())
        return;
    // Example: 40 rows and row 30 give first 25 and last 39. With 10 rows, first is always 0 and
    // last is 9.
    const int first = std::clamp(row, 0, std::max(0, int(m_categories.size()) - kBarsPerPage));
    const int last = std::min(int(m_categories.size()), first + kBarsPerPage) - 1;
    m_rows->setRange(m_categories.at(first), m_categories.at(last));
    if (m_page->value() != first)
        m_page->setValue(first);
}

bool TGrafikFormular::choose(Modus modus, const QString& quantity, const QString& location) {
    m_modus = modus;
    setWindowTitle(titleOf(modus));
    // The quantity and location are reset on every opening. Only the receipt and issue modes take
    // the opener's values; the transfer and overview modes start with "1" and an empty location.
    m_menge->setText(QStringLiteral("1"));
    m_lagerort->clear();
    if (modus == Modus::Wareneingang || modus == Modus::Warenausgang) {
        if (!quantity.isEmpty())
            m_menge->setText(quantity);
        m_lagerort->setText(location);
    }
    const bool q = showsQuantity(modus);
    m_lagerortCaption->show();
    m_lagerort->show();
    for (QWidget* w : {static_cast<QWidget*>(m_mengeCaption), static_cast<QWidget*>(m_menge),
                       static_cast<QWidget*>(m_auf), static_cast<QWidget*>(m_ab)})
        w->setVisible(q);
    // Each opening starts on the first page.
    showFrom(0);
    // "&OK" with an empty location field counts as no choice.
    return exec() == QDialog::Accepted && !m_lagerort->text().isEmpty();
}

QString TGrafikFormular::chosenLocation() const {
    return m_lagerort->text();
}

QString TGrafikFormular::chosenQuantity() const {
    // Empty in the modes without quantity controls, so handBack leaves the tab's quantity alone.
    return showsQuantity(m_modus) ? m_menge->text() : QString();
}

void TGrafikFormular::clickBar(int series, int index) {
    // Bars padded in by rebuild() for a shorter series have indices past its own list and are
    // ignored here.
    if (series < 1 || series > kSeries || index < 0 || index >= m_bars[series - 1].size())
        return;
    const Balken& b = m_bars[series - 1].at(index);
    m_lagerort->setText(locationOfLabel(b.label));
    if (quantityFromBar(m_modus))
        m_menge->setText(QString::number(qint64(std::llround(b.value))));
}

void TGrafikFormular::pressRow(int row) {
    m_lagerort->setText(locationOfLabel(rowLabel(row)));
}

void TGrafikFormular::wheelQuantity(int steps) {
    m_menge->setText(steppedQuantity(m_menge->text(), steps));
}

bool TGrafikFormular::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The row under the pointer: rows lie at whole category positions.
        const auto* e = static_cast<QMouseEvent*>(event);
        // View coordinates are mapped to scene, then chart, then value coordinates. For a
        // horizontal bar series, value y is the category index.
        const QPointF scene = m_view->mapToScene(e->position().toPoint());
        const QPointF inChart = m_chart->mapFromScene(scene);
        int row = -1;
        if (m_chart->plotArea().contains(inChart) && !m_categories.isEmpty()) {
            const QPointF value = m_chart->mapToValue(inChart, m_series);
            // Example: y = 3.4 rounds to row 3, within 0.5 of it. Presses outside the plot area
            // keep −1, so pressRow clears the location.
            const int r = int(std::lround(value.y()));
            if (r >= 0 && r < m_categories.size() && std::abs(value.y() - r) <= 0.5)
                row = r;
        }
        pressRow(row);
    } else if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        // Consumed here so the chart view does not scroll; the wheel changes the quantity instead.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TGrafikFormular::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Only the sign counts: each wheel event steps by exactly one, whatever the delta size.
    if (delta != 0)
        wheelQuantity(delta > 0 ? 1 : -1);
    event->accept();
}

QString receiptChartTitle() {
    return QStringLiteral("Lagerorte (Grün=Lagerortbestand dieses Artikels / Blau=Gesamtlagerortbestand / "
                          "Rot=max. Lagerortbestand)");
}

QPushButton* addChartButton(const app::Session& session, QGridLayout* grid, int row, int column,
                            const QString& toolTip, QWidget* parent) {
    // Callers receive nullptr when the setting is off and must check for it.
    if (!session.settings().flag(QStringLiteral("WARENBEWEGUNGEN_GRAFISCH")))
        return nullptr;
    auto* b = new QPushButton(QStringLiteral("Grafik"), parent);
    b->setToolTip(toolTip);
    grid->addWidget(b, row, column);
    return b;
}

void fillReceiptBars(TGrafikFormular& chart, const locations::ChoiceList& list) {
    QList<TGrafikFormular::Balken> own, total, capacity;
    // All three series get one bar per entry in list order and share the same label. Entries that
    // are not the article's own give a stock of 0; locations outside the master data give a total
    // of 0; a capacity of zero or less gives 0.
    for (const locations::ChoiceEntry& e : list.entries) {
        const QString label = e.text();
        own << TGrafikFormular::Balken{label, e.own ? e.ownStock : 0};
        total << TGrafikFormular::Balken{label, e.inMaster ? e.totalStock : 0};
        capacity << TGrafikFormular::Balken{label, e.bestandMax > 0 ? e.bestandMax : 0};
    }
    chart.setSeriesColour(1, Qt::green);
    chart.setSeriesColour(2, Qt::red);
    chart.setSeriesColour(3, Qt::blue);
    chart.setSeries(1, own);
    chart.setSeries(2, capacity);
    chart.setSeries(3, total);
}

void fillSourceBars(TGrafikFormular& chart, int series, const QStringList& entries,
                    const QHash<QString, QDate>& dates) {
    QList<TGrafikFormular::Balken> bars;
    for (const QString& text : entries) {
        const auto ref = locations::parseEntryRef(text);
        // Entries that fail to parse are skipped, so bar positions can differ from list indices.
        // handBack therefore matches by text, not by position.
        if (!ref)
            continue;
        QString label = locations::formatEntry(ref->lager, ref->ort);
        // The date is looked up by the plain formatted location, before the " (date)" suffix is
        // added.
        const QDate d = dates.value(label);
        if (d.isValid())
            label += QStringLiteral(" (") + app::formatGermanDate(d) + QLatin1Char(')');
        // The stock stands in the entry: " [Bstd.: 12]".
        const qsizetype open = text.indexOf(QStringLiteral(" [Bstd.: "));
        double stock = 0;
        if (open >= 0) {
            // 9 is the length of " [Bstd.: ". A missing "]" takes the rest of the text, and an
            // unparseable number counts as 0.
            const qsizetype from = open + 9;
            const qsizetype close = text.indexOf(QLatin1Char(']'), from);
            stock = app::parseGermanNumber(text.mid(from, close < 0 ? -1 : close - from)).value_or(0);
        }
        bars << TGrafikFormular::Balken{label, stock};
    }
    chart.setSeriesColour(series, Qt::green);
    chart.setSeries(series, bars);
}

void handBack(TGrafikFormular::Modus modus, const QString& chosen, const QString& quantity, QComboBox* list,
              QLineEdit* menge) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    // −1 clears the combo box's selection when no entry matches the chosen location.
    list->setCurrentIndex(TGrafikFormular::entryFor(modus, entries, chosen));
    if (menge && TGrafikFormular::showsQuantity(modus) && !quantity.isEmpty())
        menge->setText(quantity);
}

void openChartChoice(QWidget* parent, TGrafikFormular::Modus modus, const QString& title, QComboBox* list,
                     QLineEdit* menge, const std::function<void(TGrafikFormular&)>& fill) {
    // An empty list never opens the chart.
    if (list->count() == 0) {
        inform(parent, settings::MessageCatalogue::builtIn().text(msg::ArtikelOhneBestandKeineLagerorte));
        return;
    }
    // A fresh dialog on the stack per opening, destroyed when the function returns.
    TGrafikFormular chart(parent);
    fill(chart);
    chart.setChartTitle(title);
    if (!chart.choose(modus, menge ? menge->text() : QString(), list->currentText()))
        return;
    handBack(modus, chart.chosenLocation(), chart.chosenQuantity(), list, menge);
}

std::optional<locations::LocationRef> chooseInOverview(QWidget* parent, const db::Connection& lager,
                                                       locations::OverviewFilter filter) {
    locations::LocationOverview overview;
    try {
        // On a database error the message is shown and no chart opens.
        overview = locations::readLocationOverview(lager, filter);
    } catch (const db::DbError& e) {
        showDbError(parent,
                    settings::MessageCatalogue::builtIn().text(msgkey::Datenbankfehler) + QLatin1Char(' ') +
                        e.databaseText(),
                    e);
        return std::nullopt;
    }
    if (overview.rows.isEmpty()) {
        inform(parent, settings::MessageCatalogue::builtIn().text(msg::ArtikelOhneBestandKeineLagerorte));
        return std::nullopt;
    }
    QList<TGrafikFormular::Balken> stock, capacity;
    for (const locations::OverviewRow& r : overview.rows) {
        const QString label = locations::formatEntry(r.ref.lager, r.ref.ort);
        // Each overview row gives one stock bar and one capacity bar with the same label.
        stock << TGrafikFormular::Balken{label, r.anzahl};
        capacity << TGrafikFormular::Balken{label, r.bestandMax > 0 ? r.bestandMax : 0};
    }
    TGrafikFormular chart(parent);
    chart.setSeriesColour(1, Qt::blue);
    chart.setSeriesColour(2, Qt::red);
    chart.setSeries(1, stock);
    chart.setSeries(2, capacity);
    chart.setChartTitle(overview.title);
    // The overview mode hides the quantity controls and starts with no location.
    if (!chart.choose(TGrafikFormular::Modus::Lageruebersicht))
        return std::nullopt;
    // "1 | R01-02": a warehouse part that is no number names nothing.
    return locations::parseEntryRef(chart.chosenLocation());
}

} // namespace tolvex::ui
