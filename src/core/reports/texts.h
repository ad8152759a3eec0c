#pragma once

#include <QString>

namespace tolvex::reports {

// Every text the report engine and the report/export operations show, taken from the
// message catalogue (settings/messages.cat, keys "report." and "export."); placeholders
// %1, %2 ... are filled with arg(). Line breaks are "\r" as everywhere in the catalogue.
enum class Text {
    // progress box titles
    Printing,              // "Drucke..."
    PrintingPreview,       // "Drucke in Vorschau..."
    PrintingReport,        // "Drucke Report..."
    PrintingReportPreview, // "Drucke Report in Vorschau..."
    PrintingLabelsPreview, // "Drucke in Vorschau"
    PrintingLabels,        // "Drucke.."
    Exporting,             // "Exportiere..."
    PrintingOn,            // "Drucke auf " + printer name
    PrintOptionsTitle,     // title of the print-options dialog
    // engine failures
    ProjectNotFound,
    ProjectUnreadable,
    ProjectSyntax,
    ProjectWrongType,
    QueryFailed,
    FolderMissing,
    WriteFailed,
    UnknownExporter,
    NoFileName,
    NoPrinter,
    FooterTooLarge,
    // messages of the report control
    InitFailed,   // two-table data could not be opened
    StartFailed,  // the stepped job could not start
    BadReport,    // start failure -23
    PrintFailed,  // other start failures
    PrintAborted, // user aborted a print
    // data export
    ExportAskExport,
    ExportAskDesigner,
    ExportNoData,
    ExportCancelled,
    ExportReportFailed,
    ExportFailed,
};

QString text(Text key);

} // namespace tolvex::reports
