/*
 * Turns laid-out bands into TXT/CSV, HTML or MHTML, RTF and XML. The sinks react to beginDocument,
 * to band() for each placed band in order, and to endDocument. Table bands (column header, group
 * header and footer, detail, table footer) carry items with a column number, while other bands
 * hold free items placed by position. Shared helpers index items by column or read free items line
 * by line. The HTML sink base64-encodes its output for MHTML, and every sink writes to a device
 * owned by the caller.
 */
#include "exportsinks.h"

#include "code128.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace tolvex::reports::detail {

// The column count is the highest column index plus one, so columns 0 and 3 give 4. Items with a
// negative column (captions) do not count, and a band without column items gives 0.
int columnCount(const PlacedBand& band) {
    int n = 0;
    for (const PageItem& item : band.items)
        n = qMax(n, item.column + 1);
    return n;
}

// Returns a list indexed by column, with null for empty columns. When two items share a column the
// later one wins, and columns outside 0..columns-1 are dropped.
QList<const PageItem*> cellsByColumn(const PlacedBand& band, int columns) {
    QList<const PageItem*> out(columns, nullptr);
    for (const PageItem& item : band.items)
        if (item.column >= 0 && item.column < columns)
            out[item.column] = &item;
    return out;
}

namespace {

bool isTableBand(BandRole role) {
    switch (role) {
    case BandRole::ColumnHeader:
    case BandRole::GroupHeader:
    case BandRole::Detail:
    case BandRole::GroupFooter:
    case BandRole::TableFooter:
        return true;
    default:
        return false;
    }
}

// The caption is the first text item that has no column; any further such items are ignored.
const PageItem* captionOf(const PlacedBand& band) {
    for (const PageItem& item : band.items)
        if (item.column < 0 && item.kind == Element::Kind::Text)
            return &item;
    return nullptr;
}

// The texts of a band line by line, left to right (items whose tops differ by less than
// half a millimetre are on one line).
QList<const PageItem*> textItemsInReadingOrder(const PlacedBand& b) {
    QList<const PageItem*> items;
    for (const PageItem& item : b.items)
        if ((item.kind == Element::Kind::Text || item.kind == Element::Kind::Barcode) && !item.text.isEmpty())
            items.append(&item);
    // Tops within 0.5 mm of each other count as one line and are ordered by left edge; otherwise
    // the higher top comes first. The stable sort keeps the band's own order for items at the same
    // place.
    std::stable_sort(items.begin(), items.end(), [](const PageItem* a, const PageItem* c) {
        return a->rect.top() < c->rect.top() - 0.5 ||
               (std::abs(a->rect.top() - c->rect.top()) <= 0.5 && a->rect.left() < c->rect.left());
    });
    return items;
}

// Two decimals plus the unit, e.g. 12.3 gives "12.30mm"; every CSS length goes through this.
QString mm(double v) {
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

// ------------------------------------------------------------------ TXT / CSV

class TextSink : public LayoutSink {
public:
    // "UTF8", "UTF-8" or "UNICODE", in any case, select UTF-8; anything else selects Windows-1252.
    // Header and footer texts are written only when their option is exactly "0"; the default "2"
    // leaves them out.
    TextSink(QIODevice* out, const ExportOptions& o) : m_out(out) {
        const QString charset =
            o.value(QStringLiteral("TXT.Charset"), QStringLiteral("ANSI")).trimmed().toUpper();
        m_ansi = !(charset == QLatin1String("UTF8") || charset == QLatin1String("UTF-8") ||
                   charset == QLatin1String("UNICODE"));
        m_separator = o.value(QStringLiteral("TXT.FieldSeparator"), QStringLiteral(";"));
        m_quote = o.value(QStringLiteral("TXT.FrameChar"), QStringLiteral("\""));
        m_headerFooter =
            o.value(QStringLiteral("TXT.IgnoreHeaderFooterLines"), QStringLiteral("2")).trimmed() ==
            QLatin1String("0");
    }

    void band(const PlacedBand& b) override {
        // Only the first top-level column header is written, so headers repeated on later pages do
        // not repeat the header line. Column headers of nested levels fall through to the branch
        // below.
        if (b.role == BandRole::ColumnHeader && b.level == 0) {
            if (!m_headerWritten) {
                m_headerWritten = true;
                QStringList fields;
                for (const PageItem* item : cellsByColumn(b, columnCount(b)))
                    fields.append(item ? item->text : QString());
                writeLine(fields);
            }
            return;
        }
        if (b.role == BandRole::Detail && b.level == 0) {
            QStringList fields;
            for (const PageItem* item : cellsByColumn(b, columnCount(b)))
                fields.append(item ? formatPlain(item->value, item->format) : QString());
            writeLine(fields);
            return;
        }
        // Every other band, nested tables included, is written only when header and footer lines
        // are enabled, as one line of its texts in reading order.
        if (!m_headerFooter)
            return;
        QStringList texts;
        const QList<const PageItem*> items = textItemsInReadingOrder(b);
        for (const PageItem* item : items)
            texts.append(QString(item->text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        if (!texts.isEmpty())
            writeLine(texts);
    }

private:
    // Fields are joined by the separator and the line ends in CRLF. With a frame character, each
    // one inside a field is doubled, so a"b becomes "a""b". Without one, separators and line
    // breaks inside a field become spaces so the line keeps its field count.
    void writeLine(const QStringList& fields) {
        QString line;
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += m_separator;
            QString f = fields.at(i);
            if (m_quote.isEmpty()) {
                f.replace(m_separator, QStringLiteral(" "));
                f.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                line += f;
            } else {
                f.replace(m_quote, m_quote + m_quote);
                line += m_quote + f + m_quote;
            }
        }
        line += QStringLiteral("\r\n");
        m_out->write(m_ansi ? toWindows1252(line) : line.toUtf8());
    }

    QIODevice* m_out;
    bool m_ansi = true;
    QString m_separator;
    QString m_quote;
    bool m_headerFooter = false;
    bool m_headerWritten = false;
};

// ------------------------------------------------------------------ HTML / MHTML

// Base64 in lines of 76 characters, for the MIME part of an MHTML file.
class Base64Writer {
public:
    explicit Base64Writer(QIODevice* out) : m_out(out) {}
    // Bytes are buffered and only whole groups of 57 are emitted, each encoding to one
    // 76-character line. For example, 130 bytes give two lines and leave 16 buffered. Since 57 is
    // divisible by 3, no line except the last carries padding.
    void write(const QByteArray& bytes) {
        m_buffer += bytes;
        const qsizetype whole = m_buffer.size() / 57 * 57;
        if (whole == 0)
            return;
        QByteArray encoded;
        for (qsizetype i = 0; i < whole; i += 57)
            encoded += m_buffer.mid(i, 57).toBase64() + "\r\n";
        m_out->write(encoded);
        m_buffer.remove(0, whole);
    }
    // Writes the remaining bytes, fewer than 57, as a last and possibly padded line. It must run
    // once at the end, or the tail is lost.
    void finish() {
        if (!m_buffer.isEmpty())
            m_out->write(m_buffer.toBase64() + "\r\n");
        m_buffer.clear();
    }

private:
    QIODevice* m_out;
    QByteArray m_buffer;
};

// Escapes HTML and turns line breaks into <br>.
QString htmlEscape(const QString& s) {
    QString out = s.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

QString cssAlign(Align a) {
    switch (a) {
    case Align::Left:
        return QStringLiteral("left");
    case Align::Center:
        return QStringLiteral("center");
    case Align::Right:
        return QStringLiteral("right");
    }
    return QStringLiteral("left");
}

QString cssFont(const ResolvedFont& f) {
    QString s = QStringLiteral("font-size:%1pt;").arg(f.size);
    if (f.bold)
        s += QStringLiteral("font-weight:bold;");
    if (f.italic)
        s += QStringLiteral("font-style:italic;");
    if (f.underline)
        s += QStringLiteral("text-decoration:underline;");
    return s;
}

// Draws the widths as SVG rectangles in a viewBox 10 units high and as wide as the modules plus
// 20. Starting x at 10 leaves ten modules of quiet zone on each side. Even indices are bars; odd
// ones are spaces that only advance x. preserveAspectRatio="none" stretches the symbol to the
// given size in millimetres.
QString barcodeSvg(const QString& text, double width, double height) {
    const QList<int> widths = code128::encode(text);
    const int modules = code128::moduleCount(widths) + 20;
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                 "viewBox=\"0 0 %3 10\" preserveAspectRatio=\"none\"><title>%4</title>")
                      .arg(mm(width), mm(height))
                      .arg(modules)
                      .arg(text.toHtmlEscaped());
    int x = 10;
    for (int i = 0; i < widths.size(); ++i) {
        if (i % 2 == 0)
            svg +=
                QStringLiteral("<rect x=\"%1\" y=\"0\" width=\"%2\" height=\"10\"/>").arg(x).arg(widths[i]);
        x += widths[i];
    }
    return svg + QStringLiteral("</svg>");
}

class HtmlSink : public LayoutSink {
public:
    // m_b64 writes to the same device as m_out.
    HtmlSink(QIODevice* out, QString title, bool mhtml)
        : m_out(out), m_title(std::move(title)), m_mhtml(mhtml), m_b64(out) {}

    void beginDocument(const Project& project) override {
        m_pageWidth = project.pageSize().width();
        m_font = project.fontFamily;
        m_fontSize = project.fontSize;
        // The MIME header goes to the device unencoded; all later HTML passes through put() and is
        // base64-encoded into the HTML part. The boundary ends in the current time in
        // milliseconds, written in hexadecimal.
        if (m_mhtml) {
            m_boundary = QByteArrayLiteral("----=_TOLVEX_Export_") +
                         QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 16);
            m_out->write(
                "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"" + m_boundary +
                "\"; type=\"text/html\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n--" +
                m_boundary +
                "\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n"
                "Content-Location: file:///export.htm\r\n\r\n");
        }
        put(QStringLiteral(
                "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                "<style>\nbody{font-family:'%2',sans-serif;font-size:%3pt;margin:0;}\n"
                ".page{position:relative;width:%4;margin:0 auto;}\n"
                ".band{position:relative;}\n.band "
                "div{position:absolute;overflow:hidden;white-space:nowrap;}\n"
                ".band div.w{white-space:normal;}\n"
                "table.daten{border-collapse:collapse;table-layout:fixed;}\n"
                "table.daten td,table.daten th{padding:0.5mm 0.8mm;vertical-align:top;overflow:hidden;}\n"
                "table.daten th{border-bottom:0.3mm solid #000;}\n"
                "tr.summe td{border-top:0.3mm solid #000;font-weight:bold;}\n"
                "tr.gruppe td{font-weight:bold;}\n</style>\n</head>\n<body>\n<div class=\"page\">\n")
                .arg(m_title.toHtmlEscaped(), m_font.toHtmlEscaped())
                .arg(m_fontSize)
                .arg(mm(m_pageWidth)));
    }

    void band(const PlacedBand& b) override {
        if (isTableBand(b.role)) {
            tableRow(b);
            return;
        }
        closeTable();
        // A free band with neither height nor items produces nothing, though it has already closed
        // any open table.
        if (b.height <= 0 && b.items.isEmpty())
            return;
        QString html = QStringLiteral("<div class=\"band\" style=\"height:%1\">").arg(mm(b.height));
        for (const PageItem& item : b.items) {
            // Item rectangles are relative to the page; shifting them by the band's top makes them
            // relative to the band's div.
            const QRectF r = item.rect.translated(0, -b.top);
            switch (item.kind) {
            case Element::Kind::Text:
                html +=
                    QStringLiteral("<div class=\"%1\" "
                                   "style=\"left:%2;top:%3;width:%4;height:%5;text-align:%6;%7\">%8</div>")
                        .arg(item.wrapped ? QStringLiteral("w") : QString(), mm(r.x()), mm(r.y()),
                             mm(r.width()), mm(r.height()), cssAlign(item.align), cssFont(item.font),
                             htmlEscape(item.text));
                break;
            case Element::Kind::Barcode:
                html += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4\">%5</div>")
                            .arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()),
                                 barcodeSvg(item.text, r.width(), r.height()));
                break;
            case Element::Kind::Line: {
                // A line is horizontal when its height is less than its width. The rectangle may
                // run in either direction, so the smaller coordinate and the absolute extent are
                // used.
                const bool horizontalLine = std::abs(r.top() - r.bottom()) < std::abs(r.left() - r.right());
                html += horizontalLine
                            ? QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:0;border-top:%4 "
                                             "solid #000\"></div>")
                                  .arg(mm(qMin(r.left(), r.right())), mm(r.top()), mm(std::abs(r.width())),
                                       mm(item.lineWidth))
                            : QStringLiteral("<div style=\"left:%1;top:%2;width:0;height:%3;border-left:%4 "
                                             "solid #000\"></div>")
                                  .arg(mm(r.left()), mm(qMin(r.top(), r.bottom())), mm(std::abs(r.height())),
                                       mm(item.lineWidth));
                break;
            }
            case Element::Kind::Frame:
                html += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;border:%5 solid "
                                       "#000;box-sizing:border-box\"></div>")
                            .arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()), mm(item.lineWidth));
                break;
            }
        }
        put(html + QStringLiteral("</div>\n"));
    }

    bool endDocument() override {
        // Order matters for MHTML: the closing HTML goes through put() first, finish() then
        // flushes the base64 tail, and only after that does the closing boundary follow.
        closeTable();
        put(QStringLiteral("</div>\n</body>\n</html>\n"));
        if (m_mhtml) {
            m_b64.finish();
            m_out->write("\r\n--" + m_boundary + "--\r\n");
        }
        return true;
    }

private:
    void put(const QString& s) {
        const QByteArray bytes = s.toUtf8();
        if (m_mhtml)
            m_b64.write(bytes);
        else
            m_out->write(bytes);
    }

    void closeTable() {
        if (m_tableOpen) {
            put(QStringLiteral("</table>\n"));
            m_tableOpen = false;
        }
    }

    // Rows of one table share a <table>, keyed by table name and level, so a different table or
    // level starts a new one. The margin comes from the column-0 item minus the 0.8 mm cell
    // padding. The column count only grows, so a narrower row is padded with empty cells up to the
    // widest row so far.
    void tableRow(const PlacedBand& b) {
        const QString key = b.table + QLatin1Char('/') + QString::number(b.level);
        int columns = columnCount(b);
        if (m_tableOpen && key != m_tableKey)
            closeTable();
        if (!m_tableOpen) {
            m_tableKey = key;
            m_columns = columns;
            double left = 0;
            for (const PageItem& item : b.items)
                if (item.column == 0)
                    left = item.rect.left() - 0.8;
            put(QStringLiteral("<table class=\"daten\" style=\"margin-left:%1\">\n")
                    .arg(mm(qMax(0.0, left))));
            m_tableOpen = true;
        }
        columns = qMax(columns, m_columns);
        m_columns = columns;
        const QList<const PageItem*> cells = cellsByColumn(b, columns);
        QString row;
        switch (b.role) {
        case BandRole::ColumnHeader:
            row = QStringLiteral("<tr>");
            break;
        case BandRole::GroupHeader:
        case BandRole::GroupFooter:
            row = QStringLiteral("<tr class=\"gruppe\">");
            break;
        case BandRole::TableFooter:
            row = QStringLiteral("<tr class=\"summe\">");
            break;
        default:
            row = QStringLiteral("<tr>");
            break;
        }
        const QString cellTag =
            b.role == BandRole::ColumnHeader ? QStringLiteral("th") : QStringLiteral("td");
        int c = 0;
        if (const PageItem* caption = captionOf(b)) { // spans the columns up to the first cell
            // Example: with cells only in columns 2 and 3 of 4, the caption gets colspan 2 and the
            // loop continues at column 2. The span is at least 1.
            int span = 0;
            while (c + span < columns && !cells[c + span])
                ++span;
            span = qMax(1, span);
            row += QStringLiteral("<td colspan=\"%1\">%2</td>").arg(span).arg(htmlEscape(caption->text));
            c += span;
        }
        for (; c < columns; ++c) {
            const PageItem* item = cells[c];
            if (!item) {
                row += QStringLiteral("<%1></%1>").arg(cellTag);
                continue;
            }
            // Adds both 0.8 mm paddings back onto the item's width.
            const double width = item->rect.width() + 1.6;
            // Barcodes inside table cells are drawn 8 mm high.
            QString content = item->kind == Element::Kind::Barcode
                                  ? barcodeSvg(item->text, item->rect.width(), 8)
                                  : htmlEscape(item->text);
            row += QStringLiteral("<%1 style=\"width:%2;text-align:%3\">%4</%1>")
                       .arg(cellTag, mm(width), cssAlign(item->align), content);
        }
        put(row + QStringLiteral("</tr>\n"));
    }

    QIODevice* m_out;
    QString m_title;
    bool m_mhtml;
    Base64Writer m_b64;
    QByteArray m_boundary;
    double m_pageWidth = 210;
    QString m_font;
    double m_fontSize = 9;
    bool m_tableOpen = false;
    QString m_tableKey;
    int m_columns = 0;
};

// ------------------------------------------------------------------ RTF

int twips(double millimetres) {
    // 1440 twips make an inch of 25.4 mm, so 10 mm gives 566.93, rounded to 567.
    return int(std::lround(millimetres * 1440.0 / 25.4));
}

QByteArray rtfEscape(const QString& s) {
    QByteArray out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            const QByteArray cp = toWindows1252(QStringView(&ch, 1));
            // A result of "?" is taken to mean the character is missing from Windows-1252.
            if (cp != "?")
                out += "\\'" + QByteArray::number(uchar(cp.at(0)), 16).rightJustified(2, '0');
            else
                out += "\\u" + QByteArray::number(qint16(u)) + "?";
        }
    }
    return out;
}

QByteArray rtfFont(const ResolvedFont& f) {
    // RTF font sizes count half points, so 9.5 pt gives \fs19. Bold, italic and underline are
    // switched off explicitly as well as on, so an item never inherits them.
    QByteArray s = "\\fs" + QByteArray::number(int(std::lround(f.size * 2)));
    s += f.bold ? "\\b" : "\\b0";
    s += f.italic ? "\\i" : "\\i0";
    s += f.underline ? "\\ul" : "\\ul0";
    return s + ' ';
}

class RtfSink : public LayoutSink {
public:
    explicit RtfSink(QIODevice* out) : m_out(out) {}

    void beginDocument(const Project& project) override {
        // The left margin is kept because RTF indents and tab stops count from the margin, while
        // item positions count from the page edge.
        m_left = project.margins.left();
        const QSizeF size = project.pageSize();
        QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 " +
                          rtfEscape(project.fontFamily) + ";}}\r\n";
        head += "\\paperw" + QByteArray::number(twips(size.width())) + "\\paperh" +
                QByteArray::number(twips(size.height()));
        head += "\\margl" + QByteArray::number(twips(project.margins.left())) + "\\margr" +
                QByteArray::number(twips(project.margins.right())) + "\\margt" +
                QByteArray::number(twips(project.margins.top())) + "\\margb" +
                QByteArray::number(twips(project.margins.bottom()));
        if (project.landscape)
            head += "\\landscape";
        head += "\\f0\\fs" + QByteArray::number(int(project.fontSize * 2)) + "\r\n";
        m_out->write(head);
    }

    void band(const PlacedBand& b) override {
        if (isTableBand(b.role)) {
            tableRow(b);
            return;
        }
        // free bands: one paragraph per line of items, the items put at tab stops
        const QList<const PageItem*> items = textItemsInReadingOrder(b);
        QByteArray out;
        // Each pass takes the items whose top lies within 0.5 mm of the line's first item as one
        // paragraph, indented to that first item. Later items get a tab stop: at their left edge,
        // at their right edge with a right tab when right-aligned, or at their centre with a
        // centred tab.
        for (int i = 0; i < items.size();) {
            int j = i + 1;
            while (j < items.size() && std::abs(items[j]->rect.top() - items[i]->rect.top()) <= 0.5)
                ++j;
            QByteArray tabs, text;
            const double indent = qMax(0.0, items[i]->rect.left() - m_left);
            for (int k = i; k < j; ++k) {
                const PageItem* item = items[k];
                if (k > i) {
                    double stop = item->rect.left() - m_left;
                    QByteArray kind;
                    if (item->align == Align::Right) {
                        stop = item->rect.right() - m_left;
                        kind = "\\tqr";
                    } else if (item->align == Align::Center) {
                        stop = item->rect.center().x() - m_left;
                        kind = "\\tqc";
                    }
                    tabs += kind + "\\tx" + QByteArray::number(twips(qMax(0.0, stop)));
                    text += "\\tab ";
                }
                text += "{" + rtfFont(item->font) + rtfEscape(item->text) + "}";
            }
            QByteArray align = "\\ql";
            // Paragraph alignment applies only to a line with a single item.
            if (j - i == 1 && items[i]->align == Align::Right) {
                align = "\\qr";
            } else if (j - i == 1 && items[i]->align == Align::Center) {
                align = "\\qc";
            }
            out += "\\pard\\plain\\f0" + align + "\\li" + QByteArray::number(twips(indent)) + tabs + " " +
                   text + "\\par\r\n";
            i = j;
        }
        // An empty paragraph after report and page headers separates them from what follows.
        if (b.role == BandRole::ReportHeader || b.role == BandRole::PageHeader)
            out += "\\pard\\plain\\par\r\n";
        m_out->write(out);
    }

    bool endDocument() override {
        m_out->write("}\r\n");
        return true;
    }

private:
    // Builds one RTF table row. \trleft comes from the first present cell, or from the caption
    // when there are no columns. Then each cell gets a \cellx right edge, measured from the left
    // margin and at least 1 mm. Present cells end 0.8 mm right of their item, and empty cells 10
    // mm after the previous edge. Column headers get a bottom border, table footers a top border.
    void tableRow(const PlacedBand& b) {
        const int columns = columnCount(b);
        const QList<const PageItem*> cells = cellsByColumn(b, columns);
        const PageItem* caption = captionOf(b);
        if (columns == 0 && !caption)
            return;
        // cell edges from the items' positions
        QByteArray row = "\\trowd\\trgaph57";
        double tableLeft = 0;
        for (const PageItem* c : cells)
            if (c) {
                tableLeft = c->rect.left() - 0.8 - m_left;
                break;
            }
        if (columns == 0 && caption)
            tableLeft = caption->rect.left() - 0.8 - m_left;
        row += "\\trleft" + QByteArray::number(twips(qMax(0.0, tableLeft)));
        QByteArray defs, content;
        const QByteArray border = b.role == BandRole::ColumnHeader  ? "\\clbrdrb\\brdrs\\brdrw10"
                                  : b.role == BandRole::TableFooter ? "\\clbrdrt\\brdrs\\brdrw10"
                                                                    : QByteArray();
        int c = 0;
        if (caption) {
            int span = 0;
            while (c + span < columns && !cells[c + span])
                ++span;
            // The caption cell ends just before the first column item after it. When no empty
            // columns precede that item, or no item follows, the cell ends 0.8 mm past the caption
            // itself.
            const double right = span > 0 && c + span < columns && cells[c + span]
                                     ? cells[c + span]->rect.left() - 0.8
                                     : caption->rect.right() + 0.8;
            defs += border + "\\cellx" + QByteArray::number(twips(qMax(1.0, right - m_left)));
            content += "\\pard\\intbl\\ql{" + rtfFont(caption->font) + rtfEscape(caption->text) + "}\\cell ";
            c += qMax(1, span);
        }
        double lastRight = tableLeft + m_left;
        for (; c < columns; ++c) {
            const PageItem* item = cells[c];
            const double right = item ? item->rect.right() + 0.8 : lastRight + 10;
            lastRight = right;
            defs += border + "\\cellx" + QByteArray::number(twips(qMax(1.0, right - m_left)));
            if (!item) {
                content += "\\pard\\intbl\\cell ";
                continue;
            }
            const QByteArray align = item->align == Align::Right    ? "\\qr"
                                     : item->align == Align::Center ? "\\qc"
                                                                    : "\\ql";
            content +=
                "\\pard\\intbl" + align + "{" + rtfFont(item->font) + rtfEscape(item->text) + "}\\cell ";
        }
        m_out->write(row + defs + "\r\n" + content + "\\row\r\n");
    }

    QIODevice* m_out;
    // Used until beginDocument sets the project's margin.
    double m_left = 15;
};

// ------------------------------------------------------------------ XML

class XmlSink : public LayoutSink {
public:
    XmlSink(QIODevice* out, QString title) : m_xml(out), m_title(std::move(title)) {}

    void beginDocument(const Project& project) override {
        // Auto-formatting indents the output. The root element Export carries the title and the
        // project's file name without its folder.
        m_xml.setAutoFormatting(true);
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("Export"));
        m_xml.writeAttribute(QStringLiteral("titel"), m_title);
        m_xml.writeAttribute(QStringLiteral("projekt"), QFileInfo(project.fileName).fileName());
    }

    // Only top-level bands count. The first column header becomes the Spalten list of names and
    // titles, and each detail band becomes a numbered Datensatz with one Feld per present cell.
    void band(const PlacedBand& b) override {
        if (b.level != 0)
            return;
        if (b.role == BandRole::ColumnHeader && !m_columnsWritten) {
            m_columnsWritten = true;
            m_xml.writeStartElement(QStringLiteral("Spalten"));
            for (const PageItem* item : cellsByColumn(b, columnCount(b))) {
                if (!item)
                    continue;
                m_xml.writeStartElement(QStringLiteral("Spalte"));
                m_xml.writeAttribute(QStringLiteral("name"), item->name);
                m_xml.writeAttribute(QStringLiteral("titel"), item->text);
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
            return;
        }
        if (b.role != BandRole::Detail)
            return;
        m_xml.writeStartElement(QStringLiteral("Datensatz"));
        m_xml.writeAttribute(QStringLiteral("nr"), QString::number(++m_rows));
        if (!b.table.isEmpty())
            m_xml.writeAttribute(QStringLiteral("tabelle"), b.table);
        for (const PageItem* item : cellsByColumn(b, columnCount(b))) {
            if (!item)
                continue;
            m_xml.writeStartElement(QStringLiteral("Feld"));
            m_xml.writeAttribute(QStringLiteral("name"), item->name);
            const QVariant& v = item->value;
            // Null or invalid values are marked leer="ja" and get no text.
            if (v.isNull() || !v.isValid()) {
                m_xml.writeAttribute(QStringLiteral("leer"), QStringLiteral("ja"));
            } else if (isDateType(v)) {
                const QDateTime dt =
                    v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
                m_xml.writeAttribute(QStringLiteral("typ"), QStringLiteral("datum"));
                // A value whose time is midnight is written as a date alone, so a QDate never
                // shows a time part.
                m_xml.writeCharacters(dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate)
                                                               : dt.toString(Qt::ISODate));
            } else if (isNumberType(v)) {
                m_xml.writeAttribute(QStringLiteral("typ"), QStringLiteral("zahl"));
                // Uses 15 significant digits: 0.1 stays "0.1", and 1e20 becomes "1e+20".
                m_xml.writeCharacters(QString::number(v.toDouble(), 'g', 15));
            } else {
                QString s = v.toString();
                // characters XML 1.0 cannot hold are left out
                s.removeIf([](QChar ch) {
                    const char16_t u = ch.unicode();
                    return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
                });
                m_xml.writeCharacters(s);
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    bool endDocument() override {
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        // Returns false when the writer hit an error, such as a failed write to the device.
        return !m_xml.hasError();
    }

private:
    QXmlStreamWriter m_xml;
    QString m_title;
    bool m_columnsWritten = false;
    int m_rows = 0;
};

} // namespace

// The caller keeps the device alive for as long as the sink; the sink only holds a pointer to it.
std::unique_ptr<LayoutSink> makeTextSink(QIODevice* out, const ExportOptions& options) {
    return std::make_unique<TextSink>(out, options);
}

std::unique_ptr<LayoutSink> makeHtmlSink(QIODevice* out, const QString& title, bool mhtml) {
    return std::make_unique<HtmlSink>(out, title, mhtml);
}

std::unique_ptr<LayoutSink> makeRtfSink(QIODevice* out) {
    return std::make_unique<RtfSink>(out);
}

std::unique_ptr<LayoutSink> makeXmlSink(QIODevice* out, const QString& title) {
    return std::make_unique<XmlSink>(out, title);
}

} // namespace tolvex::reports::detail
