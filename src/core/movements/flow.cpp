/*
 * Provides the steps of a booking flow that surround the posting. Some helpers read captions and
 * remark counts from the settings row or an article's defaults for the entry form. Others parse
 * and check the entered location, quantity and texts before booking. finishBooking runs after a
 * successful posting: it advances the number counter, remembers remarks, prints the slip and asks
 * the follow-up question. textsOf supplies the per-kind counter, table name, message keys and
 * switch-off column that finishBooking uses.
 */
#include "flow.h"

#include "app/confirm.h"
#include "articles/histories.h"
#include "articles/switchoff.h"
#include "db/log.h"
#include "locations/choicelist.h"
#include "settings/messages.h"

#include <algorithm>

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Per-kind data for finishBooking: the number counter, the remarks table, the print question and
// print failure message keys, and the follow-up message key with its switch-off column.
struct KindTexts {
    app::Counter counter;
    const char* remarkTable;
    int printQuestion;
    int printFailure;
    const char* followUp;
    const char* followUpColumn;
};

KindTexts textsOf(Kind kind) {
    switch (kind) {
    case Kind::Receipt:
        return {app::Counter::WeNummer,          "WE_BEMERKUNGEN",
                msg::WareneingangsReportDrucken, msg::WareneingangsbelegDruckFehler,
                msgkey::WareneingangWeiterer,    "MELDUNG1"};
    case Kind::Issue:
        return {app::Counter::WaNummer,          "WA_BEMERKUNGEN",
                msg::WarenausgangsReportDrucken, msg::WarenausgangsbelegDruckFehler,
                msgkey::WarenausgangWeiterer,    "MELDUNG2"};
    case Kind::Transfer:
        break;
    }
    // Reached for Transfer.
    return {app::Counter::WuNummer,
            "WU_BEMERKUNGEN",
            msg::WarenumbuchungsReportDrucken,
            msg::WarenumbuchungsbelegDruckFehler,
            msgkey::WarenumbuchungWeitere,
            "MELDUNG3"};
}

} // namespace

bool serialsOn(const app::Session& session) {
    return session.rights().flag(QStringLiteral("SERCHARGE_ZEIGEN"));
}

// An empty settings text falls back to the built-in caption.
QString caption(const app::SettingsRow& alsystem, const QString& column, const QString& builtIn) {
    const QString c = alsystem.text(column);
    return c.isEmpty() ? builtIn : c;
}

// A NULL or non-integer setting gives 10. Any integer is clamped to 0..10, so 12 gives 10 and -1
// gives 0.
int visibleRemarks(const app::SettingsRow& alsystem, const QString& prefix) {
    const QString column = prefix + QStringLiteral("_ANZ_SICHTB_BEMERKUNGSFELDER");
    if (alsystem.isNull(column))
        return 10;
    bool ok = false;
    const int n = alsystem.integer(column, &ok);
    return ok ? std::clamp(n, 0, 10) : 10;
}

// Always returns ten captions. Column i is BEZEICHNUNG_<prefix>_BEMERKUNG<i>, falling back to
// "Bemerkung i".
QStringList remarkCaptions(const app::SettingsRow& alsystem, const QString& prefix) {
    QStringList list;
    for (int i = 1; i <= 10; ++i)
        list << caption(alsystem, QStringLiteral("BEZEICHNUNG_%1_BEMERKUNG%2").arg(prefix).arg(i),
                        QStringLiteral("Bemerkung %1").arg(i));
    return list;
}

// A missing article and a database error both leave every default unset. The error is logged and
// not passed on.
ArticleDefaults articleDefaults(const db::Connection& lager, const QString& artikel) {
    ArticleDefaults a;
    try {
        db::Query q(lager, QStringLiteral("Stammdaten"));
        q.setForwardOnly(true);
        q.prepare(
             QStringLiteral("SELECT BESTELLMENGE, VORGABE_WE_MENGE, VORGABE_WA_MENGE, VK_EURO, LAGERBESTAND "
                            "FROM Stammdaten WHERE ARTIKELNUMMER = :P1"))
            .bind(QStringLiteral("P1"), artikel)
            .exec();
        if (q.next()) {
            a.bestellmenge = q.value(QStringLiteral("BESTELLMENGE"));
            a.vorgabeWe = q.number(QStringLiteral("VORGABE_WE_MENGE"));
            a.vorgabeWa = q.number(QStringLiteral("VORGABE_WA_MENGE"));
            a.vkEuro = q.number(QStringLiteral("VK_EURO"));
            a.lagerbestand = q.number(QStringLiteral("LAGERBESTAND"));
        }
    } catch (const db::DbError& e) {
        // the entry starts without the article's defaults; the booking reads the article under its lock
        db::logHandled(e, "article defaults for the entry not read");
    }
    return a;
}

LocationMessages receiptIssueLocationMessages() {
    return {cat().text(msg::LagerortWaehlen), cat().text(msg::LagerortUngueltig),
            cat().text(msg::LagernummerUngueltig)};
}

// Refuses in this order: a blank entry, an entry that cannot be parsed, and a warehouse part that
// is not an integer. The location part is passed on untrimmed.
std::variant<locations::LocationRef, Result> chosenLocation(const QString& entry, Field field,
                                                            const LocationMessages& messages) {
    if (entry.trimmed().isEmpty())
        return Result::refused(messages.missing, field);
    const std::optional<locations::EntryParts> parts = locations::parseEntry(entry);
    if (!parts)
        return Result::refused(messages.invalid, field);
    bool ok = false;
    const int lager = parts->lager.trimmed().toInt(&ok);
    if (!ok)
        return Result::refused(messages.badNumber, field);
    return locations::LocationRef{lager, parts->ort};
}

// Only proposal mode AF1 restricts the quantity, and there only exactly 1 passes.
std::optional<Result> checkFixedQuantity(const app::Session& session, double menge) {
    if (locations::proposalMode(session.settings()) != locations::ProposalMode::AF1 || menge == 1)
        return std::nullopt;
    return Result::refused(cat().text(msgkey::MengeNurEins), Field::Menge);
}

// Returns the first refusal in field order: number, clerk, the ten remarks, then customer number.
// bemerkungen must hold at least ten entries.
std::optional<Result> checkEntryTexts(const QString& nummer, const QString& sachbearbeiter,
                                      const Remarks& bemerkungen, const QString& kundennummer) {
    if (auto r = checkText(nummer, 30, Field::Nummer))
        return r;
    if (auto r = checkText(sachbearbeiter, 30, Field::Sachbearbeiter))
        return r;
    for (int i = 0; i < 10; ++i)
        if (auto r = checkText(bemerkungen.at(i), 30, Field::Bemerkung, i))
            return r;
    return checkText(kundennummer, 30, Field::Kundennummer);
}

bool confirm(app::Asker& asker, const QString& text) {
    return app::confirm(asker, text);
}

// Call only after the posting succeeded; result is updated in place.
void finishBooking(app::Session& session, app::Asker& asker, Kind kind, const QString& artikel,
                   const QString& nummer, const Remarks& bemerkungen, bool drucken, bool withSerials,
                   const FlowOptions& options, Result& result) {
    const KindTexts t = textsOf(kind);
    try {
        // The booking is already stored, so a counter failure only leaves counterAdvanced false.
        result.counterAdvanced = session.numbers().advanceIfProposal(t.counter, nummer);
    } catch (const db::DbError&) {
        result.counterAdvanced = false;
    }
    // Only the first five remarks are remembered.
    articles::rememberRemarks(
        session.lager(), QString::fromLatin1(t.remarkTable),
        {bemerkungen[0], bemerkungen[1], bemerkungen[2], bemerkungen[3], bemerkungen[4]});

    // Without a print callback nothing is printed or asked. With drucken set, the slip prints
    // without a question; otherwise the user is asked only when AUSGANG_DRUCKEN is "F". A print
    // failure is reported and leaves result unchanged.
    if (options.print) {
        bool print = drucken;
        if (!print && session.settings().text(QStringLiteral("AUSGANG_DRUCKEN")) == QLatin1String("F"))
            print = asker.ask(app::Question{cat().text(t.printQuestion), {}}) == app::Answer::Yes;
        if (print && !options.print(PrintRequest{kind, artikel, result.datum, result.uhrzeit, withSerials}))
            asker.error(cat().text(t.printFailure));
    }

    const QString column = QString::fromLatin1(t.followUpColumn);
    // followUp becomes true only on a Yes answer, and the question is skipped when it is switched
    // off.
    if (options.followUp && !articles::questionSwitchedOff(session, column))
        result.followUp =
            articles::askWithSwitchOff(session, asker, cat().text(t.followUp), column) == app::Answer::Yes;
}

} // namespace tolvex::movements
