#pragma once

#include <QDialog>

class QLineEdit;

namespace tolvex::ui {

// "Passwort-Dialog": one masked field of at most ten characters, OK and "&Abbrechen". The field
// is emptied and focused each time the dialog is shown.
class PasswortDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswortDialog(QWidget* parent = nullptr);

    QString password() const;
    // Shows the dialog; true with OK, the typed text in *text.
    static bool ask(QWidget* parent, QString* text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
};

} // namespace tolvex::ui
