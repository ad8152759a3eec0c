#pragma once

#include "buchungsseite.h"

class QTableWidget;
class QSpinBox;

namespace tolvex::serials {
class StockNumbersModel;
}

namespace tolvex::ui {

// The tab "Wareneingang": location choice list of the proposal mode, price, customer number,
// the receipt serial/batch table, and the switch between the receipt journal and the numbers in
// stock ("Tabellenansicht").
class WareneingangSeite : public BuchungsSeite {
    Q_OBJECT
public:
    WareneingangSeite(app::Session& session, ArticleSource article, QWidget* parent = nullptr);

protected:
    void buildLists() override;
    void preset() override;
    movements::Result book() override;
    QWidget* fieldWidget(movements::Field field, int index) const override;
    void clearOwnFields() override;

private:
    void showSerialView(bool serials);
    void printLabels();

    QComboBox* m_lagerort = nullptr;
    QLineEdit* m_preis = nullptr;
    QLabel* m_preisCaption = nullptr;
    QLineEdit* m_kunde = nullptr;
    QLabel* m_kundeCaption = nullptr;
    QTableWidget* m_serien = nullptr;
    QComboBox* m_ansicht = nullptr;
    QSpinBox* m_etiketten = nullptr;
    QPushButton* m_etikettenDrucken = nullptr;
    serials::StockNumbersModel* m_numbers = nullptr;
};

} // namespace tolvex::ui
