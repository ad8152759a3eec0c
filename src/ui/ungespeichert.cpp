/*
 * Asks before a watched window closes while an edit is pending. The constructor installs the guard
 * as the window's event filter, the filter turns each close event into a call of mayClose(), and
 * mayClose() shows the question and then runs the edit's save or discard callback.
 */
#include "ungespeichert.h"

#include "settings/messages.h"
#include "settings/msgids.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QWidget>

namespace tolvex::ui {

UnsavedEditGuard::UnsavedEditGuard(QWidget* window, Edit edit, QString question)
    : QObject(window), m_window(window), m_edit(std::move(edit)), m_question(std::move(question)) {
    if (m_question.isEmpty())
        m_question = settings::message(msgkey::UngespeicherteAenderungen);
    m_window->installEventFilter(this);
}

bool UnsavedEditGuard::mayClose() {
    // Nothing pending, or no pending callback set, returns true without asking. While the question
    // is already open, m_asking makes a second call (for example a close event during the modal
    // box) return false without opening the box again.
    if (m_asking || !m_edit.pending || !m_edit.pending())
        return !m_asking;
    m_asking = true;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(m_window, QStringLiteral("TOLVEX Lager 2"), settings::displayText(m_question),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    m_asking = false;
    switch (answer) {
    case QMessageBox::Yes:
        return m_edit.save ? m_edit.save() : false;
    case QMessageBox::No:
        if (m_edit.discard)
            m_edit.discard();
        return true;
    default:
        return false;
    }
}

bool UnsavedEditGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close && !mayClose()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tolvex::ui
