#pragma once

#include "buchungsseite.h"
#include "locations/locationtext.h"
#include "movements/issue.h"

class QTableWidget;

namespace tolvex::serials {
class StockNumbersModel;
}

namespace tolvex::ui {

// The tab "Warenausgang": the article's locations with their stock, price, customer number, the
// issue serial/batch table filled by hand or first in, first out ("in Warenausgang"), and the
// switch between the issue journal and the numbers in stock.
class WarenausgangSeite : public BuchungsSeite {
    Q_OBJECT
public:
    WarenausgangSeite(app::Session& session, ArticleSource article, QWidget* parent = nullptr);

    // "W&arenausgang " on the article's location list: checks the marked row (the article has
    // rows, the location is not blocked in the master, the row is not blocked, it holds stock),
    // then makes this tab current with the row's whole stock in "Menge" and its location chosen.
    // False (the message shown) when a check fails.
    bool startFromLocation(const locations::LocationRef& ref);

protected:
    void buildLists() override;
    void preset() override;
    movements::Result book() override;
    QWidget* fieldWidget(movements::Field field, int index) const override;
    void clearOwnFields() override;
    void locationStockRefused(const movements::Result& r) override;
    void quantityDoubleClicked() override;
    movements::Result saveAsTemplate() override;
    movements::TemplateLists currentLists() const override;
    void chooseEntries(const movements::TemplateFill& fill) override;

private:
    movements::IssueInput input() const;
    void showSerialView(bool serials);
    void takeIntoIssue();
    // Chooses the list entry of a location when none is chosen yet.
    void chooseLocation(int lager, const QString& ort);

    QComboBox* m_lagerort = nullptr;
    QLineEdit* m_preis = nullptr;
    QLineEdit* m_kunde = nullptr;
    QPushButton* m_kundeAK = nullptr;
    QLabel* m_kundeCaption = nullptr;
    QTableWidget* m_serien = nullptr;
    QComboBox* m_ansicht = nullptr;
    QLabel* m_modus = nullptr;
    QPushButton* m_inAusgang = nullptr;
    serials::StockNumbersModel* m_numbers = nullptr;
    bool m_fifo = false;
};

} // namespace tolvex::ui
