/*
 * Connects the main window to the report and export windows. addReportActions adds two menu
 * actions, and each action opens its window modally. Each window gets a callback that reads the
 * main window's lists only when it is called. articleListState turns the article list model into a
 * statement with its named values, and exportListData reuses it for the export window and also
 * reads an open locations window.
 */
#include "reportmenus.h"

#include "articles/articlelist.h"
#include "datenexportformular.h"
#include "dialogs.h"
#include "hauptformular.h"
#include "lagerformular.h"
#include "reports/sessionreports.h"
#include "reportsteuerungformular.h"

#include <QAction>
#include <QMenuBar>

namespace tolvex::ui {

reports::ArticleListState articleListState(HauptFormular& main) {
    reports::ArticleListState s;
    const articles::ArticleListModel* list = main.articleList();
    s.statement = list->statement();
    // When the list has no statement, the base query sorted by article number is used instead, so
    // the reports still get the whole list.
    if (s.statement.isEmpty())
        s.statement = main.session().baseArticleQuery() + QStringLiteral(" ORDER BY ARTIKELNUMMER");
    s.params = reports::namedParams(s.statement, list->boundValues());
    s.currentArticle = main.currentArticleNumber();
    // filterActive is judged on the statement finally used, whether it is the list's own or the
    // fallback.
    s.filterActive = reports::isFilteredArticleStatement(s.statement, main.session().baseArticleQuery());
    return s;
}

ExportListData exportListData(HauptFormular& main, const QString& caption) {
    ExportListData d;
    if (caption == QLatin1String("Artikel-Stammdaten")) {
        const reports::ArticleListState s = articleListState(main);
        d.statement = s.statement;
        d.params = s.params;
    } else if (caption == QLatin1String("Lagerorte-Stammdaten")) {
        // only a window that is open; the main window makes it on first use
        const LagerFormular* lager = main.findChild<LagerFormular*>();
        // A locations window that is hidden, not yet made or without SQL leaves both fields empty,
        // so the export falls back to the choice's own statement.
        if (lager && lager->isVisible() && !lager->statement().sql.isEmpty()) {
            d.statement = lager->statement().sql;
            d.params = lager->statement().params;
        }
    }
    return d;
}

void addReportActions(HauptFormular& main) {
    QMenu* optionen = menuOf(main, QStringLiteral("&Optionen"));
    QAction* datenexport = optionen->addAction(QStringLiteral("Datenexport"));
    datenexport->setObjectName(QStringLiteral("ActionDatenexport"));
    // Using &main as the context ends the connection when the main window is destroyed, so the
    // captured reference is never used after that.
    QObject::connect(datenexport, &QAction::triggered, &main, [&main] { openDatenexport(main); });
    QAction* report = main.menuBar()->addAction(QStringLiteral("&Report"));
    report->setObjectName(QStringLiteral("ActionReport"));
    report->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QObject::connect(report, &QAction::triggered, &main, [&main] { openReportSteuerung(main); });
}

void openReportSteuerung(HauptFormular& main, int choice) {
    // The callback is called when the window opens and again each time a report starts, so later
    // filter changes are picked up.
    ReportSteuerungFormular w(
        main.session(), [&main] { return articleListState(main); }, &main);
    // A negative choice keeps the constructor's default, which is the first report.
    if (choice >= 0)
        w.selectChoice(choice);
    w.exec();
}

void openDatenexport(HauptFormular& main) {
    DatenexportFormular w(
        main.session(), false,
        [&main](const QString& caption) {
            const ExportListData list = exportListData(main, caption);
            return DatenexportFormular::ListData{list.statement, list.params};
        },
        &main);
    w.exec();
}

} // namespace tolvex::ui
