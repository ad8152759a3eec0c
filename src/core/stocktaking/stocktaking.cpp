/*
 * Runs stocktaking on the Inventur table. rebuildList replaces the table with one row per
 * Lagerorte row whose article is in Stammdaten, setting both expected and counted stock to the
 * location stock. setCount records a counted quantity on an unbooked row. bookList groups the
 * unbooked rows by article and posts each article through stock::Ledger. Each posting re-reads and
 * locks the article's rows inside the ledger transaction, turns differences into count changes, a
 * new article total and at most one journal row, and marks the rows 'J' in the same transaction.
 * readList, listStatement and printList share kSelect and the sort orders.
 */
#include "stocktaking.h"

#include "app/confirm.h"
#include "app/numbers.h"

#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "locations/locationtext.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"
#include "stock/ledger.h"

#include <QMap>

#include <cmath>
#include <memory>
#include <set>

namespace tolvex::stocktaking {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Column list shared by the displayed list, the report statement, the per-article locked read and
// bookList's read. rowFrom reads its columns back by name.
const QString kSelect = QStringLiteral(
    "Select  Istbestand, Sollbestand, Artikelnummer, Lager, Lagerort, Artikelbezeichnung1, "
    "Artikelbezeichnung2, Artikelbezeichnung3, Sachbearbeiter, Bemerkung, Gebucht from Inventur");

// The key of one Inventur row: P1 article, P2 store number, P3 location.
const QString kWhereKey =
    QStringLiteral(" WHERE (ARTIKELNUMMER = :P1) and (LAGER = :P2) and (LAGERORT = :P3)");

// The orders of "Sortieren nach..", in the order of Sort.
const char* const kOrders[] = {
    "ARTIKELNUMMER Asc, LAGER Asc, LAGERORT Asc",
    "ARTIKELBEZEICHNUNG1 Asc, ARTIKELBEZEICHNUNG2 Asc, ARTIKELBEZEICHNUNG3 Asc, LAGER Asc, LAGERORT Asc",
    "LAGER Asc, LAGERORT Asc, ARTIKELNUMMER Asc",
    "LAGERORT Asc, LAGER Asc, ARTIKELNUMMER Asc",
};

// GEBUCHT is 'J' once booked and NULL before. Only 'J' counts as booked here.
CountRow rowFrom(const db::Query& q) {
    CountRow r;
    r.ist = q.number(QStringLiteral("ISTBESTAND"));
    r.soll = q.number(QStringLiteral("SOLLBESTAND"));
    r.artikelnummer = q.text(QStringLiteral("ARTIKELNUMMER"));
    r.lager = q.integer(QStringLiteral("LAGER"));
    r.lagerort = q.text(QStringLiteral("LAGERORT"));
    r.bezeichnung1 = q.text(QStringLiteral("ARTIKELBEZEICHNUNG1"));
    r.bezeichnung2 = q.text(QStringLiteral("ARTIKELBEZEICHNUNG2"));
    r.bezeichnung3 = q.text(QStringLiteral("ARTIKELBEZEICHNUNG3"));
    r.gebucht = q.text(QStringLiteral("GEBUCHT")) == QLatin1String("J");
    return r;
}

// Runs one statement and returns its single value; used for the COUNT(*) checks.
QVariant scalarOf(const db::Connection& lager, const QString& sql) {
    db::Query q(lager, cat().text(msg::InventurTabellenaufbauFehler));
    return q.prepare(sql).exec().scalar();
}

Outcome withStatus(Status status) {
    Outcome o;
    o.status = status;
    return o;
}

Outcome refused(const QString& message) {
    Outcome o = withStatus(Status::Refused);
    o.message = message;
    return o;
}

// Keeps the database's detail text alongside the message shown to the user.
Outcome failed(const QString& message, const db::DbError& e) {
    Outcome o;
    o.status = Status::Failed;
    o.message = message;
    o.detail = e.detail();
    return o;
}

// The rows of the article not booked yet, locked for the rest of the transaction.
QList<CountRow> lockedCounts(const db::Connection& conn, const QString& artikelnummer) {
    // GEBUCHT IS NULL leaves already booked rows out. The locking clause holds the rows for the
    // rest of the posting's transaction, so a count made elsewhere cannot change them until the
    // article is booked.
    db::Query q(conn, cat().text(msgkey::InventurListeGeaendert));
    q.setForwardOnly(true);
    q.prepare(kSelect + QStringLiteral(" WHERE ARTIKELNUMMER = :P1 AND GEBUCHT IS NULL") +
              db::dialect::lockRows(conn.dialect()))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    QList<CountRow> rows;
    while (q.next())
        rows << rowFrom(q);
    return rows;
}

// The rows of one article as read from the list.
struct ArticleCounts {
    QString artikelnummer;
    QList<CountRow> rows;
};

// Plans the posting of one article: everything is decided under the ledger's locks from the rows
// it locked. `corrected` receives the number of rows the count changes.
stock::Posting postingOf(const ArticleCounts& counts, const Header& header, const BookOptions& options,
                         QMap<QString, int>& corrected) {
    stock::Posting p;
    p.artikelnummer = counts.artikelnummer;
    p.writeTotal = false;
    p.articleStep = cat().text(msgkey::InventurFehlerStammdaten);
    // The counts are read again under lock inside the booking transaction: a count changed on
    // another workstation after the list was read is booked as it stands now, and cannot change
    // until the article is booked.
    auto locked_rows = std::make_shared<qsizetype>(0);
    // `options` and `corrected` are captured by reference. The lambda is only called by
    // ledger.post inside the same bookList loop iteration, where both are alive.
    p.underLock = [counts, header, &options, &corrected,
                   locked_rows](const db::Connection& conn, const stock::LockedArticle& locked,
                                const stock::OwnAnswers&, stock::Posting& p) {
        if (options.articleHook)
            options.articleHook(counts.artikelnummer);
        const QList<CountRow> current = lockedCounts(conn, counts.artikelnummer);
        *locked_rows = current.size();
        // Everything underLock fills is cleared first, so a repeated call builds the posting from
        // scratch instead of appending to an earlier one.
        p.changes.clear();
        p.journal.clear();
        p.columns.clear();
        p.setTotal.reset();
        p.writeTotal = false;

        int changed = 0;
        double sum = 0;
        // Locations covered by the list, used below to find locked rows the list does not cover.
        std::set<locations::LocationRef> listed;
        for (const CountRow& r : current) {
            const locations::LocationRef ref{r.lager, r.lagerort};
            listed.insert(ref);
            // Every count is summed, changed or not, because the new article total is the sum over
            // all its locations.
            sum += r.ist;
            const locations::LocationRow* row = locked.row(ref);
            // A change is planned only where the count differs from the locked row's stock, or
            // from 0 when the location has no row. E.g. stock 4 counted 4 plans nothing; no row
            // counted 0 plans nothing; no row counted 2 plans a change.
            if (row ? row->bestand != r.ist : r.ist != 0) {
                ++changed;
                p.changes << locations::StockChange::count(r.artikelnummer, r.lager, r.lagerort, r.ist);
            }
        }
        // Rows the list does not know (created after it was built) keep their stock.
        for (const locations::LocationRow& row : locked.rows)
            if (listed.count(row.key.ref()) == 0)
                sum += row.bestand;
        // Counts 4 and 3 plus an unlisted row of 2 give a total of 9. With a former total of 10,
        // the total is written as 9, and if a count changed, one issue journal row of 1 is added.
        const double total = locations::roundQuantity(sum);
        const double former = locked.article.lagerbestand;
        if (total != former) {
            p.writeTotal = true;
            p.setTotal = total;
            p.columns << stock::ArticleColumn{QStringLiteral("ARTIKEL_GEAENDERT"),
                                              stock::dateValue(QDate::currentDate())};
            // If the total differs but no count changed, the total is corrected without a journal
            // row.
            if (changed > 0) {
                stock::StockJournalRow j;
                j.kind = total < former ? stock::JournalKind::Issue : stock::JournalKind::Receipt;
                j.artikelnummer = counts.artikelnummer;
                j.datum = header.datum;
                j.menge = locations::roundQuantity(std::abs(former - total));
                j.noLager = true;
                j.sachbearbeiter = header.sachbearbeiter;
                // Only the first of the ten remarks is filled, with the header's remark.
                j.bemerkungen[0] = header.bemerkung;
                j.step = cat().text(msgkey::InventurFehlerWarenbewegung);
                p.journal << j;
            }
        }
        // Recorded per article. bookList adds it to the outcome only for articles the ledger
        // reports as booked.
        corrected.insert(counts.artikelnummer, changed);
        return true;
    };
    // The article's rows are marked booked in the same transaction; when the list changed
    // meanwhile (built anew, booked elsewhere) the article fails and stays as it was.
    const QString artikel = counts.artikelnummer;
    // `expected` is the number of rows this article had when bookList read the list.
    p.alsoWrite = [artikel, locked_rows, expected = counts.rows.size()](const db::Connection& conn) {
        const QString step = cat().text(msgkey::InventurListeGeaendert);
        db::Query q(conn, step);
        q.prepare(QStringLiteral(
                      "UPDATE Inventur SET GEBUCHT = 'J' WHERE ARTIKELNUMMER = :P1 AND GEBUCHT IS NULL"))
            .bind(QStringLiteral("P1"), artikel)
            .exec();
        // All three counts must agree. E.g. the list had 3 rows but only 2 are unbooked now, or 4
        // after a rebuild; then the article's whole transaction rolls back.
        if (*locked_rows != expected || q.rowsAffected() != expected)
            throw db::DbError(step, QString(), db::ErrorKind::Refused);
    };
    return p;
}

} // namespace

QStringList sortChoices() {
    return {QStringLiteral("Artikelnr."), QStringLiteral("Artikelbez."), QStringLiteral("Lager"),
            QStringLiteral("Lagerort")};
}

// Sort's value indexes kOrders directly, so the enumerators' order must match kOrders' order.
QString listStatement(Sort sort) {
    return kSelect + QStringLiteral(" ORDER BY ") + QLatin1String(kOrders[static_cast<int>(sort)]);
}

QList<CountRow> readList(const db::Connection& lager, Sort sort) {
    db::Query q(lager, cat().text(msg::InventurTabellenaufbauFehler));
    q.setForwardOnly(true);
    q.prepare(listStatement(sort)).exec();
    QList<CountRow> rows;
    while (q.next())
        rows << rowFrom(q);
    return rows;
}

Outcome rebuildList(app::Session& session, app::Asker& asker) {
    const db::Connection& lager = session.lager();
    try {
        // An empty table is replaced without asking anything.
        const bool hasRows =
            scalarOf(lager, QStringLiteral("SELECT COUNT(*) FROM Inventur")).toLongLong() > 0;
        if (hasRows) {
            // Counts that differ and are not booked yet would be lost, so that is asked first. The
            // two further confirmations are asked whenever the table has rows.
            const bool counted =
                scalarOf(lager, QStringLiteral("SELECT COUNT(*) FROM Inventur WHERE GEBUCHT IS NULL AND "
                                               "ISTBESTAND <> SOLLBESTAND"))
                    .toLongLong() > 0;
            if (counted && !app::confirm(asker, cat().text(msgkey::InventurZaehlungenVerloren)))
                return withStatus(Status::Stopped);
            if (!app::confirm(asker, cat().text(msg::InventurdatenEinlesen)) ||
                !app::confirm(asker, cat().text(msg::InventurdatenWirklichEinlesen)))
                return withStatus(Status::Stopped);
        }
        // The old list goes and the new one comes in one transaction: a failure keeps the old one.
        db::withRetry([&] {
            db::Transaction t(lager);
            db::Query del(lager, cat().text(msg::InventurTabellenaufbauFehler));
            del.exec(QStringLiteral("Delete from Inventur"));
            db::Query ins(lager, cat().text(msg::InventurTabellenaufbauFehler));
            // Both counts start at the location stock, so an untouched row books no change. The
            // inner join leaves out locations whose article is missing from Stammdaten.
            ins.exec(QStringLiteral(
                "INSERT INTO Inventur (SOLLBESTAND, ISTBESTAND, ARTIKELNUMMER, LAGER, LAGERORT, "
                "ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, ARTIKELBEZEICHNUNG3) "
                "SELECT La.LAGERORTBESTAND, La.LAGERORTBESTAND, La.ARTIKELNUMMER, La.LAGER, La.LAGERORT, "
                "S.ARTIKELBEZEICHNUNG1, S.ARTIKELBEZEICHNUNG2, S.ARTIKELBEZEICHNUNG3 "
                "FROM Lagerorte La INNER JOIN Stammdaten S ON (La.ARTIKELNUMMER = S.ARTIKELNUMMER)"));
            t.commit();
        });
    } catch (const db::DbError& e) {
        // Failed with an empty message and the database detail. The information message is shown
        // only after success.
        return failed(QString(), e);
    }
    asker.inform(cat().text(msg::InventurdatenEingelesen));
    return Outcome{};
}

Outcome setCount(app::Session& session, const locations::LocationKey& key, double ist) {
    // Negative or implausible counts are refused before any database work; 0 is accepted.
    if (!app::plausibleNumber(ist) || ist < 0)
        return refused(cat().text(msgkey::InventurMengeUngueltig));
    const db::Connection& lager = session.lager();
    try {
        const bool done = db::withRetry([&] {
            db::Transaction t(lager);
            db::Query q(lager, cat().text(msg::InventurTabellenaufbauFehler));
            // Only an unbooked row can be counted, and the value is rounded before it is stored.
            q.prepare(QStringLiteral("UPDATE Inventur SET ISTBESTAND = :P4") + kWhereKey +
                      QStringLiteral(" AND GEBUCHT IS NULL"))
                .bind(QStringLiteral("P1"), key.artikelnummer)
                .bind(QStringLiteral("P2"), key.lager)
                .bind(QStringLiteral("P3"), key.ort)
                .bind(QStringLiteral("P4"), locations::roundQuantity(ist))
                .exec();
            // If nothing was updated, the transaction is left uncommitted and the cases are told
            // apart below.
            if (q.rowsAffected() != 1)
                return false;
            t.commit();
            return true;
        });
        if (done)
            return Outcome{};
        // Outside the transaction: a row with this key that exists but was not updated must be
        // booked. No row at all means the list lacks this location.
        db::Query q(lager, cat().text(msg::InventurTabellenaufbauFehler));
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM Inventur") + kWhereKey)
            .bind(QStringLiteral("P1"), key.artikelnummer)
            .bind(QStringLiteral("P2"), key.lager)
            .bind(QStringLiteral("P3"), key.ort)
            .exec();
        if (q.scalar().toLongLong() > 0)
            return refused(cat().text(msgkey::InventurZeileGebucht));
        return refused(cat()
                           .text(msgkey::InventurZeileFehlt)
                           .arg(locations::formatEntry(key.lager, key.ort), key.artikelnummer));
    } catch (const db::DbError& e) {
        return failed(e.step(), e);
    }
}

// E.g. 120 rows and 7 corrected give "120", the first catalogue text, "7", then the second
// catalogue text.
QString bookedMessage(int rows, int corrected) {
    return QString::number(rows) + cat().text(msg::InventurBearbeitet) + QString::number(corrected) +
           cat().text(msg::InventurKorrekturGebucht);
}

Outcome bookList(app::Session& session, app::Asker& asker, const Header& header, const BookOptions& options) {
    const db::Connection& lager = session.lager();
    const QString fault = cat().text(msg::InventurTabellenaufbauFehler);
    QList<ArticleCounts> articles;
    int rows = 0;
    try {
        // An empty table is refused before the date and texts are checked.
        if (scalarOf(lager, QStringLiteral("SELECT COUNT(*) FROM Inventur")).toLongLong() == 0)
            return refused(cat().text(msg::InventurlisteLeer));
        // Checked before anything is asked or written.
        if (!app::plausibleDate(header.datum))
            return refused(cat().text(msgkey::InventurDatumUngueltig));
        // Sachbearbeiter and Bemerkung must fit 30 characters and Latin-1. Only the check's
        // message is passed on.
        if (auto r = stock::checkText(header.sachbearbeiter, 30, stock::Field::Sachbearbeiter))
            return refused(r->message);
        if (auto r = stock::checkText(header.bemerkung, 30, stock::Field::Bemerkung))
            return refused(r->message);
        if (!app::confirm(asker, cat().text(msg::InventurBuchen)))
            return withStatus(Status::Stopped);

        // The rows not booked yet, the rows of one article together.
        db::Query q(lager, fault);
        q.setForwardOnly(true);
        q.prepare(kSelect + QStringLiteral(" WHERE GEBUCHT IS NULL ORDER BY ") + QLatin1String(kOrders[0]))
            .exec();
        // The rows are ordered by article first, so a new group starts whenever the article number
        // changes. E.g. rows A, A, B give two groups of 2 and 1, and `rows` ends at 3.
        while (q.next()) {
            CountRow r = rowFrom(q);
            if (articles.isEmpty() || articles.constLast().artikelnummer != r.artikelnummer)
                articles << ArticleCounts{r.artikelnummer, {}};
            articles.last().rows << r;
            ++rows;
        }
    } catch (const db::DbError& e) {
        return failed(fault, e);
    }

    const int total = int(articles.size());
    if (options.started)
        options.started(total);
    Outcome out;
    out.rows = rows;
    stock::Ledger ledger(lager, locations::releasePolicy(session.settings()), &session.changes());
    app::ChangeNotifier::Batch batch(&session.changes());
    // Articles are posted in groups of articlesPerTransaction, at least 1. E.g. 25 articles in
    // groups of 10 post 0–9, 10–19 and 20–24.
    const int chunk = std::max(1, options.articlesPerTransaction);
    int walked = 0;
    for (int from = 0; from < total; from += chunk) {
        QMap<QString, int> corrected;
        QList<stock::Posting> postings;
        const int to = std::min(total, from + chunk);
        for (int i = from; i < to; ++i)
            postings << postingOf(articles.at(i), header, options, corrected);
        stock::PostOptions po;
        po.eachAlone = true;
        po.stepHook = options.stepHook;
        try {
            // One post call per group. Articles that fail come back in posted.failures and are
            // reported one by one; booked ones add to the outcome.
            const stock::Posted posted = ledger.post(asker, postings, po);
            for (const QString& a : posted.booked) {
                ++out.articles;
                out.corrected += corrected.value(a);
            }
            for (const stock::PostingFailure& f : posted.failures) {
                ++out.failedArticles;
                asker.failure(cat().text(msgkey::InventurArtikelFehler).arg(f.artikelnummer) + f.step,
                              f.detail);
            }
        } catch (const db::DbError& e) {
            // Outside the articles' own failures: this group is rolled back; what was booked
            // before stays booked and marked.
            db::logFailure(e);
            // The totals reached so far go into the Failed outcome, so the caller sees what was
            // booked before this group.
            Outcome o = failed(fault, e);
            o.rows = out.rows;
            o.corrected = out.corrected;
            o.articles = out.articles;
            o.failedArticles = out.failedArticles;
            return o;
        }
        walked = to;
        // Progress is reported after each group. A false answer cancels only while articles
        // remain, so declining after the last group still ends normally.
        if (options.progress && !options.progress(walked, total) && walked < total) {
            out.cancelled = true;
            break;
        }
    }
    if (out.cancelled) {
        // The cancel message carries the number of articles booked.
        out.message = cat().text(msgkey::InventurAbgebrochen).arg(out.articles);
        asker.inform(out.message);
        return out;
    }
    out.message = bookedMessage(out.rows, out.corrected);
    asker.inform(out.message);
    return out;
}

QStringList reportChoices() {
    return {QStringLiteral("Inventur Zählliste"), QStringLiteral("Inventurtabelle"),
            QStringLiteral("Inventutabelle(Differenzreport)")};
}

bool printList(app::Session& session, reports::ReportFrontend& frontend, int report, Sort sort,
               reports::Target target, const QString& pdfPath) {
    // The index picks the project in the order of reportChoices. Any other index returns false
    // without printing.
    static const char* const projects[] = {"Inv_Zae.lst", "Inventur.lst", "Inv_Dif.lst"};
    if (report < 0 || report > 2)
        return false;
    const std::unique_ptr<reports::ReportControl> control =
        reports::warehouseReportControl(session, frontend);
    reports::PrintJobSpec job;
    job.title = QStringLiteral("Inventur");
    job.project = QLatin1String(projects[report]);
    job.data.connection = 0;
    // The report runs the same statement as the displayed list, in the chosen sort order.
    job.data.statement = listStatement(sort);
    job.target = target;
    job.extras.pdfPath = pdfPath;
    return control->run(job).ok();
}

} // namespace tolvex::stocktaking
