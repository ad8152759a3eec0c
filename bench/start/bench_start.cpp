// Benchmark of the program start: app::Session::start (connections, settings rows) and the main
// window constructed and shown (offscreen) until its events are processed, against
// app::Session::start and the statements of the first screens issued directly: the article list's
// first screen, the first article's row and its location rows, its supplier pool, the search
// history "Main" and the group and unit lists. Both take turns in going first.
//
// The data: the installation in TOLVEX_BENCH_DATEN (filled by `tolvex-cli demo-gross`); without it a
// fresh installation with the demo data on the backend of TOLVEX_TEST_BACKEND.
// Prints medians and the ratio; asserts nothing.
//
//   bench_start [--runs N]

#include "app/platform.h"
#include "app/session.h"
#include "hauptformular.h"
#include "testdb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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
    std::fprintf(stderr, "bench_start: %s\n", qPrintable(text));
    std::exit(1);
}

std::unique_ptr<app::Session> start(app::StartOptions o, int run) {
    o.connectionPrefix = QStringLiteral("benchstart%1_").arg(run);
    try {
        return app::Session::start(o);
    } catch (const app::StartError& e) {
        die(o.folders.program + QStringLiteral(": ") + e.messageKey + QLatin1Char(' ') + e.detail);
    }
}

// Runs a statement and reads up to `rows` rows with all their columns.
void read(const db::Connection& c, const QString& sql, const QVariantList& params = {}, int rows = 1 << 30) {
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(QStringLiteral(":P%1").arg(i + 1), params.at(i));
    if (!q.exec())
        die(sql + QStringLiteral(": ") + q.lastError().text());
    const int columns = q.record().count();
    for (int r = 0; r < rows && q.next(); ++r)
        for (int col = 0; col < columns; ++col)
            q.value(col);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    app::prepareProcessEnvironment();
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int at = int(args.indexOf(QStringLiteral("--runs")));
    const int runs = std::max(1, at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : 7);

    app::StartOptions o;
    std::unique_ptr<test::TestInstallation> inst;
    const QString daten = qEnvironmentVariable("TOLVEX_BENCH_DATEN");
    if (!daten.isEmpty()) {
        o.folders.program = QDir(daten).absolutePath();
        o.folders.shared = app::sharedDataFolder();
    } else {
        inst = std::make_unique<test::TestInstallation>(/*demo=*/true, test::backendUnderTest(),
                                                        /*productionNames=*/true);
        if (!inst->isValid())
            die(inst->error());
        QFile f(inst->folder() + QStringLiteral("/Tollgini.txt"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            die(f.fileName());
        f.write(inst->tollginiLines().join(QStringLiteral("\r\n")).toLatin1());
        f.close();
        o.folders.program = inst->folder();
        o.folders.shared =
            inst->backend() == db::Backend::FirebirdEmbedded ? QString() : inst->folder() + QLatin1Char('/');
    }
    std::printf("Backend: %s, installation %s, %d runs\n",
                qPrintable(test::backendName(test::backendUnderTest())), qPrintable(o.folders.program), runs);

    std::vector<double> program, bare;
    int run = 0;
    auto runProgram = [&] {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<app::Session> s = start(o, ++run);
        {
            ui::HauptFormular w(*s);
            w.resize(1366, 768);
            w.show();
            QApplication::processEvents();
            program.push_back(t.nsecsElapsed() / 1e6);
        }
    };
    auto runBare = [&] {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<app::Session> s = start(o, ++run);
        const int screenRows = 40;
        read(s->lager(), s->baseArticleQuery() + QStringLiteral(" ORDER BY ARTIKELNUMMER"), {}, screenRows);
        QSqlQuery first(s->lager().database());
        first.setForwardOnly(true);
        first.exec(s->baseArticleQuery() + QStringLiteral(" ORDER BY ARTIKELNUMMER"));
        const QVariant nr = first.next() ? first.value(QStringLiteral("ARTIKELNUMMER")) : QVariant();
        first.finish();
        read(s->lager(), QStringLiteral("SELECT * FROM Stammdaten WHERE ARTIKELNUMMER = :P1"), {nr});
        read(s->lager(), QStringLiteral("SELECT * FROM Lagerorte WHERE ARTIKELNUMMER = :P1"), {nr});
        read(s->lager(), QStringLiteral("SELECT * FROM ZugLiefer WHERE ARTIKELNUMMER = :P1"), {nr});
        read(s->privat(),
             QStringLiteral("SELECT SUCHBEGRIFF FROM Suchbegriffe WHERE SUCHFELD = :P1 ORDER BY ID"),
             {QStringLiteral("Main")});
        read(s->lager(), QStringLiteral("SELECT * FROM ARTIKELGRUPPEN ORDER BY GRUPPE"));
        read(s->lager(), QStringLiteral("SELECT * FROM ARTIKELMENGENEINHEITEN ORDER BY MENGENEINHEIT"));
        bare.push_back(t.nsecsElapsed() / 1e6);
    };
    runProgram(); // warm-up of both, not counted
    runBare();
    program.clear();
    bare.clear();
    for (int i = 0; i < runs; ++i) {
        if (i % 2) {
            runBare();
            runProgram();
        } else {
            runProgram();
            runBare();
        }
    }
    const double p = median(program), b = median(bare);
    std::printf("start to the usable main window: program %.1f ms, bare %.1f ms\n", p, b);
    std::printf("RESULT;start;Start bis Hauptfenster;%s;%.1f;%.1f;%.2f\n",
                qPrintable(test::backendName(test::backendUnderTest())), p, b, b > 0 ? p / b : 0.0);
    return 0;
}
