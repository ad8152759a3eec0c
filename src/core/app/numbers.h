#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace tolvex::app {

// The plausible range of every quantity, price and amount the program reads or writes: finite,
// at most one billion either way, six decimals (a quantity's rounding). Within it a double still
// holds every sixth decimal exactly, so sums and differences keep their precision.
inline constexpr double MaxMagnitude = 1e9;
bool plausibleNumber(double value);
// The plausible range of every date typed or stored by the program: 01.01.1900 to 31.12.2199.
QDate earliestDate();
QDate latestDate();
bool plausibleDate(const QDate& date);

// User input is read in the German format whatever the machine's locale: decimal comma,
// "." as thousands separator. Returns nothing for text that is no number, and for a number
// outside the plausible range (rangeRefusal says why).
std::optional<double> parseGermanNumber(const QString& text);
// A price field: the first "." is turned into "," before reading.
std::optional<double> parseGermanPrice(const QString& text);
// "1234,5" -> shown with `decimals` places (German), or with up to six places, trailing
// zeros dropped, when decimals < 0.
QString formatGermanNumber(double value, int decimals = -1);
// Quantities are rounded to six decimals so that "exactly 0" means 0.
double roundQuantity(double value);
// "TT.MM.JJJJ"; an invalid date for anything else and for a date outside the plausible range.
QDate parseGermanDate(const QString& text);
// The message for a text that reads as a number (a price: `price`) or a date "TT.MM.JJJJ" but lies
// outside its plausible range; empty for anything else (a valid value, or no number or date at all).
QString rangeRefusal(const QString& text, bool price = false);
QString dateRangeRefusal(const QString& text);
QString formatGermanDate(const QDate& date);

} // namespace tolvex::app
