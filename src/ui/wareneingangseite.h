#pragma once

#include "buchungsseite.h"
#include "movements/receipt.h"

class QTableWidget;
class QSpinBox;

namespace tolvex::serials {
class StockNumbersModel;
}
namespace tolvex::locations {
class LocationChoiceModel;
}

namespace tolvex::ui {

// The tab "Wareneingang": location choice list of the proposal mode, price, customer number,
// the receipt serial/batch table, the switch between the receipt journal and the numbers in
// stock ("Tabellenansicht"), and "Stcklst.Prüf." (the article's bill of materials for the
// quantity entered).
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
    movements::Result saveAsTemplate() override;
    movements::TemplateLists currentLists() const override;
    void chooseEntries(const movements::TemplateFill& fill) override;

private:
    movements::ReceiptInput input() const;
    void showSerialView(bool serials);
    void printLabels();
    void printBillOfMaterials();

    QComboBox* m_lagerort = nullptr;
    locations::LocationChoiceModel* m_choices = nullptr; // the list of m_lagerort
    QLineEdit* m_preis = nullptr;
    QLabel* m_preisCaption = nullptr;
    QLineEdit* m_kunde = nullptr;
    QPushButton* m_kundeAK = nullptr;
    QLabel* m_kundeCaption = nullptr;
    QTableWidget* m_serien = nullptr;
    QComboBox* m_ansicht = nullptr;
    QLabel* m_etikettenCaption = nullptr;
    QSpinBox* m_etiketten = nullptr;
    QPushButton* m_stueckliste = nullptr;
    QPushButton* m_etikettenDrucken = nullptr;
    serials::StockNumbersModel* m_numbers = nullptr;
};

} // namespace tolvex::ui
