/*
 * Writes the detail rows of a report into an xlsx workbook through libxlsxwriter in
 * constant-memory mode, so each row is streamed to disk as it arrives. beginDocument opens the
 * workbook, a bold format and the first sheet. band() takes the first top-level column-header band
 * as the header row, and writes each top-level detail band as one row. When a sheet reaches the
 * row limit, it opens a numbered follow-up sheet and repeats the header there. endDocument closes
 * the workbook and reports the first error. Number formats are cached by their format code, so the
 * workbook holds one format per distinct code.
 */
#include "exportsinks.h"
#include "settings/messages.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <xlsxwriter.h>

namespace tolvex::reports::detail {

namespace {

// The xlsx limits: 1,048,576 rows per sheet and 32,767 characters per cell.
constexpr lxw_row_t maxRows = 1048576;
constexpr int maxCellText = 32767;

// Worksheet names: at most 31 characters, none of []:*?/\ , not empty.
QString sheetName(QString name) {
    // Example: "Sales/Cost: Q1" becomes "Sales_Cost_ Q1". One leading and one trailing apostrophe
    // are dropped after trimming, and the result is cut to 31 characters.
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar& c : name)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Export");
    return name.left(31);
}

class XlsxSink : public LayoutSink {
public:
    XlsxSink(const QString& path, const ExportOptions& options)
        : m_path(path), m_sheetName(sheetName(options.value(QStringLiteral("XLS.WorksheetName")))) {}

    ~XlsxSink() override {
        if (m_book)
            workbook_close(m_book); // only after a failure; the file is then removed by the caller
    }

    // If the workbook cannot be created, m_book and m_sheet stay null, band() ignores every band,
    // and endDocument returns false with the message set here.
    void beginDocument(const Project&) override {
        lxw_workbook_options opts{};
        opts.constant_memory = LXW_TRUE; // rows are written as they come, not held
        // opts.tmpdir points into tmp, so tmp must live until workbook_new_opt has copied or used
        // it.
        const QByteArray tmp = QDir::tempPath().toLocal8Bit();
        opts.tmpdir = const_cast<char*>(tmp.constData());
        // Zip64 allows the package to grow past the plain zip size limits.
        opts.use_zip64 = LXW_TRUE;
        const QByteArray file = QFile::encodeName(m_path);
        m_book = workbook_new_opt(file.constData(), &opts);
        if (!m_book) {
            m_error = settings::message(msgkey::ReportArbeitsmappeFehler);
            return;
        }
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        newSheet();
    }

    void band(const PlacedBand& b) override {
        // Only bands at level 0 become rows. Bands that are not a column header or a detail band
        // are dropped.
        if (!m_sheet || b.level != 0)
            return;
        if (b.role == BandRole::ColumnHeader) {
            // Only the first column header fixes the header row and the widths. Later header bands
            // are ignored, so every sheet shares one header.
            if (m_header.isEmpty()) {
                for (const PageItem* item : cellsByColumn(b, columnCount(b))) {
                    m_header.append(item ? item->text : QString());
                    // A column without a cell in the header gets 20.0 as its width. That is the
                    // same default writeHeader uses for columns past the end of m_widths.
                    m_widths.append(item ? item->rect.width() : 20.0);
                }
                writeHeader();
            }
            return;
        }
        if (b.role != BandRole::Detail)
            return;
        // m_row is 0-based, so the last writable row is maxRows - 1. The next detail row goes to a
        // new sheet, with the header as its first row.
        if (m_row >= maxRows) {
            newSheet();
            writeHeader();
        }
        const QList<const PageItem*> cells = cellsByColumn(b, columnCount(b));
        // The list index is the column. A null cell leaves that column empty in this row.
        for (int c = 0; c < cells.size(); ++c)
            if (cells[c])
                writeCell(lxw_col_t(c), *cells[c]);
        ++m_row;
    }

    bool endDocument() override {
        if (!m_book)
            return false;
        // workbook_close writes the file. Clearing m_book afterwards keeps the destructor from
        // closing it a second time.
        const lxw_error err = workbook_close(m_book);
        m_book = nullptr;
        if (err != LXW_NO_ERROR) {
            m_error = QString::fromUtf8(lxw_strerror(err));
            return false;
        }
        // A sheet that could not be added still fails the export here, even if closing succeeded.
        return m_error.isEmpty();
    }

    QString error() const override { return m_error; }

private:
    void newSheet() {
        ++m_sheets;
        // Example for sheet 12: the base name is cut to 31 - 4 - 2 = 25 characters, and " (12)" is
        // added, giving at most 30.
        const QString name = m_sheets == 1
                                 ? m_sheetName
                                 : m_sheetName.left(31 - 4 - int(QString::number(m_sheets).size())) +
                                       QStringLiteral(" (%1)").arg(m_sheets);
        const QByteArray utf8 = name.toUtf8();
        m_sheet = workbook_add_worksheet(m_book, utf8.constData());
        // A null m_sheet makes band() and writeHeader skip all rows until the next sheet. The
        // error stays set.
        if (!m_sheet)
            m_error = settings::message(msgkey::ReportArbeitsblattFehler).arg(name);
        m_row = 0;
    }

    void writeHeader() {
        if (!m_sheet || m_header.isEmpty())
            return;
        for (int c = 0; c < m_header.size(); ++c) {
            // column widths go first: in the streaming mode rows cannot be changed later
            const double chars = qBound(6.0, m_widths.value(c, 20.0) / 1.9, 80.0);
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), chars, nullptr);
        }
        for (int c = 0; c < m_header.size(); ++c) {
            const QByteArray t = m_header.at(c).left(maxCellText).toUtf8();
            worksheet_write_string(m_sheet, m_row, lxw_col_t(c), t.constData(), m_bold);
        }
        // Freezes the first row, so the header stays visible while scrolling.
        worksheet_freeze_panes(m_sheet, 1, 0);
        ++m_row;
    }

    lxw_format* numberFormat(const ValueFormat& f, bool isDate, bool hasTime) {
        QString code;
        using K = ValueFormat::Kind;
        // A date value gets a date code whatever kind the format has. Time is shown only for
        // DateTime, or for Auto when the value carries a time other than midnight.
        if (isDate) {
            code = (f.kind == K::DateTime || (f.kind == K::Auto && hasTime))
                       ? QStringLiteral("dd.mm.yyyy hh:mm")
                       : QStringLiteral("dd.mm.yyyy");
        } else {
            switch (f.kind) {
            case K::Integer:
                code = QStringLiteral("#,##0");
                break;
            case K::Currency:
                // The currency sign is a quoted literal, so the value itself is written unchanged.
                code = QStringLiteral("#,##0.00 \"€\"");
                break;
            case K::Number:
            case K::Percent:
                // Example: decimals 2 gives "#,##0.00". Negative decimals give the "General" code.
                if (f.decimals == 0)
                    code = QStringLiteral("#,##0");
                else if (f.decimals > 0)
                    code = QStringLiteral("#,##0.") + QString(f.decimals, QLatin1Char('0'));
                else
                    code = QStringLiteral("General");
                if (f.kind == K::Percent)
                    code += QStringLiteral(" \"%\"");
                break;
            default:
                // Any other kind returns null, and the cell uses the default format.
                return nullptr;
            }
        }
        // Cached by code, so repeated cells reuse one lxw_format instead of adding a format to the
        // workbook per cell.
        if (auto it = m_formats.constFind(code); it != m_formats.constEnd())
            return *it;
        lxw_format* fmt = workbook_add_format(m_book);
        const QByteArray utf8 = code.toUtf8();
        format_set_num_format(fmt, utf8.constData());
        m_formats.insert(code, fmt);
        return fmt;
    }

    void writeCell(lxw_col_t col, const PageItem& item) {
        const QVariant& v = item.value;
        // Null or invalid values leave the cell empty.
        if (v.isNull() || !v.isValid())
            return;
        if (isDateType(v)) {
            // A QDate becomes midnight of that day. Milliseconds are dropped, because only whole
            // seconds go into lxw_datetime.
            const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            if (!dt.isValid())
                return;
            lxw_datetime d{dt.date().year(), dt.date().month(),  dt.date().day(),
                           dt.time().hour(), dt.time().minute(), double(dt.time().second())};
            worksheet_write_datetime(m_sheet, m_row, col, &d,
                                     numberFormat(item.format, true, dt.time() != QTime(0, 0)));
            return;
        }
        // Numbers formatted as Text or Barcode fall through and are written as strings.
        if (isNumberType(v) && item.format.kind != ValueFormat::Kind::Text &&
            item.format.kind != ValueFormat::Kind::Barcode) {
            worksheet_write_number(m_sheet, m_row, col, v.toDouble(),
                                   numberFormat(item.format, false, false));
            return;
        }
        const QByteArray t = v.toString().left(maxCellText).toUtf8();
        // An empty text leaves the cell empty instead of writing an empty string.
        if (!t.isEmpty())
            worksheet_write_string(m_sheet, m_row, col, t.constData(), nullptr);
    }

    QString m_path;
    QString m_sheetName;
    QString m_error;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    QHash<QString, lxw_format*> m_formats;
    QStringList m_header;
    QList<double> m_widths;
    lxw_row_t m_row = 0;
    int m_sheets = 0;
};

} // namespace

// The file is not opened until beginDocument runs.
std::unique_ptr<LayoutSink> makeXlsxSink(const QString& path, const ExportOptions& options) {
    return std::make_unique<XlsxSink>(path, options);
}

} // namespace tolvex::reports::detail
