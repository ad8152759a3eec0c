/*
 * Maps the engine's text keys to messages of the built-in catalogue. A constant table pairs keys
 * with catalogue keys, and text() searches it on each call. InitFailed is read from a numbered
 * message instead. A key found in neither place gives an empty string.
 */
#include "texts.h"

#include "settings/messages.h"

namespace tolvex::reports {

namespace {

// One row of the table: an engine key and the catalogue key of its text.
struct Entry {
    Text key;
    const char* catalogueKey;
};

// Row order does not matter because the first entry for a key wins. A new Text key needs a row
// here, or its text is empty.
constexpr Entry entries[] = {
    {Text::Printing, msgkey::ReportDrucke},
    {Text::PrintingPreview, msgkey::ReportDruckeVorschau},
    {Text::PrintingReport, msgkey::ReportDruckeReport},
    {Text::PrintingReportPreview, msgkey::ReportDruckeReportVorschau},
    {Text::PrintingLabelsPreview, msgkey::ReportDruckeEtikettenVorschau},
    {Text::PrintingLabels, msgkey::ReportDruckeEtiketten},
    {Text::Exporting, msgkey::ReportExportiere},
    {Text::PrintingOn, msgkey::ReportDruckeAuf},
    {Text::PrintOptionsTitle, msgkey::ReportDruckoptionenTitel},
    {Text::ProjectNotFound, msgkey::ReportProjektFehlt},
    {Text::ProjectUnreadable, msgkey::ReportProjektUnlesbar},
    {Text::ProjectSyntax, msgkey::ReportProjektFehlerhaft},
    {Text::ProjectWrongType, msgkey::ReportProjektFalscherTyp},
    {Text::QueryFailed, msgkey::ReportDatenFehler},
    {Text::FolderMissing, msgkey::ReportOrdnerFehlt},
    {Text::WriteFailed, msgkey::ReportDateiFehler},
    {Text::UnknownExporter, msgkey::ReportExportformatUnbekannt},
    {Text::NoFileName, msgkey::ReportKeinDateiname},
    {Text::NoPrinter, msgkey::ReportKeinDrucker},
    {Text::FooterTooLarge, msgkey::ReportFussZuGross},
    {Text::StartFailed, msgkey::ReportStartFehler},
    {Text::BadReport, msgkey::ReportFehlerhaft},
    {Text::PrintFailed, msgkey::ReportDruckFehler},
    {Text::PrintAborted, msgkey::ReportAbgebrochen},
    {Text::ExportAskExport, msgkey::ExportJetztExportieren},
    {Text::ExportAskDesigner, msgkey::ExportDesignerAufrufen},
    {Text::ExportNoData, msgkey::ExportKeineDaten},
    {Text::ExportCancelled, msgkey::ExportAbgebrochen},
    {Text::ExportReportFailed, msgkey::ExportFehlerImReport},
    {Text::ExportFailed, msgkey::ExportNichtErfolgreich},
};

} // namespace

// A linear scan of the table, using the built-in catalogue fetched again on each call.
QString text(Text key) {
    const settings::MessageCatalogue& catalogue = settings::MessageCatalogue::builtIn();
    if (key == Text::InitFailed) // a numbered message of the main catalogue
        return catalogue.text(int(msg::ReportInitialisierungFehler));
    for (const Entry& e : entries)
        if (e.key == key)
            return catalogue.text(settings::MessageCatalogue::Key(e.catalogueKey));
    return {};
}

} // namespace tolvex::reports
