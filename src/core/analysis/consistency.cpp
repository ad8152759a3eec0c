/*
 * Checks a warehouse database for stocks that disagree with each other or with the movement
 * journals, and renders the findings as text. checkConsistency runs one Checker. It raises the
 * server's grouping memory and opens a read snapshot, then compares article totals, finds location
 * rows without master data, checks one-row tables and main locations, balances serial numbers and,
 * when the options ask, balances each location against its movements. It commits the snapshot and
 * restores the memory settings. Every finding goes through add, which counts all findings per kind
 * but lists at most maxListed of each. reportText prints the kinds in the order of
 * allFindingKinds.
 */
#include "consistency.h"

#include "app/numbers.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "settings/messages.h"
#include "settings/msgids.h"

#include <QHash>
#include <QLocale>
#include <QScopeGuard>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tolvex::analysis {

namespace {

// Two quantities that differ by at most this amount count as equal. The same bound marks a serial
// number's quantity as used up.
constexpr double kTolerance = 1e-6;
const QString kStep = QStringLiteral("Fehler beim Prüfen der Datenbank");

QString msg(settings::MessageCatalogue::Key key) {
    return settings::MessageCatalogue::builtIn().text(key);
}

// A quantity in the German way with up to 6 decimals: 12,5 / -3 / 0,000001.
QString num(double v) {
    // Values this close to 0 print as 0; otherwise, for example, -0,0000001 would end up as "-0"
    // after the trimming.
    if (std::fabs(v) < 5e-7)
        v = 0;
    // The German locale groups thousands as well, so 1234.5 becomes "1.234,500000" and, after the
    // trimming below, "1.234,5"; 3 becomes "3,000000", then "3," and then "3".
    QString s = QLocale(QLocale::German).toString(v, 'f', 6);
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char(',')))
            s.chop(1);
    }
    return s;
}

// Not within the tolerance; a value that is not finite never matches (NaN compares false).
bool differs(double a, double b) {
    return !(std::fabs(a - b) <= kTolerance);
}

// A grouped sum together with the number of rows it covers; the row counts feed the report's
// header totals.
struct Sum {
    double value = 0;
    qint64 rows = 0;
};

// A location row of an article: what Lagerorte holds and what the movements at its location add up to.
struct LocationRow {
    QString artikel;
    int lager = 0;
    QString ort;
    double stored = 0;
    double moved = 0;
};

// Holds the connection, the options and the report being filled. The report and the location rows
// accumulate across the checks of one run().
class Checker {
public:
    Checker(const db::Connection& c, const ProgressFn& progress, const ConsistencyOptions& o)
        : m_c(c), m_progress(progress), m_o(o) {}

    ConsistencyReport run();

private:
    // Transaction control as plain text (not every server prepares these statements).
    void control(const QString& sql) {
        // Uses a plain QSqlQuery on the connection's database; a failure throws statementFailure
        // with this step's text.
        QSqlQuery q(m_c.database());
        if (!q.exec(sql))
            throw db::statementFailure(kStep, sql, q.lastError(), m_c.dialect());
    }
    void step(const QString& text, int percent) {
        if (m_progress)
            m_progress(text, percent);
    }
    void add(FindingKind kind, const QString& artikel, const QString& text) {
        // counts[kind] is created on first use. Findings past maxListed are only counted, and
        // reportText adds a line for the rest.
        qint64& n = m_r.counts[kind];
        if (n < m_o.maxListed)
            m_r.listed.append({kind, artikel, text});
        ++n;
    }
    // Grouped sums: article -> (sum, rows).
    QHash<QString, Sum> sumsByArticle(const QString& sql);
    // The receipts' or issues' sums per article; with lagerortBewegungen read grouped by article
    // and location, and the location sums (times `sign`) go to the location rows too.
    QHash<QString, Sum> journalSums(const QString& table, double sign);
    LocationRow& locationRow(const QString& artikel, int lager, const QString& ort);
    void articleTotals();
    void orphanRows();
    void rowsWithout(FindingKind kind, const QString& missing);
    void duplicates();
    void serials();
    void locationMovements();

    const db::Connection& m_c;
    ProgressFn m_progress;
    ConsistencyOptions m_o;
    ConsistencyReport m_r;
    QHash<QString, LocationRow> m_locations; // key: article, warehouse and location
};

QHash<QString, Sum> Checker::sumsByArticle(const QString& sql) {
    db::Query q(m_c, kStep);
    q.setForwardOnly(true);
    q.exec(sql);
    QHash<QString, Sum> out;
    while (q.next())
        out.insert(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toLongLong()});
    return out;
}

LocationRow& Checker::locationRow(const QString& artikel, int lager, const QString& ort) {
    // The three parts are joined with a control character into one hash key. A fresh entry has a
    // null article, which marks it as not yet filled.
    LocationRow& r = m_locations[artikel + QChar(0x1f) + QString::number(lager) + QChar(0x1f) + ort];
    if (r.artikel.isNull()) {
        r.artikel = artikel;
        r.lager = lager;
        r.ort = ort;
    }
    return r;
}

// Grouped by article (and by location too when the location rows are checked: then one pass
// serves both checks), reading the whole table (see dialect::groupWithoutIndex).
QHash<QString, Sum> Checker::journalSums(const QString& table, double sign) {
    const bool byLocation = m_o.lagerortBewegungen;
    const QString keys =
        byLocation ? QStringLiteral("ARTIKELNUMMER, LAGER, LAGERORT") : QStringLiteral("ARTIKELNUMMER");
    // Grouping by location adds two key columns, so the sum and the row count move from columns 1
    // and 2 to columns 3 and 4.
    const int sumColumn = byLocation ? 3 : 1;
    db::Query q(m_c, kStep);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT %1, SUM(LIEFERMENGE), COUNT(*) FROM %2 GROUP BY %1")
               .arg(keys, db::dialect::groupWithoutIndex(m_c.dialect(), table)));
    QHash<QString, Sum> out;
    while (q.next()) {
        const QString artikel = q.value(0).toString();
        const double sum = q.value(sumColumn).toDouble();
        // With location grouping one article arrives in several rows, and += folds them back into
        // one article sum.
        Sum& s = out[artikel];
        s.value += sum;
        s.rows += q.value(sumColumn + 1).toLongLong();
        if (byLocation)
            locationRow(artikel, q.value(1).toInt(), q.value(2).toString()).moved += sign * sum;
    }
    return out;
}

void Checker::articleTotals() {
    step(msg(msgkey::PruefenBestandLagerorte), 5);
    const QHash<QString, Sum> orte = sumsByArticle(QStringLiteral(
        "SELECT ARTIKELNUMMER, SUM(LAGERORTBESTAND), COUNT(*) FROM Lagerorte GROUP BY ARTIKELNUMMER"));
    step(msg(msgkey::PruefenBestandBewegungen), 15);
    const QHash<QString, Sum> ein = journalSums(QStringLiteral("Eingang"), 1);
    step(msg(msgkey::PruefenBestandBewegungen), 40);
    const QHash<QString, Sum> aus = journalSums(QStringLiteral("Ausgang"), -1);
    step(msg(msgkey::PruefenBestandLagerorte), 65);

    // Row totals for the report header are taken from the same grouped results, so no extra count
    // statements run.
    for (const Sum& s : orte)
        m_r.bestandszeilen += s.rows;
    for (const Sum& s : ein)
        m_r.eingaenge += s.rows;
    for (const Sum& s : aus)
        m_r.ausgaenge += s.rows;

    // These kinds are set to 0 up front so that reportText prints them even without findings; it
    // skips kinds that are absent from counts.
    m_r.counts[FindingKind::BestandLagerorte] = 0;
    m_r.counts[FindingKind::BestandBewegungen] = 0;
    m_r.counts[FindingKind::Unplausibel] = 0;
    const QString unplausibel = msg(msgkey::PruefenZeileUnplausibel);
    const QString unplausibelOrte = msg(msgkey::PruefenZeileUnplausibelOrte);
    db::Query q(m_c, kStep);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ARTIKELNUMMER, LAGERBESTAND FROM Stammdaten ORDER BY ARTIKELNUMMER"));
    const QString line = msg(msgkey::PruefenZeileBestand);
    while (q.next()) {
        ++m_r.artikel;
        const QString nr = q.value(0).toString();
        const double bestand = q.value(1).toDouble(); // empty counts as 0
        // An article without location rows gets 0 from value(), so any nonzero stock shows up as a
        // difference.
        const double summeOrte = orte.value(nr).value;
        if (!app::plausibleNumber(bestand))
            add(FindingKind::Unplausibel, nr, unplausibel.arg(nr, num(bestand)));
        if (!app::plausibleNumber(summeOrte))
            add(FindingKind::Unplausibel, nr, unplausibelOrte.arg(nr, num(summeOrte)));
        // Example: a stock of 10 against location rows of 7 and 2 is listed with 10, 9 and a
        // difference of 1.
        if (differs(bestand, summeOrte))
            add(FindingKind::BestandLagerorte, nr,
                line.arg(nr, num(bestand), num(summeOrte), num(bestand - summeOrte)));
        // The movement history of the article is its receipts minus its issues; transfers are not
        // part of it.
        const double history = ein.value(nr).value - aus.value(nr).value;
        if (differs(bestand, history))
            add(FindingKind::BestandBewegungen, nr,
                line.arg(nr, num(bestand), num(history), num(bestand - history)));
    }
}

void Checker::orphanRows() {
    step(msg(msgkey::PruefenLagerortOhneStamm), 72);
    // First, location rows whose article has no master record; then, location rows whose warehouse
    // and location pair is missing from Lager.
    rowsWithout(FindingKind::BestandOhneArtikel,
                QStringLiteral("SELECT 1 FROM Stammdaten s WHERE s.ARTIKELNUMMER = l.ARTIKELNUMMER"));
    rowsWithout(FindingKind::LagerortOhneStamm,
                QStringLiteral("SELECT 1 FROM Lager m WHERE m.LAGER = l.LAGER AND m.LAGERORT = l.LAGERORT"));
}

// Lagerorte rows for which `missing` (a subquery on the row l) finds nothing.
void Checker::rowsWithout(FindingKind kind, const QString& missing) {
    // Set to 0 first so that the kind is reported even when no row is found.
    m_r.counts[kind] = 0;
    db::Query q(m_c, kStep);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT l.ARTIKELNUMMER, l.LAGER, l.LAGERORT, l.LAGERORTBESTAND FROM Lagerorte l "
                          "WHERE NOT EXISTS (%1) ORDER BY l.ARTIKELNUMMER, l.LAGER, l.LAGERORT")
               .arg(missing));
    const QString line = msg(msgkey::PruefenZeileLagerort);
    while (q.next())
        add(kind, q.value(0).toString(),
            line.arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     num(q.value(3).toDouble())));
}

void Checker::duplicates() {
    step(msg(msgkey::PruefenDoppelteSchluessel), 78);
    m_r.counts[FindingKind::DoppelteSchluessel] = 0;
    // The settings and rights tables hold exactly one row; no key can say so.
    struct OneRow {
        const db::Connection* c;
        const char* table;
    };
    // The private and customer connections come from the options and may be null, in which case
    // their table is skipped.
    const OneRow oneRow[] = {{&m_c, "ALSYSTEM"}, {m_o.privat, "ALSYSTEMPRV"}, {m_o.kunden, "AKSystem"}};
    const QString single = msg(msgkey::PruefenZeileEinzeilig);
    for (const OneRow& t : oneRow) {
        if (!t.c)
            continue;
        db::Query q(*t.c, kStep);
        const qint64 n = q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t.table)))
                             .scalar(0)
                             .toLongLong();
        // Both an empty table and one with several rows are findings; the article is left empty
        // because the table belongs to no article.
        if (n != 1)
            add(FindingKind::DoppelteSchluessel, {}, single.arg(QLatin1String(t.table)).arg(n));
    }
    // At most one main location per article.
    db::Query q(m_c, kStep);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ARTIKELNUMMER, COUNT(*) FROM Lagerorte WHERE HAUPTLAGERORT = :P1 "
                             "GROUP BY ARTIKELNUMMER HAVING COUNT(*) > 1 ORDER BY ARTIKELNUMMER"));
    // The main location is the one whose HAUPTLAGERORT holds "J".
    q.bind(QStringLiteral("P1"), QStringLiteral("J")).exec();
    const QString main = msg(msgkey::PruefenZeileHauptlagerort);
    while (q.next())
        add(FindingKind::DoppelteSchluessel, q.value(0).toString(),
            main.arg(q.value(0).toString()).arg(q.value(1).toLongLong()));
}

// Serial and batch numbers. A receipt inserts its numbers into Seriennummern with the
// receipt's date and time; an issue lowers or deletes them and writes one Seriennummern_alt
// row per number with the receipt's date and time copied. So for every article that has
// numbers: what is in stock under numbers = what the receipts that carried numbers brought
// in - what was issued under numbers. A number whose quantity reached 0 must have left
// the table.
void Checker::serials() {
    step(msg(msgkey::PruefenSeriennummern), 84);
    m_r.counts[FindingKind::Seriennummern] = 0;
    const db::Dialect d = m_c.dialect();
    const QString perArticle =
        QStringLiteral("SELECT ARTIKELNUMMER, SUM(MENGE), COUNT(*) FROM %1 GROUP BY ARTIKELNUMMER");
    const QHash<QString, Sum> inStock =
        sumsByArticle(perArticle.arg(db::dialect::groupWithoutIndex(d, QStringLiteral("Seriennummern"))));
    const QHash<QString, Sum> issued =
        sumsByArticle(perArticle.arg(db::dialect::groupWithoutIndex(d, QStringLiteral("Seriennummern_alt"))));
    // UNION, unlike UNION ALL, collapses the receipt keys, so a receipt that carried several
    // numbers is summed only once. Its keys may lie in either table.
    const QHash<QString, Sum> received = sumsByArticle(
        QStringLiteral("SELECT e.ARTIKELNUMMER, SUM(e.LIEFERMENGE), COUNT(*) FROM Eingang e JOIN "
                       "(SELECT ARTIKELNUMMER, EINGANGSDATUM, E_UHRZEIT FROM Seriennummern UNION "
                       "SELECT ARTIKELNUMMER, EINGANGSDATUM, E_UHRZEIT FROM Seriennummern_alt) k "
                       "ON e.ARTIKELNUMMER = k.ARTIKELNUMMER AND e.LIEFERDATUM = k.EINGANGSDATUM AND "
                       "e.UHRZEIT = k.E_UHRZEIT "
                       "GROUP BY e.ARTIKELNUMMER"));
    for (const Sum& s : inStock)
        m_r.seriennummern += s.rows;

    // Every article in received has a key in Seriennummern or in Seriennummern_alt, so the keys of
    // inStock and issued cover all three sums.
    QStringList articles = inStock.keys();
    for (auto it = issued.begin(); it != issued.end(); ++it)
        if (!inStock.contains(it.key()))
            articles << it.key();
    articles.sort();
    const QString line = msg(msgkey::PruefenZeileSerien);
    for (const QString& nr : articles) {
        const double have = inStock.value(nr).value;
        const double in = received.value(nr).value;
        const double out = issued.value(nr).value;
        // Example: received 10, issued 4, in stock 5 is listed with a difference of 5 - 6 = -1.
        if (differs(have, in - out))
            add(FindingKind::Seriennummern, nr,
                line.arg(nr, num(have), num(in), num(out), num(have - (in - out))));
    }

    db::Query q(m_c, kStep);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT ARTIKELNUMMER, SERIENCHARGENNUMMER, MENGE FROM Seriennummern "
                       "WHERE MENGE IS NULL OR MENGE < :P1 ORDER BY ARTIKELNUMMER, SERIENCHARGENNUMMER"));
    // A null quantity is caught too and prints as 0.
    q.bind(QStringLiteral("P1"), kTolerance).exec();
    const QString empty = msg(msgkey::PruefenZeileSerieLeer);
    while (q.next())
        add(FindingKind::Seriennummern, q.value(0).toString(),
            empty.arg(q.value(0).toString(), q.value(1).toString(), num(q.value(2).toDouble())));
}

// The receipts and issues per location are summed already (journalSums); the transfers and the
// stored rows are added here.
void Checker::locationMovements() {
    step(msg(msgkey::PruefenLagerortBewegungen), 88);
    // This kind enters counts only here, so without the option the report leaves it out entirely.
    m_r.counts[FindingKind::LagerortBewegungen] = 0;
    // Adds sign * the fourth column to the row named by the first three; a null sign stores it.
    auto collect = [&](const QString& sql, double sign) {
        db::Query q(m_c, kStep);
        q.setForwardOnly(true);
        q.exec(sql);
        while (q.next()) {
            LocationRow& r = locationRow(q.value(0).toString(), q.value(1).toInt(), q.value(2).toString());
            if (sign == 0)
                r.stored = q.value(3).toDouble();
            else
                r.moved += sign * q.value(3).toDouble();
        }
    };
    step(msg(msgkey::PruefenLagerortBewegungen), 94);
    const QString umbuch = db::dialect::groupWithoutIndex(m_c.dialect(), QStringLiteral("Umbuch"));
    // A transfer subtracts from its source location and adds to its target location.
    collect(QStringLiteral("SELECT ARTIKELNUMMER, AUSGANGSLAGER, AUSGANGSLAGERORT, SUM(MENGE) FROM %1 "
                           "GROUP BY ARTIKELNUMMER, AUSGANGSLAGER, AUSGANGSLAGERORT")
                .arg(umbuch),
            -1);
    collect(QStringLiteral("SELECT ARTIKELNUMMER, EINGANGSLAGER, EINGANGSLAGERORT, SUM(MENGE) FROM %1 "
                           "GROUP BY ARTIKELNUMMER, EINGANGSLAGER, EINGANGSLAGERORT")
                .arg(umbuch),
            1);
    collect(QStringLiteral("SELECT ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND FROM Lagerorte"), 0);
    QList<const LocationRow*> bad;
    // m_locations already holds the per-location receipts and issues from journalSums in
    // articleTotals, so this check depends on running after it.
    for (const LocationRow& r : std::as_const(m_locations))
        if (differs(r.stored, r.moved))
            bad.append(&r);
    // Sorted by article, warehouse and location, because the iteration order of a QHash is
    // unspecified.
    std::sort(bad.begin(), bad.end(), [](const LocationRow* a, const LocationRow* b) {
        return std::tie(a->artikel, a->lager, a->ort) < std::tie(b->artikel, b->lager, b->ort);
    });
    const QString line = msg(msgkey::PruefenZeileLagerortBewegungen);
    for (const LocationRow* r : bad)
        add(FindingKind::LagerortBewegungen, r->artikel,
            line.arg(r->artikel, QString::number(r->lager), r->ort, num(r->stored), num(r->moved)));
}

ConsistencyReport Checker::run() {
    m_r.when = QDateTime::currentDateTime();
    // The guard below runs the statements for false on every exit and only logs their failures,
    // because an exception thrown from a scope guard during unwinding would terminate the program.
    for (const QString& s : db::dialect::groupingMemory(m_c.dialect(), true))
        control(s);
    const auto defaults = qScopeGuard([&] {
        QSqlQuery q(m_c.database());
        for (const QString& s : db::dialect::groupingMemory(m_c.dialect(), false))
            if (!q.exec(s))
                db::logHandled(db::statementFailure(kStep, s, q.lastError(), m_c.dialect()),
                               "session keeps the larger grouping memory");
    });
    // one consistent snapshot for all statements, without locks
    for (const QString& s : db::dialect::beginReadSnapshot(m_c.dialect()))
        control(s);
    try {
        articleTotals();
        orphanRows();
        duplicates();
        serials();
        if (m_o.lagerortBewegungen)
            locationMovements();
    } catch (...) {
        // the failure itself is on its way; ending the snapshot only releases it early
        const QString rollback = db::dialect::rollbackReadSnapshot(m_c.dialect());
        QSqlQuery q(m_c.database());
        if (!rollback.isEmpty() && !q.exec(rollback))
            db::logHandled(db::statementFailure(kStep, rollback, q.lastError(), m_c.dialect()),
                           "snapshot left to end with the connection");
        throw;
    }
    // A failing commit throws through control; the grouping-memory guard still runs.
    const QString commit = db::dialect::commitReadSnapshot(m_c.dialect());
    if (!commit.isEmpty())
        control(commit);
    step(msg(msgkey::PruefenTitel), 100);
    return m_r;
}

} // namespace

qint64 ConsistencyReport::total() const {
    // Counts every finding, including those past maxListed that appear only in the "more" line.
    qint64 n = 0;
    for (qint64 c : counts)
        n += c;
    return n;
}

ConsistencyReport checkConsistency(const db::Connection& lager, const ProgressFn& progress,
                                   const ConsistencyOptions& options) {
    Checker c(lager, progress, options);
    return c.run();
}

// The titles are the same catalogue texts as the progress steps of the checks.
QString kindTitle(FindingKind kind) {
    switch (kind) {
    case FindingKind::BestandLagerorte:
        return msg(msgkey::PruefenBestandLagerorte);
    case FindingKind::BestandBewegungen:
        return msg(msgkey::PruefenBestandBewegungen);
    case FindingKind::BestandOhneArtikel:
        return msg(msgkey::PruefenBestandOhneArtikel);
    case FindingKind::LagerortOhneStamm:
        return msg(msgkey::PruefenLagerortOhneStamm);
    case FindingKind::DoppelteSchluessel:
        return msg(msgkey::PruefenDoppelteSchluessel);
    case FindingKind::Seriennummern:
        return msg(msgkey::PruefenSeriennummern);
    case FindingKind::LagerortBewegungen:
        return msg(msgkey::PruefenLagerortBewegungen);
    case FindingKind::Unplausibel:
        return msg(msgkey::PruefenUnplausibel);
    }
    return {};
}

QString reportText(const ConsistencyReport& r) {
    const QLocale de(QLocale::German);
    QString out = msg(msgkey::PruefenKopf)
                      .arg(r.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), de.toString(r.artikel),
                           de.toString(r.bestandszeilen), de.toString(r.eingaenge), de.toString(r.ausgaenge),
                           de.toString(r.seriennummern)) +
                  QStringLiteral("\n\n");
    // The kinds follow the order of allFindingKinds, not the order of the checks.
    for (FindingKind kind : allFindingKinds) {
        if (!r.counts.contains(kind))
            continue;
        const qint64 n = r.count(kind);
        out += kindTitle(kind) + QStringLiteral(": ") +
               (n == 0 ? msg(msgkey::PruefenKeine) : de.toString(n)) + QLatin1Char('\n');
        qint64 shown = 0;
        for (const Finding& f : r.listed)
            if (f.kind == kind) {
                out += QStringLiteral("    ") + f.text + QLatin1Char('\n');
                ++shown;
            }
        // Example: 250 findings with maxListed 100 give 100 lines and then a line for 150 more.
        if (shown < n)
            out += QStringLiteral("    ") + msg(msgkey::PruefenWeitere).arg(de.toString(n - shown)) +
                   QLatin1Char('\n');
    }
    out += QLatin1Char('\n');
    // The error form of the verdict carries the total of all counts.
    out += r.isConsistent() ? msg(msgkey::PruefenErgebnisOk)
                            : msg(msgkey::PruefenErgebnisFehler).arg(de.toString(r.total()));
    out += QLatin1Char('\n');
    return out;
}

} // namespace tolvex::analysis
