#pragma once

// The money of an order or quote: the amounts of one position from the texts as entered, and
// the totals over the positions for the three tax modes. Everything is computed in
// app::Decimal and rounded to the cent halves away from zero at each step where the order
// window rounds.

#include "app/decimal.h"

#include <QList>
#include <QString>
#include <optional>

namespace tolvex::customers {

// "Steuer:": prices include VAT, VAT is added, no VAT.
enum class TaxMode { Inclusive = 0, Added = 1, None = 2 };

struct PositionAmounts {
    app::Decimal rabattBetrag; // RABATT_BETRAG
    app::Decimal nettoSumme;   // NETTOSUMME
};

// A position's amounts from price, quantity and discount as typed: a price or discount that is
// no number counts as 0; a price of 0 or less gives 0 and 0; the discount amount is
// price × quantity × discount / 100 taken to the cent (0 without a discount above 0), the net
// sum price × quantity − discount amount taken to the cent. nullopt when the quantity is no
// number (the amounts are not written then).
std::optional<PositionAmounts> positionAmounts(const QString& price, const QString& quantity,
                                               const QString& discount);

// What the totals read of one position.
struct TotalsPosition {
    app::Decimal nettoSumme;   // NETTOSUMME
    QString rabatt;            // RABATT as stored (a discount above 0 counts its amount)
    app::Decimal rabattBetrag; // RABATT_BETRAG
    app::Decimal mwstSatz;     // MWST_SATZ
};

struct OrderTotals {
    app::Decimal net, gross, vat, discount;
    bool normalRate = false;
    bool reducedRate = false;
    // A position without a price (net sum 0 or less) was left out: "ACHTUNG - Artikel ohne Preis !!".
    bool missingPrice = false;
    QString vatLabel; // "19% Mwst.: ", "ges. Mwst.: ", "ohne Mwst.: ", "Fehlerhafter Mwst.Satz "
};

// The totals over the positions in their order. With prices including VAT each position's
// gross is its net sum and its net the gross / (1 + rate / 100), both taken to the cent; with
// VAT added the gross is net × (1 + rate / 100) taken to the cent; without VAT gross = net.
OrderTotals orderTotals(const QList<TotalsPosition>& positions, TaxMode mode, app::Decimal normalRate,
                        app::Decimal reducedRate);

// The status text: "Summe: " net "     " label VAT "      Gesamt: " gross "      Rabatt: " discount.
QString totalsStatusText(const OrderTotals& totals);

} // namespace tolvex::customers
