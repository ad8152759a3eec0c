// Export of synthetic article rows to every format, and a 2,000-page list into a PDF.
// Each measurement runs in a process of its own so that its peak memory (VmHWM) is its own.
// Printed: time, time per row, peak memory above the idle process, and the ratios that
// matter: time for 100,000 rows / time for 25,000 rows (linear: 4) and the memory growth
// between the two (streaming: about 0); the text export against writing the same rows
// directly with QFile.
//
// With TOLVEX_BENCH_DATEN (an installation filled by demo-gross, see bench/README.md) also
// the real articles of that database through the export window's path (exportData with the
// statement of "Artikel-Stammdaten") for TXT, XLS and PDF, against reading the same statement
// directly (every value of every row); RESULT lines with the medians and the ratio.
//
//   bench_reports                 all measurements (needs TOLVEX_SOURCE_DIR or ./reports)
//   bench_reports FORMAT ROWS     one export (used by the above)
//   bench_reports --nur-datenbank only the pass over the database's articles
//   bench_reports DB FORMAT       one export of the database's articles (BARE: read only)
#include "app/session.h"
#include "app/startconfig.h"
#include "reports/catalogue.h"
#include "reports/export.h"
#include "reports/steuerung.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tolvex::reports;

namespace {

long peakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

const QStringList columns = {QStringLiteral("ARTIKELNUMMER"),
                             QStringLiteral("ARTIKELBEZEICHNUNG1"),
                             QStringLiteral("ARTIKELBEZEICHNUNG2"),
                             QStringLiteral("GRUPPE"),
                             QStringLiteral("MENGENEINHEIT"),
                             QStringLiteral("LAGERBESTAND"),
                             QStringLiteral("MINDESTBESTAND"),
                             QStringLiteral("EK_EURO"),
                             QStringLiteral("VK_EURO"),
                             QStringLiteral("LETZTER_WE")};

bool makeRow(qint64 i, QVariantList* row) {
    static const char* groups[] = {"Schrauben", "Werkzeug", "Elektro", "Verpackung", "Farben"};
    *row = {QStringLiteral("A-%1").arg(100000 + i),
            QStringLiteral("Sechskantschraube M%1x%2 Größe").arg(i % 20).arg(i % 97),
            QStringLiteral("DIN 933, verzinkt, Los %1").arg(i % 1000),
            QString::fromLatin1(groups[i % 5]),
            QStringLiteral("Stück"),
            double(i % 5000) + 0.25,
            double(i % 50),
            1.0 + (i % 300) / 7.0,
            2.0 + (i % 300) / 5.0,
            QDateTime(QDate(2020, 1, 1).addDays(i % 1500), QTime(0, 0))};
    return true;
}

QString reportsFolder() {
    const QString env = qEnvironmentVariable("TOLVEX_SOURCE_DIR");
    return env.isEmpty() ? projectFolderOf(QDir::currentPath()) : env + QStringLiteral("/reports");
}

// One export in this process: prints "seconds peakKb pages".
int runOne(const QString& format, qint64 rows) {
    QTemporaryDir dir;
    const long idle = peakKb();
    Project project;
    const bool list = format == QLatin1String("LIST");
    const QString name =
        list ? QStringLiteral("ART_UEBN.lst") : exportProject(QStringLiteral("ExportStammLis.lst"), format);
    if (!loadProject(reportsFolder(), name, &project).ok()) {
        std::fprintf(stderr, "Projekt %s fehlt\n", qPrintable(name));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    const std::clock_t cpu = std::clock();
    if (format == QLatin1String("DIRECT")) { // the same rows written directly as text
        QFile f(dir.filePath(QStringLiteral("direct.csv")));
        f.open(QIODevice::WriteOnly);
        GeneratedRowSource src(columns, rows, makeRow);
        while (src.next()) {
            QString line;
            for (int c = 0; c < columns.size(); ++c)
                line += QLatin1Char('"') + src.value(c).toString() + QStringLiteral("\";");
            line += QStringLiteral("\r\n");
            f.write(toWindows1252(line));
        }
        f.close();
        std::printf("%.3f %ld 0 %.3f\n", t.elapsed() / 1000.0, peakKb() - idle,
                    double(std::clock() - cpu) / CLOCKS_PER_SEC);
        return 0;
    }
    GeneratedRowSource src(columns, rows, makeRow);
    ExportRequest req;
    req.exporter = list ? QStringLiteral("PDF") : format;
    req.project = &project;
    req.rows = &src;
    req.title = QStringLiteral("Artikel-Stammdaten");
    req.options = {{QStringLiteral("Export.Path"), dir.path()},
                   {QStringLiteral("Export.File"), QStringLiteral("export.out")},
                   {QStringLiteral("XLS.WorksheetName"), QStringLiteral("Artikel-Stammdaten")}};
    const Outcome o = exportRows(req);
    if (!o.ok()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(format), qPrintable(o.message));
        return 1;
    }
    int pages = 0;
    if (list || format == QLatin1String("PDF")) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("export.out"))});
        info.waitForFinished();
        for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
            if (line.startsWith("Pages:"))
                pages = line.mid(6).trimmed().toInt();
    }
    std::printf("%.3f %ld %d %.3f\n", t.elapsed() / 1000.0, peakKb() - idle, pages,
                double(std::clock() - cpu) / CLOCKS_PER_SEC);
    return 0;
}

// One pass over the articles of the installation in TOLVEX_BENCH_DATEN in this process:
// the export of "Artikel-Stammdaten" as the export window does it, or (BARE) the same
// statement read directly. Prints "seconds peakKb rows cpu".
int runDatabase(const QString& format) {
    const long idle = peakKb();
    tolvex::app::StartOptions o;
    o.folders.program = QDir(qEnvironmentVariable("TOLVEX_BENCH_DATEN")).absolutePath();
    o.folders.shared = tolvex::app::sharedDataFolder();
    o.connectionPrefix = QStringLiteral("benchreports");
    o.openCustomerModule = false;
    std::unique_ptr<tolvex::app::Session> session;
    try {
        session = tolvex::app::Session::start(o);
    } catch (const tolvex::app::StartError& e) {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(o.folders.program), qPrintable(e.messageKey),
                     qPrintable(e.detail));
        return 1;
    }
    const QString caption = QStringLiteral("Artikel-Stammdaten");
    const QString statement = defaultListStatement(caption, session->baseArticleQuery());
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    const std::clock_t cpu = std::clock();
    qint64 rows = 0;
    if (format == QLatin1String("BARE")) {
        QSqlQuery q(session->lager().database());
        q.setForwardOnly(true);
        if (!q.exec(statement)) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return 1;
        }
        const int n = q.record().count();
        qint64 touched = 0;
        while (q.next()) {
            ++rows;
            for (int c = 0; c < n; ++c)
                touched += q.value(c).isNull() ? 0 : 1;
        }
        if (touched < 0)
            return 1;
    } else {
        DataExportRequest r;
        r.db = session->lager().database();
        r.statement = statement;
        r.dataCaption = caption;
        r.layoutProject = QStringLiteral("ExportStammLis.lst");
        r.exporter = format;
        r.filePath = dir.filePath(QStringLiteral("export.") + format.toLower());
        r.projectFolder = reportsFolder();
        const DataExportResult result = exportData(r, {}, nullptr);
        if (result.status != DataExportStatus::Done) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(format), qPrintable(result.message));
            return 1;
        }
        QSqlQuery count(session->lager().database());
        if (count.exec(QStringLiteral("SELECT COUNT(*) FROM Stammdaten")) && count.next())
            rows = count.value(0).toLongLong();
    }
    std::printf("%.3f %ld %lld %.3f\n", t.elapsed() / 1000.0, peakKb() - idle, static_cast<long long>(rows),
                double(std::clock() - cpu) / CLOCKS_PER_SEC);
    return 0;
}

struct Measure {
    double seconds = 0; // wall clock
    double cpu = 0;     // processor time of the process (the machine is shared)
    long kb = 0;
    int pages = 0; // pages of a PDF; rows for the database pass
};

Measure runMeasured(const QString& format, qint64 rows, const QString& dbFormat = {}) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {format, dbFormat.isEmpty() ? QString::number(rows) : dbFormat});
    p.waitForFinished(-1);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (p.exitCode() != 0 || parts.size() < 4) {
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
        return {};
    }
    return {parts[0].toDouble(), parts[3].toDouble(), parts[1].toLong(), parts[2].toInt()};
}

double median(QList<double> v) {
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The pass over the database's articles: each export and the bare read in processes of their
// own, `runs` times each; wall-clock medians (the database server's work is not in the
// process's processor time).
void databasePass() {
    const int runs = qEnvironmentVariable("TOLVEX_BENCH_GROESSE") == QLatin1String("gross") ? 3 : 5;
    const QString backend = qEnvironmentVariable("TOLVEX_TEST_BACKEND");
    auto measure = [runs](const QString& format, Measure* last) {
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            *last = runMeasured(QStringLiteral("DB"), 0, format);
            if (last->seconds <= 0)
                return 0.0;
            times << last->seconds;
        }
        return median(times) * 1000;
    };
    Measure bareLast;
    const double bare = measure(QStringLiteral("BARE"), &bareLast);
    std::printf("\nArtikel der Datenbank %s (%d Artikel, Backend %s), Median aus %d Läufen:\n",
                qPrintable(qEnvironmentVariable("TOLVEX_BENCH_DATEN")), bareLast.pages,
                qPrintable(backend.isEmpty() ? QStringLiteral("embedded") : backend), runs);
    std::printf("%-7s %12s %12s %8s %12s\n", "Format", "ms", "ms direkt", "Faktor", "RSS (MB)");
    for (const char* f : {"TXT", "XLS", "PDF"}) {
        Measure last;
        const double ms = measure(QString::fromLatin1(f), &last);
        std::printf("%-7s %12.1f %12.1f %8.2f %12.1f\n", f, ms, bare, bare > 0 ? ms / bare : 0.0,
                    last.kb / 1024.0);
        std::printf("RESULT;reports;Export %s Artikel der Datenbank;%s;%.1f;%.1f;%.2f\n", f,
                    qPrintable(backend), ms, bare, bare > 0 ? ms / bare : 0.0);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == QLatin1String("--nur-datenbank")) {
        databasePass();
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("DB"))
        return runDatabase(args[2]);
    if (args.size() == 3)
        return runOne(args[1], args[2].toLongLong());

    const qint64 small = 25000, large = 100000;
    std::printf(
        "Export synthetischer Artikelzeilen (Projekt ExportStammLis, Tabellenprojekt für XLS/TXT/XML)\n");
    std::printf("Zeiten: Prozessorzeit des Exports (in Klammern die Uhrzeit; die Maschine ist geteilt)\n");
    std::printf("%-7s %16s %18s %10s %14s %13s %10s\n", "Format", "s/25000", "s/100000", "us/Zeile",
                "Zeit 100k/25k", "RSS 25k (MB)", "RSS 100k");
    const Measure direct = runMeasured(QStringLiteral("DIRECT"), large);
    double txt = 0;
    for (const char* f : {"PDF", "XLS", "HTML", "MHTML", "RTF", "TXT", "XML"}) {
        const Measure a = runMeasured(QString::fromLatin1(f), small);
        const Measure b = runMeasured(QString::fromLatin1(f), large);
        if (QLatin1String(f) == QLatin1String("TXT"))
            txt = b.cpu;
        std::printf("%-7s %7.2f (%6.2f) %8.2f (%7.2f) %10.1f %14.2f %13.1f %10.1f\n", f, a.cpu, a.seconds,
                    b.cpu, b.seconds, b.cpu * 1e6 / large, a.cpu > 0 ? b.cpu / a.cpu : 0.0, a.kb / 1024.0,
                    b.kb / 1024.0);
        std::printf("RESULT;reports;Export %s %lld Zeilen;;%.1f;;\n", f, large, b.cpu * 1000);
    }
    std::printf("TXT gegen direktes Schreiben derselben Zeilen mit QFile: %.2f s / %.2f s = %.2f\n", txt,
                direct.cpu, direct.cpu > 0 ? txt / direct.cpu : 0.0);
    std::printf("RESULT;reports;Export TXT gegen QFile %lld Zeilen;;%.1f;%.1f;%.2f\n", large, txt * 1000,
                direct.cpu * 1000, direct.cpu > 0 ? txt / direct.cpu : 0.0);
    // ART_UEBN.lst (A4 quer) fits 31 rows on a page: 62,000 rows make 2,000 pages
    const Measure half = runMeasured(QStringLiteral("LIST"), 31000);
    const Measure full = runMeasured(QStringLiteral("LIST"), 62000);
    std::printf(
        "Liste in PDF: %d Seiten in %.2f s (Uhr %.2f s, %.1f ms/Seite), Spitze %.1f MB; %d Seiten in %.2f s, "
        "Spitze %.1f MB; Zeit %.2f (linear: 2), Speicher %+.1f MB\n",
        full.pages, full.cpu, full.seconds, full.pages ? full.cpu * 1000 / full.pages : 0.0, full.kb / 1024.0,
        half.pages, half.cpu, half.kb / 1024.0, half.cpu > 0 ? full.cpu / half.cpu : 0.0,
        (full.kb - half.kb) / 1024.0);
    if (!qEnvironmentVariableIsEmpty("TOLVEX_BENCH_DATEN"))
        databasePass();
    return 0;
}
