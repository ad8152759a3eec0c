#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace tolvex::reports {

// How a value is shown. Written in projects as "text", "zahl", "zahl:2", "ganz", "datum",
// "datumzeit", "zeit", "waehrung", "prozent", "barcode" (empty = by the value's type).
struct ValueFormat {
    enum class Kind { Auto, Text, Number, Integer, Date, DateTime, Time, Currency, Percent, Barcode };
    Kind kind = Kind::Auto;
    int decimals = -1; // Number/Percent: fixed decimals; -1 = as many as needed (at most 6)

    static bool parse(const QString& spec, ValueFormat* out);
    QString toString() const;
    bool operator==(const ValueFormat&) const = default;
};

// Values as the reports see them: an empty (null) value reads as "" and as 0.
bool isNumberType(const QVariant& v);
bool isDateType(const QVariant& v);
// Number of a value; texts are read in the German form ("1.234,50") or with a decimal point.
// *ok is false for texts that are not numbers (the result is then 0).
double toNumber(const QVariant& v, bool* ok = nullptr);
// Plain text of a value without any formatting rules beyond the defaults.
QString toText(const QVariant& v);

// Text of a value in the given format, German conventions (decimal comma, "." thousands,
// dd.MM.yyyy), whatever the machine's locale.
QString formatValue(const QVariant& v, const ValueFormat& format);
// Text of a value for data files (CSV): numbers without thousands separators.
QString formatPlain(const QVariant& v, const ValueFormat& format);

// German number text with the given decimals (-1: as many as needed, at most 6).
QString germanNumber(double value, int decimals, bool grouping);

// Windows-1252: characters outside the code page become "?".
QByteArray toWindows1252(QStringView text);
QString fromWindows1252(const QByteArray& bytes);

// Limits of the engine interface.
constexpr int maxNameLength = 255;
constexpr int maxContentLength = 64000;
QString limitName(const QString& name);
QVariant limitContent(const QVariant& value);

} // namespace tolvex::reports
