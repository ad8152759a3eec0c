#pragma once

// The stock ledger: the one place that writes stock. A feature plans its postings (which
// article, which location rows move by how much, which journal rows and serial/batch rows go
// with it) and hands them to Ledger::post, which
//
//   1. asks the release questions of the location-row rule (outside any transaction),
//   2. opens one transaction, locks the articles by number and then their location rows in key
//      order (two postings can never deadlock on each other),
//   3. lets each posting re-check its premises under the locks (blocked rows, capacity, negative
//      stock with its question answered before; a changed premise asks again),
//   4. writes the article totals, pallets and dates, the location rows by the rule, the journal
//      rows and the serial/batch rows, calling the test hooks between the steps,
//   5. commits, retrying the whole transaction on an update conflict, lock timeout or deadlock,
//   6. and announces the change to the session's listeners after the commit.

#include "app/changes.h"
#include "app/questions.h"
#include "db/query.h"
#include "journal.h"
#include "locations/stockrule.h"
#include "outcome.h"
#include "serialrows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace tolvex::stock {

// The article row of a posting as read (under the row lock inside the ledger).
struct ArticleRow {
    QString artikelnummer;
    double lagerbestand = 0;
    QVariant palettenEinheit; // VERPACKUNGSEINHEIT_PALETTEN, null when empty
    QDate letzterWe, letzterWa, letzteUmb;
    QVariant bestellmenge; // null when empty
    QVariant ekEuro;       // null when empty
    int lieferantNr = 0;
    QString lieferantName1;
    QString erfordLager;
    QString erfordLagerorttyp;
};
// The article row, locked (the row lock of the dialect). Throws DbError with `step` when the
// article does not exist.
ArticleRow lockArticle(const db::Connection& conn, const QString& artikelnummer, const QString& step);
// The same without a lock (checks before the transaction); nullopt when not found.
std::optional<ArticleRow> readArticle(const db::Connection& conn, const QString& artikelnummer);

// LAGERBESTAND_PALETTEN of a total: ceiling(total / unit), 0 when the unit is empty or 0.
double palletsOf(double total, const QVariant& unitPerPallet);

// An article and its location rows as locked by the ledger. `rows` follow the changes applied
// so far in this transaction.
struct LockedArticle {
    ArticleRow article;
    QList<locations::LocationRow> rows;

    const locations::LocationRow* row(const locations::LocationRef& ref) const;
};

// The last-movement date of the article that a posting raises to its date when that is later.
enum class DateStamp { None, Receipt /* LETZTER_WE */, Issue /* LETZTER_WA */, Transfer /* LETZTE_UMB */ };

// A further column of the article row a posting writes; the value is bound, null writes NULL.
// Column names are the program's own constants, never input.
struct ArticleColumn {
    QString column;
    QVariant value;
};

struct Posting;
// Runs under the locks before anything of the posting is written: re-checks its premises against
// the locked rows (throws Refusal, or AskAgain with the booking's own question) and may complete
// the posting from what it read (changes, journal rows, article columns). Returns false to leave
// the article alone (nothing of this posting is written).
using UnderLock =
    std::function<bool(const db::Connection&, const LockedArticle&, const OwnAnswers&, Posting&)>;

// All that one booking does to one article.
struct Posting {
    QString artikelnummer;
    // The location rows, changed in order by the location-row rule. The article's total moves by
    // their sum (a transfer: 0).
    QList<locations::StockChange> changes;
    // Writes LAGERBESTAND and LAGERBESTAND_PALETTEN (false: a transfer, the total stays).
    bool writeTotal = true;
    // The total becomes this value instead of moving by the changes' sum (the stocktaking).
    std::optional<double> setTotal;
    DateStamp stamp = DateStamp::None;
    QDate stampDate;
    QList<ArticleColumn> columns;
    // Journal rows (inserted, deleted or neutralised); AKTGESAMTLAGERBESTAND of receipt and issue rows is the
    // new total, UHRZEIT the posting's time when left empty.
    QList<JournalEntry> journal;
    std::optional<SerialReceipt> serialReceipt;
    std::optional<SerialIssue> serialIssue;
    // Numbers of a reversed sales-order issue coming back into stock.
    QList<SerialReturn> serialReturns;
    UnderLock underLock;
    // Further writes of the same transaction after the serial rows (the mark of a booked line of
    // a movement list).
    std::function<void(const db::Connection&)> alsoWrite;
    // Step texts of failures of the article row and of reading its location rows (defaults: the
    // booking's "Fehler beim Buchen der Stammdaten" / "... der Lagerorte").
    QString articleStep;
    QString locationStep;
};

struct PostOptions {
    // Runs first inside each attempt's transaction, before any article is locked: the work of a
    // document that goes with its postings (a sales order's row locked, checked and written, so
    // that the order and its stock commit or roll back together). May throw to stop the posting.
    std::function<void(const db::Connection&)> first;
    // Tests only: called at each step inside the transaction.
    StepHook stepHook;
    // The whole transaction is repeated this often on an update conflict, lock timeout or deadlock.
    int attempts = 6;
    // Each article behind a savepoint: a posting that fails is undone alone and counted as skipped,
    // the others are committed (the transfer back to the main locations).
    bool eachAlone = false;
};

// An article undone alone under PostOptions::eachAlone: the failure's step text (what the user
// is shown) and its detail.
struct PostingFailure {
    QString artikelnummer;
    QString step;
    QString detail;
};

struct Posted {
    QString uhrzeit;                // the booking time of the journal rows
    QMap<QString, double> totals;   // the articles' new totals
    QStringList booked;             // articles written
    QStringList skipped;            // articles left alone (UnderLock false, or failed with eachAlone)
    QList<PostingFailure> failures; // eachAlone: the articles that failed, in order
    app::ChangeSet changes;         // what was announced after the commit
    double totalOf(const QString& artikelnummer) const { return totals.value(artikelnummer); }
};

class Ledger {
public:
    // `notifier` hears of every committed posting; may be null (tools).
    Ledger(const db::Connection& conn, locations::ReleasePolicy policy, app::ChangeNotifier* notifier);

    // Posts the postings as one transaction as described above. The booking's own questions that
    // were answered before are in `own`; an AskAgain of a posting is asked through `asker` and the
    // transaction runs again. Throws Refusal (nothing written), app::QuestionUnanswered, DbError
    // (rolled back; the step, statement and database text inside), or what an UnderLock throws.
    Posted post(app::Asker& asker, QList<Posting> postings, const PostOptions& options = {},
                OwnAnswers own = {});

private:
    Posted attempt(QList<Posting> postings, const PostOptions& options, const OwnAnswers& own,
                   const locations::ReleaseAnswers& release);
    LockedArticle lock(const Posting& posting) const;
    void write(Posting& posting, LockedArticle& locked, const PostOptions& options,
               const locations::ReleaseAnswers& release, const QString& uhrzeit, Posted& out);

    const db::Connection& m_conn;
    locations::ReleasePolicy m_policy;
    app::ChangeNotifier* m_notifier;
};

} // namespace tolvex::stock
