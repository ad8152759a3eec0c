/*
 * Loads, edits and saves sales orders and quotes, which share the Auftrag and AuftragsPos tables
 * and differ by INTERNES_KENNZEICHEN and, for quotes, a "ANG" prefix on the stored number. The
 * number helpers turn a shown number into a stored one and back, and drawNumber takes the next
 * number from AKSystem. An order's positions are edited in OrderWorkTable, a working copy in the
 * private WB_AUFTRAG table. loadFrom fills it, and write, remove and move change it. positions()
 * and totals() then feed saveOrder, which replaces the stored header and positions in one
 * transaction. startCopy and linkConversion turn a quote into an order, and deleteOrder removes an
 * order after asking the user and checking again under a row lock.
 */
#include "orders.h"

#include "openitems.h"

#include "app/numbers.h"
#include "app/session.h"
#include "articles/articlerecord.h"
#include "customers/customers.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "db/schema.h"
#include "settings/messages.h"

#include <QDateTime>
#include <QSqlRecord>
#include <algorithm>
#include <utility>

namespace tolvex::sales {

using app::Decimal;

namespace {

// The prefix that storedNumber puts before a quote's number and shownNumber strips off again.
const QString kAng = QStringLiteral("ANG");

// The catalogue text for a step, given to queries and transactions as the text that names the
// failing step.
QString stepText(settings::MessageCatalogue::Key key) {
    return settings::message(key);
}

// A text as the statements bind it: never a null QString, which a driver may take for NULL.
QVariant textValue(const QString& s) {
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// An invalid date binds a null value typed as QDateTime, so the column gets NULL. A valid date
// binds midnight of that day.
QVariant dateTimeValue(const QDate& d) {
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime));
}

// The driver may return a DATUM-like column either as QDateTime or as QDate; both give the date
// part, and NULL gives an invalid QDate.
QDate dateOf(const QVariant& v) {
    if (v.isNull())
        return {};
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

// Goes through double; NULL, and any value that Decimal::fromDouble rejects, both give a default
// Decimal.
Decimal decimalOf(const QVariant& v) {
    return v.isNull() ? Decimal() : Decimal::fromDouble(v.toDouble()).value_or(Decimal());
}

// An Outcome that is not ok and carries only a message, for input or state the user has to change.
Outcome refusal(const QString& message) {
    Outcome o;
    o.ok = false;
    o.message = message;
    return o;
}

// The message is the catalogue's database-error text with the driver's text appended; the
// technical detail is kept apart in detail.
Outcome failure(const db::DbError& e) {
    Outcome o;
    o.ok = false;
    o.message = settings::message(msgkey::Datenbankfehler) + e.databaseText();
    o.detail = e.detail();
    return o;
}

// Precondition: the table is defined in the built-in schema for that database kind; the assertion
// only checks this in debug builds.
const db::TableDef& tableDef(db::DatabaseKind kind, const QString& name) {
    const db::TableDef* t = db::Schema::builtIn().table(kind, name);
    Q_ASSERT(t);
    return *t;
}

// The first text that its column cannot hold (characters outside Latin-1, too long), as the
// refusal; empty when all fit.
QString textProblem(const db::TableDef& table, const QList<std::pair<QString, QString>>& texts) {
    // Every value is checked for Latin-1 first, whatever its column. The width check applies only
    // to columns the definition knows and types as "text": with width 20, a 25-character value
    // gives TextZuLang with the value and 20.
    for (const auto& [column, value] : texts) {
        if (!db::fitsLatin1(value))
            return settings::message(msgkey::TextNichtLatin1).arg(value);
        const db::ColumnDef* def = table.column(column);
        if (def && def->type == QLatin1String("text") && value.size() > def->width)
            return settings::message(msgkey::TextZuLang).arg(value).arg(def->width);
    }
    return {};
}

// The VAT rates of AKSystem, read fresh.
struct Rates {
    int normal = 0;
    int reduced = 0;
};
// Reads the settings row on every call, so writes and totals use the rates as they stand now, not
// as they were when the order was opened.
Rates readRates(const app::Session& session) {
    const app::SettingsRow row = app::SettingsRow::load(session.kundeMain(), QStringLiteral("AKSystem"));
    return {row.integer(QStringLiteral("MWST_NORMAL")), row.integer(QStringLiteral("MWST_ERMAESSIGT"))};
}

// ---- positions ---------------------------------------------------------------------------

// The columns a position carries in WB_AUFTRAG and AuftragsPos besides the order's key.
const QStringList& positionColumns() {
    // One list serves both the INSERT built by positionInsert and the UPDATE in
    // OrderWorkTable::write, so a column added here is written by both. Parameters are bound by
    // name, so the order only shapes the statement text.
    static const QStringList columns = {QStringLiteral("ZAEHLER"),
                                        QStringLiteral("ARTIKELNUMMER"),
                                        QStringLiteral("ARTIKELBEZEICHNUNG1"),
                                        QStringLiteral("MENGE"),
                                        QStringLiteral("MENGENEINHEIT"),
                                        QStringLiteral("PREIS"),
                                        QStringLiteral("NETTOSUMME"),
                                        QStringLiteral("RABATT_BETRAG"),
                                        QStringLiteral("RABATT"),
                                        QStringLiteral("MWST_SATZ"),
                                        QStringLiteral("LAGER"),
                                        QStringLiteral("LAGERORT"),
                                        QStringLiteral("ARTIKELBEZEICHNUNG2"),
                                        QStringLiteral("ARTIKELBEZEICHNUNG3"),
                                        QStringLiteral("SERIENCHARGENNUMMER"),
                                        QStringLiteral("BEMERKUNG1"),
                                        QStringLiteral("BEMERKUNG2"),
                                        QStringLiteral("BEMERKUNG3"),
                                        QStringLiteral("BEMERKUNG4"),
                                        QStringLiteral("KUNDENNUMMER"),
                                        QStringLiteral("GEBUCHT"),
                                        QStringLiteral("VERPACKUNGSEINHEIT")};
    return columns;
}

// withId is true only for WB_AUFTRAG rows, whose ID identifies a position while it is edited. Rows
// from AuftragsPos are read without it.
OrderPosition readPosition(const db::Query& q, bool withId) {
    OrderPosition p;
    if (withId)
        p.id = q.value(QStringLiteral("ID")).toLongLong();
    p.counter = q.integer(QStringLiteral("ZAEHLER"));
    p.article = q.text(QStringLiteral("ARTIKELNUMMER"));
    p.warehouse = q.integer(QStringLiteral("LAGER"));
    p.location = q.text(QStringLiteral("LAGERORT"));
    p.quantity = q.number(QStringLiteral("MENGE"));
    for (int i = 0; i < 3; ++i)
        p.descriptions[i] = q.text(QStringLiteral("ARTIKELBEZEICHNUNG%1").arg(i + 1));
    for (int i = 0; i < 4; ++i)
        p.remarks[i] = q.text(QStringLiteral("BEMERKUNG%1").arg(i + 1));
    p.price = decimalOf(q.value(QStringLiteral("PREIS")));
    p.discount = decimalOf(q.value(QStringLiteral("RABATT")));
    p.vatRate = q.integer(QStringLiteral("MWST_SATZ"));
    p.serial = q.text(QStringLiteral("SERIENCHARGENNUMMER"));
    // A position counts as booked when GEBUCHT is "J" in any case. bindPosition writes "J" or an
    // empty string back.
    p.booked = q.text(QStringLiteral("GEBUCHT")).compare(QLatin1String("J"), Qt::CaseInsensitive) == 0;
    p.netSum = decimalOf(q.value(QStringLiteral("NETTOSUMME")));
    p.discountAmount = decimalOf(q.value(QStringLiteral("RABATT_BETRAG")));
    p.unit = q.text(QStringLiteral("MENGENEINHEIT"));
    p.packageUnit = q.number(QStringLiteral("VERPACKUNGSEINHEIT"));
    return p;
}

// Binds a position's columns by their names (":ZAEHLER", ...).
void bindPosition(db::Query& q, const OrderPosition& p, const QString& customer) {
    // Every text goes through textValue, and missing list entries come as empty strings through
    // QList::value. So a short descriptions or remarks list binds empty texts rather than NULL.
    q.bind(QStringLiteral("ZAEHLER"), p.counter)
        .bind(QStringLiteral("ARTIKELNUMMER"), textValue(p.article))
        .bind(QStringLiteral("MENGE"), p.quantity)
        .bind(QStringLiteral("MENGENEINHEIT"), textValue(p.unit))
        .bind(QStringLiteral("PREIS"), p.price.toDouble())
        .bind(QStringLiteral("NETTOSUMME"), p.netSum.toDouble())
        .bind(QStringLiteral("RABATT_BETRAG"), p.discountAmount.toDouble())
        .bind(QStringLiteral("RABATT"), p.discount.toDouble())
        .bind(QStringLiteral("MWST_SATZ"), p.vatRate)
        .bind(QStringLiteral("LAGER"), p.warehouse)
        .bind(QStringLiteral("LAGERORT"), textValue(p.location))
        .bind(QStringLiteral("SERIENCHARGENNUMMER"), textValue(p.serial))
        .bind(QStringLiteral("KUNDENNUMMER"), textValue(customer))
        .bind(QStringLiteral("GEBUCHT"), p.booked ? QStringLiteral("J") : QStringLiteral(""))
        .bind(QStringLiteral("VERPACKUNGSEINHEIT"), p.packageUnit);
    for (int i = 0; i < 3; ++i)
        q.bind(QStringLiteral("ARTIKELBEZEICHNUNG%1").arg(i + 1), textValue(p.descriptions.value(i)));
    for (int i = 0; i < 4; ++i)
        q.bind(QStringLiteral("BEMERKUNG%1").arg(i + 1), textValue(p.remarks.value(i)));
}

// "INSERT INTO <table> (<key columns>, <position columns>) VALUES (:..., ...)".
QString positionInsert(const QString& table, const QStringList& keyColumns) {
    // Example: table AuftragsPos with key AUFTRAGSNUMMER gives "INSERT INTO AuftragsPos
    // (AUFTRAGSNUMMER, ZAEHLER, ...) VALUES (:AUFTRAGSNUMMER, :ZAEHLER, ...)". ID is never listed,
    // so the insert leaves it to the table.
    const QStringList columns = keyColumns + positionColumns();
    QStringList params;
    for (const QString& c : columns)
        params << QLatin1Char(':') + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

// ---- header -------------------------------------------------------------------------------

QString taxText(customers::TaxMode mode) {
    // Stores the tax mode as its enum value in text; taxOf reads it back.
    return QString::number(int(mode));
}

customers::TaxMode taxOf(const QString& stored, customers::TaxMode fallback) {
    bool ok = false;
    // Surrounding blanks are ignored: " 1 " gives 1. Text that is not a number, or a value outside
    // 0 to 2, gives the fallback.
    const int v = stored.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 2)
        return fallback;
    return customers::TaxMode(v);
}

// P34: invoice date plus payment term when both are given and valid, the term a whole number.
QDate dueDate(const OrderHeader& h) {
    // A term of "30" adds 30 days to the parsed invoice date. A term such as "30 Tage" fails
    // toInt, and an unparsable invoice date is invalid; either way the result is an invalid date,
    // which binds as NULL.
    const QDate invoice = app::parseGermanDate(h.invoiceDate.trimmed());
    bool ok = false;
    const int days = h.paymentTerm.trimmed().toInt(&ok);
    return invoice.isValid() && ok ? invoice.addDays(days) : QDate();
}

// The header's text columns with their values, in statement order (P4 ... P36 without the
// numbers, dates and totals).
QList<std::pair<QString, QString>> headerTexts(const OrderHeader& h) {
    // AUFTRAGSNUMMER is checked as stored, prefix included, since that is the text the column
    // holds.
    QList<std::pair<QString, QString>> t = {{QStringLiteral("AUFTRAGSNUMMER"), h.stored()},
                                            {QStringLiteral("KUNDENNUMMER"), h.customer},
                                            {QStringLiteral("SACHBEARBEITER"), h.clerk}};
    for (int i = 0; i < 4; ++i)
        t.append({QStringLiteral("BEMERKUNG%1").arg(i + 1), h.remarks.value(i)});
    // BUCHUNGSDATUM is checked only when the header is booked, matching P10 in bindHeader.
    // AENDERUNGSDATUM holds creationDate, as P14 does.
    t << std::pair{QStringLiteral("LIEFERTERMIN"), h.deliveryTerm}
      << std::pair{QStringLiteral("BUCHUNGSDATUM"), h.booked ? h.bookingDate : QString()}
      << std::pair{QStringLiteral("ANGEBOTSDATUM"), h.quoteDate}
      << std::pair{QStringLiteral("AENDERUNGSDATUM"), h.creationDate};
    for (int i = 0; i < 4; ++i)
        t.append({QStringLiteral("FREIFELD%1").arg(i + 1), h.freeFields.value(i)});
    t << std::pair{QStringLiteral("RABATT"), h.discount}
      << std::pair{QStringLiteral("SKONTO"), h.cashDiscount}
      << std::pair{QStringLiteral("ZAHLUNGSZIEL"), h.paymentTerm}
      << std::pair{QStringLiteral("KOMISSION"), h.commission}
      << std::pair{QStringLiteral("PACKMASSE"), h.packageSize}
      << std::pair{QStringLiteral("SKONTOTAGE"), h.cashDiscountDays}
      << std::pair{QStringLiteral("KUNDENNAME"), h.customerName}
      << std::pair{QStringLiteral("KUNDENNAME2"), h.customerName2}
      << std::pair{QStringLiteral("KUNDENNAME3"), h.customerName3}
      << std::pair{QStringLiteral("LIEFERSCHEINDATUM"), h.deliveryNoteDate};
    return t;
}

// The P numbers follow kInsertHeader's column list. kUpdateHeader uses P1 and P2 only in its WHERE
// clause, so an update never changes the number or the customer. It has no :P31 to :P33, which is
// why the customer names are bound only when inserting.
void bindHeader(db::Query& q, const OrderHeader& h, const customers::OrderTotals& totals, bool insert) {
    const auto p = [&q](int n, const QVariant& v) { q.bind(QStringLiteral("P%1").arg(n), v); };
    p(1, h.stored());
    p(2, textValue(h.customer));
    p(3, dateTimeValue(h.date));
    p(4, textValue(h.clerk));
    for (int i = 0; i < 4; ++i)
        p(5 + i, textValue(h.remarks.value(i)));
    p(9, textValue(h.deliveryTerm));
    p(10, textValue(h.booked ? h.bookingDate : QString()));
    // AUFTRAGSBESTAETIGUNG is always written empty.
    p(11, QStringLiteral(""));
    p(12, textValue(h.quoteDate));
    // The invoice date is kept as German date text in the header and is parsed here; text that
    // does not parse binds NULL.
    p(13, dateTimeValue(app::parseGermanDate(h.invoiceDate.trimmed())));
    p(14, textValue(h.creationDate));
    for (int i = 0; i < 4; ++i)
        p(15 + i, textValue(h.freeFields.value(i)));
    p(19, taxText(h.tax));
    p(20, textValue(h.discount));
    p(21, textValue(h.cashDiscount));
    p(22, textValue(h.paymentTerm));
    p(23, textValue(h.commission));
    p(24, textValue(h.packageSize));
    // "G" marks a booked header; loadHeader and lockOrderRow test for it. The booked positions use
    // "J" instead.
    p(25, h.booked ? QStringLiteral("G") : QStringLiteral(""));
    // The totals are written as text with two decimals, and loadHeader reads them back into the
    // stored* fields unchanged.
    p(26, totals.net.toText(2));
    p(27, totals.gross.toText(2));
    p(28, totals.vat.toText(2));
    p(29, totals.discount.toText(2));
    p(30, textValue(h.cashDiscountDays));
    if (insert) {
        p(31, textValue(h.customerName));
        p(32, textValue(h.customerName2));
        p(33, textValue(h.customerName3));
    }
    p(34, dateTimeValue(dueDate(h)));
    // loadHeader reads this mark back to decide between quote and order.
    p(35, h.kind == DocumentKind::Quote ? QStringLiteral("ANGEBOT") : QStringLiteral("AUFTRAG"));
    p(36, textValue(h.deliveryNoteDate));
}

const QString kInsertHeader = QStringLiteral(
    "INSERT INTO Auftrag (AUFTRAGSNUMMER, KUNDENNUMMER, DATUM, SACHBEARBEITER, BEMERKUNG1, BEMERKUNG2, "
    "BEMERKUNG3, BEMERKUNG4, LIEFERTERMIN, BUCHUNGSDATUM, AUFTRAGSBESTAETIGUNG, ANGEBOTSDATUM, "
    "RECHNUNGSDATUM, AENDERUNGSDATUM, FREIFELD1, FREIFELD2, FREIFELD3, FREIFELD4, STEUER, RABATT, SKONTO, "
    "ZAHLUNGSZIEL, KOMISSION, PACKMASSE, GEBUCHT, GESAMTNETTO, GESAMTBRUTTO, GESAMTMWST, GESAMTRABATT, "
    "SKONTOTAGE, KUNDENNAME, KUNDENNAME2, KUNDENNAME3, ZAHLUNGSDATUM, INTERNES_KENNZEICHEN, "
    "LIEFERSCHEINDATUM) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, "
    ":P14, :P15, :P16, :P17, :P18, :P19, :P20, :P21, :P22, :P23, :P24, :P25, :P26, :P27, :P28, :P29, "
    ":P30, :P31, :P32, :P33, :P34, :P35, :P36)");

const QString kUpdateHeader = QStringLiteral(
    "UPDATE Auftrag SET DATUM = :P3, SACHBEARBEITER = :P4, BEMERKUNG1 = :P5, BEMERKUNG2 = :P6, "
    "BEMERKUNG3 = :P7, BEMERKUNG4 = :P8, LIEFERTERMIN = :P9, BUCHUNGSDATUM = :P10, "
    "AUFTRAGSBESTAETIGUNG = :P11, ANGEBOTSDATUM = :P12, RECHNUNGSDATUM = :P13, AENDERUNGSDATUM = :P14, "
    "FREIFELD1 = :P15, FREIFELD2 = :P16, FREIFELD3 = :P17, FREIFELD4 = :P18, STEUER = :P19, RABATT = :P20, "
    "SKONTO = :P21, ZAHLUNGSZIEL = :P22, KOMISSION = :P23, PACKMASSE = :P24, GEBUCHT = :P25, "
    "GESAMTNETTO = :P26, GESAMTBRUTTO = :P27, GESAMTMWST = :P28, GESAMTRABATT = :P29, SKONTOTAGE = :P30, "
    "ZAHLUNGSDATUM = :P34, INTERNES_KENNZEICHEN = :P35, LIEFERSCHEINDATUM = :P36 "
    "WHERE (AUFTRAGSNUMMER = :P1) and (KUNDENNUMMER = :P2)");

// What one delete attempt found under the lock: done, the row vanished, it was booked meanwhile,
// or its open items changed so the question must be asked again.
enum class DeleteStep { Deleted, Gone, Booked, AskAgain };

// Counts the OPOSTEN rows for this stored number and customer; an empty result counts as 0.
int openItems(const app::Session& session, const QString& stored, const QString& customer) {
    db::Query q(session.kundeLager(), stepText(msgkey::AuftragFehlerLesen));
    q.prepare(
         QStringLiteral("SELECT Count(Auftragsnummer) AS Anzahl FROM OPOSTEN WHERE (Auftragsnummer = :P1) "
                        "and (Kundennummer = :P2)"))
        .bind(QStringLiteral("P1"), stored)
        .bind(QStringLiteral("P2"), customer)
        .exec();
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

// ---- numbers ------------------------------------------------------------------------------

QString storedNumber(DocumentKind kind, const QString& shown) {
    // Example: quote "42" is stored as "ANG42"; an order "42" stays "42".
    return kind == DocumentKind::Quote ? kAng + shown : shown;
}

QString shownNumber(const QString& stored) {
    // The prefix is matched in any case, so "ang7" shows as "7". Any stored number with the prefix
    // loses it, whatever its kind; loadHeader therefore applies this only to quotes.
    return stored.startsWith(kAng, Qt::CaseInsensitive) ? stored.mid(kAng.size()) : stored;
}

// Looks for the stored number in Auftrag across all customers, so one number can belong to only
// one document.
bool numberExists(const app::Session& session, const QString& stored) {
    db::Query q(session.kundeLager(), stepText(msgkey::AuftragFehlerLesen));
    q.prepare(
         QStringLiteral("SELECT Count(Auftragsnummer) AS Anzahl FROM Auftrag WHERE :P1 = Auftragsnummer"))
        .bind(QStringLiteral("P1"), stored)
        .exec();
    return q.next() && q.value(0).toInt() > 0;
}

// Example: counter 41 gives "42", and the UPDATE sets 42 only where the column still holds 41. If
// rowsAffected is 1, "42" belongs to this draw. Orders and quotes keep separate counters in
// separate columns.
NumberDraw drawNumber(const app::Session& session, DocumentKind kind) {
    const bool quote = kind == DocumentKind::Quote;
    const QString column =
        quote ? QStringLiteral("LETZTE_ANGEBOTSNUMMER") : QStringLiteral("LETZTE_AUFTRAGSNUMMER");
    const QString step = stepText(msgkey::AuftragFehlerNummer);
    NumberDraw draw;
    try {
        // Another workstation may draw at the same moment: the conditional update then hits
        // nothing, and the draw starts again from the counter as it is now.
        for (int attempt = 0; attempt < 5; ++attempt) {
            db::Query read(session.kundeMain(), step);
            read.exec(QStringLiteral("SELECT %1 FROM AKSystem").arg(column));
            // A missing AKSystem row reads as a null counter.
            const QVariant counter = read.next() ? read.value(0) : QVariant();
            bool ok = false;
            // ok stays false for a null counter as well as for one that is not a number, so both
            // end in the no-number message rather than starting at 1.
            const qint64 last = counter.isNull() ? 0 : counter.toLongLong(&ok);
            if (!ok) {
                draw.message = settings::message(quote ? msg::KeineAngebotsnummer : msg::KeineAuftragsnummer);
                return draw;
            }
            const QString next = QString::number(last + 1);
            // A number that already exists is refused, not skipped, so the counter is not moved
            // past it.
            if (numberExists(session, storedNumber(kind, next))) {
                draw.message = settings::message(quote ? msg::AngebotsnummerSchonVorhanden
                                                       : msg::AuftragsnummerSchonVorhanden);
                return draw;
            }
            // The update commits in its own transaction, and the number counts as taken only once
            // that transaction has committed.
            const int hit = db::withRetry([&] {
                db::Transaction t(session.kundeMain(), step);
                db::Query update(session.kundeMain(), step);
                update.prepare(QStringLiteral("UPDATE AKSystem SET %1 = :P1 WHERE %1 = :P2").arg(column))
                    .bind(QStringLiteral("P1"), last + 1)
                    .bind(QStringLiteral("P2"), last)
                    .exec();
                const int rows = update.rowsAffected();
                t.commit();
                return rows;
            });
            if (hit == 1) {
                draw.ok = true;
                draw.number = next;
                return draw;
            }
        }
        // All five rounds lost the race; the step text becomes the message.
        draw.message = step;
    } catch (const db::DbError& e) {
        // Database errors end the draw with a message instead of propagating, so callers only test
        // draw.ok.
        draw.message = settings::message(msgkey::Datenbankfehler) + e.databaseText();
    }
    return draw;
}

bool maySeeOrders(const app::Session& session) {
    return session.customerRights().seeOrders;
}

bool mayChangeOrders(const app::Session& session) {
    return session.customerRights().changeOrders;
}

// Reads SACHBEARBEITER1 to SACHBEARBEITER10 in that order and skips empty entries. newHeader takes
// the first name, or an empty one if none is set.
QStringList clerkNames(const app::Session& session) {
    QStringList names;
    for (int i = 1; i <= 10; ++i) {
        const QString name = session.settings().text(QStringLiteral("SACHBEARBEITER%1").arg(i));
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// ---- header -------------------------------------------------------------------------------

OrderHeader newHeader(const app::Session& session, DocumentKind kind, const QString& customer,
                      const QDate& today) {
    // The defaults are set first so that applyCustomerTerms can override them with the customer's
    // own terms.
    OrderHeader h;
    h.kind = kind;
    h.isNew = true;
    h.date = today;
    const QStringList clerks = clerkNames(session);
    h.clerk = clerks.value(0);
    h.creationDate = app::formatGermanDate(today);
    // Stays Added unless the customer record names another tax mode.
    h.tax = customers::TaxMode::Added;
    applyCustomerTerms(session, h, customer);
    return h;
}

void applyCustomerTerms(const app::Session& session, OrderHeader& header, const QString& customer) {
    // The customer number is set even when the record is missing or cannot be read; in those cases
    // every other field keeps its value.
    header.customer = customer;
    try {
        const customers::CustomerStore store(session.kundeMain());
        const std::optional<customers::CustomerRecord> c = store.load(customer);
        if (!c)
            return;
        header.discount = c->text(QStringLiteral("RABATT"));
        header.cashDiscount = c->text(QStringLiteral("SKONTO"));
        header.cashDiscountDays = c->text(QStringLiteral("SKONTOTAGE"));
        header.paymentTerm = c->text(QStringLiteral("ZAHLUNGIN"));
        for (int i = 0; i < 4; ++i)
            header.remarks[i] = c->text(QStringLiteral("BEMERKUNG%1").arg(i + 1));
        header.customerName = c->text(QStringLiteral("NAME"));
        header.customerName2 = c->text(QStringLiteral("NAME2"));
        header.customerName3 = c->text(QStringLiteral("NAME3"));
        // Only "I", "Z" and "O" change the tax mode; any other value leaves it as the caller set
        // it.
        const QString steuer = c->text(QStringLiteral("STEUERINKL"));
        if (steuer == QLatin1String("I"))
            header.tax = customers::TaxMode::Inclusive;
        else if (steuer == QLatin1String("Z"))
            header.tax = customers::TaxMode::Added;
        else if (steuer == QLatin1String("O"))
            header.tax = customers::TaxMode::None;
    } catch (const db::DbError& e) {
        // The terms only preset fields the user can still fill in.
        db::logHandled(e, "customer terms not read");
    }
}

// Looks up by the stored number alone; callers that need the customer compare header->customer
// themselves, as deleteOrder does.
std::optional<OrderHeader> loadHeader(const app::Session& session, const QString& stored) {
    db::Query q(session.kundeLager(), stepText(msgkey::AuftragFehlerLesen));
    q.prepare(QStringLiteral("SELECT * FROM Auftrag WHERE AUFTRAGSNUMMER = :P1"))
        .bind(QStringLiteral("P1"), stored)
        .exec();
    if (!q.next())
        return std::nullopt;
    OrderHeader h;
    h.isNew = false;
    h.kind = q.text(QStringLiteral("INTERNES_KENNZEICHEN")) == QLatin1String("ANGEBOT") ? DocumentKind::Quote
                                                                                        : DocumentKind::Order;
    // Only "G" in any case counts as booked, matching P25 in bindHeader.
    h.booked = q.text(QStringLiteral("GEBUCHT")).compare(QLatin1String("G"), Qt::CaseInsensitive) == 0;
    // Only a quote carries the prefix: an order typed as "ANG1" keeps its number.
    const QString number = q.text(QStringLiteral("AUFTRAGSNUMMER"));
    h.number = h.kind == DocumentKind::Quote ? shownNumber(number) : number;
    h.customer = q.text(QStringLiteral("KUNDENNUMMER"));
    h.customerName = q.text(QStringLiteral("KUNDENNAME"));
    h.customerName2 = q.text(QStringLiteral("KUNDENNAME2"));
    h.customerName3 = q.text(QStringLiteral("KUNDENNAME3"));
    h.date = dateOf(q.value(QStringLiteral("DATUM")));
    h.clerk = q.text(QStringLiteral("SACHBEARBEITER"));
    for (int i = 0; i < 4; ++i)
        h.remarks[i] = q.text(QStringLiteral("BEMERKUNG%1").arg(i + 1));
    h.bookingDate = q.text(QStringLiteral("BUCHUNGSDATUM"));
    h.creationDate = q.text(QStringLiteral("AENDERUNGSDATUM"));
    h.quoteDate = q.text(QStringLiteral("ANGEBOTSDATUM"));
    // RECHNUNGSDATUM is a date column, unlike the other dates read here as text, and is turned
    // into German date text for the header.
    h.invoiceDate = app::formatGermanDate(dateOf(q.value(QStringLiteral("RECHNUNGSDATUM"))));
    h.deliveryNoteDate = q.text(QStringLiteral("LIEFERSCHEINDATUM"));
    // The related document's number is stored with its prefix and is shown without it, as
    // startCopy uses it in its refusal.
    h.related = shownNumber(q.text(QStringLiteral("ZUGEHOERIG_AUFTRAG_ANGEBOT")));
    h.discount = q.text(QStringLiteral("RABATT"));
    h.cashDiscount = q.text(QStringLiteral("SKONTO"));
    h.cashDiscountDays = q.text(QStringLiteral("SKONTOTAGE"));
    h.paymentTerm = q.text(QStringLiteral("ZAHLUNGSZIEL"));
    h.deliveryTerm = q.text(QStringLiteral("LIEFERTERMIN"));
    h.commission = q.text(QStringLiteral("KOMISSION"));
    h.packageSize = q.text(QStringLiteral("PACKMASSE"));
    // A STEUER value that is unreadable or out of range falls back to Added.
    h.tax = taxOf(q.text(QStringLiteral("STEUER")), customers::TaxMode::Added);
    // The totals as last saved, kept as text; the live figures come from OrderWorkTable::totals.
    h.storedNet = q.text(QStringLiteral("GESAMTNETTO"));
    h.storedGross = q.text(QStringLiteral("GESAMTBRUTTO"));
    h.storedVat = q.text(QStringLiteral("GESAMTMWST"));
    h.storedDiscount = q.text(QStringLiteral("GESAMTRABATT"));
    for (int i = 0; i < 4; ++i)
        h.freeFields[i] = q.text(QStringLiteral("FREIFELD%1").arg(i + 1));
    return h;
}

// Matches on both number and customer and orders by ZAEHLER. The rows carry no ID, since they will
// be written into WB_AUFTRAG afresh.
QList<OrderPosition> storedPositions(const app::Session& session, const OrderHeader& header) {
    db::Query q(session.kundeLager(), stepText(msgkey::AuftragFehlerLesen));
    q.prepare(
         QStringLiteral("SELECT * FROM AuftragsPos WHERE (Auftragsnummer = :P1) and (Kundennummer = :P2) "
                        "ORDER BY ZAEHLER"))
        .bind(QStringLiteral("P1"), header.stored())
        .bind(QStringLiteral("P2"), header.customer)
        .exec();
    QList<OrderPosition> list;
    while (q.next())
        list << readPosition(q, false);
    return list;
}

// ---- working table ------------------------------------------------------------------------

OrderWorkTable::OrderWorkTable(const app::Session& session) : m_session(session) {}

// WB_AUFTRAG holds the positions of one order at a time, so clearing it drops every working
// position.
void OrderWorkTable::clear() {
    db::Query q(m_session.kundePrivat(), stepText(msgkey::AuftragFehlerPositionen));
    q.exec(QStringLiteral("DELETE FROM WB_AUFTRAG"));
}

void OrderWorkTable::loadFrom(const OrderHeader& header, bool asNew) {
    // The stored positions are read from the Lager connection before the private transaction
    // begins. Only WB_AUFTRAG is replaced inside it, so on failure the old working copy stays
    // whole.
    const QList<OrderPosition> stored = storedPositions(m_session, header);
    const db::Connection& privat = m_session.kundePrivat();
    const QString step = stepText(msgkey::AuftragFehlerPositionen);
    db::withRetry([&] {
        db::Transaction t(privat, step);
        db::Query del(privat, step);
        del.exec(QStringLiteral("DELETE FROM WB_AUFTRAG"));
        db::Query ins(privat, step);
        ins.prepare(positionInsert(QStringLiteral("WB_AUFTRAG"), {}));
        for (OrderPosition p : stored) {
            // asNew drops the booked marks, so a copy can edit and book every position again.
            if (asNew)
                p.booked = false;
            bindPosition(ins, p, header.customer);
            ins.exec();
        }
        t.commit();
        return 0;
    });
}

QList<OrderPosition> OrderWorkTable::positions() const {
    db::Query q(m_session.kundePrivat(), stepText(msgkey::AuftragFehlerLesen));
    // Ordering by ID after ZAEHLER keeps rows with equal counters in a stable order; remove and
    // move use the same order.
    q.exec(QStringLiteral("SELECT * FROM WB_AUFTRAG ORDER BY ZAEHLER, ID"));
    QList<OrderPosition> list;
    while (q.next())
        list << readPosition(q, true);
    return list;
}

int OrderWorkTable::count() const {
    db::Query q(m_session.kundePrivat(), stepText(msgkey::AuftragFehlerLesen));
    q.exec(QStringLiteral("SELECT COUNT(*) FROM WB_AUFTRAG"));
    return q.next() ? q.value(0).toInt() : 0;
}

// With id set, the position with that ID is edited; without it, a new one is added at the end.
// Checks that need no database come first: text fit and a numeric quantity. A price or discount
// that does not parse is stored as zero instead of refused.
Outcome OrderWorkTable::write(const PositionInput& input, const QString& customer, std::optional<qint64> id) {
    const db::TableDef& table = tableDef(db::DatabaseKind::KundenPrivat, QStringLiteral("WB_AUFTRAG"));
    QList<std::pair<QString, QString>> texts = {{QStringLiteral("ARTIKELNUMMER"), input.article},
                                                {QStringLiteral("LAGERORT"), input.location},
                                                {QStringLiteral("SERIENCHARGENNUMMER"), input.serial},
                                                {QStringLiteral("KUNDENNUMMER"), customer}};
    for (int i = 0; i < 3; ++i)
        texts.append({QStringLiteral("ARTIKELBEZEICHNUNG%1").arg(i + 1), input.descriptions.value(i)});
    for (int i = 0; i < 4; ++i)
        texts.append({QStringLiteral("BEMERKUNG%1").arg(i + 1), input.remarks.value(i)});
    if (const QString problem = textProblem(table, texts); !problem.isEmpty())
        return refusal(problem);
    const std::optional<Decimal> quantity = Decimal::parseStored(input.quantity);
    if (!quantity)
        return refusal(settings::message(msg::ListeMengeNichtNumerisch));

    try {
        OrderPosition p;
        if (id) {
            // Editing starts from the row as it is, so fields that the input does not carry, such
            // as the counter, keep their values.
            const QList<OrderPosition> all = positions();
            const auto it =
                std::find_if(all.begin(), all.end(), [&](const OrderPosition& x) { return x.id == *id; });
            if (it == all.end())
                return refusal(stepText(msgkey::AuftragFehlerPositionen));
            if (it->booked)
                return refusal(settings::message(msg::ListeBewegungSchonGebucht));
            p = *it;
        } else {
            // Example: three rows give counter 4. This relies on remove keeping the counters at 1
            // to n.
            p.counter = count() + 1;
        }
        const Rates rates = readRates(m_session);
        p.article = input.article;
        p.warehouse = input.warehouse.trimmed().toInt();
        p.location = input.location;
        p.quantity = app::roundQuantity(quantity->toDouble());
        p.price = Decimal::parseStored(input.price).value_or(Decimal());
        p.discount = Decimal::parseStored(input.discount).value_or(Decimal());
        // The rate is taken from AKSystem now, not kept from the old row, so editing a position
        // brings its rate up to date.
        p.vatRate = input.reducedRate ? rates.reduced : rates.normal;
        p.serial = input.serial;
        p.descriptions = input.descriptions;
        p.remarks = input.remarks;
        // When positionAmounts gives no result, the net sum and discount amount keep their earlier
        // values: those of the row when editing, or the defaults for a new position.
        if (const std::optional<customers::PositionAmounts> a =
                customers::positionAmounts(input.price, input.quantity, input.discount)) {
            p.netSum = a->nettoSumme;
            p.discountAmount = a->rabattBetrag;
        }
        // Unit and package unit come from the article record in the Lager database; an unknown
        // article leaves them as they were.
        if (const std::optional<articles::ArticleSummary> article =
                articles::readArticle(m_session.lager(), p.article)) {
            p.unit = article->mengeneinheit;
            p.packageUnit = article->verpackungseinheit;
        }

        const db::Connection& privat = m_session.kundePrivat();
        const QString step = stepText(msgkey::AuftragFehlerPositionen);
        db::Query q(privat, step);
        if (id) {
            QStringList sets;
            // Builds "ZAEHLER = :ZAEHLER, ARTIKELNUMMER = :ARTIKELNUMMER, ...", so the update
            // rewrites every position column and bindPosition binds them all by the same names.
            for (const QString& c : positionColumns())
                sets << QStringLiteral("%1 = :%1").arg(c);
            q.prepare(QStringLiteral("UPDATE WB_AUFTRAG SET %1 WHERE ID = :ID")
                          .arg(sets.join(QStringLiteral(", "))));
            bindPosition(q, p, customer);
            q.bind(QStringLiteral("ID"), *id).exec().expectOneRow();
        } else {
            q.prepare(positionInsert(QStringLiteral("WB_AUFTRAG"), {}));
            bindPosition(q, p, customer);
            q.exec();
        }
    } catch (const db::DbError& e) {
        return failure(e);
    }
    return {};
}

// A booked position cannot be removed. An ID that is not present passes the loop and reaches the
// DELETE, whose expectOneRow then decides.
Outcome OrderWorkTable::remove(qint64 id) {
    const db::Connection& privat = m_session.kundePrivat();
    const QString step = stepText(msgkey::AuftragFehlerPositionen);
    try {
        for (const OrderPosition& p : positions()) {
            if (p.id == id && p.booked)
                return refusal(settings::message(msg::ListeBewegungSchonGebucht));
        }
        db::withRetry([&] {
            db::Transaction t(privat, step);
            db::Query del(privat, step);
            del.prepare(QStringLiteral("DELETE FROM WB_AUFTRAG WHERE ID = :P1"))
                .bind(QStringLiteral("P1"), id)
                .exec();
            del.expectOneRow();
            // The rest renumbered 1 ... n in their order.
            db::Query read(privat, step);
            read.exec(QStringLiteral("SELECT ID FROM WB_AUFTRAG ORDER BY ZAEHLER, ID"));
            QList<qint64> ids;
            while (read.next())
                ids << read.value(0).toLongLong();
            db::Query renumber(privat, step);
            renumber.prepare(QStringLiteral("UPDATE WB_AUFTRAG SET ZAEHLER = :P1 WHERE ID = :P2"));
            for (int i = 0; i < ids.size(); ++i)
                renumber.bind(QStringLiteral("P1"), i + 1).bind(QStringLiteral("P2"), ids.at(i)).exec();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        return failure(e);
    }
    return {};
}

// Moves a position one place by swapping its counter with the counter of the row before or after
// it in the order of positions(). The first row cannot move up and the last cannot move down.
Outcome OrderWorkTable::move(qint64 id, bool up) {
    const db::Connection& privat = m_session.kundePrivat();
    const QString failedText = settings::message(msg::BilderTauschenFehler);
    try {
        const QList<OrderPosition> all = positions();
        qsizetype at = -1;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all.at(i).id == id)
                at = i;
        }
        if (at < 0)
            return refusal(failedText);
        if (up && at == 0)
            return refusal(settings::message(msg::TabellenanfangKeinTausch));
        if (!up && at == all.size() - 1)
            return refusal(settings::message(msg::TabellenendeKeinTausch));
        const OrderPosition& marked = all.at(at);
        // Example: the marked row at index 2 with counter 3, moved up, takes the neighbour's
        // counter 2, and the neighbour takes 3. Both updates run in one transaction, so the swap
        // is never half done.
        const OrderPosition& neighbour = all.at(up ? at - 1 : at + 1);
        db::withRetry([&] {
            db::Transaction t(privat, failedText);
            db::Query q(privat, failedText);
            q.prepare(QStringLiteral("UPDATE WB_AUFTRAG SET Zaehler = :P1 WHERE ID = :P2"));
            q.bind(QStringLiteral("P1"), marked.counter)
                .bind(QStringLiteral("P2"), neighbour.id)
                .exec()
                .expectOneRow();
            q.bind(QStringLiteral("P1"), neighbour.counter)
                .bind(QStringLiteral("P2"), marked.id)
                .exec()
                .expectOneRow();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        // The technical detail is kept, but the message shown is always the swap-failure text.
        Outcome o = failure(e);
        o.message = failedText;
        return o;
    }
    return {};
}

// Exactly one row must change, so an unknown ID does not pass quietly.
void OrderWorkTable::markBooked(qint64 id, bool booked) {
    db::Query q(m_session.kundePrivat(), stepText(msgkey::AuftragFehlerPositionen));
    q.prepare(QStringLiteral("UPDATE WB_AUFTRAG SET GEBUCHT = :P1 WHERE ID = :P2"))
        .bind(QStringLiteral("P1"), booked ? QStringLiteral("J") : QStringLiteral(""))
        .bind(QStringLiteral("P2"), id)
        .exec()
        .expectOneRow();
}

// Clears the marks on every working position at once.
void OrderWorkTable::clearBookedMarks() {
    db::Query q(m_session.kundePrivat(), stepText(msgkey::AuftragFehlerPositionen));
    q.exec(QStringLiteral("UPDATE WB_AUFTRAG SET GEBUCHT = ''"));
}

customers::OrderTotals OrderWorkTable::totals(customers::TaxMode mode) const {
    QList<customers::TotalsPosition> list;
    for (const OrderPosition& p : positions())
        list << customers::TotalsPosition{p.netSum, p.discount.toText(6), p.discountAmount,
                                          Decimal::fromInt(p.vatRate)};
    // The order-wide rates are read fresh, like those in write.
    const Rates rates = readRates(m_session);
    return customers::orderTotals(list, mode, Decimal::fromInt(rates.normal),
                                  Decimal::fromInt(rates.reduced));
}

// ---- saving -------------------------------------------------------------------------------

void writeOrder(const db::Connection& lager, const OrderHeader& header, const customers::OrderTotals& totals,
                const QList<OrderPosition>& positions) {
    // Precondition: runs inside a transaction on lager, as saveOrder opens one; otherwise a
    // failure could leave a header without positions. The header is inserted when new; otherwise
    // it is updated and must hit exactly one row.
    const QString step = stepText(msgkey::AuftragFehlerSpeichern);
    db::Query head(lager, step);
    head.prepare(header.isNew ? kInsertHeader : kUpdateHeader);
    bindHeader(head, header, totals, header.isNew);
    head.exec();
    if (!header.isNew)
        head.expectOneRow();

    const QString posStep = stepText(msgkey::AuftragFehlerPositionen);
    // Stored positions are replaced wholesale: all of them are deleted and the given list is
    // inserted again, so the list becomes the order's full set of positions.
    db::Query del(lager, posStep);
    del.prepare(
           QStringLiteral("DELETE FROM AuftragsPos WHERE (Kundennummer = :P1) and (Auftragsnummer = :P2)"))
        .bind(QStringLiteral("P1"), header.customer)
        .bind(QStringLiteral("P2"), header.stored())
        .exec();
    db::Query ins(lager, posStep);
    ins.prepare(positionInsert(QStringLiteral("AuftragsPos"), {QStringLiteral("AUFTRAGSNUMMER")}));
    for (const OrderPosition& p : positions) {
        bindPosition(ins, p, header.customer);
        // The key column is bound with the stored number, prefix included, so the positions match
        // their header.
        ins.bind(QStringLiteral("AUFTRAGSNUMMER"), header.stored()).exec();
    }
}

// The checks run in this order: a number is present, the header texts fit the AUFTRAG columns, and
// for a new header the stored number is not taken yet. Only then does the transaction start.
Outcome saveOrder(const app::Session& session, OrderHeader& header, const customers::OrderTotals& totals,
                  const QList<OrderPosition>& positions) {
    if (header.number.trimmed().isEmpty())
        return refusal(settings::message(msgkey::AuftragNummerFehlt));
    const QString problem =
        textProblem(tableDef(db::DatabaseKind::Lager, QStringLiteral("AUFTRAG")), headerTexts(header));
    if (!problem.isEmpty())
        return refusal(problem);
    const QString duplicate = settings::message(msg::AuftragsnummerSchonGespeichert);
    const db::Connection& lager = session.kundeLager();
    try {
        if (header.isNew && numberExists(session, header.stored()))
            return refusal(duplicate);
        db::withRetry([&] {
            db::Transaction t(lager, stepText(msgkey::AuftragFehlerSpeichern));
            writeOrder(lager, header, totals, positions);
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        // Another workstation saved the same number a moment earlier.
        if (header.isNew && e.kind() == db::ErrorKind::UniqueViolation)
            return refusal(duplicate);
        return failure(e);
    }
    // Cleared only after a successful commit, so the next save of this header updates instead of
    // inserting.
    header.isNew = false;
    return {};
}

// ---- copying and converting ---------------------------------------------------------------

CopyStart startCopy(const app::Session& session, OrderWorkTable& work, const QString& stored) {
    // A quote is converted into an order that carries its header. Any other document is copied
    // into a new order for the same customer. Either way the positions go into the working table
    // and a fresh order number is drawn.
    CopyStart start;
    try {
        const std::optional<OrderHeader> source = loadHeader(session, stored);
        if (!source) {
            start.outcome =
                refusal(settings::message(msgkey::AuftragNichtVorhanden).arg(shownNumber(stored)));
            return start;
        }
        start.converted = source->kind == DocumentKind::Quote;
        // A quote that already names a related order has been converted before; the refusal
        // appends that order's number.
        if (start.converted && !source->related.isEmpty()) {
            start.outcome = refusal(settings::message(msg::AngebotSchonUmgewandelt) + source->related);
            return start;
        }
        // Only a plain copy clears the booked marks; a converted quote's positions keep theirs.
        work.loadFrom(*source, !start.converted);
        if (start.converted) {
            // The quote's header becomes the new order's, unbooked and to be inserted.
            start.header = *source;
            // The quote's shown number is returned so that linkConversion can tie the two
            // documents together after the order is saved.
            start.quote = source->number;
            start.header.kind = DocumentKind::Order;
            start.header.isNew = true;
            start.header.booked = false;
            start.header.bookingDate.clear();
        } else {
            start.header = newHeader(session, DocumentKind::Order, source->customer);
        }
    } catch (const db::DbError& e) {
        start.outcome = failure(e);
        return start;
    }
    // The number is drawn last. If the draw fails, the working table is already loaded but the
    // outcome carries the refusal.
    const NumberDraw draw = drawNumber(session, DocumentKind::Order);
    if (!draw.ok) {
        start.outcome = refusal(draw.message);
        return start;
    }
    start.header.number = draw.number;
    return start;
}

Outcome linkConversion(const app::Session& session, const QString& orderNumber, const QString& quoteNumber,
                       const QString& customer) {
    // Both sides carry the other's number as stored, so that each names its row exactly.
    const QString quote = storedNumber(DocumentKind::Quote, quoteNumber);
    const db::Connection& lager = session.kundeLager();
    const QString step = stepText(msgkey::AuftragFehlerSpeichern);
    try {
        db::withRetry([&] {
            db::Transaction t(lager, step);
            db::Query q(lager, step);
            q.prepare(QStringLiteral(
                "UPDATE Auftrag SET ZUGEHOERIG_AUFTRAG_ANGEBOT = :P3 WHERE AUFTRAGSNUMMER = :P1 "
                "and KUNDENNUMMER = :P2"));
            q.bind(QStringLiteral("P1"), orderNumber)
                .bind(QStringLiteral("P2"), customer)
                .bind(QStringLiteral("P3"), quote)
                .exec()
                .expectOneRow();
            // The same prepared statement is bound again for the quote's row. Both updates must
            // hit exactly one row and commit together, so neither side ends up linked alone.
            q.bind(QStringLiteral("P1"), quote)
                .bind(QStringLiteral("P2"), customer)
                .bind(QStringLiteral("P3"), orderNumber)
                .exec()
                .expectOneRow();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        return failure(e);
    }
    return {};
}

// ---- deleting -----------------------------------------------------------------------------

QString deleteQuestion(const app::Session& session, const QString& stored, const QString& customer,
                       bool booked) {
    // Picks one of four texts: booked or not, each with or without open items for the order.
    const bool withItem = openItems(session, stored, customer) > 0;
    if (booked)
        return settings::message(withItem ? msg::AuftragMitOffenemPostenWirklichStornieren
                                          : msg::AuftragStornieren);
    return settings::message(withItem ? msg::AuftragMitOffenemPostenStornieren : msg::AuftragLoeschen);
}

// Reads the header's GEBUCHT mark with the dialect's row-lock clause appended; the lock lasts as
// long as the caller's transaction. A missing row gives nullopt.
std::optional<QString> lockOrderRow(const db::Connection& lager, const QString& stored,
                                    const QString& customer, const QString& step) {
    db::Query q(lager, step);
    q.setForwardOnly(true);
    q.prepare(
         QStringLiteral("SELECT GEBUCHT FROM AUFTRAG WHERE (AUFTRAGSNUMMER = :P1) and (KUNDENNUMMER = :P2)") +
         db::dialect::lockRows(lager.dialect()))
        .bind(QStringLiteral("P1"), stored)
        .bind(QStringLiteral("P2"), customer)
        .exec();
    if (!q.next())
        return std::nullopt;
    return q.text(QStringLiteral("GEBUCHT"));
}

// Precondition: runs inside the caller's transaction. Open items, then positions, then the header
// are deleted, and the header must be exactly one row; the positions may be none.
void deleteOrderRows(const db::Connection& lager, const QString& stored, const QString& customer,
                     const QString& step) {
    deleteOpenItems(lager, stored, customer);
    db::Query q(lager, step);
    q.prepare(QStringLiteral("DELETE FROM AuftragsPos WHERE (AUFTRAGSNUMMER = :P1) and (KUNDENNUMMER = :P2)"))
        .bind(QStringLiteral("P1"), stored)
        .bind(QStringLiteral("P2"), customer)
        .exec();
    q.prepare(QStringLiteral("DELETE FROM AUFTRAG WHERE (AUFTRAGSNUMMER = :P1) and (KUNDENNUMMER = :P2)"))
        .bind(QStringLiteral("P1"), stored)
        .bind(QStringLiteral("P2"), customer)
        .exec()
        .expectOneRow();
}

Outcome deleteOrder(const app::Session& session, app::Asker& asker, const QString& stored,
                    const QString& customer) {
    const db::Connection& lager = session.kundeLager();
    const QString step = stepText(msgkey::AuftragFehlerLoeschen);
    // Each round reloads the header, asks the user and then rechecks under the lock. Three rounds
    // without a result end in a refusal with the step text.
    try {
        // The question's premise (an open item or none) is checked again under the lock; when it
        // changed meanwhile, the matching question is asked again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<OrderHeader> header = loadHeader(session, stored);
            // A header found for another customer is reported as not there.
            if (!header || header->customer != customer)
                return refusal(settings::message(msgkey::AuftragNichtVorhanden).arg(shownNumber(stored)));
            // Booked orders are refused before asking, which is why deleteQuestion is called with
            // booked false.
            if (header->booked)
                return refusal(settings::message(msgkey::AuftragGebuchtNurStornieren).arg(header->number));
            // The open items are counted before asking, because the question depends on them; the
            // locked recheck compares against this count.
            const int items = openItems(session, stored, customer);
            const QString question = deleteQuestion(session, stored, customer, false);
            const app::Answer answer = asker.ask(app::Question{question, {}});
            if (answer == app::Answer::Unanswered)
                throw app::QuestionUnanswered{question};
            if (answer == app::Answer::No) {
                Outcome o;
                o.ok = false;
                o.cancelled = true;
                return o;
            }
            // Example: 0 open items when asked but 1 under the lock gives AskAgain. The
            // transaction ends without commit and the next round asks the open-item question.
            const DeleteStep result = db::withRetry([&] {
                db::Transaction t(lager, step);
                const std::optional<QString> mark = lockOrderRow(lager, stored, customer, step);
                if (!mark)
                    return DeleteStep::Gone;
                if (mark->trimmed().compare(QLatin1String("G"), Qt::CaseInsensitive) == 0)
                    return DeleteStep::Booked;
                if (openItems(session, stored, customer) != items)
                    return DeleteStep::AskAgain;
                deleteOrderRows(lager, stored, customer, step);
                t.commit();
                return DeleteStep::Deleted;
            });
            switch (result) {
            case DeleteStep::Deleted:
                return {};
            case DeleteStep::Gone:
                return refusal(settings::message(msgkey::AuftragNichtVorhanden).arg(shownNumber(stored)));
            case DeleteStep::Booked:
                return refusal(settings::message(msgkey::AuftragGebuchtNurStornieren).arg(header->number));
            case DeleteStep::AskAgain:
                break;
            }
        }
        return refusal(step);
    } catch (const db::DbError& e) {
        return failure(e);
    }
}

} // namespace tolvex::sales
