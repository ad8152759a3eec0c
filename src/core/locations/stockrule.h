#pragma once

#include "app/questions.h"
#include "db/connection.h"
#include "db/query.h"
#include "locationtext.h"

#include <QDate>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace tolvex::app {
class SettingsRow;
}

namespace tolvex::locations {

// =============================================================================================
// Stock per location: the rule by which every booking raises, lowers, creates or clears one
// row of Lagerorte.
//
// A booking uses it in three steps:
//
//   1. Before its transaction, read-only: `pendingQuestions(conn, policy, changes)` says which
//      rows would reach exactly 0 under LAGERORT_FREIGEBEN = "F", with the question to ask.
//   2. Ask them (`askReleaseQuestions(asker, questions, answers)`), still outside any
//      transaction.
//   3. In its transaction, after locking the article row: `lockArticleRows(conn, article)`
//      (the article's rows in key order, locked), then `stock::applyStockChange(...)` for each row
//      with the answers. The rule computes from the locked values and re-checks the premise
//      of each answer: when a row now reaches 0 that was not asked about, it throws
//      `AnswerNeeded`; the booking's transaction rolls back, the question is asked, and the
//      booking runs again (`runBookingWithReleaseQuestions` does this loop).
//
// Quantities are rounded to 6 decimals, so "exactly 0" means 0.
// =============================================================================================

// What a booking does to a row; chooses the date columns and whether a missing row is created.
enum class Movement {
    Receipt,        // EINGANGSDATUM / VORLETZTES_EINGANGSDATUM; a missing row is inserted
    Issue,          // AUSGANGSDATUM / VORLETZTES_AUSGANGSDATUM; a missing row fails
    TransferSource, // UMBUCHUNGSDATUM / VORLETZTES_UMBUCHUNGSDATUM; a missing row fails
    TransferTarget, // UMBUCHUNGSDATUM / VORLETZTES_UMBUCHUNGSDATUM; a missing row is inserted
};

// ALSYSTEM.LAGERORT_FREIGEBEN: the fate of a row whose stock becomes exactly 0.
enum class ReleasePolicy {
    Keep,   // "N": the row stays with stock 0 and its dates
    Delete, // "J": the row is deleted
    Ask,    // "F": the user is asked; Yes deletes, No keeps
};
// "J" Delete, "F" Ask; "N" and any other value Keep (the row then stays consistent with the
// article's total).
ReleasePolicy releasePolicyOf(const QString& value);
ReleasePolicy releasePolicy(const app::SettingsRow& alsystem);

// How the date column of the kind is treated, from the row's stored date.
enum class DateMode {
    Leer,          // stored date empty: set the date, previous date emptied
    Ersetzen,      // booking later than stored: set the date, the old one becomes the previous
    NichtErsetzen, // same day or earlier: only the stock changes
};
DateMode dateModeOf(const QDate& stored, const QDate& booking);

// Key of a row of Lagerorte.
struct LocationKey {
    QString artikelnummer;
    int lager = 0;
    QString ort;

    LocationRef ref() const { return {lager, ort}; }
    bool operator==(const LocationKey&) const = default;
    bool operator<(const LocationKey& o) const {
        if (artikelnummer != o.artikelnummer)
            return artikelnummer < o.artikelnummer;
        if (lager != o.lager)
            return lager < o.lager;
        return ort < o.ort;
    }
};
inline size_t qHash(const LocationKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.artikelnummer, k.lager, k.ort);
}

// A row of Lagerorte as read.
struct LocationRow {
    LocationKey key;
    double bestand = 0;
    QDate eingangsdatum, ausgangsdatum, umbuchungsdatum;
    QDate vorletztesEingangsdatum, vorletztesAusgangsdatum, vorletztesUmbuchungsdatum;
    bool hauptlagerort = false;
    bool gesperrt = false; // issue block of this row
    QString beschreibung;
};

// One change of one row.
struct StockChange {
    LocationKey key;
    Movement movement = Movement::Receipt;
    double delta = 0; // signed: + raises, − lowers
    QDate datum;      // booking date

    // Whether the previous-date column is written (ersetzen: the old date; leer: emptied).
    // The transfer tab writes none; movement lists and the transfer back to the main location do.
    bool writePreviousDate = true;
    // What a stock of exactly 0 does.
    enum class OnZero {
        BySetting,        // LAGERORT_FREIGEBEN decides ("F" asks)
        DeleteUnlessKeep, // "J" and "F" delete without a question, "N" keeps
        NeverDelete,      // the row stays (source of the transfer back to the main location)
        DeleteIfReleased, // "J" deletes, "N" and "F" keep without a question (a counted 0)
    } onZero = OnZero::BySetting;
    // A count: the row's stock becomes this value whatever it was (`delta` is not used). Only the
    // stock changes, no date column; a row that already holds the value is left alone, a missing
    // row is inserted without dates unless the value is 0.
    std::optional<double> setTo;
    // A missing row is inserted (default: receipts and transfer targets) or fails.
    std::optional<bool> insertWhenMissing;
    // An issue from a row whose issue block is set is refused (message 305). Default: issues.
    std::optional<bool> refuseBlockedRow;
    // Step text of a failure ("Fehler beim Buchen der Lagerorte" unless given).
    QString step;
    // A reversal takes the date of its movement back instead of setting it: when the row's date is
    // the reversed movement's date and another movement of that kind on that day remains at the
    // row, the dates stay; otherwise the previous date comes back (the previous column is
    // emptied), or the date is emptied when there is none. A missing row is inserted without dates.
    // `keepDates`: only the stock goes back, the dates stay (the row's date belongs to another
    // movement, or an earlier change of the same reversal has taken it back already).
    struct Restore {
        QDate reversedDate;
        bool sameDayRemains = false;
        bool keepDates = false;
    };
    std::optional<Restore> restore;

    bool insertsWhenMissing() const;
    bool refusesBlockedRow() const;
    QString stepText() const;

    static StockChange receipt(const QString& artikel, int lager, const QString& ort, double menge,
                               const QDate& datum);
    static StockChange issue(const QString& artikel, int lager, const QString& ort, double menge,
                             const QDate& datum);
    // The transfer tab: no previous dates, its own step texts.
    static StockChange transferSource(const QString& artikel, int lager, const QString& ort, double menge,
                                      const QDate& datum);
    static StockChange transferTarget(const QString& artikel, int lager, const QString& ort, double menge,
                                      const QDate& datum);
    // The stocktaking: the row's stock becomes the counted quantity; a counted 0 removes the row
    // only under "J".
    static StockChange count(const QString& artikel, int lager, const QString& ort, double counted);
};

// A question a booking must ask before its transaction: the row reaches exactly 0 under "F".
struct ReleaseQuestion {
    LocationKey key;
    app::Question
        question; // "Lagerortbestand für diesen Artikel steigt/sinkt auf Null - Lagerort freigeben?"
};

// Answers given to release questions, by row.
class ReleaseAnswers {
public:
    void set(const LocationKey& key, bool release) { m_answers.insert(key, release); }
    std::optional<bool> get(const LocationKey& key) const;
    bool isEmpty() const { return m_answers.isEmpty(); }

private:
    QMap<LocationKey, bool> m_answers;
};

// A row reaches exactly 0 under "F" and no answer is at hand (the premise changed since the
// questions were asked): the booking must roll back, ask `question` and run again.
struct AnswerNeeded {
    ReleaseQuestion question;
};

// The question of a change whose stock reaches 0: "steigt" when the change raises the stock,
// "sinkt" when it lowers it.
app::Question releaseQuestion(const StockChange& change);

// Rounds a quantity to 6 decimals (−0 becomes 0).
double roundQuantity(double value);

// Step 1, read-only and outside any transaction: the questions the changes need, in order.
// Several changes of one row are applied in order, as the booking will.
QList<ReleaseQuestion> pendingQuestions(const db::Connection& conn, ReleasePolicy policy,
                                        const QList<StockChange>& changes);

// Step 2: asks each question; an unanswered one throws app::QuestionUnanswered.
void askReleaseQuestions(app::Asker& asker, const QList<ReleaseQuestion>& questions, ReleaseAnswers& answers);

// Step 3, inside the booking's transaction: the article's rows, locked, in key order (warehouse,
// location). The booking locks its article row (Stammdaten) first; the ledger (stock) then
// applies the changes.
QList<LocationRow> lockArticleRows(const db::Connection& conn, const QString& artikelnummer);

// The article's rows as read with `tail` appended to the statement (ORDER BY, lock clause).
QList<LocationRow> readLocationRows(const db::Connection& conn, const QString& step,
                                    const QString& artikelnummer, const QString& tail);

// What the rule decides for a row that exists and the change, before anything is written.
enum class ZeroDecision { NotZero, Keep, Delete, NeedsAnswer };
ZeroDecision decideZero(ReleasePolicy policy, const StockChange& change, double newBestand);

// The whole road for a booking: computes the questions (read-only), asks them, then runs
// `work` with the answers in db::withRetry; when `work` throws AnswerNeeded (its transaction
// rolled back), asks that question and runs `work` again. `work` opens, uses and commits its
// own db::Transaction.
template <class Work>
auto runBookingWithReleaseQuestions(app::Asker& asker, const QList<ReleaseQuestion>& questions, Work&& work)
    -> decltype(work(std::declval<const ReleaseAnswers&>()));

// ---------------------------------------------------------------------------------------------
// The article's location list (article tab "Lagerorte")

// The article's rows sorted by warehouse and location, both descending.
QList<LocationRow> articleLocations(const db::Connection& conn, const QString& artikelnummer);

// Free stock: the stock of rows outside warehouse 99; the stock in warehouse 99 apart.
struct FreeStock {
    bool ok = true; // false when the rows could not be read ("n.v.")
    double frei = 0;
    double lager99 = 0;
};
FreeStock freeStock(const db::Connection& conn, const QString& artikelnummer);
FreeStock freeStockOf(const QList<LocationRow>& rows);
// "Artikel-Lagerorte (Freier Lagerbestand: 12)" / "... n.v.)".
QString locationListTitle(const FreeStock& stock);

// The article's main location: the first row with HAUPTLAGERORT "J", if any.
std::optional<LocationRef> mainLocation(const db::Connection& conn, const QString& artikelnummer);

// The main-location mark, the issue block and the zero-row clean-up of rows are written by the
// stock ledger (stock/locationrows.h).

// ---------------------------------------------------------------------------------------------

template <class Work>
auto runBookingWithReleaseQuestions(app::Asker& asker, const QList<ReleaseQuestion>& questions, Work&& work)
    -> decltype(work(std::declval<const ReleaseAnswers&>())) {
    ReleaseAnswers answers;
    askReleaseQuestions(asker, questions, answers);
    for (int round = 0;; ++round) {
        try {
            return db::withRetry([&] { return work(std::as_const(answers)); });
        } catch (const AnswerNeeded& needed) {
            // The premise changed between the questions and the locks; ask again. A row cannot
            // need a second answer once it has one, so the loop ends.
            if (answers.get(needed.question.key).has_value() || round > 100)
                throw;
            askReleaseQuestions(asker, {needed.question}, answers);
        }
    }
}

} // namespace tolvex::locations
