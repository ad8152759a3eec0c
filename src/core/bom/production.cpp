/*
 * Turns a receipt of a finished article into stock issues of its components. planProduction reads
 * the list, asks whether to book it, checks every component and asks the overdraw question at most
 * once. Only a plan with status Components yields postings. Each posting carries an underLock
 * callback that repeats the check on the locked rows, throws AskAgain or ComponentCheckFailed when
 * it no longer passes, and writes the sales price into the journal row.
 */
#include "production.h"

#include "locations/stockrule.h"
#include "settings/messages.h"

namespace tolvex::bom {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Codes of the write steps of a component issue.
enum WriteStep { LocationWrite = 1, LocationRead = 2, ArticleWrite = 4, JournalWrite = 5 };

// The catalogue prefix followed by the code, for example the prefix plus "4" for ArticleWrite.
// productionError matches that prefix.
QString moduleError(int code) {
    return cat().text(msgkey::StuecklisteFehlercode) + QString::number(code);
}

// Only "J" counts as blocked, in either letter case and after trimming, so " j " blocks while
// empty or "N" does not.
bool isBlocked(const QString& flag) {
    return flag.trimmed().toUpper() == QLatin1String("J");
}

// What checking a component found: its code (0: it may be issued) and the article's sales price.
struct Checked {
    int code = 0;
    double vkEuro = 0;
};

// The per-unit quantity times the received quantity, rounded: menge 2.5 with 4 received gives 10.
double quantityOf(const Component& c, double received) {
    return locations::roundQuantity(c.menge.toDouble() * received);
}

// The check of one component, in the order of its codes, with the statements the receipt's
// booking reads. Inside the ledger's transaction it reads the locked rows.
Checked check(const db::Connection& lager, const Component& c, double received) {
    const QString step = cat().text(msgkey::StuecklisteFehlercode2);
    Checked out;
    bool ok = false;
    if (c.lager.isNull() || c.lager.toString().trimmed().isEmpty())
        return {1, 0};
    const int warehouse = c.lager.toInt(&ok);
    if (!ok)
        return {2, 0};
    if (c.lagerort.trimmed().isEmpty())
        return {3, 0};
    if (c.menge.isNull())
        return {5, 0};
    c.menge.toDouble(&ok);
    if (!ok)
        return {5, 0};
    if (c.menge.toDouble() <= 0)
        return {4, 0};
    {
        db::Query q(lager, step);
        q.prepare(QStringLiteral("SELECT * FROM STAMMDATEN WHERE ARTIKELNUMMER = :P1"))
            .bind(QStringLiteral("P1"), c.komponente)
            .exec();
        if (!q.next())
            return {6, 0};
        out.vkEuro = q.number(QStringLiteral("VK_EURO"));
    }
    {
        db::Query q(lager, step);
        q.prepare(QStringLiteral("SELECT LAGER, LAGERORT, BESTAND_MAX, GESPERRT FROM LAGER WHERE (LAGER = "
                                 ":P1) and (LAGERORT = :P2)"))
            .bind(QStringLiteral("P1"), warehouse)
            .bind(QStringLiteral("P2"), c.lagerort)
            .exec();
        if (!q.next())
            return {7, 0};
        if (isBlocked(q.text(QStringLiteral("GESPERRT"))))
            return {8, 0};
    }
    db::Query q(lager, step);
    q.prepare(QStringLiteral(
                  "SELECT ARTIKELNUMMER, LAGER, LAGERORT, LAGERORTBESTAND, GESPERRT FROM LAGERORTE WHERE "
                  "(ARTIKELNUMMER = :P1) and (LAGER = :P2) and (LAGERORT = :P3)"))
        .bind(QStringLiteral("P1"), c.komponente)
        .bind(QStringLiteral("P2"), warehouse)
        .bind(QStringLiteral("P3"), c.lagerort)
        .exec();
    if (!q.next())
        return {9, 0};
    if (isBlocked(q.text(QStringLiteral("GESPERRT"))))
        return {10, 0};
    // For example, stock 7 against a need of 2 × 4 = 8 gives -1, which is overdrawn, while stock 8
    // gives 0 and passes.
    if (locations::roundQuantity(q.number(QStringLiteral("LAGERORTBESTAND")) - quantityOf(c, received)) < 0)
        out.code = kOverdrawn;
    return out;
}

app::Question overdrawQuestion() {
    return {cat().text(msg::StuecklisteUeberbucht), {}};
}

} // namespace

ProductionPlan planProduction(const db::Connection& lager, app::Asker& asker,
                              const ProductionReceipt& receipt) {
    ProductionPlan plan;
    try {
        // A non-transient read error is rethrown with the catalogue step text, keeping the
        // database text, kind and native code. Transient errors pass through unchanged.
        plan.components = components(lager, receipt.artikelnummer);
    } catch (const db::DbError& e) {
        if (e.isTransient())
            throw;
        throw db::DbError(cat().text(msgkey::StuecklisteFehlercode1), e.databaseText(), e.kind(),
                          e.nativeCode());
    }
    // An empty list informs the user and returns before any status is set.
    if (plan.components.isEmpty()) {
        asker.inform(cat().text(msg::KeineStueckliste));
        return plan;
    }
    switch (asker.ask({cat().text(msg::StuecklisteBuchen), {}})) {
    case app::Answer::Yes:
        break;
    case app::Answer::No:
        plan.components.clear();
        return plan;
    case app::Answer::Unanswered:
        throw app::QuestionUnanswered{cat().text(msg::StuecklisteBuchen)};
    }
    // Every component is checked; the overdraw question is asked once, after the checks passed.
    bool overdrawn = false;
    // The first hard failure ends the loop with its code. An overdraw only sets a flag, so a later
    // hard failure still wins over the overdraw question.
    for (const Component& c : plan.components) {
        const int code = check(lager, c, receipt.menge).code;
        if (code == kOverdrawn) {
            overdrawn = true;
        } else if (code != 0) {
            plan.status = ProductionPlan::Status::Failed;
            plan.code = code;
            return plan;
        }
    }
    if (overdrawn) {
        switch (asker.ask(overdrawQuestion())) {
        case app::Answer::Yes:
            // The Yes is stored under kOverdrawn so that the under-lock check can accept the
            // overdraw without asking again.
            plan.answers.insert(kOverdrawn, true);
            break;
        case app::Answer::No:
            plan.status = ProductionPlan::Status::Failed;
            plan.code = kOverdrawn;
            return plan;
        case app::Answer::Unanswered:
            throw app::QuestionUnanswered{overdrawQuestion().text};
        }
    }
    plan.status = ProductionPlan::Status::Components;
    return plan;
}

QList<stock::Posting> componentPostings(const ProductionPlan& plan, const ProductionReceipt& receipt) {
    QList<stock::Posting> postings;
    // Any other status yields no postings.
    if (plan.status != ProductionPlan::Status::Components)
        return postings;
    for (const Component& c : plan.components) {
        const double q = quantityOf(c, receipt.menge);
        const int warehouse = c.lager.toInt();
        stock::Posting p;
        p.artikelnummer = c.komponente;
        locations::StockChange change =
            locations::StockChange::issue(c.komponente, warehouse, c.lagerort, q, receipt.datum);
        change.onZero = locations::StockChange::OnZero::DeleteUnlessKeep;
        change.step = moduleError(LocationWrite);
        p.changes << change;
        p.stamp = stock::DateStamp::Issue;
        p.stampDate = receipt.datum;
        p.articleStep = moduleError(ArticleWrite);
        p.locationStep = moduleError(LocationRead);

        stock::StockJournalRow row;
        row.kind = stock::JournalKind::Issue;
        row.artikelnummer = c.komponente;
        row.datum = receipt.datum;
        row.menge = q;
        row.lager = warehouse;
        row.ort = c.lagerort;
        row.sachbearbeiter = receipt.sachbearbeiter;
        // A component's own remark wins, and an empty one falls back to the receipt's remark at
        // the same position.
        for (int i = 0; i < 4; ++i)
            row.bemerkungen[i] = c.bemerkungen[i].isEmpty() ? receipt.bemerkungen[i] : c.bemerkungen[i];
        row.kundennummer = receipt.kundennummer;
        row.nummer = receipt.nummer;
        row.step = moduleError(JournalWrite);
        p.journal << row;

        // Under the locks: the component is checked again on the locked rows; its price is read there.
        p.underLock = [c, received = receipt.menge](const db::Connection& conn, const stock::LockedArticle&,
                                                    const stock::OwnAnswers& own, stock::Posting& posting) {
            const Checked now = check(conn, c, received);
            // If an overdraw is found under the lock without approval, the callback throws
            // AskAgain when no answer is stored yet, and throws ComponentCheckFailed when a No is
            // stored.
            if (now.code == kOverdrawn && !own.value(kOverdrawn, false)) {
                if (!own.contains(kOverdrawn))
                    throw stock::AskAgain{kOverdrawn, overdrawQuestion()};
                throw ComponentCheckFailed{kOverdrawn};
            }
            if (now.code != 0 && now.code != kOverdrawn)
                throw ComponentCheckFailed{now.code};
            // Index 0 is the single journal row that componentPostings appends to each posting;
            // the price is taken from the locked read.
            std::get<stock::StockJournalRow>(posting.journal[0]).preis = now.vkEuro;
            return true;
        };
        postings << p;
    }
    return postings;
}

// Returns the step text only for errors raised in these coded steps, and an empty string for any
// other error.
QString productionError(const db::DbError& error) {
    return error.step().startsWith(cat().text(msgkey::StuecklisteFehlercode)) ? error.step() : QString();
}

} // namespace tolvex::bom
