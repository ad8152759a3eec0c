// Commands of the reports: report (a report of the report control window into a PDF or to
// the printer) and export (the data export).
#include "cli.h"
#include "reportfrontend.h"

#include "customers/customers.h"
#include "reports/catalogue.h"
#include "reports/sessionreports.h"
#include "reports/steuerung.h"
#include "reports/texts.h"
#include "settings/messages.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace tolvex::cli {

namespace {

// The state for the article-list reports starts at the first article by number. --artikel replaces
// that start when it is given.
reports::ArticleListState articleList(Context& ctx) {
    reports::ArticleListState s;
    s.statement = ctx.session().baseArticleQuery() + QStringLiteral(" ORDER BY ARTIKELNUMMER");
    QSqlQuery first(ctx.session().lager().database());
    // Only the first row is read, so a forward-only query is enough.
    first.setForwardOnly(true);
    // If the query fails or returns no rows, currentArticle stays empty unless --artikel is set.
    if (first.exec(s.statement) && first.next())
        s.currentArticle = first.value(QStringLiteral("ARTIKELNUMMER")).toString();
    s.currentArticle = ctx.options().value(QStringLiteral("artikel"), s.currentArticle);
    return s;
}

int runReport(Context& ctx) {
    const QString project = ctx.options().value(QStringLiteral("projekt"));
    const std::optional<reports::SteuerungChoice> choice = reports::steuerungChoiceForProject(project);
    // An unknown project name is refused with the list of all known project names, so the user can
    // pick a valid one.
    if (!choice) {
        QStringList known;
        for (const reports::SteuerungChoice& c : reports::steuerungChoices())
            known << c.project;
        ctx.message(
            settings::message(msgkey::CliReportUnbekannt).arg(project, known.join(QStringLiteral(", "))));
        return Usage;
    }
    int labels = reports::defaultLabelCount;
    if (ctx.options().isSet(QStringLiteral("anzahl"))) {
        bool ok = false;
        labels = ctx.options().value(QStringLiteral("anzahl")).toInt(&ok);
        // The label count must lie between 1 and maxLabelCount. Text that is not a number fails
        // toInt and is refused the same way.
        if (!ok || labels < 1 || labels > reports::maxLabelCount) {
            ctx.message(settings::message(msgkey::CliAnzahlEtiketten).arg(reports::maxLabelCount));
            return Usage;
        }
    }
    CliReportFrontend frontend(ctx);
    std::unique_ptr<reports::ReportControl> control =
        reports::warehouseReportControl(ctx.session(), frontend);
    control->setPrintOptionsFlag(false); // no dialog on the command line
    const QString pdf = ctx.options().value(QStringLiteral("vorschau-pdf"));
    // Without --vorschau-pdf the report goes to the printer; with it, the report is written to
    // that file.
    const reports::Target target = pdf.isEmpty() ? reports::Target::Printer : reports::Target::Pdf;
    const reports::Outcome o =
        reports::runSteuerungChoice(*control, *choice, articleList(ctx), target, false, labels,
                                    pdf.isEmpty() ? QString() : QFileInfo(pdf).absoluteFilePath());
    // On failure nothing more is written here; only success prints the PDF path.
    if (!o.ok())
        return Failed;
    if (!pdf.isEmpty())
        ctx.out() << QFileInfo(pdf).absoluteFilePath() << QLatin1Char('\n');
    return Done;
}

int runExport(Context& ctx) {
    const QString caption = ctx.options().value(QStringLiteral("daten"));
    const QString format = ctx.options().value(QStringLiteral("format")).toUpper();
    const QString file = ctx.options().value(QStringLiteral("datei"));
    // A caption listed among the customer exports picks the customer choices. Any other caption is
    // looked up in the warehouse exports.
    const bool customer = [&] {
        for (const reports::ExportDataChoice& d : reports::customerExportDataChoices())
            if (d.caption == caption)
                return true;
        return false;
    }();
    const QList<reports::ExportDataChoice> choices =
        customer ? reports::customerExportDataChoices() : reports::exportDataChoices();
    const reports::ExportDataChoice* data = nullptr;
    // There is no break in this loop, so when two choices share a caption the last one is used.
    for (const reports::ExportDataChoice& d : choices)
        if (d.caption == caption)
            data = &d;
    const reports::ExportFormatChoice* fmt = nullptr;
    // The pointers refer to elements of the local lists choices and formats. Those lists must stay
    // alive while data and fmt are used.
    const QList<reports::ExportFormatChoice> formats = reports::exportFormats();
    // The format was upper-cased above, so "--format pdf" matches the exporter "PDF".
    for (const reports::ExportFormatChoice& f : formats)
        if (f.exporter == format)
            fmt = &f;
    // An unknown caption, an unknown format or a missing file all lead to one message. It lists
    // every caption of both kinds, each in quotes.
    if (!data || !fmt || file.isEmpty()) {
        QStringList known;
        for (const reports::ExportDataChoice& d :
             reports::exportDataChoices() + reports::customerExportDataChoices())
            known << QLatin1Char('"') + d.caption + QLatin1Char('"');
        ctx.message(settings::message(msgkey::CliExportAufruf).arg(known.join(QStringLiteral(", "))));
        return Usage;
    }
    // The module check comes after the call check, so a wrong call is reported as such even
    // without the customer module.
    if (customer && !ctx.session().hasCustomerModule()) {
        ctx.message(settings::message(msgkey::CliKeinKundenmodul));
        return Failed;
    }
    reports::DataExportRequest r;
    switch (data->connection) {
    case reports::ConnectionRole::Kunde:
        r.db = ctx.session().kundeMain().database();
        break;
    case reports::ConnectionRole::KundeLager:
        r.db = ctx.session().kundeLager().database();
        break;
    // Any role other than the two customer roles reads from the warehouse database.
    default:
        r.db = ctx.session().lager().database();
        break;
    }
    // A choice without its own statement gets the default list statement for its caption, built on
    // the base article query.
    r.statement = data->statement.isEmpty()
                      ? reports::defaultListStatement(caption, ctx.session().baseArticleQuery())
                      : data->statement;
    // A statement containing :P1 needs --kunde, whose trimmed value is bound to P1.
    if (r.statement.contains(QLatin1String(":P1"))) {
        // The data of one customer: an unknown number is refused, not exported as nothing.
        const QString kunde = ctx.options().value(QStringLiteral("kunde")).trimmed();
        if (kunde.isEmpty()) {
            ctx.message(settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--kunde")));
            return Usage;
        }
        // Without the customer module the number is refused as unknown, just as a number not found
        // in the customer database is.
        if (!ctx.session().hasCustomerModule() ||
            !customers::customerExists(ctx.session().kundeMain(), kunde)) {
            ctx.message(settings::message(msgkey::CliKundeUnbekannt).arg(kunde));
            return Failed;
        }
        r.params = {{QStringLiteral("P1"), kunde}};
    }
    r.dataCaption = caption;
    r.layoutProject = data->project;
    r.exporter = fmt->exporter;
    r.filePath = QFileInfo(file).absoluteFilePath();
    r.warehouseWindow = !customer;
    r.projectFolder = reports::projectFolderOf(ctx.folders().program);
    const reports::DataExportResult result = reports::exportData(r, {}, nullptr);
    // NoData still exits successfully after its message; every other status other than Done exits
    // with Failed.
    if (result.status != reports::DataExportStatus::Done) {
        ctx.message(result.message);
        return result.status == reports::DataExportStatus::NoData ? Done : Failed;
    }
    // The path printed is the one the export result reports.
    ctx.out() << result.path << QLatin1Char('\n');
    return Done;
}

const Registration report(Command{
    QStringLiteral("report"),
    QStringLiteral("report --projekt DATEI [--vorschau-pdf AUSGABE.pdf] [--anzahl N] [--artikel NR]   "
                   "druckt einen Report der Report-Steuerung (ohne --vorschau-pdf auf den Standarddrucker)"),
    {{QStringLiteral("projekt"), true, false, true},
     {QStringLiteral("vorschau-pdf"), true},
     {QStringLiteral("anzahl"), true},
     {QStringLiteral("artikel"), true}},
    true,
    runReport});

const Registration exportCommand(Command{
    QStringLiteral("export"),
    QStringLiteral(
        "export --daten DATEN --format PDF|XLS|HTML|MHTML|RTF|TXT|XML --datei PFAD [--kunde KDNR]   "
        "Datenexport wie im Fenster \"Datenexport\""),
    {{QStringLiteral("daten"), true},
     {QStringLiteral("format"), true},
     {QStringLiteral("datei"), true},
     {QStringLiteral("kunde"), true}},
    true,
    runExport});

} // namespace

} // namespace tolvex::cli
