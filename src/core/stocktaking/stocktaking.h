#pragma once

// The stocktaking: a count list (table Inventur, shared by all workstations) is built from the
// location rows, filled with the counted quantities and booked. Booking sets every counted
// location row to its count and the article's total with it, through the stock ledger, article by
// article; each booked article's rows are marked in the list in the same transaction, so booking
// the list again passes them over.

#include "app/questions.h"
#include "app/session.h"
#include "locations/stockrule.h"
#include "reports/reportcontrol.h"
#include "stock/outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tolvex::stocktaking {

// "Sortieren nach..": the fixed orders of the list.
enum class Sort { Artikelnummer, Bezeichnung, Lager, Lagerort };
// "Artikelnr.", "Artikelbez.", "Lager", "Lagerort" (in the order of Sort).
QStringList sortChoices();
// The list's statement in that order (the grid and the reports read it).
QString listStatement(Sort sort);

// A row of the list.
struct CountRow {
    double ist = 0;
    double soll = 0;
    QString artikelnummer;
    int lager = 0;
    QString lagerort;
    QString bezeichnung1, bezeichnung2, bezeichnung3;
    bool gebucht = false; // booked: the count can no longer be changed

    locations::LocationKey key() const { return {artikelnummer, lager, lagerort}; }
};

// The whole list in that order. Throws db::DbError.
QList<CountRow> readList(const db::Connection& lager, Sort sort);

enum class Status {
    Done,    // built, set or booked
    Stopped, // "No" to a question; nothing written
    Refused, // a check failed: `message`; nothing written
    Failed,  // rolled back: `message` (may be empty: building fails silently) and `detail`
};

struct Outcome {
    Status status = Status::Done;
    QString message;
    QString detail;
    // Booking: list rows walked, rows corrected, articles booked and failed; stopped by the user.
    int rows = 0;
    int corrected = 0;
    int articles = 0;
    int failedArticles = 0;
    bool cancelled = false;

    bool ok() const { return status == Status::Done; }
};

// "&Neu einlesen": when the list holds counts not booked yet, asks whether they may be lost; when
// it has rows, asks 100 and 101. Then replaces the list by the location rows of all articles
// (counts equal to the book stock) in one transaction and informs 105. A failure rolls back and
// leaves the former list; `message` stays empty (the window says nothing), `detail` tells why.
Outcome rebuildList(app::Session& session, app::Asker& asker);

// Sets the counted quantity of one row (rounded to 6 decimals). Refused: not a finite quantity of
// 0 or more, the row missing or already booked.
Outcome setCount(app::Session& session, const locations::LocationKey& key, double ist);

struct Header {
    QDate datum;            // "Datum:" (the journal rows' date)
    QString sachbearbeiter; // "Sachbearbeiter:"
    QString bemerkung;      // "Bemerkung:"
};

struct BookOptions {
    // Called once the questions are answered, before anything is written (a window opens its
    // progress dialog here).
    std::function<void(int articles)> started;
    // Called after each group of articles; false stops the booking there (what was booked stays
    // booked and marked).
    std::function<bool(int done, int articles)> progress;
    // Articles per transaction; each article inside it is undone alone when it fails.
    int articlesPerTransaction = 250;
    // Tests only: the ledger's step hook.
    stock::StepHook stepHook;
    // Tests only: called with the article before its posting is written, under the locks; may
    // throw db::DbError to make that article fail.
    std::function<void(const QString& artikelnummer)> articleHook;
};

// "&Buchen": message 109 when the list is empty; the header checked (date, texts) before the
// question 102; then every article not booked yet: its counted rows take the counted quantity
// (computed against the rows locked by the ledger; a counted 0 removes the row under
// LAGERORT_FREIGEBEN "J"; a row gone meanwhile comes back when counted above 0), its total becomes
// the counts plus the rows the list does not know, and when a row was corrected and the total
// moved, one receipt or issue row records the difference. Each article is all or nothing: one
// that fails is reported through `asker.failure` and left as it was, the others are booked.
// Done ends with the information 103/104. Throws app::QuestionUnanswered.
Outcome bookList(app::Session& session, app::Asker& asker, const Header& header,
                 const BookOptions& options = {});

// The information shown after booking: rows, 103, corrected rows, 104.
QString bookedMessage(int rows, int corrected);

// The report choice: "Inventur Zählliste", "Inventurtabelle", "Inventutabelle(Differenzreport)".
QStringList reportChoices();
// Prints the list in `sort` with the chosen report (title "Inventur"). False when it did not run.
bool printList(app::Session& session, reports::ReportFrontend& frontend, int report, Sort sort,
               reports::Target target, const QString& pdfPath = {});

} // namespace tolvex::stocktaking
