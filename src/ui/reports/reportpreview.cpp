/*
 * Shows already laid-out pages in Qt's print preview. The constructor sizes the printer to the
 * first page and routes paintRequested to paint, which hands the printer's page range to
 * reports::paintPages. An added toolbar action asks for a file name and writes the same pages as a
 * PDF through savePagesAsPdf.
 */
#include "reportpreview.h"

#include "dialogs.h"
#include "reports/export.h"
#include "reports/painter.h"
#include "settings/messages.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QToolBar>

namespace tolvex::ui {

ReportPreviewDialog::ReportPreviewDialog(QList<reports::Page> pages, const QString& title, QWidget* parent)
    : QPrintPreviewDialog(parent), m_pages(std::move(pages)), m_title(title) {
    setObjectName(QStringLiteral("ReportVorschau"));
    setWindowTitle(title.isEmpty() ? settings::message(msgkey::ReportVorschau)
                                   : settings::message(msgkey::ReportVorschauTitel).arg(title));
    printer()->setFullPage(true);
    printer()->setDocName(title);
    // With no pages, the printer keeps its default page size.
    if (!m_pages.isEmpty())
        reports::setDevicePage(printer(), m_pages.front().size);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewDialog::paint);
    // If no toolbar is found, no PDF action is added, but saveAsPdf can still be called directly.
    if (QToolBar* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(settings::message(msgkey::ReportAlsPdf));
        pdf->setObjectName(QStringLiteral("AlsPdfSpeichern"));
        connect(pdf, &QAction::triggered, this, &ReportPreviewDialog::askAndSavePdf);
    }
    resize(900, 1000);
}

void ReportPreviewDialog::paint(QPrinter* printer) {
    // The page range set in the printer, for example by the print dialog, is passed on to the
    // painter.
    reports::paintPages(printer, m_pages, printer->fromPage(), printer->toPage());
}

bool ReportPreviewDialog::saveAsPdf(const QString& path) {
    const reports::Outcome o = reports::savePagesAsPdf(m_pages, path, m_title);
    if (!o.ok())
        showError(this, o.message);
    return o.ok();
}

void ReportPreviewDialog::askAndSavePdf() {
    QString name = m_title.isEmpty() ? QStringLiteral("report") : m_title;
    // A slash in the title would read as a directory in the suggested path, so "Lager 1/2" becomes
    // "Lager 1-2.pdf" in the current directory.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString path = QFileDialog::getSaveFileName(this, settings::message(msgkey::ReportAlsPdfTitel),
                                                      QDir::current().filePath(name + QStringLiteral(".pdf")),
                                                      settings::message(msgkey::ReportPdfDateien));
    // A cancelled file dialog returns an empty path, and then nothing is written.
    if (!path.isEmpty())
        saveAsPdf(path);
}

} // namespace tolvex::ui
