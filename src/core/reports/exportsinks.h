#pragma once

#include "export.h"
#include "page.h"

#include <QIODevice>
#include <memory>

namespace tolvex::reports::detail {

// Sinks of the exporters that write a stream of bands (the layouter runs in flow mode).
// Each writes to the device it is given; failures of the device surface when the file is
// committed.
std::unique_ptr<LayoutSink> makeTextSink(QIODevice* out, const ExportOptions& options);
std::unique_ptr<LayoutSink> makeHtmlSink(QIODevice* out, const QString& title, bool mhtml);
std::unique_ptr<LayoutSink> makeRtfSink(QIODevice* out);
std::unique_ptr<LayoutSink> makeXmlSink(QIODevice* out, const QString& title);
// The spreadsheet is written by libxlsxwriter to a file name of its own.
std::unique_ptr<LayoutSink> makeXlsxSink(const QString& path, const ExportOptions& options);

// Cells of a table band by column (index -1: text of the band that belongs to no column).
QList<const PageItem*> cellsByColumn(const PlacedBand& band, int columns);
int columnCount(const PlacedBand& band);

} // namespace tolvex::reports::detail
