#include "orderbooking.h"

#include "app/numbers.h"
#include "app/session.h"
#include "articles/articlerecord.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "locations/stockrule.h"
#include "settings/messages.h"
#include "settings/msgids.h"
#include "stock/ledger.h"

#include <QHash>
#include <QSet>

namespace tolvex::sales {

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The booking's own questions: the negative location stock of position i has the id kNegative + i.
constexpr int kNegative = 1000;

bool serialsOn(const app::Session& session) {
    return session.rights().flag(QStringLiteral("SERCHARGE_ZEIGEN"));
}

// "Artikelnummer: A\rLagernummer/Lagerort: 1/X\r" + tail: the errors of one position.
QString positionError(const QString& article, int lager, const QString& ort, const QString& tail) {
    return cat().text(msgkey::ListePrefixArtikel) + article + QStringLiteral("\r") +
           cat().text(msgkey::ListePrefixLagerort) + QString::number(lager) + QLatin1Char('/') + ort +
           QStringLiteral("\r") + tail;
}

// An error told to the user while the booking fails; the summary follows in the result.
struct PositionFailed {
    QString message;
};
// The order was booked meanwhile (another workstation) or is not booked any more.
struct OrderRefused {
    QString message;
};

BookingResult refused(const QString& message, BookingResult::Field field = BookingResult::Field::None) {
    BookingResult r;
    r.result = BookingResult::Refused;
    r.message = message;
    r.field = field;
    return r;
}

BookingResult failed(const QString& message, const QString& detail = {}) {
    BookingResult r;
    r.result = BookingResult::Failed;
    r.message = message;
    r.detail = detail;
    return r;
}

bool isBookedMark(const std::optional<QString>& mark) {
    return mark && mark->trimmed().toUpper() == QLatin1String("G");
}

// The four remarks of the journal rows: each position's own, the header's where it is empty.
stock::Remarks remarksOf(const OrderHeader& header, const OrderPosition& p) {
    stock::Remarks r;
    for (int i = 0; i < 4; ++i) {
        const QString own = p.remarks.value(i);
        r[i] = own.isEmpty() ? header.remarks.value(i) : own;
    }
    return r;
}

// The question of a location going below 0, naming article, descriptions and location.
QString negativeQuestion(const db::Connection& conn, const QString& article, int warehouse,
                         const QString& location) {
    db::Query q(conn, cat().text(msg::AuftragBuchenFehler));
    q
        .prepare(QStringLiteral(
            "SELECT ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2 FROM Stammdaten WHERE ARTIKELNUMMER = :P1"))
        .bind(QStringLiteral("P1"), article)
        .exec();
    const bool found = q.next();
    return cat().text(msg::LagerortbestandUnterNull) + QStringLiteral("\r") + article + QLatin1Char(',') +
           (found ? q.text(QStringLiteral("ARTIKELBEZEICHNUNG1")) : QString()) + QLatin1Char(',') +
           (found ? q.text(QStringLiteral("ARTIKELBEZEICHNUNG2")) : QString()) + QStringLiteral("\r") +
           QString::number(warehouse) + QLatin1Char(',') + location;
}

// What is settled before the transaction: per position the stock its row gives to the positions
// before it, and the answers to the questions of locations going below 0.
struct Plan {
    QList<double> before;
    stock::OwnAnswers own;
};

// A location going below 0 is asked about before the transaction (counting the positions before
// it at the same location). A missing row or article is left to the transaction, which refuses
// it under the locks. Throws PositionFailed ("No") or app::QuestionUnanswered.
Plan planBooking(const db::Connection& conn, app::Asker& asker, const QList<OrderPosition>& positions) {
    Plan plan;
    QHash<locations::LocationKey, double> taken;
    db::Query q(conn, cat().text(msg::AuftragBuchenFehler));
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT LAGERORTBESTAND FROM Lagerorte WHERE (ARTIKELNUMMER = :P1) and (LAGER = :P2) "
                       "and (LAGERORT = :P3)"));
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const OrderPosition& p = positions.at(i);
        const locations::LocationKey key{p.article, p.warehouse, p.location};
        const double before = taken.value(key);
        taken[key] = before + p.quantity;
        plan.before << before;

        q.bind(QStringLiteral("P1"), p.article)
            .bind(QStringLiteral("P2"), p.warehouse)
            .bind(QStringLiteral("P3"), p.location)
            .exec();
        const bool found = q.next();
        const double rowStock = found ? q.number(QStringLiteral("LAGERORTBESTAND")) : 0;
        q.raw().finish();
        if (!found || app::roundQuantity(rowStock - before - p.quantity) >= 0)
            continue;
        const QString question = negativeQuestion(conn, p.article, p.warehouse, p.location);
        switch (asker.ask(app::Question{question, {}})) {
        case app::Answer::Yes:
            plan.own.insert(kNegative + int(i), true);
            break;
        case app::Answer::No:
            throw PositionFailed{};
        case app::Answer::Unanswered:
            throw app::QuestionUnanswered{question};
        }
    }
    return plan;
}

// The marks of the working table lie outside the warehouse transaction: a failure to write them
// (the workstation's other program holding the rows) is logged and changes nothing of the
// booking's outcome; the stored positions carry their marks anyway.
void writeMarks(OrderWorkTable& work, const QList<OrderPosition>& positions, bool booked) {
    try {
        if (!booked)
            work.clearBookedMarks();
        for (const OrderPosition& p : positions)
            work.markBooked(p.id, true);
    } catch (const db::DbError& e) {
        db::logHandled(e, "order booking: marks of the working table not written");
    }
}

// One position as a goods issue of the customer.
stock::Posting issuePosting(const app::Session& session, const OrderHeader& header, const OrderPosition& p,
                            int index, double before, const QDate& today) {
    const QString stored = header.stored();
    stock::Posting posting;
    posting.artikelnummer = p.article;
    posting.articleStep =
        positionError(p.article, p.warehouse, p.location, cat().text(msg::AuftragStammdatenSchreibfehler));
    locations::StockChange change =
        locations::StockChange::issue(p.article, p.warehouse, p.location, p.quantity, today);
    change.onZero = locations::StockChange::OnZero::DeleteUnlessKeep;
    change.refuseBlockedRow = false;
    change.step = positionError(p.article, p.warehouse, p.location, cat().text(msg::KeinBestandAmLagerort));
    posting.changes << change;
    posting.stamp = stock::DateStamp::Issue;
    posting.stampDate = today;

    stock::StockJournalRow row;
    row.kind = stock::JournalKind::Issue;
    row.artikelnummer = p.article;
    row.datum = today;
    row.menge = p.quantity;
    row.lager = p.warehouse;
    row.ort = p.location;
    row.sachbearbeiter = header.clerk;
    row.bemerkungen = remarksOf(header, p);
    row.kundennummer = header.customer;
    row.nummer = stored;
    row.preis = p.price.toDouble();
    row.step =
        positionError(p.article, p.warehouse, p.location, cat().text(msg::ListeWaWarenbewegungSchreibfehler));
    posting.journal << row;

    if (serialsOn(session) && !p.serial.isEmpty()) {
        stock::SerialIssue serial;
        serial.artikelnummer = p.article;
        serial.datum = today;
        serial.bemerkungen = row.bemerkungen;
        serial.kundennummer = header.customer;
        serial.rows << stock::IssueRow{p.serial, app::formatGermanNumber(p.quantity)};
        serial.auftragsnummer = stored;
        posting.serialIssue = serial;
    }

    // Under the locks: the location row must be there; a stock going below 0 (with the positions
    // before this one at the same row) needs the answer given before the transaction.
    const locations::LocationRef ref{p.warehouse, p.location};
    const double menge = p.quantity;
    const QString article = p.article;
    const int warehouse = p.warehouse;
    const QString location = p.location;
    posting.underLock = [=](const db::Connection& c, const stock::LockedArticle& locked,
                            const stock::OwnAnswers& own, stock::Posting&) {
        const locations::LocationRow* r = locked.row(ref);
        if (!r)
            throw PositionFailed{
                positionError(article, warehouse, location, cat().text(msg::KeinBestandAmLagerort))};
        if (app::roundQuantity(r->bestand - before - menge) < 0) {
            const int id = kNegative + index;
            if (!own.contains(id))
                throw stock::AskAgain{id,
                                      app::Question{negativeQuestion(c, article, warehouse, location), {}}};
            if (!own.value(id))
                throw PositionFailed{};
        }
        return true;
    };
    return posting;
}

} // namespace

BookingResult bookOrder(app::Session& session, app::Asker& asker, OrderHeader& header, OrderWorkTable& work) {
    if (header.booked)
        return refused(cat().text(msg::AuftragSchonGebucht));
    const QList<OrderPosition> positions = work.positions();
    if (positions.isEmpty())
        return refused(cat().text(msg::KeineAuftragspositionenZumBuchen));

    const QString question = cat().text(msg::AuftragBuchen);
    switch (asker.ask(app::Question{question, {}})) {
    case app::Answer::Yes:
        break;
    case app::Answer::No: {
        BookingResult r;
        r.result = BookingResult::Cancelled;
        return r;
    }
    case app::Answer::Unanswered:
        throw app::QuestionUnanswered{question};
    }

    // "Rabatt %:" and "Skonto %:": empty or a number.
    const auto numericOrEmpty = [](const QString& text) {
        return text.trimmed().isEmpty() || app::parseGermanNumber(text.trimmed()).has_value();
    };
    if (!numericOrEmpty(header.discount))
        return refused(cat().text(msg::FeldNumerischOderLeer), BookingResult::Field::Discount);
    if (!numericOrEmpty(header.cashDiscount))
        return refused(cat().text(msg::FeldNumerischOderLeer), BookingResult::Field::CashDiscount);

    const QDate today = QDate::currentDate();
    const QString summary = cat().text(msg::AuftragBuchenFehler);
    auto failWith = [&](const QString& specific, const QString& detail) {
        writeMarks(work, {}, false);
        if (!specific.isEmpty())
            asker.error(specific);
        return failed(summary, detail);
    };

    // The document as it is written in the booking's transaction: booked, positions marked.
    OrderHeader booked = header;
    booked.booked = true;
    booked.bookingDate = app::formatGermanDate(today);
    QList<OrderPosition> bookedPositions = positions;
    for (OrderPosition& p : bookedPositions)
        p.booked = true;
    const customers::OrderTotals totals = work.totals(header.tax);

    try {
        const Plan plan = planBooking(session.kundeLager(), asker, positions);
        QList<stock::Posting> postings;
        for (qsizetype i = 0; i < positions.size(); ++i)
            postings << issuePosting(session, header, positions.at(i), int(i), plan.before.at(i), today);

        stock::PostOptions options;
        options.first = [&](const db::Connection& conn) {
            // Never twice: the order row is locked before the articles and must not be booked; a new
            // order is inserted here, and a second insert of the number fails on its key.
            if (!header.isNew && isBookedMark(lockOrderRow(conn, header.stored(), header.customer,
                                                           cat().text(msg::AuftragBuchenFehler))))
                throw OrderRefused{cat().text(msg::AuftragSchonGebucht)};
            writeOrder(conn, booked, totals, bookedPositions);
        };
        stock::Ledger ledger(session.kundeLager(), locations::releasePolicy(session.settings()),
                             &session.changes());
        ledger.post(asker, postings, options, plan.own);
    } catch (const OrderRefused& r) {
        // Booked by another workstation: its marks stay.
        return refused(r.message);
    } catch (const PositionFailed& f) {
        return failWith(f.message, {});
    } catch (const stock::Refusal& r) {
        return failWith(r.result.message, r.result.detail);
    } catch (const db::DbError& e) {
        // A new order whose number another workstation has saved (or booked) meanwhile.
        if (header.isNew && e.kind() == db::ErrorKind::UniqueViolation)
            return refused(cat().text(msg::AuftragsnummerSchonGespeichert));
        // An article that is not there (any more).
        const QString missing = cat().text(msg::ArtikelnummerNichtGefunden);
        if (e.kind() == db::ErrorKind::NoRow && e.databaseText() == missing)
            return failWith(missing, e.detail());
        return failWith(e.step() == summary ? QString() : e.step(), e.detail());
    }

    // Committed: the marks in the working table (outside the warehouse transaction).
    writeMarks(work, positions, true);
    header.booked = true;
    header.isNew = false;
    header.bookingDate = booked.bookingDate;

    BookingResult r;
    r.result = BookingResult::Booked;
    r.count = int(positions.size());
    r.message = cat().text(msg::AuftragEsWurden) + QString::number(r.count) +
                cat().text(msg::AuftragspositionenGebucht);
    return r;
}

// ---------------------------------------------------------------------------------------------

namespace {

// A position of a stored order, as the reversal needs it.
struct StoredPosition {
    QString article;
    int warehouse = 0;
    QString location;
    double quantity = 0;
    QString serial;
};

QList<StoredPosition> readStoredPositions(const db::Connection& conn, const QString& stored,
                                          const QString& customer) {
    db::Query q(conn, cat().text(msg::PositionStornierenFehler));
    q.setForwardOnly(true);
    q.prepare(
         QStringLiteral("SELECT ARTIKELNUMMER, LAGER, LAGERORT, MENGE, SERIENCHARGENNUMMER FROM AuftragsPos "
                        "WHERE (Kundennummer = :P1) and (Auftragsnummer = :P2) ORDER BY ZAEHLER"))
        .bind(QStringLiteral("P1"), customer)
        .bind(QStringLiteral("P2"), stored)
        .exec();
    QList<StoredPosition> out;
    while (q.next())
        out << StoredPosition{q.text(QStringLiteral("ARTIKELNUMMER")), q.integer(QStringLiteral("LAGER")),
                              q.text(QStringLiteral("LAGERORT")), q.number(QStringLiteral("MENGE")),
                              q.text(QStringLiteral("SERIENCHARGENNUMMER"))};
    return out;
}

// The position's issue row, read under the locks: exactly one row must match.
struct IssueFound {
    qint64 id = 0;
    QDate date;
};
IssueFound findIssueRow(const db::Connection& conn, const StoredPosition& p, const QString& stored,
                        const QString& customer) {
    db::Query q(conn, cat().text(msg::PositionStornierenFehler));
    q.setForwardOnly(true);
    q.prepare(
         QStringLiteral("SELECT ID, LIEFERDATUM FROM Ausgang WHERE (ARTIKELNUMMER = :P1) and (KUNDENNUMMER = "
                        ":P2) and (AUFTRAGSNUMMER = :P3) and (LAGER = :P4) and (LAGERORT = :P5) and "
                        "(LIEFERMENGE = :P6)"))
        .bind(QStringLiteral("P1"), p.article)
        .bind(QStringLiteral("P2"), customer)
        .bind(QStringLiteral("P3"), stored)
        .bind(QStringLiteral("P4"), p.warehouse)
        .bind(QStringLiteral("P5"), p.location)
        .bind(QStringLiteral("P6"), p.quantity)
        .exec();
    QList<IssueFound> rows;
    while (q.next())
        rows << IssueFound{q.value(QStringLiteral("ID")).toLongLong(), q.date(QStringLiteral("LIEFERDATUM"))};
    if (rows.size() != 1)
        throw PositionFailed{cat().text(msg::WarenausgangsdatensatzFehlt)};
    return rows.first();
}

// Another issue of the article at the location on that day remains (not of this order, not
// reversed): the location's issue date stays.
bool otherIssueSameDay(const db::Connection& conn, const StoredPosition& p, const QDate& date,
                       const QString& stored, const QString& customer) {
    db::Query q(conn, cat().text(msg::PositionStornierenFehler));
    q.prepare(
         QStringLiteral("SELECT COUNT(*) FROM Ausgang WHERE (ARTIKELNUMMER = :P1) and (LAGER = :P2) and "
                        "(LAGERORT = :P3) and (LIEFERDATUM = :P4) and (LIEFERMENGE <> 0) and "
                        "((AUFTRAGSNUMMER IS NULL) or (AUFTRAGSNUMMER <> :P5) or (KUNDENNUMMER IS NULL) or "
                        "(KUNDENNUMMER <> :P6))"))
        .bind(QStringLiteral("P1"), p.article)
        .bind(QStringLiteral("P2"), p.warehouse)
        .bind(QStringLiteral("P3"), p.location)
        .bind(QStringLiteral("P4"), stock::dateValue(date))
        .bind(QStringLiteral("P5"), stored)
        .bind(QStringLiteral("P6"), customer);
    return q.scalar(0).toLongLong() > 0;
}

// The new last-issue date: the latest issue date of the article's rows before the reversed one.
QDate lastIssueBefore(const QList<locations::LocationRow>& rows, const QDate& reversed) {
    QDate latest;
    for (const locations::LocationRow& r : rows)
        for (const QDate& d : {r.ausgangsdatum, r.vorletztesAusgangsdatum})
            if (d.isValid() && d < reversed && (!latest.isValid() || d > latest))
                latest = d;
    return latest;
}

} // namespace

BookingResult reverseOrder(app::Session& session, app::Asker& asker, const QString& stored,
                           const QString& customer) {
    const db::Connection& conn = session.kundeLager();
    const QDate today = QDate::currentDate();
    const bool serials = serialsOn(session);
    QList<StoredPosition> positions;
    try {
        positions = readStoredPositions(conn, stored, customer);
        if (positions.isEmpty())
            return failed(cat().text(msg::AuftragOhnePositionen));
        for (const StoredPosition& p : positions)
            if (!articles::articleExists(conn, p.article))
                return failed(cat().text(msg::StornoArtikelFehlt));
    } catch (const db::DbError& e) {
        return failed(e.step(), e.detail());
    }

    QList<stock::Posting> postings;
    QSet<locations::LocationKey> restored;
    for (const StoredPosition& p : positions) {
        const locations::LocationKey key{p.article, p.warehouse, p.location};
        stock::Posting posting;
        posting.artikelnummer = p.article;
        posting.articleStep = cat().text(msg::PositionStornierenFehler);
        posting.locationStep = posting.articleStep;
        locations::StockChange change;
        change.key = key;
        change.movement = locations::Movement::Issue;
        change.delta = p.quantity;
        change.datum = today;
        change.refuseBlockedRow = false;
        change.insertWhenMissing = true;
        change.step = posting.articleStep;
        // The first position of a row takes its issue date back; further ones only the stock.
        change.restore = locations::StockChange::Restore{};
        change.restore->keepDates = restored.contains(key);
        restored.insert(key);
        posting.changes << change;
        posting.journal << stock::JournalNeutralisation{0, p.article, {}, {}, posting.articleStep};
        if (serials && !p.serial.isEmpty())
            posting.serialReturns << stock::SerialReturn{p.article,  p.serial, p.quantity, p.warehouse,
                                                         p.location, customer, stored};
        posting.underLock = [=](const db::Connection& c, const stock::LockedArticle& locked,
                                const stock::OwnAnswers&, stock::Posting& out) {
            const IssueFound issue = findIssueRow(c, p, stored, customer);
            auto& neutral = std::get<stock::JournalNeutralisation>(out.journal[0]);
            neutral.id = issue.id;
            neutral.bemerkung = cat().text(msgkey::AuftragStornoDatum) + app::formatGermanDate(today);
            neutral.bemerkung2 = cat().text(msgkey::AuftragStornoMenge) + app::formatGermanNumber(p.quantity);

            locations::StockChange::Restore& restore = *out.changes[0].restore;
            restore.reversedDate = issue.date;
            const locations::LocationRow* row = locked.row(key.ref());
            if (row && !restore.keepDates) {
                if (row->ausgangsdatum != issue.date)
                    restore.keepDates = true; // the row's date is a later issue's
                else
                    restore.sameDayRemains = otherIssueSameDay(c, p, issue.date, stored, customer);
            }
            if (locked.article.letzterWa == issue.date)
                out.columns = {
                    stock::ArticleColumn{QStringLiteral("LETZTER_WA"),
                                         stock::dateValue(lastIssueBefore(locked.rows, issue.date))}};
            return true;
        };
        postings << posting;
    }

    stock::PostOptions options;
    options.first = [&](const db::Connection& c) {
        const std::optional<QString> mark =
            lockOrderRow(c, stored, customer, cat().text(msg::PositionStornierenFehler));
        if (!mark)
            throw OrderRefused{cat().text(msgkey::AuftragNichtVorhanden).arg(stored)};
        if (!isBookedMark(mark))
            throw OrderRefused{cat().text(msgkey::AuftragNichtGebucht).arg(stored)};
        deleteOrderRows(c, stored, customer, cat().text(msg::PositionStornierenFehler));
    };
    try {
        stock::Ledger ledger(conn, locations::releasePolicy(session.settings()), &session.changes());
        ledger.post(asker, postings, options);
    } catch (const OrderRefused& r) {
        return refused(r.message);
    } catch (const PositionFailed& f) {
        return failed(f.message);
    } catch (const stock::Refusal& r) {
        return failed(r.result.message, r.result.detail);
    } catch (const db::DbError& e) {
        return failed(cat().text(msg::PositionStornierenFehler), e.detail());
    }

    BookingResult r;
    r.result = BookingResult::Booked;
    r.count = int(positions.size());
    return r;
}

} // namespace tolvex::sales
