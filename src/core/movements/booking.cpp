/*
 * Implements the shared rules of receipt, issue and transfer bookings: reading a quantity field
 * with an optional pallet part, checking the booking right and the customer number, building stock
 * postings, posting them, and turning a failure into summary and detail texts. readQuantity,
 * checkBookingRight and checkCustomer run before a booking. stockPosting or transferPosting build
 * the postings that postBooking hands to a stock::Ledger in one call. When that call throws,
 * guardedBooking in the header uses failureSummary and failureDetail to fill a failed Result. All
 * user texts come from the catalogue returned by cat().
 */
#include "booking.h"

#include "app/numbers.h"
#include "articles/switchoff.h"
#include "customers/customers.h"
#include "db/dialect.h"
#include "db/query.h"
#include "settings/messages.h"

#include <QDateTime>

#include <cmath>

namespace tolvex::movements {

namespace {

// Every message here is looked up in the catalogue's built-in instance.
const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

} // namespace

// Returns either the parsed quantity or a refusal focused on the quantity field. Example with
// pallets allowed: "100/2" splits at index 3, the pallet part "2" is checked as greater than 0,
// and the result is menge 100, mengeText "100", hadPallets true.
std::variant<QuantityText, Result> readQuantity(const QString& text, bool allowPallets) {
    QuantityText q;
    q.mengeText = text.trimmed();
    // -1 skips the pallet branch, so for a transfer the slash stays part of the quantity text and
    // goes to the number check.
    const int slash = allowPallets ? q.mengeText.indexOf(QLatin1Char('/')) : -1;
    if (slash >= 0) {
        // Only the first "/" splits. The pallet count is validated but not returned.
        const std::optional<double> pallets = app::parseGermanNumber(q.mengeText.mid(slash + 1));
        if (!pallets)
            return Result::refused(cat().text(msgkey::PalettenNichtNumerisch), Field::Menge);
        if (*pallets <= 0)
            return Result::refused(cat().text(msgkey::PalettenGroesserNull), Field::Menge);
        q.mengeText = q.mengeText.left(slash).trimmed();
        q.hadPallets = true;
    }
    const std::optional<double> menge = app::parseGermanNumber(q.mengeText);
    // The range check runs before the not-numeric check, so a text it rejects gets its message
    // even when parsing failed.
    if (const QString beyond = app::rangeRefusal(q.mengeText); !beyond.isEmpty())
        return Result::refused(beyond, Field::Menge);
    if (!menge)
        return Result::refused(cat().text(msg::MengeNichtNumerisch), Field::Menge);
    // Rounding comes before the greater-than-zero check, so a positive value that rounds to 0 is
    // refused.
    q.menge = app::roundQuantity(*menge);
    if (q.menge <= 0)
        return Result::refused(cat().text(msg::MengeGroesserNull), Field::Menge);
    // The field shows what is booked: a seventh decimal is rounded away.
    if (q.menge != *menge)
        q.mengeText = app::formatGermanNumber(q.menge);
    return q;
}

// nullopt means the booking may go on. The refusal carries Information severity rather than a
// warning.
std::optional<Result> checkBookingRight(const app::Session& session) {
    if (session.rights().flag(QStringLiteral("WEWA_BUCHEN")))
        return std::nullopt;
    return Result::refused(cat().text(msgkey::KeineWeWaBuchungsrechte), Field::Menge, Severity::Information);
}

// nullopt lets the booking continue; Result::stopped() ends it without a message. Without the
// KUNDEN_ZEIGEN right no check is made at all.
std::optional<Result> checkCustomer(app::Session& session, app::Asker& asker, const QString& kundennummer,
                                    const QString& noCustomerQuestion, const QString& column) {
    if (!session.rights().flag(QStringLiteral("KUNDEN_ZEIGEN")))
        return std::nullopt;
    if (!kundennummer.isEmpty()) {
        // Stays false without the customer module, so any non-empty number is then refused as
        // invalid.
        bool exists = false;
        if (session.hasCustomerModule()) {
            try {
                exists = customers::customerExists(session.kundeMain(), kundennummer);
            } catch (const db::DbError& e) {
                // The number may be right: a failed lookup is the database's failure, never the
                // input's. Nothing is written.
                Result failed;
                // Failed rather than refused: the message distinguishes a lost connection, with
                // the native code appended, from any other database error.
                failed.status = Status::Failed;
                failed.focus = Field::Kundennummer;
                failed.message =
                    e.isConnectionLost()
                        ? cat().text(msgkey::KundenKeineVerbindung) + e.nativeCode()
                        : cat().text(msgkey::Datenbankfehler) + QLatin1Char(' ') + e.databaseText();
                failed.detail = e.detail();
                return failed;
            }
        }
        if (!exists)
            return Result::refused(cat().text(msg::KundennummerUngueltig), Field::Kundennummer,
                                   Severity::Warning);
        return std::nullopt;
    }
    // An empty number with the question switched off for this column is accepted silently.
    if (articles::questionSwitchedOff(session, column))
        return std::nullopt;
    switch (articles::askWithSwitchOff(session, asker, noCustomerQuestion, column)) {
    case app::Answer::Yes:
        return std::nullopt;
    case app::Answer::No:
        return Result::stopped();
    case app::Answer::Unanswered:
        break;
    }
    // Reached only when the question was not answered. guardedBooking rethrows this exception
    // rather than turning it into a failure.
    throw app::QuestionUnanswered{noCustomerQuestion};
}

// Empty columns are skipped, so later names move up: with only SACHBEARBEITER1 and SACHBEARBEITER3
// set, the list holds two names.
QStringList clerkNames(const app::SettingsRow& alsystem) {
    QStringList names;
    for (int i = 1; i <= 10; ++i) {
        const QString n = alsystem.text(QStringLiteral("SACHBEARBEITER%1").arg(i));
        if (!n.isEmpty())
            names << n;
    }
    return names;
}

QString failureMessage(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return cat().text(msgkey::WareneingangStorniert);
    case Kind::Issue:
        return cat().text(msgkey::WarenausgangStorniert);
    case Kind::Transfer:
        break;
    }
    // Reached for Transfer.
    return cat().text(msgkey::WarenumbuchungStorniert);
}

// Builds one location change and one journal row. Only JournalKind::Receipt raises stock; every
// other kind builds an issue change with the Issue date stamp.
stock::Posting stockPosting(stock::JournalKind kind, const QString& artikelnummer, const QDate& datum,
                            double menge, const locations::LocationRef& ref, const QString& sachbearbeiter,
                            const Remarks& bemerkungen, const QString& kundennummer, const QString& nummer) {
    const bool receipt = kind == stock::JournalKind::Receipt;
    stock::Posting posting;
    posting.artikelnummer = artikelnummer;
    posting.changes << (receipt
                            ? locations::StockChange::receipt(artikelnummer, ref.lager, ref.ort, menge, datum)
                            : locations::StockChange::issue(artikelnummer, ref.lager, ref.ort, menge, datum));
    posting.stamp = receipt ? stock::DateStamp::Receipt : stock::DateStamp::Issue;
    posting.stampDate = datum;
    stock::StockJournalRow row;
    row.kind = kind;
    row.artikelnummer = artikelnummer;
    row.datum = datum;
    row.menge = menge;
    row.lager = ref.lager;
    row.ort = ref.ort;
    row.sachbearbeiter = sachbearbeiter;
    row.bemerkungen = bemerkungen;
    row.kundennummer = kundennummer;
    row.nummer = nummer;
    posting.journal << row;
    return posting;
}

// Both changes use the same quantity, so the article total stays unchanged and writeTotal is
// switched off.
stock::Posting transferPosting(const QString& artikelnummer, const QDate& datum, double menge,
                               const locations::LocationRef& von, const locations::LocationRef& nach,
                               const QString& sachbearbeiter, const Remarks& bemerkungen,
                               const QString& nummer) {
    stock::Posting posting;
    posting.artikelnummer = artikelnummer;
    posting.changes << locations::StockChange::transferTarget(artikelnummer, nach.lager, nach.ort, menge,
                                                              datum)
                    << locations::StockChange::transferSource(artikelnummer, von.lager, von.ort, menge,
                                                              datum);
    posting.writeTotal = false;
    posting.stamp = stock::DateStamp::Transfer;
    posting.stampDate = datum;
    stock::TransferJournalRow row;
    row.artikelnummer = artikelnummer;
    row.datum = datum;
    row.menge = menge;
    row.von = von;
    row.nach = nach;
    row.sachbearbeiter = sachbearbeiter;
    row.bemerkungen = bemerkungen;
    row.nummer = nummer;
    posting.journal << row;
    return posting;
}

Result postBooking(app::Session& session, app::Asker& asker, const QList<stock::Posting>& postings,
                   const FlowOptions& options, const OwnAnswers& own) {
    // postings must not be empty. The returned Result describes only this first posting: its stamp
    // date, the posting time and the new total of its article.
    const stock::Posting& posting = postings.first();
    // The ledger works on the session's warehouse connection, with the release policy read from
    // the settings and the session's change announcement.
    stock::Ledger ledger(session.lager(), locations::releasePolicy(session.settings()), &session.changes());
    stock::PostOptions post;
    post.stepHook = options.stepHook;
    post.attempts = options.attempts;
    const stock::Posted posted = ledger.post(asker, postings, post, own);
    Result r;
    r.datum = posting.stampDate;
    r.uhrzeit = posted.uhrzeit;
    r.newTotal = posted.totalOf(posting.artikelnummer);
    return r;
}

// Rethrows to test the type. Only a DbError whose outcome is unknown gets its own text; every
// other DbError and every other exception falls through to the kind's summary.
QString failureSummary(Kind kind, const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const db::DbError& d) {
        if (d.isOutcomeUnknown())
            return cat().text(msgkey::AusgangUnbekannt);
    } catch (...) {
        // every other failure was rolled back: the kind's summary below
    }
    return failureMessage(kind);
}

// A DbError gives its detail, any std::exception gives what() decoded as local 8-bit text, and
// anything else gives a fixed text.
QString failureDetail(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const db::DbError& d) {
        return d.detail();
    } catch (const std::exception& x) {
        return QString::fromLocal8Bit(x.what());
    } catch (...) {
        // Nothing of ours throws anything else; the booking's summary message stands alone.
        return QStringLiteral("Unbekannter Fehler");
    }
}

} // namespace tolvex::movements
