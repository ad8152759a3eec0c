/*
 * ReportUi implements the report engine's front end with Qt dialogs, all parented to one widget.
 * Progress follows a begin, progress, end order: beginProgress only records the title, and the
 * first progress call makes the window-modal box. Later calls refresh the box at most every 50 ms.
 * inform and error close the box before showing their message. The printer is made once and reused
 * for later jobs, and DesktopOpener passes files that pass isSafeToOpen to the desktop.
 */
#include "reportui.h"

#include "dialogs.h"
#include "reportdesigner.h"
#include "reportpreview.h"
#include "settings/messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QUrl>

namespace tolvex::ui {

ReportUi::ReportUi(QWidget* parent) : m_parent(parent) {}

ReportUi::~ReportUi() {
    // m_progress is a QPointer, so it is null once the dialog has been deleted elsewhere, and
    // deleting null does nothing.
    delete m_progress;
}

void ReportUi::beginProgress(const QString& title) {
    // The box is made at the job's first step: a question or message of the job before it (or
    // between its steps) must not find a window-modal progress box over it.
    endProgress();
    m_progressTitle = title;
    m_inProgress = true;
    m_lastEvents = 0;
}

bool ReportUi::progress(int percent, const QString& text) {
    // Outside a begin/end pair, progress changes nothing and reports that the job was not
    // cancelled.
    if (!m_inProgress)
        return true;
    if (!m_progress) {
        m_progress = new QProgressDialog(m_progressTitle, settings::message(msgkey::ReportAbbrechen), 0, 100,
                                         m_parent);
        m_progress->setWindowTitle(m_progressTitle);
        m_progress->setWindowModality(Qt::WindowModal);
        // Short jobs end before 400 ms and never show the box. Without auto close and auto reset,
        // reaching 100 does not hide it; only endProgress or a message does.
        m_progress->setMinimumDuration(400);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setValue(0);
    }
    // the window is kept alive without spending the job's time on it
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Calls within 50 ms of the last refresh skip the update but still report a cancel.
    // beginProgress sets m_lastEvents to 0, so the first call always refreshes.
    if (now - m_lastEvents < 50)
        return !m_progress->wasCanceled();
    m_lastEvents = now;
    if (percent < 0) {
        // A negative percent gives a 0–0 range, which shows a busy bar instead of a value.
        m_progress->setRange(0, 0);
    } else {
        m_progress->setRange(0, 100);
        m_progress->setValue(percent);
    }
    if (!text.isEmpty())
        m_progress->setLabelText(percent >= 0 ? QStringLiteral("%1 %2 %").arg(text).arg(percent) : text);
    // Processing events here is what lets a click on cancel reach the box during the job.
    QApplication::processEvents();
    return !m_progress->wasCanceled();
}

void ReportUi::endProgress() {
    m_inProgress = false;
    closeProgressBox();
}

void ReportUi::closeProgressBox() {
    if (m_progress) {
        m_progress->close();
        m_progress->deleteLater();
        // Clearing the pointer makes the next progress call of the same job build a new box.
        m_progress = nullptr;
    }
}

QPrinter* ReportUi::printer() {
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Full-page mode is set again on every call, so each job gets it even after earlier use of the
    // shared printer.
    m_printer->setFullPage(true);
    return m_printer.get();
}

bool ReportUi::printOptions(QPrinter& printer, const QString& title) {
    QPrintDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(title);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

void ReportUi::preview(const QList<reports::Page>& pages, const QString& title) {
    ReportPreviewDialog dialog(pages, title, m_parent);
    dialog.exec();
}

void ReportUi::design(const QString& projectPath, const QString& title, const reports::DesignData& data) {
    ReportDesigner designer(projectPath, title, data, m_parent);
    designer.exec();
}

void ReportUi::inform(const QString& text) {
    closeProgressBox();
    ui::inform(m_parent, text);
}

void ReportUi::error(const QString& text) {
    closeProgressBox();
    ui::showError(m_parent, text);
}

bool DesktopOpener::open(const QString& path) {
    // A path that fails isSafeToOpen is not handed to the desktop, and false is returned.
    if (!reports::isSafeToOpen(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace tolvex::ui
