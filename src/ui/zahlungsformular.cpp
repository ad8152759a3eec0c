/*
 * A modal dialog records the payment of one open item: read-only labels for order, customer and
 * name, plus an editable date and amount. The caller fills it through setItem, runs it, and after
 * acceptance reads date() and amount(). accept keeps the dialog open until the amount parses as a
 * German decimal and the date is valid, while reject clears the labels and the amount before
 * closing.
 */
#include "zahlungsformular.h"

#include "dialogs.h"
#include "sales/openitems.h"
#include "settings/messages.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex::ui {

ZahlungsFormular::ZahlungsFormular(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TOffenPostenZahlungsFormular"));
    setWindowTitle(QStringLiteral("TOLVEX Lager 2 - Zahlungseingang"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_order = new QLabel(this);
    m_order->setObjectName(QStringLiteral("LblAuftragsnummer"));
    m_customer = new QLabel(this);
    m_customer->setObjectName(QStringLiteral("LblKundennummer"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("LblName"));
    form->addRow(QStringLiteral("Auftragsnr.:"), m_order);
    form->addRow(QStringLiteral("Kundennr.:"), m_customer);
    form->addRow(QStringLiteral("Name:"), m_name);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DatePickerZahlung"));
    m_date->setCalendarPopup(true);
    // The date is always shown as day.month.year, whatever the system locale.
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("EditBetrag"));
    m_amount->setToolTip(QStringLiteral("Betrag/Zahlungseingang"));
    auto* dateLabel = new QLabel(QStringLiteral("&Datum:"), this);
    dateLabel->setBuddy(m_date);
    auto* amountLabel = new QLabel(QStringLiteral("&Betrag:"), this);
    amountLabel->setBuddy(m_amount);
    form->addRow(dateLabel, m_date);
    form->addRow(amountLabel, m_amount);
    // Leaving the amount: a number is shown with two decimals.
    connect(m_amount, &QLineEdit::editingFinished, this,
            [this] { m_amount->setText(sales::formattedAmountInput(m_amount->text())); });

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setToolTip(
        QStringLiteral("Schließt das Zahlungseingangs-Formular und speichert den Zahlungseingang"));
    // As the default button, OK is also triggered by Return, so that path passes the same checks
    // in accept.
    m_ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Abbruch"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnAbbruch"));
    cancel->setToolTip(QStringLiteral("Schließt das Zahlungseingangs-Formular ohne zu speichern"));
    // Both buttons go through the overridden accept and reject, so the checks and the clearing
    // below are never bypassed.
    connect(buttons, &QDialogButtonBox::accepted, this, &ZahlungsFormular::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ZahlungsFormular::reject);
    layout->addWidget(buttons);
}

void ZahlungsFormular::setItem(const QString& order, const QString& customer, const QString& name,
                               const QString& amount, const QDate& today) {
    m_order->setText(order);
    m_customer->setText(customer);
    m_name->setText(name);
    m_date->setDate(today);
    m_amount->setText(amount);
    // Selecting the proposed amount lets typing replace it instead of appending to it.
    m_amount->selectAll();
    m_amount->setFocus();
}

QDate ZahlungsFormular::date() const {
    return m_date->date();
}

QString ZahlungsFormular::amount() const {
    return m_amount->text();
}

void ZahlungsFormular::accept() {
    // The amount is checked before the date; only a bad amount moves the focus back, while a bad
    // date just shows its message.
    if (!app::Decimal::parseGerman(m_amount->text())) {
        showError(this, settings::message(msg::ZahlungsbetragNichtNumerisch));
        m_amount->setFocus();
        return;
    }
    if (!m_date->date().isValid()) {
        showError(this, settings::message(msg::ZahlungsdatumUngueltig));
        return;
    }
    QDialog::accept();
}

void ZahlungsFormular::reject() {
    // The date field keeps its value; setItem sets it again for the next item.
    m_order->clear();
    m_customer->clear();
    m_name->clear();
    m_amount->clear();
    QDialog::reject();
}

} // namespace tolvex::ui
