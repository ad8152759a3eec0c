#pragma once

#include "app/session.h"
#include "sales/orderlist.h"
#include "sales/orderprint.h"
#include "sales/orders.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tolvex::ui {

class CurrentArticle;
class GridLayoutKeeper;

// The positions of the open document (the working table) as the order window's grid shows
// them: "Pos." first, booked positions on lime green.
class OrderPositionsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setPositions(QList<sales::OrderPosition> positions);
    const QList<sales::OrderPosition>& positions() const { return m_positions; }
    // The row of a position by its key; -1 when it is not there.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<sales::OrderPosition> m_positions;
};

// "TOLVEX Lager 2 - Auftragsbearbeitung": one order or quote with its header on two pages,
// its positions, booking, printing and the totals. Modal; "&OK" saves the document itself and
// keeps the window open when the save is refused or fails.
class AuftragsFormular : public QDialog {
    Q_OBJECT
public:
    explicit AuftragsFormular(app::Session& session, QWidget* parent = nullptr);
    ~AuftragsFormular() override;

    // Shows the document (its positions are in the working table already) and runs the window.
    // QDialog::Accepted when it was saved.
    int edit(const sales::OrderHeader& header);

    // After the window: the document as saved, and whether an invoice was printed.
    const sales::OrderHeader& header() const { return m_header; }
    bool invoicePrinted() const { return m_invoicePrinted; }

    // The buttons.
    void positionNeu();
    void positionBearbeiten();
    void positionLoeschen();
    void positionVerschieben(bool up);
    void alleLoeschen();
    void buchen();
    void drucken();
    void designer();
    void steuerGeaendert();
    void ok();

    // For tests.
    QWidget* field(const QString& column) const { return m_fields.value(column); }
    QLabel* numberLabel() const { return m_numberLabel; }
    QLabel* totalsPanel() const { return m_totals; }
    QLabel* warningPanel() const { return m_warning; }
    QTableView* positionsGrid() const { return m_grid; }
    OrderPositionsModel* positions() const { return m_model; }
    QComboBox* customerBox() const { return m_customer; }
    QComboBox* reportBox() const { return m_report; }
    QComboBox* taxBox() const { return m_tax; }
    QPushButton* bookButton() const { return m_buchen; }
    QPushButton* cancelButton() const { return m_abbrechen; }
    QPushButton* newButton() const { return m_neu; }
    QAction* insertAction() const { return m_insert; }
    QAction* editAction() const { return m_edit; }
    QAction* removeAction() const { return m_remove; }
    QTabWidget* headerPages() const { return m_pages; }
    sales::OrderWorkTable& workTable() { return m_work; }

private:
    QWidget* buildPage1();
    QWidget* buildPage2();
    QWidget* buildPositions();
    QLineEdit* addText(const QString& column, int maxLength);
    void showHeader();
    void collectHeader();
    void fillCustomers();
    void customerChosen();
    void applyMode();
    void reloadPositions(std::optional<qint64> select = {});
    void computeTotals();
    std::optional<qint64> markedPosition() const;
    bool editPosition(const sales::OrderPosition* position);
    void showOutcome(const sales::Outcome& outcome);
    void focusNumericHeaderField();

    app::Session& m_session;
    sales::OrderWorkTable m_work;
    sales::OrderHeader m_header;
    sales::OrderWindowSettings m_settings;
    bool m_invoicePrinted = false;
    std::unique_ptr<CurrentArticle> m_noArticle;

    QTabWidget* m_pages = nullptr;
    QHash<QString, QWidget*> m_fields;
    QLabel* m_numberLabel = nullptr;
    QLabel* m_relatedLabel = nullptr;
    QLineEdit* m_number = nullptr;
    QDateEdit* m_date = nullptr;
    QComboBox* m_customer = nullptr;
    QComboBox* m_clerk = nullptr;
    QComboBox* m_tax = nullptr;
    QList<QLabel*> m_freeFieldLabels;

    OrderPositionsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    GridLayoutKeeper* m_layout = nullptr;
    QAction* m_insert = nullptr;
    QAction* m_remove = nullptr;
    QAction* m_edit = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_neu = nullptr;
    QPushButton* m_buchen = nullptr;
    QComboBox* m_report = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_designer = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abbrechen = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_warning = nullptr;
};

} // namespace tolvex::ui
