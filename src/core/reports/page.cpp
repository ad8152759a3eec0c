/*
 * Collects laid-out pages and measures text in millimetres for layout. Fonts become QFonts without
 * kerning or hinting, and widths and line heights come from cached QFontMetricsF on a 1200 dpi
 * image, or from a size-based estimate when no QGuiApplication exists. wrap uses these widths to
 * break text at spaces and cut words that are too wide. PageCollector starts a fresh page on
 * beginPage and hands it to pageDone on endPage.
 */
#include "page.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>

namespace tolvex::reports {

// Hashes family, size and style flags so a ResolvedFont can key the metrics cache.
size_t qHash(const ResolvedFont& f, size_t seed) {
    return qHashMulti(seed, f.family, f.size, f.bold, f.italic, f.underline);
}

QFont ResolvedFont::toQFont() const {
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void PageCollector::beginPage(int number, const QSizeF& size) {
    m_page = Page{};
    m_page.number = number;
    m_page.size = size;
}

void PageCollector::endPage() {
    // The page is cleared after handing it over, so each page is delivered once.
    pageDone(m_page);
    m_page = Page{};
}

namespace measure {

namespace {

constexpr double dpi = 1200.0;
// 25.4 mm per inch over 1200 dots: an advance of 1200 dots is 25.4 mm.
constexpr double mmPerDot = 25.4 / dpi;

bool haveFonts() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QPaintDevice* device() {
    static QImage* image = [] {
        // The image only carries the resolution for the metrics; it is built once and never drawn
        // on.
        auto* img = new QImage(8, 8, QImage::Format_Mono);
        img->setDotsPerMeterX(qRound(dpi / 0.0254));
        img->setDotsPerMeterY(qRound(dpi / 0.0254));
        return img;
    }();
    return image;
}

const QFontMetricsF& metricsFor(const ResolvedFont& font) {
    // one metrics object per font, found without building a key text
    static QHash<ResolvedFont, QFontMetricsF*> cache;
    static ResolvedFont lastFont;
    static QFontMetricsF* last = nullptr;
    // Repeated lookups for the same font skip hashing.
    if (last && lastFont == font)
        return *last;
    auto it = cache.find(font);
    if (it == cache.end())
        it = cache.insert(font, new QFontMetricsF(font.toQFont(), device()));
    lastFont = font;
    last = it.value();
    return *last;
}

} // namespace

double lineHeight(const ResolvedFont& font) {
    if (!haveFonts())
        return font.size * 0.3528 * 1.2;
    return metricsFor(font).lineSpacing() * mmPerDot;
}

double textWidth(const QString& text, const ResolvedFont& font) {
    if (!haveFonts())
        return text.size() * font.size * 0.3528 * 0.55;
    return metricsFor(font).horizontalAdvance(text) * mmPerDot;
}

QStringList wrap(const QString& text, const ResolvedFont& font, double width) {
    QStringList lines;
    // CR is dropped so CRLF counts as one break; empty paragraphs stay as blank lines.
    const QStringList paragraphs = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        if (para.isEmpty() || textWidth(para, font) <= width) {
            lines.append(para);
            continue;
        }
        QString line;
        const QStringList words = para.split(QLatin1Char(' '));
        for (int w = 0; w < words.size(); ++w) {
            QString word = words.at(w);
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (textWidth(candidate, font) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                lines.append(line);
                line.clear();
            }
            // a word wider than the line is cut into pieces that fit
            while (textWidth(word, font) > width && word.size() > 1) {
                // The whole word does not fit, so at most size-1 characters; lo stays at least 1
                // so the loop always advances.
                int lo = 1, hi = int(word.size()) - 1; // largest piece that fits, at least 1
                while (lo < hi) {
                    // Rounding up keeps lo = mid from looping forever.
                    const int mid = (lo + hi + 1) / 2;
                    if (textWidth(word.left(mid), font) <= width)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                const int n = lo;
                lines.append(word.left(n));
                word = word.mid(n);
            }
            line = word;
        }
        // The last line is kept even when empty.
        lines.append(line);
    }
    return lines;
}

} // namespace measure

} // namespace tolvex::reports
