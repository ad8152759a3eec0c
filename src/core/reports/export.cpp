/*
 * Writes report rows into export files and saves preview pages as PDF. exportRows checks the
 * request and the target path, then lays the rows out through a sink for the format. XLS goes into
 * a temporary file that is renamed over the target; every other format goes into a QSaveFile that
 * is committed only on success, so a failed export leaves an earlier file untouched. layoutInto
 * drives the Layouter for every format, and afterwards the written file may be handed to the
 * request's opener.
 */
#include "export.h"

#include "exportsinks.h"
#include "painter.h"
#include "settings/messages.h"
#include "texts.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>

namespace tolvex::reports {

namespace {

struct FormatName {
    ExportFormat format;
    const char* name;
};

// Lookup table for exportFormatFromName and exportFormatName; each format has exactly one name.
constexpr FormatName formatNames[] = {
    {ExportFormat::Pdf, "PDF"},     {ExportFormat::Xls, "XLS"}, {ExportFormat::Html, "HTML"},
    {ExportFormat::Mhtml, "MHTML"}, {ExportFormat::Rtf, "RTF"}, {ExportFormat::Txt, "TXT"},
    {ExportFormat::Xml, "XML"},
};

Outcome writeFailed(const QString& path, const QString& why) {
    return Outcome::failure(Result::WriteFailed, text(Text::WriteFailed).arg(path, why));
}

// Lays out all rows into the sink; flow is false only for PDF, which is paged. end() runs even
// after a failed or cancelled row pass so that layouter and sink finish. A row failure is reported
// ahead of an end failure, and the end message comes from the layouter, or from the sink when the
// layouter has none.
Outcome layoutInto(const ExportRequest& req, LayoutSink& sink, bool flow) {
    LayoutOptions lo;
    lo.title = req.title;
    lo.flow = flow;
    lo.fieldNames = fieldNamesOf(*req.rows);
    lo.copies = req.copies;
    Layouter layouter(*req.project, sink, lo);
    QString message;
    const Result r = runRows(layouter, *req.rows, req.hooks, &message);
    const Result e = layouter.end();
    if (r != Result::Ok)
        return Outcome::failure(r, r == Result::Cancelled ? text(Text::ExportCancelled) : message);
    if (e != Result::Ok)
        return Outcome::failure(e, layouter.error().isEmpty() ? sink.error() : layouter.error());
    return Outcome::success();
}

} // namespace

// The name is trimmed and case is ignored, so " xls" gives ExportFormat::Xls. An unknown name
// leaves *out untouched and returns false.
bool exportFormatFromName(const QString& name, ExportFormat* out) {
    for (const FormatName& f : formatNames) {
        if (name.trimmed().compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) {
            *out = f.format;
            return true;
        }
    }
    return false;
}

QString exportFormatName(ExportFormat format) {
    for (const FormatName& f : formatNames)
        if (f.format == format)
            return QLatin1String(f.name);
    return {};
}

// An empty "Export.File" yields an empty path, which exportRows reports as no file name. An empty
// folder resolves against the current directory. Example: Path "/tmp/" and File "a.csv" give
// "/tmp/a.csv".
QString exportFilePath(const ExportOptions& options) {
    const QString folder = options.value(QStringLiteral("Export.Path"));
    const QString file = options.value(QStringLiteral("Export.File"));
    if (file.isEmpty())
        return {};
    if (folder.isEmpty())
        return QDir::current().absoluteFilePath(file);
    return QDir(folder).absoluteFilePath(file);
}

Outcome savePagesAsPdf(const QList<Page>& pages, const QString& path, const QString& title) {
    const QFileInfo info(path);
    // The folder is checked first so that a missing folder gets its own message rather than the
    // save file's open error.
    if (!QFileInfo(info.absolutePath()).isDir())
        return Outcome::failure(Result::WriteFailed,
                                text(Text::FolderMissing).arg(QDir::toNativeSeparators(info.absolutePath())));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailed(path, file.errorString());
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(1200);
        pdf.setCreator(QStringLiteral("TOLVEX Lager 2"));
        pdf.setTitle(title);
        if (!paintPages(&pdf, pages)) {
            file.cancelWriting();
            return writeFailed(path, settings::message(msgkey::ReportSeitenNichtGezeichnet));
        }
    }
    if (!file.commit())
        return writeFailed(path, file.errorString());
    return Outcome::success();
}

bool isSafeToOpen(const QString& path) {
    const QFileInfo info(path);
    // Symbolic links are refused even when they point at a regular file.
    if (!info.exists() || !info.isFile() || info.isSymLink())
        return false;
    if (info.isExecutable())
        return false;
    return info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) != 0;
}

Outcome exportRows(const ExportRequest& req, QString* writtenPath) {
    ExportFormat format;
    if (!exportFormatFromName(req.exporter, &format))
        return Outcome::failure(Result::Error, text(Text::UnknownExporter).arg(req.exporter));
    // A request without project or rows is refused before any file is touched.
    if (!req.project || !req.rows)
        return Outcome::failure(Result::Error, text(Text::NoFileName));
    const QString path = exportFilePath(req.options);
    if (path.isEmpty())
        return Outcome::failure(Result::WriteFailed, text(Text::NoFileName));
    const QFileInfo info(path);
    if (!QFileInfo(info.absolutePath()).isDir())
        return Outcome::failure(Result::WriteFailed,
                                text(Text::FolderMissing).arg(QDir::toNativeSeparators(info.absolutePath())));
    // A path that names an existing folder is refused here, before any temporary file is created.
    if (info.isDir())
        return writeFailed(path, settings::message(msgkey::ReportOrdnerStattDatei));

    Outcome outcome;
    if (format == ExportFormat::Xls) {
        // libxlsxwriter writes a file of its own: a temporary one beside the target,
        // renamed over it once complete
        QTemporaryFile tmp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                           QStringLiteral(".XXXXXX"));
        tmp.setAutoRemove(true);
        if (!tmp.open())
            return writeFailed(path, tmp.errorString());
        // The file is closed at once: only its unique name is needed, because the xlsx sink opens
        // the file by name itself.
        tmp.close();
        std::unique_ptr<LayoutSink> sink = detail::makeXlsxSink(tmp.fileName(), req.options);
        outcome = layoutInto(req, *sink, true);
        // The sink can hold an error even when the layout succeeded, so that error is checked
        // separately.
        if (outcome.ok() && !sink->error().isEmpty())
            outcome = writeFailed(path, sink->error());
        // WriteFailed messages that do not name the target are wrapped again, so the user always
        // sees which file failed.
        if (outcome.result == Result::WriteFailed && !outcome.message.contains(path))
            outcome = writeFailed(path, outcome.message);
        if (outcome.ok()) {
            const QByteArray from = QFile::encodeName(tmp.fileName());
            const QByteArray to = QFile::encodeName(path);
            // On POSIX, std::rename replaces an existing target in one step.
            if (std::rename(from.constData(), to.constData()) != 0)
                return writeFailed(path, QString::fromLocal8Bit(strerror(errno)));
            // The file now lives under the target's name, so the temporary object must no longer
            // remove it.
            tmp.setAutoRemove(false);
            // QTemporaryFile creates owner-only files; the finished export gets read and write for
            // the owner and read for group and others.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        if (!outcome.ok())
            return outcome;
    } else {
        // QSaveFile writes to a temporary file and replaces the target only on commit.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return writeFailed(path, file.errorString());
        if (format == ExportFormat::Pdf) {
            QPdfWriter pdf(&file);
            pdf.setResolution(1200);
            pdf.setCreator(QStringLiteral("TOLVEX Lager 2"));
            // An empty request title falls back to the project's title.
            pdf.setTitle(req.title.isEmpty() ? req.project->title : req.title);
            PaintDeviceSink sink(&pdf);
            outcome = layoutInto(req, sink, false);
        } else {
            std::unique_ptr<LayoutSink> sink;
            switch (format) {
            case ExportFormat::Html:
                sink = detail::makeHtmlSink(&file, req.title, false);
                break;
            case ExportFormat::Mhtml:
                sink = detail::makeHtmlSink(&file, req.title, true);
                break;
            case ExportFormat::Rtf:
                sink = detail::makeRtfSink(&file);
                break;
            case ExportFormat::Txt:
                sink = detail::makeTextSink(&file, req.options);
                break;
            case ExportFormat::Xml:
                sink = detail::makeXmlSink(&file, req.title);
                break;
            default:
                break;
            }
            outcome = layoutInto(req, *sink, true);
        }
        if (!outcome.ok()) {
            // cancelWriting discards the partial output, and the existing file of that name stays
            // as it was.
            file.cancelWriting();
            return outcome;
        }
        if (!file.commit())
            return writeFailed(path, file.errorString());
    }
    if (writtenPath)
        *writtenPath = path;
    // The file is opened only after a successful write, only when "Export.ShowResult" is "1" after
    // trimming, an opener is present and the file passes isSafeToOpen. The opener's result is not
    // checked.
    if (req.options.value(QStringLiteral("Export.ShowResult")).trimmed() == QLatin1String("1") &&
        req.opener && isSafeToOpen(path))
        req.opener->open(path);
    return Outcome::success();
}

} // namespace tolvex::reports
