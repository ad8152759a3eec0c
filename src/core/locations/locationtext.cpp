/*
 * Turns locations into the text of choice entries and back, and checks location names so that such
 * texts can be split again. formatEntry joins warehouse and location with " | " and may add a
 * stock part. parseEntry cuts the text at the first " [" and splits it at the first " | ", and
 * parseEntryRef then reads the warehouse as a number. plainNumber writes the stock values, and
 * checkLocationName refuses names that would break the split.
 */
#include "locationtext.h"

#include "db/query.h"
#include "settings/messages.h"

#include <QStringBuilder>

#include <cmath>

namespace tolvex::locations {

namespace {
// formatEntry and parseEntry share this separator, so changing it changes both the written form
// and the read form.
const QString kSplit = QStringLiteral(" | ");
// This marks the start of the stock part that formatEntry appends; parseEntry drops everything
// from its first occurrence.
const QString kStockStart = QStringLiteral(" [");
} // namespace

// The std::runtime_error message is a std::string conversion of the text, while text() returns the
// QString itself.
Refused::Refused(QString text, Severity severity)
    : std::runtime_error(text.toStdString()), m_text(std::move(text)), m_severity(severity) {}

// Checks each character against each forbidden character. The string_view stops at the array's
// terminating null, so that null is never matched.
bool hasForbiddenChar(const QString& name) {
    for (QChar c : name)
        for (char16_t f : std::u16string_view(kForbiddenNameChars))
            if (c.unicode() == f)
                return true;
    return false;
}

// The rules are checked in a fixed order and only the first broken rule is reported. A name of
// spaces only gets the missing-name message, and a 60-character name with "|" gets the
// forbidden-character message.
QString checkLocationName(const QString& name) {
    const auto& cat = settings::MessageCatalogue::builtIn();
    if (name.trimmed().isEmpty())
        return cat.text(msgkey::LagerortBezeichnungFehlt);
    if (hasForbiddenChar(name))
        return cat.text(msg::LagerortSonderzeichenNichtErlaubt);
    if (!db::fitsLatin1(name))
        return cat.text(msgkey::TextNichtLatin1).arg(name);
    // The length counts UTF-16 units; the Latin-1 check has already passed, so each character is
    // one unit.
    if (name.size() > kLocationNameWidth)
        return cat.text(msgkey::TextZuLang).arg(name).arg(kLocationNameWidth);
    return {};
}

// Traces: 2.5 becomes "2.500000", then "2.5", then "2,5"; 12 becomes "12.000000", then "12.", then
// "12". Values that are not finite are returned as QString::number writes them.
QString plainNumber(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    // Six decimals are what the program keeps of a quantity.
    QString s = QString::number(value, 'f', 6);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative value such as -0.0000001 becomes "-0.000000", then "-0", and is written as
    // "0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString formatEntry(int lager, const QString& ort) {
    return QString::number(lager) % kSplit % ort;
}

// For example, (1, "R01-02", 12) gives "1 | R01-02 [Bstd.: 12]".
QString formatEntry(int lager, const QString& ort, double stock) {
    return formatEntry(lager, ort) + QStringLiteral(" [Bstd.: ") + plainNumber(stock) + QLatin1Char(']');
}

std::optional<EntryParts> parseEntry(const QString& entry) {
    QString text = entry;
    // The stock part is cut before splitting. So "1 | R01-02 [Bstd.: 12]" becomes "1 | R01-02",
    // which gives lager "1" and ort "R01-02".
    const qsizetype cut = text.indexOf(kStockStart);
    if (cut >= 0)
        text.truncate(cut);
    const qsizetype split = text.indexOf(kSplit);
    if (split < 0)
        return std::nullopt;
    return EntryParts{text.left(split), text.mid(split + kSplit.size())};
}

std::optional<LocationRef> parseEntryRef(const QString& entry) {
    const auto parts = parseEntry(entry);
    if (!parts)
        return std::nullopt;
    bool ok = false;
    // The warehouse text is trimmed before toInt, so "x | R01" gives nullopt; the warehouse range
    // is not checked here.
    const int lager = parts->lager.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return LocationRef{lager, parts->ort};
}

// This is a prefix match, and the first entry in list order wins: "1 | R0" matches "1 | R01-02
// [Bstd.: 12]". An empty text matches the first entry of any non-empty list.
int findEntry(const QStringList& entries, const QString& text) {
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).startsWith(text))
            return i;
    return -1;
}

} // namespace tolvex::locations
