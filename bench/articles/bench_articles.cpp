// Benchmark of the article master on a fresh database of the backend in TOLVEX_TEST_BACKEND
// (embedded when unset; the server backends read the same variables as the tests), with
// 100,000 articles, 20,000 locations and one or two location rows per article:
//  1. the article list's first screen: opening the list (the model over the article statement,
//     as the main window opens it) and reading the cells of the first screen, against executing
//     the same statement directly and reading the rows the model fetched;
//  2. moving from article to article in the main window (navigator "next": the grid row moves,
//     the page "Artikel" reads and shows the article, the linked lists re-read), against issuing
//     the statements behind it directly: the article row and its location rows;
//  3. a filter of the article list (the shelf-life monitoring) and its first screen, against its
//     statement issued directly;
//  4. the step-through search of the article grid ("Suchen" on a description found in row 5,000),
//     against reading the same statement's rows directly until the hit;
//  5. the article choice of the movement entry dialog (all articles, sorted by group, as the model
//     of its combo box), against reading the same five columns directly.
// Prints medians and ratios; asserts nothing.
//
//   bench_articles [--articles N] [--locations N] [--moves N] [--runs N]

#include "articles/articlelist.h"
#include "articles/gridsearch.h"
#include "artikelseite.h"
#include "db/query.h"
#include "hauptformular.h"
#include "movements/listentry.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvex;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int argValue(const QStringList& args, const QString& name, int fallback) {
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

QString articleNumber(int i) {
    return QStringLiteral("A%1").arg(i, 7, 10, QLatin1Char('0'));
}

void fill(const db::Connection& c, int articles, int locations) {
    db::Transaction tx(c);
    db::Query a(c, QStringLiteral("bench"));
    a.prepare(QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, "
                             "ARTIKELBEZEICHNUNG2, GRUPPE, MENGENEINHEIT, "
                             "EK_EURO, VK_EURO, LAGERBESTAND, MINDESTBESTAND, VERPACKUNGSEINHEIT, "
                             "ARTIKEL_ANGELEGT, FREIFELD1, VORLAGE_TERMIN) VALUES "
                             "(:P1, :P2, :P3, :P4, 'Stück', :P5, :P6, :P7, 5, 1, :P8, :P9, :P10)"));
    db::Query l(c, QStringLiteral("bench"));
    l.prepare(QStringLiteral("INSERT INTO Lager (LAGER, LAGERORT, GESPERRT) VALUES (1, :P1, 'N')"));
    db::Query r(c, QStringLiteral("bench"));
    r.prepare(QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND, "
                             "EINGANGSDATUM) VALUES (:P1, 1, :P2, :P3, :P4)"));
    const QDateTime day(QDate(2024, 5, 2), QTime(0, 0));
    for (int i = 0; i < locations; ++i)
        l.bind(QStringLiteral("P1"), QStringLiteral("R%1-F%2").arg(i / 100).arg(i % 100)).exec();
    for (int i = 0; i < articles; ++i) {
        const QString nr = articleNumber(i);
        a.bind(QStringLiteral("P1"), nr)
            .bind(QStringLiteral("P2"), QStringLiteral("Artikel Nummer %1").arg(i))
            .bind(QStringLiteral("P3"), QStringLiteral("Ausführung %1").arg(i % 37))
            .bind(QStringLiteral("P4"), QStringLiteral("Gruppe %1").arg(i % 25))
            .bind(QStringLiteral("P5"), 1.0 + i % 100)
            .bind(QStringLiteral("P6"), 2.0 + i % 100)
            .bind(QStringLiteral("P7"), double(i % 2 ? 3 : 10))
            .bind(QStringLiteral("P8"), day)
            .bind(QStringLiteral("P9"), QStringLiteral("F%1").arg(i % 11))
            // every 50th article has a shelf-life date, spread over 2024
            .bind(QStringLiteral("P10"),
                  i % 50 == 0 ? QVariant(QDateTime(QDate(2024, 1, 1).addDays(i / 50 % 365), QTime(0, 0)))
                              : QVariant())
            .exec();
        const int rows = 1 + i % 2;
        for (int k = 0; k < rows; ++k)
            r.bind(QStringLiteral("P1"), nr)
                .bind(QStringLiteral("P2"), QStringLiteral("R%1-F%2")
                                                .arg(((i * 2 + k) % locations) / 100)
                                                .arg(((i * 2 + k) % locations) % 100))
                .bind(QStringLiteral("P3"), 1.5 + k)
                .bind(QStringLiteral("P4"), day)
                .exec();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int articles = argValue(args, QStringLiteral("--articles"), 100000);
    const int locations = argValue(args, QStringLiteral("--locations"), 20000);
    const int moves = argValue(args, QStringLiteral("--moves"), 200);
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), 7));

    test::TestInstallation inst;
    if (!inst.isValid()) {
        std::fprintf(stderr, "bench_articles: %s\n", qPrintable(inst.error()));
        return 1;
    }
    auto session = inst.openSession();
    QElapsedTimer fillTime;
    fillTime.start();
    fill(session->lager(), articles, locations);
    std::printf("Backend: %s, %d articles, %d locations, %d runs (filled in %.1f s)\n",
                qPrintable(test::backendName(inst.backend())), articles, locations, runs,
                fillTime.elapsed() / 1000.0);

    // 1. First screen of the article list.
    {
        const int screenRows = 40;
        std::vector<double> program, bare;
        int fetched = 0;
        // The model needs a scrollable query; the bare statement is issued the same way. The two
        // take turns in going first, so that neither always meets a warmer cache.
        auto runProgram = [&] {
            QElapsedTimer t;
            t.start();
            articles::ArticleListModel model(*session);
            model.reload();
            for (int row = 0; row < std::min(screenRows, model.rowCount()); ++row)
                for (int col = 0; col < model.columnCount(); ++col)
                    model.data(model.index(row, col));
            program.push_back(t.nsecsElapsed() / 1e6);
            fetched = model.rowCount();
        };
        auto runBare = [&] {
            QElapsedTimer t;
            t.start();
            QSqlQuery q(session->lager().database());
            q.prepare(session->baseArticleQuery() + QStringLiteral(" ORDER BY ARTIKELNUMMER"));
            q.exec();
            const int columns = q.record().count();
            for (int row = 0; row < std::max(fetched, screenRows) && q.next(); ++row)
                for (int col = 0; col < columns; ++col)
                    q.value(col);
            bare.push_back(t.nsecsElapsed() / 1e6);
        };
        runProgram(); // warm-up, not counted
        program.clear();
        for (int r = 0; r < runs; ++r) {
            if (r % 2 == 0) {
                runProgram();
                runBare();
            } else {
                runBare();
                runProgram();
            }
        }
        std::printf("\nArticle list, first screen (%d rows shown, %d rows fetched)\n", screenRows, fetched);
        std::printf("  program  median %8.2f ms\n  bare     median %8.2f ms\n  ratio    %8.2f\n",
                    median(program), median(bare), median(program) / median(bare));
        std::printf("RESULT;articles;Artikelliste erste Seite;%s;%.3f;%.3f;%.2f\n",
                    qPrintable(test::backendName(inst.backend())), median(program), median(bare),
                    median(program) / median(bare));
    }

    // 2. Moving from article to article in the main window.
    {
        ui::HauptFormular w(*session);
        w.show();
        app.processEvents();
        ui::ArtikelSeite* page = w.artikelSeite();
        std::vector<double> program, bare;
        QSqlQuery article(session->lager().database());
        QSqlQuery locs(session->lager().database());
        // Each move is followed by the bare statements for the same article, so that both see
        // the same load of the machine.
        for (int m = 0; m < moves; ++m) {
            QElapsedTimer t;
            t.start();
            page->next();
            program.push_back(t.nsecsElapsed() / 1e6);
            const QString nr = page->currentArticleNumber();

            t.restart();
            article.setForwardOnly(true);
            article.prepare(QStringLiteral("SELECT * FROM Stammdaten WHERE ARTIKELNUMMER = :P1"));
            article.bindValue(QStringLiteral(":P1"), nr);
            article.exec();
            while (article.next())
                for (int c = 0; c < article.record().count(); ++c)
                    article.value(c);
            locs.setForwardOnly(true);
            locs.prepare(QStringLiteral(
                "SELECT * FROM Lagerorte WHERE ARTIKELNUMMER = :P1 ORDER BY LAGER DESC, LAGERORT DESC"));
            locs.bindValue(QStringLiteral(":P1"), nr);
            locs.exec();
            while (locs.next())
                for (int c = 0; c < locs.record().count(); ++c)
                    locs.value(c);
            bare.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("\nMoving to the next article (%d moves; article row and location rows re-read)\n",
                    moves);
        std::printf("  program  median %8.3f ms\n  bare     median %8.3f ms\n  ratio    %8.2f\n",
                    median(program), median(bare), median(program) / median(bare));
        std::printf("RESULT;articles;Nächster Artikel;%s;%.3f;%.3f;%.2f\n",
                    qPrintable(test::backendName(inst.backend())), median(program), median(bare),
                    median(program) / median(bare));
        std::printf("  (a move of the program is what a user waits for after pressing the key)\n");
    }
    // 3. A filter of the article list: the shelf-life monitoring.
    {
        const int screenRows = 40;
        const QDate chosen(2024, 6, 1);
        std::vector<double> program, bare;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            articles::ArticleListModel model(*session);
            model.openShelfLifeFilter(chosen);
            for (int row = 0; row < std::min(screenRows, model.rowCount()); ++row)
                for (int col = 0; col < model.columnCount(); ++col)
                    model.data(model.index(row, col));
            program.push_back(t.nsecsElapsed() / 1e6);

            t.restart();
            const articles::ListFilter f =
                articles::shelfLifeFilter(chosen, articles::shelfLifeLeadDays(session->settings()));
            QSqlQuery q(session->lager().database());
            q.prepare(f.statement);
            for (int i = 0; i < f.values.size(); ++i)
                q.bindValue(i, f.values.at(i));
            q.exec();
            for (int row = 0; row < screenRows && q.next(); ++row)
                for (int col = 0; col < q.record().count(); ++col)
                    q.value(col);
            bare.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("\nFilter (shelf-life monitoring), first screen\n");
        std::printf("  program  median %8.3f ms\n  bare     median %8.3f ms\n  ratio    %8.2f\n",
                    median(program), median(bare), median(program) / median(bare));
        std::printf("RESULT;articles;Filter Haltbarkeit erste Seite;%s;%.3f;%.3f;%.2f\n",
                    qPrintable(test::backendName(inst.backend())), median(program), median(bare),
                    median(program) / median(bare));
    }

    // 4. Step-through search in the article grid for a description in row 5,000.
    {
        const int target = std::min(5000, articles - 1);
        const QString term = QStringLiteral("Artikel Nummer %1").arg(target);
        std::vector<double> program, bare;
        int found = -1;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            articles::ArticleListModel model(*session);
            model.reload();
            const int field = model.record().indexOf(QStringLiteral("ARTIKELBEZEICHNUNG1"));
            articles::GridSearch search;
            search.term = term;
            search.partial = false;
            search.field = field;
            for (int c = 0; c < model.columnCount(); ++c)
                search.fields << c;
            const std::optional<articles::GridHit> hit = articles::searchGrid(model, search);
            found = hit ? hit->row : -1;
            program.push_back(t.nsecsElapsed() / 1e6);

            t.restart();
            QSqlQuery q(session->lager().database());
            q.setForwardOnly(true);
            q.prepare(session->baseArticleQuery() + QStringLiteral(" ORDER BY ARTIKELNUMMER"));
            q.exec();
            const int col = q.record().indexOf(QStringLiteral("ARTIKELBEZEICHNUNG1"));
            while (q.next())
                if (q.value(col).toString().toUpper() == term.toUpper())
                    break;
            bare.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("\nStep-through search for \"%s\" (hit in row %d)\n", qPrintable(term), found);
        std::printf("  program  median %8.3f ms\n  bare     median %8.3f ms\n  ratio    %8.2f\n",
                    median(program), median(bare), median(program) / median(bare));
        std::printf("RESULT;articles;Suchen Zeile %d;%s;%.3f;%.3f;%.2f\n", target,
                    qPrintable(test::backendName(inst.backend())), median(program), median(bare),
                    median(program) / median(bare));
    }

    // 5. The article choice of the entry dialog.
    {
        std::vector<double> program, bare;
        int entries = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            movements::ArticleChoiceModel model;
            model.setEntries(
                movements::readArticleEntries(session->lager(), movements::ArticleSort::Gruppe, {}));
            entries = model.rowCount();
            program.push_back(t.nsecsElapsed() / 1e6);

            t.restart();
            QSqlQuery q(session->lager().database());
            q.setForwardOnly(true);
            q.prepare(movements::articleEntryStatement(movements::ArticleSort::Gruppe, {}).sql);
            q.exec();
            while (q.next())
                for (int col = 0; col < 5; ++col)
                    q.value(col);
            bare.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("\nArticle choice of the entry dialog (%d entries)\n", entries);
        std::printf("  program  median %8.2f ms\n  bare     median %8.2f ms\n  ratio    %8.2f\n",
                    median(program), median(bare), median(program) / median(bare));
        std::printf("RESULT;articles;Artikelwahl Erfassungsdialog;%s;%.3f;%.3f;%.2f\n",
                    qPrintable(test::backendName(inst.backend())), median(program), median(bare),
                    median(program) / median(bare));
    }
    return 0;
}
