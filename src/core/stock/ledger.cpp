/*
 * Posts stock for a list of postings and reads or locks the Stammdaten article rows they touch.
 * post sorts the postings by article number and asks the release questions before any transaction.
 * It then runs attempt under db::withRetry and starts a new round whenever a release answer or one
 * of the booking's own answers is still missing. attempt opens the transaction, locks the articles
 * and their location rows, runs each posting's UnderLock check and calls write. write updates the
 * article row, applies the location changes, and inserts the journal and serial rows, with each
 * step mirrored into the shared LockedArticle. The notifier is called only after attempt has
 * returned from its commit.
 */
#include "ledger.h"

#include "app/numbers.h"
#include "db/dialect.h"
#include "locationrows.h"
#include "settings/messages.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace tolvex::stock {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Shared by lockArticle and readArticle so that articleFrom can read every column by name; a
// column added here needs a matching read in articleFrom.
const QString kArticleColumns = QStringLiteral(
    "ARTIKELNUMMER, LAGERBESTAND, VERPACKUNGSEINHEIT_PALETTEN, LETZTER_WE, LETZTER_WA, LETZTE_UMB, "
    "BESTELLMENGE, EK_EURO, LIEFERANT_NR, LIEFERANT_NAME1, ERFORD_LAGER, ERFORD_LAGERORTTYP");

// Maps the current row of a query over kArticleColumns. The columns that may be empty (pallet
// unit, order quantity, purchase price) stay raw QVariants so that a null is not turned into 0.
ArticleRow articleFrom(const db::Query& q) {
    ArticleRow a;
    a.artikelnummer = q.text(QStringLiteral("ARTIKELNUMMER"));
    a.lagerbestand = q.number(QStringLiteral("LAGERBESTAND"));
    a.palettenEinheit = q.value(QStringLiteral("VERPACKUNGSEINHEIT_PALETTEN"));
    a.letzterWe = q.date(QStringLiteral("LETZTER_WE"));
    a.letzterWa = q.date(QStringLiteral("LETZTER_WA"));
    a.letzteUmb = q.date(QStringLiteral("LETZTE_UMB"));
    a.bestellmenge = q.value(QStringLiteral("BESTELLMENGE"));
    a.ekEuro = q.value(QStringLiteral("EK_EURO"));
    a.lieferantNr = q.integer(QStringLiteral("LIEFERANT_NR"));
    a.lieferantName1 = q.text(QStringLiteral("LIEFERANT_NAME1"));
    a.erfordLager = q.text(QStringLiteral("ERFORD_LAGER"));
    a.erfordLagerorttyp = q.text(QStringLiteral("ERFORD_LAGERORTTYP"));
    return a;
}

// An empty articleStep falls back to the catalogue's BuchungFehlerStammdaten text.
QString articleStepOf(const Posting& p) {
    return p.articleStep.isEmpty() ? cat().text(msgkey::BuchungFehlerStammdaten) : p.articleStep;
}

// The stamped column and the date stored in it.
std::pair<QString, QDate*> stampOf(DateStamp stamp, ArticleRow& a) {
    switch (stamp) {
    case DateStamp::Receipt:
        return {QStringLiteral("LETZTER_WE"), &a.letzterWe};
    case DateStamp::Issue:
        return {QStringLiteral("LETZTER_WA"), &a.letzterWa};
    case DateStamp::Transfer:
        return {QStringLiteral("LETZTE_UMB"), &a.letzteUmb};
    case DateStamp::None:
        break;
    }
    // DateStamp::None gives an empty name and a null pointer, which write's `stored &&` test reads
    // as "stamp nothing". The other cases point into `a`, so write can update the locked copy
    // after the UPDATE.
    return {QString(), nullptr};
}

// Article columns come from the program's constants; anything else is a programming error.
void checkColumnName(const QString& column) {
    // Column names are concatenated into the SQL text rather than bound, so anything that is not a
    // plain identifier is refused before a statement is built.
    if (!db::isPlainIdentifier(column))
        throw db::DbError(cat().text(msgkey::BuchungFehlerStammdaten),
                          QStringLiteral("Unzulässiger Spaltenname: ") + column, db::ErrorKind::Refused);
}

// What the changes move the total by; a count moves it by its difference to the locked row.
double sumOfChanges(const Posting& p, const LockedArticle& locked) {
    // Deltas always add to the sum; a count adds its difference to the stock it replaces.
    // `counted` tracks only keys already set by a count, so a later delta there moves the counted
    // value. Example: locked row at A holds 10; setTo 4 at A adds -6 (counted A = 4), then delta
    // +2 at A adds 2 (counted A = 6). The sum is -4, so the total moves from 10 to 6. A count at a
    // key with no locked row counts from 0.
    double sum = 0;
    QMap<locations::LocationKey, double> counted;
    for (const locations::StockChange& c : p.changes) {
        if (!c.setTo) {
            sum += c.delta;
            if (counted.contains(c.key))
                counted[c.key] += c.delta;
            continue;
        }
        double before = 0;
        if (counted.contains(c.key))
            before = counted.value(c.key);
        else if (const locations::LocationRow* row = locked.row(c.key.ref()))
            before = row->bestand;
        sum += *c.setTo - before;
        counted.insert(c.key, *c.setTo);
    }
    return sum;
}

// One name reused for every article under eachAlone; each savepoint is released, or rolled back
// and released, before the next is set, so they never nest.
const QString kSavepoint = QStringLiteral("BUCHUNG");

// Runs a savepoint statement from the dialect; a failure carries the step text "Savepoint".
void run(const db::Connection& conn, const QString& statement) {
    db::Query q(conn, QStringLiteral("Savepoint"));
    q.exec(statement);
}

} // namespace

// The dialect's lock clause keeps the Stammdaten row locked until the transaction ends. A missing
// article throws ErrorKind::NoRow with the caller's step, which lockArticleAndRows in
// locationrows.cpp relies on to tell "not found" from other errors.
ArticleRow lockArticle(const db::Connection& conn, const QString& artikelnummer, const QString& step) {
    db::Query q(conn, step);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kArticleColumns +
              QStringLiteral(" FROM Stammdaten WHERE ARTIKELNUMMER = :P1") +
              db::dialect::lockRows(conn.dialect()))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    if (!q.next())
        throw db::DbError(step, cat().text(msg::ArtikelnummerNichtGefunden), db::ErrorKind::NoRow);
    return articleFrom(q);
}

// Same select without the lock clause; a failure always carries the BuchungFehlerStammdaten step
// text.
std::optional<ArticleRow> readArticle(const db::Connection& conn, const QString& artikelnummer) {
    db::Query q(conn, cat().text(msgkey::BuchungFehlerStammdaten));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kArticleColumns +
              QStringLiteral(" FROM Stammdaten WHERE ARTIKELNUMMER = :P1"))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    if (!q.next())
        return std::nullopt;
    return articleFrom(q);
}

double palletsOf(double total, const QVariant& unitPerPallet) {
    if (unitPerPallet.isNull())
        return 0;
    bool ok = false;
    const double unit = unitPerPallet.toDouble(&ok);
    if (!ok || unit == 0)
        return 0;
    // Rounded first, so that 1,1 / 0,1 gives 11 and not 12.
    const double quotient = locations::roundQuantity(total / unit);
    if (!std::isfinite(quotient))
        return 0;
    // Adding 0.0 turns the negative zero that ceil returns for quotients between -1 and 0 into
    // plain 0.
    return std::ceil(quotient) + 0.0;
}

// Linear search by location reference. The pointer points into `rows` and must not be kept across
// applyStockChange, which appends and removes rows.
const locations::LocationRow* LockedArticle::row(const locations::LocationRef& ref) const {
    for (const locations::LocationRow& r : rows)
        if (r.key.ref() == ref)
            return &r;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

Ledger::Ledger(const db::Connection& conn, locations::ReleasePolicy policy, app::ChangeNotifier* notifier)
    : m_conn(conn), m_policy(policy), m_notifier(notifier) {}

Posted Ledger::post(app::Asker& asker, QList<Posting> postings, const PostOptions& options, OwnAnswers own) {
    // Articles in a fixed order, so that two postings lock alike.
    std::stable_sort(postings.begin(), postings.end(),
                     [](const Posting& a, const Posting& b) { return a.artikelnummer < b.artikelnummer; });

    // The release questions of the location-row rule, before the transaction.
    QList<locations::StockChange> all;
    // All postings' changes are gathered so that every release question known now is asked once,
    // before the transaction opens.
    for (const Posting& p : postings)
        all << p.changes;
    locations::ReleaseAnswers release;
    locations::askReleaseQuestions(asker, locations::pendingQuestions(m_conn, m_policy, all), release);

    // Each round runs the whole transaction, with its own retries. A caught question adds an
    // answer to `release` or `own`, and the next round starts again from the unchanged postings.
    // The round limit ends the loop if answers keep being demanded.
    for (int round = 0;; ++round) {
        try {
            // attempt takes the postings by value, so every retry starts from the caller's
            // postings and not from copies that UnderLock or write have completed.
            Posted out =
                db::withRetry([&] { return attempt(postings, options, own, release); }, options.attempts);
            if (m_notifier)
                m_notifier->announce(out.changes);
            return out;
        } catch (const locations::AnswerNeeded& needed) {
            // The stock changed between the questions and the locks; ask again. A row cannot
            // need a second answer once it has one, so the loop ends.
            if (release.get(needed.question.key).has_value() || round > 20)
                throw;
            locations::askReleaseQuestions(asker, {needed.question}, release);
        } catch (const AskAgain& again) {
            // A second request for an id that already has an answer is passed on unchanged. Yes or
            // No is stored in `own`, a local copy, so the caller's map is untouched. Unanswered
            // ends the posting with the question's text.
            if (own.contains(again.id) || round > 20)
                throw;
            switch (asker.ask(again.question)) {
            case app::Answer::Yes:
                own.insert(again.id, true);
                break;
            case app::Answer::No:
                own.insert(again.id, false);
                break;
            case app::Answer::Unanswered:
                throw app::QuestionUnanswered{again.question.text};
            }
        }
    }
}

// Locks only the article row; its location rows are locked separately so that, in the batch path,
// all article rows are locked before any location row.
LockedArticle Ledger::lock(const Posting& posting) const {
    LockedArticle locked;
    locked.article = lockArticle(m_conn, posting.artikelnummer, articleStepOf(posting));
    return locked;
}

Posted Ledger::attempt(QList<Posting> postings, const PostOptions& options, const OwnAnswers& own,
                       const locations::ReleaseAnswers& release) {
    auto hook = [&](Step s) {
        if (options.stepHook)
            options.stepHook(s);
    };
    // A lock failure is re-thrown under the posting's locationStep when one is set, keeping the
    // database text, kind and native code.
    auto lockRows = [&](const Posting& p, LockedArticle& locked) {
        try {
            locked.rows = locations::lockArticleRows(m_conn, p.artikelnummer);
        } catch (const db::DbError& e) {
            if (p.locationStep.isEmpty())
                throw;
            throw db::DbError(p.locationStep, e.databaseText(), e.kind(), e.nativeCode());
        }
    };

    Posted out;
    db::Transaction t(m_conn);
    // Runs inside the same transaction before any article lock, so the document's work commits or
    // rolls back with the stock.
    if (options.first)
        options.first(m_conn);
    if (!options.eachAlone) {
        // Articles first (the postings are sorted by article), then their location rows.
        QMap<QString, LockedArticle> locked;
        // Each article is locked once even when several postings share it. Those postings then
        // share one LockedArticle, so a later one sees the total and rows as the earlier one left
        // them.
        for (const Posting& p : postings)
            if (!locked.contains(p.artikelnummer))
                locked.insert(p.artikelnummer, lock(p));
        hook(Step::ArticleLocked);
        for (const Posting& p : postings) {
            LockedArticle& l = locked[p.artikelnummer];
            if (l.rows.isEmpty())
                lockRows(p, l);
        }
        // Every UnderLock check runs before anything is written; a posting that returns false is
        // listed in `skipped` in its original position.
        QList<bool> keep;
        for (Posting& p : postings)
            keep << (!p.underLock || p.underLock(m_conn, locked[p.artikelnummer], own, p));
        // One time text for all journal and serial rows of this attempt.
        out.uhrzeit = timeText(QTime::currentTime());
        for (qsizetype i = 0; i < postings.size(); ++i) {
            if (keep.at(i))
                write(postings[i], locked[postings[i].artikelnummer], options, release, out.uhrzeit, out);
            else
                out.skipped << postings[i].artikelnummer;
        }
    } else {
        // Each article behind a savepoint: a failing one is undone alone.
        out.uhrzeit = timeText(QTime::currentTime());
        for (Posting& p : postings) {
            run(m_conn, db::dialect::savepoint(m_conn.dialect(), kSavepoint));
            try {
                LockedArticle l = lock(p);
                lockRows(p, l);
                // A posting that declines releases its savepoint with nothing written.
                if (p.underLock && !p.underLock(m_conn, l, own, p)) {
                    run(m_conn, db::dialect::releaseSavepoint(m_conn.dialect(), kSavepoint));
                    out.skipped << p.artikelnummer;
                    continue;
                }
                write(p, l, options, release, out.uhrzeit, out);
                run(m_conn, db::dialect::releaseSavepoint(m_conn.dialect(), kSavepoint));
            } catch (const db::DbError& e) {
                // Transient errors leave this loop so that withRetry repeats the whole
                // transaction. Any other DbError rolls back only this article. Exceptions other
                // than DbError, such as Refusal, are not caught here and end the whole
                // transaction.
                if (e.isTransient())
                    throw;
                run(m_conn, db::dialect::rollbackToSavepoint(m_conn.dialect(), kSavepoint));
                run(m_conn, db::dialect::releaseSavepoint(m_conn.dialect(), kSavepoint));
                // Removes what write may already have recorded for this article before it failed.
                out.booked.removeAll(p.artikelnummer);
                out.totals.remove(p.artikelnummer);
                out.changes.articles.remove(p.artikelnummer);
                out.skipped << p.artikelnummer;
                out.failures << PostingFailure{p.artikelnummer, e.step(), e.detail()};
            }
        }
    }
    // `out` is returned only after the commit, so post announces only committed work.
    hook(Step::BeforeCommit);
    t.commit();
    return out;
}

void Ledger::write(Posting& p, LockedArticle& locked, const PostOptions& options,
                   const locations::ReleaseAnswers& release, const QString& uhrzeit, Posted& out) {
    auto hook = [&](Step s) {
        if (options.stepHook)
            options.stepHook(s);
    };
    // The new total is setTotal when given, otherwise the locked total plus sumOfChanges, rounded
    // either way. It is computed even when writeTotal is false, because journal rows record it.
    ArticleRow& article = locked.article;

    // The article row: total and pallets, the last date of the kind, further columns.
    const double total = p.setTotal
                             ? locations::roundQuantity(*p.setTotal)
                             : locations::roundQuantity(article.lagerbestand + sumOfChanges(p, locked));
    // A total beyond the plausible range would lose the sixth decimal (or be no number at all).
    // Booking each article alone, only this article fails.
    if (p.writeTotal && !app::plausibleNumber(total)) {
        const QString beyond = cat()
                                   .text(msgkey::BestandAusserhalbBereich)
                                   .arg(p.artikelnummer, app::formatGermanNumber(total, 0),
                                        app::formatGermanNumber(app::MaxMagnitude, 0));
        // Under eachAlone a DbError lets attempt undo just this article; otherwise Refusal aborts
        // the whole posting with nothing written.
        if (options.eachAlone)
            throw db::DbError(articleStepOf(p), beyond, db::ErrorKind::Refused);
        throw Refusal{Result::refused(beyond, Field::Menge)};
    }
    // The SET fragments and their named bindings are built side by side; extra columns use
    // placeholders C0, C1, … by their index.
    QStringList sets;
    QList<QPair<QString, QVariant>> values;
    if (p.writeTotal) {
        sets << QStringLiteral("LAGERBESTAND = :T") << QStringLiteral("LAGERBESTAND_PALETTEN = :PAL");
        values << qMakePair(QStringLiteral("T"), QVariant(total))
               << qMakePair(QStringLiteral("PAL"), QVariant(palletsOf(total, article.palettenEinheit)));
    }
    const auto [stampColumn, stored] = stampOf(p.stamp, article);
    // Only a date later than the stored one, or any date when none is stored, is written; an
    // earlier posting date never lowers the stamp.
    const bool stamped = stored && (!stored->isValid() || p.stampDate > *stored);
    if (stamped) {
        sets << stampColumn + QStringLiteral(" = :D");
        values << qMakePair(QStringLiteral("D"), dateValue(p.stampDate));
    }
    for (qsizetype i = 0; i < p.columns.size(); ++i) {
        const ArticleColumn& c = p.columns.at(i);
        checkColumnName(c.column);
        // A null value writes the literal NULL instead of binding a null variant.
        if (c.value.isNull()) {
            sets << c.column + QStringLiteral(" = NULL");
        } else {
            sets << c.column + QStringLiteral(" = :C%1").arg(i);
            values << qMakePair(QStringLiteral("C%1").arg(i), c.value);
        }
    }
    // When nothing is to be set (no total, no stamp, no columns) no statement runs.
    if (!sets.isEmpty()) {
        db::Query q(m_conn, articleStepOf(p));
        q.prepare(QStringLiteral("UPDATE Stammdaten SET ") + sets.join(QStringLiteral(", ")) +
                  QStringLiteral(" WHERE Artikelnummer = :A"));
        for (const auto& [name, value] : values)
            q.bind(name, value);
        // The row is locked and exists, so exactly one updated row is expected.
        q.bind(QStringLiteral("A"), p.artikelnummer).exec().expectOneRow();
    }
    // Mirrors the written values into the locked copy so that a later posting of the same article
    // in this transaction starts from them.
    if (p.writeTotal)
        article.lagerbestand = total;
    if (stamped)
        *stored = p.stampDate;
    hook(Step::ArticleWritten);

    // The location rows by the rule.
    for (qsizetype i = 0; i < p.changes.size(); ++i) {
        // Changes apply in order and each updates locked.rows, so later changes and postings see
        // the result. The hook reports TargetWritten after every change but the last, and
        // LocationWritten after the last.
        applyStockChange(m_conn, m_policy, p.changes.at(i), locked.rows, release);
        hook(i + 1 < p.changes.size() ? Step::TargetWritten : Step::LocationWritten);
    }

    // Journal rows.
    for (JournalEntry& entry : p.journal) {
        if (auto* row = std::get_if<StockJournalRow>(&entry)) {
            // Receipt and issue rows always carry the newly computed total, overwriting whatever
            // the posting put there.
            row->total = total;
            if (row->uhrzeit.isEmpty())
                row->uhrzeit = uhrzeit;
            insertStockJournal(m_conn, *row);
        } else if (auto* move = std::get_if<TransferJournalRow>(&entry)) {
            if (move->uhrzeit.isEmpty())
                move->uhrzeit = uhrzeit;
            insertTransferJournal(m_conn, *move);
        } else if (const auto* gone = std::get_if<JournalDeletion>(&entry)) {
            deleteJournalRow(m_conn, *gone);
        } else {
            // The one remaining alternative is a neutralisation.
            neutraliseJournalRow(m_conn, std::get<JournalNeutralisation>(entry));
        }
    }
    if (!p.journal.isEmpty())
        hook(Step::JournalWritten);

    // Serial and batch numbers.
    if (p.serialReceipt) {
        if (p.serialReceipt->uhrzeit.isEmpty())
            p.serialReceipt->uhrzeit = uhrzeit;
        insertSerialReceipt(m_conn, *p.serialReceipt);
    }
    if (p.serialIssue) {
        if (p.serialIssue->uhrzeit.isEmpty())
            p.serialIssue->uhrzeit = uhrzeit;
        consumeSerialIssue(m_conn, *p.serialIssue);
    }
    for (const SerialReturn& back : p.serialReturns)
        returnSerialIssue(m_conn, back);
    // Fires even when the posting has no serial rows.
    hook(Step::SerialsWritten);
    if (p.alsoWrite)
        p.alsoWrite(m_conn);

    // Without writeTotal the locked total is reported, which an earlier posting of the same
    // article may already have moved.
    out.totals.insert(p.artikelnummer, p.writeTotal ? total : article.lagerbestand);
    out.booked << p.artikelnummer;
    out.changes.articles.insert(p.artikelnummer);
    // These flags only ever switch on across the postings; one article's changes set them for the
    // whole result.
    out.changes.locations = out.changes.locations || !p.changes.isEmpty();
    out.changes.journals = out.changes.journals || !p.journal.isEmpty();
    out.changes.serials =
        out.changes.serials || p.serialReceipt || p.serialIssue || !p.serialReturns.isEmpty();
}

} // namespace tolvex::stock
