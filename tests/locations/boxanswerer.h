// Answers the message boxes a window opens during a widget test and records their texts.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace tolvex::test {

class BoxAnswerer : public QObject {
public:
    // Each box that appears is answered with the next button of `answers`; when they are used
    // up, with its default (or escape) button.
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {}) : m_answers(std::move(answers)) {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    // The buttons for the next boxes.
    void answer(QList<QMessageBox::StandardButton> answers) { m_answers = std::move(answers); }

    QStringList texts;

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        texts << box->text();
        QAbstractButton* b = nullptr;
        if (!m_answers.isEmpty())
            b = box->button(m_answers.takeFirst());
        if (!b)
            b = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                     : box->escapeButton();
        if (!b && !box->buttons().isEmpty())
            b = box->buttons().first();
        if (b)
            QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
    }

    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

} // namespace tolvex::test
