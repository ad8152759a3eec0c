// Benchmark of the movement history on a fresh database of the backend in TOLVEX_TEST_BACKEND
// (embedded when unset; the server backends read the same variables as the tests), filled with
// N articles and a journal of J rows (receipts, issues, transfers over five years):
//  1. opening the window's grids on one article (the three statements, first screen of each)
//     against issuing the same three statements bare and reading the same rows;
//  2. the same for all articles in one month;
//  3. every sort order, for one article and for all articles in one month (first screen).
// Prints medians and ratios; asserts nothing.
//
//   bench_history [--articles N] [--journal J] [--runs N]

#include "analysis/movementhistory.h"
#include "db/query.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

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
Timing measure(app::Session& s, MovementHistory& h, HistoryState state, int articles, int runs,
               const QDate& today) {
    std::vector<double> prog, bare;
    QRandomGenerator g(42);
    int rows = 0;
    for (int r = 0; r < runs; ++r) {
        const QString art = articleNo(int(g.bounded(articles)));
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
            runBare(s.lager(),
                    historyStatement(j, state.scope == Scope::Alle ? QString() : art, state, today), kScreen);
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    return {median(prog), median(bare), rows};
}

void printRow(const QString& what, const Timing& t) {
    std::printf("%-52s %6d %10.2f %10.2f %7.2f\n", qPrintable(what), t.rows, t.prog, t.bare,
                t.bare > 0 ? t.prog / t.bare : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int articles = int(argValue(args, QStringLiteral("--articles"), 10000));
    const qint64 journal = argValue(args, QStringLiteral("--journal"), 300000);
    const int runs = int(std::max<qint64>(1, argValue(args, QStringLiteral("--runs"), 9)));
    const QDate today = QDate::currentDate();

    test::TestInstallation inst;
    if (!inst.isValid())
        die(inst.error());
    forcedWritesOff(inst.lager());
    std::unique_ptr<app::Session> s = inst.openSession();
    std::printf("Backend: %s, %d articles, %lld journal rows, %d runs\n",
                qPrintable(test::backendName(inst.backend())), articles, static_cast<long long>(journal),
                runs);
    QElapsedTimer loadTime;
    loadTime.start();
    fill(s->lager(), articles, journal, today);
    std::printf("Loaded in %.1f s\n\n", loadTime.elapsed() / 1000.0);

    MovementHistory h(*s);
    std::printf("%-52s %6s %10s %10s %7s\n", "Grids (three statements, first screen)", "rows", "ms",
                "bare ms", "ratio");
    HistoryState one = HistoryState::initial(today);
    printRow(QStringLiteral("one article, no filter"), measure(*s, h, one, articles, runs, today));
    HistoryState month = HistoryState::initial(today);
    month.scope = Scope::Alle;
    month.filter = TimeFilter::Monat;
    const QDate m = today.addYears(-2);
    month.jahr = m.year();
    month.monat = m.month();
    printRow(QStringLiteral("all articles, one month"), measure(*s, h, month, articles, runs, today));
    HistoryState all = HistoryState::initial(today);
    all.scope = Scope::Alle;
    printRow(QStringLiteral("all articles, no filter"), measure(*s, h, all, articles, runs, today));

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
    return 0;
}
