/*
 * Turns a Project into positioned bands for a LayoutSink, page by page. Each record is laid out as
 * a Chunk and queued. placePending puts the queue on pages, opening them on demand and answering
 * PageFull when a chunk does not fit a page that already holds records. The caller then closes the
 * page with print() and calls printFields again, which resumes the queue rather than laying the
 * record out anew. A stack of Runs follows nested tables, groups and sums; totals, sums and child
 * tables advance in callbacks that run once a chunk is placed. The order is printFields per
 * record, print on PageFull, printFieldsEnd per table, then end.
 */
#include "layouter.h"

#include "texts.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <limits>

namespace tolvex::reports {

namespace {

constexpr double cellPadding = 0.8; // mm left and right of a cell's text
// Tolerance in mm when testing whether a chunk still fits above the page bottom.
constexpr double epsilon = 1e-6;

// Numbers compare by value and anything else by case-sensitive text, so 9 comes first as a number
// but "10" comes first as a text. Callers only test the result for equality.
int compareGroupValues(const QVariant& a, const QVariant& b) {
    if (isNumberType(a) && isNumberType(b))
        return a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
    return QString::compare(toText(a), toText(b));
}

} // namespace

// Holds all layout state; the public Layouter methods only route to it.
struct Layouter::Impl {
    struct TableLayout {
        const Table* table = nullptr;
        QList<Column> columns; // the project's, or one per field ("AlleFelder")
        QList<double> x;       // left edge of each column (mm from the paper's left edge)
        QStringList names;     // field name of each column (its caption for expressions)
        double x0 = 0;
        double width = 0;
        int level = 0;
        QList<int> children;
        ResolvedFont font;
        ResolvedFont headerFont;
        bool hasSums = false;
        bool columnsReady = false;
    };

    struct Run {
        int table = -1;
        // Records laid out in this run. While it is 0, no group page break is made, and at the
        // close it marks an empty table.
        int rows = 0;
        bool headerPrinted = false;
        bool grouped = false;
        // Values of the group expressions for the last record, compared with the next record's
        // values to detect a group change.
        QVariantList groupValues;
        QList<QList<double>> groupSums; // per group level, per column
        QList<double> totals;           // per column
        // Number of the record within its innermost changed group, published as Zeile.
        int line = 0;
        // Fields of the last record, put back into the scope while the group footers of its group
        // are built.
        Scope::Values lastFields;
        // Index in the table's children of the next child table to open when the current child
        // closes.
        int nextChild = 0;
    };

    enum class ChunkKind { Normal, Footer, PageBreak, Label, Card, Action };

    // A unit that is placed as a whole on one page. placed runs after its bands are emitted, and
    // after becomes placePending's answer when this is the last chunk placed.
    struct Chunk {
        ChunkKind kind = ChunkKind::Normal;
        QList<PlacedBand> bands; // tops relative to the chunk
        double height = 0;
        bool counts = true; // placing it means the page holds output of the records
        std::function<void()> placed;
        Result after = Result::Ok;
    };

    const Project& project;
    LayoutSink& sink;
    LayoutOptions options;
    Scope scope;

    QList<TableLayout> tables;
    QList<int> roots;
    int rootIndex = 0;
    QList<Run> stack;
    QList<Chunk> pending;

    bool begun = false;
    bool finished = false;
    bool ended = false;
    QString error;

    // page state
    bool pageOpen = false;
    int page = 0;
    // Page number within the current group; a group page break resets it to 0 so that the next
    // page counts 1.
    int groupPage = 0;
    double y = 0;
    double bottom = 0;
    bool pageUsed = false;
    // Next free cell of the label grid on this page. labelTop is where the grid starts, below the
    // headers.
    int labelIndex = 0;
    double labelTop = 0;
    int running = 0; // {LfdNr}

    QList<double> sums; // named sums, by index of project.sums

    // Builds one layout per table in project order and links each table to every table whose id
    // matches its parent, ignoring case. Then it publishes the start values of the system names. A
    // table whose parent matches no id is neither a root nor a child and is never visited.
    Impl(const Project& p, LayoutSink& s, LayoutOptions o) : project(p), sink(s), options(std::move(o)) {
        for (int i = 0; i < project.tables.size(); ++i) {
            TableLayout tl;
            tl.table = &project.tables[i];
            tl.font = resolve(tl.table->font);
            tl.headerFont = resolve(tl.table->headerFont);
            // For example, a project size of 10 gives 9, and a project size of 7 or less gives 6.
            if (tl.table->headerFont.size <= 0) // captions a little smaller than the rows
                tl.headerFont.size = qMax(6.0, project.fontSize - 1);
            tables.append(tl);
        }
        for (int i = 0; i < tables.size(); ++i) {
            const QString parent = tables[i].table->parent;
            if (parent.isEmpty()) {
                roots.append(i);
                continue;
            }
            for (int j = 0; j < tables.size(); ++j)
                if (tables[j].table->id.compare(parent, Qt::CaseInsensitive) == 0)
                    tables[j].children.append(i);
        }
        for (int r : roots)
            setLevels(r, 0);
        // One running value per named sum, all starting at 0.
        sums = QList<double>(project.sums.size(), 0.0);
        scope.setSystem(QStringLiteral("Titel"), options.title.isEmpty() ? project.title : options.title);
        scope.setSystem(QStringLiteral("Datum"), QDate::currentDate());
        scope.setSystem(QStringLiteral("Uhrzeit"), QTime::currentTime().toString(QStringLiteral("HH:mm")));
        scope.setSystem(QStringLiteral("Seite"), 0);
        scope.setSystem(QStringLiteral("GruppenSeite"), 0);
        for (const SumDefinition& sd : project.sums)
            scope.setSystem(sd.name, 0.0);
    }

    // Depth-first: roots are level 0, their children level 1, and so on.
    void setLevels(int t, int level) {
        tables[t].level = level;
        for (int c : tables[t].children) // the project has no cycles (checked when it was read)
            setLevels(c, level + 1);
    }

    ResolvedFont resolve(const FontSpec& f) const {
        ResolvedFont r;
        r.family = project.fontFamily;
        r.size = f.size > 0 ? f.size : project.fontSize;
        r.bold = f.bold;
        r.italic = f.italic;
        r.underline = f.underline;
        return r;
    }

    QSizeF pageSize() const { return project.pageSize(); }
    bool isLabel() const { return project.type == ProjectType::Label; }
    bool isCard() const { return project.type == ProjectType::Card; }

    // In flow mode every non-empty band repeats on every page, whatever its page setting.
    bool bandOnPage(const Band& b, int pageNo) const {
        if (b.isEmpty())
            return false;
        if (options.flow)
            return true;
        switch (b.pages) {
        case Band::Pages::All:
            return true;
        case Band::Pages::First:
            return pageNo == 1;
        case Band::Pages::Following:
            return pageNo > 1;
        }
        return true;
    }

    // ------------------------------------------------------------ columns

    void prepareColumns(TableLayout& tl) {
        // Columns are built only once, on the table's first record or close, because AlleFelder
        // columns depend on the field names passed in the options.
        if (tl.columnsReady)
            return;
        tl.columnsReady = true;
        const Table& t = *tl.table;
        tl.x0 = project.margins.left() + t.indent;
        if (t.allFields) {
            const QStringList names = options.fieldNames.value(t.id.toUpper());
            const double available = project.printableWidth() - t.indent;
            // Shares the printable width evenly, with at least 15 mm per field. 180 mm over 6
            // fields gives 30 mm each, and over 20 fields gives 15 mm each, so many fields can
            // reach past the margin.
            const double w = names.isEmpty() ? 25.0 : qMax(15.0, available / names.size());
            for (const QString& n : names) {
                Column c;
                c.field = n;
                c.caption = n;
                c.width = w;
                QString err;
                QString quoted = n;
                // A ']' inside the name would end the brackets early, so it is dropped before
                // wrapping.
                quoted.remove(QLatin1Char(']'));
                // A name such as Serien/Chargennummer compiles as a division rather than a plain
                // name, so it is compiled again inside brackets.
                if (!c.compiled.compile(n, &err) || !c.compiled.isPlainName())
                    c.compiled.compile(QLatin1Char('[') + quoted + QLatin1Char(']'), &err);
                tl.columns.append(c);
            }
        }
        // Generated columns come first, then the project's own.
        tl.columns += t.columns;
        double x = tl.x0;
        for (const Column& c : tl.columns) {
            tl.names.append(c.compiled.isPlainName() ? c.compiled.names().value(0, c.field) : c.caption);
            if (c.compiled.isPlainName()) // the name as written (the expression keeps it upper-cased)
                tl.names.last() =
                    QString(c.field).remove(QLatin1Char('[')).remove(QLatin1Char(']')).trimmed();
            // Edges accumulate: x0 20 with widths 30 and 40 gives edges 20 and 50 and a table
            // width of 70.
            tl.x.append(x);
            x += c.width;
            tl.hasSums = tl.hasSums || c.sum;
        }
        tl.width = x - tl.x0;
    }

    // ------------------------------------------------------------ bands

    PlacedBand freeBand(const Band& b, BandRole role, double x0) const {
        PlacedBand out;
        out.role = role;
        out.height = b.height;
        // A false condition hides the band: it gets height 0 and no items.
        if (!b.compiledCondition.isEmpty() && !isTrue(b.compiledCondition.evaluate(scope))) {
            out.height = 0;
            return out;
        }
        for (const Element& e : b.elements) {
            PageItem item;
            item.kind = e.kind;
            item.rect = e.rect.translated(x0, 0);
            item.font = resolve(e.font);
            item.align = e.align;
            item.lineWidth = e.lineWidth;
            if (e.kind == Element::Kind::Text || e.kind == Element::Kind::Barcode) {
                item.value = e.compiled.evaluateValue(scope);
                item.text = e.compiled.evaluate(scope);
                // With wrap on, the text breaks to the element's width; otherwise only explicit
                // line breaks count. The item grows to its line count times the line height, and
                // the band grows to the item's bottom.
                if (e.kind == Element::Kind::Text && (e.wrap || item.text.contains(QLatin1Char('\n')))) {
                    const QStringList lines = e.wrap ? measure::wrap(item.text, item.font, e.rect.width())
                                                     : item.text.split(QLatin1Char('\n'));
                    item.text = lines.join(QLatin1Char('\n'));
                    item.wrapped = true;
                    const double needed = lines.size() * measure::lineHeight(item.font);
                    if (needed > item.rect.height())
                        item.rect.setHeight(needed);
                }
            }
            out.height = qMax(out.height, item.rect.bottom());
            out.items.append(item);
        }
        return out;
    }

    // Insets the text by cellPadding on both sides, so a 30 mm column gets 28.4 mm starting 0.8 mm
    // right of its edge. The top is relative to the band.
    PageItem cell(const TableLayout& tl, int col, double height, const ResolvedFont& font,
                  Align align) const {
        PageItem item;
        item.column = col;
        item.name = tl.names[col];
        item.font = font;
        item.align = align;
        item.rect =
            QRectF(tl.x[col] + cellPadding, 0, qMax(0.0, tl.columns[col].width - 2 * cellPadding), height);
        return item;
    }

    PlacedBand columnHeaderBand(const TableLayout& tl) const {
        PlacedBand out;
        out.role = BandRole::ColumnHeader;
        out.table = tl.table->id;
        out.level = tl.level;
        out.height = tl.table->headerHeight;
        for (int c = 0; c < tl.columns.size(); ++c) {
            PageItem item = cell(tl, c, out.height, tl.headerFont, tl.columns[c].align);
            item.text = tl.columns[c].caption;
            item.value = item.text;
            out.items.append(item);
        }
        // The rule sits 0.3 mm above the bottom of the header.
        if (tl.table->rules)
            out.items.append(rule(tl, out.height - 0.3));
        return out;
    }

    PageItem rule(const TableLayout& tl, double at) const {
        PageItem line;
        line.kind = Element::Kind::Line;
        line.lineWidth = 0.25;
        line.rect = QRectF(QPointF(tl.x0, at), QPointF(tl.x0 + tl.width, at));
        return line;
    }

    // Detail row of the current record; *sumDeltas gets the value of every column.
    PlacedBand detailBand(const TableLayout& tl, QList<double>* values) const {
        PlacedBand out;
        out.role = BandRole::Detail;
        out.table = tl.table->id;
        out.level = tl.level;
        out.height = tl.table->rowHeight;
        const double lh = measure::lineHeight(tl.font);
        // Columns without sums stay 0, so the list can be added to the totals column by column.
        values->fill(0.0, tl.columns.size());
        for (int c = 0; c < tl.columns.size(); ++c) {
            const Column& col = tl.columns[c];
            PageItem item = cell(tl, c, tl.table->rowHeight, tl.font, col.align);
            item.value = col.compiled.evaluate(scope);
            item.format = col.format;
            if (col.sum)
                (*values)[c] = toNumber(item.value);
            if (col.format.kind == ValueFormat::Kind::Barcode) {
                item.kind = Element::Kind::Barcode;
                item.text = formatValue(item.value, col.format);
            } else {
                item.text = formatValue(item.value, col.format);
                if (col.wrap || item.text.contains(QLatin1Char('\n'))) {
                    const QStringList lines = col.wrap ? measure::wrap(item.text, tl.font, item.rect.width())
                                                       : item.text.split(QLatin1Char('\n'));
                    item.text = lines.join(QLatin1Char('\n'));
                    item.wrapped = true;
                    // A wrapped row grows with its text plus 0.6 mm, so three lines at 4 mm need
                    // 12.6 mm. The whole row takes the height of its tallest cell.
                    const double needed = lines.size() * lh + 0.6;
                    if (needed > item.rect.height())
                        item.rect.setHeight(needed);
                    out.height = qMax(out.height, needed);
                }
            }
            out.items.append(item);
        }
        return out;
    }

    PlacedBand textLine(const TableLayout& tl, BandRole role, const QString& text) const {
        PlacedBand out;
        out.role = role;
        out.table = tl.table->id;
        out.level = tl.level;
        out.height = tl.table->rowHeight;
        PageItem item;
        item.font = tl.headerFont;
        item.rect = QRectF(tl.x0 + cellPadding, 0, qMax(0.0, tl.width - 2 * cellPadding), out.height);
        item.text = text;
        item.value = text;
        out.items.append(item);
        return out;
    }

    // Group footer or totals line: the caption left of the first sum column, the sums below
    // their columns.
    PlacedBand sumLine(const TableLayout& tl, BandRole role, const QString& caption,
                       const QList<double>& values, bool withRule) const {
        PlacedBand out;
        out.role = role;
        out.table = tl.table->id;
        out.level = tl.level;
        // With a rule, the line sits 0.3 mm from the top and the values start 0.8 mm down.
        out.height = tl.table->rowHeight + (withRule ? 0.8 : 0);
        const double top = withRule ? 0.8 : 0;
        int firstSum = -1;
        for (int c = 0; c < tl.columns.size(); ++c) {
            if (!tl.columns[c].sum)
                continue;
            if (firstSum < 0)
                firstSum = c;
            PageItem item = cell(tl, c, tl.table->rowHeight, tl.headerFont, tl.columns[c].align);
            item.rect.moveTop(top);
            item.value = values.value(c);
            item.format = tl.columns[c].format;
            // Sums are numbers, so a barcode or text format falls back to the default format.
            if (item.format.kind == ValueFormat::Kind::Barcode || item.format.kind == ValueFormat::Kind::Text)
                item.format = ValueFormat{};
            item.text = formatValue(item.value, item.format);
            out.items.append(item);
        }
        if (!caption.isEmpty()) {
            // The caption spans up to the first sum column. If there is no sum column, or the
            // first column is a sum, it spans the whole table.
            const double right = firstSum > 0 ? tl.x[firstSum] : tl.x0 + tl.width;
            PageItem item;
            item.font = tl.headerFont;
            item.rect = QRectF(tl.x0 + cellPadding, top, qMax(0.0, right - tl.x0 - 2 * cellPadding),
                               tl.table->rowHeight);
            item.text = caption;
            item.value = caption;
            // Prepended so that the caption is the band's first item.
            out.items.prepend(item);
        }
        if (withRule)
            out.items.append(rule(tl, 0.3));
        return out;
    }

    // ------------------------------------------------------------ pages

    void setCounters() {
        scope.setSystem(QStringLiteral("Seite"), page);
        scope.setSystem(QStringLiteral("GruppenSeite"), groupPage);
    }

    // The band arrives with tops relative to itself; here every item is moved to its place on the
    // page.
    void emitBand(PlacedBand b, double top) {
        b.top = top;
        for (PageItem& item : b.items)
            item.rect.translate(0, top);
        sink.band(b);
    }

    // Does nothing when a page is already open. Each new page resets page-bound sums, sets the
    // bottom limit and emits the page header. It emits the report header on page 1 only. It then
    // repeats the column headers of every open table whose header was already printed, outer
    // tables first, so a table continued from the last page gets its header again.
    void openPage() {
        if (pageOpen)
            return;
        ++page;
        ++groupPage;
        pageOpen = true;
        pageUsed = false;
        labelIndex = 0;
        for (int i = 0; i < project.sums.size(); ++i) {
            if (project.sums[i].reset == SumDefinition::Reset::Page) {
                sums[i] = 0;
                scope.setSystem(project.sums[i].name, 0.0);
            }
        }
        setCounters();
        const QSizeF size = pageSize();
        y = project.margins.top();
        if (options.flow) {
            // Flow output has no page bottom, so height never causes PageFull.
            bottom = std::numeric_limits<double>::infinity();
        } else {
            bottom = size.height() - project.margins.bottom();
            // The bottom leaves room for the footer only on pages that show it.
            if (bandOnPage(project.pageFooter, page))
                bottom -= project.pageFooter.height;
        }
        sink.beginPage(page, size);
        if (bandOnPage(project.pageHeader, page)) {
            PlacedBand b = freeBand(project.pageHeader, BandRole::PageHeader, project.margins.left());
            emitBand(b, y);
            y += b.height;
        }
        if (page == 1 && !project.reportHeader.isEmpty()) {
            PlacedBand b = freeBand(project.reportHeader, BandRole::ReportHeader, project.margins.left());
            emitBand(b, y);
            y += b.height;
        }
        for (const Run& run : std::as_const(stack)) {
            const TableLayout& tl = tables[run.table];
            if (run.headerPrinted && tl.table->header) {
                PlacedBand b = columnHeaderBand(tl);
                emitBand(b, y);
                y += b.height;
            }
        }
        labelTop = y;
    }

    void closePage() {
        if (!pageOpen)
            return;
        // Refreshes Seite and GruppenSeite so that the footer shows the counters of the page it
        // closes.
        setCounters();
        if (bandOnPage(project.pageFooter, page)) {
            PlacedBand b = freeBand(project.pageFooter, BandRole::PageFooter, project.margins.left());
            // In paged mode the footer sits at a fixed place above the bottom margin; in flow mode
            // it follows the content.
            const double top =
                options.flow ? y : pageSize().height() - project.margins.bottom() - project.pageFooter.height;
            emitBand(b, top);
        }
        sink.endPage();
        pageOpen = false;
    }

    // Cuts a chunk that is higher than a whole page to the space there is.
    static void clip(Chunk& c, double space) {
        // Bands keep their height until the space runs out. The band crossing the limit is cut
        // there: its items that start below the cut are dropped and items crossing it are
        // shortened. Later bands get height 0.
        double top = 0;
        for (PlacedBand& b : c.bands) {
            const double room = space - top;
            if (b.height > room) {
                b.height = qMax(0.0, room);
                QList<PageItem> kept;
                for (PageItem item : b.items) {
                    if (item.rect.top() >= b.height)
                        continue;
                    if (item.rect.bottom() > b.height) {
                        if (item.wrapped) {
                            const double lh = measure::lineHeight(item.font);
                            // A wrapped item keeps the whole lines that fit, and at least one. For
                            // example, 10 mm of room, a top of 2 mm and a line height of 4 mm keep
                            // 2 lines.
                            const int lines = qMax(1, int((b.height - item.rect.top()) / lh));
                            item.text =
                                item.text.split(QLatin1Char('\n')).mid(0, lines).join(QLatin1Char('\n'));
                        }
                        item.rect.setBottom(b.height);
                    }
                    kept.append(item);
                }
                b.items = kept;
            }
            top += b.height;
        }
        c.height = qMin(c.height, space);
    }

    // Places chunks from the front of the queue until it is empty or a chunk needs a new page. A
    // chunk that does not fit stays at the front, so the next call resumes with it. Returns the
    // after value of the last chunk placed, or PageFull, or FooterTooLarge.
    Result placePending() {
        Result last = Result::Ok;
        while (!pending.isEmpty()) {
            Chunk& c = pending.front();
            switch (c.kind) {
            case ChunkKind::PageBreak:
                // the caller starts the new page (and defines its variables) as for a full page
                if (pageOpen && pageUsed)
                    return Result::PageFull;
                // A break met with no open page restarts the group page count. On an open but
                // unused page the break is simply dropped.
                if (!pageOpen)
                    groupPage = 0;
                pending.removeFirst();
                continue;
            case ChunkKind::Action: {
                // Taken off the queue before its callback runs, because callbacks may add chunks
                // to the queue.
                Chunk done = pending.takeFirst();
                last = done.after;
                if (done.placed)
                    done.placed();
                continue;
            }
            default:
                break;
            }
            openPage();
            if (c.kind == ChunkKind::Label) {
                const LabelGrid& g = project.label;
                // In flow mode the grid never fills, and rows keep going down.
                if (labelIndex >= g.columns * g.rows && !options.flow)
                    return Result::PageFull;
                const int col = labelIndex % g.columns;
                // With 3 columns and 8 rows, label 7 goes to column 1, row 2, and label 24 needs a
                // new page.
                const int row = options.flow ? labelIndex / g.columns : (labelIndex / g.columns) % g.rows;
                const double x = project.margins.left() + col * (g.width + g.gapX);
                const double top = labelTop + row * (g.height + g.gapY);
                for (PlacedBand b : c.bands) {
                    for (PageItem& item : b.items)
                        item.rect.translate(x - project.margins.left(), 0);
                    emitBand(b, top);
                }
                ++labelIndex;
                pageUsed = true;
            } else if (c.kind == ChunkKind::Card) {
                // Outside flow there is one card per page. The body is laid out only now, so it
                // sees the new page's counters.
                if (pageUsed && !options.flow)
                    return Result::PageFull;
                const PlacedBand b = freeBand(project.body, BandRole::Card, project.margins.left());
                emitBand(b, y);
                y += b.height;
                pageUsed = true;
            } else {
                // epsilon allows for rounding, so a chunk that exactly fills the page still fits.
                if (y + c.height > bottom + epsilon) {
                    if (pageUsed)
                        return Result::PageFull;
                    // A footer that does not fit even on an empty page can never be placed, so the
                    // queue is dropped and the job ends with an error.
                    if (c.kind == ChunkKind::Footer) {
                        error = text(Text::FooterTooLarge);
                        pending.clear();
                        return Result::FooterTooLarge;
                    }
                    // Any other chunk too tall for an empty page is cut to the space left, so it
                    // cannot keep asking for a new page.
                    clip(c, bottom - y);
                }
                for (const PlacedBand& b : c.bands) {
                    emitBand(b, y);
                    y += b.height;
                }
                // Chunks with counts false leave the page marked unused, so a following break or
                // overflow does not start a new page just because of them.
                if (c.counts)
                    pageUsed = true;
            }
            Chunk done = pending.takeFirst();
            last = done.after;
            if (done.placed)
                done.placed();
        }
        return last;
    }

    // ------------------------------------------------------------ records

    void setSum(int i, double value) {
        sums[i] = value;
        scope.setSystem(project.sums[i].name, value);
    }

    // A sum without a table belongs to the first root table only; when there are no roots it
    // belongs to none.
    bool sumBelongsTo(const SumDefinition& sd, int table) const {
        if (sd.table.isEmpty())
            return table == (roots.isEmpty() ? -1 : roots.front());
        return tables[table].table->id.compare(sd.table, Qt::CaseInsensitive) == 0;
    }

    static Chunk footerChunk(PlacedBand band) {
        Chunk c;
        c.kind = ChunkKind::Footer;
        c.height = band.height;
        c.bands.append(std::move(band));
        return c;
    }

    // Queues footers from the innermost group out to fromLevel. They are evaluated with the fields
    // of the last record of the ended group, and then the current record's fields are restored.
    // Group sums are passed only when the table has sum columns.
    void addGroupFooters(Run& run, int fromLevel) {
        const TableLayout& tl = tables[run.table];
        const Scope::Values current = scope.fields();
        scope.setFields(run.lastFields);
        for (int lvl = int(tl.table->groups.size()) - 1; lvl >= fromLevel; --lvl) {
            const Group& g = tl.table->groups[lvl];
            if (g.footer.isEmpty())
                continue;
            pending.append(
                footerChunk(sumLine(tl, BandRole::GroupFooter, g.compiledFooter.evaluate(scope),
                                    tl.hasSums ? run.groupSums.value(lvl) : QList<double>(), false)));
        }
        scope.setFields(current);
    }

    // Lays out the current record as one chunk, queues it and places the queue. Sums are computed
    // here but added only in the chunk's placed callback, so a record moved to the next page is
    // counted once.
    Result recordChunks() {
        Run& run = stack.last();
        TableLayout& tl = tables[run.table];
        prepareColumns(tl);
        const Table& t = *tl.table;
        // A record that fails the table's condition is skipped entirely, with no counters and no
        // sums.
        if (!t.compiledCondition.isEmpty() && !isTrue(t.compiledCondition.evaluate(scope)))
            return Result::Ok;

        // group changes
        const int groups = int(t.groups.size());
        QVariantList values;
        for (const Group& g : t.groups)
            values.append(g.compiled.evaluate(scope));
        // change is the outermost group level whose value differs: 0 on the first record, -1 for
        // no change. With groups Lager and Fach, going from (A, 1) to (A, 2) gives 1, so only the
        // Fach footer, sums and header restart.
        int change = -1;
        if (groups > 0) {
            if (!run.grouped) {
                change = 0;
            } else {
                for (int i = 0; i < groups; ++i) {
                    if (compareGroupValues(values[i], run.groupValues[i]) != 0) {
                        change = i;
                        break;
                    }
                }
            }
        }
        if (change >= 0) {
            if (run.grouped)
                addGroupFooters(run, change);
            if (run.groupSums.size() != groups)
                run.groupSums = QList<QList<double>>(groups);
            for (int i = change; i < groups; ++i)
                run.groupSums[i] = QList<double>(tl.columns.size(), 0.0);
            // Group-reset sums restart only when the outermost group of a top-level table changes.
            if (change == 0 && tl.level == 0)
                for (int i = 0; i < project.sums.size(); ++i)
                    if (project.sums[i].reset == SumDefinition::Reset::Group &&
                        sumBelongsTo(project.sums[i], run.table))
                        setSum(i, 0);
            bool newPage = false;
            for (int i = change; i < groups; ++i)
                newPage = newPage || t.groups[i].newPage;
            // There is no break before the run's first record, and none in flow mode.
            if (newPage && run.rows > 0 && !options.flow) {
                Chunk br;
                br.kind = ChunkKind::PageBreak;
                pending.append(br);
            }
            run.groupValues = values;
            run.grouped = true;
            // Zeile counts from 1 again in each new group.
            run.line = 0;
        }

        ++run.rows;
        ++run.line;
        ++running;
        scope.setSystem(QStringLiteral("Zeile"), run.line);
        scope.setSystem(QStringLiteral("LfdNr"), running);

        Chunk c;
        // The caption and column header travel with the first record placed, so they are never
        // left alone at the end of a page.
        if (!run.headerPrinted && !t.caption.isEmpty())
            c.bands.append(textLine(tl, BandRole::GroupHeader, t.caption));
        if (!run.headerPrinted && t.header)
            c.bands.append(columnHeaderBand(tl));
        if (change >= 0) {
            for (int i = change; i < groups; ++i)
                if (!t.groups[i].header.isEmpty())
                    c.bands.append(
                        textLine(tl, BandRole::GroupHeader, t.groups[i].compiledHeader.evaluate(scope)));
        }
        QList<double> columnValues;
        c.bands.append(detailBand(tl, &columnValues));
        for (const PlacedBand& b : c.bands)
            c.height += b.height;
        // Sums are evaluated now, with this record's scope, but are applied only when the chunk is
        // placed.
        QList<double> sumDeltas(project.sums.size(), 0.0);
        for (int i = 0; i < project.sums.size(); ++i)
            if (sumBelongsTo(project.sums[i], run.table))
                sumDeltas[i] = toNumber(project.sums[i].compiled.evaluate(scope));
        const int depth = int(stack.size()) - 1;
        // Captures the stack depth rather than a reference, because the stack may grow before the
        // chunk is placed.
        c.placed = [this, depth, columnValues, sumDeltas] {
            Run& r = stack[depth];
            r.headerPrinted = true;
            if (r.totals.size() != columnValues.size())
                r.totals = QList<double>(columnValues.size(), 0.0);
            for (int col = 0; col < columnValues.size(); ++col) {
                r.totals[col] += columnValues[col];
                for (QList<double>& gs : r.groupSums)
                    if (col < gs.size())
                        gs[col] += columnValues[col];
            }
            for (int i = 0; i < sumDeltas.size(); ++i)
                if (sumDeltas[i] != 0.0)
                    setSum(i, sums[i] + sumDeltas[i]);
            const TableLayout& layout = tables[r.table];
            if (!layout.children.isEmpty()) {
                Run child;
                // Once the record is placed, its first child table starts; the remaining children
                // open one by one as each child closes.
                child.table = layout.children.front();
                r.nextChild = 1;
                stack.append(child);
            }
        };
        // TableChange tells the caller to feed the rows of the child table next.
        c.after = tl.children.isEmpty() ? Result::Ok : Result::TableChange;
        run.lastFields = scope.fields();
        pending.append(c);
        return placePending();
    }

    Result labelChunks() {
        // The copy count in the options overrides the project's when it is positive.
        const int copies = options.copies > 0 ? options.copies : project.label.copies;
        // The body is laid out once, so all copies of a record are identical, and the running
        // number rises once per record, not per copy.
        const PlacedBand b = freeBand(project.body, BandRole::Label, project.margins.left());
        ++running;
        for (int i = 0; i < copies; ++i) {
            Chunk c;
            c.kind = ChunkKind::Label;
            c.bands.append(b);
            pending.append(c);
        }
        return placePending();
    }

    Result cardChunk() {
        ++running;
        scope.setSystem(QStringLiteral("LfdNr"), running);
        Chunk c;
        c.kind = ChunkKind::Card; // laid out once its page is open, so that it sees the page's counters
        pending.append(c);
        return placePending();
    }

    // The report footer is queued as a footer chunk, so the job fails if it cannot fit on an empty
    // page. The Action after it marks the report finished.
    void appendReportEnd() {
        if (!project.reportFooter.isEmpty())
            pending.append(
                footerChunk(freeBand(project.reportFooter, BandRole::ReportFooter, project.margins.left())));
        Chunk done;
        done.kind = ChunkKind::Action;
        done.placed = [this] { finished = true; };
        pending.append(done);
    }

    Result closeTable() {
        Run& run = stack.last();
        TableLayout& tl = tables[run.table];
        prepareColumns(tl);
        const Table& t = *tl.table;
        // Closes all open groups, innermost first.
        if (run.grouped)
            addGroupFooters(run, 0);
        // An empty top-level table still shows its caption and column header. counts is false so
        // that these alone do not mark the page as used.
        if (run.rows == 0 && tl.level == 0 && (t.header || !t.caption.isEmpty())) {
            Chunk c;
            if (!t.caption.isEmpty())
                c.bands.append(textLine(tl, BandRole::GroupHeader, t.caption));
            if (t.header)
                c.bands.append(columnHeaderBand(tl));
            for (const PlacedBand& b : c.bands)
                c.height += b.height;
            c.counts = false;
            pending.append(c);
        }
        // Totals print for tables that had rows, and for top-level tables even when empty. Columns
        // missing from the totals add as 0.
        if (t.totals && (run.rows > 0 || tl.level == 0)) {
            QList<double> totals = run.totals;
            totals.resize(tl.columns.size(), 0.0);
            pending.append(footerChunk(sumLine(tl, BandRole::TableFooter,
                                               t.compiledTotalsCaption.evaluate(scope), totals, t.rules)));
        }
        Chunk next;
        next.kind = ChunkKind::Action;
        // Runs once the footers are placed and pops the run. It then opens the parent's next
        // child, or the next root table, each announced by a TableChange Action put at the front
        // of the queue so that placePending returns it next. When the parent has no more children,
        // the parent continues with its own records. After the last root table, the report end is
        // queued.
        next.placed = [this] {
            const Run closed = stack.takeLast();
            if (!stack.isEmpty()) {
                Run& parent = stack.last();
                const TableLayout& p = tables[parent.table];
                if (parent.nextChild < p.children.size()) {
                    Run child;
                    child.table = p.children[parent.nextChild++];
                    stack.append(child);
                    pending.prepend(Chunk{ChunkKind::Action, {}, 0, false, nullptr, Result::TableChange});
                }
                return;
            }
            Q_UNUSED(closed);
            if (++rootIndex < roots.size()) {
                Run root;
                root.table = roots[rootIndex];
                stack.append(root);
                pending.prepend(Chunk{ChunkKind::Action, {}, 0, false, nullptr, Result::TableChange});
                return;
            }
            appendReportEnd();
        };
        pending.append(next);
        return placePending();
    }

    // Runs once, on the first public call; label and card projects get no table run.
    Result start() {
        if (begun)
            return Result::Ok;
        begun = true;
        sink.beginDocument(project);
        if (!roots.isEmpty() && !isLabel() && !isCard()) {
            Run root;
            root.table = roots.front();
            stack.append(root);
        }
        return Result::Ok;
    }
};

Layouter::Layouter(const Project& project, LayoutSink& sink, LayoutOptions options)
    : d(std::make_unique<Impl>(project, sink, std::move(options))) {}

Layouter::~Layouter() = default;

Scope& Layouter::scope() {
    return d->scope;
}

// Closes the page after a PageFull. In flow mode it does nothing, so output continues on the same
// page.
Result Layouter::print() {
    d->start();
    if (d->ended)
        return Result::Error;
    if (d->pageOpen && !d->options.flow)
        d->closePage();
    return Result::Ok;
}

Result Layouter::printFields() {
    d->start();
    if (d->finished || d->ended)
        return Result::Error;
    // Queued chunks go first: after a PageFull, this places the waiting record instead of laying
    // it out again.
    if (!d->pending.isEmpty())
        return d->placePending();
    if (d->isLabel())
        return d->labelChunks();
    if (d->isCard())
        return d->cardChunk();
    // With no table run to feed, the call only makes sure that a page is open.
    if (d->stack.isEmpty()) {
        d->openPage();
        return Result::Ok;
    }
    return d->recordChunks();
}

Result Layouter::printFieldsEnd() {
    d->start();
    if (d->ended)
        return Result::Error;
    if (!d->pending.isEmpty())
        return d->placePending();
    // Once the report end has been placed, further calls only answer Ok.
    if (d->finished)
        return Result::Ok;
    // Labels, cards and projects without table runs end the report directly; otherwise the
    // innermost open table closes.
    if (d->stack.isEmpty()) {
        d->appendReportEnd();
        return d->placePending();
    }
    return d->closeTable();
}

// Calling it again does nothing. It guarantees at least one page, closes the last page and
// finishes the document. A sink failure gives WriteFailed, and an error recorded earlier, such as
// FooterTooLarge, gives Error.
Result Layouter::end() {
    d->start();
    if (d->ended)
        return Result::Ok;
    d->ended = true;
    if (d->page == 0)
        d->openPage(); // an empty report still has one page
    d->closePage();
    if (!d->sink.endDocument()) {
        d->error = d->sink.error();
        return Result::WriteFailed;
    }
    return d->error.isEmpty() ? Result::Ok : Result::Error;
}

QString Layouter::currentTable() const {
    // Without a run, label, card and table-less projects report staticTableName(). Before the
    // first call, the id of the first root is reported; after all tables have closed, an empty id.
    if (d->stack.isEmpty()) {
        if (d->tables.isEmpty() || d->isLabel() || d->isCard())
            return staticTableName();
        if (!d->begun && !d->roots.isEmpty())
            return d->tables[d->roots.front()].table->id;
        return {};
    }
    return d->tables[d->stack.last().table].table->id;
}

int Layouter::pageCount() const {
    return d->page;
}

bool Layouter::finished() const {
    return d->finished;
}

QString Layouter::error() const {
    return d->error;
}

} // namespace tolvex::reports
