#pragma once

#include <QDialog>
#include <QList>
#include <QString>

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

    explicit TGrafikFormular(QWidget* parent = nullptr);
    ~TGrafikFormular() override;

    // Series 1 to 4 as the opener fills them; `series` from 1.
    void setSeries(int series, const QList<Balken>& bars);
    void setChartTitle(const QString& title);
    // Shows the window modally in `modus` with the opener's quantity and location text; true
    // with "&OK" and a chosen location.
    bool choose(Modus modus, const QString& quantity = {}, const QString& location = {});
    // What "&OK" handed back: the chosen location text (label cut before " (") and the quantity.
    QString chosenLocation() const;
    QString chosenQuantity() const;
};

} // namespace tolvex::ui
