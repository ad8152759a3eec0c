/*
 * Shows a progress window only once the work reports a step and removes it whenever the work needs
 * the user. WorkProgress creates a window-modal QProgressDialog on the first step() and deletes it
 * in close(). A cancel is kept in m_canceled, so it still counts after the window is gone.
 * ProgressAsker wraps another Asker and closes the progress window before passing on each question
 * or message; the next step() then creates a fresh window.
 */
#include "fortschritt.h"

#include <QProgressDialog>
#include <algorithm>
#include <limits>

namespace tolvex::ui {

WorkProgress::WorkProgress(QWidget* parent, QString text, QString cancelText, int minimumDuration)
    : m_parent(parent), m_text(std::move(text)), m_cancelText(std::move(cancelText)),
      m_minimumDuration(minimumDuration) {}

// Deletes any window still open when the work's scope ends.
WorkProgress::~WorkProgress() {
    close();
}

bool WorkProgress::step(qint64 done, qint64 total) {
    if (m_canceled)
        return false;
    // QProgressDialog counts in int: larger totals are shown in per mille.
    const bool scaled = total > std::numeric_limits<int>::max();
    // A negative total gives a maximum of 0; done is then clamped to 0.
    const int maximum = scaled ? 1000 : int(std::max<qint64>(total, 0));
    // Scaled example: total 3,000,000,000 and done 1,500,000,000 give maximum 1000 and value 500.
    const int value = scaled ? int(done * 1000 / total) : int(std::clamp<qint64>(done, 0, maximum));
    if (!m_dialog) {
        // The dialog's timer for its minimum duration runs from here: the work has begun.
        m_dialog = new QProgressDialog(m_text, m_cancelText, 0, maximum, m_parent);
        m_dialog->setObjectName(QStringLiteral("WorkProgress"));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(m_minimumDuration);
        // Without these two, reaching the maximum would hide or reset the window while the work
        // may still be running.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
    }
    m_dialog->setMaximum(maximum);
    m_dialog->setValue(value);
    // Latched here so the answer survives close().
    m_canceled = m_dialog->wasCanceled();
    return !m_canceled;
}

void WorkProgress::close() {
    if (!m_dialog)
        return;
    // Read before the delete, because the dialog's own flag is lost with it.
    m_canceled = m_canceled || m_dialog->wasCanceled();
    // The QPointer becomes null, so the next step() builds a new window and restarts its
    // minimum-duration timer.
    delete m_dialog.data();
}

bool WorkProgress::wasCanceled() const {
    return m_canceled || (m_dialog && m_dialog->wasCanceled());
}

QProgressDialog* WorkProgress::dialog() const {
    return m_dialog;
}

app::Answer ProgressAsker::ask(const app::Question& question, bool* switchedOff) {
    m_progress.close();
    return m_inner.ask(question, switchedOff);
}

void ProgressAsker::inform(const QString& text) {
    m_progress.close();
    m_inner.inform(text);
}

void ProgressAsker::error(const QString& text) {
    m_progress.close();
    m_inner.error(text);
}

void ProgressAsker::warn(const QString& text) {
    m_progress.close();
    m_inner.warn(text);
}

void ProgressAsker::failure(const QString& text, const QString& detail) {
    m_progress.close();
    m_inner.failure(text, detail);
}

} // namespace tolvex::ui
