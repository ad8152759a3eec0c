#pragma once

#include <QList>
#include <QString>

namespace tolvex::reports::code128 {

// Encodes a text as Code 128 (code sets B and C, switching to C for runs of digits).
// Characters outside printable ASCII are encoded as "?". Returns the widths of the bars
// and spaces in modules, starting with a bar: start code, data, check symbol, stop code.
QList<int> encode(const QString& text);
// The symbol values (start, data, check, without stop), for tests and diagnostics.
QList<int> symbols(const QString& text);
// Total width in modules of an encoding (without quiet zones).
int moduleCount(const QList<int>& widths);

} // namespace tolvex::reports::code128
