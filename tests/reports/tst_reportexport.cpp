// The exporters, each file read back by a reader of its own kind: pdftotext for PDF, the
// zip archive's XML for xlsx, iconv for Windows-1252 text, QXmlStreamReader for XML,
// Python's html.parser and email package for HTML and MHTML, zbarimg for barcodes; RTF by
// its structure and a small reader of its text. RTF and HTML are also opened by LibreOffice
// (headless, converted to text).
#include "reports/export.h"
#include "reports/values.h"
#include "reporttestutil.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

using namespace tolvex::reports;
using namespace tolvex::reports::testutil;

namespace {

// The project text has one table of five columns, a page header that shows {Titel} in bold and a
// footer with "Seite {Seite}". The column titles are the header texts the tests expect. "zahl:2"
// and "datum" make the layout exports show "1.234,50" and day.month.year dates.
const char* tableProject = R"(
[Projekt]
Titel = Artikel-Stammdaten
Ausrichtung = quer
[Seitenkopf]
Hoehe = 8
Text = 0 0 200 6 | fett 12 | {Titel}
[Tabelle]
[Spalte]
Feld = ARTIKELNUMMER
Titel = Artikelnummer
Breite = 30
[Spalte]
Feld = ARTIKELBEZEICHNUNG1
Titel = Artikelbezeichnung
Breite = 70
[Spalte]
Feld = LAGERBESTAND
Titel = Lagerbestand
Breite = 30
Ausrichtung = rechts
Format = zahl:2
[Spalte]
Feld = LETZTER_WE
Titel = Letzter Wareneg.
Breite = 30
Format = datum
[Spalte]
Feld = LIEFERZEIT
Titel = Lieferzeit/Tage
Breite = 25
[Seitenfuss]
Hoehe = 6
Text = 0 0 200 5 | rechts | Seite {Seite}
)";

// The field order matches the project's columns and the value order in sampleRows.
const QStringList names = {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("ARTIKELBEZEICHNUNG1"),
                           QStringLiteral("LAGERBESTAND"), QStringLiteral("LETZTER_WE"),
                           QStringLiteral("LIEFERZEIT")};

// The three rows are built to test escaping. They contain quotes and a semicolon for CSV; <, > and
// & for HTML and XML; €, umlauts and ß for Windows-1252 and RTF; a negative number; a null date in
// the second row; and zeros.
QList<QVariantList> sampleRows() {
    return {
        {QStringLiteral("A-100"), QStringLiteral("Schraube Größe M4 \"Edelstahl\"; für Außen"), 1234.5,
         QDateTime(QDate(2024, 3, 5), QTime(0, 0)), 3},
        {QStringLiteral("B-200"), QStringLiteral("Mutter <M4> & Scheibe, Preis in €"), -2.25,
         QVariant(QMetaType(QMetaType::QDateTime)), 0},
        {QStringLiteral("C-300"), QStringLiteral("Dübel ÄÖÜ äöü ß"), 0.0,
         QDateTime(QDate(2023, 12, 31), QTime(0, 0)), 14},
    };
}

// Waits up to 60 seconds. Success returns an empty string. A failed start or a timeout returns
// "<program> läuft nicht", and an abnormal exit or a nonzero code returns the program's stderr.
// out is filled whenever the process finished, even when it failed.
QString run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("%1 läuft nicht").arg(program);
    if (out)
        *out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1: %2").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return {};
}

// Records each path it is handed instead of opening it, and always reports success.
class RecordingOpener : public ResultOpener {
public:
    bool open(const QString& path) override {
        opened.append(path);
        return true;
    }
    QStringList opened;
};

// The text of an RTF document: \'hh in Windows-1252, \cell as tab, \par/\row as line break,
// other control words and groups' braces left out.
QString rtfText(const QByteArray& rtf) {
    // Reads the RTF byte by byte and builds the plain text; control words that carry no text are
    // dropped.
    QString out;
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        // Braces only group, and CR/LF in RTF source are not text, so all of them are dropped.
        if (c == '{' || c == '}' || c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            // Any other byte is text as it stands. Since the test requires 7-bit RTF, these bytes
            // are ASCII.
            out += QLatin1Char(c);
            continue;
        }
        // At the end of the data, n becomes 0 and matches none of the cases below.
        const char n = i + 1 < rtf.size() ? rtf.at(i + 1) : 0;
        if (n == '\\' || n == '{' || n == '}') {
            out += QLatin1Char(n);
            ++i;
            continue;
        }
        // Two hex digits decoded as Windows-1252. Example: "\'e4" gives 'ä'. Adding 3 plus the
        // loop's increment skips the backslash, the quote and both digits.
        if (n == '\'') {
            out += fromWindows1252(QByteArray::fromHex(rtf.mid(i + 2, 2)));
            i += 3;
            continue;
        }
        // A control word is a run of letters, then an optional signed number, then one optional
        // space that belongs to the word. Example: "\fs24 Text" reads word "fs", skips "24 " and
        // adds nothing.
        int j = i + 1;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf.at(j))))
            ++j;
        const QByteArray word = rtf.mid(i + 1, j - i - 1);
        while (j < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf.at(j))) || rtf.at(j) == '-'))
            ++j;
        if (j < rtf.size() && rtf.at(j) == ' ')
            ++j;
        if (word == "cell" || word == "tab")
            out += QLatin1Char('\t');
        else if (word == "par" || word == "row" || word == "line")
            out += QLatin1Char('\n');
        // Setting i to j-1 lets the loop's increment continue at the first byte after the control
        // word.
        i = j - 1;
    }
    return out;
}

} // namespace

// Every slot exports the same three rows through the same project into one temporary folder, so
// files from earlier slots are still there.
class TestReportExport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Project m_project;

    // Builds a fresh row source on each call. It lives on the stack until exportRows returns,
    // which the pointer in req needs. Export.Path defaults to the temporary folder with a trailing
    // slash unless the caller gives one. Export.File and Export.Quiet always override anything in
    // extra.
    Outcome exportTo(const QString& format, const QString& file, ExportOptions extra = {},
                     std::function<bool(int)> progress = {}, ResultOpener* opener = nullptr) {
        MemoryRowSource rows(names, sampleRows());
        ExportRequest req;
        req.exporter = format;
        req.project = &m_project;
        req.rows = &rows;
        req.title = QStringLiteral("Artikel-Stammdaten");
        req.options = extra;
        if (!req.options.contains(QStringLiteral("Export.Path")))
            req.options.insert(QStringLiteral("Export.Path"), m_dir.path() + QLatin1Char('/'));
        req.options.insert(QStringLiteral("Export.File"), file);
        req.options.insert(QStringLiteral("Export.Quiet"), QStringLiteral("1"));
        req.hooks.progress = std::move(progress);
        req.opener = opener;
        return exportRows(req);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Every export below relies on the project having exactly one table.
        m_project = projectFrom(QString::fromUtf8(tableProject));
        QCOMPARE(m_project.tables.size(), 1);
    }

    void pdf() {
        const Outcome o = exportTo(QStringLiteral("PDF"), QStringLiteral("export.pdf"));
        QVERIFY2(o.ok(), qPrintable(o.message));
        QByteArray text;
        // "-" sends pdftotext's output to stdout. -layout keeps the text of each row on one line,
        // so the values can be found as written.
        const QString err = run(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), m_dir.filePath(QStringLiteral("export.pdf")), QStringLiteral("-")},
            &text);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        const QString t = QString::fromUtf8(text);
        // The PDF shows display forms: a thousands dot and two decimals for the stock, a
        // day.month.year date, and the footer with page number 1.
        for (const QString& expected :
             {QStringLiteral("Artikel-Stammdaten"), QStringLiteral("Schraube Größe M4"),
              QStringLiteral("1.234,50"), QStringLiteral("05.03.2024"), QStringLiteral("-2,25"),
              QStringLiteral("Dübel ÄÖÜ äöü ß"), QStringLiteral("Seite 1")})
            QVERIFY2(t.contains(expected), qPrintable(expected + QStringLiteral(" fehlt in:\n") + t));
    }

    // A real xlsx: typed numbers and dates, header row, worksheet named by the option.
    void xlsx() {
        const Outcome o =
            exportTo(QStringLiteral("XLS"), QStringLiteral("export.xlsx"),
                     {{QStringLiteral("XLS.WorksheetName"), QStringLiteral("Artikel-Stammdaten")}});
        QVERIFY2(o.ok(), qPrintable(o.message));
        const QString file = m_dir.filePath(QStringLiteral("export.xlsx"));
        QByteArray workbook, sheet, shared;
        // "unzip -p" writes one archive member to stdout. The workbook must name the sheet after
        // the option.
        QVERIFY(run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/workbook.xml")},
                    &workbook)
                    .isEmpty());
        QVERIFY(run(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")}, &sheet)
                    .isEmpty());
        // texts are inline strings (streaming mode) or shared strings
        run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")},
            &shared);
        QVERIFY(workbook.contains("name=\"Artikel-Stammdaten\""));
        QStringList strings;
        for (QXmlStreamReader r(shared); !shared.isEmpty() && !r.atEnd();)
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("t"))
                strings.append(r.readElementText());
        // cells: reference -> (type, value)
        QHash<QString, QPair<QString, QString>> cells;
        // For each cell, the reference maps to its type and value. The value comes from <v> or
        // from an inline <t>. Shared-string indices are resolved, and "inlineStr" is stored as
        // "s", so both storage modes compare the same.
        for (QXmlStreamReader r(sheet); !r.atEnd();) {
            if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("c"))
                continue;
            const QString ref = r.attributes().value(QStringLiteral("r")).toString();
            const QString type = r.attributes().value(QStringLiteral("t")).toString();
            QString v;
            // Reads up to the cell's end tag, so a <v> or <t> nested inside is found.
            while (!(r.readNext() == QXmlStreamReader::EndElement && r.name() == QLatin1String("c")))
                if (r.isStartElement() && (r.name() == QLatin1String("v") || r.name() == QLatin1String("t")))
                    v = r.readElementText();
            if (type == QLatin1String("s"))
                v = strings.value(v.toInt());
            cells.insert(ref, {type == QLatin1String("inlineStr") ? QStringLiteral("s") : type, v});
        }
        QCOMPARE(cells.value(QStringLiteral("A1")).second, QStringLiteral("Artikelnummer"));
        QCOMPARE(cells.value(QStringLiteral("D1")).second, QStringLiteral("Letzter Wareneg."));
        QCOMPARE(cells.value(QStringLiteral("A2")), qMakePair(QStringLiteral("s"), QStringLiteral("A-100")));
        QCOMPARE(cells.value(QStringLiteral("B2")).second,
                 QStringLiteral("Schraube Größe M4 \"Edelstahl\"; für Außen"));
        // Numbers have no type attribute and keep the raw value with a dot, not the display format
        // of the layout exports.
        QCOMPARE(cells.value(QStringLiteral("C2")), qMakePair(QString(), QStringLiteral("1234.5")));
        // The date is stored as the spreadsheet's day serial number, untyped like the other
        // numbers.
        QCOMPARE(cells.value(QStringLiteral("D2")),
                 qMakePair(QString(), QStringLiteral("45356"))); // 05.03.2024
        QCOMPARE(cells.value(QStringLiteral("E2")), qMakePair(QString(), QStringLiteral("3")));
        QCOMPARE(cells.value(QStringLiteral("C3")).second, QStringLiteral("-2.25"));
        // A null date produces no cell at all.
        QVERIFY(!cells.contains(QStringLiteral("D3"))); // an empty date stays empty
        QCOMPARE(cells.value(QStringLiteral("B4")).second, QStringLiteral("Dübel ÄÖÜ äöü ß"));
        // Only row 1 (header) and rows 2 to 4 (the three records) exist.
        QVERIFY(!cells.contains(QStringLiteral("A5")));
    }

    // TXT: Windows-1252 (also "€"), no header or footer lines, one line per row.
    void text1252() {
        // The text export is asked for the ANSI charset and for no header or footer lines. iconv
        // converts the file back to UTF-8 so it can be compared as Qt strings.
        const Outcome o = exportTo(QStringLiteral("TXT"), QStringLiteral("export.csv"),
                                   {{QStringLiteral("TXT.IgnoreHeaderFooterLines"), QStringLiteral("2")},
                                    {QStringLiteral("TXT.Charset"), QStringLiteral("ANSI")}});
        QVERIFY2(o.ok(), qPrintable(o.message));
        QByteArray utf8;
        const QString err = run(QStringLiteral("iconv"),
                                {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"),
                                 QStringLiteral("UTF-8"), m_dir.filePath(QStringLiteral("export.csv"))},
                                &utf8);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // CRLF separates lines. Four lines means one column-title line plus one per row, with no
        // page header or footer.
        const QStringList lines = QString::fromUtf8(utf8).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(
            lines[0],
            QStringLiteral(
                R"("Artikelnummer";"Artikelbezeichnung";"Lagerbestand";"Letzter Wareneg.";"Lieferzeit/Tage")"));
        // Every field is quoted and separated by ';', and embedded quotes are doubled. Numbers
        // show a decimal comma and two places.
        QCOMPARE(lines[1],
                 QStringLiteral(
                     R"("A-100";"Schraube Größe M4 ""Edelstahl""; für Außen";"1234,50";"05.03.2024";"3")"));
        // The null date becomes an empty quoted field.
        QCOMPARE(lines[2], QStringLiteral(R"("B-200";"Mutter <M4> & Scheibe, Preis in €";"-2,25";"";"0")"));
        QCOMPARE(lines[3], QStringLiteral(R"("C-300";"Dübel ÄÖÜ äöü ß";"0,00";"31.12.2023";"14")"));
    }

    void xml() {
        const Outcome o = exportTo(QStringLiteral("XML"), QStringLiteral("export.xml"));
        QVERIFY2(o.ok(), qPrintable(o.message));
        QFile f(m_dir.filePath(QStringLiteral("export.xml")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader r(&f);
        QList<QHash<QString, QString>> records;
        QStringList types;
        while (!r.atEnd()) {
            r.readNext();
            // Each "Datensatz" opens a record, and the "Feld" elements after it fill the last
            // record opened.
            if (r.isStartElement() && r.name() == QLatin1String("Datensatz"))
                records.append(QHash<QString, QString>());
            if (r.isStartElement() && r.name() == QLatin1String("Feld")) {
                const QString name = r.attributes().value(QStringLiteral("name")).toString();
                types.append(r.attributes().value(QStringLiteral("typ")).toString());
                records.last().insert(name, r.readElementText());
            }
        }
        QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0].value(QStringLiteral("ARTIKELBEZEICHNUNG1")),
                 QStringLiteral("Schraube Größe M4 \"Edelstahl\"; für Außen"));
        // XML carries machine forms: the plain number with a dot and the ISO date, not the German
        // display.
        QCOMPARE(records[0].value(QStringLiteral("LAGERBESTAND")), QStringLiteral("1234.5"));
        QCOMPARE(records[0].value(QStringLiteral("LETZTER_WE")), QStringLiteral("2024-03-05"));
        QCOMPARE(records[1].value(QStringLiteral("ARTIKELBEZEICHNUNG1")),
                 QStringLiteral("Mutter <M4> & Scheibe, Preis in €"));
        // The type attribute is empty for texts, "zahl" for both numeric columns including the
        // integer delivery time, and "datum" for the date.
        QCOMPARE(types.mid(0, 5), (QStringList{QString(), QString(), QStringLiteral("zahl"),
                                               QStringLiteral("datum"), QStringLiteral("zahl")}));
    }

    // HTML and MHTML read by Python's parsers: the table cells hold the data.
    void html_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("HTML") << QStringLiteral("HTML");
        QTest::newRow("MHTML") << QStringLiteral("MHTML");
    }
    void html() {
        QFETCH(QString, format);
        const QString file =
            format == QLatin1String("HTML") ? QStringLiteral("export.htm") : QStringLiteral("export.mht");
        const Outcome o = exportTo(format, file);
        QVERIFY2(o.ok(), qPrintable(o.message));
        // For MHTML the script first takes the text/html part of the multipart/related message. It
        // then collects the text of each td/th per tr and prints the rows joined by '|'.
        // HTMLParser turns entities such as &amp; back into characters.
        const QString script = QStringLiteral(R"PY(
import sys, email
from html.parser import HTMLParser
data = open(sys.argv[1], 'rb').read()
if sys.argv[2] == 'MHTML':
    msg = email.message_from_bytes(data)
    assert msg.get_content_type() == 'multipart/related', msg.get_content_type()
    part = [p for p in msg.walk() if p.get_content_type() == 'text/html'][0]
    data = part.get_payload(decode=True)
class Cells(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        if tag in ('td', 'th'): self.cell = ''
    def handle_endtag(self, tag):
        if tag in ('td', 'th'): self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, d):
        if self.cell is not None: self.cell += d
p = Cells(); p.feed(data.decode('utf-8'))
for row in p.rows: print('|'.join(row))
)PY");
        QByteArray out;
        // The script is passed with -c. sys.argv[1] is the file and sys.argv[2] the format.
        const QString err = run(QStringLiteral("python3"),
                                {QStringLiteral("-c"), script, m_dir.filePath(file), format}, &out);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        const QStringList rows = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The header row, then each record in display form. The null date shows as an empty cell
        // between two bars.
        QCOMPARE(rows,
                 (QStringList{
                     QStringLiteral(
                         "Artikelnummer|Artikelbezeichnung|Lagerbestand|Letzter Wareneg.|Lieferzeit/Tage"),
                     QStringLiteral("A-100|Schraube Größe M4 \"Edelstahl\"; für Außen|1.234,50|05.03.2024|3"),
                     QStringLiteral("B-200|Mutter <M4> & Scheibe, Preis in €|-2,25||0"),
                     QStringLiteral("C-300|Dübel ÄÖÜ äöü ß|0,00|31.12.2023|14")}));
    }

    void rtf() {
        const Outcome o = exportTo(QStringLiteral("RTF"), QStringLiteral("export.rtf"));
        QVERIFY2(o.ok(), qPrintable(o.message));
        QFile f(m_dir.filePath(QStringLiteral("export.rtf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray rtf = f.readAll();
        // The header must declare code page 1252, which is what rtfText uses for \'hh.
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
        int depth = 0;
        // depth must never drop below zero and must end at zero.
        for (const char c : rtf) { // braces balance (escaped braces are not in the data)
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            QVERIFY(depth >= 0);
        }
        QCOMPARE(depth, 0);
        // Every byte must be below 128, so umlauts and € can only appear as escapes.
        for (const char c : rtf)
            QVERIFY2(static_cast<unsigned char>(c) < 128, "RTF is 7-bit");
        const QString text = rtfText(rtf);
        // Cells separated by \cell become tabs, so the whole first row can be matched as one
        // string.
        QVERIFY2(text.contains(QStringLiteral(
                     "A-100\tSchraube Größe M4 \"Edelstahl\"; für Außen\t1.234,50\t05.03.2024\t3")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Mutter <M4> & Scheibe, Preis in €")));
        QVERIFY(text.contains(QStringLiteral("Artikel-Stammdaten")));
    }

    // RTF and HTML opened by LibreOffice (headless, converted to text): every value of the
    // data, rows in order.
    void libreOffice_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::newRow("RTF") << QStringLiteral("RTF") << QStringLiteral("lo.rtf");
        QTest::newRow("HTML") << QStringLiteral("HTML") << QStringLiteral("lo.htm");
    }
    void libreOffice() {
        QFETCH(QString, format);
        QFETCH(QString, file);
        // Without soffice on the path, the test is skipped rather than failed.
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("soffice (LibreOffice, package libreoffice-writer-nogui) is not installed");
        const Outcome o = exportTo(format, file);
        QVERIFY2(o.ok(), qPrintable(o.message));
        QTemporaryDir out;
        QVERIFY(out.isValid());
        // A profile in the temporary folder, given as a file URL, keeps the conversion away from
        // any shared profile. The text filter writes UTF-8 into out.
        const QString err = run(QStringLiteral("soffice"),
                                {QStringLiteral("--headless"),
                                 QStringLiteral("-env:UserInstallation=") +
                                     QUrl::fromLocalFile(out.filePath(QStringLiteral("profil"))).toString(),
                                 QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                                 QStringLiteral("--outdir"), out.path(), m_dir.filePath(file)});
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // The converter names its output after the input's base name with ".txt".
        QFile txt(out.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".txt")));
        QVERIFY2(txt.open(QIODevice::ReadOnly), qPrintable(txt.fileName()));
        QString text = QString::fromUtf8(txt.readAll());
        // The UTF-8 text may begin with a byte-order mark, which is removed before searching.
        text.remove(QChar(0xFEFF));
        // Each value is searched from the end of the previous match, starting at the title.
        // Example: "A-100" found at p moves the start to p+5, so a value that appears only earlier
        // fails.
        int at = text.indexOf(QStringLiteral("Artikel-Stammdaten"));
        QVERIFY2(at >= 0, qPrintable(text));
        const QStringList expected = {
            QStringLiteral("Artikelnummer"),   QStringLiteral("Lieferzeit/Tage"),
            QStringLiteral("A-100"),           QStringLiteral("Schraube Größe M4 \"Edelstahl\"; für Außen"),
            QStringLiteral("1.234,50"),        QStringLiteral("05.03.2024"),
            QStringLiteral("B-200"),           QStringLiteral("Mutter <M4> & Scheibe, Preis in €"),
            QStringLiteral("-2,25"),           QStringLiteral("C-300"),
            QStringLiteral("Dübel ÄÖÜ äöü ß"), QStringLiteral("0,00"),
            QStringLiteral("31.12.2023"),      QStringLiteral("14")};
        for (const QString& e : expected) { // in this order
            const int next = text.indexOf(e, at);
            QVERIFY2(next >= 0, qPrintable(e + QStringLiteral(" fehlt (oder steht zu früh) in:\n") + text));
            at = next + int(e.size());
        }
    }

    // A failure leaves no file, or the earlier file unchanged, and nothing half-written.
    void failures_data() {
        // One row per exporter. Each row runs all three failure cases with that format.
        QTest::addColumn<QString>("format");
        for (const char* f : {"PDF", "XLS", "HTML", "MHTML", "RTF", "TXT", "XML"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void failures() {
        QFETCH(QString, format);
        // folder missing
        Outcome o = exportTo(format, QStringLiteral("x.out"),
                             {{QStringLiteral("Export.Path"), m_dir.filePath(QStringLiteral("fehlt/"))}});
        QCOMPARE(o.result, Result::WriteFailed);
        QVERIFY(o.message.contains(QStringLiteral("existiert nicht")));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("fehlt"))));
        // the name is taken by a folder
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("ordner.out")));
        o = exportTo(format, QStringLiteral("ordner.out"));
        QCOMPARE(o.result, Result::WriteFailed);
        // cancelled half-way: the earlier file stays as it was, no temporary file is left
        const QString name = QStringLiteral("alt-%1.out").arg(format);
        QFile old(m_dir.filePath(name));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("vorher");
        old.close();
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Progress returns false from 50 percent on, which cancels the export midway.
        o = exportTo(format, name, {}, [](int percent) { return percent < 50; });
        QCOMPARE(o.result, Result::Cancelled);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("vorher"));
        old.close();
        // The same file list as before proves that no temporary or partial file was left behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    // "Export.ShowResult" = "1" hands the written file to the desktop, "0" does not; only
    // plain files are handed over.
    void showResult() {
        // One opener serves both calls. With "0" nothing is handed over, and with "1" exactly the
        // written file is.
        RecordingOpener opener;
        QVERIFY(exportTo(QStringLiteral("TXT"), QStringLiteral("zeigen.csv"),
                         {{QStringLiteral("Export.ShowResult"), QStringLiteral("0")}}, {}, &opener)
                    .ok());
        QVERIFY(opener.opened.isEmpty());
        QVERIFY(exportTo(QStringLiteral("TXT"), QStringLiteral("zeigen.csv"),
                         {{QStringLiteral("Export.ShowResult"), QStringLiteral("1")}}, {}, &opener)
                    .ok());
        QCOMPARE(opener.opened, QStringList{m_dir.filePath(QStringLiteral("zeigen.csv"))});

        // An empty file with the owner's execute bit must be refused.
        QFile exe(m_dir.filePath(QStringLiteral("programm.sh")));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
        exe.setPermissions(exe.permissions() | QFileDevice::ExeOwner);
        QVERIFY(!isSafeToOpen(exe.fileName()));
        // A ".desktop" file is refused even when it is empty and not executable. The folder itself
        // is refused too.
        QFile launcher(m_dir.filePath(QStringLiteral("start.desktop")));
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        launcher.close();
        QVERIFY(!isSafeToOpen(launcher.fileName()));
        QVERIFY(!isSafeToOpen(m_dir.path()));
        QVERIFY(isSafeToOpen(m_dir.filePath(QStringLiteral("zeigen.csv"))));
    }

    // Code 128 barcodes, printed to PDF, rasterised and read by zbarimg.
    void barcodesAreReadable() {
        // One column of four labels, each showing the row's CODE as a barcode. The second argument
        // gives the project its file name.
        const Project labels = projectFrom(QStringLiteral(R"(
[Projekt]
Typ = Etikett
[Etikett]
Spalten = 1
Zeilen = 4
Breite = 150
Hoehe = 60
Barcode = 5 5 140 40 | | {CODE}
)"),
                                           QStringLiteral("codes.lbl"));
        // The codes mix upper and lower case, digits only, a space and a slash.
        const QStringList codes = {QStringLiteral("A-100"), QStringLiteral("1234567890"),
                                   QStringLiteral("AB12345678x"), QStringLiteral("Lager 3/Fach 12")};
        for (const QString& code : codes) {
            MemoryRowSource rows({QStringLiteral("CODE")}, {{code}});
            ExportRequest req;
            req.exporter = QStringLiteral("PDF");
            req.project = &labels;
            req.rows = &rows;
            // Set directly here, without exportTo's defaults. The path has no trailing slash and
            // no Quiet option.
            req.options = {{QStringLiteral("Export.Path"), m_dir.path()},
                           {QStringLiteral("Export.File"), QStringLiteral("code.pdf")}};
            const Outcome o = exportRows(req);
            QVERIFY2(o.ok(), qPrintable(o.message));
            const QString png = m_dir.filePath(QStringLiteral("code"));
            // pdftoppm renders at 200 dpi. -singlefile writes the first page to "code.png" without
            // a page-number suffix.
            QVERIFY(run(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                         QStringLiteral("-singlefile"), m_dir.filePath(QStringLiteral("code.pdf")), png})
                        .isEmpty());
            QByteArray out;
            const QString err =
                run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")}, &out);
            QVERIFY2(err.isEmpty(), qPrintable(err));
            // zbarimg -q prints only "<symbology>:<data>", so the whole line must be "CODE-128:"
            // followed by the code.
            QCOMPARE(QString::fromUtf8(out).trimmed(), QStringLiteral("CODE-128:") + code);
        }
    }
};

// Generates the main function that runs every private slot in order of declaration.
QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
