/*
 * Reads an article's rows of Lagerorte and carries the rule for stock changes to those rows. The
 * StockChange factories build each kind of change, decideZero settles what a row that reaches 0
 * does, and pendingQuestions replays the changes on freshly read stock to find the rows that need
 * a release question before the booking's transaction. askReleaseQuestions collects the answers,
 * and lockArticleRows re-reads the same rows with a lock inside the transaction. The rest serves
 * the article's location list: its rows, its free stock split from warehouse kNonFreeWarehouse,
 * its title and its main location.
 */
#include "stockrule.h"

#include "app/systemsettings.h"
#include "db/dialect.h"
#include "settings/messages.h"

#include <QSet>
#include <cmath>

namespace tolvex::locations {

namespace {

const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The column list every row query selects; rowFrom reads each of these names, so a column added
// here must also be read there.
const QString kRowColumns = QStringLiteral(
    "ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESCHREIBUNG, LAGERORTBESTAND, EINGANGSDATUM, AUSGANGSDATUM, "
    "UMBUCHUNGSDATUM, VORLETZTES_EINGANGSDATUM, VORLETZTES_AUSGANGSDATUM, VORLETZTES_UMBUCHUNGSDATUM, "
    "HAUPTLAGERORT, GESPERRT");

const QString kStepList = QStringLiteral("Fehler beim Lesen der Lagerorte");

// The flag columns count as set only for exactly "J"; "N", an empty value or any other text gives
// false.
LocationRow rowFrom(const db::Query& q) {
    LocationRow r;
    r.key.artikelnummer = q.text(QStringLiteral("ARTIKELNUMMER"));
    r.key.lager = q.integer(QStringLiteral("LAGER"));
    r.key.ort = q.text(QStringLiteral("LAGERORT"));
    r.beschreibung = q.text(QStringLiteral("LAGERORTBESCHREIBUNG"));
    r.bestand = q.number(QStringLiteral("LAGERORTBESTAND"));
    r.eingangsdatum = q.date(QStringLiteral("EINGANGSDATUM"));
    r.ausgangsdatum = q.date(QStringLiteral("AUSGANGSDATUM"));
    r.umbuchungsdatum = q.date(QStringLiteral("UMBUCHUNGSDATUM"));
    r.vorletztesEingangsdatum = q.date(QStringLiteral("VORLETZTES_EINGANGSDATUM"));
    r.vorletztesAusgangsdatum = q.date(QStringLiteral("VORLETZTES_AUSGANGSDATUM"));
    r.vorletztesUmbuchungsdatum = q.date(QStringLiteral("VORLETZTES_UMBUCHUNGSDATUM"));
    r.hauptlagerort = q.text(QStringLiteral("HAUPTLAGERORT")) == QLatin1String("J");
    r.gesperrt = q.text(QStringLiteral("GESPERRT")) == QLatin1String("J");
    return r;
}

// tail is appended verbatim after the WHERE clause, so callers add ORDER BY and lock clauses
// through it. The query is forward-only because each row is read once into the list.
QList<LocationRow> readRows(const db::Connection& conn, const QString& step, const QString& artikel,
                            const QString& tail) {
    db::Query q(conn, step);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kRowColumns +
              QStringLiteral(" FROM Lagerorte WHERE ARTIKELNUMMER = :P1") + tail)
        .bind(QStringLiteral("P1"), artikel)
        .exec();
    QList<LocationRow> rows;
    while (q.next())
        rows << rowFrom(q);
    return rows;
}

} // namespace

QList<LocationRow> readLocationRows(const db::Connection& conn, const QString& step, const QString& artikel,
                                    const QString& tail) {
    return readRows(conn, step, artikel, tail);
}

// A nonzero result returns first. Then the change's own onZero overrides the setting, and only
// BySetting under Ask can yield NeedsAnswer. For example, DeleteUnlessKeep under Ask gives Delete,
// and DeleteIfReleased under Ask gives Keep.
ZeroDecision decideZero(ReleasePolicy policy, const StockChange& change, double newBestand) {
    if (newBestand != 0)
        return ZeroDecision::NotZero;
    switch (change.onZero) {
    case StockChange::OnZero::NeverDelete:
        return ZeroDecision::Keep;
    case StockChange::OnZero::DeleteUnlessKeep:
        return policy == ReleasePolicy::Keep ? ZeroDecision::Keep : ZeroDecision::Delete;
    case StockChange::OnZero::DeleteIfReleased:
        return policy == ReleasePolicy::Delete ? ZeroDecision::Delete : ZeroDecision::Keep;
    case StockChange::OnZero::BySetting:
        break;
    }
    switch (policy) {
    case ReleasePolicy::Keep:
        return ZeroDecision::Keep;
    case ReleasePolicy::Delete:
        return ZeroDecision::Delete;
    case ReleasePolicy::Ask:
        break;
    }
    return ZeroDecision::NeedsAnswer;
}

// ---------------------------------------------------------------------------------------------

ReleasePolicy releasePolicyOf(const QString& value) {
    // The comparison is case-sensitive, so "j" or "f" also falls through to Keep.
    if (value == QLatin1String("J"))
        return ReleasePolicy::Delete;
    if (value == QLatin1String("F"))
        return ReleasePolicy::Ask;
    return ReleasePolicy::Keep;
}

ReleasePolicy releasePolicy(const app::SettingsRow& alsystem) {
    return releasePolicyOf(alsystem.text(QStringLiteral("LAGERORT_FREIGEBEN")));
}

// An invalid stored date gives Leer whatever the booking date is. An equal date gives
// NichtErsetzen, because only a strictly later booking replaces the stored date.
DateMode dateModeOf(const QDate& stored, const QDate& booking) {
    if (!stored.isValid())
        return DateMode::Leer;
    return booking > stored ? DateMode::Ersetzen : DateMode::NichtErsetzen;
}

// 0.1 + 0.2 becomes 0.3. -1e-9 rounds to -0, which compares equal to 0 and so is returned as +0.0.
double roundQuantity(double value) {
    const double r = std::round(value * 1e6) / 1e6;
    return r == 0 ? 0.0 : r;
}

bool StockChange::insertsWhenMissing() const {
    // An explicit setting wins over the movement's default, which is how count() can suppress the
    // insert of a counted 0.
    if (insertWhenMissing)
        return *insertWhenMissing;
    return movement == Movement::Receipt || movement == Movement::TransferTarget;
}

bool StockChange::refusesBlockedRow() const {
    if (refuseBlockedRow)
        return *refuseBlockedRow;
    return movement == Movement::Issue;
}

QString StockChange::stepText() const {
    return step.isEmpty() ? cat().text(msgkey::BuchungFehlerLagerorte) : step;
}

StockChange StockChange::receipt(const QString& artikel, int lager, const QString& ort, double menge,
                                 const QDate& datum) {
    StockChange c;
    c.key = {artikel, lager, ort};
    c.movement = Movement::Receipt;
    c.delta = menge;
    c.datum = datum;
    return c;
}

StockChange StockChange::issue(const QString& artikel, int lager, const QString& ort, double menge,
                               const QDate& datum) {
    // Built from receipt with the quantity negated, so delta is negative; only the movement kind
    // is changed afterwards.
    StockChange c = receipt(artikel, lager, ort, -menge, datum);
    c.movement = Movement::Issue;
    return c;
}

StockChange StockChange::transferSource(const QString& artikel, int lager, const QString& ort, double menge,
                                        const QDate& datum) {
    // Same negated delta as issue, but the previous-date column is left untouched and failures
    // carry the source location's step text.
    StockChange c = receipt(artikel, lager, ort, -menge, datum);
    c.movement = Movement::TransferSource;
    c.writePreviousDate = false;
    c.step = cat().text(msgkey::BuchungFehlerAusgangslagerort);
    return c;
}

StockChange StockChange::transferTarget(const QString& artikel, int lager, const QString& ort, double menge,
                                        const QDate& datum) {
    StockChange c = receipt(artikel, lager, ort, menge, datum);
    c.movement = Movement::TransferTarget;
    c.writePreviousDate = false;
    c.step = cat().text(msgkey::BuchungFehlerEingangslagerort);
    return c;
}

// movement keeps the Receipt default and delta stays 0, since setTo replaces both.
// insertWhenMissing tests the unrounded counted value. refuseBlockedRow is false, so a blocked row
// can still be counted.
StockChange StockChange::count(const QString& artikel, int lager, const QString& ort, double counted) {
    StockChange c;
    c.key = {artikel, lager, ort};
    c.setTo = roundQuantity(counted);
    c.onZero = OnZero::DeleteIfReleased;
    c.insertWhenMissing = counted != 0;
    c.refuseBlockedRow = false;
    return c;
}

// nullopt means no answer was given, which is distinct from a stored "No" (false).
std::optional<bool> ReleaseAnswers::get(const LocationKey& key) const {
    const auto it = m_answers.constFind(key);
    if (it == m_answers.constEnd())
        return std::nullopt;
    return *it;
}

// Only a positive delta picks the "steigt" text; a lowering change, and any change with delta 0,
// gets "sinkt".
app::Question releaseQuestion(const StockChange& change) {
    return app::Question{change.delta > 0 ? cat().text(msgkey::LagerortbestandSteigtAufNull)
                                          : cat().text(msgkey::LagerortbestandSinktAufNull),
                         {}};
}

// ---------------------------------------------------------------------------------------------

QList<ReleaseQuestion> pendingQuestions(const db::Connection& conn, ReleasePolicy policy,
                                        const QList<StockChange>& changes) {
    QList<ReleaseQuestion> questions;
    // Under any policy but Ask no change can reach NeedsAnswer, so nothing is read.
    if (policy != ReleasePolicy::Ask)
        return questions;
    // The stock each row would have, as the changes are applied in order.
    QMap<LocationKey, double> stock;
    QSet<QString> articlesRead;
    QSet<LocationKey> asked;
    for (const StockChange& c : changes) {
        // Each article's rows are read once, at its first change; later changes of that article
        // work on the simulated stock in the map.
        if (!articlesRead.contains(c.key.artikelnummer)) {
            articlesRead.insert(c.key.artikelnummer);
            for (const LocationRow& r : readRows(conn, c.stepText(), c.key.artikelnummer, {}))
                stock.insert(r.key, r.bestand);
        }
        const auto it = stock.find(c.key);
        // A row that does not exist yet never gets a question, even when it would be created with
        // 0. It is only seeded, so later changes of the same row build on that value.
        if (it == stock.end()) {
            if (c.insertsWhenMissing())
                stock.insert(c.key, c.setTo ? *c.setTo : roundQuantity(c.delta));
            continue;
        }
        // Example: a row at 5 with changes −5, +3, −3 yields 0 and one question, then 3, then 0
        // again with no second question, because the key is already in asked.
        const double next = c.setTo ? *c.setTo : roundQuantity(*it + c.delta);
        if (decideZero(policy, c, next) == ZeroDecision::NeedsAnswer && !asked.contains(c.key)) {
            asked.insert(c.key);
            questions << ReleaseQuestion{c.key, releaseQuestion(c)};
        }
        *it = next;
    }
    return questions;
}

void askReleaseQuestions(app::Asker& asker, const QList<ReleaseQuestion>& questions,
                         ReleaseAnswers& answers) {
    for (const ReleaseQuestion& q : questions) {
        // Answers are stored per row key. An unanswered question throws at once; the answers given
        // before it stay in answers, and later questions are not asked.
        switch (asker.ask(q.question)) {
        case app::Answer::Yes:
            answers.set(q.key, true);
            break;
        case app::Answer::No:
            answers.set(q.key, false);
            break;
        case app::Answer::Unanswered:
            throw app::QuestionUnanswered{q.question.text};
        }
    }
}

QList<LocationRow> lockArticleRows(const db::Connection& conn, const QString& artikelnummer) {
    // The rows come in key order with the dialect's row-lock clause appended, read under the
    // general booking step text.
    return readRows(conn, cat().text(msgkey::BuchungFehlerLagerorte), artikelnummer,
                    QStringLiteral(" ORDER BY ARTIKELNUMMER, LAGER, LAGERORT") +
                        db::dialect::lockRows(conn.dialect()));
}

// ---------------------------------------------------------------------------------------------

QList<LocationRow> articleLocations(const db::Connection& conn, const QString& artikelnummer) {
    // Ordered by warehouse and location, both descending, and read under the list's step text.
    return readRows(conn, kStepList, artikelnummer, QStringLiteral(" ORDER BY LAGER DESC, LAGERORT DESC"));
}

// Rows of warehouse kNonFreeWarehouse go to lager99 and all others to frei; each sum is rounded
// once after summing. Rows with 3 in warehouse 1 and 2 in warehouse 99 give frei 3 and lager99 2.
FreeStock freeStockOf(const QList<LocationRow>& rows) {
    FreeStock s;
    for (const LocationRow& r : rows) {
        if (r.key.lager == kNonFreeWarehouse)
            s.lager99 += r.bestand;
        else
            s.frei += r.bestand;
    }
    s.frei = roundQuantity(s.frei);
    s.lager99 = roundQuantity(s.lager99);
    return s;
}

// Reads only the three columns it needs. A DbError does not propagate: it yields ok false with
// both sums 0, so the caller shows the not-available text.
FreeStock freeStock(const db::Connection& conn, const QString& artikelnummer) {
    try {
        db::Query q(conn, kStepList);
        q.prepare(QStringLiteral(
                      "SELECT LAGER, LAGERORT, LAGERORTBESTAND FROM Lagerorte WHERE :P1 = ARTIKELNUMMER"))
            .bind(QStringLiteral("P1"), artikelnummer)
            .exec();
        FreeStock s;
        while (q.next()) {
            if (q.integer(QStringLiteral("LAGER")) == kNonFreeWarehouse)
                s.lager99 += q.number(QStringLiteral("LAGERORTBESTAND"));
            else
                s.frei += q.number(QStringLiteral("LAGERORTBESTAND"));
        }
        s.frei = roundQuantity(s.frei);
        s.lager99 = roundQuantity(s.lager99);
        return s;
    } catch (const db::DbError&) {
        FreeStock s;
        s.ok = false;
        return s;
    }
}

QString locationListTitle(const FreeStock& stock) {
    // Only frei appears in the title; the stock of warehouse kNonFreeWarehouse is left out.
    return cat().text(msgkey::ArtikelLagerorteTitelAnfang) +
           (stock.ok ? plainNumber(stock.frei) : cat().text(msgkey::LagerortbestandNichtVerfuegbar)) +
           cat().text(msgkey::ArtikelLagerorteTitelEnde);
}

std::optional<LocationRef> mainLocation(const db::Connection& conn, const QString& artikelnummer) {
    db::Query q(conn, kStepList);
    // When several rows are marked "J", the ORDER BY makes the one with the lowest warehouse, then
    // location, the result.
    q.prepare(QStringLiteral("SELECT LAGER, LAGERORT FROM Lagerorte WHERE ARTIKELNUMMER = :P1 AND "
                             "HAUPTLAGERORT = 'J' ORDER BY LAGER, LAGERORT"))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    if (!q.next())
        return std::nullopt;
    return LocationRef{q.integer(QStringLiteral("LAGER")), q.text(QStringLiteral("LAGERORT"))};
}

} // namespace tolvex::locations
