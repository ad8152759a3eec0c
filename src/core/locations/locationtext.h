#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace tolvex::locations {

// Width of LAGERORT in Lager and Lagerorte.
inline constexpr int kLocationNameWidth = 50;
// Warehouse numbers a user may choose; warehouse 99 holds stock that does not count as free.
inline constexpr int kFirstWarehouse = 1;
inline constexpr int kLastWarehouse = 99;
inline constexpr int kNonFreeWarehouse = 99;

// The characters a location name must not contain: the choice entries are built with " | "
// and " [" ... "]" and split again at them.
inline constexpr char16_t kForbiddenNameChars[] = u"ÄÖÜäöüß|[]";

// A refused operation: the message the user sees; nothing has been written.
class Refused : public std::runtime_error {
public:
    enum class Severity { Information, Warning, Error };
    explicit Refused(QString text, Severity severity = Severity::Warning);
    const QString& text() const { return m_text; }
    Severity severity() const { return m_severity; }

private:
    QString m_text;
    Severity m_severity;
};

// Checks a location name by the rules of the master: not empty, none of the forbidden
// characters, Latin-1, at most 50 characters. Returns the message of the first rule broken,
// or an empty text.
QString checkLocationName(const QString& name);
bool hasForbiddenChar(const QString& name);

// One warehouse and location, as a choice entry names it.
struct LocationRef {
    int lager = 0;
    QString ort;

    bool operator==(const LocationRef&) const = default;
    bool operator<(const LocationRef& o) const { return lager != o.lager ? lager < o.lager : ort < o.ort; }
};

} // namespace tolvex::locations
Q_DECLARE_TYPEINFO(tolvex::locations::LocationRef, Q_RELOCATABLE_TYPE);
namespace tolvex::locations {

// Quantities as the program writes them in texts: plain decimals, no exponent, no
// thousands separator, decimal comma, trailing zeros dropped ("12", "2,5", "-0,125").
QString plainNumber(double value);

// A choice entry: "1 | R01-02", with a stock "1 | R01-02 [Bstd.: 12]".
QString formatEntry(int lager, const QString& ort);
QString formatEntry(int lager, const QString& ort, double stock);

// Reading an entry back: cut at the first " [", split at the first " | ". Fails (nullopt)
// without " | ". The warehouse part is returned as text: whether it is a number is the
// caller's check.
struct EntryParts {
    QString lager;
    QString ort;
};
std::optional<EntryParts> parseEntry(const QString& entry);
// The same, with the warehouse part read as a whole number; nullopt when it is none.
std::optional<LocationRef> parseEntryRef(const QString& entry);

// Index of the first entry that begins with `text`, or -1.
int findEntry(const QStringList& entries, const QString& text);

} // namespace tolvex::locations
