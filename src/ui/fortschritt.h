#pragma once

// The progress window of a longer piece of work. It is made only when the work reports its
// first step (never before the questions that come first), and it steps aside whenever the work
// asks or tells something: a window-modal progress window would cover the question box and block
// it, so that the question could no longer be answered.

#include "app/questions.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace tolvex::ui {

class WorkProgress {
public:
    WorkProgress(QWidget* parent, QString text, QString cancelText = {}, int minimumDuration = 500);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Shows `done` of `total`, making the window at the first call; false once the user has
    // cancelled (then also while the window is away).
    bool step(qint64 done, qint64 total);
    // Takes the window away; the next step makes it again.
    void close();
    bool wasCanceled() const;
    // The window while it exists (tests), else nullptr.
    QProgressDialog* dialog() const;

private:
    QWidget* m_parent;
    QString m_text;
    QString m_cancelText;
    int m_minimumDuration;
    QPointer<QProgressDialog> m_dialog;
    bool m_canceled = false;
};

// The asker of work with a progress window: takes the window away before every question and
// message, then hands them on.
class ProgressAsker : public app::Asker {
public:
    ProgressAsker(app::Asker& inner, WorkProgress& progress) : m_inner(inner), m_progress(progress) {}
    app::Answer ask(const app::Question& question, bool* switchedOff) override;
    void inform(const QString& text) override;
    void error(const QString& text) override;
    void warn(const QString& text) override;
    void failure(const QString& text, const QString& detail) override;

private:
    app::Asker& m_inner;
    WorkProgress& m_progress;
};

} // namespace tolvex::ui
