// Benchmark of the article list's filters on a fresh database of the backend in
// TOLVEX_TEST_BACKEND (embedded when unset), with N articles (2,000 for TOLVEX_BENCH_GROESSE
// "klein" or unset, 100,000 for "gross", or --articles N): for each filter kind (partial text,
// exact text, date, number, negated, three rows) the list opened with the filter as the filter
// dialog opens it and the cells of its first screen read, against the same statement with the
// same values issued directly and the same rows read. Prints medians and ratios; asserts nothing.
//
//   bench_filter [--articles N] [--runs N]

#include "articles/articlefilter.h"
#include "articles/articlelist.h"
#include "db/query.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvex;
using articles::FilterDefinition;
using articles::FilterRow;

namespace {

// Sorts a copy and takes the element at size/2, so an even count gives the upper middle value: {3,
// 1, 4, 2} sorts to {1, 2, 3, 4} and yields v[2] = 3. An empty vector gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Returns the argument that follows the flag. If the flag is absent or is the last argument, the
// fallback is used. Text that is not a number converts to 0, so "--runs x" becomes 0, which main
// raises to 1.
int argValue(const QStringList& args, const QString& name, int fallback) {
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

// All inserts run in one transaction, which is committed after the last row. Article numbers are
// zero-padded to seven digits (i = 42 gives "A0000042"). Groups repeat every 25 articles, stock
// runs 0..19, purchase price runs 1..100, and the creation date cycles through 365 days from the
// first of January 2024.
void fill(const db::Connection& c, int articles) {
    db::Transaction tx(c);
    db::Query a(c, QStringLiteral("bench"));
    a.prepare(
        QStringLiteral("INSERT INTO Stammdaten (ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, GRUPPE, LAGERBESTAND, "
                       "EK_EURO, ARTIKEL_ANGELEGT) VALUES (:P1, :P2, :P3, :P4, :P5, :P6)"));
    // The chained binds and the exec form the loop body, so each article is one execution of the
    // prepared insert.
    for (int i = 0; i < articles; ++i)
        a.bind(QStringLiteral("P1"), QStringLiteral("A%1").arg(i, 7, 10, QLatin1Char('0')))
            .bind(QStringLiteral("P2"), QStringLiteral("Artikel Nummer %1").arg(i))
            .bind(QStringLiteral("P3"), QStringLiteral("Gruppe %1").arg(i % 25))
            .bind(QStringLiteral("P4"), double(i % 20))
            .bind(QStringLiteral("P5"), 1.0 + i % 100)
            .bind(QStringLiteral("P6"), QDateTime(QDate(2024, 1, 1).addDays(i % 365), QTime(0, 0)))
            .exec();
    tx.commit();
}

// Copies the rows by index into the definition's row slots. Row 2 is active with at least two rows
// and row 3 only with exactly three. Both links are "or", so a three-row definition matches rows
// meeting any one condition.
FilterDefinition define(bool partial, bool negate, const QList<FilterRow>& rows) {
    FilterDefinition d;
    d.partial = partial;
    d.negate = negate;
    d.link1 = d.link2 = QStringLiteral("or");
    for (int i = 0; i < rows.size(); ++i)
        d.rows[i] = rows[i];
    d.row2Active = rows.size() >= 2;
    d.row3Active = rows.size() == 3;
    return d;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Only the exact value "gross" selects the large size; "klein", unset or any other value gives
    // 2,000 articles unless --articles is passed.
    const bool gross = qEnvironmentVariable("TOLVEX_BENCH_GROESSE") == QLatin1String("gross");
    const int articles = argValue(args, QStringLiteral("--articles"), gross ? 100000 : 2000);
    // At least one run, so every median has a sample to take.
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), 7));
    const int screenRows = 40;

    test::TestInstallation inst;
    if (!inst.isValid()) {
        std::fprintf(stderr, "bench_filter: %s\n", qPrintable(inst.error()));
        return 1;
    }
    auto session = inst.openSession();
    fill(session->lager(), articles);
    const QString backend = test::backendName(inst.backend());
    std::printf("Backend: %s, %d articles, %d runs\n", qPrintable(backend), articles, runs);

    const QList<QPair<QString, FilterDefinition>> kinds = {
        {QStringLiteral("Teilstring Text"),
         define(true, false,
                {{QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("="), QStringLiteral("nummer 1")}})},
        {QStringLiteral("Exakt Text"),
         define(false, false, {{QStringLiteral("GRUPPE"), QStringLiteral("="), QStringLiteral("Gruppe 7")}})},
        {QStringLiteral("Datum"),
         define(false, false,
                {{QStringLiteral("ARTIKEL_ANGELEGT"), QStringLiteral(">="), QStringLiteral("01.10.2024")}})},
        {QStringLiteral("Zahl"),
         define(false, false, {{QStringLiteral("LAGERBESTAND"), QStringLiteral(">"), QStringLiteral("17")}})},
        {QStringLiteral("NOT Teilstring"),
         define(true, true,
                {{QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("="), QStringLiteral("nummer 1")}})},
        {QStringLiteral("Drei Zeilen"),
         define(false, false,
                {{QStringLiteral("GRUPPE"), QStringLiteral("="), QStringLiteral("Gruppe 3")},
                 {QStringLiteral("LAGERBESTAND"), QStringLiteral("<"), QStringLiteral("1")},
                 {QStringLiteral("EK_EURO"), QStringLiteral(">="), QStringLiteral("99,5")}})},
    };
    for (const auto& [name, definition] : kinds) {
        std::vector<double> program, bare;
        // Each program run overwrites this with the list's statement and bound values, so the bare
        // runs always issue what the latest program run issued.
        articles::ListFilter statement;
        // Set by the program run and read by the bare run, so both read the same number of rows,
        // at most one screen.
        int rows = 0;
        auto runProgram = [&] {
            QElapsedTimer t;
            t.start();
            articles::ArticleListModel list(*session);
            articles::applyFilter(list, *session, definition);
            rows = std::min(screenRows, list.rowCount());
            for (int row = 0; row < rows; ++row)
                for (int col = 0; col < list.columnCount(); ++col)
                    list.data(list.index(row, col));
            program.push_back(t.nsecsElapsed() / 1e6);
            // Taken after the elapsed time is recorded, so copying the statement is not part of
            // the measurement.
            statement = {list.statement(), list.boundValues()};
        };
        auto runBare = [&] {
            QElapsedTimer t;
            t.start();
            QSqlQuery q(session->lager().database());
            // The values are bound in order to :P1, :P2, …, so the i-th bound value of the list
            // goes to placeholder :P(i+1).
            q.prepare(statement.statement);
            for (int i = 0; i < statement.values.size(); ++i)
                q.bindValue(QStringLiteral(":P%1").arg(i + 1), statement.values.at(i));
            q.exec();
            const int columns = q.record().count();
            // Stops at the program's row count or at the end of the result, whichever comes first.
            for (int row = 0; row < rows && q.next(); ++row)
                for (int col = 0; col < columns; ++col)
                    q.value(col);
            bare.push_back(t.nsecsElapsed() / 1e6);
        };
        runProgram(); // warm-up, not counted; gives the statement to the bare runs
        // Drops the warm-up time, so that program and bare each hold exactly `runs` samples.
        program.clear();
        // The two take turns in going first, so that neither always meets a warmer cache.
        for (int r = 0; r < runs; ++r) {
            // Even runs start with the program and odd runs with the bare statement; with an odd
            // run count the program goes first once more.
            if (r % 2 == 0) {
                runProgram();
                runBare();
            } else {
                runBare();
                runProgram();
            }
        }
        // Ratio is program median over bare median: 12 ms against 4 ms prints 3.00.
        std::printf(
            "\nFilter %s, first screen (%d rows)\n  program  median %8.2f ms\n  bare     median %8.2f ms\n"
            "  ratio    %8.2f\n",
            qPrintable(name), rows, median(program), median(bare), median(program) / median(bare));
        // Machine-readable line with semicolon-separated fields: tag, group, label, backend,
        // program median, bare median and ratio.
        std::printf("RESULT;filter;Filter %s erste Seite;%s;%.3f;%.3f;%.2f\n", qPrintable(name),
                    qPrintable(backend), median(program), median(bare), median(program) / median(bare));
    }
    // Exits with 0 whatever the timings were.
    return 0;
}
