/*
 * Reads and writes numbers and dates in German format regardless of the machine's locale, and
 * keeps them within fixed plausible bounds. readAny and readDate do the raw reading, and the
 * public parsers add the range check on top. rangeRefusal and dateRangeRefusal read the same text
 * again and build a message only for values that read but fall outside the range.
 */
#include "numbers.h"

#include "settings/messages.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tolvex::app {

namespace {

const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// The text as a number, whatever its size; nullopt when it is none.
std::optional<double> readAny(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = german().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString priceText(const QString& text) {
    QString t = text;
    // Only the first dot becomes a comma, so in a price 12.50 reads as 12,50, that is 12.5, not as
    // a thousands group.
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        t[dot] = QLatin1Char(',');
    return t;
}

const QRegularExpression& dateFormat() {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    return re;
}

// "TT.MM.JJJJ" as a calendar date, whatever its year.
QDate readDate(const QString& text) {
    const QRegularExpressionMatch m = dateFormat().match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // Impossible values, such as day 31 in month 2, give an invalid QDate, which the callers treat
    // as no date.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

} // namespace

bool plausibleNumber(double value) {
    return std::isfinite(value) && std::fabs(value) <= MaxMagnitude;
}

QDate earliestDate() {
    return QDate(1900, 1, 1);
}

QDate latestDate() {
    return QDate(2199, 12, 31);
}

bool plausibleDate(const QDate& date) {
    return date.isValid() && date >= earliestDate() && date <= latestDate();
}

std::optional<double> parseGermanNumber(const QString& text) {
    const std::optional<double> v = readAny(text);
    if (!v || !plausibleNumber(*v))
        return std::nullopt;
    return v;
}

std::optional<double> parseGermanPrice(const QString& text) {
    return parseGermanNumber(priceText(text));
}

QString formatGermanNumber(double value, int decimals) {
    if (decimals >= 0)
        return german().toString(value, 'f', decimals);
    // Rounds first, formats with six places, then drops trailing zeros and a bare comma. For
    // example, 1234.5 gives 1.234,500000 and then 1.234,5, while 2.0 gives 2.
    QString s = german().toString(roundQuantity(value), 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

double roundQuantity(double value) {
    const double r = std::round(value * 1e6) / 1e6;
    // -0.0 compares equal to 0, so it is replaced by a positive zero.
    return r == 0 ? 0.0 : r; // no negative zero
}

QDate parseGermanDate(const QString& text) {
    const QDate d = readDate(text);
    return plausibleDate(d) ? d : QDate();
}

QString rangeRefusal(const QString& text, bool price) {
    const std::optional<double> v = readAny(price ? priceText(text) : text);
    if (!v || !std::isfinite(*v) || plausibleNumber(*v))
        return {}; // "inf" and "nan" are no numbers at all
    return settings::MessageCatalogue::builtIn()
        .text(msgkey::ZahlAusserhalbBereich)
        .arg(text.trimmed(), formatGermanNumber(MaxMagnitude, 0));
}

QString dateRangeRefusal(const QString& text) {
    const QDate d = readDate(text);
    // Only a text that reads as a real calendar date before 1900 or after 2199 gets the message;
    // unreadable or impossible dates get none.
    if (!d.isValid() || plausibleDate(d))
        return {};
    return settings::MessageCatalogue::builtIn()
        .text(msgkey::DatumAusserhalbBereich)
        .arg(text.trimmed(), formatGermanDate(earliestDate()), formatGermanDate(latestDate()));
}

QString formatGermanDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace tolvex::app
