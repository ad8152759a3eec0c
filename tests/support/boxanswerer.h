// Answers the message boxes a window opens during a widget test and records their texts; other
// modal windows (a password dialog, a preview) go to a handler of the test.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace tolvex::test {

class BoxAnswerer : public QObject {
public:
    // Each box that appears is answered with the next button of `answers`; when they are used
    // up, with `fallback` where the box has it, else with its default (or escape, or first)
    // button.
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {},
                         QMessageBox::StandardButton fallback = QMessageBox::NoButton)
        : m_answers(std::move(answers)), m_fallback(fallback) {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    // The buttons for the next boxes.
    void answer(QList<QMessageBox::StandardButton> answers) { m_answers = std::move(answers); }

    // Called once for each other modal window that comes up.
    std::function<void(QWidget*)> onOtherWindow;

    QStringList texts; // as shown: line breaks instead of "\r"

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            if (onOtherWindow)
                onOtherWindow(modal);
            return;
        }
        texts << box->text();
        QAbstractButton* b = nullptr;
        if (!m_answers.isEmpty())
            b = box->button(m_answers.takeFirst());
        if (!b && m_fallback != QMessageBox::NoButton)
            b = box->button(m_fallback);
        if (!b)
            b = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                     : box->escapeButton();
        if (!b && !box->buttons().isEmpty())
            b = box->buttons().first();
        if (b)
            QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
    }

    QList<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_fallback;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

} // namespace tolvex::test
