#pragma once

#include <QString>

namespace tolvex::app {

// The readable text of a rich-text (RTF) document: paragraphs and line breaks become "\n", tabs
// "\t", "\'hh" the Windows-1252 character, "\uN" the Unicode character (its replacement skipped);
// destinations such as font and colour tables, pictures and "\*" groups are left out. Text that
// does not start with "{\rtf" is returned as it is.
QString rtfToText(const QByteArray& rtf);

// A plain text as a minimal RTF document that rtfToText reads back unchanged.
QByteArray textToRtf(const QString& text);

} // namespace tolvex::app
