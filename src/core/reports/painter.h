#pragma once

#include "page.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace tolvex::reports {

// Draws one laid-out page with a painter whose device has the given resolution (dots per
// inch); page coordinates are millimetres from the paper's top-left corner.
void paintPage(QPainter& painter, const Page& page, double dpiX, double dpiY);

// Page layout of a device for pages of the given size (mm, as printed), no margins.
void setDevicePage(QPagedPaintDevice* device, const QSizeF& size);

// Draws pages as they are completed onto a paged device (PDF writer, printer, preview
// printer). Pages outside [fromPage, toPage] are skipped (0 = no limit).
class PaintDeviceSink : public PageCollector {
public:
    explicit PaintDeviceSink(QPagedPaintDevice* device, int fromPage = 0, int toPage = 0);
    void beginDocument(const Project& project) override;
    bool endDocument() override;
    QString error() const override { return m_error; }
    int pagesPainted() const { return m_painted; }
    // Called after every painted page (progress); returning false stops painting.
    std::function<bool(int page)> onPage;

protected:
    void pageDone(const Page& page) override;

private:
    QPagedPaintDevice* m_device;
    QPainter m_painter;
    int m_from;
    int m_to;
    int m_painted = 0;
    bool m_failed = false;
    QString m_error;
};

// Draws pages kept in memory onto a device (the preview draws this way as often as needed).
bool paintPages(QPagedPaintDevice* device, const QList<Page>& pages, int fromPage = 0, int toPage = 0);

} // namespace tolvex::reports
