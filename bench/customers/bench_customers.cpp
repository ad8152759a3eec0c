// Benchmark of the customer list on a fresh installation of the backend in TOLVEX_TEST_BACKEND,
// filled by the bulk generator with 10,000 customers (TOLVEX_BENCH_GROESSE=klein: 2,000):
//  1. the customer list's first screen: the list model sorted by customer number, the cells of
//     the first screen read, against the same statement issued directly and its rows read;
//  2. opening the customer window (the list, the current customer's record, the form) and its
//     first screen, against the list statement and the customer's row issued directly;
//  3. a partial-text filter on the town of the open list and its first screen, against its
//     statement.
// Prints medians and ratios; asserts nothing.
//
//   bench_customers [--kunden N] [--runs N]

#include "app/bulkdata.h"
#include "customers/customerlist.h"
#include "db/dialect.h"
#include "db/query.h"
#include "kundenformular.h"
#include "testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tolvex;

namespace {

constexpr int kScreenRows = 40;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int argValue(const QStringList& args, const QString& name, int fallback) {
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

void readScreen(QAbstractItemModel& model) {
    for (int row = 0; row < std::min(kScreenRows, model.rowCount()); ++row)
        for (int col = 0; col < model.columnCount(); ++col)
            model.data(model.index(row, col));
}

// The bare counterpart: the statement, scrollable as the model opens it, and its first rows read.
void bareScreen(const db::Connection& c, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(c.database());
    q.setForwardOnly(false);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(QStringLiteral(":P%1").arg(i + 1), values.at(i));
    q.exec();
    const int columns = q.record().count();
    for (int row = 0; row < kScreenRows && q.next(); ++row)
        for (int col = 0; col < columns; ++col)
            q.value(col);
}

// Runs both in turns (so that neither always meets a warmer cache) and prints the result line.
void measure(const char* operation, const QString& backend, int runs, const std::function<void()>& program,
             const std::function<void()>& bare) {
    std::vector<double> p, b;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool programFirst = (i + k) % 2 == 0;
            QElapsedTimer t;
            t.start();
            (programFirst ? program : bare)();
            (programFirst ? p : b).push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double mp = median(p), mb = median(b);
    std::printf("RESULT;customers;%s;%s;%.3f;%.3f;%.2f\n", operation, qPrintable(backend), mp, mb,
                mb > 0 ? mp / mb : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool small = qEnvironmentVariable("TOLVEX_BENCH_GROESSE") == QLatin1String("klein");
    const int kunden = argValue(args, QStringLiteral("--kunden"), small ? 2000 : 10000);
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), 7));

    test::TestInstallation inst;
    if (!inst.isValid()) {
        std::fprintf(stderr, "bench_customers: %s\n", qPrintable(inst.error()));
        return 1;
    }
    auto session = inst.openCustomerSession();
    QElapsedTimer fillTime;
    fillTime.start();
    app::BulkOptions o;
    o.artikel = 200;
    o.lagerorte = 50;
    o.bewegungen = 5000;
    o.kunden = kunden;
    try {
        app::fillBulkData(session->lager(), &session->kundeMain(), o);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "bench_customers: %s\n", qPrintable(e.detail()));
        return 1;
    }
    const QString backend = test::backendName(inst.backend());
    std::printf("Backend: %s, %d customers, %d runs (filled in %.1f s)\n", qPrintable(backend), kunden, runs,
                fillTime.elapsed() / 1000.0);
    const db::Connection& c = session->kundeMain();
    const QString byNumber = QStringLiteral("SELECT * FROM Kunden ORDER BY ") +
                             db::dialect::upper(c.dialect(), QStringLiteral("KDNR"));

    measure(
        "Kundenliste erste Seite", backend, runs,
        [&] {
            customers::CustomerListModel model(c);
            model.sortBy(QStringLiteral("KDNR"));
            readScreen(model);
        },
        [&] { bareScreen(c, byNumber); });

    measure(
        "Kundenfenster öffnen", backend, runs,
        [&] {
            ui::KundenFormular w(*session);
            readScreen(*w.list());
        },
        [&] {
            bareScreen(c, byNumber);
            QSqlQuery row(c.database());
            row.prepare(QStringLiteral("SELECT * FROM Kunden WHERE :P1 = KDNR"));
            row.bindValue(QStringLiteral(":P1"), QStringLiteral("10001"));
            row.exec();
            row.next();
        });

    // The filter of a list that is already open, as in the window.
    customers::CustomerListModel filtered(c);
    filtered.sortBy(QStringLiteral("KDNR"));
    measure(
        "Filter Ort Teilstring erste Seite", backend, runs,
        [&] {
            filtered.filterPartial(QStringLiteral("ORT"), QStringLiteral("burg"));
            readScreen(filtered);
        },
        [&] {
            const db::Dialect d = c.dialect();
            bareScreen(c,
                       QStringLiteral("SELECT * FROM Kunden WHERE %1 LIKE %2 ORDER BY %3")
                           .arg(db::dialect::upper(d, QStringLiteral("ORT")),
                                db::dialect::upper(d, QStringLiteral(":P1")),
                                db::dialect::upper(d, QStringLiteral("KDNR"))),
                       {QStringLiteral("%burg%")});
        });
    return 0;
}
