/*
 * Implements Decimal's parsing, rounding, formatting and arithmetic on whole millionths. Work in
 * progress is held in 128-bit integers, so a product of up to three factors, or a scaled dividend,
 * is exact before the single rounding. toMicros is the common exit: it rounds to the wanted
 * places, scales back to six decimals and checks the 64-bit range. Text input is split by regular
 * expressions into sign, whole digits and fraction digits, and fromParts then applies the length
 * and MaxWhole limits.
 */
#include "decimal.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace tolvex::app {

namespace {

using Wide = __int128;

// In this file n never exceeds 18, so the power fits easily in 128 bits.
Wide powerOf10(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// value / divisor, halves away from zero.
Wide divideRounded(Wide value, Wide divisor) {
    if (divisor < 0) {
        value = -value;
        divisor = -divisor;
    }
    const bool negative = value < 0;
    const Wide magnitude = negative ? -value : value;
    Wide q = magnitude / divisor;
    // A remainder of at least half the divisor rounds the magnitude up. For example, 1005/10 gives
    // 101, and -2345/10 gives -235.
    if ((magnitude % divisor) * 2 >= divisor)
        ++q;
    return negative ? -q : q;
}

// A value with `scale` decimals, rounded to `places` decimals and returned in millionths.
qint64 toMicros(Wide value, int scale, int places) {
    if (places < 0 || places > Decimal::Places)
        throw std::invalid_argument("Decimal: places out of range");
    // Fewer wanted places divides with rounding, and more places multiplies exactly. For example,
    // 1005 with scale 3 and places 2 becomes 101, then 101 * 10^4 = 1010000 micros, which is 1,01.
    Wide r =
        scale > places ? divideRounded(value, powerOf10(scale - places)) : value * powerOf10(places - scale);
    r *= powerOf10(Decimal::Places - places);
    if (r > Wide(INT64_MAX) || r < Wide(INT64_MIN))
        throw std::overflow_error("Decimal: value out of range");
    return qint64(r);
}

// Digits with an optional fraction, both plain ASCII digit strings, and a sign.
std::optional<Decimal> fromParts(bool negative, const QString& whole, const QString& fraction) {
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // More than six decimals are refused rather than rounded.
    if (fraction.size() > Decimal::Places)
        return std::nullopt;
    const QString w = whole.isEmpty() ? QStringLiteral("0") : whole;
    // The length check before toLongLong keeps the conversion inside qint64. The regexes let only
    // ASCII digits through, so the conversion cannot fail.
    if (w.size() > 10)
        return std::nullopt;
    const qint64 wholeValue = w.toLongLong();
    if (wholeValue > Decimal::MaxWhole)
        return std::nullopt;
    // The fraction is padded on the right to six digits: "5" becomes 500000.
    const qint64 frac =
        (fraction + QString(Decimal::Places - fraction.size(), QLatin1Char('0'))).toLongLong();
    // Exactly MaxWhole is accepted only without a fraction.
    if (wholeValue == Decimal::MaxWhole && frac > 0)
        return std::nullopt;
    const qint64 micros = wholeValue * Decimal::One + frac;
    return Decimal::fromMicros(negative ? -micros : micros);
}

} // namespace

Decimal Decimal::fromInt(qint64 whole) {
    return Decimal(whole * One);
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value) || std::fabs(value) > double(MaxWhole))
        return std::nullopt;
    // The shortest text that reads back as the same double, then exactly as decimal.
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    static const QRegularExpression form(QStringLiteral("^(-?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString fraction = m.captured(3);
    // Together more than 18 digits could overflow qint64 in toLongLong, so they return nullopt.
    // For example, 2.345 gives the text "2.345" and digits 2345 with scale 3, which is 2345000
    // micros.
    if (m.captured(2).size() + fraction.size() > 18)
        return std::nullopt;
    const Wide digits = (m.captured(2) + fraction).toLongLong();
    const qint64 micros = toMicros(m.captured(1).isEmpty() ? digits : -digits, int(fraction.size()), Places);
    return Decimal(micros);
}

std::optional<Decimal> Decimal::parseGerman(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d*)(?:,(\\d*))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(2);
    whole.remove(QLatin1Char('.'));
    return fromParts(m.captured(1) == QLatin1String("-"), whole, m.captured(3));
}

std::optional<Decimal> Decimal::parseStored(const QString& text) {
    const QString t = text.trimmed();
    if (const std::optional<Decimal> german = parseGerman(t))
        return german;
    // "1234.50": one point that is no thousands separator.
    static const QRegularExpression point(QStringLiteral("^([+-]?)(\\d*)\\.(\\d{0,2}|\\d{4,})$"));
    const QRegularExpressionMatch m = point.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    return fromParts(m.captured(1) == QLatin1String("-"), m.captured(2), m.captured(3));
}

Decimal Decimal::rounded(int places) const {
    return Decimal(toMicros(m_micros, Places, places));
}

QString Decimal::toText(int places) const {
    const qint64 r = toMicros(m_micros, Places, places);
    const bool negative = r < 0;
    // Adding one after negating r + 1 avoids negating INT64_MIN itself.
    const quint64 magnitude = negative ? quint64(-(r + 1)) + 1 : quint64(r);
    const quint64 whole = magnitude / quint64(One);
    QString s = QString::number(whole);
    if (places > 0) {
        // r is already rounded, so the dropped low digits are zero. For example, -580000 at two
        // places gives whole 0 and frac 58, written "-0,58".
        const quint64 frac = (magnitude % quint64(One)) / quint64(powerOf10(Places - places));
        s += QLatin1Char(',') + QStringLiteral("%1").arg(frac, places, 10, QLatin1Char('0'));
    }
    return negative ? QLatin1Char('-') + s : s;
}

Decimal Decimal::product(std::initializer_list<Decimal> factors, int places, qint64 divisor, Decimal minus) {
    if (factors.size() == 0 || factors.size() > 3 || divisor == 0)
        throw std::invalid_argument("Decimal::product: one to three factors and a divisor other than 0");
    Wide exact = 1;
    int scale = 0;
    for (const Decimal& f : factors) {
        Wide next = 0;
        // Each multiplication is overflow-checked. Three factors give 18 decimals.
        if (__builtin_mul_overflow(exact, Wide(f.m_micros), &next))
            throw std::overflow_error("Decimal::product: out of range");
        exact = next;
        scale += Places;
    }
    if (places < 0 || places > Places)
        throw std::invalid_argument("Decimal: places out of range");
    // exact has `scale` decimals; (exact / divisor - minus) with `places` decimals is one rounded
    // division of exact - minus * divisor.
    Wide lessMinus = 0;
    // minus is raised to exact's scale and multiplied by divisor so it can be subtracted before
    // the one division. Header example: 11500000 * 5000000 = 5.75e13 at scale 12, divided by 100 *
    // 10^10 gives 57.5, which rounds to 58. toMicros then makes 580000, which is 0,58.
    const Wide m = Wide(minus.m_micros) * Wide(divisor) * powerOf10(scale - Places);
    if (__builtin_sub_overflow(exact, m, &lessMinus))
        throw std::overflow_error("Decimal::product: out of range");
    const Wide r = divideRounded(lessMinus, Wide(divisor) * powerOf10(scale - places));
    return Decimal(toMicros(r, places, places));
}

Decimal Decimal::product(std::initializer_list<Decimal> factors, int places, qint64 divisor) {
    return product(factors, places, divisor, Decimal());
}

std::optional<Decimal> Decimal::quotient(Decimal a, Decimal b, int places) {
    if (b.m_micros == 0)
        return std::nullopt;
    // (a / One) / (b / One) = a / b; wanted with `places` decimals: a * 10^places / b.
    const Wide r = divideRounded(Wide(a.m_micros) * powerOf10(places), Wide(b.m_micros));
    return Decimal(toMicros(r, places, places));
}

} // namespace tolvex::app
