/*
 * Turns a text into Code 128 symbol values and then into bar and space widths. symbols() picks
 * start B or C from the leading digits, walks the text switching to set C for long runs of ASCII
 * digits and back to B when fewer than two digits remain, and appends the modulo-103 check value.
 * encode() maps each value through the width table and adds the stop pattern, and moduleCount()
 * totals the widths. All three are pure functions of their input.
 */
#include "code128.h"

#include <numeric>

namespace tolvex::reports::code128 {

namespace {

// Bar/space widths of the symbol values 0 .. 105; the stop pattern separately.
constexpr const char* patterns[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232",
};
constexpr const char* stopPattern = "2331112";

constexpr int startB = 104;
constexpr int startC = 105;
constexpr int codeB = 100;
constexpr int codeC = 99;

// Length of the run of ASCII digits starting at from. isDigit alone would also accept digits of
// other scripts, which set C cannot carry. Returns 0 at or past the end.
int digitRun(const QString& s, int from) {
    int n = 0;
    while (from + n < s.size() && s.at(from + n).isDigit() && s.at(from + n).unicode() < 128)
        ++n;
    return n;
}

// Set B value of a character is its code minus 32. Anything below 32 or above 127 takes the value
// of "?".
int valueB(QChar c) {
    const char16_t u = c.unicode();
    if (u < 32 || u > 127)
        return '?' - 32;
    return u - 32;
}

} // namespace

QList<int> symbols(const QString& text) {
    QList<int> out;
    const int n = int(text.size());
    int i = 0;
    bool inC = false;
    const int firstRun = digitRun(text, 0);
    // Four leading digits, or a text of exactly two digits, start directly in set C, so "12" needs
    // one data symbol instead of two.
    if (firstRun >= 4 || (firstRun == n && n == 2)) {
        out.append(startC);
        inC = true;
    } else {
        out.append(startB);
    }
    while (i < n) {
        if (inC) {
            // A run of at least two also guarantees that i + 1 is still inside the text.
            if (digitRun(text, i) >= 2) {
                out.append((text.at(i).unicode() - '0') * 10 + (text.at(i + 1).unicode() - '0'));
                i += 2;
                continue;
            }
            out.append(codeB);
            inC = false;
            continue;
        }
        const int run = digitRun(text, i);
        // switching pays off for 4 digits at the end or 6 in the middle (even part only)
        if ((run >= 4 && i + run == n) || run >= 6) {
            // Example "A12345": "A" is sent in B, the run of five keeps "1" in B, then Code C
            // follows and carries "23" and "45".
            if (run % 2 == 1) { // odd run: the first digit stays in B
                out.append(valueB(text.at(i)));
                ++i;
            }
            out.append(codeC);
            inC = true;
            continue;
        }
        out.append(valueB(text.at(i)));
        ++i;
    }
    // The check is the start value plus each later value times its position, modulo 103. For
    // "1234": 105 + 12·1 + 34·2 = 185, and 185 % 103 = 82, giving [105, 12, 34, 82].
    int check = out.front();
    for (int k = 1; k < out.size(); ++k)
        check += out.at(k) * k;
    out.append(check % 103);
    return out;
}

QList<int> encode(const QString& text) {
    QList<int> widths;
    // Each digit of a pattern becomes one width, in the order the pattern lists them.
    for (int v : symbols(text))
        for (const char* p = patterns[v]; *p; ++p)
            widths.append(*p - '0');
    for (const char* p = stopPattern; *p; ++p)
        widths.append(*p - '0');
    return widths;
}

int moduleCount(const QList<int>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0);
}

} // namespace tolvex::reports::code128
