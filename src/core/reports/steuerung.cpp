/*
 * Connects the windows to the report control. runSteuerungChoice turns a catalogue choice into
 * either a single job or a master-detail job. exportData opens the rows and fills in a row count
 * for progress. It then peeks at the first row to tell an empty result from a database error,
 * loads the format's project only after that, exports, and maps the outcome to the window's
 * status. PeekedRowSource lets that check read the first row without losing it for the export.
 */
#include "steuerung.h"

#include "db/names.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace tolvex::reports {

namespace {

QString L(const char* s) {
    return QLatin1String(s);
}

// Replays the first row after it was read to see whether there is one.
class PeekedRowSource : public RowSource {
public:
    // Constructing it already advances the inner source by one row, so nothing else may advance
    // the inner source afterwards.
    explicit PeekedRowSource(RowSource& inner) : m_inner(inner) { m_hasFirst = m_inner.next(); }
    bool isEmpty() const { return !m_hasFirst; }
    QStringList fieldNames() const override { return m_inner.fieldNames(); }
    // The first call returns true without moving, because the inner source already stands on the
    // first row.
    bool next() override {
        if (m_hasFirst && !m_replayed) {
            m_replayed = true;
            return true;
        }
        return m_inner.next();
    }
    QVariant value(int column) const override { return m_inner.value(column); }
    int rowCount() const override { return m_inner.rowCount(); }
    QString error() const override { return m_inner.error(); }

private:
    RowSource& m_inner;
    bool m_hasFirst = false;
    bool m_replayed = false;
};

} // namespace

// Only the file name is compared. "reports/ETIKETT1" first matches a choice spelled "ETIKETT1"
// exactly, and only then one spelled "Etikett1" or with that designer project, ignoring case.
std::optional<SteuerungChoice> steuerungChoiceForProject(const QString& project) {
    const QList<SteuerungChoice> choices = steuerungChoices();
    // A folder ("/etc/") or nothing names no project; a choice without a designer project must
    // not match it.
    const QString name = QFileInfo(project).fileName();
    if (name.isEmpty())
        return std::nullopt;
    for (const SteuerungChoice& c : choices) // the catalogue's own spelling tells "ETIKETT1" from "Etikett1"
        if (c.project == name)
            return c;
    for (const SteuerungChoice& c : choices)
        if (c.project.compare(name, Qt::CaseInsensitive) == 0 ||
            c.designerProject.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

Outcome runSteuerungChoice(ReportControl& control, const SteuerungChoice& choice,
                           const ArticleListState& articles, Target target, bool designer, int labelCount,
                           const QString& pdfPath) {
    // The lambdas capture extras by reference, so whatever a case changes in it before calling job
    // (the label case) goes into that job's spec. pdfPath is kept only for a PDF target.
    JobExtras extras;
    extras.pdfPath = target == Target::Pdf ? pdfPath : QString();
    auto job = [&](const QString& title, const QuerySpec& data) {
        PrintJobSpec spec;
        spec.title = title;
        spec.project = choice.project;
        spec.type = choice.type;
        spec.data = data;
        spec.target = target;
        spec.designer = designer;
        spec.extras = extras;
        return control.run(spec);
    };
    // Uses connection 0 and the choice's title, with no sort and no filter.
    auto simple = [&](const QString& statement, const Params& params) {
        return job(choice.title, QuerySpec{0, statement, params, {}, {}});
    };
    switch (choice.data) {
    case SteuerungData::ArticleList:
        return simple(articles.statement, articles.params);
    case SteuerungData::Locations:
    case SteuerungData::LocationLabels:
        return simple(locationMasterStatement(), {});
    case SteuerungData::LocationsWithArticles:
        return simple(locationsWithArticlesStatement(), {});
    case SteuerungData::Suppliers:
        return simple(supplierListStatement(), {});
    case SteuerungData::CurrentArticleLabels: {
        // The count is clamped to 1 ... 999, so 0 gives 1 and 1500 gives 999. Unlike the other
        // jobs, this job's title is the project name.
        extras.copies = qBound(1, labelCount, maxLabelCount);
        extras.rowsAsVariables = true;
        extras.progressTitle =
            text(target == Target::Printer ? Text::PrintingLabels : Text::PrintingLabelsPreview);
        return job(
            choice.project,
            QuerySpec{
                0, articles.statement, articles.params, {}, currentArticleFilter(articles.currentArticle)});
    }
    case SteuerungData::ArticleLocations:
    case SteuerungData::ArticleSuppliers: {
        const bool locations = choice.data == SteuerungData::ArticleLocations;
        // The article list is the master and the location or supplier statement is the detail,
        // linked by the article number. A designer run takes the designer's title and project
        // instead of the caption and project.
        MultiTableSpec spec = masterDetail(
            designer ? choice.designerTitle : choice.caption,
            designer ? choice.designerProject : choice.project,
            QuerySpec{0, articles.statement, articles.params, {}, {}},
            locations ? QStringLiteral("LOrt") : QStringLiteral("Lief"),
            locations ? QStringLiteral("Lagerorte") : QStringLiteral("ZugLieferanten"),
            QuerySpec{0,
                      locations ? articleLocationsDetailStatement() : articleSuppliersDetailStatement(),
                      {},
                      {},
                      {}},
            {L(db::col::ARTIKELNUMMER)});
        spec.target = target;
        spec.designer = designer;
        spec.extras = extras;
        return control.runTables(spec);
    }
    }
    // Reached only for a data value that the switch does not handle.
    return Outcome::failure(Result::Error, text(Text::InitFailed));
}

// ------------------------------------------------------------------ data export

DataExportResult exportData(const DataExportRequest& r, const std::function<bool(int)>& progress,
                            ResultOpener* opener) {
    DataExportResult result;
    QString error;
    // A failed prepare or exec is reported as a database error carrying the database's text.
    std::unique_ptr<SqlRowSource> rows = SqlRowSource::open(r.db, r.statement, r.params, &error);
    if (!rows) {
        result.status = DataExportStatus::DatabaseError;
        result.message = text(Text::ExportFailed) + QLatin1Char('\n') + error;
        return result;
    }
    // When the driver cannot tell the size, a separate COUNT query supplies it; the count stays -1
    // when that query fails.
    if (rows->rowCount() < 0)
        rows->setRowCount(countRows(r.db, r.statement, r.params));
    PeekedRowSource peeked(*rows);
    // If there is no first row and the source has an error, it failed while reading. Without an
    // error the result is simply empty, and no project is loaded.
    if (peeked.isEmpty()) {
        if (!rows->error().isEmpty()) {
            result.status = DataExportStatus::DatabaseError;
            result.message = text(Text::ExportFailed) + QLatin1Char('\n') + rows->error();
            return result;
        }
        result.status = DataExportStatus::NoData;
        result.message = text(Text::ExportNoData);
        return result;
    }
    Project project;
    const QString projectName = exportProject(r.layoutProject, r.exporter);
    if (const Outcome o = loadProject(r.projectFolder, projectName, &project); !o.ok()) {
        result.status = DataExportStatus::ReportError;
        result.message = text(Text::ExportReportFailed) + QLatin1Char('\n') + o.message;
        return result;
    }
    ExportRequest req;
    req.exporter = r.exporter;
    req.project = &project;
    req.rows = &peeked;
    req.options = exportOptions(r.filePath, r.exporter, r.showResult, r.dataCaption, r.warehouseWindow);
    req.hooks.progress = progress;
    req.title = r.dataCaption;
    req.opener = opener;
    const Outcome o = exportRows(req, &result.path);
    if (o.ok())
        return result;
    if (o.result == Result::Cancelled) {
        result.status = DataExportStatus::Cancelled;
        result.message = r.warehouseWindow ? text(Text::ExportCancelled) : text(Text::ExportReportFailed);
        return result;
    }
    // A generic error while the rows hold an error text means the database failed during the
    // export.
    if (o.result == Result::Error && !rows->error().isEmpty()) {
        result.status = DataExportStatus::DatabaseError;
        result.message = text(Text::ExportFailed) + QLatin1Char('\n') + rows->error();
        return result;
    }
    result.status = DataExportStatus::ReportError;
    result.message = text(Text::ExportReportFailed) + QLatin1Char('\n') + o.message;
    return result;
}

// Field names are taken before any row is read, so they are there even for an empty result. At
// most 30 rows are copied, each with all its columns, and the call returns true even when there
// are none.
bool designDataOf(const QSqlDatabase& db, const QString& statement, const Params& params, DesignData* out,
                  QString* error) {
    std::unique_ptr<SqlRowSource> rows = SqlRowSource::open(db, statement, params, error);
    if (!rows)
        return false;
    out->fields = rows->fieldNames();
    const int columns = int(out->fields.size());
    while (out->sampleRows.size() < 30 && rows->next()) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row.append(rows->value(c));
        out->sampleRows.append(row);
    }
    return true;
}

QString defaultExportFile(const QString& programFolder, const ExportFormatChoice& format) {
    // A relative default file resolves against the program folder; an absolute one is returned as
    // it is.
    return QDir(programFolder).absoluteFilePath(format.defaultFile);
}

bool isFilteredArticleStatement(const QString& statement, const QString& baseArticleQuery) {
    // simplified() collapses whitespace and the prefix test ignores case. So "select * from T
    // order by X" still counts as unfiltered against the base "SELECT * FROM T", and an empty
    // statement is never counted as filtered.
    const QString s = statement.simplified();
    return !s.isEmpty() &&
           !s.startsWith(baseArticleQuery.simplified() + QStringLiteral(" ORDER BY "), Qt::CaseInsensitive);
}

QString defaultListStatement(const QString& caption, const QString& baseArticleQuery) {
    // Captions are compared exactly after trimming. The fixed captions are checked first, then the
    // export catalogue's, and an unknown caption gives an empty statement.
    const QString c = caption.trimmed();
    if (c == QLatin1String("Artikel-Stammdaten"))
        return baseArticleQuery + QStringLiteral(" ORDER BY ") + L(db::col::ARTIKELNUMMER);
    if (c == QLatin1String("Lagerorte-Stammdaten"))
        return locationMasterStatement();
    if (c == QLatin1String("Lieferanten-Stammdaten"))
        return supplierListStatement();
    if (c == QLatin1String("Kundenstammdaten"))
        return QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(L(db::tbl::Kunden), L(db::col::KDNR));
    // Joins the goods issues with the master data on the article number, for the customer number
    // bound to :P1, ordered by delivery date and time.
    if (c == QString::fromUtf8("Kundenwarenausgänge"))
        return QStringLiteral(
                   "SELECT * FROM %1 JOIN %2 ON %1.%3 = %2.%3 WHERE %1.%4 = :P1 ORDER BY %1.%5, %1.%6")
            .arg(L(db::tbl::Ausgang), L(db::tbl::Stammdaten), L(db::col::ARTIKELNUMMER),
                 L(db::col::KUNDENNUMMER), L(db::col::LIEFERDATUM), L(db::col::UHRZEIT));
    if (c == QString::fromUtf8("Aufträge"))
        return QStringLiteral("SELECT * FROM %1 ORDER BY %2")
            .arg(L(db::tbl::AUFTRAG), L(db::col::AUFTRAGSNUMMER));
    if (c == QLatin1String("Offene Posten"))
        return QStringLiteral("SELECT * FROM %1 ORDER BY %2")
            .arg(L(db::tbl::OPOSTEN), L(db::col::AUFTRAGSNUMMER));
    for (const ExportDataChoice& d : exportDataChoices())
        if (d.caption == c)
            return d.statement;
    return {};
}

} // namespace tolvex::reports
