// The report commands of tolvex-cli, run as the program on a demo installation of their own:
// "report" prints a report of the report control into a PDF, "export" writes the data export
// in every format; a wrong project, data choice or format is a usage error (exit code 2), a
// file that cannot be written a failure (exit code 1) that leaves no file behind.
#include "clitool.h"
#include "reports/catalogue.h"
#include "reports/steuerung.h"
#include "settings/messages.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace tolvex;

namespace {

// The text of a PDF as pdftotext reads it; empty when it cannot be read.
QString pdfText(const QString& file) {
    // pdftotext with -layout writes the text to standard output ("-"). A timeout after 60 s or a
    // nonzero exit yields an empty string, so the later contains check fails.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The HTML part of an MHTML file (base64 after its part header).
QString mhtmlHtml(const QByteArray& mhtml) {
    // Finds the first base64 part header, then the blank line that ends the part headers. The body
    // runs from there up to the next boundary line starting with "\r\n--".
    const int header = int(mhtml.indexOf("Content-Transfer-Encoding: base64"));
    const int start = header < 0 ? -1 : int(mhtml.indexOf("\r\n\r\n", header));
    if (start < 0)
        return {};
    const int end = int(mhtml.indexOf("\r\n--", start));
    // The + 4 skips the blank line: with start 100 and end 180, bytes 104 to 179 are decoded, 76 =
    // 180 - 100 - 4. Without a boundary, the rest of the file is decoded.
    return QString::fromUtf8(QByteArray::fromBase64(mhtml.mid(start + 4, end < 0 ? -1 : end - start - 4)));
}

} // namespace

class TestReportCli : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CliInstallation> m_cli;
    // Output files of every row land in this temporary folder.
    QTemporaryDir m_out;

    // Runs a query through test::scalar on m_cli->lager() and returns the result as text; it
    // supplies the expected first article.
    QString scalar(const QString& sql) { return test::scalar(m_cli->lager(), sql).toString(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_out.isValid());
        // One demo installation serves all rows of all slots.
        m_cli = std::make_unique<test::CliInstallation>(QStringLiteral(TOLVEX_CLI), /*demo=*/true);
        TOLVEX_REQUIRE_INSTALLATION(*m_cli);
    }
    // The installation is dropped here, ahead of the member destructors.
    void cleanupTestCase() { m_cli.reset(); }

    // `file` relative to a temporary folder; "-" no file expected. `text` must be found in
    // the file (PDF through pdftotext), `err` on standard error.
    void commands_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("err");
        // "@first" is replaced at run time by the smallest ARTIKELNUMMER in Stammdaten, so the
        // rows do not depend on the demo data's values.
        const QString firstArticle = QStringLiteral("@first");
        QTest::newRow("report list") << QStringList{"report", "--projekt", "ART_UEBN.lst"} << "uebersicht.pdf"
                                     << 0 << firstArticle << "";
        // The project name is matched regardless of case.
        QTest::newRow("report project in other case")
            << QStringList{"report", "--projekt", "lager.LST"} << "lager.pdf" << 0 << ""
            << "";
        QTest::newRow("report labels") << QStringList{"report", "--projekt", "Etikett1.lbl", "--anzahl", "2"}
                                       << "etiketten.pdf" << 0 << ""
                                       << "";
        // Only the text before the first colon of the message is expected on standard error, so
        // the row does not depend on what follows it.
        QTest::newRow("report unknown project")
            << QStringList{"report", "--projekt", "GibtEsNicht.lst"} << "fehlt.pdf" << 2 << ""
            << settings::message(msgkey::CliReportUnbekannt).section(QLatin1Char(':'), 0, 0);
        QTest::newRow("report without project")
            << QStringList{"report"} << "ohne.pdf" << 2 << ""
            << settings::message(msgkey::CliFehlendeAngabe).arg(QStringLiteral("--projekt"));
        QTest::newRow("report project is a folder")
            << QStringList{"report", "--projekt", "/etc/"} << "etc.pdf" << 2 << ""
            << settings::message(msgkey::CliReportUnbekannt).section(QLatin1Char(':'), 0, 0);
        // A label count of 0 is a usage error whose message names reports::maxLabelCount.
        QTest::newRow("report bad label count")
            << QStringList{"report", "--projekt", "Etikett1.lbl", "--anzahl", "0"} << "null.pdf" << 2 << ""
            << settings::message(msgkey::CliAnzahlEtiketten).arg(reports::maxLabelCount);
        QTest::newRow("report folder missing")
            << QStringList{"report", "--projekt", "ART_UEBN.lst"} << "fehlt/report.pdf" << 1 << ""
            << "";

        const QString stamm = QStringLiteral("Artikel-Stammdaten");
        // XLS gets no text check because the file is zipped; only its "PK" signature is checked.
        const struct {
            const char* format;
            const char* file;
        } formats[] = {{"PDF", "export.pdf"},   {"XLS", "export.xlsx"}, {"HTML", "export.html"},
                       {"MHTML", "export.mht"}, {"RTF", "export.rtf"},  {"TXT", "export.txt"},
                       {"XML", "export.xml"}};
        for (const auto& f : formats)
            QTest::addRow("export %s", f.format)
                << QStringList{"export", "--daten", stamm, "--format", QString::fromLatin1(f.format)}
                << QString::fromLatin1(f.file) << 0
                << (QByteArray(f.format) == "XLS" ? QString() : firstArticle) << "";
        QTest::newRow("export format in lower case")
            << QStringList{"export", "--daten", stamm, "--format", "txt"} << "klein.txt" << 0 << firstArticle
            << "";
        // In both data rows standard error must mention Artikel-Stammdaten, even where --daten is
        // given only as "Artikel".
        QTest::newRow("export unknown format")
            << QStringList{"export", "--daten", stamm, "--format", "DOC"} << "x.doc" << 2 << ""
            << "Artikel-Stammdaten";
        QTest::newRow("export unknown data")
            << QStringList{"export", "--daten", "Artikel", "--format", "PDF"} << "x.pdf" << 2 << ""
            << "Artikel-Stammdaten";
        QTest::newRow("export folder missing")
            << QStringList{"export", "--daten", stamm, "--format", "TXT"} << "fehlt/export.txt" << 1 << ""
            << "fehlt";
        QTest::newRow("export path is a folder")
            << QStringList{"export", "--daten", stamm, "--format", "XML"} << "ordner.xml" << 1 << ""
            << settings::message(msgkey::ReportOrdnerStattDatei);
    }
    void commands() {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        QFETCH(QString, err);
        const QString path = m_out.filePath(file);
        // Only for this row is a folder created at the output path, so writing the export there
        // fails.
        if (QTest::currentDataTag() == QLatin1String("export path is a folder"))
            QVERIFY(QDir().mkpath(path));
        // Reports take their output path after --vorschau-pdf, exports after --datei.
        args << (args.first() == QLatin1String("report") ? QStringLiteral("--vorschau-pdf")
                                                         : QStringLiteral("--datei"))
             << path;
        const test::CliRun r = m_cli->run(args);
        QVERIFY2(r.code == exitCode, qPrintable(QStringLiteral("%1: %2").arg(r.code).arg(r.err)));
        // An empty err always passes, because every string contains the empty string.
        QVERIFY2(r.err.contains(settings::displayText(err)), qPrintable(r.err));
        // A failed run must leave a pre-made folder empty or no file at all, and print nothing on
        // standard output.
        if (exitCode != 0) {
            // nothing left behind as if it were complete
            if (QFileInfo(path).isDir())
                QVERIFY(QDir(path).isEmpty());
            else
                QVERIFY2(!QFile::exists(path), qPrintable(path));
            QVERIFY(r.out.isEmpty());
            return;
        }
        // On success, standard output is exactly the absolute path of the written file.
        QVERIFY2(r.out.trimmed() == QFileInfo(path).absoluteFilePath(), qPrintable(r.out));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.size() > 100);
        if (path.endsWith(QLatin1String(".pdf")))
            QVERIFY(bytes.startsWith("%PDF"));
        if (path.endsWith(QLatin1String(".xlsx")))
            QVERIFY(bytes.startsWith("PK"));
        if (text.isEmpty())
            return;
        if (text == QLatin1String("@first"))
            text = scalar(QStringLiteral("SELECT MIN(ARTIKELNUMMER) FROM Stammdaten"));
        // Each format is read back its own way: PDF through pdftotext, MHTML from its base64 HTML
        // part, TXT as Latin-1, all others as UTF-8.
        const QString content = path.endsWith(QLatin1String(".pdf"))   ? pdfText(path)
                                : path.endsWith(QLatin1String(".mht")) ? mhtmlHtml(bytes)
                                : path.endsWith(QLatin1String(".txt")) ? QString::fromLatin1(bytes)
                                                                       : QString::fromUtf8(bytes);
        QVERIFY2(content.contains(text), qPrintable(text + QStringLiteral(" in ") + path));
    }

    // A project whose expression nests deeper than the engine allows is refused with the
    // project's fault (exit code 1), not a crash of the tool.
    void tooDeepExpression() {
        const QString folder = m_cli->folder() + QStringLiteral("/reports");
        // The scope guard removes the folder on every exit, including a failing QVERIFY, so later
        // tests see the installation without it.
        QVERIFY(!QFileInfo::exists(folder)); // the shipped projects come from elsewhere
        QVERIFY(QDir().mkpath(folder));
        const auto removeFolder = qScopeGuard([&] { QDir(folder).removeRecursively(); });
        QFile project(folder + QStringLiteral("/ART_UEBN.lst"));
        QVERIFY(project.open(QIODevice::WriteOnly));
        // 5000 parentheses around ARTIKELNUMMER go far past the depth bound of 200. The error's
        // quoting of this file's name shows that this project is the one loaded.
        project.write("[Projekt]\nTyp = Liste\n[Tabelle]\nZeilenhoehe = 5\n[Spalte]\nTitel = X\nBreite = 40\n"
                      "Feld = " +
                      QByteArray(5000, '(') + "ARTIKELNUMMER" + QByteArray(5000, ')') + "\n");
        project.close();
        const QString pdf = m_out.filePath(QStringLiteral("tief.pdf"));
        const test::CliRun r =
            m_cli->run({QStringLiteral("report"), QStringLiteral("--projekt"), QStringLiteral("ART_UEBN.lst"),
                        QStringLiteral("--vorschau-pdf"), pdf});
        // A faulty project is a failure (exit code 1), not a usage error (exit code 2).
        QVERIFY2(r.code == 1, qPrintable(QStringLiteral("%1: %2").arg(r.code).arg(r.err)));
        QVERIFY2(r.err.contains(QStringLiteral("Das Report-Projekt \"ART_UEBN.lst\" ist fehlerhaft")),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(settings::message(msgkey::ReportAusdruckZuTief).arg(200)), qPrintable(r.err));
        // The refused report leaves no PDF behind.
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_GUILESS_MAIN(TestReportCli)
#include "tst_reportcli.moc"
