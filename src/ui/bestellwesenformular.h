#pragma once

#include "app/session.h"
#include "currentarticle.h"
#include "purchasing/orderproposals.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QWidget;

namespace tolvex::ui {

class GridLayoutKeeper;
class HauptFormular;

// "TOLVEX Lager 2 - Bestellwesen": the order proposals (all articles or only the proposals, in
// one of five orders, with navigator and search), copying them into the workstation's order list
// ("B&estellen", "&Alle bestellen"), the editable order list with its navigator, "Sync",
// "&Importieren", "&Buchen", printing the proposals and the purchase orders, "&Schließen". Modal.
class BestellwesenFormular : public QDialog {
    Q_OBJECT
public:
    BestellwesenFormular(app::Session& session, CurrentArticle& current, QWidget* parent = nullptr);

    QTableView* proposalGrid() const { return m_proposalGrid; }
    QTableView* orderGrid() const { return m_orderGrid; }
    purchasing::ProposalListModel* proposals() const { return m_proposals; }
    QStandardItemModel* orders() const { return m_orders; }

    void reopenProposals();
    void reloadOrders(qint64 keepId = 0);

    void bestellen();
    void alleBestellen();
    void sync();
    void importieren();
    void buchen();
    void bestellungenDrucken();
    void vorschlaegeDrucken();
    void schliessen();
    void deleteOrder();
    // Adding a line by hand: refused with its information.
    void refuseInsert();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildSearch(QWidget* parent);
    void updateQuantity();
    void orderEdited(int row, int column);
    void stepSearch();
    void printAfterBooking();
    qint64 currentOrderId() const;

    app::Session& m_session;
    CurrentArticle& m_current;
    QComboBox* m_anzeigen = nullptr;
    QComboBox* m_sortieren = nullptr;
    QLabel* m_proposalTitle = nullptr;
    QLabel* m_quantity = nullptr;
    QTableView* m_proposalGrid = nullptr;
    purchasing::ProposalListModel* m_proposals = nullptr;
    QTableView* m_orderGrid = nullptr;
    QStandardItemModel* m_orders = nullptr;
    QPushButton* m_printProposals = nullptr;
    QWidget* m_searchPanel = nullptr;
    QComboBox* m_searchField = nullptr;
    QComboBox* m_searchTerm = nullptr;
    QPushButton* m_searchButton = nullptr;
    bool m_searchRestart = true;
    bool m_loading = false;
    GridLayoutKeeper* m_layoutProposals = nullptr;
    GridLayoutKeeper* m_layoutOrders = nullptr;
};

// The main window's button "Bestellwesen" and the menu "Bestellüberwachung", when the workstation
// may use purchasing.
void addPurchasingEntries(HauptFormular& main, app::Session& session, CurrentArticle& current);

} // namespace tolvex::ui
