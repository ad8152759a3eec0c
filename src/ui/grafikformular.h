#pragma once

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QChart;
class QChartView;
class QHorizontalBarSeries;
class QBarSet;
class QBarCategoryAxis;
class QValueAxis;
class QLabel;
class QLineEdit;
class QToolButton;
class QScrollBar;
class QPushButton;
class QComboBox;
class QGridLayout;

namespace tolvex::app {
class Session;
}
namespace tolvex::db {
class Connection;
}
namespace tolvex::locations {
struct ChoiceList;
struct LocationRef;
enum class OverviewFilter;
} // namespace tolvex::locations

namespace tolvex::ui {

// The chart choice of a storage location, "TGrafikFormular": a horizontal bar chart of locations
// from which the user picks a location (and in some modes a quantity). The opener fills the
// bars, shows the window modally and takes what it hands back.
class TGrafikFormular : public QDialog {
    Q_OBJECT
public:
    enum class Modus { Wareneingang, Warenausgang, UmbuchungAusgang, UmbuchungEingang, Lageruebersicht };
    // One bar: its label (warehouse " | " location, optionally " (" ...) and its value.
    struct Balken {
        QString label;
        double value = 0;
    };
    static constexpr int kSeries = 4;
    static constexpr int kBarsPerPage = 15;

    explicit TGrafikFormular(QWidget* parent = nullptr);
    ~TGrafikFormular() override;

    // Series 1 to 4 as the opener fills them; `series` from 1. Bars of different series at the
    // same position share a row. A series without bars is inactive.
    void setSeries(int series, const QList<Balken>& bars);
    void setSeriesColour(int series, const QColor& colour);
    void setChartTitle(const QString& title);
    // Shows the window modally in `modus` with the opener's quantity and location text; true
    // with "&OK" and a chosen location.
    bool choose(Modus modus, const QString& quantity = {}, const QString& location = {});
    // What "&OK" handed back: the chosen location text (label cut before " (") and the quantity.
    QString chosenLocation() const;
    QString chosenQuantity() const;

    // The user's actions, as the chart's signals and the mouse call them.
    // A click on bar `index` of `series` (from 1).
    void clickBar(int series, int index);
    // A mouse press on row `row` of the chart; -1 outside every row.
    void pressRow(int row);
    // Mouse wheel: `steps` up (positive) or down.
    void wheelQuantity(int steps);
    // The first row shown (pages of kBarsPerPage rows).
    void showFrom(int row);
    int rowCount() const;

    // The window's title for a mode.
    static QString titleOf(Modus modus);
    // Whether the mode shows the quantity controls, and whether a click takes the bar's value.
    static bool showsQuantity(Modus modus);
    static bool quantityFromBar(Modus modus);
    // A bar's label cut before " (": the text up to two characters before the first "(".
    static QString locationOfLabel(const QString& label);
    // The quantity after `steps` of the wheel: never below 1; a text that is no number stays.
    static QString steppedQuantity(const QString& quantity, int steps);
    // The entry of the opener's list that the chosen location selects: equal to it for the
    // receipt list and the transfer target, the first beginning with it for the issue list and the
    // transfer source; -1 when none does.
    static int entryFor(Modus modus, const QStringList& entries, const QString& chosen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void rebuild();
    QString rowLabel(int row) const;

    Modus m_modus = Modus::Lageruebersicht;
    std::array<QList<Balken>, kSeries> m_bars;
    std::array<QColor, kSeries> m_colours;
    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
    QHorizontalBarSeries* m_series = nullptr;
    QBarCategoryAxis* m_rows = nullptr;
    QValueAxis* m_values = nullptr;
    QScrollBar* m_page = nullptr;
    QLabel* m_lagerortCaption = nullptr;
    QLineEdit* m_lagerort = nullptr;
    QLabel* m_mengeCaption = nullptr;
    QLineEdit* m_menge = nullptr;
    QToolButton* m_auf = nullptr;
    QToolButton* m_ab = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abbrechen = nullptr;
    QStringList m_categories;
};

// ---------------------------------------------------------------------------------------------
// The openers of the booking tabs.

// The chart title of the receipt-side lists.
QString receiptChartTitle();

// The chart button of a booking tab, placed in `grid`; none (nullptr) unless
// ALSYSTEM.WARENBEWEGUNGEN_GRAFISCH is "J".
QPushButton* addChartButton(const app::Session& session, QGridLayout* grid, int row, int column,
                            const QString& toolTip, QWidget* parent);

// The bars of a receipt-side list (the receipt list, the transfer's target list) read with its
// totals: series 1 the article's own stock (green), series 3 the stock of all articles there
// (blue), series 2 the capacity (red).
void fillReceiptBars(TGrafikFormular& chart, const locations::ChoiceList& list);
// The bars of an issue-side list from its entry texts ("1 | R01-02 [Bstd.: 12]"): the stock
// there, in `series`, labelled with the location and, when `dates` knows it, " (" receipt date ")".
void fillSourceBars(TGrafikFormular& chart, int series, const QStringList& entries,
                    const QHash<QString, QDate>& dates = {});

// What "&OK" hands back to a booking tab: the list entry the chosen location selects (none when
// it is not found) and, in the modes with a quantity, a non-empty quantity into `menge`.
void handBack(TGrafikFormular::Modus modus, const QString& chosen, const QString& quantity, QComboBox* list,
              QLineEdit* menge);

// Opens the chart choice for a booking tab's location list; with an empty list informs instead.
// `fill` puts the bars in.
void openChartChoice(QWidget* parent, TGrafikFormular::Modus modus, const QString& title, QComboBox* list,
                     QLineEdit* menge, const std::function<void(TGrafikFormular&)>& fill);

// ---------------------------------------------------------------------------------------------
// The storage-locations window's overview ("Zeigt die Lagerorte grafisch").

// Reads the locations by the window's filter, shows them (series 1 the stock of all articles,
// blue; series 2 the capacity, red) and returns the location chosen with "&OK". Informs instead
// when there is no location; nothing when the choice is cancelled or names no location.
std::optional<locations::LocationRef> chooseInOverview(QWidget* parent, const db::Connection& lager,
                                                       locations::OverviewFilter filter);

} // namespace tolvex::ui
