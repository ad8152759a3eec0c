/*
 * Reads, checks and writes report project files: lines of [Section] headers and Key = Value
 * entries with German keywords. Reader walks the text once, keeping the current section and a
 * pointer to the band or the last table, column, group or sum being filled, and reports the first
 * problem with file name and line. Project::parse then runs compile, which compiles every
 * expression and checks table links, duplicates and cycles; the caller's project is replaced only
 * if both steps succeed. toText writes the format back in the spelling and section order the
 * reader accepts. loadProject and saveProject add file lookup, decoding and atomic writing.
 */
#include "project.h"

#include "settings/messages.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace tolvex::reports {

namespace {

struct PaperSize {
    const char* name;
    double width;
    double height;
};

// Named paper sizes in millimetres, portrait, matched case-insensitively by the Papier key.
constexpr PaperSize papers[] = {
    {"A3", 297, 420}, {"A4", 210, 297},         {"A5", 148, 210},
    {"A6", 105, 148}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};

// Normalises keys, sections and keywords for comparison: trimmed, lower case, umlauts and ß
// spelled out, spaces and hyphens removed. Example: "Schrift-Größe" becomes "schriftgroesse".
QString normKey(QString k) {
    k = k.trimmed().toLower();
    k.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    k.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    k.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    k.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    k.remove(QLatin1Char(' '));
    k.remove(QLatin1Char('-'));
    return k;
}

// Reverses escape: a backslash followed by n becomes a newline and a doubled backslash becomes one
// backslash. Any other backslash, including one at the very end, is kept as written, so "a\tb"
// stays unchanged.
QString unescape(const QString& v) {
    QString out;
    out.reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        if (v.at(i) == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v.at(i + 1);
            if (n == QLatin1Char('n')) {
                out.append(QLatin1Char('\n'));
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out.append(QLatin1Char('\\'));
                ++i;
                continue;
            }
        }
        out.append(v.at(i));
    }
    return out;
}

// Backslashes are doubled before newlines are turned into backslash-n, so a literal backslash
// followed by n still reads back correctly. Carriage returns are removed.
QString escape(const QString& v) {
    QString out = v;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.remove(QLatin1Char('\r'));
    return out;
}

// Ten significant digits in 'g' form, so 215.9 is written as "215.9" and 12 as "12" with no
// trailing zeros.
QString num(double d) {
    return QString::number(d, 'g', 10);
}

// Accepts ja/j/1/true and nein/n/0/false, case-insensitively and trimmed. On any other text it
// returns false and leaves *out unchanged.
bool parseBool(const QString& v, bool* out) {
    const QString s = v.trimmed().toLower();
    if (s == QLatin1String("ja") || s == QLatin1String("j") || s == QLatin1String("1") ||
        s == QLatin1String("true")) {
        *out = true;
        return true;
    }
    if (s == QLatin1String("nein") || s == QLatin1String("n") || s == QLatin1String("0") ||
        s == QLatin1String("false")) {
        *out = false;
        return true;
    }
    return false;
}

// Reads exactly count space-separated numbers, with a comma allowed as decimal mark ("12,5" is
// 12.5). A comma therefore never separates numbers: "1,2" is the single value 1.2.
bool parseNumbers(const QString& v, int count, QList<double>* out) {
    QString s = v;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    const QStringList parts = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Too few or too many numbers fails before *out is touched. A bad number later in the list can
    // still leave *out partly filled.
    if (parts.size() != count)
        return false;
    out->clear();
    for (const QString& p : parts) {
        bool ok = false;
        const double d = p.toDouble(&ok);
        if (!ok)
            return false;
        out->append(d);
    }
    return true;
}

bool parseNumber(const QString& v, double* out) {
    QList<double> n;
    if (!parseNumbers(v, 1, &n))
        return false;
    *out = n.front();
    return true;
}

bool parseAlign(const QString& v, Align* out) {
    const QString s = normKey(v);
    if (s == QLatin1String("links"))
        *out = Align::Left;
    else if (s == QLatin1String("rechts"))
        *out = Align::Right;
    else if (s == QLatin1String("mitte") || s == QLatin1String("zentriert"))
        *out = Align::Center;
    else
        return false;
    return true;
}

QString alignName(Align a) {
    switch (a) {
    case Align::Left:
        return QStringLiteral("links");
    case Align::Right:
        return QStringLiteral("rechts");
    case Align::Center:
        return QStringLiteral("mitte");
    }
    return {};
}

// "fett 12 rechts umbruch": font, alignment and wrapping of an element or table.
bool parseOptions(const QString& v, FontSpec* font, Align* align, bool* wrap, QString* bad) {
    for (const QString& raw : v.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString t = normKey(raw);
        Align a;
        bool ok = false;
        const double size = QString(raw).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok && size > 0 && size < 200)
            font->size = size;
        else if (t == QLatin1String("fett"))
            font->bold = true;
        else if (t == QLatin1String("kursiv"))
            font->italic = true;
        else if (t == QLatin1String("unterstrichen"))
            font->underline = true;
        else if (t == QLatin1String("normal"))
            *font = FontSpec{font->size, false, false, false};
        else if (align && parseAlign(t, &a))
            *align = a;
        else if (wrap && t == QLatin1String("umbruch"))
            *wrap = true;
        else {
            *bad = raw;
            return false;
        }
    }
    return true;
}

// Writes only the keywords parseOptions reads back. The size is left out when it is 0 or less, and
// style words come before the size.
QString fontOptions(const FontSpec& f) {
    QStringList o;
    if (f.bold)
        o << QStringLiteral("fett");
    if (f.italic)
        o << QStringLiteral("kursiv");
    if (f.underline)
        o << QStringLiteral("unterstrichen");
    if (f.size > 0)
        o << num(f.size);
    return o.join(QLatin1Char(' '));
}

// Fills a Project from project text line by line. State carried between lines: the current
// section, its name for messages, the band pointer for band sections, the first value error and
// the current line number.
class Reader {
public:
    Reader(const QString& fileName, Project* p) : m_file(fileName), m_p(p) {}

    // Blank lines and lines starting with # or ; are skipped. A line both starting with [ and
    // ending with ] opens a section. Any other line must contain = and follow a section. Reading
    // stops at the first failure.
    Outcome read(const QString& text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            QString line = lines.at(i);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QString t = line.trimmed();
            // A byte order mark at the start of the first line is dropped from the line that key
            // and value are taken from.
            if (i == 0 && t.startsWith(QChar(0xFEFF)))
                line = line.mid(1);
            if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char(';')))
                continue;
            if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
                // section() leaves m_error empty for an unknown name, which selects the generic
                // unknown-section message; otherwise its own message is used.
                if (!section(normKey(t.mid(1, t.size() - 2))))
                    return fail(m_error.isEmpty()
                                    ? settings::message(msgkey::ReportProjektUnbekannterAbschnitt).arg(t)
                                    : m_error);
                continue;
            }
            // Split at the first = only, so values may contain further = signs. The value is
            // trimmed and then unescaped.
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                return fail(settings::message(msgkey::ReportProjektNameWert));
            const QString key = normKey(line.left(eq));
            const QString value = unescape(line.mid(eq + 1).trimmed());
            if (m_section.isEmpty())
                return fail(settings::message(msgkey::ReportProjektEintragVorAbschnitt));
            if (!entry(key, value))
                return fail(m_error.isEmpty() ? settings::message(msgkey::ReportProjektUnbekannterEintrag)
                                                    .arg(line.left(eq).trimmed(), m_sectionName)
                                              : m_error);
        }
        m_line = 0;
        if (!m_sawProject)
            return fail(settings::message(msgkey::ReportProjektAbschnittFehlt));
        return Outcome::success();
    }

    // Builds the syntax error text from the file's name without its folder, the current line
    // number and the reason.
    Outcome fail(const QString& why) const {
        return Outcome::failure(
            Result::BadProject,
            text(Text::ProjectSyntax).arg(QFileInfo(m_file).fileName()).arg(m_line).arg(why));
    }

private:
    // Band sections point m_band into the project. Karte and Etikett both fill the body band.
    // Tabelle and Summe append a new empty entry, and Spalte and Gruppe append to the last table,
    // so they must follow a [Tabelle]. m_section changes only when the name is accepted.
    bool section(const QString& s) {
        m_sectionName = s;
        m_band = nullptr;
        if (s == QLatin1String("projekt")) {
            m_sawProject = true;
        } else if (s == QLatin1String("berichtskopf")) {
            m_band = &m_p->reportHeader;
        } else if (s == QLatin1String("seitenkopf")) {
            m_band = &m_p->pageHeader;
        } else if (s == QLatin1String("seitenfuss")) {
            m_band = &m_p->pageFooter;
        } else if (s == QLatin1String("berichtsfuss")) {
            m_band = &m_p->reportFooter;
        } else if (s == QLatin1String("karte") || s == QLatin1String("etikett")) {
            m_band = &m_p->body;
        } else if (s == QLatin1String("tabelle")) {
            m_p->tables.append(Table{});
        } else if (s == QLatin1String("spalte")) {
            if (m_p->tables.isEmpty()) {
                m_error = settings::message(msgkey::ReportProjektOhneTabelle).arg(QStringLiteral("[Spalte]"));
                return false;
            }
            m_p->tables.last().columns.append(Column{});
        } else if (s == QLatin1String("gruppe")) {
            if (m_p->tables.isEmpty()) {
                m_error = settings::message(msgkey::ReportProjektOhneTabelle).arg(QStringLiteral("[Gruppe]"));
                return false;
            }
            m_p->tables.last().groups.append(Group{});
        } else if (s == QLatin1String("summe")) {
            m_p->sums.append(SumDefinition{});
        } else {
            return false;
        }
        m_section = s;
        return true;
    }

    // In an [Etikett] section the grid keys are tried first. labelEntry returns false with no
    // error for other keys, which then fall through to bandEntry, so label sections take elements
    // too. An error set there is a bad grid value and ends the line.
    bool entry(const QString& key, const QString& value) {
        if (!m_error.isEmpty())
            return false;
        if (m_section == QLatin1String("projekt"))
            return projectEntry(key, value);
        if (m_section == QLatin1String("etikett") && labelEntry(key, value))
            return true;
        if (!m_error.isEmpty())
            return false;
        if (m_band)
            return bandEntry(*m_band, key, value);
        // Table, column, group and sum sections always edit the entry created last, which
        // section() guarantees exists.
        if (m_section == QLatin1String("tabelle"))
            return tableEntry(m_p->tables.last(), key, value);
        if (m_section == QLatin1String("spalte"))
            return columnEntry(m_p->tables.last().columns.last(), key, value);
        if (m_section == QLatin1String("gruppe"))
            return groupEntry(m_p->tables.last().groups.last(), key, value);
        if (m_section == QLatin1String("summe"))
            return sumEntry(m_p->sums.last(), key, value);
        return false;
    }

    // Records a value error naming the setting and the rejected text, and returns false so callers
    // can return it directly.
    bool bad(const QString& what, const QString& value) {
        m_error = settings::message(msgkey::ReportProjektUngueltigerWert).arg(what, value);
        return false;
    }

    bool projectEntry(const QString& key, const QString& value) {
        if (key == QLatin1String("version")) {
            // Only format version 1 is accepted.
            if (value.trimmed() != QLatin1String("1"))
                return bad(QStringLiteral("Version"), value);
        } else if (key == QLatin1String("typ")) {
            const QString t = normKey(value);
            if (t == QLatin1String("liste"))
                m_p->type = ProjectType::List;
            else if (t == QLatin1String("karte"))
                m_p->type = ProjectType::Card;
            else if (t == QLatin1String("etikett"))
                m_p->type = ProjectType::Label;
            else
                return bad(QStringLiteral("Typ"), value);
        } else if (key == QLatin1String("titel")) {
            m_p->title = value;
        } else if (key == QLatin1String("papier")) {
            // A named size is looked up first. Otherwise "W x H" in millimetres is accepted with x
            // or X as separator, each side between 20 and 2000. Example: "100x150" gives a 100 x
            // 150 mm paper named "100x150".
            bool found = false;
            for (const PaperSize& ps : papers) {
                if (value.trimmed().compare(QLatin1String(ps.name), Qt::CaseInsensitive) == 0) {
                    m_p->paper = QSizeF(ps.width, ps.height);
                    m_p->paperName = QLatin1String(ps.name);
                    found = true;
                }
            }
            if (!found) {
                QList<double> wh;
                QString v = value;
                v.replace(QLatin1Char('x'), QLatin1Char(' ')).replace(QLatin1Char('X'), QLatin1Char(' '));
                if (!parseNumbers(v, 2, &wh) || wh[0] < 20 || wh[1] < 20 || wh[0] > 2000 || wh[1] > 2000)
                    return bad(QStringLiteral("Papier"), value);
                m_p->paper = QSizeF(wh[0], wh[1]);
                m_p->paperName = QStringLiteral("%1x%2").arg(num(wh[0]), num(wh[1]));
            }
        } else if (key == QLatin1String("ausrichtung")) {
            const QString t = normKey(value);
            if (t == QLatin1String("hoch"))
                m_p->landscape = false;
            else if (t == QLatin1String("quer"))
                m_p->landscape = true;
            else
                return bad(QStringLiteral("Ausrichtung"), value);
        } else if (key == QLatin1String("raender")) {
            QList<double> m;
            // Four non-negative numbers in the order left, top, right, bottom.
            if (!parseNumbers(value, 4, &m) ||
                std::any_of(m.begin(), m.end(), [](double d) { return d < 0; }))
                return bad(QStringLiteral("Ränder"), value);
            m_p->margins = QMarginsF(m[0], m[1], m[2], m[3]);
        } else if (key == QLatin1String("schrift")) {
            if (value.isEmpty())
                return bad(QStringLiteral("Schrift"), value);
            m_p->fontFamily = value;
        } else if (key == QLatin1String("schriftgroesse")) {
            // The value is stored before the range check, but a value outside 3 to 100 pt still
            // fails the whole parse.
            if (!parseNumber(value, &m_p->fontSize) || m_p->fontSize < 3 || m_p->fontSize > 100)
                return bad(QStringLiteral("Schriftgröße"), value);
        } else {
            return false;
        }
        return true;
    }

    bool labelEntry(const QString& key, const QString& value) {
        LabelGrid& g = m_p->label;
        double d = 0;
        // Grid counts must be whole numbers from 1 to 999.
        auto positiveInt = [&](int* out, const QString& what) {
            bool ok = false;
            const int n = value.trimmed().toInt(&ok);
            if (!ok || n < 1 || n > 999)
                return bad(what, value);
            *out = n;
            return true;
        };
        if (key == QLatin1String("spalten"))
            return positiveInt(&g.columns, QStringLiteral("Spalten"));
        if (key == QLatin1String("zeilen"))
            return positiveInt(&g.rows, QStringLiteral("Zeilen"));
        if (key == QLatin1String("kopien"))
            return positiveInt(&g.copies, QStringLiteral("Kopien"));
        if (key == QLatin1String("breite")) {
            if (!parseNumber(value, &d) || d <= 0)
                return bad(QStringLiteral("Breite"), value);
            g.width = d;
            return true;
        }
        // The label height also sets the body band's height, so each label's band is exactly one
        // label high.
        if (key == QLatin1String("hoehe")) {
            if (!parseNumber(value, &d) || d <= 0)
                return bad(QStringLiteral("Höhe"), value);
            g.height = d;
            m_p->body.height = d;
            return true;
        }
        if (key == QLatin1String("abstandx") || key == QLatin1String("abstandy")) {
            if (!parseNumber(value, &d) || d < 0)
                return bad(QStringLiteral("Abstand"), value);
            (key.endsWith(QLatin1Char('x')) ? g.gapX : g.gapY) = d;
            return true;
        }
        return false;
    }

    // Height, Seiten and Bedingung set band properties. Any other accepted key adds one element,
    // and unknown keys return false with no error.
    bool bandEntry(Band& b, const QString& key, const QString& value) {
        if (key == QLatin1String("hoehe")) {
            if (!parseNumber(value, &b.height) || b.height < 0)
                return bad(QStringLiteral("Höhe"), value);
            return true;
        }
        if (key == QLatin1String("seiten")) {
            const QString t = normKey(value);
            if (t == QLatin1String("alle"))
                b.pages = Band::Pages::All;
            else if (t == QLatin1String("erste"))
                b.pages = Band::Pages::First;
            else if (t == QLatin1String("folgende"))
                b.pages = Band::Pages::Following;
            else
                return bad(QStringLiteral("Seiten"), value);
            return true;
        }
        if (key == QLatin1String("bedingung")) {
            b.condition = value;
            return true;
        }
        Element e;
        if (key == QLatin1String("text"))
            e.kind = Element::Kind::Text;
        else if (key == QLatin1String("barcode"))
            e.kind = Element::Kind::Barcode;
        else if (key == QLatin1String("linie"))
            e.kind = Element::Kind::Line;
        else if (key == QLatin1String("rahmen"))
            e.kind = Element::Kind::Frame;
        else
            return false;
        // Text and barcode values have the form "geometry | options | content". Only the first two
        // bars split it, so the content may contain |. Lines and frames have at most "geometry |
        // line width".
        const bool textual = e.kind == Element::Kind::Text || e.kind == Element::Kind::Barcode;
        // geometry | options | content (content may itself hold "|")
        const int bar1 = value.indexOf(QLatin1Char('|'));
        const QString geometry = bar1 < 0 ? value : value.left(bar1);
        QString options, content;
        if (bar1 >= 0) {
            // For lines and frames everything after the first bar is the line width.
            const int bar2 = textual ? value.indexOf(QLatin1Char('|'), bar1 + 1) : -1;
            options = (bar2 < 0 ? value.mid(bar1 + 1) : value.mid(bar1 + 1, bar2 - bar1 - 1)).trimmed();
            // A text or barcode with one bar but no second is rejected. One with no bar at all is
            // accepted with no options and empty content.
            if (bar2 >= 0)
                content = value.mid(bar2 + 1).trimmed();
            else if (textual)
                return bad(settings::message(msgkey::ReportProjektElementForm), value);
        }
        QList<double> g;
        if (!parseNumbers(geometry, 4, &g))
            return bad(settings::message(msgkey::ReportProjektPosition), geometry);
        // Lines store two end points (x1 y1 x2 y2). Other kinds store x, y, width and height.
        // Example: "Linie = 10 20 60 20" is a 50 mm horizontal line at y = 20.
        if (e.kind == Element::Kind::Line)
            e.rect = QRectF(QPointF(g[0], g[1]), QPointF(g[2], g[3]));
        else
            e.rect = QRectF(g[0], g[1], g[2], g[3]);
        if (textual) {
            QString badToken;
            if (!parseOptions(options, &e.font, &e.align, &e.wrap, &badToken))
                return bad(QStringLiteral("Option"), badToken);
            e.content = content;
        } else if (!options.isEmpty()) {
            // A given line width must be a positive number. If absent, the element's default width
            // stays.
            if (!parseNumber(options, &e.lineWidth) || e.lineWidth <= 0)
                return bad(QStringLiteral("Linienstärke"), options);
        }
        b.elements.append(e);
        return true;
    }

    bool tableEntry(Table& t, const QString& key, const QString& value) {
        bool flag = false;
        double d = 0;
        if (key == QLatin1String("id"))
            t.id = value;
        else if (key == QLatin1String("eltern"))
            t.parent = value;
        else if (key == QLatin1String("relation"))
            t.relation = value;
        else if (key == QLatin1String("titel"))
            t.caption = value;
        else if (key == QLatin1String("einzug")) {
            if (!parseNumber(value, &d) || d < 0)
                return bad(QStringLiteral("Einzug"), value);
            t.indent = d;
        } else if (key == QLatin1String("kopfzeile") || key == QLatin1String("linien") ||
                   key == QLatin1String("allefelder") || key == QLatin1String("summenzeile")) {
            if (!parseBool(value, &flag))
                return bad(key, value);
            if (key == QLatin1String("kopfzeile"))
                t.header = flag;
            else if (key == QLatin1String("linien"))
                t.rules = flag;
            else if (key == QLatin1String("allefelder"))
                t.allFields = flag;
            else
                t.totals = flag;
        } else if (key == QLatin1String("kopfhoehe") || key == QLatin1String("zeilenhoehe")) {
            // Header and row heights must be above 0 and at most 300 mm.
            if (!parseNumber(value, &d) || d <= 0 || d > 300)
                return bad(key, value);
            (key == QLatin1String("kopfhoehe") ? t.headerHeight : t.rowHeight) = d;
        } else if (key == QLatin1String("summentext"))
            t.totalsCaption = value;
        else if (key == QLatin1String("bedingung"))
            t.condition = value;
        else if (key == QLatin1String("schrift") || key == QLatin1String("kopfschrift")) {
            // Table fonts start from a default FontSpec, so a later Schrift line replaces an
            // earlier one rather than adding to it. No alignment or wrap pointer is passed, so
            // such words are rejected here.
            FontSpec f;
            QString badToken;
            if (!parseOptions(value, &f, nullptr, nullptr, &badToken))
                return bad(QStringLiteral("Schrift"), badToken);
            (key == QLatin1String("schrift") ? t.font : t.headerFont) = f;
        } else
            return false;
        return true;
    }

    bool columnEntry(Column& c, const QString& key, const QString& value) {
        bool flag = false;
        if (key == QLatin1String("feld"))
            c.field = value;
        else if (key == QLatin1String("titel"))
            c.caption = value;
        else if (key == QLatin1String("breite")) {
            if (!parseNumber(value, &c.width) || c.width <= 0)
                return bad(QStringLiteral("Breite"), value);
        } else if (key == QLatin1String("ausrichtung")) {
            if (!parseAlign(value, &c.align))
                return bad(QStringLiteral("Ausrichtung"), value);
        } else if (key == QLatin1String("format")) {
            if (!ValueFormat::parse(value, &c.format))
                return bad(QStringLiteral("Format"), value);
        } else if (key == QLatin1String("summe") || key == QLatin1String("umbruch")) {
            if (!parseBool(value, &flag))
                return bad(key, value);
            (key == QLatin1String("summe") ? c.sum : c.wrap) = flag;
        } else
            return false;
        return true;
    }

    bool groupEntry(Group& g, const QString& key, const QString& value) {
        if (key == QLatin1String("ausdruck"))
            g.expression = value;
        else if (key == QLatin1String("kopf"))
            g.header = value;
        else if (key == QLatin1String("fuss"))
            g.footer = value;
        else if (key == QLatin1String("neueseite")) {
            if (!parseBool(value, &g.newPage))
                return bad(QStringLiteral("NeueSeite"), value);
        } else
            return false;
        return true;
    }

    bool sumEntry(SumDefinition& s, const QString& key, const QString& value) {
        if (key == QLatin1String("name"))
            s.name = value;
        else if (key == QLatin1String("ausdruck"))
            s.expression = value;
        else if (key == QLatin1String("tabelle"))
            s.table = value;
        else if (key == QLatin1String("zuruecksetzen")) {
            const QString t = normKey(value);
            // "nie" is accepted as a synonym for resetting per report.
            if (t == QLatin1String("bericht") || t == QLatin1String("nie"))
                s.reset = SumDefinition::Reset::Report;
            else if (t == QLatin1String("seite"))
                s.reset = SumDefinition::Reset::Page;
            else if (t == QLatin1String("gruppe"))
                s.reset = SumDefinition::Reset::Group;
            else
                return bad(QStringLiteral("Zurücksetzen"), value);
        } else
            return false;
        return true;
    }

    QString m_file;
    Project* m_p;
    QString m_section;
    QString m_sectionName;
    Band* m_band = nullptr;
    QString m_error;
    int m_line = 0;
    bool m_sawProject = false;
};

// Writes one band section. Bands with no content and no condition are omitted unless label is set.
// Labels omit Hoehe because the grid's Hoehe sets the body height. Seiten is written only when it
// differs from all pages.
void writeBand(QString& out, const char* name, const Band& b, bool label = false) {
    if (b.isEmpty() && b.condition.isEmpty() && !label)
        return;
    out += QStringLiteral("\n[%1]\n").arg(QLatin1String(name));
    if (!label)
        out += QStringLiteral("Hoehe = %1\n").arg(num(b.height));
    if (b.pages == Band::Pages::First)
        out += QStringLiteral("Seiten = erste\n");
    else if (b.pages == Band::Pages::Following)
        out += QStringLiteral("Seiten = folgende\n");
    if (!b.condition.isEmpty())
        out += QStringLiteral("Bedingung = %1\n").arg(escape(b.condition));
    for (const Element& e : b.elements)
        out += elementLine(e) + QLatin1Char('\n');
}

Outcome compileError(const Project& p, const QString& where, const QString& err) {
    return Outcome::failure(Result::BadProject, text(Text::ProjectSyntax)
                                                    .arg(QFileInfo(p.fileName).fileName())
                                                    .arg(0)
                                                    .arg(where + QStringLiteral(": ") + err));
}

} // namespace

// First table whose id matches case-insensitively. The returned pointer refers into tables and is
// valid only while that list is unchanged.
const Table* Project::table(const QString& id) const {
    for (const Table& t : tables)
        if (t.id.compare(id, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Direct children only, matched case-insensitively, in file order.
QList<const Table*> Project::children(const QString& parentId) const {
    QList<const Table*> out;
    for (const Table& t : tables)
        if (t.parent.compare(parentId, Qt::CaseInsensitive) == 0)
            out.append(&t);
    return out;
}

// Parses into a local project with the type taken from the file suffix. *out is replaced only when
// reading and compiling both succeed, so on failure the caller's project is untouched.
Outcome Project::parse(const QString& text, const QString& fileName, Project* out) {
    Project p;
    p.fileName = fileName;
    p.type = projectTypeOfFile(fileName);
    Reader r(fileName, &p);
    if (Outcome o = r.read(text); !o.ok())
        return o;
    if (Outcome o = p.compile(); !o.ok())
        return o;
    *out = std::move(p);
    return Outcome::success();
}

Outcome Project::compile() {
    QString err;
    // Compiles a band's condition and the content of each text and barcode element. The first
    // error is prefixed with the section name.
    auto band = [&](Band& b, const QString& name) -> bool {
        if (!b.compiledCondition.compile(b.condition, &err)) {
            err = name + QStringLiteral(", Bedingung: ") + err;
            return false;
        }
        for (Element& e : b.elements) {
            if ((e.kind == Element::Kind::Text || e.kind == Element::Kind::Barcode) &&
                !e.compiled.compile(e.content, &err)) {
                err = name + QStringLiteral(": ") + err;
                return false;
            }
        }
        return true;
    };
    if (!band(reportHeader, QStringLiteral("[Berichtskopf]")) ||
        !band(pageHeader, QStringLiteral("[Seitenkopf]")) ||
        !band(pageFooter, QStringLiteral("[Seitenfuss]")) ||
        !band(reportFooter, QStringLiteral("[Berichtsfuss]")) ||
        !band(body, type == ProjectType::Label ? QStringLiteral("[Etikett]") : QStringLiteral("[Karte]")))
        return compileError(*this, QString(), err);
    // Label projects need at least one element. Card projects need elements or at least one table.
    // List projects need neither.
    if (type == ProjectType::Label && body.elements.isEmpty())
        return compileError(*this, QStringLiteral("[Etikett]"),
                            settings::message(msgkey::ReportProjektEtikettOhneInhalt));
    if (type == ProjectType::Card && body.elements.isEmpty() && tables.isEmpty())
        return compileError(*this, QStringLiteral("[Karte]"),
                            settings::message(msgkey::ReportProjektKarteOhneInhalt));
    for (int i = 0; i < tables.size(); ++i) {
        Table& t = tables[i];
        const QString where = QStringLiteral("[Tabelle] %1").arg(t.id);
        // A parent id must name an existing table other than the table itself. The cycle walk
        // below relies on this to dereference table() without a null check.
        if (!t.parent.isEmpty() && !table(t.parent))
            return compileError(*this, where,
                                settings::message(msgkey::ReportProjektUnbekannteEltern).arg(t.parent));
        if (!t.parent.isEmpty() && t.parent.compare(t.id, Qt::CaseInsensitive) == 0)
            return compileError(*this, where, settings::message(msgkey::ReportProjektEigeneEltern));
        // Ids are compared only with earlier tables, so the error is reported at the second table
        // carrying a duplicate id.
        for (int j = 0; j < i; ++j)
            if (tables[j].id.compare(t.id, Qt::CaseInsensitive) == 0)
                return compileError(*this, where, settings::message(msgkey::ReportProjektTabelleDoppelt));
        // The totals caption is compiled whether or not the totals row is switched on.
        if (!t.compiledCondition.compile(t.condition, &err) ||
            !t.compiledTotalsCaption.compile(t.totalsCaption, &err))
            return compileError(*this, where, err);
        for (Column& c : t.columns) {
            if (c.field.trimmed().isEmpty())
                return compileError(*this, where,
                                    settings::message(msgkey::ReportProjektSpalteOhneFeld).arg(c.caption));
            if (!c.compiled.compile(c.field, &err))
                return compileError(*this, where, err);
        }
        for (Group& g : t.groups) {
            if (g.expression.trimmed().isEmpty())
                return compileError(*this, where, settings::message(msgkey::ReportProjektGruppeOhneAusdruck));
            if (!g.compiled.compile(g.expression, &err) || !g.compiledHeader.compile(g.header, &err) ||
                !g.compiledFooter.compile(g.footer, &err))
                return compileError(*this, where, err);
        }
    }
    // no cycles among the tables
    for (const Table& t : tables) {
        // Walks up the parent chain. A chain without a loop passes at most tables.size() - 1
        // parents, so taking more steps than there are tables means a loop. Example: A's parent is
        // B and B's is A with 2 tables: p goes B, A, B, A, and at step 3 (> 2) the error is
        // reported.
        QString p = t.parent;
        for (int steps = 0; !p.isEmpty(); ++steps) {
            if (steps > tables.size())
                return compileError(*this, QStringLiteral("[Tabelle] %1").arg(t.id),
                                    settings::message(msgkey::ReportProjektKreis));
            p = table(p)->parent;
        }
    }
    for (int i = 0; i < sums.size(); ++i) {
        SumDefinition& s = sums[i];
        if (s.name.trimmed().isEmpty())
            return compileError(*this, QStringLiteral("[Summe]"),
                                settings::message(msgkey::ReportProjektSummeOhneName));
        for (int j = 0; j < i; ++j)
            if (sums[j].name.compare(s.name, Qt::CaseInsensitive) == 0)
                return compileError(*this, QStringLiteral("[Summe] %1").arg(s.name),
                                    settings::message(msgkey::ReportProjektNameDoppelt));
        // An empty expression is reported with the missing-expression message; otherwise the
        // compiler's error text is used.
        if (s.expression.trimmed().isEmpty() || !s.compiled.compile(s.expression, &err))
            return compileError(*this, QStringLiteral("[Summe] %1").arg(s.name),
                                err.isEmpty() ? settings::message(msgkey::ReportProjektAusdruckFehlt) : err);
        if (!s.table.isEmpty() && !table(s.table))
            return compileError(*this, QStringLiteral("[Summe] %1").arg(s.name),
                                settings::message(msgkey::ReportProjektUnbekannteTabelle).arg(s.table));
    }
    return Outcome::success();
}

// Writes the project in the format Reader accepts. Each [Gruppe] and [Spalte] is written right
// after its [Tabelle], because the reader attaches them to the last table read. Defaults such as
// left alignment, automatic format and reset per report are left out.
QString Project::toText() const {
    QString out;
    out += QStringLiteral("# TOLVEX Lager 2 Report-Projekt\n[Projekt]\nVersion = 1\n");
    out += QStringLiteral("Typ = %1\n").arg(projectTypeName(type));
    if (!title.isEmpty())
        out += QStringLiteral("Titel = %1\n").arg(escape(title));
    // paperName holds either a named size or the "WxH" form, both accepted by the Papier key.
    out += QStringLiteral("Papier = %1\n").arg(paperName);
    out +=
        QStringLiteral("Ausrichtung = %1\n").arg(landscape ? QStringLiteral("quer") : QStringLiteral("hoch"));
    out += QStringLiteral("Raender = %1 %2 %3 %4\n")
               .arg(num(margins.left()), num(margins.top()), num(margins.right()), num(margins.bottom()));
    out += QStringLiteral("Schrift = %1\nSchriftgroesse = %2\n").arg(fontFamily, num(fontSize));
    writeBand(out, "Seitenkopf", pageHeader);
    writeBand(out, "Berichtskopf", reportHeader);
    if (type == ProjectType::Label) {
        out += QStringLiteral("\n[Etikett]\nSpalten = %1\nZeilen = %2\nBreite = %3\nHoehe = %4\n")
                   .arg(label.columns)
                   .arg(label.rows)
                   .arg(num(label.width), num(label.height));
        out += QStringLiteral("AbstandX = %1\nAbstandY = %2\nKopien = %3\n")
                   .arg(num(label.gapX), num(label.gapY))
                   .arg(label.copies);
        QString rest;
        writeBand(rest, "Etikett", body, true);
        // writeBand's output begins with "\n[Etikett]\n". Searching for a newline from index 2
        // finds the one ending the header, so only the band's entries follow the grid keys under
        // the single [Etikett] section written above.
        out += rest.mid(rest.indexOf(QLatin1Char('\n'), 2) + 1); // elements without the section line
    } else if (type == ProjectType::Card) {
        // List projects write no body section.
        writeBand(out, "Karte", body);
    }
    for (const Table& t : tables) {
        out += QStringLiteral("\n[Tabelle]\n");
        if (!t.id.isEmpty())
            out += QStringLiteral("Id = %1\n").arg(t.id);
        if (!t.parent.isEmpty())
            out += QStringLiteral("Eltern = %1\n").arg(t.parent);
        if (!t.relation.isEmpty())
            out += QStringLiteral("Relation = %1\n").arg(t.relation);
        if (!t.caption.isEmpty())
            out += QStringLiteral("Titel = %1\n").arg(escape(t.caption));
        if (t.indent > 0)
            out += QStringLiteral("Einzug = %1\n").arg(num(t.indent));
        out += QStringLiteral("Kopfzeile = %1\nKopfhoehe = %2\nZeilenhoehe = %3\nLinien = %4\n")
                   .arg(t.header ? QStringLiteral("ja") : QStringLiteral("nein"), num(t.headerHeight),
                        num(t.rowHeight), t.rules ? QStringLiteral("ja") : QStringLiteral("nein"));
        if (t.allFields)
            out += QStringLiteral("AlleFelder = ja\n");
        if (t.totals)
            out += QStringLiteral("Summenzeile = ja\nSummentext = %1\n").arg(escape(t.totalsCaption));
        if (!t.condition.isEmpty())
            out += QStringLiteral("Bedingung = %1\n").arg(escape(t.condition));
        if (!(t.font == FontSpec{}))
            out += QStringLiteral("Schrift = %1\n").arg(fontOptions(t.font));
        // The header font's default is bold with size 0. When it differs but has no options at
        // all, "normal" is written so that reading it back clears the bold.
        if (!(t.headerFont == FontSpec{0, true, false, false}))
            out += QStringLiteral("Kopfschrift = %1\n")
                       .arg(fontOptions(t.headerFont).isEmpty() ? QStringLiteral("normal")
                                                                : fontOptions(t.headerFont));
        for (const Group& g : t.groups) {
            out += QStringLiteral("\n[Gruppe]\nAusdruck = %1\n").arg(escape(g.expression));
            if (!g.header.isEmpty())
                out += QStringLiteral("Kopf = %1\n").arg(escape(g.header));
            if (!g.footer.isEmpty())
                out += QStringLiteral("Fuss = %1\n").arg(escape(g.footer));
            if (g.newPage)
                out += QStringLiteral("NeueSeite = ja\n");
        }
        for (const Column& c : t.columns) {
            out += QStringLiteral("\n[Spalte]\nFeld = %1\nTitel = %2\nBreite = %3\n")
                       .arg(escape(c.field), escape(c.caption), num(c.width));
            if (c.align != Align::Left)
                out += QStringLiteral("Ausrichtung = %1\n").arg(alignName(c.align));
            if (c.format.kind != ValueFormat::Kind::Auto)
                out += QStringLiteral("Format = %1\n").arg(c.format.toString());
            if (c.sum)
                out += QStringLiteral("Summe = ja\n");
            if (c.wrap)
                out += QStringLiteral("Umbruch = ja\n");
        }
    }
    for (const SumDefinition& s : sums) {
        out += QStringLiteral("\n[Summe]\nName = %1\nAusdruck = %2\n").arg(s.name, escape(s.expression));
        if (!s.table.isEmpty())
            out += QStringLiteral("Tabelle = %1\n").arg(s.table);
        if (s.reset == SumDefinition::Reset::Page)
            out += QStringLiteral("Zuruecksetzen = seite\n");
        else if (s.reset == SumDefinition::Reset::Group)
            out += QStringLiteral("Zuruecksetzen = gruppe\n");
    }
    writeBand(out, "Berichtsfuss", reportFooter);
    writeBand(out, "Seitenfuss", pageFooter);
    return out;
}

// Every distinct name used by the compiled conditions, element contents, columns, groups and sums,
// in first-seen order. It reflects the compiled expressions, so it is only filled after compile
// has run.
QStringList Project::usedNames() const {
    QStringList out;
    auto add = [&](const QStringList& names) {
        for (const QString& n : names)
            if (!out.contains(n))
                out.append(n);
    };
    for (const Band* b : {&reportHeader, &pageHeader, &pageFooter, &reportFooter, &body}) {
        add(b->compiledCondition.names());
        for (const Element& e : b->elements)
            add(e.compiled.names());
    }
    for (const Table& t : tables) {
        add(t.compiledCondition.names());
        for (const Column& c : t.columns)
            add(c.compiled.names());
        for (const Group& g : t.groups) {
            add(g.compiled.names());
            add(g.compiledHeader.names());
            add(g.compiledFooter.names());
        }
    }
    for (const SumDefinition& s : sums)
        add(s.compiled.names());
    return out;
}

// Writes one element in the value form bandEntry reads. Text and barcodes always get both bars,
// even with no options, so content holding | reads back intact.
QString elementLine(const Element& e) {
    QString geometry;
    if (e.kind == Element::Kind::Line)
        geometry = QStringLiteral("%1 %2 %3 %4")
                       .arg(num(e.rect.left()), num(e.rect.top()), num(e.rect.right()), num(e.rect.bottom()));
    else
        geometry = QStringLiteral("%1 %2 %3 %4")
                       .arg(num(e.rect.x()), num(e.rect.y()), num(e.rect.width()), num(e.rect.height()));
    switch (e.kind) {
    case Element::Kind::Text:
    case Element::Kind::Barcode: {
        QStringList opts;
        const QString f = fontOptions(e.font);
        if (!f.isEmpty())
            opts << f;
        if (e.align != Align::Left)
            opts << alignName(e.align);
        if (e.wrap)
            opts << QStringLiteral("umbruch");
        return QStringLiteral("%1 = %2 | %3 | %4")
            .arg(e.kind == Element::Kind::Text ? QStringLiteral("Text") : QStringLiteral("Barcode"), geometry,
                 opts.join(QLatin1Char(' ')), escape(e.content));
    }
    case Element::Kind::Line:
    case Element::Kind::Frame:
        return QStringLiteral("%1 = %2 | %3")
            .arg(e.kind == Element::Kind::Line ? QStringLiteral("Linie") : QStringLiteral("Rahmen"), geometry,
                 num(e.lineWidth));
    }
    return {};
}

// Parses a single element line by wrapping it in a minimal project with [Projekt] and
// [Seitenkopf], so geometry, options and content expressions are checked exactly as in a file. The
// .lst name makes a list project, which compiles with nothing but the page header.
Outcome parseElementLine(const QString& line, Element* out) {
    Project p;
    const Outcome o = Project::parse(QStringLiteral("[Projekt]\n[Seitenkopf]\n") + line + QLatin1Char('\n'),
                                     QStringLiteral("x.lst"), &p);
    if (!o.ok())
        return o;
    if (p.pageHeader.elements.size() != 1)
        return Outcome::failure(Result::BadProject,
                                settings::message(msgkey::ReportProjektElementErwartet).arg(line));
    *out = p.pageHeader.elements.front();
    return Outcome::success();
}

// .lbl is a label project, .crd a card project, and any other suffix, or none, a list.
ProjectType projectTypeOfFile(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("lbl"))
        return ProjectType::Label;
    if (suffix == QLatin1String("crd"))
        return ProjectType::Card;
    return ProjectType::List;
}

QString projectTypeName(ProjectType type) {
    switch (type) {
    case ProjectType::List:
        return QStringLiteral("Liste");
    case ProjectType::Card:
        return QStringLiteral("Karte");
    case ProjectType::Label:
        return QStringLiteral("Etikett");
    }
    return {};
}

// Resolves name against folder, or the current directory when folder is empty. Absolute names use
// their own folder, and relative names containing / a subfolder. An exact file is preferred, then
// a case-insensitive match among the folder's files, hidden ones included. Returns an absolute
// path, or empty when nothing matches or the name is blank.
QString findProjectFile(const QString& folder, const QString& name) {
    if (name.trimmed().isEmpty())
        return {};
    const QFileInfo given(name);
    QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    QString base = name;
    if (given.isAbsolute()) {
        dir = given.absoluteDir();
        base = given.fileName();
    } else if (name.contains(QLatin1Char('/'))) {
        dir = QDir(dir.filePath(given.path()));
        base = given.fileName();
    }
    if (QFileInfo exact(dir.filePath(base)); exact.isFile())
        return exact.absoluteFilePath();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(base, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(e);
    return {};
}

Outcome loadProject(const QString& folder, const QString& name, Project* out) {
    const QString path = findProjectFile(folder, name);
    if (path.isEmpty())
        return Outcome::failure(Result::BadProject, text(Text::ProjectNotFound).arg(name));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Outcome::failure(Result::BadProject, text(Text::ProjectUnreadable).arg(name, f.errorString()));
    // Files over 4 MiB are refused before any reading.
    if (f.size() > 4 * 1024 * 1024)
        return Outcome::failure(
            Result::BadProject,
            text(Text::ProjectUnreadable).arg(name, settings::message(msgkey::ReportProjektZuGross)));
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoded as UTF-8. If that reports invalid input, the bytes are read again as Latin-1, which
    // maps every byte to a character.
    QString textContent = utf8(bytes);
    if (utf8.hasError())
        textContent = QString::fromLatin1(bytes); // a file saved by a Windows editor
    // A NUL character marks the content as not a text file.
    if (textContent.contains(QChar(0)))
        return Outcome::failure(
            Result::BadProject,
            text(Text::ProjectUnreadable).arg(name, settings::message(msgkey::ReportProjektKeineTextdatei)));
    // The resolved path is passed on, so the type default comes from the actual file's suffix and
    // messages name it.
    return Project::parse(textContent, path, out);
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
// leaves any existing file unchanged. The folder must already exist.
Outcome saveProject(const Project& project, const QString& path) {
    QSaveFile f(path);
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return Outcome::failure(Result::WriteFailed,
                                text(Text::FolderMissing).arg(QFileInfo(path).absolutePath()));
    if (!f.open(QIODevice::WriteOnly))
        return Outcome::failure(Result::WriteFailed, text(Text::WriteFailed).arg(path, f.errorString()));
    f.write(project.toText().toUtf8());
    // commit also fails if an earlier write failed, so the unchecked write result is covered here.
    if (!f.commit())
        return Outcome::failure(Result::WriteFailed, text(Text::WriteFailed).arg(path, f.errorString()));
    return Outcome::success();
}

} // namespace tolvex::reports
