#pragma once

#include "reports/export.h"
#include "reports/reportcontrol.h"

#include <QPointer>
#include <QPrinter>
#include <memory>

class QProgressDialog;
class QWidget;

namespace tolvex::ui {

// The report engine's windows: progress box with cancel, print-options dialog, preview
// (with saving as PDF), designer and message boxes. One per window that prints.
class ReportUi : public reports::ReportFrontend {
public:
    explicit ReportUi(QWidget* parent);
    ~ReportUi() override;

    void beginProgress(const QString& title) override;
    bool progress(int percent, const QString& text) override;
    void endProgress() override;
    QPrinter* printer() override;
    bool printOptions(QPrinter& printer, const QString& title) override;
    void preview(const QList<reports::Page>& pages, const QString& title) override;
    void design(const QString& projectPath, const QString& title, const reports::DesignData& data) override;
    void inform(const QString& text) override;
    void error(const QString& text) override;

private:
    void closeProgressBox();

    QWidget* m_parent;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QProgressDialog> m_progress; // made at the job's first step
    QString m_progressTitle;
    bool m_inProgress = false;
    qint64 m_lastEvents = 0;
};

// Opens written export files with the desktop's program for them (plain files only).
class DesktopOpener : public reports::ResultOpener {
public:
    bool open(const QString& path) override;
};

} // namespace tolvex::ui
