// Benchmark of the storage locations on a fresh database of the backend in TOLVEX_TEST_BACKEND
// (embedded when unset; the server backends read the same variables as the tests):
//  1. generating 20,000 locations with the generator (check pass, question, one prepared INSERT
//     in one transaction) against the same INSERT executed directly 20,000 times;
//  2. building each choice-list mode (A, AST, AF, AF1, AFZ, each without and with the chart
//     figures) for an article against issuing the same statements bare and reading their rows.
// Prints medians and ratios; asserts nothing.
//
//   bench_locations [--locations N] [--articles N] [--runs N]
// (--articles defaults to 100,000 when TOLVEX_BENCH_GROESSE is "gross", else 2,000)

#include "app/yesasker.h"
#include "db/query.h"
#include "locations/choicelist.h"
#include "locations/generator.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvex;
using namespace tolvex::locations;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void exec(const db::Connection& c, const QString& sql) {
    db::Query q(c, QStringLiteral("bench"));
    q.exec(sql);
}

int argValue(const QStringList& args, const QString& name, int fallback) {
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

// The generator's block: 20 rows x 10 shelves x N/200 bins.
GeneratorInput block(int lager, int locations) {
    GeneratorInput in = GeneratorInput::defaults(GeneratorKind::Kleinteile);
    in.lager = lager;
    in.counts = {20, 10, std::max(1, locations / 200)};
    return in;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int locations = argValue(args, QStringLiteral("--locations"), 20000);
    // bench/run --gross: the articles of a real warehouse, whose location rows the choice lists
    // must look past.
    const bool gross = qEnvironmentVariable("TOLVEX_BENCH_GROESSE") == QLatin1String("gross");
    const int articles = argValue(args, QStringLiteral("--articles"), gross ? 100000 : 2000);
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), 7));

    test::TestInstallation inst;
    if (!inst.isValid()) {
        std::fprintf(stderr, "bench_locations: %s\n", qPrintable(inst.error()));
        return 1;
    }
    db::Connection conn = inst.openLager();
    std::printf("Backend: %s, %d locations, %d articles, %d runs\n",
                qPrintable(test::backendName(inst.backend())), locations, articles, runs);

    // 1. Generating.
    std::vector<double> gen, bare;
    app::YesAsker yes;
    const GeneratorPlan plan(block(1, locations));
    // The two take turns in going first, so that neither always meets the other's deleted rows.
    auto runGenerator = [&] {
        exec(conn, QStringLiteral("DELETE FROM Lager"));
        QElapsedTimer t;
        t.start();
        generateLocations(conn, block(1, locations), yes);
        gen.push_back(t.nsecsElapsed() / 1e6);
    };
    auto runBare = [&] {
        exec(conn, QStringLiteral("DELETE FROM Lager"));
        QElapsedTimer t;
        t.start();
        db::Transaction tx(conn);
        db::Query q(conn, QStringLiteral("bench"));
        q.prepare(QStringLiteral(
            "INSERT INTO Lager (LAGER, LAGERORT, DATUM, GESPERRT) VALUES (:P1, :P2, :P3, :P4)"));
        q.bind(QStringLiteral("P1"), 1)
            .bind(QStringLiteral("P3"), QDateTime(QDate::currentDate(), QTime(0, 0)))
            .bind(QStringLiteral("P4"), QStringLiteral("N"));
        for (qint64 i = 0; i < plan.count(); ++i)
            q.bind(QStringLiteral("P2"), plan.nameAt(i)).exec();
        tx.commit();
        bare.push_back(t.nsecsElapsed() / 1e6);
    };
    for (int r = 0; r < std::max(2, runs / 2); ++r) {
        if (r % 2 == 0) {
            runGenerator();
            runBare();
        } else {
            runBare();
            runGenerator();
        }
    }
    std::printf("\nGenerating %lld locations\n", plan.count());
    std::printf("  generator  median %9.1f ms\n  bare       median %9.1f ms\n  ratio      %9.2f\n",
                median(gen), median(bare), median(gen) / median(bare));
    std::printf("RESULT;locations;Lagerortgenerator %lld Lagerorte;%s;%.3f;%.3f;%.2f\n", plan.count(),
                qPrintable(test::backendName(inst.backend())), median(gen), median(bare),
                median(gen) / median(bare));

    // 2. The choice lists. Types on half the locations, every tenth blocked; articles with
    // three rows each on the first locations, the article under test with five.
    exec(conn, QStringLiteral("DELETE FROM Lager"));
    generateLocations(conn, block(1, locations), yes);
    {
        db::Transaction tx(conn);
        exec(conn, QStringLiteral("UPDATE Lager SET LAGERORTTYP = 'Regal' WHERE LAGERORT LIKE '%Fach1%'"));
        exec(conn, QStringLiteral("UPDATE Lager SET GESPERRT = 'J' WHERE LAGERORT LIKE '%Fach3'"));
        db::Query a(conn, QStringLiteral("bench"));
        a.prepare(
            QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, ERFORD_LAGERORTTYP, LAGERBESTAND) VALUES "
                           "(:P1, :P2, 0)"));
        db::Query r(conn, QStringLiteral("bench"));
        r.prepare(
            QStringLiteral("INSERT INTO Lagerorte (ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND) VALUES "
                           "(:P1, 1, :P2, :P3)"));
        for (int i = 0; i < articles; ++i) {
            const QString nr = QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0'));
            a.bind(QStringLiteral("P1"), nr).bind(QStringLiteral("P2"), QStringLiteral("Regal")).exec();
            const int rows = i == 0 ? 5 : 3;
            for (int k = 0; k < rows; ++k)
                r.bind(QStringLiteral("P1"), nr)
                    .bind(QStringLiteral("P2"), plan.nameAt((qint64(i) * 3 + k) % plan.count()))
                    .bind(QStringLiteral("P3"), double(k + 1))
                    .exec();
        }
        tx.commit();
    }
    const QString article = QStringLiteral("ART000000");
    std::printf("\nChoice list of one article (entries; median program / bare; ratio)\n");
    for (ProposalMode mode :
         {ProposalMode::A, ProposalMode::AST, ProposalMode::AF, ProposalMode::AF1, ProposalMode::AFZ}) {
        for (bool totals : {false, true}) {
            std::vector<double> program, raw;
            int entries = 0;
            auto runProgram = [&] {
                QElapsedTimer t;
                t.start();
                const ChoiceList list = suitableLocations(conn, article, mode, totals);
                program.push_back(t.nsecsElapsed() / 1e6);
                entries = int(list.entries.size());
            };
            // The same statements, bare: the requirement read, each statement run and its rows
            // read, nothing built.
            auto runBare = [&] {
                QElapsedTimer t;
                t.start();
                const QList<ChoiceStatement> statements =
                    suitableLocationStatements(conn, article, mode, totals);
                for (const ChoiceStatement& s : statements) {
                    QSqlQuery q(conn.database());
                    q.setForwardOnly(true);
                    q.prepare(s.sql);
                    for (const auto& [name, value] : s.params)
                        q.bindValue(QLatin1Char(':') + name, value);
                    q.exec();
                    while (q.next()) {
                        q.value(0);
                        q.value(1);
                    }
                }
                raw.push_back(t.nsecsElapsed() / 1e6);
            };
            for (int r = 0; r < runs; ++r) {
                if (r % 2 == 0) {
                    runProgram();
                    runBare();
                } else {
                    runBare();
                    runProgram();
                }
            }
            std::printf("  %-3s %-11s %6d entries  %8.2f ms / %8.2f ms  ratio %5.2f\n",
                        qPrintable(proposalModeText(mode)), totals ? "with chart" : "", entries,
                        median(program), median(raw), median(program) / median(raw));
            std::printf("RESULT;locations;Auswahlliste %s%s;%s;%.3f;%.3f;%.2f\n",
                        qPrintable(proposalModeText(mode)), totals ? " mit Grafik" : "",
                        qPrintable(test::backendName(inst.backend())), median(program), median(raw),
                        median(program) / median(raw));
        }
    }
    return 0;
}
