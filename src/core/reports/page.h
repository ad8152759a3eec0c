#pragma once

#include "project.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

namespace tolvex::reports {

// What a placed band is; exporters that write data rather than pages look at this.
enum class BandRole {
    PageHeader,
    ReportHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    TableFooter,
    ReportFooter,
    PageFooter,
    Label,
    Card,
};

struct ResolvedFont {
    QString family;
    double size = 9; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QFont toQFont() const;
    bool operator==(const ResolvedFont&) const = default;
};
size_t qHash(const ResolvedFont& font, size_t seed = 0);

// One thing drawn on a page, in millimetres from the paper's top-left corner.
struct PageItem {
    Element::Kind kind = Element::Kind::Text;
    QRectF rect;  // Line: from topLeft() to bottomRight()
    QString text; // Text: the lines to draw, separated by "\n"; Barcode: the encoded text
    ResolvedFont font;
    Align align = Align::Left;
    bool wrapped = false; // text broken into lines by the layouter (drawn from the top)
    double lineWidth = 0.2;
    // data cells (column header, detail, sums): the column and the typed value
    int column = -1;
    QString name; // the column's field name (or its caption when it shows an expression)
    QVariant value;
    ValueFormat format;
};

struct PlacedBand {
    BandRole role = BandRole::Detail;
    QString table; // table id for table bands
    int level = 0; // 0: top-level table, 1: its sub-table ...
    double top = 0;
    double height = 0;
    QList<PageItem> items;
};

struct Page {
    int number = 0;
    QSizeF size; // mm, as printed (landscape already applied)
    QList<PlacedBand> bands;
};

// Receives the output of the layouter as it is produced: pages with their bands (paged
// output), or an endless stream of bands (exporters that write data files).
class LayoutSink {
public:
    virtual ~LayoutSink() = default;
    virtual void beginDocument(const Project& project) {}
    virtual void beginPage(int number, const QSizeF& size) {}
    virtual void band(const PlacedBand& band) = 0;
    virtual void endPage() {}
    // False when the output could not be completed (the sink's error() says why).
    virtual bool endDocument() { return true; }
    virtual QString error() const { return {}; }
};

// Collects whole pages and hands each one over when it is complete.
class PageCollector : public LayoutSink {
public:
    void beginPage(int number, const QSizeF& size) override;
    void band(const PlacedBand& band) override { m_page.bands.append(band); }
    void endPage() override;

protected:
    virtual void pageDone(const Page& page) = 0;

private:
    Page m_page;
};

// Keeps every page in memory (preview, designer, tests).
class MemoryPageSink : public PageCollector {
public:
    const QList<Page>& pages() const { return m_pages; }
    QList<Page> takePages() { return std::move(m_pages); }

protected:
    void pageDone(const Page& page) override { m_pages.append(page); }

private:
    QList<Page> m_pages;
};

// Text measuring on a fixed 1200 dpi device, so that the layout does not depend on
// the screen, the printer or the PDF it is drawn on.
namespace measure {
double lineHeight(const ResolvedFont& font);                     // mm
double textWidth(const QString& text, const ResolvedFont& font); // mm
// Breaks a text into lines no wider than width (mm); words longer than a line are cut.
QStringList wrap(const QString& text, const ResolvedFont& font, double width);
} // namespace measure

} // namespace tolvex::reports
