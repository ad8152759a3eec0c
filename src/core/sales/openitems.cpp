/*
 * Keeps the open items of customer orders in OPOSTEN. An item is created by copying the order's
 * AUFTRAG row, and a payment updates both tables and removes the item once it is settled. Dunning
 * levels are raised or lowered, items are deleted, and the list behind the screen is shown with
 * sorting, totals and a status line. All statements on one item use the kKey condition with P1 as
 * the stored order number and P2 as the customer number, bound by bindKey. Writes run in a
 * db::Transaction inside db::withRetry, and reads that precede a write lock the item's row.
 * Printing a dunning letter afterwards raises the item's level to that of the letter.
 */
#include "openitems.h"

#include "app/numbers.h"
#include "app/session.h"
#include "app/systemsettings.h"
#include "customers/customers.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/modelrows.h"
#include "db/names.h"
#include "db/query.h"
#include "db/schema.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"

#include <QDateTime>
#include <QSqlRecord>

#include <array>

namespace tolvex::sales {

namespace {

// The step texts are given to every transaction and query of the matching operation.
const QString kStepCreate = QStringLiteral("Fehler beim Anlegen des Offenen Postens");
const QString kStepRead = QStringLiteral("Fehler beim Lesen der Offenen Posten");
const QString kStepPay = QStringLiteral("Fehler beim Buchen des Zahlungseingangs");
const QString kStepDunning = QStringLiteral("Fehler beim Setzen der Mahnstufe");
const QString kStepDelete = QStringLiteral("Fehler beim Löschen des Offenen Postens");

// The leading space lets it be appended directly after a table name; the caller binds P1 and P2
// through bindKey.
const QString kKey = QStringLiteral(" WHERE (AUFTRAGSNUMMER = :P1) and (KUNDENNUMMER = :P2)");

// The dunning date column of each level: the only names that reach the statement text.
const std::array<const char*, 4> kDunningDates = {"MAHNDATUM1", "MAHNDATUM2", "MAHNDATUM3", "MAHNDATUM4"};

// Typed null values, so that a bind clears a column while the parameter still carries a text or
// date type.
QVariant noText() {
    return QVariant(QMetaType(QMetaType::QString));
}
QVariant noDate() {
    return QVariant(QMetaType(QMetaType::QDateTime));
}
QVariant dateValue(const QDate& d) {
    return QDateTime(d, QTime(0, 0));
}

// The columns of AUFTRAG in table order. OPOSTEN has the same columns; the copy names them,
// so that it does not depend on the physical column order of a database.
const QStringList& orderColumns() {
    // Built once from the built-in schema; the list is empty if the schema has no AUFTRAG table.
    static const QStringList columns = [] {
        const db::TableDef* t =
            db::Schema::builtIn().table(db::DatabaseKind::Lager, QLatin1String(db::tbl::AUFTRAG));
        return t ? t->columnNames() : QStringList();
    }();
    return columns;
}

// Returns the query so that further binds and exec can be chained.
db::Query& bindKey(db::Query& q, const QString& stored, const QString& customer) {
    return q.bind(QStringLiteral("P1"), stored).bind(QStringLiteral("P2"), customer);
}

// The dunning level as stored: 0 when empty or unreadable.
int levelOf(const QVariant& v) {
    // A stored "2" gives 2; an empty or non-numeric value gives 0.
    bool ok = false;
    const int level = v.toInt(&ok);
    return ok ? level : 0;
}

// Asks a Yes/No question of the catalogue: true on "Yes"; throws when unanswered.
bool confirmed(app::Asker& asker, int number) {
    // "No" and any answer other than "Yes" give false.
    const QString text = settings::message(number);
    const app::Answer a = asker.ask({text, {}});
    if (a == app::Answer::Unanswered)
        throw app::QuestionUnanswered{text};
    return a == app::Answer::Yes;
}

// A new dunning level and the level whose date column gets `date`.
struct LevelStep {
    int level;
    int dateLevel; // 1..4
    QVariant date;
};

// Carries the error's message and detail with level 0.
ItemResult failed(const db::DbError& e) {
    return {ItemResult::Failed, e.message(), e.detail(), 0};
}

// Changes the item's dunning level in one transaction that reads it under lock first: `plan`
// gives for the level read (0 when empty) the step to write, or nothing to do.
ItemResult changeLevel(const app::Session& session, const QString& stored, const QString& customer,
                       const std::function<std::optional<LevelStep>(int)>& plan, const char* handling) {
    // withRetry may run the lambda again, so it reads the level afresh each time. A missing item
    // gives Unchanged without a level, and a plan with nothing to do gives Unchanged with the
    // level read. The date column name comes from kDunningDates at dateLevel - 1, so dateLevel
    // must lie in 1..4. expectOneRow makes the update fail unless exactly the locked row changed.
    // A DbError is logged with `handling` and returned as Failed.
    const db::Connection& lager = session.kundeLager();
    try {
        return db::withRetry([&]() -> ItemResult {
            db::Transaction t(lager, kStepDunning);
            db::Query read(lager, kStepDunning);
            read.prepare(QStringLiteral("SELECT MAHNSTUFE FROM OPOSTEN") + kKey +
                         db::dialect::lockRows(lager.dialect()));
            bindKey(read, stored, customer).exec();
            if (!read.next())
                return {ItemResult::Unchanged};
            const int current = levelOf(read.value(0));
            const std::optional<LevelStep> step = plan(current);
            if (!step)
                return {ItemResult::Unchanged, {}, {}, current};
            db::Query write(lager, kStepDunning);
            write.prepare(QStringLiteral("UPDATE OPOSTEN SET MAHNSTUFE = :P3, %1 = :P4")
                              .arg(QLatin1String(kDunningDates[step->dateLevel - 1])) +
                          kKey);
            bindKey(write, stored, customer)
                .bind(QStringLiteral("P3"), step->level)
                .bind(QStringLiteral("P4"), step->date)
                .exec()
                .expectOneRow();
            t.commit();
            return {ItemResult::Changed, {}, {}, step->level};
        });
    } catch (const db::DbError& e) {
        db::logHandled(e, handling);
        return failed(e);
    }
}

// The customer's columns (all but the memo) as variables; empty texts when there is no such
// customer.
reports::Variables customerVariables(const app::Session& session, const QString& customer) {
    // A failed read is only logged: the record stays empty and every variable becomes an empty
    // text. MEMO is skipped, and null values become empty texts so that reports see "" rather than
    // null.
    std::optional<customers::CustomerRecord> record;
    try {
        record = customers::CustomerStore(session.kundeMain()).load(customer);
    } catch (const db::DbError& e) {
        db::logHandled(e, "customer of the open item not read; its variables stay empty");
    }
    reports::Variables v;
    for (const QString& c : customers::customerColumns()) {
        if (c == QLatin1String("MEMO"))
            continue;
        const QVariant value = record ? record->value(c) : QVariant();
        v << qMakePair(c, value.isNull() ? QVariant(QString()) : value);
    }
    return v;
}

// "OP_" + column for every visible column of the item, read by its key.
reports::Variables itemVariables(const app::Session& session, const QString& stored,
                                 const QString& customer) {
    // DbErrors are not caught here; printOpenItemReport handles them. A missing item gives an
    // empty text for every column, named with the prefix, such as "OP_MAHNSTUFE".
    db::Query q(session.kundeLager(), kStepRead);
    q.prepare(QStringLiteral("SELECT * FROM OPOSTEN") + kKey);
    bindKey(q, stored, customer).exec();
    const bool found = q.next();
    reports::Variables v;
    for (const QString& c : openItemColumns()) {
        const QVariant value = found ? q.value(c) : QVariant();
        v << qMakePair(QStringLiteral("OP_") + c, value.isNull() ? QVariant(QString()) : value);
    }
    return v;
}

} // namespace

// An existing item returns true with no message. Otherwise, in one transaction, the order header
// is copied by naming its columns, and then ZAHLBETRAG and BEZAHLT are cleared, so the new item
// starts unpaid. The count is read before the transaction, so a unique violation from another
// workstation is taken as success, also without a message. Other errors, including a failed count,
// are logged and reported through asker, and the function returns false. Only a new item is
// announced through asker.inform.
bool createOpenItem(const app::Session& session, app::Asker& asker, const QString& stored,
                    const QString& customer) {
    const db::Connection& lager = session.kundeLager();
    try {
        if (openItemCount(session, stored, customer) > 0)
            return true;
        const QString columns = orderColumns().join(QStringLiteral(", "));
        db::withRetry([&] {
            db::Transaction t(lager, kStepCreate);
            db::Query copy(lager, kStepCreate);
            copy.prepare(QStringLiteral("INSERT INTO OPOSTEN (%1) SELECT %1 FROM AUFTRAG WHERE "
                                        "(AUFTRAG.Auftragsnummer = :P1) and (AUFTRAG.Kundennummer = :P2)")
                             .arg(columns));
            // Exactly the order's header: no row (the order is not saved) is a failure as well.
            bindKey(copy, stored, customer).exec().expectOneRow();
            db::Query clear(lager, kStepCreate);
            clear.prepare(QStringLiteral("UPDATE OPOSTEN SET ZAHLBETRAG = :P3, BEZAHLT = :P4") + kKey);
            bindKey(clear, stored, customer)
                .bind(QStringLiteral("P3"), noText())
                .bind(QStringLiteral("P4"), noText())
                .exec()
                .expectOneRow();
            t.commit();
        });
    } catch (const db::DbError& e) {
        // Another workstation created the item meanwhile: the order has its item.
        if (e.kind() == db::ErrorKind::UniqueViolation)
            return true;
        db::logHandled(e, "open item not created");
        asker.failure(settings::message(msg::OffenerPostenNichtAngelegt), e.detail());
        return false;
    }
    asker.inform(settings::message(msg::OffenerPostenAngelegt));
    return true;
}

// Returns the number of items with this order and customer number, normally 0 or 1.
int openItemCount(const app::Session& session, const QString& stored, const QString& customer) {
    db::Query q(session.kundeLager(), kStepRead);
    q.prepare(
        QStringLiteral("SELECT Count(Auftragsnummer) AS Anzahl FROM OPOSTEN WHERE (Auftragsnummer = :P1) "
                       "and (Kundennummer = :P2)"));
    return bindKey(q, stored, customer).scalar(0).toInt();
}

// Asks no question and catches nothing, so a DbError reaches the caller. Deleting no rows is not
// an error.
void deleteOpenItems(const db::Connection& lager, const QString& stored, const QString& customer) {
    db::Query q(lager, kStepDelete);
    q.prepare(QStringLiteral("DELETE FROM OPOSTEN") + kKey);
    bindKey(q, stored, customer).exec();
}

// Looks up by order number alone and returns the customer of the first row found, or an empty text
// when there is none.
QString openItemCustomer(const app::Session& session, const QString& stored) {
    db::Query q(session.kundeLager(), kStepRead);
    q.prepare(QStringLiteral("SELECT KUNDENNUMMER FROM OPOSTEN WHERE AUFTRAGSNUMMER = :P1"));
    q.bind(QStringLiteral("P1"), stored).exec();
    return q.next() ? q.value(0).toString() : QString();
}

bool maySeeOpenItems(const app::Session& session) {
    return session.customerRights().seeOpenItems;
}
bool mayChangeOpenItems(const app::Session& session) {
    return session.customerRights().changeOpenItems;
}
bool mayDeleteOpenItems(const app::Session& session) {
    return session.customerRights().deleteOpenItems;
}

// This fixed list decides the visible columns, the "OP_" report variables and the only columns
// allowed in ORDER BY.
const QStringList& openItemColumns() {
    static const QStringList columns = {
        QStringLiteral("RECHNUNGSDATUM"), QStringLiteral("AUFTRAGSNUMMER"), QStringLiteral("KUNDENNUMMER"),
        QStringLiteral("KUNDENNAME"),     QStringLiteral("GESAMTBRUTTO"),   QStringLiteral("ZAHLUNGSDATUM"),
        QStringLiteral("MAHNSTUFE"),      QStringLiteral("ZAHLBETRAG"),     QStringLiteral("ZAHLDATUM"),
        QStringLiteral("KUNDENNAME2"),    QStringLiteral("KUNDENNAME3"),    QStringLiteral("MAHNDATUM1"),
        QStringLiteral("MAHNDATUM2"),     QStringLiteral("MAHNDATUM3"),     QStringLiteral("MAHNDATUM4")};
    return columns;
}

QString openItemCaption(const QString& column) {
    static const QHash<QString, QString> captions = {
        {QStringLiteral("RECHNUNGSDATUM"), QStringLiteral("Rechnungsdatum")},
        {QStringLiteral("AUFTRAGSNUMMER"), QStringLiteral("Auftragsnummer")},
        {QStringLiteral("KUNDENNUMMER"), QStringLiteral("Kundennummer")},
        {QStringLiteral("KUNDENNAME"), QStringLiteral("Kunde/Name")},
        {QStringLiteral("GESAMTBRUTTO"), QStringLiteral("Rechnungsbetrag")},
        {QStringLiteral("ZAHLUNGSDATUM"), QStringLiteral("Zahlbar bis")},
        {QStringLiteral("MAHNSTUFE"), QStringLiteral("Mahnstufe")},
        {QStringLiteral("ZAHLBETRAG"), QStringLiteral("Gez. Betrag")},
        {QStringLiteral("ZAHLDATUM"), QStringLiteral("Bezahlt am:")},
        {QStringLiteral("KUNDENNAME2"), QStringLiteral("Kunde/Name2")},
        {QStringLiteral("KUNDENNAME3"), QStringLiteral("Kunde/Name3")},
        {QStringLiteral("MAHNDATUM1"), QStringLiteral("1. Mahndatum")},
        {QStringLiteral("MAHNDATUM2"), QStringLiteral("2. Mahndatum")},
        {QStringLiteral("MAHNDATUM3"), QStringLiteral("3. Mahndatum")},
        {QStringLiteral("MAHNDATUM4"), QStringLiteral("4. Mahndatum")},
    };
    // The lookup is made with the upper-cased name: "mahnstufe" gives "Mahnstufe". An unknown
    // column comes back exactly as given.
    return captions.value(column.toUpper(), column);
}

// With nothing paid, or with a text that does not parse, the invoice text is proposed unchanged.
// Otherwise the rest is proposed, rounded to two places: 100 less 40.5 gives 59.5, shown with two
// decimals.
QString proposedPayment(const QString& invoiceText, const QString& paidText) {
    if (paidText.trimmed().isEmpty())
        return invoiceText;
    const std::optional<app::Decimal> invoice = app::Decimal::parseStored(invoiceText);
    const std::optional<app::Decimal> paid = app::Decimal::parseStored(paidText);
    if (!invoice || !paid)
        return invoiceText;
    return (*invoice - *paid).rounded(2).toText(2);
}

// German input is shown again with two decimals; text that does not parse is returned unchanged.
QString formattedAmountInput(const QString& text) {
    const std::optional<app::Decimal> amount = app::Decimal::parseGerman(text);
    return amount ? amount->toText(2) : text;
}

// Amount and date are checked before any database access. The item row is then read under lock,
// and a missing item or an amount column that does not parse gives Refused. An empty ZAHLBETRAG
// counts as zero. `underLock` runs while the row is held and before any write. A DbError is logged
// and returned as Failed, and nothing is committed.
PaymentResult pay(const app::Session& session, const QString& stored, const QString& customer,
                  const QString& amountText, const QDate& date, const std::function<void()>& underLock) {
    const std::optional<app::Decimal> amount = app::Decimal::parseGerman(amountText);
    if (!amount)
        return {PaymentResult::Refused, settings::message(msg::ZahlungsbetragNichtNumerisch)};
    if (!date.isValid())
        return {PaymentResult::Refused, settings::message(msg::ZahlungsdatumUngueltig)};
    const db::Connection& lager = session.kundeLager();
    try {
        return db::withRetry([&]() -> PaymentResult {
            db::Transaction t(lager, kStepPay);
            db::Query item(lager, kStepPay);
            item.prepare(QStringLiteral("SELECT GESAMTBRUTTO, ZAHLBETRAG, MAHNSTUFE FROM OPOSTEN") + kKey +
                         db::dialect::lockRows(lager.dialect()));
            bindKey(item, stored, customer).exec();
            if (!item.next())
                return {PaymentResult::Refused,
                        settings::message(msgkey::OffenerPostenNichtMehrVorhanden).arg(stored)};
            const QString invoiceText = item.text(QStringLiteral("GESAMTBRUTTO"));
            const QString paidText = item.text(QStringLiteral("ZAHLBETRAG"));
            const int level = levelOf(item.value(QStringLiteral("MAHNSTUFE")));
            const std::optional<app::Decimal> invoice = app::Decimal::parseStored(invoiceText);
            if (!invoice)
                return {PaymentResult::Refused,
                        settings::message(msgkey::OffenerPostenBetragKeineZahl)
                            .arg(invoiceText, openItemCaption(QStringLiteral("GESAMTBRUTTO")))};
            std::optional<app::Decimal> paidBefore = app::Decimal();
            if (!paidText.trimmed().isEmpty())
                paidBefore = app::Decimal::parseStored(paidText);
            if (!paidBefore)
                return {PaymentResult::Refused,
                        settings::message(msgkey::OffenerPostenBetragKeineZahl)
                            .arg(paidText, openItemCaption(QStringLiteral("ZAHLBETRAG")))};
            if (underLock)
                underLock();

            PaymentResult r;
            // The outcome is decided here. With an invoice of 100 and 30 paid before, a payment of
            // 50 leaves a rest of 20 and is Partial. A payment of 70 leaves 0 and is Settled, as
            // is any overpayment.
            r.paid = *paidBefore + *amount;
            r.rest = (*invoice - r.paid).rounded(2);
            r.outcome = r.rest > app::Decimal() ? PaymentResult::Partial : PaymentResult::Settled;
            const QString paid = r.paid.toText(2);
            // Only a partial payment updates the item; a settled item is deleted further down
            // instead.
            if (r.outcome == PaymentResult::Partial) {
                db::Query upd(lager, kStepPay);
                upd.prepare(QStringLiteral("UPDATE OPOSTEN SET ZAHLBETRAG = :P3, ZAHLDATUM = :P4") + kKey);
                bindKey(upd, stored, customer)
                    .bind(QStringLiteral("P3"), paid)
                    .bind(QStringLiteral("P4"), dateValue(date))
                    .exec()
                    .expectOneRow();
            }
            // The order is updated in either case: BEZAHLT is "J" when settled and null otherwise.
            // The paid total and the date are written, and the item's dunning level is copied back
            // to the order.
            db::Query order(lager, kStepPay);
            order.prepare(
                QStringLiteral("UPDATE AUFTRAG SET BEZAHLT = :P3, ZAHLBETRAG = :P4, MAHNSTUFE = :P5, "
                               "ZAHLDATUM = :P6 WHERE (Auftragsnummer = :P1) and (Kundennummer = :P2)"));
            bindKey(order, stored, customer)
                .bind(QStringLiteral("P3"),
                      r.outcome == PaymentResult::Settled ? QVariant(QStringLiteral("J")) : noText())
                .bind(QStringLiteral("P4"), paid)
                .bind(QStringLiteral("P5"), level)
                .bind(QStringLiteral("P6"), dateValue(date))
                .exec()
                .expectOneRow();
            if (r.outcome == PaymentResult::Settled) {
                db::Query del(lager, kStepPay);
                del.prepare(QStringLiteral("DELETE FROM OPOSTEN") + kKey);
                bindKey(del, stored, customer).exec().expectOneRow();
            }
            t.commit();
            return r;
        });
    } catch (const db::DbError& e) {
        db::logHandled(e, "payment not booked; nothing was written");
        return {PaymentResult::Failed, e.message(), e.detail()};
    }
}

// Only raises: a current level at or above `level` leaves the item Unchanged. Going from 1 to 3
// sets MAHNSTUFE to 3 and only MAHNDATUM3 to `today`, leaving MAHNDATUM2 as it was.
ItemResult raiseDunningLevel(const app::Session& session, const QString& stored, const QString& customer,
                             int level, const QDate& today) {
    if (level < 1 || level > 4)
        return {ItemResult::Refused, settings::message(msg::MahnstufeFehlerhaft)};
    return changeLevel(
        session, stored, customer,
        [&](int current) -> std::optional<LevelStep> {
            if (current >= level)
                return std::nullopt;
            return LevelStep{level, level, dateValue(today)};
        },
        "dunning level not raised");
}

// Asks first, and any answer but "Yes" gives Cancelled before the database is touched. A level
// outside 1..4, including 0, is left Unchanged. Level 3 becomes 2, and MAHNDATUM3 is cleared.
ItemResult lowerDunningLevel(const app::Session& session, app::Asker& asker, const QString& stored,
                             const QString& customer) {
    if (!confirmed(asker, msg::MahnstufeReduzieren))
        return {ItemResult::Cancelled};
    return changeLevel(
        session, stored, customer,
        [](int current) -> std::optional<LevelStep> {
            if (current < 1 || current > 4)
                return std::nullopt;
            // The level drops by one and the date of the level left is cleared.
            return LevelStep{current - 1, current, noDate()};
        },
        "dunning level not lowered");
}

// After a "Yes", Changed means a row was deleted and Unchanged means the item was already gone.
ItemResult deleteOpenItem(const app::Session& session, app::Asker& asker, const QString& stored,
                          const QString& customer) {
    if (!confirmed(asker, msg::OffenenPostenLoeschen))
        return {ItemResult::Cancelled};
    try {
        db::Query q(session.kundeLager(), kStepDelete);
        q.prepare(QStringLiteral("DELETE FROM OPOSTEN") + kKey);
        bindKey(q, stored, customer).exec();
        return {q.rowsAffected() > 0 ? ItemResult::Changed : ItemResult::Unchanged};
    } catch (const db::DbError& e) {
        db::logHandled(e, "open item not deleted");
        return failed(e);
    }
}

// The list.

OpenItemListModel::OpenItemListModel(const db::Connection& lager, QObject* parent)
    : QSqlQueryModel(parent), m_lager(lager) {}

// The visible columns come first, followed by the remaining AUFTRAG columns without duplicates.
// The report statement uses the same text.
QString OpenItemListModel::selectStatement() {
    QStringList columns = openItemColumns();
    for (const QString& c : orderColumns())
        if (!columns.contains(c))
            columns << c;
    return QStringLiteral("SELECT %1 FROM OPOSTEN").arg(columns.join(QStringLiteral(", ")));
}

// Sorting by KUNDENNAME descending gives "KUNDENNAME desc, AUFTRAGSNUMMER desc". Both terms share
// the direction.
QString OpenItemListModel::orderBy() const {
    const QString direction = m_descending ? QStringLiteral(" desc") : QString();
    // Equal values keep one order: by the order number.
    QString terms = m_sortColumn + direction;
    if (m_sortColumn != QLatin1String("AUFTRAGSNUMMER"))
        terms += QStringLiteral(", AUFTRAGSNUMMER") + direction;
    return terms;
}

// The alignment flags and the amount column are rebuilt for each statement; m_amountColumn is -1
// when GESAMTBRUTTO is absent.
void OpenItemListModel::refresh() {
    db::Query q(m_lager, kStepRead);
    q.setForwardOnly(false);
    q.exec(selectStatement() + QStringLiteral(" ORDER BY ") + orderBy());
    setQuery(std::move(q.raw()));
    // What the cells need of their column, found once per statement rather than per cell.
    const QSqlRecord columns = record();
    m_rightAligned.clear();
    for (int i = 0; i < columns.count(); ++i) {
        const QString c = columns.fieldName(i).toUpper();
        m_rightAligned << (c == QLatin1String("GESAMTBRUTTO") || c == QLatin1String("ZAHLBETRAG") ||
                           c == QLatin1String("MAHNSTUFE"));
    }
    m_amountColumn = columns.indexOf(QStringLiteral("GESAMTBRUTTO"));
}

// Names outside openItemColumns throw a Refused DbError and leave the sort unchanged. This keeps
// free text out of the ORDER BY clause.
void OpenItemListModel::sortBy(const QString& column, bool descending) {
    const QString c = column.toUpper();
    // Only a column of the fixed list ever stands in the statement text.
    if (!openItemColumns().contains(c))
        throw db::DbError(kStepRead, settings::message(msgkey::NameNichtErlaubt).arg(column),
                          db::ErrorKind::Refused);
    m_sortColumn = c;
    m_descending = descending;
    refresh();
}

// A hidden column does nothing and returns false. Clicking the sorted column reverses its
// direction, while a new column starts descending.
bool OpenItemListModel::sortByClick(int section) {
    if (!isVisibleColumn(section))
        return false;
    const QString c = record().fieldName(section).toUpper();
    sortBy(c, c == m_sortColumn ? !m_descending : true);
    return true;
}

bool OpenItemListModel::isVisibleColumn(int section) const {
    return openItemColumns().contains(record().fieldName(section).toUpper());
}

// Rows outside the model give an empty text.
QString OpenItemListModel::text(int row, const QString& column) const {
    if (row < 0 || row >= rowCount())
        return {};
    return record(row).value(column).toString();
}

QString OpenItemListModel::stored(int row) const {
    return text(row, QStringLiteral("AUFTRAGSNUMMER"));
}

QString OpenItemListModel::customer(int row) const {
    return text(row, QStringLiteral("KUNDENNUMMER"));
}

// A row matches only when both the order number and the customer number are equal.
int OpenItemListModel::rowOf(const QString& storedNumber, const QString& customerNumber) {
    return db::findRow(*this,
                       [&](int r) { return stored(r) == storedNumber && customer(r) == customerNumber; });
}

// The sorted column's caption gets an arrow for its direction; other sections and roles are left
// to the base model.
QVariant OpenItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString c = record().fieldName(section).toUpper();
        const QString caption = openItemCaption(c);
        if (c != m_sortColumn)
            return caption;
        return (m_descending ? QStringLiteral("▼ ") : QStringLiteral("▲ ")) + caption;
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}

// Alignment comes from the flags cached by refresh, with a bounds check for columns outside them.
// In display, null becomes an empty text, and dates and datetimes show as a German date without a
// time.
QVariant OpenItemListModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole) {
        if (index.column() >= 0 && index.column() < m_rightAligned.size() &&
            m_rightAligned.at(index.column()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    const QVariant v = QSqlQueryModel::data(index, role);
    if (role == Qt::DisplayRole && v.isNull())
        return QString();
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDateTime)
        return app::formatGermanDate(v.toDateTime().date());
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDate)
        return app::formatGermanDate(v.toDate());
    return v;
}

// Fetches every row first, because the model loads rows in batches and rowCount counts only
// fetched rows. It reads the raw value through the base class to skip the display rules. An absent
// amount column, or any amount that does not parse, gives empty totals instead of a partial sum.
ListTotals listTotals(OpenItemListModel& list) {
    while (list.canFetchMore())
        list.fetchMore();
    ListTotals t;
    const int column = list.amountColumn();
    if (column < 0)
        return {};
    for (int r = 0; r < list.rowCount(); ++r) {
        const std::optional<app::Decimal> amount =
            app::Decimal::parseStored(list.QSqlQueryModel::data(list.index(r, column)).toString());
        if (!amount)
            return {};
        t.sum += *amount;
        ++t.count;
    }
    return t;
}

// The sum is written with all Decimal places, then trailing zeros and a lone comma are removed.
QString statusText(const ListTotals& totals) {
    // The general number format: no fixed decimals ("1234,5", "100").
    QString sum = totals.sum.toText(app::Decimal::Places);
    while (sum.endsWith(QLatin1Char('0')))
        sum.chop(1);
    if (sum.endsWith(QLatin1Char(',')))
        sum.chop(1);
    return QStringLiteral("Offene Posten: %1     Summe Rechnungsbeträge: %2").arg(totals.count).arg(sum);
}

// Indexes 0..3 are the dunning letters for levels 1..4, and 4..6 are the list types.
const QStringList& reportChoices() {
    static const QStringList choices = {
        QStringLiteral("Mahnung / Stufe1"), QStringLiteral("Mahnung / Stufe2"),
        QStringLiteral("Mahnung / Stufe3"), QStringLiteral("Mahnung / Stufe4"),
        QStringLiteral("OP-Liste - Typ1"),  QStringLiteral("OP-Liste - Typ2"),
        QStringLiteral("OP-Liste - Typ3")};
    return choices;
}

bool isDunningLetter(int choice) {
    return choice >= 0 && choice < 4;
}

// An index outside reportChoices fails with an empty message. Index 1 gives title "Mahnung2" and
// project "OPMahn2.lst", and index 5 gives "OPListe2.lst". A dunning letter selects only its own
// item through kKey with P1 and P2, while a list covers all items in `orderBy` order. An item that
// cannot be read is shown through frontend.error and ends the job; a customer read failure only
// leaves the customer variables empty.
PrintResult printOpenItemReport(app::Session& session, reports::ReportFrontend& frontend, int choice,
                                const QString& stored, const QString& customer, const QString& orderBy,
                                reports::Target target, const QString& pdfPath, const QDate& today) {
    PrintResult result;
    if (choice < 0 || choice >= reportChoices().size()) {
        result.job = reports::Outcome::failure(reports::Result::Error, QString());
        return result;
    }
    const bool dunning = isDunningLetter(choice);
    reports::PrintJobSpec job;
    job.title = dunning ? QStringLiteral("Mahnung%1").arg(choice + 1) : QStringLiteral("OP-Liste");
    job.project = dunning ? QStringLiteral("OPMahn%1.lst").arg(choice + 1)
                          : QStringLiteral("OPListe%1.lst").arg(choice - 3);
    job.data.connection = 2; // the customer module's warehouse connection
    job.data.statement = OpenItemListModel::selectStatement();
    if (dunning) {
        // A dunning letter is the letter of one item: its own row and nothing else.
        job.data.statement += kKey;
        job.data.params = {qMakePair(QStringLiteral("P1"), QVariant(stored)),
                           qMakePair(QStringLiteral("P2"), QVariant(customer))};
    } else {
        job.data.sort = orderBy;
    }
    job.target = target;
    job.extras.pdfPath = pdfPath;
    try {
        job.extras.variables =
            customerVariables(session, customer) + itemVariables(session, stored, customer);
    } catch (const db::DbError& e) {
        db::logHandled(e, "open item not read for its report");
        frontend.error(e.message());
        result.job = reports::Outcome::failure(reports::Result::Error, e.message());
        return result;
    }
    const std::unique_ptr<reports::ReportControl> control = reports::customerReportControl(session, frontend);
    result.job = control->run(job);
    // After the run, a dunning letter raises the item to the letter's level with `today` as its
    // date. Because raising never lowers, printing the same letter again leaves the level as it
    // is.
    if (dunning)
        result.raised = raiseDunningLevel(session, stored, customer, choice + 1, today);
    return result;
}

} // namespace tolvex::sales
