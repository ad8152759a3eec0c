// Commands for large installations: demo-gross (generated warehouse), pruefen (consistency).
#include "cli.h"

#include "analysis/consistency.h"
#include "app/bulkdata.h"

#include <QElapsedTimer>
#include <QLocale>

namespace tolvex::cli {

namespace {

// A whole number option; false (after a message) when it is given and not a number >= min.
bool readCount(Context& ctx, const QString& name, qint64 minimum, qint64* value) {
    // When the option is absent, the function returns true and leaves *value untouched, so the
    // default copied from BulkOptions stays in force.
    if (!ctx.options().isSet(name))
        return true;
    bool ok = false;
    // toLongLong fails on anything that is not a plain integer, so "1.5" or "abc" give ok false. A
    // number below the minimum is also refused, e.g. --lagerorte 3 against the minimum of 4.
    const qint64 v = ctx.options().value(name).toLongLong(&ok);
    if (!ok || v < minimum) {
        ctx.err() << QStringLiteral("--%1 erwartet eine ganze Zahl ab %2\n").arg(name).arg(minimum);
        return false;
    }
    *value = v;
    return true;
}

// Reads each count into a wide local that starts from the BulkOptions default, checks it, narrows
// it into the options, runs the bulk fill and prints throughput figures.
int runDemoGross(Context& ctx) {
    app::BulkOptions o;
    // qint64 locals let oversized input be checked before the int casts below.
    qint64 artikel = o.artikel, lagerorte = o.lagerorte, bewegungen = o.bewegungen, kunden = o.kunden,
           offen = o.offeneAuftraege, jahre = o.jahre, seed = o.seed, commit = o.rowsPerCommit;
    // The || chain stops at the first bad option, so only one message is written.
    if (!readCount(ctx, QStringLiteral("artikel"), 1, &artikel) ||
        !readCount(ctx, QStringLiteral("lagerorte"), 4, &lagerorte) ||
        !readCount(ctx, QStringLiteral("bewegungen"), 0, &bewegungen) ||
        !readCount(ctx, QStringLiteral("kunden"), 0, &kunden) ||
        !readCount(ctx, QStringLiteral("offene-auftraege"), 0, &offen) ||
        !readCount(ctx, QStringLiteral("jahre"), 1, &jahre) ||
        !readCount(ctx, QStringLiteral("seed"), 0, &seed) ||
        !readCount(ctx, QStringLiteral("commit"), 1, &commit))
        return Usage;
    // Upper limits for three counts are checked here, before their int casts.
    if (artikel > 9000000 || lagerorte > 1000000 || jahre > 50) {
        ctx.err() << QStringLiteral(
            "demo-gross: höchstens 9.000.000 Artikel, 1.000.000 Lagerorte, 50 Jahre\n");
        return Usage;
    }
    o.artikel = int(artikel);
    o.lagerorte = int(lagerorte);
    o.bewegungen = bewegungen;
    o.kunden = int(kunden);
    // Open orders are not refused above the cap but clamped, e.g. 12,000,000 becomes 10,000,000.
    o.offeneAuftraege = int(std::min<qint64>(offen, 10000000));
    o.jahre = int(jahre);
    o.seed = quint32(seed);
    o.rowsPerCommit = int(commit);
    // Both flags are inverted: by default indexes are rebuilt and forced writes are off; the
    // "-behalten" switches keep them.
    o.rebuildIndexes = !ctx.options().isSet(QStringLiteral("indizes-behalten"));
    o.forcedWritesOff = !ctx.options().isSet(QStringLiteral("forced-writes-behalten"));
    // Each progress line is flushed at once so it appears while the long fill is still running;
    // ctx is captured by reference.
    o.progress = [&](const QString& line) {
        ctx.out() << line << QLatin1Char('\n');
        ctx.out().flush();
    };
    app::Session& s = ctx.session();
    // Without the customer module a null connection is passed, and the line below announces that
    // customers and orders are skipped.
    const db::Connection* kundenDb = s.hasCustomerModule() ? &s.kundeMain() : nullptr;
    if (!kundenDb)
        ctx.out() << QStringLiteral("Ohne Kundenmodul: Kunden und Aufträge entfallen\n");
    try {
        const app::BulkResult r = app::fillBulkData(s.lager(), kundenDb, o);
        const QLocale de(QLocale::German);
        // The movement rate uses only journal rows (receipts + issues + transfers) divided by
        // journalSeconds.
        const qint64 journal = r.eingaenge + r.ausgaenge + r.umbuchungen;
        // std::max(…, 0.001) avoids a division by zero, e.g. 5,000 rows in 0 s report 5,000,000
        // rows/s; counts use German digit grouping.
        ctx.out() << QStringLiteral("Fertig: %1 Zeilen in %2 s (%3 Zeilen/s); Bewegungen %4 Zeilen/s; "
                                    "Indexaufbau %5 s\n")
                         .arg(de.toString(r.rows))
                         .arg(r.seconds, 0, 'f', 1)
                         .arg(de.toString(qint64(double(r.rows) / std::max(r.seconds, 0.001))))
                         .arg(de.toString(qint64(double(journal) / std::max(r.journalSeconds, 0.001))))
                         .arg(r.indexSeconds, 0, 'f', 1);
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    return Done;
}

// Runs the read-only consistency check, times it and returns Done only when the report is
// consistent.
int runPruefen(Context& ctx) {
    QElapsedTimer timer;
    timer.start();
    analysis::ConsistencyReport report;
    analysis::ConsistencyOptions o;
    app::Session& s = ctx.session();
    o.privat = &s.privat();
    o.kunden = s.hasCustomerModule() ? &s.kundeMain() : nullptr;
    // --lagerorte additionally compares each location's stock with that location's movements.
    o.lagerortBewegungen = ctx.options().isSet(QStringLiteral("lagerorte"));
    try {
        report = analysis::checkConsistency(
            s.lager(),
            [&](const QString& step, int percent) {
                // Progress goes to standard error, so standard output carries only the report.
                if (ctx.options().isSet(QStringLiteral("fortschritt"))) {
                    // The percent is right-aligned to width 3, e.g. "  5 % step".
                    ctx.err() << QStringLiteral("%1 % %2\n").arg(percent, 3).arg(step);
                    ctx.err().flush();
                }
            },
            o);
    } catch (const db::DbError& e) {
        ctx.failure(e);
        return Failed;
    }
    // The report is printed only when the check finished without a database error.
    ctx.out() << analysis::reportText(report);
    // Elapsed milliseconds become seconds with one decimal, e.g. 12345 ms gives "12.3".
    ctx.out() << QStringLiteral("Prüfdauer: %1 s\n").arg(timer.elapsed() / 1000.0, 0, 'f', 1);
    // An inconsistency yields Failed, so scripts can test the exit code.
    return report.isConsistent() ? Done : Failed;
}

// Options marked true take a value; indizes-behalten and forced-writes-behalten are plain
// switches.
const Registration demoGross(Command{
    QStringLiteral("demo-gross"),
    QStringLiteral("demo-gross --artikel N --lagerorte M --bewegungen K [--kunden C] [--offene-auftraege A] "
                   "[--jahre J] [--seed S] "
                   "[--commit R] [--indizes-behalten] [--forced-writes-behalten]   füllt eine leere "
                   "Installation mit einem großen Lager"),
    {{QStringLiteral("artikel"), true},
     {QStringLiteral("lagerorte"), true},
     {QStringLiteral("bewegungen"), true},
     {QStringLiteral("kunden"), true},
     {QStringLiteral("offene-auftraege"), true},
     {QStringLiteral("jahre"), true},
     {QStringLiteral("seed"), true},
     {QStringLiteral("commit"), true},
     {QStringLiteral("indizes-behalten"), false},
     {QStringLiteral("forced-writes-behalten"), false}},
    true,
    runDemoGross});

const Registration pruefen(Command{
    QStringLiteral("pruefen"),
    QStringLiteral(
        "pruefen [--lagerorte] [--fortschritt]   prüft Bestände, Bewegungen, Lagerorte, Schlüssel und "
        "Seriennummern, ohne etwas zu ändern (Rückgabe 0: alles stimmt); --lagerorte vergleicht auch "
        "jeden Lagerortbestand mit den Bewegungen seines Lagerorts"),
    {{QStringLiteral("fortschritt"), false}, {QStringLiteral("lagerorte"), false}},
    true,
    runPruefen});

} // namespace

} // namespace tolvex::cli
