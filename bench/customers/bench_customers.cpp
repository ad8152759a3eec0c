// Benchmark of the customer module on a fresh installation of the backend in TOLVEX_TEST_BACKEND,
// filled by the bulk generator with 10,000 customers and 50,000 orders entered beside those of
// the issues, every third invoiced with its open item (TOLVEX_BENCH_GROESSE=klein: 2,000 and
// 10,000); at the large size (TOLVEX_BENCH_GROESSE=gross with TOLVEX_BENCH_DATEN) the installation
// of bench/run with 10 million journal rows, filled with the same numbers:
//  1. the customer list's first screen: the list model sorted by customer number, the cells of
//     the first screen read, against the same statement issued directly and its rows read;
//  2. opening the customer window (the list, the current customer's record, the form) and its
//     first screen, against the list statement and the customer's row issued directly;
//  3. a partial-text filter on the town of the open list and its first screen, against its
//     statement;
//  4. the orders tab's list (newest number first) and its first screen, against
//     "SELECT * FROM AUFTRAG ORDER BY AUFTRAGSNUMMER DESC";
//  5. the open-items list's first screen, and with the status line that walks the whole list,
//     against "SELECT * FROM OPosten ORDER BY RECHNUNGSDATUM desc" (first screen / all rows).
// Prints medians and ratios; asserts nothing.
//
//   bench_customers [--kunden N] [--auftraege N] [--runs N]

#include "app/bulkdata.h"
#include "app/session.h"
#include "customers/customerlist.h"
#include "db/dialect.h"
#include "db/query.h"
#include "kundenformular.h"
#include "sales/openitems.h"
#include "sales/orderlist.h"
#include "testdb.h"

#include <QApplication>
#include <QDir>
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

// The statement's rows all read.
void bareAll(const db::Connection& c, const QString& sql) {
    QSqlQuery q(c.database());
    q.setForwardOnly(false);
    q.exec(sql);
    const int columns = q.record().count();
    while (q.next())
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

// The installation in `folder` (filled by demo-gross), opened as the program opens it, with its
// customer module.
std::unique_ptr<app::Session> openInstallation(const QString& folder) {
    app::StartOptions o;
    o.folders.program = QDir(folder).absolutePath();
    o.folders.shared = app::sharedDataFolder();
    o.connectionPrefix = QStringLiteral("benchdaten");
    try {
        return app::Session::start(o);
    } catch (const app::StartError& e) {
        std::fprintf(stderr, "bench_customers: %s: %s %s\n", qPrintable(folder), qPrintable(e.messageKey),
                     qPrintable(e.detail));
        return nullptr;
    }
}

qint64 count(const db::Connection& c, const char* table) {
    QSqlQuery q(c.database());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    return q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString groesse = qEnvironmentVariable("TOLVEX_BENCH_GROESSE");
    const bool small = groesse == QLatin1String("klein");
    const int kunden = argValue(args, QStringLiteral("--kunden"), small ? 2000 : 10000);
    const int auftraege = argValue(args, QStringLiteral("--auftraege"), small ? 10000 : 50000);
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), 7));
    const QString backend = test::backendName(test::backendUnderTest());

    // The large run uses the installation of bench/run (10 million journal rows, its customers and
    // orders); otherwise a fresh installation filled here.
    std::unique_ptr<test::TestInstallation> inst;
    std::unique_ptr<app::Session> session;
    QElapsedTimer fillTime;
    fillTime.start();
    const QString daten = qEnvironmentVariable("TOLVEX_BENCH_DATEN");
    if (groesse == QLatin1String("gross") && !daten.isEmpty()) {
        session = openInstallation(daten);
        if (!session || !session->hasCustomerModule()) {
            std::fprintf(stderr, "bench_customers: %s without the customer module\n", qPrintable(daten));
            return 1;
        }
    } else {
        inst = std::make_unique<test::TestInstallation>();
        if (!inst->isValid()) {
            std::fprintf(stderr, "bench_customers: %s\n", qPrintable(inst->error()));
            return 1;
        }
        session = inst->openCustomerSession();
        app::BulkOptions o;
        o.artikel = 200;
        o.lagerorte = 50;
        o.bewegungen = 5000;
        o.kunden = kunden;
        o.offeneAuftraege = auftraege;
        try {
            app::fillBulkData(session->lager(), &session->kundeMain(), o);
        } catch (const db::DbError& e) {
            std::fprintf(stderr, "bench_customers: %s\n", qPrintable(e.detail()));
            return 1;
        }
    }
    const db::Connection& lager = session->kundeLager();
    std::printf("Backend: %s, %lld customers, %lld orders, %lld open items, %lld journal rows, %d runs "
                "(ready in %.1f s)\n",
                qPrintable(backend), count(session->kundeMain(), "Kunden"), count(lager, "AUFTRAG"),
                count(lager, "OPOSTEN"),
                count(lager, "Eingang") + count(lager, "Ausgang") + count(lager, "Umbuch"), runs,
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

    // The orders tab: all documents, newest number first, as the tab opens them.
    measure(
        "Auftragsliste erste Seite", backend, runs,
        [&] {
            sales::OrderListModel model(lager);
            model.refresh();
            readScreen(model);
        },
        [&] { bareScreen(lager, QStringLiteral("SELECT * FROM AUFTRAG ORDER BY AUFTRAGSNUMMER DESC")); });

    // The open-items window: its list (newest invoice first) and the status line, which walks
    // the whole list, against the list's statement.
    const QString openItems = QStringLiteral("SELECT * FROM OPosten ORDER BY RECHNUNGSDATUM desc");
    measure(
        "Offene-Posten-Liste erste Seite", backend, runs,
        [&] {
            sales::OpenItemListModel model(lager);
            model.refresh();
            readScreen(model);
        },
        [&] { bareScreen(lager, openItems); });
    measure(
        "Offene-Posten-Liste mit Statuszeile", backend, runs,
        [&] {
            sales::OpenItemListModel model(lager);
            model.refresh();
            readScreen(model);
            sales::listTotals(model);
        },
        [&] { bareAll(lager, openItems); });
    return 0;
}
