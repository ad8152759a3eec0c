#pragma once

// "TOLVEX Lager 2 - Zahlungseingang": the payment of one open item, date and amount.

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvex::ui {

class ZahlungsFormular : public QDialog {
    Q_OBJECT
public:
    explicit ZahlungsFormular(QWidget* parent = nullptr);

    // The item's order number, customer number and name, the proposed amount; the date is
    // today and the amount field gets the focus.
    void setItem(const QString& order, const QString& customer, const QString& name, const QString& amount,
                 const QDate& today = QDate::currentDate());
    // What "&OK" handed back.
    QDate date() const;
    QString amount() const;

    QLineEdit* amountField() const { return m_amount; }
    QDateEdit* dateField() const { return m_date; }
    QPushButton* okButton() const { return m_ok; }

    // "&OK": the amount must be a number and the date valid (the dialog stays open otherwise).
    void accept() override;
    // "&Abbruch": the item's data are cleared.
    void reject() override;

private:
    QLabel* m_order = nullptr;
    QLabel* m_customer = nullptr;
    QLabel* m_name = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_amount = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace tolvex::ui
