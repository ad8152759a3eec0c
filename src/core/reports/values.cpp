/*
 * Converts report values to and from text in German conventions, whatever the machine's locale:
 * ValueFormat names how a value is shown and reads or writes its project spelling, formatWith does
 * the formatting for every kind, and the public formatters differ only in thousands grouping and
 * currency handling. Date values go through asDateTime so QDate and QDateTime share one path, and
 * numbers go through germanNumber for rounding and trimming. The file also holds the byte
 * conversion for Windows-1252 and the length limits of the engine interface.
 */
#include "values.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace tolvex::reports {

namespace {

// Built once on first use; callers that change options work on a copy.
const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// A QDate becomes midnight, so the Auto format shows it without a time.
QDateTime asDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned positions.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

// The spec is trimmed and case-insensitive, and an optional ":n" is split off first: " Zahl : 3 "
// gives Number with 3 decimals. Only Number and Percent take the argument, and only 0..10; ":2"
// alone is Auto with an argument and is refused. On any refusal `out` is left untouched.
bool ValueFormat::parse(const QString& spec, ValueFormat* out) {
    ValueFormat f;
    QString s = spec.trimmed().toLower();
    QString arg;
    if (int colon = s.indexOf(':'); colon >= 0) {
        arg = s.mid(colon + 1).trimmed();
        s = s.left(colon).trimmed();
    }
    if (s.isEmpty() || s == QLatin1String("auto"))
        f.kind = Kind::Auto;
    else if (s == QLatin1String("text"))
        f.kind = Kind::Text;
    else if (s == QLatin1String("zahl"))
        f.kind = Kind::Number;
    else if (s == QLatin1String("ganz"))
        f.kind = Kind::Integer;
    else if (s == QLatin1String("datum"))
        f.kind = Kind::Date;
    else if (s == QLatin1String("datumzeit"))
        f.kind = Kind::DateTime;
    else if (s == QLatin1String("zeit"))
        f.kind = Kind::Time;
    else if (s == QLatin1String("waehrung"))
        f.kind = Kind::Currency;
    else if (s == QLatin1String("prozent"))
        f.kind = Kind::Percent;
    else if (s == QLatin1String("barcode"))
        f.kind = Kind::Barcode;
    else
        return false;
    if (!arg.isEmpty()) {
        if (f.kind != Kind::Number && f.kind != Kind::Percent)
            return false;
        bool ok = false;
        f.decimals = arg.toInt(&ok);
        if (!ok || f.decimals < 0 || f.decimals > 10)
            return false;
    }
    *out = f;
    return true;
}

// Writes the spelling that parse reads back; Auto gives an empty text, which parse takes as Auto
// again. A decimals value of -1 leaves out the ":n" suffix.
QString ValueFormat::toString() const {
    switch (kind) {
    case Kind::Auto:
        return {};
    case Kind::Text:
        return QStringLiteral("text");
    case Kind::Number:
        return decimals >= 0 ? QStringLiteral("zahl:%1").arg(decimals) : QStringLiteral("zahl");
    case Kind::Integer:
        return QStringLiteral("ganz");
    case Kind::Date:
        return QStringLiteral("datum");
    case Kind::DateTime:
        return QStringLiteral("datumzeit");
    case Kind::Time:
        return QStringLiteral("zeit");
    case Kind::Currency:
        return QStringLiteral("waehrung");
    case Kind::Percent:
        return decimals >= 0 ? QStringLiteral("prozent:%1").arg(decimals) : QStringLiteral("prozent");
    case Kind::Barcode:
        return QStringLiteral("barcode");
    }
    return {};
}

// Bool counts as a number here, so callers that show it as "J"/"N" must test for Bool before
// calling this. A null value of a numeric type is not a number.
bool isNumberType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return !v.isNull();
    default:
        return false;
    }
}

bool isDateType(const QVariant& v) {
    return !v.isNull() && (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime);
}

// Null, invalid and blank values give 0 with *ok true; only a non-empty text that does not parse
// sets *ok to false. With a comma present, dots are taken as thousands marks: "1.234,50" becomes
// "1234.50" and reads as 1234.5. Without a comma, a dot stays the decimal point, so "1.5" reads as
// 1.5.
double toNumber(const QVariant& v, bool* ok) {
    if (ok)
        *ok = true;
    if (v.isNull() || !v.isValid())
        return 0.0;
    if (isNumberType(v))
        return v.toDouble();
    QString s = v.toString().trimmed();
    if (s.isEmpty())
        return 0.0;
    bool good = false;
    double d = 0;
    if (s.contains(QLatin1Char(','))) {
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    d = s.toDouble(&good);
    if (ok)
        *ok = good;
    return good ? d : 0.0;
}

QString germanNumber(double value, int decimals, bool grouping) {
    if (!std::isfinite(value))
        return {};
    // A copy, so that turning off grouping leaves the shared locale as it was.
    QLocale loc = german();
    if (!grouping)
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
    if (decimals >= 0) {
        // round half away from zero, as the rest of the program does
        const double scale = std::pow(10.0, decimals);
        // The small offset pushes halves that are stored just below .5 over it. With 2.345 and 2
        // decimals, 234.5 plus the offset rounds to 235, giving "2,35". A value such as -0.001
        // rounds to -0.0, which compares equal to 0.0 and is replaced by a plain zero.
        double r = std::round(value * scale + (value >= 0 ? 1e-9 : -1e-9)) / scale;
        if (r == 0.0)
            r = 0.0; // no "-0,00"
        return loc.toString(r, 'f', decimals);
    }
    // Whole numbers below 1e15 print without a decimal part: 1234.0 with grouping gives "1.234".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return loc.toString(static_cast<qlonglong>(value));
    // Other values get six decimals and lose trailing zeros: 1.5 gives "1,500000" and then "1,5".
    // The comma always remains to stop the trimming, and it is dropped when no decimals are left.
    QString s = loc.toString(value, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    return s;
}

QString toText(const QVariant& v) {
    return formatValue(v, ValueFormat{});
}

// Null or invalid values give an empty text for every kind. A number format applied to a text that
// is not a number returns the text unchanged. Currency always uses 2 decimals, whatever `decimals`
// holds.
static QString formatWith(const QVariant& v, const ValueFormat& f, bool grouping) {
    using K = ValueFormat::Kind;
    if (v.isNull() || !v.isValid())
        return {};
    switch (f.kind) {
    case K::Text:
    case K::Barcode:
        // For Text and Barcode, dates take the Auto rules, and numbers, Bool included, print
        // ungrouped, so true becomes "1" here but "J" under Auto.
        if (isDateType(v))
            return formatWith(v, ValueFormat{}, grouping);
        if (isNumberType(v))
            return germanNumber(v.toDouble(), -1, false);
        return v.toString();
    case K::Number:
    case K::Currency:
    case K::Percent:
    case K::Integer: {
        bool ok = false;
        const double d = toNumber(v, &ok);
        if (!ok)
            return v.toString();
        if (f.kind == K::Integer)
            return germanNumber(d, 0, grouping);
        if (f.kind == K::Currency)
            return germanNumber(d, 2, grouping) + QStringLiteral(" €");
        if (f.kind == K::Percent)
            return germanNumber(d, f.decimals, grouping) + QStringLiteral(" %");
        return germanNumber(d, f.decimals, grouping);
    }
    case K::Date:
        if (isDateType(v))
            return asDateTime(v).date().toString(QStringLiteral("dd.MM.yyyy"));
        return v.toString();
    case K::DateTime:
        if (isDateType(v))
            return asDateTime(v).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        return v.toString();
    case K::Time:
        if (v.typeId() == QMetaType::QTime)
            return v.toTime().toString(QStringLiteral("HH:mm:ss"));
        if (isDateType(v))
            return asDateTime(v).time().toString(QStringLiteral("HH:mm:ss"));
        return v.toString();
    case K::Auto:
        break;
    }
    if (isDateType(v)) {
        const QDateTime dt = asDateTime(v);
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    // This test must come before isNumberType, which also accepts Bool.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("J") : QStringLiteral("N");
    if (isNumberType(v))
        return germanNumber(v.toDouble(), -1, false);
    return v.toString();
}

QString formatValue(const QVariant& v, const ValueFormat& format) {
    return formatWith(v, format, true);
}

// For data files, Currency becomes a Number with 2 decimals, so the " €" suffix is left out, and
// grouping is turned off.
QString formatPlain(const QVariant& v, const ValueFormat& format) {
    ValueFormat f = format;
    if (f.kind == ValueFormat::Kind::Currency) {
        f.kind = ValueFormat::Kind::Number;
        f.decimals = 2;
    }
    return formatWith(v, f, false);
}

// Each UTF-16 unit gives exactly one byte, so the result is as long as the text. ASCII and
// U+00A0..U+00FF keep their values. Every other unit is searched in the table, whose index plus
// 0x80 is the byte, and becomes "?" when not found.
QByteArray toWindows1252(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char c = '?';
        for (int i = 0; i < 32; ++i) {
            if (cp1252High[i] == u && u != 0) {
                c = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(c);
    }
    return out;
}

// Each byte gives one character. Bytes 0x80..0x9F are looked up in the table, and unassigned ones
// become U+FFFD. All other bytes keep their value as the code point.
QString fromWindows1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0)
            out.append(cp1252High[b - 0x80] ? QChar(cp1252High[b - 0x80]) : QChar(0xFFFD));
        else
            out.append(QChar(b));
    }
    return out;
}

QString limitName(const QString& name) {
    return name.size() > maxNameLength ? name.left(maxNameLength) : name;
}

// Only strings and byte arrays longer than maxContentLength are cut. A long byte array comes back
// as a QString of its text, while a short one is returned as it was.
QVariant limitContent(const QVariant& value) {
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString s = value.toString();
        if (s.size() > maxContentLength)
            return QVariant(s.left(maxContentLength));
    }
    return value;
}

} // namespace tolvex::reports
