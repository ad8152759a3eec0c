#include "receipt.h"

#include "app/numbers.h"
#include "articles/histories.h"
#include "articles/switchoff.h"
#include "choices.h"
#include "flow.h"
#include "locations/stockrule.h"
#include "money.h"
#include "settings/messages.h"

namespace tolvex::movements {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// What the checks found, for the transaction.
struct ReceiptPlan {
    double menge = 0;
    locations::LocationRef ref;
    double preis = 0; // entered price (price modes "J" and "M")
    bool withComponents = false;
    ComponentContext components;
};

// Number of components of the article's bill of materials (components whose article exists).
int componentCount(const db::Connection& lager, const QString& artikel) {
    db::Query q(lager, cat().text(msgkey::StuecklisteFehlercode1));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Stckliste S JOIN Stammdaten A ON S.KOMP_ARTNUMMER = "
                             "A.ARTIKELNUMMER WHERE S.FERTIGTEIL_ARTNUMMER = :P1"))
        .bind(QStringLiteral("P1"), artikel);
    return q.scalar(0).toInt();
}

QVariant euroFactor(const db::Connection& lager) {
    db::Query q(lager, cat().text(msgkey::BuchungFehlerStammdaten));
    q.prepare(QStringLiteral("SELECT EURO_UMRECHNUNGSFAKTOR FROM ALSYSTEM"));
    return q.scalar();
}

Result runReceiptTransaction(app::Session& session, app::Asker& asker, const ReceiptInput& input,
                             const ReceiptPlan& plan, const FlowOptions& options) {
    const db::Connection& conn = session.lager();
    const locations::ReleasePolicy policy = locations::releasePolicy(session.settings());
    const locations::ProposalMode mode = locations::proposalMode(session.settings());
    const PriceMode prices = priceMode(session.settings());
    const bool withSerials = serialsOn(session);
    const locations::StockChange change = locations::StockChange::receipt(
        input.artikelnummer, plan.ref.lager, plan.ref.ort, plan.menge, input.datum);
    auto hook = [&](Step s) {
        if (options.stepHook)
            options.stepHook(s);
    };

    locations::ReleaseAnswers release;
    locations::askReleaseQuestions(asker, locations::pendingQuestions(conn, policy, {change}), release);
    OwnAnswers own;

    return runBooking(asker, release, own, options.attempts, [&] {
        db::Transaction t(conn);
        const QString stepArticle = cat().text(msgkey::BuchungFehlerStammdaten);
        const ArticleRow article = lockArticle(conn, input.artikelnummer, stepArticle);
        hook(Step::ArticleLocked);
        QList<locations::LocationRow> rows = locations::lockArticleRows(conn, input.artikelnummer);
        const MasterRow master = readMaster(conn, plan.ref, true);
        bool isOwn = false;
        for (const locations::LocationRow& r : rows)
            isOwn = isOwn || r.key.ref() == plan.ref;
        if (!receiptListOffers(conn, mode, {article.erfordLager, article.erfordLagerorttyp}, plan.ref, isOwn,
                               master))
            throw Refusal{Result::refused(cat().text(msg::LagerortUngueltig), Field::Lagerort)};
        if (master.bestandMax > 0 &&
            app::roundQuantity(plan.menge + stockAt(conn, plan.ref)) > app::roundQuantity(master.bestandMax))
            throw Refusal{Result::refused(cat().text(msgkey::WareneingangsmengeUeberschreitetMaximum),
                                          Field::Lagerort)};

        // Article row.
        const double total = app::roundQuantity(article.lagerbestand + plan.menge);
        QString sql = QStringLiteral("UPDATE Stammdaten SET LAGERBESTAND = :P1, LAGERBESTAND_PALETTEN = :P5");
        const bool later = !article.letzterWe.isValid() || input.datum > article.letzterWe;
        if (later)
            sql += QStringLiteral(", LETZTER_WE = :P2 ");
        double rest = 0;
        if (!article.bestellmenge.isNull()) {
            bool ok = false;
            const double ordered = article.bestellmenge.toDouble(&ok);
            rest = ok ? app::roundQuantity(ordered - plan.menge) : 0;
            sql += rest > 0
                       ? QStringLiteral(", BESTELLMENGE = :P4 ")
                       : QStringLiteral(", BESTELLMENGE = NULL, BESTELLDATUM = NULL, LIEFERTERMIN = NULL "
                                        ",BESTELLNUMMER = NULL");
        }
        double newPrice = 0;
        double secondPrice = -1;
        if (prices != PriceMode::None) {
            if (prices == PriceMode::Replace) {
                newPrice = plan.preis;
            } else {
                const double ek = article.ekEuro.isNull() ? 0 : article.ekEuro.toDouble();
                newPrice = mixedPrice(plan.menge, plan.preis, article.lagerbestand, ek);
            }
            const QVariant factor = euroFactor(conn);
            bool ok = false;
            const double f = factor.toDouble(&ok);
            if (!factor.isNull() && ok)
                secondPrice = productRound2(newPrice, f);
            sql += secondPrice > 0 ? QStringLiteral(", EK_EURO = :P6, EK_2W = :P7 ")
                                   : QStringLiteral(", EK_EURO = :P6 ");
        }
        sql += QStringLiteral(" WHERE Artikelnummer = :P3");
        {
            db::Query q(conn, stepArticle);
            q.prepare(sql)
                .bind(QStringLiteral("P1"), total)
                .bind(QStringLiteral("P5"), palletsOf(total, article.palettenEinheit))
                .bind(QStringLiteral("P3"), input.artikelnummer);
            if (later)
                q.bind(QStringLiteral("P2"), dateValue(input.datum));
            if (!article.bestellmenge.isNull() && rest > 0)
                q.bind(QStringLiteral("P4"), rest);
            if (prices != PriceMode::None) {
                q.bind(QStringLiteral("P6"), newPrice);
                if (secondPrice > 0)
                    q.bind(QStringLiteral("P7"), secondPrice);
            }
            q.exec().expectOneRow();
        }
        hook(Step::ArticleWritten);

        locations::applyStockChange(conn, policy, change, rows, release);
        hook(Step::LocationWritten);

        const QString uhrzeit = timeText(QTime::currentTime());
        insertStockJournal(conn, Kind::Receipt,
                           {input.artikelnummer, input.datum, uhrzeit, plan.menge, plan.ref.lager,
                            plan.ref.ort, total, input.sachbearbeiter, input.bemerkungen, input.kundennummer,
                            input.nummer, prices != PriceMode::None ? plan.preis : 0.0, article.lieferantNr,
                            article.lieferantName1});
        hook(Step::JournalWritten);

        if (withSerials) {
            serials::insertReceiptRows(
                conn,
                {input.artikelnummer, input.datum, uhrzeit, plan.ref.lager, plan.ref.ort, input.bemerkungen},
                input.serien);
        }
        hook(Step::SerialsWritten);

        if (plan.withComponents) {
            if (!options.components.book)
                throw db::DbError(cat().text(msgkey::StuecklisteFehlercode2), {}, db::ErrorKind::Refused);
            try {
                options.components.book(conn, plan.components);
            } catch (const db::DbError& e) {
                if (e.isTransient())
                    throw;
                throw db::DbError(cat().text(msgkey::StuecklisteFehlercode2), e.message(), e.kind());
            }
        }
        hook(Step::BeforeCommit);
        t.commit();

        Result r;
        r.datum = input.datum;
        r.uhrzeit = uhrzeit;
        r.newTotal = total;
        return r;
    });
}

} // namespace

PriceMode priceMode(const app::SettingsRow& alsystem) {
    const QString m = alsystem.text(QStringLiteral("WE_PREIS_MODUS"));
    if (m == QLatin1String("J"))
        return PriceMode::Replace;
    if (m == QLatin1String("M"))
        return PriceMode::Mixed;
    return PriceMode::None;
}

ReceiptPreset receiptPreset(const app::Session& session, const QString& artikel) {
    ReceiptPreset p;
    const app::SettingsRow& s = session.settings();
    p.nummer = session.numbers().propose(app::Counter::WeNummer);
    p.nummerCaption = caption(s, QStringLiteral("BEZEICHNUNG_WE_NUMMER"), QStringLiteral("EingangsNr."));
    p.datum = QDate::currentDate();
    p.mengeFixed = locations::proposalMode(s) == locations::ProposalMode::AF1;
    if (p.mengeFixed) {
        p.menge = QStringLiteral("1");
    } else {
        const ArticleDefaults a = articleDefaults(session.lager(), artikel);
        if (!a.bestellmenge.isNull())
            p.menge = app::formatGermanNumber(a.bestellmenge.toDouble());
        else if (a.vorgabeWe > 0)
            p.menge = app::formatGermanNumber(a.vorgabeWe);
    }
    p.preisSichtbar = priceMode(s) != PriceMode::None;
    p.sachbearbeiter = clerkNames(s);
    p.drucken = s.text(QStringLiteral("AUSGANG_DRUCKEN")) == QLatin1String("J");
    p.serien = serialsOn(session);
    p.bemerkungenSichtbar = visibleRemarks(s, QStringLiteral("WE"));
    p.bemerkungCaptions = remarkCaptions(s, QStringLiteral("WE"));
    return p;
}

std::optional<Result> checkReceipt(app::Session& session, app::Asker& asker, ReceiptInput& input,
                                   bool forTemplate) {
    if (auto r = checkBookingRight(session))
        return r;
    const PriceMode prices = priceMode(session.settings());
    if (prices != PriceMode::None) {
        const std::optional<double> p = app::parseGermanPrice(input.preis);
        if (!p || *p <= 0)
            return Result::refused(cat().text(msg::PreisGroesserNull), Field::Preis, Severity::Warning);
    }
    const auto where = chosenLocation(input.lagerort, Field::Lagerort);
    if (const Result* r = std::get_if<Result>(&where))
        return *r;
    const locations::LocationRef ref = std::get<locations::LocationRef>(where);

    const auto quantity = readQuantity(input.menge, true);
    if (const Result* r = std::get_if<Result>(&quantity))
        return *r;
    const QuantityText q = std::get<QuantityText>(quantity);
    if (auto r = checkFixedQuantity(session, q.menge))
        return r;
    input.menge = q.mengeText;
    if (!input.datum.isValid())
        return Result::refused(cat().text(msgkey::WareneingangsdatumUngueltig), Field::Datum);

    const db::Connection& lager = session.lager();
    const std::optional<ArticleRow> article = readArticle(lager, input.artikelnummer);
    if (!article)
        return Result::refused(cat().text(msg::ArtikelnummerNichtGefunden), Field::None);
    const MasterRow master = readMaster(lager, ref, false);
    bool isOwn = false;
    for (const locations::LocationRow& r : locations::articleLocations(lager, input.artikelnummer))
        isOwn = isOwn || r.key.ref() == ref;
    if (!receiptListOffers(lager, locations::proposalMode(session.settings()),
                           {article->erfordLager, article->erfordLagerorttyp}, ref, isOwn, master))
        return Result::refused(cat().text(msg::LagerortUngueltig), Field::Lagerort);

    if (!forTemplate && master.bestandMax > 0 &&
        app::roundQuantity(q.menge + stockAt(lager, ref)) > app::roundQuantity(master.bestandMax))
        return Result::refused(cat().text(msgkey::WareneingangsmengeUeberschreitetMaximum), Field::Lagerort);

    if (auto r = checkEntryTexts(input.nummer, input.sachbearbeiter, input.bemerkungen, input.kundennummer))
        return r;
    if (!forTemplate) {
        if (auto r = checkCustomer(session, asker, input.kundennummer,
                                   cat().text(msg::WareneingangOhneKunden), QStringLiteral("MELDUNG4")))
            return r;
    }
    return std::nullopt;
}

Result bookReceipt(app::Session& session, app::Asker& asker, ReceiptInput& input,
                   const FlowOptions& options) {
    if (options.confirm && !confirm(asker, cat().text(msg::WareneingangBuchen)))
        return Result::stopped();
    if (auto r = checkReceipt(session, asker, input, false))
        return *r;
    const bool withSerials = serialsOn(session);
    ReceiptPlan plan;
    plan.menge = std::get<QuantityText>(readQuantity(input.menge, true)).menge;
    plan.ref = *locations::parseEntryRef(input.lagerort);
    plan.preis = app::parseGermanPrice(input.preis).value_or(0);
    if (withSerials) {
        if (auto r = serials::checkReceiptRows(session.lager(), asker, input.artikelnummer, plan.menge,
                                               input.serien))
            return *r;
    }

    Result result = guardedBooking(Kind::Receipt, [&] {
        // Bill of materials: asked before the transaction, booked inside it.
        if (componentCount(session.lager(), input.artikelnummer) == 0) {
            asker.inform(cat().text(msg::KeineStueckliste));
        } else if (confirm(asker, cat().text(msg::StuecklisteBuchen))) {
            plan.withComponents = true;
            ComponentContext& c = plan.components;
            c.artikelnummer = input.artikelnummer;
            c.menge = plan.menge;
            c.datum = QDate::currentDate();
            c.sachbearbeiter = input.sachbearbeiter;
            c.bemerkungen = input.bemerkungen;
            c.kundennummer = input.kundennummer;
            c.nummer = input.nummer + QLatin1Char('S');
            if (options.components.prepare && !options.components.prepare(asker, c))
                return Result::stopped();
        }
        return runReceiptTransaction(session, asker, input, plan, options);
    });
    if (result.status != Status::Booked)
        return result;
    finishBooking(session, asker, Kind::Receipt, input.artikelnummer, input.nummer, input.bemerkungen,
                  input.drucken, withSerials, options, result);
    return result;
}

} // namespace tolvex::movements
