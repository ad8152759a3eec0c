#include "texts.h"

#include <array>
#include <utility>

namespace tolvex::reports {

namespace {

struct Entry {
    Text key;
    const char* text; // UTF-8
};

constexpr Entry entries[] = {
    {Text::Printing, "Drucke..."},
    {Text::PrintingPreview, "Drucke in Vorschau..."},
    {Text::PrintingReport, "Drucke Report..."},
    {Text::PrintingReportPreview, "Drucke Report in Vorschau..."},
    {Text::PrintingLabelsPreview, "Drucke in Vorschau"},
    {Text::PrintingLabels, "Drucke.."},
    {Text::Exporting, "Exportiere..."},
    {Text::PrintingOn, "Drucke auf "},
    {Text::PrintOptionsTitle, "Wählen Sie die Druckoptionen.."},
    {Text::ProjectNotFound, "Das Report-Projekt \"%1\" wurde nicht gefunden."},
    {Text::ProjectUnreadable, "Das Report-Projekt \"%1\" kann nicht gelesen werden: %2"},
    {Text::ProjectSyntax, "Das Report-Projekt \"%1\" ist fehlerhaft (Zeile %2): %3"},
    {Text::ProjectWrongType, "Das Report-Projekt \"%1\" hat nicht den erwarteten Typ (%2)."},
    {Text::QueryFailed, "Die Daten des Reports konnten nicht gelesen werden:\n%1"},
    {Text::FolderMissing, "Der Ordner \"%1\" existiert nicht."},
    {Text::WriteFailed, "Die Datei \"%1\" konnte nicht geschrieben werden:\n%2"},
    {Text::UnknownExporter, "Unbekanntes Exportformat \"%1\"."},
    {Text::NoFileName, "Es ist kein Dateiname für die Ausgabe angegeben."},
    {Text::NoPrinter, "Es ist kein Drucker verfügbar."},
    {Text::FooterTooLarge, "Error because table is too small for footer!"},
    {Text::InitFailed, "Fehler bei der Initialisierung dieses Report"},
    {Text::StartFailed, "Fehler während LlPrintWithBoxStart"},
    {Text::BadReport, "Fehlerhafter Report"},
    {Text::PrintFailed, "Fehler beim drucken..."},
    {Text::PrintAborted, "Druckaufbereitung abgebrochen.."},
    {Text::ExportAskExport, "Möchten Sie die Daten jetzt exportieren"},
    {Text::ExportAskDesigner, "Möchten Sie jetzt den Export-Designer aufrufen"},
    {Text::ExportNoData, "Mit diesen Einstellungen sind zur Zeit keine Daten zu exportieren.."},
    {Text::ExportCancelled, "Datenexport abgebrochen.."},
    {Text::ExportReportFailed, "Datenexport nicht erfolgreich, Fehler im Report.."},
    {Text::ExportFailed, "Datenexport nicht erfolgreich.."},
};

} // namespace

QString text(Text key) {
    for (const Entry& e : entries)
        if (e.key == key)
            return QString::fromUtf8(e.text);
    return {};
}

} // namespace tolvex::reports
