/*
 * Builds a password prompt with one masked field, capped at settings::kPasswordMaxLength
 * characters, and OK and "&Abbrechen" buttons wired to accept and reject. ask() runs a stack
 * instance with exec() and copies the text out only on OK.
 */
#include "passwortdialog.h"

#include "settings/password.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvex::ui {

PasswortDialog::PasswortDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PasswortDialog"));
    setWindowTitle(QStringLiteral("Passwort-Dialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Bitte das Passwort eingeben:"), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("EditPasswort"));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMaxLength(settings::kPasswordMaxLength);
    m_edit->setToolTip(QStringLiteral("Bitte Passwort eingeben"));
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString PasswortDialog::password() const {
    return m_edit->text();
}

void PasswortDialog::showEvent(QShowEvent* event) {
    // Clearing here rather than in the constructor empties the field on every show, so a reused
    // dialog never starts with the previous entry.
    m_edit->clear();
    m_edit->setFocus();
    QDialog::showEvent(event);
}

bool PasswortDialog::ask(QWidget* parent, QString* text) {
    PasswortDialog d(parent);
    // Cancel, Escape and closing the window all end as Rejected, and *text is then left untouched.
    if (d.exec() != QDialog::Accepted)
        return false;
    *text = d.password();
    return true;
}

} // namespace tolvex::ui
