#pragma once

// "TOLVEX Lager 2 - Offene Posten": the open items of all customers, payments, dunning letters.

#include <QByteArray>
#include <QDialog>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tolvex::app {
class Session;
}
namespace tolvex::sales {
class OpenItemListModel;
}

namespace tolvex::ui {

class GridLayoutKeeper;
class ZahlungsFormular;

class OffenePostenFormular : public QDialog {
    Q_OBJECT
public:
    OffenePostenFormular(app::Session& session, QWidget* parent = nullptr);

    // Controls the tests reach.
    QTableView* grid() const { return m_grid; }
    sales::OpenItemListModel* list() const { return m_list; }
    QLabel* statusLine() const { return m_status; }
    QComboBox* reportChoice() const { return m_reportChoice; }
    QLineEdit* dunningDate(int level) const { return m_dunningDates[level - 1]; }
    // The payment dialog, made on the first payment and kept.
    ZahlungsFormular* zahlungsFormular() const { return m_zahlung; }

    // The buttons.
    void zahlungseingang();
    void drucken();
    void mahnstufeReduzieren();
    void loeschen();
    // Makes a row of the list current.
    void gotoRow(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildButtons(QWidget* parent, QBoxLayout* layout);
    // Whether the list holds a row; otherwise tells so.
    bool hasCurrentItem();
    // Reads the list again and makes the item current again (or the row it stood on).
    void reopen(const QString& stored, const QString& customer, int row);
    void showCurrent();
    void updateStatus();

    app::Session& m_session;
    sales::OpenItemListModel* m_list = nullptr;
    QTableView* m_grid = nullptr;
    GridLayoutKeeper* m_layout = nullptr;
    QByteArray m_headerState;
    bool m_mayChange = false;
    bool m_mayDelete = false;
    QLineEdit* m_dunningDates[4] = {};
    QComboBox* m_reportChoice = nullptr;
    QPushButton* m_zahlungButton = nullptr;
    QPushButton* m_reduzierenButton = nullptr;
    QPushButton* m_loeschenButton = nullptr;
    QLabel* m_status = nullptr;
    ZahlungsFormular* m_zahlung = nullptr;
};

} // namespace tolvex::ui
