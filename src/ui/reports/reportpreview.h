#pragma once

#include "reports/page.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace tolvex::ui {

// The preview of a report: the laid-out pages in Qt's print preview, with printing and
// "Als PDF speichern...". The pages are drawn by the same painter as printer and PDF.
class ReportPreviewDialog : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(QList<reports::Page> pages, const QString& title, QWidget* parent = nullptr);

    int pageCount() const { return int(m_pages.size()); }
    // Writes the pages into a PDF file; false with a message box on failure.
    bool saveAsPdf(const QString& path);

private:
    void paint(QPrinter* printer);
    void askAndSavePdf();

    QList<reports::Page> m_pages;
    QString m_title;
};

} // namespace tolvex::ui
