/*
 * Computes the money of order positions and the totals of an order in app::Decimal.
 * positionAmounts turns the typed price, quantity and discount into a position's discount amount
 * and net sum. orderTotals adds up stored positions under one tax mode and picks the VAT label,
 * and totalsStatusText renders those totals for the status line. The helpers read an unreadable
 * stored number as 0 and write rates and amounts in German notation; no state is kept between
 * calls.
 */
#include "ordertotals.h"

namespace tolvex::customers {

using app::Decimal;

namespace {

// An empty or unreadable stored text counts as 0, so a bad price or discount never stops the
// computation.
Decimal numberOr0(const QString& text) {
    return Decimal::parseStored(text).value_or(Decimal());
}

// A rate as the label shows it: "19", "7", "5,5".
QString rateText(Decimal rate) {
    // Six decimals, then trailing zeros and a bare comma are cut: 5.5 gives "5,500000" → "5,5",
    // and 19 gives "19,000000" → "19," → "19".
    QString t = rate.toText(6);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    return t;
}

// Amounts in the status text: German, two decimals, grouped by thousands.
QString money(Decimal amount) {
    QString t = amount.toText(2);
    const bool negative = t.startsWith(QLatin1Char('-'));
    // The sign is taken off first so the grouping below counts digits only.
    if (negative)
        t.remove(0, 1);
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    // Dots go in every three digits left of the comma: "1234567,89" becomes "1234.567,89", then
    // "1.234.567,89".
    for (qsizetype i = comma - 3; i > 0; i -= 3)
        t.insert(i, QLatin1Char('.'));
    return (negative ? QStringLiteral("-") : QString()) + t + QStringLiteral(" €");
}

} // namespace

std::optional<PositionAmounts> positionAmounts(const QString& price, const QString& quantity,
                                               const QString& discount) {
    // Only the quantity makes the result nullopt; price and discount fall back to 0.
    const std::optional<Decimal> menge = Decimal::parseStored(quantity);
    if (!menge)
        return std::nullopt;
    const Decimal preis = numberOr0(price);
    // A price of 0 or less gives default amounts, a discount and net sum of 0.
    if (preis <= Decimal())
        return PositionAmounts{};
    const Decimal rabatt = numberOr0(discount);
    PositionAmounts a;
    // Example: price 10, quantity 3, discount 5 gives a discount amount of 1,50 and a net sum of
    // 30 − 1,50 = 28,50.
    if (rabatt > Decimal())
        a.rabattBetrag = Decimal::product({preis, *menge, rabatt}, 2, 100);
    a.nettoSumme = Decimal::product({preis, *menge}, 2, 1, a.rabattBetrag);
    return a;
}

OrderTotals orderTotals(const QList<TotalsPosition>& positions, TaxMode mode, Decimal normalRate,
                        Decimal reducedRate) {
    OrderTotals t;
    const Decimal hundred = Decimal::fromInt(100);
    for (const TotalsPosition& p : positions) {
        // Such a position is flagged and kept out of every sum, the discount included.
        if (p.nettoSumme <= Decimal()) {
            t.missingPrice = true;
            continue;
        }
        // The discount amount counts only when the stored RABATT reads above 0.
        if (numberOr0(p.rabatt) > Decimal())
            t.discount += p.rabattBetrag;
        Decimal net = p.nettoSumme;
        Decimal gross;
        switch (mode) {
        case TaxMode::Inclusive:
            // Example: net sum 119 at rate 19 gives gross 119,00 and net 11900 / 119 = 100,00. The
            // product keeps six decimals so only the quotient is rounded to the cent; a failed
            // quotient gives a net of 0.
            gross = net.rounded(2);
            // gross / (rate / 100 + 1) = gross × 100 / (rate + 100)
            net = Decimal::quotient(Decimal::product({gross, hundred}, 6), p.mwstSatz + hundred, 2)
                      .value_or(Decimal());
            break;
        case TaxMode::Added:
            // Example: net 100 at rate 7 gives 100 × 107 / 100 = 107,00.
            gross = Decimal::product({net, p.mwstSatz + hundred}, 2, 100);
            break;
        case TaxMode::None:
            gross = net.rounded(2);
            break;
        }
        // Rates are matched exactly; a rate equal to neither sets no flag, which leads to the
        // error label when no other position set one.
        if (mode != TaxMode::None) {
            if (p.mwstSatz == normalRate)
                t.normalRate = true;
            else if (p.mwstSatz == reducedRate)
                t.reducedRate = true;
        }
        t.net += net;
        t.gross += gross;
    }
    // The VAT is the difference of the summed cent amounts, not a sum of per-position VAT.
    t.vat = t.gross - t.net;
    // Both rates present give the combined label; a single rate names itself.
    if (mode == TaxMode::None)
        t.vatLabel = QStringLiteral("ohne Mwst.: ");
    else if (t.normalRate && t.reducedRate)
        t.vatLabel = QStringLiteral("ges. Mwst.: ");
    else if (t.reducedRate)
        t.vatLabel = rateText(reducedRate) + QStringLiteral("% Mwst.: ");
    else if (t.normalRate)
        t.vatLabel = rateText(normalRate) + QStringLiteral("% Mwst.: ");
    else
        t.vatLabel = QStringLiteral("Fehlerhafter Mwst.Satz ");
    return t;
}

QString totalsStatusText(const OrderTotals& t) {
    return QStringLiteral("Summe: ") + money(t.net) + QStringLiteral("     ") + t.vatLabel + money(t.vat) +
           QStringLiteral("      Gesamt: ") + money(t.gross) + QStringLiteral("      Rabatt: ") +
           money(t.discount);
}

} // namespace tolvex::customers
