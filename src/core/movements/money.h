#pragma once

// Prices the receipt takes to two decimals, computed in decimal arithmetic: every value enters
// as the shortest decimal text of its double ("2.345", not 2.34499999...), products and means
// are exact, and the result is rounded half away from zero (2,345 -> 2,35; -2,345 -> -2,35).

namespace tolvex::movements {

// A value taken to two decimals, half away from zero.
double round2(double value);

// a × b taken to two decimals (second-currency price: price × EURO_UMRECHNUNGSFAKTOR).
double productRound2(double a, double b);

// The receipt's mixed purchase price: (menge × preis + bestand × ek) / (menge + bestand) taken
// to two decimals. `bestand` below 0 counts as 0; `ek` is taken to two decimals first (the
// article tab shows it so). Returns -1 when the mean cannot be formed (menge + bestand = 0).
double mixedPrice(double menge, double preis, double bestand, double ek);

} // namespace tolvex::movements
