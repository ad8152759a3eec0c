// Benchmark of the movement history on the backend in TOLVEX_TEST_BACKEND (embedded when unset;
// the server backends read the same variables as the tests):
//  1. opening the window's grids on one article (the three statements, first screen of each)
//     against issuing the same three statements bare and reading the same rows;
//  2. the same for all articles in one month;
//  3. every sort order, for one article and for all articles in one month (first screen);
//  4. the window "Warenbewegungen" itself opened on the main window's current article until it
//     is shown with its first row, when a display or the offscreen platform is there.
// The data: the installation in TOLVEX_BENCH_DATEN when that is set (filled by
// `tolvex-cli demo-gross`, opened as the program opens it, only read), else a fresh database of
// its own with N articles and a journal of J rows (receipts, issues, transfers over five years),
// sized by TOLVEX_BENCH_GROESSE: "klein" 2,000 articles and 100,000 rows, "gross" 100,000 and
// 10,000,000; unset 10,000 and 300,000. Prints medians and ratios; asserts nothing.
//
//   bench_history [--articles N] [--journal J] [--runs N] [--ohne-fenster]

#include "analysis/movementhistory.h"
#include "app/session.h"
#include "articles/articlelist.h"
#include "db/query.h"
#include "hauptformular.h"
#include "journalgrid.h"
#include "testdb.h"
#include "warenbewegungenformular.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvex;
using namespace tolvex::analysis;

namespace {

constexpr int kScreen = 256; // rows a grid reads when it opens

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

[[noreturn]] void die(const QString& text) {
    std::fprintf(stderr, "bench_history: %s\n", qPrintable(text));
    std::exit(1);
}

qint64 argValue(const QStringList& args, const QString& name, qint64 fallback) {
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toLongLong() : fallback;
}

QString articleNo(int i) {
    return QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Multi-row INSERT of `rows` rows with `cols` columns: "(:P1, :P2, ...), (...)".
QString valuesList(int rows, int cols) {
    QStringList r;
    int n = 0;
    for (int i = 0; i < rows; ++i) {
        QStringList c;
        for (int j = 0; j < cols; ++j)
            c << QStringLiteral(":P") + QString::number(++n);
        r << QLatin1Char('(') + c.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return r.join(QStringLiteral(", "));
}

// Inserts `count` rows produced by `row` into `table`, in transactions of 10,000 rows; MariaDB
// takes 500 rows per statement, Firebird one (prepared once).
void load(const db::Connection& c, const QString& table, const QStringList& columns, qint64 count,
          const std::function<QVariantList(qint64)>& row) {
    const bool my = c.dialect() == db::Dialect::MySql;
    const int perStatement = my ? 500 : 1;
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                         columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    QSqlQuery full(c.database());
    full.prepare(head + valuesList(perStatement, int(columns.size())));
    qint64 done = 0;
    while (done < count) {
        db::Transaction t(c);
        const qint64 end = std::min(count, done + 10000);
        while (done < end) {
            const int n = int(std::min<qint64>(perStatement, end - done));
            QSqlQuery partial(c.database());
            QSqlQuery& q = n == perStatement ? full : partial;
            if (n != perStatement)
                q.prepare(head + valuesList(n, int(columns.size())));
            int p = 0;
            for (int i = 0; i < n; ++i)
                for (const QVariant& v : row(done + i))
                    q.bindValue(QStringLiteral(":P") + QString::number(++p), v);
            if (!q.exec())
                die(table + QStringLiteral(": ") + q.lastError().text());
            done += n;
        }
        t.commit();
        if (count >= 200000 && done % 200000 == 0)
            std::fprintf(stderr, "  %s: %lld\n", qPrintable(table), static_cast<long long>(done));
    }
}

void fill(const db::Connection& c, int articles, qint64 journal, const QDate& today) {
    load(c, QStringLiteral("Stammdaten"),
         {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("GRUPPE"),
          QStringLiteral("LAGERBESTAND")},
         articles, [](qint64 i) {
             return QVariantList{articleNo(int(i)), QStringLiteral("Artikel %1").arg(i),
                                 QStringLiteral("Gruppe %1").arg(i % 40), 100.0};
         });
    const QDate first = today.addYears(-5);
    const qint64 span = first.daysTo(today);
    const QStringList remarks = {QStringLiteral("Lieferschein"), QStringLiteral("Retoure"),
                                 QStringLiteral("Muster"), QStringLiteral("Inventur"),
                                 QStringLiteral("Kommission")};
    auto common = [&](QRandomGenerator& g, QVariantList& v) {
        v << articleNo(int(g.bounded(articles))) << QDateTime(first.addDays(g.bounded(span)), QTime(0, 0))
          << QTime(int(g.bounded(24)), int(g.bounded(60)), int(g.bounded(60)))
                 .toString(QStringLiteral("HH:mm:ss"))
          << double(1 + g.bounded(50));
    };
    auto remark = [&](QRandomGenerator& g) {
        return g.bounded(2) ? QVariant(remarks.at(int(g.bounded(remarks.size()))))
                            : QVariant(QMetaType(QMetaType::QString));
    };
    const QStringList jCols = {QStringLiteral("ARTIKELNUMMER"),
                               QStringLiteral("LIEFERDATUM"),
                               QStringLiteral("UHRZEIT"),
                               QStringLiteral("LIEFERMENGE"),
                               QStringLiteral("LAGER"),
                               QStringLiteral("LAGERORT"),
                               QStringLiteral("AKTGESAMTLAGERBESTAND"),
                               QStringLiteral("SACHBEARBEITER"),
                               QStringLiteral("BEMERKUNG"),
                               QStringLiteral("BEMERKUNG2")};
    for (const QString& table : {QStringLiteral("Eingang"), QStringLiteral("Ausgang")}) {
        QRandomGenerator g(table == QLatin1String("Eingang") ? 1 : 2);
        load(c, table, jCols, journal * 2 / 5, [&](qint64) {
            QVariantList v;
            common(g, v);
            v << int(1 + g.bounded(5)) << QStringLiteral("R%1").arg(g.bounded(200)) << 100.0
              << QStringLiteral("Bearbeiter %1").arg(g.bounded(10)) << remark(g) << remark(g);
            return v;
        });
    }
    QRandomGenerator g(3);
    load(c, QStringLiteral("Umbuch"),
         {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("UMBUCHDATUM"), QStringLiteral("UHRZEIT"),
          QStringLiteral("MENGE"), QStringLiteral("AUSGANGSLAGER"), QStringLiteral("AUSGANGSLAGERORT"),
          QStringLiteral("EINGANGSLAGER"), QStringLiteral("EINGANGSLAGERORT"),
          QStringLiteral("SACHBEARBEITER"), QStringLiteral("BEMERKUNG")},
         journal - 2 * (journal * 2 / 5), [&](qint64) {
             QVariantList v;
             common(g, v);
             v << int(1 + g.bounded(5)) << QStringLiteral("R%1").arg(g.bounded(200)) << int(1 + g.bounded(5))
               << QStringLiteral("R%1").arg(g.bounded(200))
               << QStringLiteral("Bearbeiter %1").arg(g.bounded(10)) << remark(g);
             return v;
         });
    // Fresh index statistics, as a database in use has them.
    if (c.dialect() == db::Dialect::Firebird) {
        QSqlQuery idx(c.database());
        idx.exec(QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0"));
        QStringList names;
        while (idx.next())
            names << idx.value(0).toString().trimmed();
        for (const QString& n : names)
            QSqlQuery(c.database()).exec(QStringLiteral("SET STATISTICS INDEX ") + n);
    } else {
        for (const char* t : {"Stammdaten", "Eingang", "Ausgang", "Umbuch"})
            QSqlQuery(c.database()).exec(QStringLiteral("ANALYZE TABLE ") + QLatin1String(t));
    }
}

// Firebird: forced writes off for the load and the measurements (the disk's cost is not what is
// measured), with the administration tool on the database before the session opens.
void forcedWritesOff(const db::ConnectionParams& p) {
    if (p.backend == db::Backend::MySql)
        return;
    QString target = p.database;
    if (!p.host.isEmpty())
        target =
            p.host + (p.port > 0 ? QStringLiteral("/%1").arg(p.port) : QString()) + QLatin1Char(':') + target;
    QProcess gfix;
    QStringList args = {QStringLiteral("-write"), QStringLiteral("async")};
    if (!p.user.isEmpty())
        args << QStringLiteral("-user") << p.user;
    if (!p.password.isEmpty())
        args << QStringLiteral("-password") << p.password;
    gfix.start(QStringLiteral("gfix"), args << target);
    if (!gfix.waitForFinished(60000) || gfix.exitCode() != 0)
        die(QStringLiteral("gfix: ") + QString::fromLocal8Bit(gfix.readAllStandardError()));
}

// The bare counterpart: the statement run directly, the first `limit` rows read.
int runBare(const db::Connection& c, const Statement& st, int limit) {
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    q.prepare(c.dialect() == db::Dialect::MySql ? st.sql + QStringLiteral(" LIMIT ") + QString::number(limit)
                                                : st.sql);
    for (const auto& [name, value] : st.params)
        q.bindValue(QLatin1Char(':') + name, value);
    if (!q.exec())
        die(q.lastError().text());
    int n = 0;
    const int cols = q.record().count();
    while (n < limit && q.next()) {
        QVariantList row;
        for (int i = 0; i < cols; ++i)
            row << q.value(i);
        ++n;
    }
    return n;
}

struct Timing {
    double prog = 0, bare = 0;
    int rows = 0;
};

// Opens the three grids for the state `runs` times (articles drawn at random) and issues the
// same statements bare.
Timing measure(app::Session& s, MovementHistory& h, HistoryState state, const QStringList& articles, int runs,
               const QDate& today) {
    std::vector<double> prog, bare;
    QRandomGenerator g(42);
    int rows = 0;
    for (int r = 0; r < runs; ++r) {
        const QString art = articles.at(int(g.bounded(qsizetype(articles.size()))));
        const QString statementArticle = state.scope == Scope::Alle ? QString() : art;
        // The statements once untimed first: whichever side ran first would otherwise read the
        // rows from disk and leave them in the server's cache for the other (on a journal larger
        // than MariaDB's buffer pool that alone makes the first side look several times slower).
        for (Journal j : kJournals)
            runBare(s.lager(), historyStatement(j, statementArticle, state, today, {}, s.lager().dialect()),
                    kScreen);
        QElapsedTimer t;
        t.start();
        h.apply(state, art, today);
        prog.push_back(t.nsecsElapsed() / 1e6);
        rows = 0;
        for (Journal j : kJournals) {
            if (!h.model(j)->lastError().isEmpty())
                die(h.model(j)->lastError());
            rows += h.model(j)->rowCount();
        }
        h.close();
        t.restart();
        for (Journal j : kJournals)
            runBare(s.lager(), historyStatement(j, statementArticle, state, today, {}, s.lager().dialect()),
                    kScreen);
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    return {median(prog), median(bare), rows};
}

void printRow(const QString& what, const Timing& t, const QString& result = {}) {
    std::printf("%-52s %6d %10.2f %10.2f %7.2f\n", qPrintable(what), t.rows, t.prog, t.bare,
                t.bare > 0 ? t.prog / t.bare : 0.0);
    if (!result.isEmpty())
        std::printf("RESULT;history;%s;%s;%.3f;%.3f;%.2f\n", qPrintable(result),
                    qPrintable(test::backendName(test::backendUnderTest())), t.prog, t.bare,
                    t.bare > 0 ? t.prog / t.bare : 0.0);
    std::fflush(stdout);
}

// The real window "Warenbewegungen" opened on the current article of the main window: from
// creating it until it is shown with the first row of its grids there; against the three
// statements issued bare. The articles are drawn from the main window's first screen.
void measureWindow(app::Session& s, int runs, const QDate& today) {
    ui::HauptFormular main(s);
    main.show();
    QCoreApplication::processEvents();
    articles::ArticleListModel* list = main.articleList();
    const int shown = std::min(list->rowCount(), kScreen);
    if (shown == 0) {
        std::printf("window: the article list is empty\n");
        return;
    }
    std::vector<double> prog, bare;
    QRandomGenerator g(7);
    int rows = 0;
    const HistoryState one = HistoryState::initial(today);
    // One opening not counted: the window's first construction loads its layouts.
    for (int r = -1; r < runs; ++r) {
        const int row = int(g.bounded(shown));
        main.articleGrid()->setCurrentIndex(list->index(row, 0));
        QCoreApplication::processEvents();
        const QString art = main.currentArticleNumber();
        // untimed first, as in measure()
        for (Journal j : kJournals)
            runBare(s.lager(), historyStatement(j, art, one, today, {}, s.lager().dialect()), kScreen);
        QElapsedTimer t;
        t.start();
        {
            ui::WarenbewegungenFormular w(s, main.currentArticle());
            w.show();
            QCoreApplication::processEvents();
            QElapsedTimer wait;
            wait.start();
            auto firstRow = [&] {
                for (Journal j : kJournals)
                    if (w.grid(j)->model()->rowCount() > 0)
                        return true;
                return false;
            };
            while (!firstRow() && wait.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const double ms = t.nsecsElapsed() / 1e6;
            rows = 0;
            for (Journal j : kJournals)
                rows += w.grid(j)->model()->rowCount();
            w.reject();
            if (r >= 0)
                prog.push_back(ms);
        }
        t.restart();
        for (Journal j : kJournals)
            runBare(s.lager(), historyStatement(j, art, one, today, {}, s.lager().dialect()), kScreen);
        if (r >= 0)
            bare.push_back(t.nsecsElapsed() / 1e6);
    }
    printRow(QStringLiteral("window, one article (shown, first row there)"),
             {median(prog), median(bare), rows}, QStringLiteral("Fenster Warenbewegungen ein Artikel"));
}

// Whether windows can be made: a display, or the offscreen platform (chosen when there is no
// display and no platform is set).
bool prepareWindows() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    if (platforms.entryList({QStringLiteral("*offscreen*")}, QDir::Files).isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

// The installation in `folder`, opened as the program opens it.
std::unique_ptr<app::Session> openInstallation(const QString& folder) {
    app::StartOptions o;
    o.folders.program = QDir(folder).absolutePath();
    o.folders.shared = app::sharedDataFolder();
    o.connectionPrefix = QStringLiteral("benchdaten");
    o.openCustomerModule = false;
    try {
        return app::Session::start(o);
    } catch (const app::StartError& e) {
        die(folder + QStringLiteral(": ") + e.messageKey + QLatin1Char(' ') + e.detail);
    }
}

// Articles that have movements, in article number order.
QStringList articlesWithMovements(const db::Connection& c) {
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ARTIKELNUMMER FROM Stammdaten WHERE LETZTER_WE IS NOT NULL OR "
                               "LETZTER_WA IS NOT NULL ORDER BY ARTIKELNUMMER")))
        die(q.lastError().text());
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const bool windows = prepareWindows();
    std::unique_ptr<QCoreApplication> app =
        windows ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = app->arguments();
    const QString daten = qEnvironmentVariable("TOLVEX_BENCH_DATEN");
    const QString groesse = qEnvironmentVariable("TOLVEX_BENCH_GROESSE");
    const bool gross = groesse == QLatin1String("gross");
    const bool klein = groesse == QLatin1String("klein");
    const int runs = int(std::max<qint64>(1, argValue(args, QStringLiteral("--runs"), 9)));
    const QDate today = QDate::currentDate();

    std::unique_ptr<test::TestInstallation> inst;
    std::unique_ptr<app::Session> s;
    QStringList articles;
    if (!daten.isEmpty()) {
        s = openInstallation(daten);
        articles = articlesWithMovements(s->lager());
        if (articles.isEmpty())
            die(QStringLiteral("no article with movements in ") + daten);
        std::printf("Backend: %s, installation %s, %lld articles with movements, %d runs\n",
                    qPrintable(test::backendName(test::backendUnderTest())), qPrintable(daten),
                    static_cast<long long>(articles.size()), runs);
    } else {
        const int count = int(argValue(args, QStringLiteral("--articles"),
                                       gross   ? 100000
                                       : klein ? 2000
                                               : 10000));
        const qint64 journal = argValue(args, QStringLiteral("--journal"),
                                        gross   ? 10000000
                                        : klein ? 100000
                                                : 300000);
        inst = std::make_unique<test::TestInstallation>();
        if (!inst->isValid())
            die(inst->error());
        forcedWritesOff(inst->lager());
        s = inst->openSession();
        std::printf("Backend: %s, %d articles, %lld journal rows, %d runs\n",
                    qPrintable(test::backendName(inst->backend())), count, static_cast<long long>(journal),
                    runs);
        QElapsedTimer loadTime;
        loadTime.start();
        fill(s->lager(), count, journal, today);
        std::printf("Loaded in %.1f s\n\n", loadTime.elapsed() / 1000.0);
        for (int i = 0; i < count; ++i)
            articles << articleNo(i);
    }

    {
        MovementHistory h(*s);
        std::printf("%-52s %6s %10s %10s %7s\n", "Grids (three statements, first screen)", "rows", "ms",
                    "bare ms", "ratio");
        HistoryState one = HistoryState::initial(today);
        printRow(QStringLiteral("one article, no filter"), measure(*s, h, one, articles, runs, today),
                 QStringLiteral("Bewegungen ein Artikel"));
        HistoryState month = HistoryState::initial(today);
        month.scope = Scope::Alle;
        month.filter = TimeFilter::Monat;
        const QDate m = today.addYears(-2);
        month.jahr = m.year();
        month.monat = m.month();
        printRow(QStringLiteral("all articles, one month"), measure(*s, h, month, articles, runs, today),
                 QStringLiteral("Bewegungen alle Artikel ein Monat"));
        HistoryState all = HistoryState::initial(today);
        all.scope = Scope::Alle;
        printRow(QStringLiteral("all articles, no filter"), measure(*s, h, all, articles, runs, today),
                 QStringLiteral("Bewegungen alle Artikel ohne Filter"));

        std::printf("\nSort orders\n");
        const QStringList sorts = sortChoices();
        for (int i = 0; i < kSortOrders; ++i) {
            one.sort = SortOrder(i);
            month.sort = SortOrder(i);
            printRow(QStringLiteral("one article, ") + sorts.at(i),
                     measure(*s, h, one, articles, std::min(runs, 5), today));
            printRow(QStringLiteral("all, one month, ") + sorts.at(i),
                     measure(*s, h, month, articles, std::min(runs, 3), today));
        }
    }

    if (windows && !args.contains(QStringLiteral("--ohne-fenster"))) {
        std::printf("\nWindow\n");
        measureWindow(*s, runs, today);
    } else {
        std::printf("\nWindow: no display and no offscreen platform, not measured\n");
    }
    return 0;
}
