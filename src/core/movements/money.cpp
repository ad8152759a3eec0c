#include "money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace tolvex::movements {

namespace {

using Int = __int128;

// value = mantissa / 10^scale
struct Decimal {
    Int mantissa = 0;
    int scale = 0;
};

constexpr int kMaxScale = 24;

Int pow10(int n) {
    Int p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The shortest decimal text of a double, as an exact decimal. Nothing for values too large or
// too fine for the 128-bit mantissa.
std::optional<Decimal> toDecimal(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e15)
        return std::nullopt;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    if (res.ec != std::errc())
        return std::nullopt;
    const std::string s(buf, res.ptr);
    Decimal d;
    bool negative = false;
    bool afterPoint = false;
    int exponent = 0;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        negative = true;
        ++i;
    }
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            d.mantissa = d.mantissa * 10 + (c - '0');
            if (afterPoint)
                ++d.scale;
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == 'e' || c == 'E') {
            exponent = std::atoi(s.c_str() + i + 1);
            break;
        }
    }
    d.scale -= exponent;
    if (d.scale < 0) {
        d.mantissa *= pow10(-d.scale);
        d.scale = 0;
    }
    if (d.scale > kMaxScale)
        return std::nullopt;
    if (negative)
        d.mantissa = -d.mantissa;
    return d;
}

// n / d rounded half away from zero (d != 0).
Int divRound(Int n, Int d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Int q = n / d;
    const Int r = n % d;
    const Int twice = (r < 0 ? -r : r) * 2;
    if (twice >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

// A decimal taken to two decimals, as hundredths.
Int hundredths(const Decimal& d) {
    if (d.scale <= 2)
        return d.mantissa * pow10(2 - d.scale);
    return divRound(d.mantissa, pow10(d.scale - 2));
}

double fromHundredths(Int h) {
    return double(static_cast<long long>(h)) / 100.0;
}

// Fallback for values outside the decimal range: binary arithmetic, rounded the same way.
double roundBinary(double v) {
    const double scaled = v * 100.0;
    const double whole = std::trunc(scaled);
    double r = whole;
    const double frac = scaled - whole;
    if (frac >= 0.5)
        r += 1;
    else if (frac <= -0.5)
        r -= 1;
    return r / 100.0;
}

} // namespace

double round2(double value) {
    const std::optional<Decimal> d = toDecimal(value);
    if (!d)
        return roundBinary(value);
    return fromHundredths(hundredths(*d));
}

double productRound2(double a, double b) {
    const std::optional<Decimal> x = toDecimal(a);
    const std::optional<Decimal> y = toDecimal(b);
    if (!x || !y)
        return roundBinary(a * b);
    const Decimal p{x->mantissa * y->mantissa, x->scale + y->scale};
    return fromHundredths(hundredths(p));
}

double mixedPrice(double menge, double preis, double bestand, double ek) {
    if (!(bestand >= 0))
        bestand = 0; // below 0 (or unreadable): the old price does not count
    const std::optional<Decimal> q = toDecimal(menge);
    const std::optional<Decimal> p = toDecimal(preis);
    const std::optional<Decimal> s = toDecimal(bestand);
    const std::optional<Decimal> e = toDecimal(round2(ek));
    if (!q || !p || !s || !e) {
        const double den = menge + bestand;
        return den == 0 ? -1 : roundBinary((menge * preis + bestand * round2(ek)) / den);
    }
    // numerator = q·p + s·e at scale S; denominator = q + s at scale T.
    const int sqp = q->scale + p->scale;
    const int sse = s->scale + e->scale;
    const int S = std::max(sqp, sse);
    const Int num = q->mantissa * p->mantissa * pow10(S - sqp) + s->mantissa * e->mantissa * pow10(S - sse);
    const int T = std::max(q->scale, s->scale);
    const Int den = q->mantissa * pow10(T - q->scale) + s->mantissa * pow10(T - s->scale);
    if (den == 0)
        return -1;
    // (num / 10^S) / (den / 10^T) × 100 = num × 10^T × 100 / (den × 10^S)
    return fromHundredths(divRound(num * pow10(T) * 100, den * pow10(S)));
}

} // namespace tolvex::movements
