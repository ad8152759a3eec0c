/*
 * Runs report jobs. It opens the queries on numbered database connections, loads the project, and
 * lays the rows out into a preview, onto a printer or into a PDF, or hands field names and sample
 * rows to the designer. run(PrintJobSpec) is the single-query path: openQuery, an optional row
 * filter, then output, which sends PDF jobs to the exporter and all other targets to the layouter.
 * runTables handles several tables at once. Its sub-tables are prepared statements run again for
 * each parent row with that row's link values, and the layouter's currentTable and TableChange
 * results decide the order. The Drucken methods and Report_Liste_Drucken turn positional arguments
 * into job specs, and most failures are shown through the frontend as well as returned.
 */
#include "reportcontrol.h"

#include "db/names.h"
#include "export.h"
#include "painter.h"
#include "settings/messages.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSqlError>

namespace tolvex::reports {

namespace {

// Number of rows read from the query as the designer's sample data; those rows are used up from
// the source.
constexpr int sampleRowCount = 30;

// A prepared statement run again for every master row (the detail rows of a
// two-table report).
class PreparedRowSource : public RowSource {
public:
    // Prepares once per job. The parameter names are collected from the statement text so exec can
    // bind them in the order they first appear. On failure the driver's message goes to *error.
    bool prepare(const QSqlDatabase& db, const QString& statement, QString* error) {
        m_query = QSqlQuery(db);
        m_query.setForwardOnly(true);
        if (!m_query.prepare(statement)) {
            *error = m_query.lastError().text();
            return false;
        }
        m_parameters = statementParameters(statement);
        return true;
    }
    // Binds by position: the i-th value goes to the i-th name from statementParameters, and a
    // missing value binds a null QVariant. Running exec again for the next parent row restarts the
    // forward-only query.
    bool exec(const QVariantList& values, QString* error) {
        for (int i = 0; i < m_parameters.size(); ++i)
            m_query.bindValue(QLatin1Char(':') + m_parameters[i], values.value(i));
        if (!m_query.exec()) {
            *error = m_query.lastError().text();
            return false;
        }
        // Field names are taken from the first successful exec only, since each run of the same
        // statement yields the same columns.
        if (m_names.isEmpty()) {
            const QSqlRecord rec = m_query.record();
            for (int i = 0; i < rec.count(); ++i)
                m_names.append(rec.fieldName(i));
        }
        return true;
    }
    QStringList fieldNames() const override { return m_names; }
    bool next() override { return m_query.next(); }
    QVariant value(int column) const override { return m_query.value(column); }
    // Reports an error only when the last query operation left one, so a result that has simply
    // run out reads as no error.
    QString error() const override {
        return m_query.lastError().isValid() ? m_query.lastError().text() : QString();
    }

private:
    QSqlQuery m_query;
    QStringList m_parameters;
    QStringList m_names;
};

// A source whose number of rows the caller knows better than the source itself.
class RowCountHint : public RowSource {
public:
    RowCountHint(RowSource& inner, int count) : m_inner(inner), m_count(count) {}
    QStringList fieldNames() const override { return m_inner.fieldNames(); }
    bool next() override { return m_inner.next(); }
    QVariant value(int column) const override { return m_inner.value(column); }
    // The inner source's own count wins whenever it has one (non-negative); the hint only fills in
    // an unknown count. Example: inner -1 with hint 40 gives 40, and inner 12 gives 12.
    int rowCount() const override { return m_inner.rowCount() >= 0 ? m_inner.rowCount() : m_count; }
    QString error() const override { return m_inner.error(); }

private:
    RowSource& m_inner;
    int m_count;
};

// Qualifies field names with a table id: "NR" with prefix "A." becomes "A.NR", as the multi-table
// report and its designer use them.
QStringList prefixed(const QStringList& names, const QString& prefix) {
    QStringList out;
    for (const QString& n : names)
        out.append(prefix + n);
    return out;
}

// Reads at most count rows, one value per field name each, and stops early when the source runs
// out. The rows read are gone from a forward-only source.
QList<QVariantList> sampleRows(RowSource& rows, int count) {
    QList<QVariantList> out;
    const int columns = int(rows.fieldNames().size());
    while (out.size() < count && rows.next()) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row.append(rows.value(c));
        out.append(row);
    }
    return out;
}

// The hooks with `fixed` defined before each page, ahead of the job's own page variables.
JobHooks withVariables(JobHooks hooks, const QList<QPair<QString, QVariant>>& fixed) {
    // The fixed list and the previous hook are captured by value, so the returned hooks stay valid
    // after the caller's lists are gone. A job without its own hook gets just the fixed variables.
    hooks.pageVariables = [fixed, own = hooks.pageVariables](Scope& scope) {
        for (const auto& [name, value] : fixed)
            scope.defineVariable(name, value);
        if (own)
            own(scope);
    };
    return hooks;
}

// welcheDaten 2 selects the Ausgang table and any other value the Eingang table. The result joins
// it to db::tbl::Stammdaten on the article number and expects P1, P2 and P3, which
// run(SerialListJob) binds.
QString serialListStatement(int welcheDaten) {
    const QString journal = QLatin1String(welcheDaten == 2 ? db::tbl::Ausgang : db::tbl::Eingang);
    return QStringLiteral(
               "SELECT * FROM %1 JOIN %2 ON %1.%3 = %2.%3 WHERE (%1.%3 = :P1) and (%1.%4 = :P2) and "
               "(%1.%5 =:P3)ORDER BY %1.%3")
        .arg(journal, QLatin1String(db::tbl::Stammdaten), QLatin1String(db::col::ARTIKELNUMMER),
             QLatin1String(db::col::LIEFERDATUM), QLatin1String(db::col::UHRZEIT));
}

} // namespace

// Collects the named parameters (":name") in the order they first appear, skipping text inside
// single or double quotes and names already found in any case. Example: "WHERE a = :P1 AND b =
// ':x' OR c = :p1" gives just "P1".
QStringList statementParameters(const QString& s) {
    QStringList out;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        // A colon counts only when a letter or underscore follows, so a lone colon or one before a
        // digit is passed over.
        if (c != QLatin1Char(':') || i + 1 >= s.size() ||
            !(s.at(i + 1).isLetter() || s.at(i + 1) == QLatin1Char('_')))
            continue;
        int j = i + 1;
        while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
            ++j;
        const QString name = s.mid(i + 1, j - i - 1);
        if (!out.contains(name, Qt::CaseInsensitive))
            out.append(name);
        // Resumes after the name; the loop's ++i lands on the first character behind it.
        i = j - 1;
    }
    return out;
}

// Turns the first row of the result into variables named prefix plus field name. An empty result
// still succeeds and adds nothing. Only a failure to open the statement returns false, with the
// reason in *error when given.
bool variablesFromStatement(const QSqlDatabase& db, const QString& statement, const Params& params,
                            Variables* out, const QString& prefix, QString* error) {
    QString err;
    std::unique_ptr<SqlRowSource> rows = SqlRowSource::open(db, statement, params, &err);
    if (!rows) {
        if (error)
            *error = err;
        return false;
    }
    if (rows->next()) {
        const QStringList names = rows->fieldNames();
        for (int i = 0; i < names.size(); ++i)
            out->append({prefix + names[i], rows->value(i)});
    }
    return true;
}

ReportControl::ReportControl(QString projectFolder, QList<QSqlDatabase> connections, ReportFrontend& frontend)
    : m_folder(std::move(projectFolder)), m_connections(std::move(connections)), m_frontend(frontend) {}

// Fails when the connection index is out of range or that connection is closed. A non-empty sort
// is merged into the statement by withOrderBy, and a sort it cannot use fails the query rather
// than being ignored.
Outcome ReportControl::openQuery(const QuerySpec& q, std::unique_ptr<SqlRowSource>* out) const {
    if (q.connection < 0 || q.connection >= m_connections.size() || !m_connections[q.connection].isOpen())
        return Outcome::failure(
            Result::Error, text(Text::QueryFailed).arg(settings::message(msgkey::ReportKeineVerbindung)));
    QString statement = q.statement;
    if (!q.sort.trimmed().isEmpty() && !withOrderBy(q.statement, q.sort, &statement))
        return Outcome::failure(
            Result::Error,
            text(Text::QueryFailed).arg(settings::message(msgkey::ReportUngueltigeSortierung).arg(q.sort)));
    QString error;
    std::unique_ptr<SqlRowSource> rows =
        SqlRowSource::open(m_connections[q.connection], statement, q.params, &error);
    if (!rows)
        return Outcome::failure(Result::Error, text(Text::QueryFailed).arg(error));
    // When the source cannot tell its row count, a separate count query supplies it for the
    // progress. With a filter that count would include rows the filter later drops, so it stays
    // unknown.
    if (rows->rowCount() < 0 && q.filter.isEmpty())
        rows->setRowCount(countRows(m_connections[q.connection], statement, q.params));
    *out = std::move(rows);
    return Outcome::success();
}

// Always succeeds. When no project file exists, the designer gets the path the file would have in
// the project folder.
Outcome ReportControl::openDesigner(const QString& project, const QString& title, const DesignData& data) {
    QString path = findProjectFile(m_folder, project);
    if (path.isEmpty()) // the designer starts a new project under that name
        path = QDir(m_folder).absoluteFilePath(project);
    m_frontend.design(path, title, data);
    return Outcome::success();
}

// The query is opened before the designer check so the designer can receive field names and sample
// rows. If the query fails, the designer still opens, just without them.
Outcome ReportControl::run(const PrintJobSpec& spec) {
    std::unique_ptr<SqlRowSource> query;
    Outcome o = openQuery(spec.data, &query);
    if (spec.designer) {
        DesignData data;
        data.type = spec.type;
        data.variables = m_common + spec.extras.variables;
        if (o.ok()) {
            data.fields = query->fieldNames();
            data.sampleRows = sampleRows(*query, sampleRowCount);
        }
        return openDesigner(spec.project, spec.title, data);
    }
    if (!o.ok()) {
        m_frontend.error(o.message);
        return o;
    }
    // A query failure is reported before the project is loaded, so it is shown even when the
    // project is fine.
    Project project;
    o = loadProject(m_folder, spec.project, &project);
    if (!o.ok()) {
        m_frontend.error(o.message);
        return o;
    }
    std::unique_ptr<RowSource> filtered;
    RowSource* rows = query.get();
    // A filter is an expression compiled here and applied row by row on top of the query. A filter
    // that does not compile ends the job with the compiler's message.
    if (!spec.data.filter.trimmed().isEmpty()) {
        Expression filter;
        QString error;
        if (!filter.compile(spec.data.filter, &error)) {
            o = Outcome::failure(Result::Error, text(Text::QueryFailed).arg(error));
            m_frontend.error(o.message);
            return o;
        }
        filtered = std::make_unique<FilteredRowSource>(*query, filter);
        rows = filtered.get();
    }
    o = output(project, spec, *rows);
    // A cancelled job is returned as such but not shown as an error.
    if (!o.ok() && o.result != Result::Cancelled)
        m_frontend.error(o.message);
    return o;
}

Outcome ReportControl::output(const Project& project, const PrintJobSpec& spec, RowSource& rows) {
    // The common variables come first, then the job's own, and withVariables defines both before
    // each page.
    const Variables fixed = m_common + spec.extras.variables;
    JobHooks hooks = withVariables(spec.extras.hooks, fixed);
    hooks.rowsAsVariables = hooks.rowsAsVariables || spec.extras.rowsAsVariables;
    // Captured by reference and set only on the printer path below, so printer progress shows the
    // printer's name while preview progress shows an empty text.
    QString progressText;
    hooks.progress = [this, &progressText](int percent) {
        return m_frontend.progress(percent, progressText);
    };

    LayoutOptions options;
    options.title = spec.title;
    options.copies = spec.extras.copies;
    options.fieldNames = fieldNamesOf(rows);

    const bool preview = spec.target == Target::Preview;
    QString title = spec.extras.progressTitle;
    if (title.isEmpty())
        title = text(preview ? Text::PrintingPreview : Text::Printing);

    // PDF output goes through the PDF exporter instead of the layouter. The target path is split
    // into folder and file name: "/tmp/out/list.pdf" gives "/tmp/out" and "list.pdf".
    if (spec.target == Target::Pdf) {
        const QFileInfo info(spec.extras.pdfPath);
        ExportRequest req;
        req.exporter = QStringLiteral("PDF");
        req.project = &project;
        req.rows = &rows;
        req.options = {{QStringLiteral("Export.Path"), info.absolutePath()},
                       {QStringLiteral("Export.File"), info.fileName()}};
        req.hooks = hooks;
        req.title = spec.title;
        req.copies = spec.extras.copies;
        m_frontend.beginProgress(title);
        Outcome o = exportRows(req);
        m_frontend.endProgress();
        if (o.result == Result::Cancelled)
            o.message = text(Text::PrintAborted);
        return o;
    }

    // lays the rows out into a sink with the progress box, and tells what went wrong
    auto layOut = [&](LayoutSink& sink) -> Outcome {
        Layouter layouter(project, sink, options);
        QString message;
        m_frontend.beginProgress(title);
        const Result r = runRows(layouter, rows, hooks, &message);
        // end runs even after a failed or cancelled row run so the sink is finished. The row
        // result then decides the message; an error from end is reported only after a clean run,
        // with the layouter's text taking precedence over the sink's.
        const Result e = layouter.end();
        m_frontend.endProgress();
        if (r == Result::Cancelled)
            return Outcome::failure(r, text(Text::PrintAborted));
        if (r != Result::Ok)
            return Outcome::failure(r, message);
        if (e != Result::Ok)
            return Outcome::failure(e, layouter.error().isEmpty() ? sink.error() : layouter.error());
        return Outcome::success();
    };

    // Pages collect in memory and reach the frontend only when the layout succeeded.
    if (preview) {
        MemoryPageSink sink;
        const Outcome o = layOut(sink);
        if (o.ok())
            m_frontend.preview(sink.pages(), spec.title);
        return o;
    }

    QPrinter* printer = m_frontend.printer();
    if (!printer)
        return Outcome::failure(Result::NoPrinter, text(Text::NoPrinter));
    // The printer gets the project's page size and the title before the options dialog.
    // setFromTo(0, 0) resets the page range, so the sink below gets only a range chosen in the
    // dialog.
    setDevicePage(printer, project.pageSize());
    printer->setDocName(spec.title);
    printer->setFromTo(0, 0);
    // The job's own choice overrides the control's default. Declining the dialog ends the job as
    // cancelled.
    if (spec.printOptions.value_or(m_printOptions) &&
        !m_frontend.printOptions(*printer, text(Text::PrintOptionsTitle)))
        return Outcome::failure(Result::Cancelled, text(Text::PrintAborted));
    progressText = text(Text::PrintingOn) + printer->printerName();
    PaintDeviceSink sink(printer, printer->fromPage(), printer->toPage());
    return layOut(sink);
}

// ProjektTyp 2 makes a label, 1 a card and any other value a list. DruckOderVorschau 1 prints and
// any other value previews. A non-empty extras.pdfPath overrides both and writes a PDF.
Outcome ReportControl::DruckenEinfach(const QString& DruckName, const QString& Report, int Con,
                                      const QString& Filter, bool DruckOptionen, bool P_Designer,
                                      const QString& SortFelder, const Params& P_Params,
                                      const QString& statement, int DruckOderVorschau, int ProjektTyp,
                                      const JobExtras& extras) {
    PrintJobSpec spec;
    spec.title = DruckName;
    spec.project = Report;
    spec.type = ProjektTyp == 2   ? ProjectType::Label
                : ProjektTyp == 1 ? ProjectType::Card
                                  : ProjectType::List;
    spec.data = {Con, statement, P_Params, SortFelder, Filter};
    spec.target = DruckOderVorschau == 1 ? Target::Printer : Target::Preview;
    spec.printOptions = DruckOptionen;
    spec.designer = P_Designer;
    spec.extras = extras;
    if (!extras.pdfPath.isEmpty())
        spec.target = Target::Pdf;
    return run(spec);
}

// Each statement parameter takes its value from the record field of the same name, and a parameter
// without a matching field gets a null value. Example: ":ARTNR" with a record holding ARTNR = 17
// gives ARTNR = 17.
Params paramsFromRecord(const QString& statement, const QSqlRecord& record) {
    Params params;
    for (const QString& name : statementParameters(statement)) {
        const int index = record.indexOf(name);
        params.append({name, index >= 0 ? record.value(index) : QVariant()});
    }
    return params;
}

Outcome ReportControl::DruckenEinfachMitDataSource(const QString& DruckName, const QString& Report, int Con,
                                                   const QString& Filter, bool DruckOptionen, bool P_Designer,
                                                   const QString& SortFelder, const QString& statement,
                                                   const QSqlRecord& P_DataSource, int DruckOderVorschau,
                                                   int ProjektTyp, const JobExtras& extras) {
    return DruckenEinfach(DruckName, Report, Con, Filter, DruckOptionen, P_Designer, SortFelder,
                          paramsFromRecord(statement, P_DataSource), statement, DruckOderVorschau, ProjektTyp,
                          extras);
}

// The master is a top-level table and the detail is its sub-table, linked through linkColumns. The
// detail's last field joins masterId, "2" and detailId: "KOPF" and "POS" give "KOPF2POS".
MultiTableSpec masterDetail(const QString& title, const QString& project, const QuerySpec& master,
                            const QString& detailId, const QString& detailCaption, const QuerySpec& detail,
                            const QStringList& linkColumns, const QString& masterId,
                            const QString& masterCaption) {
    MultiTableSpec spec;
    spec.title = title;
    spec.project = project;
    spec.tables.append({masterId, masterCaption, master, {}, {}, {}});
    spec.tables.append(
        {detailId, detailCaption, detail, masterId, linkColumns, masterId + QStringLiteral("2") + detailId});
    return spec;
}

// Only the target is set here; the spec's other fields, including designer and extras, pass
// through unchanged.
Outcome ReportControl::DruckenMasterDetailReport(bool bPreview, const MultiTableSpec& spec) {
    MultiTableSpec s = spec;
    s.target = bPreview ? Target::Preview : Target::Printer;
    return runTables(s);
}

// Works in stages: open every table, resolve the link columns, then either feed the designer or
// lay the tables out in the order the layouter asks for them. Each setup failure shows the same
// init message.
Outcome ReportControl::runTables(const MultiTableSpec& spec) {
    const Outcome initFailed = Outcome::failure(Result::Error, text(Text::InitFailed));
    // open every table: the top-level queries now, the sub-tables prepared for their parents' rows
    struct Opened {
        const TableSource* source = nullptr;
        std::unique_ptr<SqlRowSource> top;
        std::unique_ptr<PreparedRowSource> sub;
        QList<int> links;
        // Only one of top and sub is set for a table, so rows() returns whichever was opened.
        RowSource* rows() const { return top ? static_cast<RowSource*>(top.get()) : sub.get(); }
    };
    std::vector<Opened> opened;
    QString error;
    for (const TableSource& t : spec.tables) {
        Opened o;
        o.source = &t;
        if (t.parent.isEmpty()) {
            if (!openQuery(t.query, &o.top).ok()) {
                m_frontend.inform(initFailed.message);
                return initFailed;
            }
        } else {
            o.sub = std::make_unique<PreparedRowSource>();
            // A sub-table is only prepared here. It runs later once per parent row, with that
            // row's link values.
            if (!o.sub->prepare(m_connections.value(t.query.connection), t.query.statement, &error)) {
                m_frontend.inform(initFailed.message);
                return initFailed;
            }
        }
        opened.push_back(std::move(o));
    }
    auto find = [&](const QString& id) -> Opened* {
        for (Opened& o : opened)
            if (o.source->id.compare(id, Qt::CaseInsensitive) == 0)
                return &o;
        return nullptr;
    };
    // Each link column becomes a column index in the parent's top query, so linkValues can read
    // the parent's current row by index. An unknown column fails the whole job.
    for (Opened& o : opened) {
        if (o.source->parent.isEmpty())
            continue;
        Opened* parent = find(o.source->parent);
        if (!parent || !parent->top) { // parents are top-level tables here
            m_frontend.inform(initFailed.message);
            return initFailed;
        }
        for (const QString& column : o.source->linkColumns) {
            o.links.append(parent->top->indexOf(column));
            if (o.links.last() < 0) {
                m_frontend.inform(initFailed.message);
                return initFailed;
            }
        }
    }
    // Reads whatever row the parent source stands on, so it must be called while the parent is on
    // the row whose sub-table is wanted.
    auto linkValues = [&](const Opened& o) {
        QVariantList values;
        const Opened* parent = find(o.source->parent);
        for (int i : o.links)
            values.append(parent->rows()->value(i));
        return values;
    };
    // The designer and the printed report see the same fixed variables, including Testvariable.
    const Variables fixed = m_common + spec.extras.variables +
                            Variables{{QStringLiteral("Testvariable"), QStringLiteral("0123456789")}};

    if (spec.designer) {
        DesignData data;
        data.variables = fixed;
        for (Opened& o : opened) {
            if (o.top) {
                // Fields are qualified by table id and stored under the upper-cased id as well as
                // in one combined list.
                const QStringList names = prefixed(o.top->fieldNames(), o.source->id + QLatin1Char('.'));
                data.tableFields.insert(o.source->id.toUpper(), names);
                data.fields += names;
                sampleRows(*o.top, 1); // the first row gives the sub-tables their parameters
            }
        }
        for (Opened& o : opened) {
            // A sub-table whose query fails here is simply left out of the field lists.
            if (o.sub && o.sub->exec(linkValues(o), &error)) {
                const QStringList names = prefixed(o.sub->fieldNames(), o.source->id + QLatin1Char('.'));
                data.tableFields.insert(o.source->id.toUpper(), names);
                data.fields += names;
            }
        }
        return openDesigner(spec.project, spec.title, data);
    }

    Project project;
    if (Outcome o = loadProject(m_folder, spec.project, &project); !o.ok()) {
        m_frontend.error(text(Text::StartFailed) + QLatin1Char('\n') + o.message);
        return o;
    }
    // With the printer target the printer is set up as in output. Declining the options dialog
    // cancels before anything is laid out.
    QPrinter* printer = nullptr;
    if (spec.target == Target::Printer) {
        printer = m_frontend.printer();
        if (!printer) {
            m_frontend.error(text(Text::NoPrinter));
            return Outcome::failure(Result::NoPrinter, text(Text::NoPrinter));
        }
        setDevicePage(printer, project.pageSize());
        printer->setDocName(spec.title);
        printer->setFromTo(0, 0);
        if (m_printOptions && !m_frontend.printOptions(*printer, text(Text::PrintOptionsTitle)))
            return Outcome::failure(Result::Cancelled, text(Text::PrintAborted));
    }
    std::unique_ptr<LayoutSink> sink;
    MemoryPageSink* pages = nullptr;
    // Writes through QSaveFile, so the PDF file appears only on commit, and a cancelled or failed
    // job leaves no partial file. The path is used only when the target is Pdf.
    QSaveFile pdfFile(spec.extras.pdfPath);
    std::unique_ptr<QPdfWriter> pdf;
    if (printer) {
        sink = std::make_unique<PaintDeviceSink>(printer, printer->fromPage(), printer->toPage());
    } else if (spec.target == Target::Pdf) {
        if (!pdfFile.open(QIODevice::WriteOnly)) {
            const Outcome o = Outcome::failure(
                Result::WriteFailed, text(Text::WriteFailed).arg(spec.extras.pdfPath, pdfFile.errorString()));
            m_frontend.error(o.message);
            return o;
        }
        pdf = std::make_unique<QPdfWriter>(&pdfFile);
        pdf->setResolution(1200);
        pdf->setCreator(QStringLiteral("TOLVEX Lager 2"));
        pdf->setTitle(spec.title);
        sink = std::make_unique<PaintDeviceSink>(pdf.get());
    } else {
        // Any target other than Printer or Pdf collects the pages in memory for the preview.
        auto memory = std::make_unique<MemoryPageSink>();
        pages = memory.get();
        sink = std::move(memory);
    }
    LayoutOptions options;
    options.title = spec.title;
    // The layouter learns the qualified field names of each top-level table under its upper-cased
    // id; sub-table fields are not listed.
    for (const Opened& o : opened)
        if (o.top)
            options.fieldNames.insert(o.source->id.toUpper(),
                                      prefixed(o.top->fieldNames(), o.source->id + QLatin1Char('.')));
    Layouter layouter(project, *sink, options);

    JobHooks hooks = withVariables(spec.extras.hooks, fixed);
    // Defines the fixed variables in the layouter's scope once before any row is read.
    // withVariables guarantees this hook is set.
    hooks.pageVariables(layouter.scope());

    m_frontend.beginProgress(
        text(spec.target == Target::Printer ? Text::PrintingReport : Text::PrintingReportPreview));
    QString failure;
    // Prints every row of one table, defining that row's fields with the "id." prefix before
    // printRecord. A TableChange result means the layouter wants a sub-table, which runs with this
    // row's link values and is walked recursively before printEnd returns to this table.
    std::function<Result(Opened&, bool)> walk = [&](Opened& table, bool top) -> Result {
        RowSource& rows = *table.rows();
        const QString prefix = table.source->id + QLatin1Char('.');
        const int total = rows.rowCount();
        int done = 0;
        while (rows.next()) {
            rows.defineFields(layouter.scope(), prefix);
            if (hooks.lineFields)
                hooks.lineFields(layouter.scope(), rows);
            Result r = printRecord(layouter, hooks);
            while (r == Result::TableChange) { // the sub-tables of this row, one after the other
                Opened* sub = find(layouter.currentTable());
                // A requested table that is not a prepared child of this table is not read, but
                // printEnd is still called so the layouter moves on.
                if (sub && sub->sub &&
                    sub->source->parent.compare(table.source->id, Qt::CaseInsensitive) == 0) {
                    if (!sub->sub->exec(linkValues(*sub), &error)) {
                        failure = text(Text::QueryFailed).arg(error);
                        return Result::Error;
                    }
                    if (const Result s = walk(*sub, false); s != Result::Ok)
                        return s;
                }
                r = printEnd(layouter, hooks);
            }
            if (r != Result::Ok)
                return r;
            // Progress counts top-level rows only. Example: 3 of 8 rows gives 3*100/8 = 37
            // percent, and an unknown or zero total sends -1. Cancelling in the progress box stops
            // the job.
            if (top) {
                ++done;
                if (!m_frontend.progress(total > 0 ? qMin(100, done * 100 / total) : -1,
                                         text(Text::PrintingReport)))
                    return Result::Cancelled;
            }
        }
        // An error left by the source turns an early end of the rows into a failure instead of a
        // short report.
        if (!rows.error().isEmpty()) {
            failure = text(Text::QueryFailed).arg(rows.error());
            return Result::Error;
        }
        return Result::Ok;
    };

    Result r = Result::Ok;
    // The layouter names the table to print next. The static table prints without reading rows,
    // and unknown or sub-table names are skipped. printEnd returns TableChange while another table
    // follows; any other result ends the loop.
    for (;;) {
        const QString id = layouter.currentTable();
        if (id == staticTableName()) {
            r = printRecord(layouter, hooks); // the static contents: nothing is read
        } else if (Opened* table = find(id); table && table->top) {
            r = walk(*table, true);
        }
        if (r != Result::Ok)
            break;
        r = printEnd(layouter, hooks);
        if (r != Result::TableChange)
            break;
        r = Result::Ok;
    }
    // end is called whatever the loop returned, before the result is examined.
    const Result e = layouter.end();
    m_frontend.endProgress();
    if (r == Result::Cancelled) {
        if (pdf)
            pdfFile.cancelWriting();
        m_frontend.inform(text(Text::PrintAborted));
        return Outcome::failure(r, text(Text::PrintAborted));
    }
    // The message is the walk's own text when set, otherwise the layouter's error followed by the
    // sink's.
    if (r != Result::Ok || e != Result::Ok) {
        if (pdf)
            pdfFile.cancelWriting();
        const Outcome o = Outcome::failure(r != Result::Ok ? r : e,
                                           failure.isEmpty() ? layouter.error() + sink->error() : failure);
        m_frontend.error(o.message);
        return o;
    }
    // The PDF writer is released before commit so it has finished with the file. A failed commit
    // reports a write failure even though the layout succeeded.
    if (pdf) {
        pdf.reset();
        if (!pdfFile.commit()) {
            const Outcome o = Outcome::failure(
                Result::WriteFailed, text(Text::WriteFailed).arg(spec.extras.pdfPath, pdfFile.errorString()));
            m_frontend.error(o.message);
            return o;
        }
    }
    if (pages)
        m_frontend.preview(pages->pages(), spec.title);
    return Outcome::success();
}

// Packs the arguments into a SerialListJob; bPreview chooses the preview, otherwise the printer.
Outcome ReportControl::Report_Liste_Drucken(int WelcheDaten, const QString& Dateiname, RowSource& rows,
                                            int nRecsRemaining, bool bPreview, const QString& article,
                                            const QDate& date, const QString& time, const JobExtras& extras) {
    SerialListJob job;
    job.which = WelcheDaten;
    job.project = Dateiname;
    job.rows = &rows;
    job.rowsRemaining = nRecsRemaining;
    job.article = article;
    job.date = date;
    job.time = time;
    job.target = bPreview ? Target::Preview : Target::Printer;
    job.extras = extras;
    return run(job);
}

// Loads the project first, showing one text for a bad project and another for any other load
// failure. Then the first row of the serial list statement on connection 0 becomes unprefixed
// variables for every page before the caller's rows are laid out.
Outcome ReportControl::run(const SerialListJob& job) {
    Project project;
    if (Outcome o = loadProject(m_folder, job.project, &project); !o.ok()) {
        m_frontend.error(text(o.result == Result::BadProject ? Text::BadReport : Text::PrintFailed));
        return o;
    }
    // Any target other than Printer counts as preview for the progress title.
    const bool preview = job.target != Target::Printer;
    PrintJobSpec spec;
    spec.title = job.project;
    spec.project = job.project;
    spec.target = job.target;
    spec.printOptions = m_printOptions;
    spec.extras = job.extras;
    spec.extras.progressTitle = text(preview ? Text::PrintingPreview : Text::Printing);
    QString error;
    // The values for P1, P2 and P3 of serialListStatement; the date is bound as a date-time at
    // midnight.
    const Params params = {{QStringLiteral("P1"), job.article},
                           {QStringLiteral("P2"), QDateTime(job.date, QTime(0, 0))},
                           {QStringLiteral("P3"), job.time}};
    if (!variablesFromStatement(m_connections.value(0), serialListStatement(job.which), params,
                                &spec.extras.variables, {}, &error)) {
        m_frontend.error(text(Text::PrintFailed) + QLatin1Char('\n') + error);
        return Outcome::failure(Result::Error, error);
    }
    if (!job.rows) {
        m_frontend.error(text(Text::PrintFailed));
        return Outcome::failure(Result::Error, text(Text::PrintFailed));
    }
    // the caller knows how many rows follow: progress per row
    RowCountHint counted(*job.rows, job.rowsRemaining);
    Outcome o = output(project, spec, counted);
    // A footer that does not fit gets its own message without details, and a cancelled job is
    // returned without being shown.
    if (o.result == Result::FooterTooLarge)
        m_frontend.error(text(Text::FooterTooLarge));
    else if (!o.ok() && o.result != Result::Cancelled)
        m_frontend.error(text(Text::PrintFailed) + QLatin1Char('\n') + o.message);
    return o;
}

} // namespace tolvex::reports
