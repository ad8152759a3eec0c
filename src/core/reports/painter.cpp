/*
 * Turns laid-out pages, whose coordinates are in millimetres, into drawing calls on a QPainter,
 * and sets up paged devices to match. paintPage is the one drawing routine: it converts
 * millimetres to device dots from the device's logical resolution and draws text, lines, frames
 * and barcodes item by item. PaintDeviceSink receives finished pages one at a time from its
 * PageCollector base while layout runs; it starts its painter only on the first page in range and
 * keeps the first error. paintPages does the same for pages already in memory. Both rely on
 * setDevicePage giving a margin-free full-page layout before the painter begins.
 */
#include "painter.h"

#include "code128.h"
#include "settings/messages.h"

#include <QPageLayout>
#include <QPageSize>

namespace tolvex::reports {

namespace {

// Returns the longest prefix of text that fits in width mm, found by binary search over the prefix
// length. No ellipsis is added; the text is simply cut. Text that already fits is returned whole.
QString elided(const QString& text, const ResolvedFont& font, double width) {
    if (measure::textWidth(text, font) <= width)
        return text;
    int lo = 0, hi = int(text.size());
    while (lo < hi) { // longest prefix that fits
        // Rounding mid up keeps the loop moving when hi == lo + 1. Example: 10 characters, 6 fit:
        // mid 5 fits (lo 5), mid 8 fails (hi 7), mid 6 fits (lo 6), mid 7 fails (hi 6), result 6
        // characters.
        const int mid = (lo + hi + 1) / 2;
        if (measure::textWidth(text.left(mid), font) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

Qt::Alignment horizontal(Align a) {
    switch (a) {
    case Align::Left:
        return Qt::AlignLeft;
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    }
    // Reached only for a value outside the enum's named cases.
    return Qt::AlignLeft;
}

} // namespace

void paintPage(QPainter& p, const Page& page, double dpiX, double dpiY) {
    // Dots per millimetre. At 1200 dpi, sx = 1200 / 25.4 ≈ 47.24, so a 10 mm item is about 472
    // dots wide.
    const double sx = dpiX / 25.4, sy = dpiY / 25.4;
    auto toDevice = [&](const QRectF& r) {
        return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    };
    // Paired with restore at the end, so the pen, brush, font and render hint set here do not leak
    // into the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    ResolvedFont current;
    bool fontSet = false;
    // Calls setFont only when the font differs from the last one set. Consecutive cells with the
    // same font, the usual case, skip building a QFont.
    auto useFont = [&](const ResolvedFont& f) {
        if (!fontSet || !(current == f)) {
            p.setFont(f.toQFont());
            current = f;
            fontSet = true;
        }
    };
    for (const PlacedBand& band : page.bands) {
        for (const PageItem& item : band.items) {
            switch (item.kind) {
            case Element::Kind::Text: {
                if (item.text.isEmpty())
                    break;
                useFont(item.font);
                // Line and frame items leave a scaled pen behind, and barcodes leave NoPen, so
                // text sets its pen again each time.
                p.setPen(Qt::black);
                // Wrapped text already holds the layouter's line breaks. Each line gets its own
                // row of lineHeight, drawn from the top of the rect.
                if (item.wrapped) {
                    const double lh = measure::lineHeight(item.font);
                    const QStringList lines = item.text.split(QLatin1Char('\n'));
                    for (int i = 0; i < lines.size(); ++i) {
                        // Row i starts 0.3 mm below the rect top plus i line heights.
                        const QRectF line(item.rect.x(), item.rect.y() + 0.3 + i * lh, item.rect.width(), lh);
                        // Stops at the first row ending more than 0.5 mm below the rect. The slack
                        // keeps a last row that only rounds past the edge; rows further down are
                        // dropped.
                        if (line.bottom() > item.rect.bottom() + 0.5)
                            break;
                        p.drawText(toDevice(line),
                                   int(horizontal(item.align) | Qt::AlignTop | Qt::TextSingleLine),
                                   elided(lines.at(i), item.font, item.rect.width()));
                    }
                } else {
                    // Unwrapped text is one line centred vertically in its rect and cut to the
                    // rect width.
                    p.drawText(toDevice(item.rect),
                               int(horizontal(item.align) | Qt::AlignVCenter | Qt::TextSingleLine),
                               elided(item.text, item.font, item.rect.width()));
                }
                break;
            }
            case Element::Kind::Line: {
                QPen pen(Qt::black);
                // The pen width is scaled only by the horizontal factor, so on a device with
                // unequal x and y resolution it follows dpiX.
                pen.setWidthF(item.lineWidth * sx);
                p.setPen(pen);
                // For lines the rect's corners are the two end points, so any direction, including
                // upward diagonals, is stored as top-left to bottom-right.
                p.drawLine(QPointF(item.rect.left() * sx, item.rect.top() * sy),
                           QPointF(item.rect.right() * sx, item.rect.bottom() * sy));
                break;
            }
            case Element::Kind::Frame: {
                QPen pen(Qt::black);
                pen.setWidthF(item.lineWidth * sx);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(toDevice(item.rect));
                break;
            }
            case Element::Kind::Barcode: {
                if (item.text.isEmpty())
                    break;
                const QList<int> widths = code128::encode(item.text);
                // The module count is the barcode's own width plus 10 modules of blank quiet zone
                // on each side. Example: 68 modules in a 50 mm rect gives 88 modules of about
                // 0.568 mm each; drawing starts 10 modules (5.68 mm) in.
                const int modules = code128::moduleCount(widths) + 20; // quiet zones
                const double module = item.rect.width() / modules;
                // The readable text goes under the bars only when the item is at least 9 mm high;
                // 3.5 mm of the height is then kept for it.
                const bool withText = item.rect.height() >= 9;
                const double textHeight = withText ? 3.5 : 0;
                const double barHeight = item.rect.height() - textHeight;
                double x = item.rect.x() + 10 * module;
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                for (int i = 0; i < widths.size(); ++i) {
                    const double w = widths[i] * module;
                    // Even indexes are bars and odd ones spaces, so only even widths are filled; x
                    // still advances past both.
                    if (i % 2 == 0)
                        p.drawRect(QRectF(x * sx, item.rect.y() * sy, w * sx, barHeight * sy));
                    x += w;
                }
                // Resets the brush so the next frame or text is not filled black.
                p.setBrush(Qt::NoBrush);
                if (withText) {
                    ResolvedFont f = item.font;
                    // The caption under the bars uses the item's font but never larger than 8 pt,
                    // so it fits the 3.5 mm strip.
                    f.size = qMin(f.size, 8.0);
                    useFont(f);
                    p.setPen(Qt::black);
                    p.drawText(toDevice(QRectF(item.rect.x(), item.rect.y() + barHeight, item.rect.width(),
                                               textHeight)),
                               int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine), item.text);
                }
                break;
            }
            }
        }
    }
    p.restore();
}

void setDevicePage(QPagedPaintDevice* device, const QSizeF& size) {
    // QPageSize is given the portrait dimensions, and orientation carries the rotation. Example:
    // 297 x 210 is wider than high, so it becomes a 210 x 297 page size in landscape.
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    // Full-page mode puts the painter origin at the paper corner, matching page coordinates that
    // count from the paper's top-left corner.
    layout.setMode(QPageLayout::FullPageMode);
    device->setPageLayout(layout);
}

PaintDeviceSink::PaintDeviceSink(QPagedPaintDevice* device, int fromPage, int toPage)
    : m_device(device), m_from(fromPage), m_to(toPage) {}

void PaintDeviceSink::beginDocument(const Project& project) {
    setDevicePage(m_device, project.pageSize());
}

// Ignores every page once painting has failed or been stopped, and pages outside the from/to range
// (0 means no limit on that side).
void PaintDeviceSink::pageDone(const Page& page) {
    if (m_failed)
        return;
    if ((m_from > 0 && page.number < m_from) || (m_to > 0 && page.number > m_to))
        return;
    // The painter begins on the first page actually painted, so pages skipped by the range leave
    // no blank sheet in front. Later pages open a new device page first.
    if (!m_painter.isActive()) {
        if (!m_painter.begin(m_device)) {
            m_failed = true;
            m_error = settings::message(msgkey::ReportGeraetFehler);
            return;
        }
    } else if (!m_device->newPage()) {
        m_failed = true;
        m_error = settings::message(msgkey::ReportNeueSeiteFehler);
        return;
    }
    paintPage(m_painter, page, m_device->logicalDpiX(), m_device->logicalDpiY());
    ++m_painted;
    // A callback returning false counts as a failure with its own message, which also makes every
    // later pageDone return early.
    if (onPage && !onPage(page.number)) {
        m_failed = true;
        m_error = settings::message(msgkey::ReportAusgabeAbgebrochen);
    }
}

bool PaintDeviceSink::endDocument() {
    // Ends an active painter. A failure there is recorded only if nothing failed before, so the
    // earliest message is kept. With no page painted it returns true unless an earlier failure
    // occurred.
    if (m_painter.isActive() && !m_painter.end() && !m_failed) {
        m_failed = true;
        m_error = settings::message(msgkey::ReportAbschlussFehler);
    }
    return !m_failed;
}

// Paints the stored pages within the range onto device, using the first page's size for the page
// layout. Returns false for an empty list, when no page is in range, or when beginning, paging or
// ending fails.
bool paintPages(QPagedPaintDevice* device, const QList<Page>& pages, int fromPage, int toPage) {
    if (pages.isEmpty())
        return false;
    setDevicePage(device, pages.front().size);
    QPainter painter;
    bool first = true;
    for (const Page& page : pages) {
        if ((fromPage > 0 && page.number < fromPage) || (toPage > 0 && page.number > toPage))
            continue;
        if (first) {
            if (!painter.begin(device))
                return false;
            first = false;
        } else if (!device->newPage()) {
            return false;
        }
        paintPage(painter, page, device->logicalDpiX(), device->logicalDpiY());
    }
    // first still true means no page matched the range and the painter never began, which counts
    // as failure.
    return first ? false : painter.end();
}

} // namespace tolvex::reports
