#pragma once

#include "app/changes.h"
#include "app/questions.h"
#include "db/connection.h"
#include "locations/stockrule.h"

#include <QDate>
#include <QString>
#include <optional>

namespace tolvex::movements {

// =============================================================================================
// Reversing the newest goods receipt or goods issue of an article ("St&ornieren").
//
// The journal row is deleted, the article's stock, pallets and last receipt/issue date and the
// location row's stock and dates are put back. Transfers are never reversed; serial numbers,
// running numbers and movement lists stay as they are.
//
// The row shown to the user is read without locks; the transaction locks the article row, then
// its location rows, chooses the newest receipt or issue again and goes on only when it is still
// exactly the row the user confirmed (same ID and values). Otherwise nothing is written.
// =============================================================================================

enum class ReversalKind { Receipt, Issue };

// One journal row of Eingang or Ausgang, with what the reversal needs of it.
struct ReversalCandidate {
    ReversalKind kind = ReversalKind::Receipt;
    qint64 id = 0;
    QString artikelnummer;
    int lager = 0;
    QString lagerort;
    double liefermenge = 0;
    QDate lieferdatum;
    QString uhrzeit;
    double aktGesamtLagerbestand = 0;
    // LIEFERDATUM of the next-newest row of the same journal; invalid when there is none.
    QDate previousDate;

    bool operator==(const ReversalCandidate&) const = default;
};

// The article's newest receipt and newest issue, each by LIEFERDATUM, then UHRZEIT (among rows
// with equal article, date and time text the one inserted last); the later of the two, an
// equal date and time choosing the issue. nullopt when the article has neither.
std::optional<ReversalCandidate> newestMovement(const db::Connection& lager, const QString& artikelnummer);

enum class ReversalResult {
    Reversed, // written and committed
    Changed,  // the newest movement is no longer the confirmed one; nothing written
};

// U_Wareneingang_Stornieren / U_Warenausgang_Stornieren: one posting of the stock ledger (which
// asks the release question when the location row would reach exactly 0 under
// LAGERORT_FREIGEBEN "F", and retries). `confirmed` is the row the user agreed to; its kind must
// match the operation. Throws db::DbError with the step text of the catalogue (211 ... 216) when
// a statement fails, the article or, for a receipt, the location row is missing.
ReversalResult U_Wareneingang_Stornieren(const db::Connection& lager, locations::ReleasePolicy policy,
                                         app::Asker& asker, const ReversalCandidate& confirmed,
                                         app::ChangeNotifier* notifier = nullptr);
ReversalResult U_Warenausgang_Stornieren(const db::Connection& lager, locations::ReleasePolicy policy,
                                         app::Asker& asker, const ReversalCandidate& confirmed,
                                         app::ChangeNotifier* notifier = nullptr);

// What the flow ended with.
enum class StornoOutcome {
    NoMovements,  // "Es befinden sich (noch) keine Warenbewegungen ..."
    NotConfirmed, // "No" to the question naming the movement
    Reversed,
    Changed, // the newest movement changed between the question and the transaction
    Failed,  // "Bei der Stornierung ist ein Fehler aufgetreten"
};

struct StornoResult {
    StornoOutcome outcome = StornoOutcome::Failed;
    std::optional<ReversalCandidate> movement; // the movement offered
    QString detail;                            // the database's text of a failure (for logs)
};

// The flow after the window's own checks (scope, filter, sort): chooses the newest receipt or
// issue of the article, asks "Möchten Sie den letzten Wareneingang vom ... wirklich stornieren
// (löschen)", asks the release question when the location row would reach exactly 0 under "F",
// runs the reversal with retries and tells the outcome through `asker` (information or error).
// An unanswered question throws app::QuestionUnanswered before anything is written.
StornoResult stornieren(const db::Connection& lager, locations::ReleasePolicy policy, app::Asker& asker,
                        const QString& artikelnummer, app::ChangeNotifier* notifier = nullptr);

// "Wareneingang" / "Warenausgang"
QString kindText(ReversalKind kind);

} // namespace tolvex::movements
