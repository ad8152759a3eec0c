// Benchmark of the article statistics on the backend in TOLVEX_TEST_BACKEND (embedded when unset;
// the server backends read the same variables as the tests): the statistics of one article with
// ten years of issues (read, walked month by month, figures) against issuing the same statement
// bare and reading the same columns of every row.
// The data: a fresh database of its own with the article's issues among the issues of other
// articles, sized by TOLVEX_BENCH_GROESSE: "klein" 5 issues a month for the article and 50,000
// other rows, "gross" 100 a month and 2,000,000 other rows; unset as "klein". Prints medians and
// the ratio; asserts nothing.
//
//   bench_statistik [--runs N]

#include "analysis/articlestatistics.h"
#include "app/session.h"
#include "db/bulkinsert.h"
#include "db/query.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvex;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

[[noreturn]] void die(const QString& text) {
    std::fprintf(stderr, "bench_statistik: %s\n", qPrintable(text));
    std::exit(1);
}

const QString kArticle = QStringLiteral("STAT");

// `perMonth` issues of the article in each of 120 months, and `others` issues of 1,000 other
// articles over the same ten years.
void fill(const db::Connection& c, int perMonth, qint64 others) {
    const QStringList columns{QStringLiteral("ARTIKELNUMMER"), QStringLiteral("LIEFERDATUM"),
                              QStringLiteral("UHRZEIT"),       QStringLiteral("LIEFERMENGE"),
                              QStringLiteral("PALETTEN"),      QStringLiteral("LAGER"),
                              QStringLiteral("LAGERORT"),      QStringLiteral("AKTGESAMTLAGERBESTAND")};
    db::IndexSwitch indexes(c, db::DatabaseKind::Lager, {QStringLiteral("Ausgang")},
                            QStringLiteral("Indizes"));
    indexes.switchOff();
    db::BatchedTransactions tx(c, 10000, QStringLiteral("Füllen"));
    db::BulkInserter ins(c, db::DatabaseKind::Lager, QStringLiteral("Ausgang"), columns,
                         QStringLiteral("Füllen"));
    tx.begin();
    const QDate first(2015, 1, 1);
    double stock = 1e6;
    for (int m = 0; m < 120; ++m)
        for (int i = 0; i < perMonth; ++i) {
            const QDate d = first.addMonths(m).addDays(i % 28);
            stock -= 3;
            ins.add({kArticle, QDateTime(d, QTime(0, 0)), QTime(8, 0).addSecs(i * 7).toString(u"HH:mm:ss"),
                     3.0, 0.0, 1, QStringLiteral("R1"), stock});
            tx.count();
        }
    for (qint64 i = 0; i < others; ++i) {
        const QDate d = first.addDays(int(i % 3650));
        ins.add({QStringLiteral("A%1").arg(i % 1000, 6, 10, QLatin1Char('0')), QDateTime(d, QTime(0, 0)),
                 QTime(8, 0).addSecs(int(i % 30000)).toString(u"HH:mm:ss"), 1.0, 0.0, 1, QStringLiteral("R1"),
                 100.0});
        tx.count();
    }
    ins.flush();
    tx.commit();
    indexes.restore();
}

// The statement bare: prepared, bound, every row's three columns read.
qint64 runBare(const db::Connection& c) {
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (!q.prepare(analysis::statisticsStatement()))
        die(q.lastError().text());
    q.bindValue(QStringLiteral(":P1"), kArticle);
    if (!q.exec())
        die(q.lastError().text());
    qint64 rows = 0;
    double sum = 0;
    while (q.next()) {
        sum += q.value(1).toDouble() + q.value(2).toDouble() + double(q.value(0).toDate().month());
        ++rows;
    }
    static volatile double sink = 0;
    sink = sum;
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int ri = int(args.indexOf(QStringLiteral("--runs")));
    const int runs = ri >= 0 && ri + 1 < args.size() ? std::max(1, args.at(ri + 1).toInt()) : 15;
    const bool gross = qEnvironmentVariable("TOLVEX_BENCH_GROESSE") == QLatin1String("gross");
    const int perMonth = gross ? 100 : 5;
    const qint64 others = gross ? 2000000 : 50000;

    test::TestInstallation inst;
    if (!inst.isValid())
        die(inst.error());
    const auto session = inst.openSession();
    const db::Connection& c = session->lager();
    try {
        fill(c, perMonth, others);
    } catch (const db::DbError& e) {
        die(e.message());
    }

    std::vector<double> prog, bare;
    int months = 0;
    qint64 rows = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const analysis::ArticleStatistics s = analysis::readArticleStatistics(c, kArticle);
        prog.push_back(t.nsecsElapsed() / 1e6);
        months = int(s.points.size());
        t.restart();
        rows = runBare(c);
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    const double p = median(prog), b = median(bare);
    std::printf("Statistik eines Artikels: %d Monate aus %lld Warenausgängen (%lld weitere Zeilen)\n", months,
                static_cast<long long>(rows), static_cast<long long>(others));
    std::printf("RESULT;statistik;Artikelstatistik (10 Jahre Warenausgänge);%s;%.3f;%.3f;%.2f\n",
                qPrintable(test::backendName(inst.backend())), p, b, b > 0 ? p / b : 0.0);
    return 0;
}
