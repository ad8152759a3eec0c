#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace tolvex::app {

// User input is read in the German format whatever the machine's locale: decimal comma,
// "." as thousands separator. Returns nothing for text that is no number.
std::optional<double> parseGermanNumber(const QString& text);
// A price field: the first "." is turned into "," before reading.
std::optional<double> parseGermanPrice(const QString& text);
// "1234,5" -> shown with `decimals` places (German), or with up to six places, trailing
// zeros dropped, when decimals < 0.
QString formatGermanNumber(double value, int decimals = -1);
// Quantities are rounded to six decimals so that "exactly 0" means 0.
double roundQuantity(double value);
// "TT.MM.JJJJ"; an invalid date for anything else.
QDate parseGermanDate(const QString& text);
QString formatGermanDate(const QDate& date);

} // namespace tolvex::app
