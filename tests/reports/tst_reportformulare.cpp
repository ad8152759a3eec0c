// The windows "Report-Steuerung" and "Datenexport" on the demo database, offscreen.
#include "articles/articlelist.h"
#include "boxanswerer.h"
#include "hauptformular.h"
#include "lagerformular.h"
#include "reports/catalogue.h"
#include "reports/datenexportformular.h"
#include "reports/reportmenus.h"
#include "reports/reportpreview.h"
#include "reports/reportsteuerungformular.h"
#include "reports/sessionreports.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tolvex;

namespace {

// Handles the modal windows that come up while `action` runs: message boxes are answered
// with Yes (their texts are recorded), a preview's page count is recorded and it is closed.
struct ModalWatcher {
    // Texts are appended after each call of run, so one watcher used for several runs keeps the
    // texts of all of them in order.
    QStringList messages;
    // Stays -1 when no preview came up, so the checks for at least one page fail in that case.
    int previewPages = -1;
    QStringList windows; // titles of other modal windows, closed at once

    // The answerer is created before the action and lives until run returns, so it handles every
    // modal window the action opens. Its texts are copied only after the action has finished.
    void run(const std::function<void()>& action) {
        test::BoxAnswerer boxes({}, QMessageBox::Yes);
        boxes.onOtherWindow = [this](QWidget* w) {
            // The preview cast is tried first, so a preview that is also a QDialog counts its
            // pages here and does not end up in windows.
            if (auto* preview = qobject_cast<ui::ReportPreviewDialog*>(w)) {
                previewPages = preview->pageCount();
                // Rejecting ends the window's modal loop, so the action goes on past the call that
                // opened it.
                preview->reject();
            } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
                windows.append(dialog->windowTitle());
                dialog->reject();
            }
        };
        action();
        messages.append(boxes.texts);
    }
};

} // namespace

// All test functions share one installation and one session, both created once in initTestCase.
class TestReportFormulare : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> m_inst;
    // Declared after m_inst, so it is destroyed first and the session never outlives its
    // installation.
    std::unique_ptr<app::Session> m_session;

private Q_SLOTS:
    void initTestCase() {
        m_inst = std::make_unique<test::TestInstallation>(true);
        TOLVEX_REQUIRE_INSTALLATION(*m_inst);
        m_session = m_inst->openSession();
    }

    // The main window opens both windows: "&Report" (Ctrl+R) and "Optionen/Datenexport".
    void mainWindowMenus() {
        ui::HauptFormular main(*m_session);
        auto* report = main.findChild<QAction*>(QStringLiteral("ActionReport"));
        auto* export_ = main.findChild<QAction*>(QStringLiteral("ActionDatenexport"));
        QVERIFY(report && export_);
        QCOMPARE(report->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        ModalWatcher watcher;
        // Both actions run under one watcher, so windows holds the two titles in the order the
        // actions were triggered.
        watcher.run([&] {
            report->trigger();
            export_->trigger();
        });
        QCOMPARE(watcher.windows, (QStringList{QStringLiteral("TOLVEX Lager 2 - Report-Steuerung"),
                                               QStringLiteral("TOLVEX Lager 2 - Datenexport")}));
    }

    // The window previews a report; the label count is editable only for the labels of the
    // current article; the check box changes the flag of the run.
    void reportSteuerungPreviews() {
        reports::ArticleListState articles;
        // An unfiltered statement that is only sorted.
        articles.statement = m_session->baseArticleQuery() + QStringLiteral(" ORDER BY ARTIKELNUMMER");
        articles.currentArticle = QStringLiteral("1001");
        // The window gets the article list state through this callable. The lambda holds a copy,
        // so later changes to the local articles are not seen.
        ui::ReportSteuerungFormular w(*m_session, [articles] { return articles; });
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Report-Steuerung"));
        // The state built here sets no filter flag, and the article label stays hidden.
        QVERIFY(!w.findChild<QLabel*>(QStringLiteral("FilterAktivArtikel"))->isVisibleTo(&w));
        w.selectChoice(5); // "Lager(orte)übersicht"
        // The label count is disabled for this choice.
        QVERIFY(!w.labelCount()->isEnabled());
        ModalWatcher watcher;
        watcher.run([&] {
            QVERIFY(w.findChild<QPushButton*>(QStringLiteral("BtnVorschau")));
            // The click happens inside run, so the modal preview is counted and closed and the
            // click returns.
            w.findChild<QPushButton*>(QStringLiteral("BtnVorschau"))->click();
        });
        QVERIFY(watcher.previewPages >= 1);
        // A preview with data raises no message box.
        QVERIFY(watcher.messages.isEmpty());

        w.selectChoice(10); // "Etiketten/akt. Artikel"
        QVERIFY(w.labelCount()->isEnabled());
        // The default count for labels of the current article is 24.
        QCOMPARE(w.labelCount()->value(), 24);

        // The flag belongs to the session, not to the window. It is restored at the end, so the
        // later tests see the value it had before.
        const bool before = reports::printOptionsFlag(*m_session);
        w.showPrintDialog()->setChecked(!before);
        QCOMPARE(reports::printOptionsFlag(*m_session), !before);
        w.showPrintDialog()->setChecked(before);
    }

    // "Filter aktiv" beside the articles while the main window's list is filtered, not while it
    // is only sorted; nothing restricts the suppliers.
    void filterLabels() {
        ui::HauptFormular main(*m_session);
        articles::ArticleListModel* list = main.articleList();
        auto label = [](QWidget& w, const char* name) {
            return w.findChild<QLabel*>(QLatin1String(name))->isVisibleTo(&w);
        };
        // Reloading with only a sort column leaves the list unfiltered.
        list->reload(QStringLiteral("ARTIKELBEZEICHNUNG1"));
        QVERIFY(!ui::articleListState(main).filterActive);
        // A WHERE clause with :P1 bound to "Werkzeug" marks the list as filtered.
        list->open(m_session->baseArticleQuery() +
                       QStringLiteral(" WHERE GRUPPE = :P1 ORDER BY ARTIKELNUMMER"),
                   {QStringLiteral("Werkzeug")});
        QVERIFY(ui::articleListState(main).filterActive);
        // This provider reads the live state of main by reference, unlike the copy in
        // reportSteuerungPreviews. The labels can follow later changes to the list.
        ui::ReportSteuerungFormular w(*m_session, [&main] { return ui::articleListState(main); });
        QVERIFY(label(w, "FilterAktivArtikel"));
        QVERIFY(!label(w, "FilterAktivLieferanten"));
        // A shelf-life filter also counts as a filter. Its statement and values are built by two
        // separate calls.
        list->open(articles::shelfLifeFilter(QDate::currentDate(), 0).statement,
                   articles::shelfLifeFilter(QDate::currentDate(), 0).values);
        QVERIFY(ui::articleListState(main).filterActive);
        // reload() without a column drops the filter. The test calls updateFilterLabels itself
        // before it checks the label.
        list->reload();
        w.updateFilterLabels();
        QVERIFY(!label(w, "FilterAktivArtikel"));
    }

    // "Lagerorte-Stammdaten" exports the locations window's list as shown (here filtered to
    // warehouse 2) while that window is open, else the whole location master.
    void exportFollowsTheLocationsWindow() {
        ui::HauptFormular main(*m_session);
        ui::LagerFormular* lager = main.lagerFormular();
        const QString caption = QStringLiteral("Lagerorte-Stammdaten");
        // An empty statement means the export reads the whole location master.
        QVERIFY(ui::exportListData(main, caption).statement.isEmpty()); // not open
        lager->show();
        lager->findChild<QComboBox*>(QStringLiteral("CmbBoxLagerSuchmodus"))->setCurrentIndex(1); // exact
        lager->findChild<QComboBox*>(QStringLiteral("CmbBoxLagerSuchfeld"))
            ->setCurrentText(QStringLiteral("LAGER"));
        lager->findChild<QLineEdit*>(QStringLiteral("EditLagerSuchen"))->setText(QStringLiteral("2"));
        // This searches for an exact match of LAGER = 2, which makes the locations window's list
        // filtered.
        lager->findChild<QPushButton*>(QStringLiteral("BtnLagerSuchen"))->click();
        QVERIFY(lager->isFilterActive());
        // This is taken while the window is open and filtered, so it carries the window's
        // statement and parameters.
        const ui::ExportListData list = ui::exportListData(main, caption);

        QTemporaryDir dir;
        reports::DataExportRequest r;
        r.db = m_session->lager().database();
        r.statement = list.statement;
        r.params = list.params;
        r.dataCaption = caption;
        r.layoutProject = QStringLiteral("ExportLagerorte.lst");
        r.exporter = QStringLiteral("TXT");
        r.filePath = dir.filePath(QStringLiteral("lagerorte.csv"));
        r.projectFolder = reports::projectFolderOf(m_session->folders().program);
        // Builds the request by hand from the window's list and exports it as text into a
        // temporary folder.
        QCOMPARE(reports::exportData(r, {}, nullptr).status, reports::DataExportStatus::Done);
        QFile f(r.filePath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(f.readAll());
        // The check expects P01 and P06 to be in warehouse 2. R01-01 must be missing because the
        // filter leaves it out.
        for (const char* ort : {"P01", "P06"})
            QVERIFY2(text.contains(QLatin1String(ort)), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("R01-01")), qPrintable(text));

        lager->hide();
        // Once hidden, the window no longer supplies the list.
        QVERIFY(ui::exportListData(main, caption).statement.isEmpty());
    }

    // Choosing a format resets the file to the program's folder and the format's default
    // name; an export writes the file; data without rows informs.
    void datenexport() {
        QTemporaryDir dir;
        ui::DatenexportFormular w(*m_session, false);
        QCOMPARE(w.windowTitle(), QStringLiteral("TOLVEX Lager 2 - Datenexport"));
        QCOMPARE(w.dataChoice()->currentText(), QStringLiteral("Artikel-Stammdaten"));
        QCOMPARE(w.formatChoice()->currentIndex(), 0);
        // The file name set by hand is replaced as soon as the format changes.
        w.fileEdit()->setText(dir.filePath(QStringLiteral("anders.pdf")));
        w.formatChoice()->setCurrentText(QStringLiteral("Text (csv,txt)"));
        QCOMPARE(w.fileEdit()->text(),
                 QDir(m_session->folders().program).absoluteFilePath(QStringLiteral("export.csv")));
        w.formatChoice()->setCurrentText(QStringLiteral("Microsoft Excel (xlsx)"));
        QCOMPARE(QFileInfo(w.fileEdit()->text()).fileName(), QStringLiteral("export.xlsx"));

        w.fileEdit()->setText(dir.filePath(QStringLiteral("artikel.xlsx")));
        ModalWatcher watcher;
        // The export asks for confirmation first. The watcher answers Yes, and that question is
        // the only message box.
        watcher.run([&] { w.exportNow(); });
        QCOMPARE(watcher.messages, QStringList{QStringLiteral("Möchten Sie die Daten jetzt exportieren")});
        // A size above 1000 bytes shows that a real workbook was written and not an empty file.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("artikel.xlsx"))).size() > 1000);

        w.dataChoice()->setCurrentText(QStringLiteral("Warenausgänge")); // the demo data has none
        w.fileEdit()->setText(dir.filePath(QStringLiteral("wa.xlsx")));
        ModalWatcher empty;
        empty.run([&] { w.exportNow(); });
        // The second message is the "no data" notice. value returns an empty string when there are
        // fewer messages, so the compare fails without crashing.
        QCOMPARE(empty.messages.value(1),
                 QStringLiteral("Mit diesen Einstellungen sind zur Zeit keine Daten zu exportieren.."));
        // With no rows, no file is created.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("wa.xlsx"))));
    }
};

QTEST_MAIN(TestReportFormulare)
#include "tst_reportformulare.moc"
