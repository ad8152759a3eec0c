#pragma once

// Exact decimal numbers for money and the quantities money is computed from. Binary floating
// point cannot hold 2,01 or 0,575 exactly, so its rounding to the cent goes wrong on halves;
// a Decimal holds whole millionths in 64 bits and computes products and quotients exactly
// before it rounds, halves away from zero (1,005 -> 1,01; 0,575 -> 0,58; -2,345 -> -2,35).
//
//   Decimal preis = *Decimal::parseGerman("11,50");
//   Decimal rabatt = Decimal::product({preis, *Decimal::parseGerman("5")}, 2, 100); // 0,58
//   QString text = rabatt.toText();                                              // "0,58"

#include <QString>
#include <compare>
#include <initializer_list>
#include <optional>

namespace tolvex::app {

class Decimal {
public:
    static constexpr int Places = 6;
    static constexpr qint64 One = 1'000'000;
    // The largest magnitude a parsed or converted value may have (one billion): sums of many
    // such values stay far inside 64 bits.
    static constexpr qint64 MaxWhole = 1'000'000'000;

    constexpr Decimal() = default;
    static constexpr Decimal fromMicros(qint64 micros) { return Decimal(micros); }
    static Decimal fromInt(qint64 whole);
    // A double by its shortest decimal text (2.345 stays 2,345), rounded to six places; nullopt
    // for a value that is not finite or beyond MaxWhole.
    static std::optional<Decimal> fromDouble(double value);
    // What a user types: an optional sign, digits (optionally grouped by "." in threes), an
    // optional "," with at most six decimals; blanks around are ignored. nullopt otherwise.
    static std::optional<Decimal> parseGerman(const QString& text);
    // An amount stored as text: the fixed form "1234,50", and tolerantly the older forms
    // "1.234,50" and "1234.50" (a single "." not followed by exactly three digits is the
    // decimal point).
    static std::optional<Decimal> parseStored(const QString& text);

    constexpr qint64 micros() const { return m_micros; }
    double toDouble() const { return double(m_micros) / double(One); }
    constexpr bool isZero() const { return m_micros == 0; }

    // Rounded to `places` decimals (0 to 6), halves away from zero.
    Decimal rounded(int places) const;
    // Rounded to `places` decimals and written with a comma and exactly that many decimals,
    // without thousands separator: "1234,50", "-0,58", "3".
    QString toText(int places = 2) const;

    // The exact product of the factors divided by `divisor`, less `minus`, rounded once to
    // `places` decimals. At most three factors; throws std::overflow_error when the exact product
    // does not fit.
    static Decimal product(std::initializer_list<Decimal> factors, int places, qint64 divisor, Decimal minus);
    static Decimal product(std::initializer_list<Decimal> factors, int places, qint64 divisor = 1);
    // a / b rounded once to `places` decimals; nullopt when b is zero.
    static std::optional<Decimal> quotient(Decimal a, Decimal b, int places);

    constexpr Decimal operator+(Decimal o) const { return Decimal(m_micros + o.m_micros); }
    constexpr Decimal operator-(Decimal o) const { return Decimal(m_micros - o.m_micros); }
    constexpr Decimal operator-() const { return Decimal(-m_micros); }
    Decimal& operator+=(Decimal o) {
        m_micros += o.m_micros;
        return *this;
    }
    Decimal& operator-=(Decimal o) {
        m_micros -= o.m_micros;
        return *this;
    }
    constexpr auto operator<=>(const Decimal&) const = default;

private:
    constexpr explicit Decimal(qint64 micros) : m_micros(micros) {}
    qint64 m_micros = 0;
};

} // namespace tolvex::app
