#pragma once

#include "job.h"
#include "page.h"
#include "project.h"
#include "result.h"

#include <QHash>
#include <QString>

namespace tolvex::reports {

// The exporters by the names the export calls pass ("PDF", "XLS", "HTML", "MHTML", "RTF",
// "TXT", "XML"). "XLS" writes a real spreadsheet in the xlsx format.
enum class ExportFormat { Pdf, Xls, Html, Mhtml, Rtf, Txt, Xml };
bool exportFormatFromName(const QString& name, ExportFormat* out);
QString exportFormatName(ExportFormat format);

// Options of an export, by the names of the engine interface:
//   "Export.Path"       folder of the file (a trailing "/" is allowed)
//   "Export.File"       file name without folder
//   "Export.Quiet"      "1": no questions (there are none; accepted for completeness)
//   "Export.ShowResult" "1": open the written file with its program afterwards
//   "XLS.WorksheetName" name of the worksheet
//   "TXT.IgnoreHeaderFooterLines" "0": TXT also writes the header and footer texts
//   "TXT.Charset"       "ANSI" (Windows-1252, default) or "UTF8"
//   "TXT.FieldSeparator" default ";", "TXT.FrameChar" default "\""
using ExportOptions = QHash<QString, QString>;

// Opens a written file with the program the desktop associates with it. Provided by the
// windows (the core shows nothing itself).
class ResultOpener {
public:
    virtual ~ResultOpener() = default;
    virtual bool open(const QString& path) = 0;
};

// True for files that may be handed to the desktop to open: existing regular files that
// are neither executable nor .desktop launchers.
bool isSafeToOpen(const QString& path);

struct ExportRequest {
    QString exporter; // "PDF", "XLS", ...
    const Project* project = nullptr;
    RowSource* rows = nullptr;
    ExportOptions options;
    JobHooks hooks;
    QString title;
    ResultOpener* opener = nullptr;
    int copies = 0; // labels: copies of every record (0: the project's)
};

// Writes the rows through the project into the file of the options. The file is written
// atomically: on any failure (folder missing, file not writable, disk full, cancelled) the
// result is negative with a German message and no file is left behind as if complete
// (an existing file of the same name stays as it was).
Outcome exportRows(const ExportRequest& request, QString* writtenPath = nullptr);

// Writes laid-out pages (a preview) into a PDF file, atomically.
Outcome savePagesAsPdf(const QList<Page>& pages, const QString& path, const QString& title);

// The full path of the export file named by the options.
QString exportFilePath(const ExportOptions& options);

} // namespace tolvex::reports
