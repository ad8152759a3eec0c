// The German number and date readers of user input and files, and the exact decimals.
#include "app/decimal.h"
#include "app/numbers.h"
#include "fuzzsupport.h"

#include <cmath>

using namespace tolvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString s = fuzz::text(data, size);
    // Both readers get the same checks; a reader that refuses the text returns nullopt and is
    // skipped.
    for (const std::optional<double>& v : {app::parseGermanNumber(s), app::parseGermanPrice(s)}) {
        if (!v)
            continue;
        fuzz::require(app::plausibleNumber(*v), "implausible number read", s);
        // what is shown reads back as the same quantity
        const std::optional<double> again = app::parseGermanNumber(app::formatGermanNumber(*v));
        // The value is compared with roundQuantity(*v), not *v, because the formatted text carries
        // the rounded quantity; the tolerance is 1e-6.
        fuzz::require(again && std::abs(*again - app::roundQuantity(*v)) < 1e-6, "number does not read back",
                      s);
    }
    (void)app::rangeRefusal(s);
    (void)app::rangeRefusal(s, true);
    (void)app::dateRangeRefusal(s);
    // An invalid QDate means the text was refused, so the two checks below only run on dates that
    // were read.
    const QDate d = app::parseGermanDate(s);
    if (d.isValid()) {
        fuzz::require(app::plausibleDate(d), "implausible date read", s);
        fuzz::require(app::parseGermanDate(app::formatGermanDate(d)) == d, "date does not read back", s);
    }
    for (const std::optional<app::Decimal>& v :
         {app::Decimal::parseGerman(s), app::Decimal::parseStored(s)}) {
        if (!v)
            continue;
        // Whichever reader accepted the text, its trimmed form may hold only digits, '+', '-', '.'
        // and ','.
        for (QChar c : s.trimmed())
            fuzz::require((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                              QStringLiteral("+-.,").contains(c),
                          "decimal read from a text that is not digits", s);
        // micros() is scaled by One, so the whole-number bound MaxWhole is compared as MaxWhole *
        // One.
        fuzz::require(std::abs(v->micros()) <= app::Decimal::MaxWhole * app::Decimal::One,
                      "decimal beyond its bound", s);
        // Written with Places decimals, the value must read back equal through both the German and
        // the stored reader.
        fuzz::require(app::Decimal::parseGerman(v->toText(app::Decimal::Places)) == v,
                      "decimal does not read back", s);
        fuzz::require(app::Decimal::parseStored(v->toText(app::Decimal::Places)) == v,
                      "stored decimal does not read back", s);
        (void)v->rounded(2);
    }
    return 0;
}
