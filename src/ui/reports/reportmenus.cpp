#include "reportmenus.h"

#include "articles/articlelist.h"
#include "datenexportformular.h"
#include "hauptformular.h"
#include "reports/sessionreports.h"
#include "reportsteuerungformular.h"

namespace tolvex::ui {

reports::ArticleListState articleListState(HauptFormular& main) {
    reports::ArticleListState s;
    const articles::ArticleListModel* list = main.articleList();
    s.statement = list->statement();
    if (s.statement.isEmpty())
        s.statement = main.session().baseArticleQuery() + QStringLiteral(" ORDER BY ARTIKELNUMMER");
    s.params = reports::namedParams(s.statement, list->boundValues());
    s.currentArticle = main.currentArticleNumber();
    return s;
}

void openReportSteuerung(HauptFormular& main) {
    ReportSteuerungFormular w(
        main.session(), [&main] { return articleListState(main); }, &main);
    w.exec();
}

void openDatenexport(HauptFormular& main) {
    DatenexportFormular w(
        main.session(), false,
        [&main](const QString& caption) {
            DatenexportFormular::ListData d;
            if (caption == QLatin1String("Artikel-Stammdaten")) {
                const reports::ArticleListState s = articleListState(main);
                d.statement = s.statement;
                d.params = s.params;
            }
            return d;
        },
        &main);
    w.exec();
}

} // namespace tolvex::ui
