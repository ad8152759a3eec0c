// The report windows offscreen: the preview shows a report and saves it as PDF; the
// designer offers the data's fields without rows, edits columns, previews and saves.
#include "reports/catalogue.h"
#include "reports/job.h"
#include "reports/reportdesigner.h"
#include "reports/reportpreview.h"
#include "reports/reportui.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tolvex;
using namespace tolvex::reports;

namespace {

// Reads the source root from TOLVEX_SOURCE_DIR and falls back to the current directory, so a run
// from another folder without that variable finds no report files.
QString reportsFolder() {
    return qEnvironmentVariable("TOLVEX_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/reports");
}

// Runs `check` on the next modal dialog as soon as it is shown, then closes it.
template <class Dialog> void whenShown(std::function<void(Dialog*)> check, bool* seen) {
    // The timer has no parent and polls every 20 ms. Polling is needed because the caller then
    // blocks inside the dialog's own event loop, where only timers and events keep running. Once
    // the dialog is found, the timer removes itself through deleteLater.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, check, seen] {
        // While no modal widget of type Dialog is active, qobject_cast yields null and the tick
        // does nothing, so other modal widgets are passed over.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        *seen = true;
        // seen is set before check runs, so the test can tell that the dialog appeared even if a
        // QVERIFY inside check returns early from the lambda.
        check(dialog);
        // Rejecting after the check ends the dialog's event loop, which lets the call that showed
        // the dialog return to the test.
        dialog->reject();
    });
    timer->start();
}

} // namespace

class TestReportWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void previewShowsAndSavesPdf() {
        Project p;
        QVERIFY(loadProject(reportsFolder(), QStringLiteral("ART_UEBN.lst"), &p).ok());
        QList<QVariantList> data;
        // 120 rows are meant to run over several pages; the last row, index 119, is the one
        // searched for in the PDF text below.
        for (int i = 0; i < 120; ++i)
            data.append(
                {QStringLiteral("A-%1").arg(1000 + i), QStringLiteral("Schraube Größe %1").arg(i), 5.0 * i});
        MemoryRowSource rows({QStringLiteral("ARTIKELNUMMER"), QStringLiteral("ARTIKELBEZEICHNUNG1"),
                              QStringLiteral("LAGERBESTAND")},
                             data);
        MemoryPageSink sink;
        Layouter layouter(p, sink, {});
        // runRows lays every row out into the memory sink; end() follows before the pages are
        // counted.
        QCOMPARE(runRows(layouter, rows, {}), Result::Ok);
        layouter.end();
        // With at least three pages, the page number checked in the PDF text is above one.
        QVERIFY(sink.pages().size() >= 3);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("vorschau.pdf"));
        QWidget parent;
        ui::ReportUi frontend(&parent);
        bool seen = false;
        int pages = 0;
        // The watcher has to be set up before preview, because preview does not return until the
        // dialog is closed.
        whenShown<ui::ReportPreviewDialog>(
            [&](ui::ReportPreviewDialog* d) {
                pages = d->pageCount();
                QVERIFY(d->findChild<QAction*>(QStringLiteral("AlsPdfSpeichern")));
                QVERIFY(d->saveAsPdf(pdf));
            },
            &seen);
        frontend.preview(sink.pages(), QStringLiteral("Artikelübersicht"));
        QVERIFY(seen);
        // The dialog must show every page the layouter produced, no more and no fewer.
        QCOMPARE(pages, int(sink.pages().size()));
        QProcess pdftotext;
        // pdftotext must be found on PATH. The "-" argument makes it write the text to standard
        // output. If it cannot start, waitForFinished returns false and the test fails.
        pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished());
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY(text.contains(QStringLiteral("Schraube Größe 119")));
        // The number of the last page has to appear, which shows that the PDF holds all pages and
        // not only the first.
        QVERIFY(text.contains(QStringLiteral("Seite %1").arg(pages)));
    }

    // The designer offers the fields of the data also when it has no rows, adds a column,
    // shows the first page and saves a file that loads again.
    void designerEditsAndSaves() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Liefer.lst"));
        // QFile::copy carries over the source's permissions, which may be read-only in the source
        // tree; the next line makes the copy writable so that save() can write it.
        QVERIFY(QFile::copy(findProjectFile(reportsFolder(), QStringLiteral("Liefer.lst")), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        DesignData data;
        // Only field names are given and no rows, which is the case the designer has to handle.
        data.fields = {QStringLiteral("LIEFERANTENNUMMER"), QStringLiteral("NAME1"), QStringLiteral("ORT"),
                       QStringLiteral("FAX1")};
        data.variables = {{QStringLiteral("FirmaName1"), QStringLiteral("Muster GmbH")}};
        ui::ReportDesigner designer(path, QStringLiteral("Lieferanten"), data);
        QStringList offered;
        for (int i = 0; i < designer.fieldList()->count(); ++i)
            offered.append(designer.fieldList()->item(i)->data(Qt::UserRole).toString());
        for (const QString& f : data.fields)
            QVERIFY(offered.contains(f));
        QVERIFY(offered.contains(QStringLiteral("FirmaName1")));
        // Besides the data's fields, the variables and the page number "Seite" are offered as
        // well.
        QVERIFY(offered.contains(QStringLiteral("Seite")));

        QTableWidget* columns = designer.columnTable();
        const int before = columns->rowCount();
        QVERIFY(before > 0);
        // Selecting the last row makes the new column appear after it, at row index before.
        columns->setCurrentCell(before - 1, 0);
        auto* add = designer.findChild<QPushButton*>(QStringLiteral("SpaltenNeu"));
        QVERIFY(add);
        add->click();
        QCOMPARE(columns->rowCount(), before + 1);
        // The field cell is a combo box placed as a cell widget, while the caption and the third
        // cell are plain items.
        auto* field = qobject_cast<QComboBox*>(columns->cellWidget(before, 0));
        QVERIFY(field);
        field->setCurrentText(QStringLiteral("FAX1"));
        columns->item(before, 1)->setText(QStringLiteral("Fax"));
        columns->item(before, 2)->setText(QStringLiteral("20"));
        // renderPreview returns an empty string on success and an error text otherwise.
        QCOMPARE(designer.renderPreview(), QString());
        QVERIFY(!designer.previewLabel()->pixmap().isNull());
        QVERIFY(designer.save());

        Project saved;
        // The file is loaded under a name whose letter case differs from the saved file's, so the
        // lookup has to match regardless of case.
        QVERIFY(loadProject(dir.path(), QStringLiteral("liefer.LST"), &saved).ok());
        QCOMPARE(saved.tables.front().columns.size(), before + 1);
        QCOMPARE(saved.tables.front().columns.last().field, QStringLiteral("FAX1"));
        QCOMPARE(saved.tables.front().columns.last().caption, QStringLiteral("Fax"));

        // a fault in an expression is shown, not saved
        field->setCurrentText(QStringLiteral("FAX1 +"));
        QVERIFY(!designer.renderPreview().isEmpty());
    }
};

// QTEST_MAIN builds a QApplication, which the widgets need even when shown offscreen.
QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
