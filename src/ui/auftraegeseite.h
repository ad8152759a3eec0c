#pragma once

#include "app/session.h"
#include "articles/histories.h"
#include "sales/orderlist.h"
#include "sales/orders.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace tolvex::ui {

class AuftragsFormular;
class KundenFormular;
class GridLayoutKeeper;

// The tab "Aufträge" of the customer window ("Kunden-Auftragsverwaltung"): the list of all
// orders and quotes with its filter on the current customer, the search, creating, editing,
// copying and cancelling documents, the open items and the printed order lists.
class AuftraegeSeite : public QWidget {
    Q_OBJECT
public:
    AuftraegeSeite(app::Session& session, KundenFormular& kunden, QWidget* parent = nullptr);
    ~AuftraegeSeite() override;

    // The buttons.
    void neu();
    void bearbeiten();
    void kopieren();
    void stornieren();
    void offenePosten();
    void drucken(sales::OrderListPrint print);
    void filterUmschalten(bool on);
    void suchen();
    // A click on a column title.
    void sortieren(int section);

    // For tests.
    sales::OrderListModel* list() const { return m_list; }
    QTableView* grid() const { return m_grid; }
    QToolButton* filterButton() const { return m_filter; }
    QLabel* filterLabel() const { return m_filterLabel; }
    QComboBox* searchTerm() const { return m_term; }
    QPushButton* searchButton() const { return m_suchen; }
    const sales::OrderRights& rights() const { return m_rights; }
    // Called with the order window before it runs (tests fill it and press its buttons).
    std::function<void(AuftragsFormular&)> onOrderWindow;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void customerChanged();
    void reread(const QString& stored = {}, const QString& customer = {});
    bool listEmpty();
    // Runs the order window; the document as saved, or nullopt when it was cancelled.
    std::optional<sales::OrderHeader> runWindow(const sales::OrderHeader& header);
    void afterSave(const AuftragsFormular& window);
    void resetSearch();

    app::Session& m_session;
    KundenFormular& m_kunden;
    sales::OrderRights m_rights;
    sales::OrderListModel* m_list = nullptr;
    articles::SearchHistory m_history{QStringLiteral("Auftrag")};
    QTableView* m_grid = nullptr;
    GridLayoutKeeper* m_layout = nullptr;
    QToolButton* m_filter = nullptr;
    QLabel* m_filterLabel = nullptr;
    QToolButton* m_searchToggle = nullptr;
    QWidget* m_searchPanel = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_operator = nullptr;
    QComboBox* m_term = nullptr;
    QPushButton* m_suchen = nullptr;
    bool m_newSearch = true;
};

// Fills the customer window's tab "Aufträge"; without the right to see orders the tab is hidden.
void addOrdersTab(KundenFormular& kunden, app::Session& session);

} // namespace tolvex::ui
