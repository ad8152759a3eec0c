#include "grafikformular.h"

namespace tolvex::ui {

// Placeholder until the chart choice is built.
TGrafikFormular::TGrafikFormular(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TGrafikFormular"));
}

TGrafikFormular::~TGrafikFormular() = default;

void TGrafikFormular::setSeries(int, const QList<Balken>&) {}
void TGrafikFormular::setChartTitle(const QString&) {}
bool TGrafikFormular::choose(Modus, const QString&, const QString&) {
    return false;
}
QString TGrafikFormular::chosenLocation() const {
    return {};
}
QString TGrafikFormular::chosenQuantity() const {
    return {};
}

} // namespace tolvex::ui
