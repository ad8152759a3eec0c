/*
 * Reads, checks and writes customer rows of the Kunden table, whose column names and kinds come
 * from the built-in schema. fieldType(), parseInput(), formatValue() and nullOf() convert between
 * German input text, typed values and typed nulls per column. CustomerRecord holds normalised
 * values by upper-case column name plus the set of edited columns. CustomerStore::save() first
 * runs check(), which tests text length and Latin-1 fit, draws a number from the AKSystem counter
 * when none is given and refuses a number that already exists. It then inserts or updates in a
 * retried transaction and afterwards advances the counter and the group list; remove() asks before
 * deleting.
 */
#include "customers.h"

#include "app/numbers.h"
#include "app/session.h"
#include "db/log.h"
#include "db/query.h"
#include "db/schema.h"
#include "settings/messages.h"

#include <QDateTime>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace tolvex::customers {

namespace {

// Step texts that each query and error carries for its part of the work.
const QString kKdnr = QStringLiteral("KDNR");
const QString kStepSave = QStringLiteral("Fehler beim Speichern des Kunden");
const QString kStepRead = QStringLiteral("Fehler beim Lesen des Kunden");
const QString kStepCounter = QStringLiteral("Fehler beim Vergeben der Kundennummer");
const QString kStepDelete = QStringLiteral("Fehler beim Löschen des Kunden");

const db::TableDef& kundenTable() {
    // Looked up once. Every column function below reads the column list, kinds and widths from
    // this table definition.
    static const db::TableDef* t =
        db::Schema::builtIn().table(db::DatabaseKind::Kunden, QStringLiteral("Kunden"));
    Q_ASSERT(t);
    return *t;
}

QString customerText(int number) {
    // Customer messages are looked up by number in the program's language.
    return settings::MessageCatalogue::builtIn().lookupCustomer(settings::kProgramLanguage, number);
}

SaveResult refused(const QString& message, const QString& column) {
    SaveResult r;
    r.outcome = SaveResult::Refused;
    r.message = message;
    r.column = column;
    return r;
}

SaveResult failed(const db::DbError& e) {
    SaveResult r;
    r.outcome = SaveResult::Failed;
    // The user message is the general database error text followed by the database's own text; the
    // technical detail is kept apart.
    r.message = settings::message(msgkey::Datenbankfehler) + e.databaseText();
    r.detail = e.detail();
    return r;
}

// The value as a record keeps it: dates without time, numbers as double or int.
QVariant normalise(const QString& column, const QVariant& v) {
    // Invalid and null values both become one empty QVariant, so isNull() tests in set(), copyOf()
    // and save() see them alike.
    if (!v.isValid() || v.isNull())
        return {};
    switch (fieldType(column)) {
    case FieldType::Date:
        // A date-time is cut to its date, so a record compares and saves plain dates.
        return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().date()) : QVariant(v.toDate());
    case FieldType::Number:
        return v.toDouble();
    case FieldType::Integer:
        return v.toInt();
    case FieldType::Text:
    case FieldType::Memo:
        return v.toString();
    }
    return v;
}

} // namespace

const QStringList& customerColumns() {
    // Upper-cased names in schema order. check() sorts by this order and save() writes columns in
    // it.
    static const QStringList columns = [] {
        QStringList l;
        for (const db::ColumnDef& c : kundenTable().columns)
            l << c.name.toUpper();
        return l;
    }();
    return columns;
}

bool isCustomerColumn(const QString& column) {
    return customerColumns().contains(column.toUpper());
}

FieldType fieldType(const QString& column) {
    // A column missing from the schema counts as Text.
    const db::ColumnDef* def = kundenTable().column(column.toUpper());
    switch (def ? def->kind() : db::ColumnDef::Kind::Text) {
    case db::ColumnDef::Kind::LongText:
        return FieldType::Memo;
    case db::ColumnDef::Kind::Number:
        return FieldType::Number;
    case db::ColumnDef::Kind::Integer:
        return FieldType::Integer;
    case db::ColumnDef::Kind::Date:
        return FieldType::Date;
    case db::ColumnDef::Kind::Text:
        break;
    }
    return FieldType::Text;
}

int fieldWidth(const QString& column) {
    const db::ColumnDef* def = kundenTable().column(column.toUpper());
    // Only columns of schema type "text" report a width. 0 means check() does no length test.
    return def && def->type == QLatin1String("text") ? def->width : 0;
}

QString columnCaption(const QString& column) {
    static const QHash<QString, QString> captions = {
        {QStringLiteral("KDNR"), QStringLiteral("Kundennummer")},
        {QStringLiteral("STEUERINKL"), QStringLiteral("Steuer")},
        {QStringLiteral("ZAHLUNGIN"), QStringLiteral("Zahlungsziel")},
        {QStringLiteral("BLZ"), QStringLiteral("IBAN")},
        {QStringLiteral("BANKKTONR"), QStringLiteral("Kontonr")},
        {QStringLiteral("LETZTERKONTAKT"), QStringLiteral("Letzter Kontakt")},
        {QStringLiteral("VORLAGEAM"), QStringLiteral("Wiedervorlage")},
        {QStringLiteral("SEIT"), QStringLiteral("Kd. angelegt am")},
        {QStringLiteral("GEAENDERTAM"), QStringLiteral("Kd. geändert am")},
        {QStringLiteral("EMAIL"), QStringLiteral("EMail")},
        {QStringLiteral("USTIDNR"), QStringLiteral("UstIdNr")},
        {QStringLiteral("BIC"), QStringLiteral("BIC")},
    };
    const QString c = column.toUpper();
    if (captions.contains(c))
        return captions.value(c);
    // The others are the column name with a capital first letter: "Name2", "Freifeld3", "Bemerkung1".
    QString s = c.toLower();
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

const QStringList& copiedColumns() {
    static const QStringList columns = [] {
        // The columns copyOf() takes over: 21 fixed ones, FREIFELD1 to FREIFELD10, then six terms
        // fields. KDNR, SEIT and GEAENDERTAM are not among them, so a copy gets its own number and
        // dates.
        QStringList l = {
            QStringLiteral("NAME"),      QStringLiteral("NAME2"),    QStringLiteral("NAME3"),
            QStringLiteral("VORNAME"),   QStringLiteral("STRASSE"),  QStringLiteral("LAND"),
            QStringLiteral("PLZ"),       QStringLiteral("ORT"),      QStringLiteral("GRUPPE"),
            QStringLiteral("TELEFON1"),  QStringLiteral("TELEFON2"), QStringLiteral("MOBIL"),
            QStringLiteral("FAX"),       QStringLiteral("EMAIL"),    QStringLiteral("INTERNET"),
            QStringLiteral("ANREDE"),    QStringLiteral("BANK"),     QStringLiteral("BLZ"),
            QStringLiteral("BANKKTONR"), QStringLiteral("USTIDNR"),  QStringLiteral("LETZTERKONTAKT")};
        for (int i = 1; i <= 10; ++i)
            l << QStringLiteral("FREIFELD%1").arg(i);
        l << QStringLiteral("BIC") << QStringLiteral("RABATT") << QStringLiteral("ZAHLUNGIN")
          << QStringLiteral("SKONTO") << QStringLiteral("SKONTOTAGE") << QStringLiteral("STEUERINKL");
        return l;
    }();
    return columns;
}

std::optional<QVariant> parseInput(const QString& column, const QString& text) {
    // Returns std::nullopt when the text cannot be converted and a null QVariant for empty input;
    // filterExact() treats both as unconvertible.
    const QString t = text.trimmed();
    const FieldType type = fieldType(column);
    if (type == FieldType::Text || type == FieldType::Memo)
        return text.isEmpty() ? QVariant() : QVariant(text);
    if (t.isEmpty())
        return QVariant();
    switch (type) {
    case FieldType::Number:
        if (const auto v = app::parseGermanNumber(t))
            return QVariant(*v);
        return std::nullopt;
    case FieldType::Integer: {
        const auto v = app::parseGermanNumber(t);
        // Only whole numbers from -32767 to 32767 pass: 12 gives int 12, 12.5 and 40000 give
        // std::nullopt.
        if (!v || std::floor(*v) != *v || std::fabs(*v) > 32767)
            return std::nullopt;
        return QVariant(int(*v));
    }
    case FieldType::Date: {
        const QDate d = app::parseGermanDate(t);
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    default:
        break;
    }
    return std::nullopt;
}

QString formatValue(const QString& column, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (fieldType(column)) {
    case FieldType::Number:
        return app::formatGermanNumber(value.toDouble());
    case FieldType::Integer:
        return QString::number(value.toInt());
    case FieldType::Date:
        return app::formatGermanDate(value.typeId() == QMetaType::QDateTime ? value.toDateTime().date()
                                                                            : value.toDate());
    default:
        return value.toString();
    }
}

QVariant nullOf(const QString& column) {
    // A null of the column's own type, so that a bound NULL carries the type the database expects.
    switch (fieldType(column)) {
    case FieldType::Number:
        return QVariant(QMetaType(QMetaType::Double));
    case FieldType::Integer:
        return QVariant(QMetaType(QMetaType::Int));
    case FieldType::Date:
        return QVariant(QMetaType(QMetaType::QDate));
    default:
        return QVariant(QMetaType(QMetaType::QString));
    }
}

bool customerExists(const db::Connection& kunden, const QString& number) {
    // Count query: true only when a row comes back and its count is above 0. Query errors go to
    // the caller; check() catches them.
    db::Query q(kunden, kStepRead);
    q.prepare(QStringLiteral("SELECT Count(Kdnr) AS Anzahl FROM Kunden WHERE :P1 = Kdnr"))
        .bind(QStringLiteral("P1"), number)
        .exec();
    return q.next() && q.value(0).toInt() > 0;
}

QString CustomerRecord::text(const QString& column) const {
    return formatValue(column.toUpper(), value(column));
}

bool CustomerRecord::set(const QString& column, const QVariant& value) {
    const QString c = column.toUpper();
    // Unknown columns are refused. KDNR can be set only on a record that create() made, so a
    // loaded customer keeps its number.
    if (!isCustomerColumn(c) || (c == kKdnr && !m_new))
        return false;
    m_values.insert(c, normalise(c, value));
    // Marked edited even when the value is unchanged; save() writes every edited column of an
    // existing record.
    m_edited.insert(c);
    return true;
}

std::optional<CustomerRecord> CustomerStore::load(const QString& number) const {
    db::Query q(m_kunden, kStepRead);
    q.prepare(QStringLiteral("SELECT * FROM Kunden WHERE :P1 = KDNR"))
        .bind(QStringLiteral("P1"), number)
        .exec();
    // No row for the number gives std::nullopt rather than an empty record.
    if (!q.next())
        return std::nullopt;
    CustomerRecord r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QString c = rec.fieldName(i).toUpper();
        // Only columns the schema knows are kept, under upper-case names and normalised.
        if (isCustomerColumn(c))
            r.m_values.insert(c, normalise(c, q.value(i)));
    }
    return r;
}

CustomerRecord CustomerStore::create(const QDate& today) {
    CustomerRecord r;
    r.m_new = true;
    // Defaults are inserted directly, not through set(), so they are not marked edited. That does
    // not matter for a new record, because save() inserts every non-null value.
    r.m_values.insert(QStringLiteral("SEIT"), today);
    r.m_values.insert(QStringLiteral("ZAHLUNGIN"), 0);
    r.m_values.insert(QStringLiteral("SKONTO"), 0.0);
    r.m_values.insert(QStringLiteral("SKONTOTAGE"), 0);
    r.m_values.insert(QStringLiteral("RABATT"), 0.0);
    r.m_values.insert(QStringLiteral("STEUERINKL"), QStringLiteral("Z"));
    return r;
}

CustomerRecord CustomerStore::copyOf(const CustomerRecord& source, const QDate& today) {
    CustomerRecord r = create(today);
    // Goes through set(), so copied values are normalised and marked edited. A null source value
    // is skipped, so the defaults of create() stay.
    for (const QString& c : copiedColumns()) {
        // Taken over as the source shows them: an empty value stays empty.
        const QVariant v = source.value(c);
        if (!v.isNull())
            r.set(c, v);
    }
    return r;
}

std::optional<qint64> CustomerStore::lastNumber() const {
    db::Query q(m_kunden, kStepCounter);
    q.exec(QStringLiteral("SELECT LETZTE_KDNUMMER FROM AKSystem"));
    // std::nullopt when AKSystem has no row or the counter is null, not numeric or fractional; a
    // stored 1041.0 gives 1041. Query errors go to the caller.
    if (!q.next())
        return std::nullopt;
    const QVariant v = q.value(0);
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || std::floor(d) != d)
        return std::nullopt;
    return qint64(d);
}

SaveResult CustomerStore::check(CustomerRecord& record) const {
    // Texts the database could not hold are refused before anything is looked up or drawn.
    QStringList toCheck = record.m_values.keys();
    // The keys are sorted by schema position, so a refusal names the first failing column in table
    // order.
    std::sort(toCheck.begin(), toCheck.end(), [](const QString& a, const QString& b) {
        return customerColumns().indexOf(a) < customerColumns().indexOf(b);
    });
    for (const QString& c : toCheck) {
        const FieldType type = fieldType(c);
        if (type != FieldType::Text && type != FieldType::Memo)
            continue;
        const QString v = record.value(c).toString();
        if (!db::fitsLatin1(v))
            return refused(settings::message(msgkey::TextNichtLatin1).arg(v), c);
        const int width = fieldWidth(c);
        // With width 30, a 31-character text is refused with the text and 30 in the message.
        if (width > 0 && v.size() > width)
            return refused(settings::message(msgkey::TextZuLang).arg(v).arg(width), c);
    }
    try {
        // 1. Without a number the next one is drawn from the counter.
        if (record.number().trimmed().isEmpty()) {
            const std::optional<qint64> last = lastNumber();
            if (!last)
                return refused(customerText(msg::kunde::KeineKundennummerVergeben), kKdnr);
            // With a counter of 1041 the record gets "1042" and is marked edited. The counter
            // itself moves only in advanceCounter() after a successful save.
            record.m_values.insert(kKdnr, QString::number(*last + 1));
            record.m_edited.insert(kKdnr);
        }
        // 2. A new number must not exist yet.
        if (record.m_new && customerExists(m_kunden, record.number()))
            return refused(customerText(msg::kunde::KundennummerVorhanden), kKdnr);
    } catch (const db::DbError& e) {
        // A database error while drawing or testing the number is reported on the KDNR column.
        SaveResult r = failed(e);
        r.column = kKdnr;
        return r;
    }
    return {};
}

SaveResult CustomerStore::save(CustomerRecord& record, const QDate& today) const {
    // Remembered so that a number drawn by check() can be taken back on failure, leaving the
    // number field empty for a fresh draw next time.
    const bool hadNumber = !record.number().trimmed().isEmpty();
    SaveResult checked = check(record);
    if (!checked.ok()) {
        if (!hadNumber)
            record.m_values.remove(kKdnr); // the row stays as the user left it
        return checked;
    }
    const QString number = record.number();
    // Set before the write; it stays in the record even if the save fails.
    record.m_values.insert(QStringLiteral("GEAENDERTAM"), today);
    try {
        // Each attempt builds its column list, statement and transaction afresh inside the lambda.
        db::withRetry([&] {
            db::Transaction t(m_kunden, kStepSave);
            db::Query q(m_kunden, kStepSave);
            QStringList columns;
            QVariantList values;
            if (record.m_new) {
                // Insert: every non-null column in table order, bound as :P1, :P2, ….
                for (const QString& c : customerColumns()) {
                    if (!record.value(c).isNull()) {
                        columns << c;
                        values << record.value(c);
                    }
                }
                QStringList params;
                for (int i = 0; i < columns.size(); ++i)
                    params << QStringLiteral(":P%1").arg(i + 1);
                q.prepare(QStringLiteral("INSERT INTO Kunden (") + columns.join(QStringLiteral(", ")) +
                          QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) +
                          QLatin1Char(')'));
            } else {
                QStringList sets;
                for (const QString& c : customerColumns()) {
                    // Update: only edited columns plus GEAENDERTAM, in table order; KDNR is never
                    // in SET. With only NAME edited the statement holds NAME and GEAENDERTAM as
                    // :P1 and :P2, in table order, and "WHERE KDNR = :P3".
                    if (c == kKdnr || (!record.m_edited.contains(c) && c != QLatin1String("GEAENDERTAM")))
                        continue;
                    columns << c;
                    values << record.value(c);
                    sets << QStringLiteral("%1 = :P%2").arg(c).arg(values.size());
                }
                columns << kKdnr;
                values << number;
                q.prepare(QStringLiteral("UPDATE Kunden SET ") + sets.join(QStringLiteral(", ")) +
                          QStringLiteral(" WHERE KDNR = :P%1").arg(values.size()));
            }
            for (int i = 0; i < values.size(); ++i) {
                const QVariant& v = values.at(i);
                // A null value is bound as the typed null of its column from nullOf().
                q.bind(QStringLiteral("P%1").arg(i + 1), v.isNull() ? nullOf(columns.at(i)) : v);
            }
            q.exec();
            // An update is checked with expectOneRow(); an insert is not.
            if (!record.m_new)
                q.expectOneRow();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        if (!hadNumber)
            record.m_values.remove(kKdnr);
        // Another workstation saved the same number a moment earlier.
        if (record.m_new && e.kind() == db::ErrorKind::UniqueViolation)
            return refused(customerText(msg::kunde::KundennummerVorhanden), kKdnr);
        return failed(e);
    }
    // These run only after the commit; their own failures are logged and do not undo the saved
    // customer.
    advanceCounter(number);
    extendGroups(record.value(QStringLiteral("GRUPPE")).toString());
    record.m_new = false;
    record.m_edited.clear();
    return {};
}

void CustomerStore::advanceCounter(const QString& number) const {
    // The counter follows a number that is the next one; any other number leaves it alone.
    try {
        const std::optional<qint64> last = lastNumber();
        // Only a number that is exactly the next one moves the counter. With 1041 stored, saving
        // "1042" sets it to 1042; saving "2000" leaves 1041.
        if (!last || number != QString::number(*last + 1))
            return;
        db::withRetry([&] {
            db::Transaction t(m_kunden, kStepCounter);
            db::Query q(m_kunden, kStepCounter);
            q.prepare(
                QStringLiteral("UPDATE AKSystem SET LETZTE_KDNUMMER = :P1 WHERE LETZTE_KDNUMMER = :P2"));
            q.bind(QStringLiteral("P1"), double(*last + 1)).bind(QStringLiteral("P2"), double(*last)).exec();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        // The customer is saved; the next save reads the counter fresh and refuses a taken number.
        db::logHandled(e, "customer number counter not advanced");
    }
}

void CustomerStore::extendGroups(const QString& group) const {
    // An empty group is not added to N_GRUPPEN.
    if (group.isEmpty())
        return;
    try {
        db::withRetry([&] {
            db::Transaction t(m_kunden, kStepSave);
            db::Query count(m_kunden, kStepSave);
            count.prepare(QStringLiteral("SELECT COUNT(*) FROM N_GRUPPEN WHERE GRUPPE = :P1"));
            // The count and the insert share one transaction; the group is added only when no row
            // has it.
            if (count.bind(QStringLiteral("P1"), group).exec().scalar(0).toInt() == 0) {
                db::Query insert(m_kunden, kStepSave);
                insert.prepare(QStringLiteral("INSERT INTO N_GRUPPEN (GRUPPE) VALUES (:P1)"));
                insert.bind(QStringLiteral("P1"), group).exec();
            }
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        // another workstation added it at the same moment
        db::logHandled(e, "customer group not added");
    }
}

QStringList CustomerStore::groups() const {
    QStringList list;
    try {
        db::Query q(m_kunden, kStepRead);
        q.exec(QStringLiteral("SELECT GRUPPE FROM N_GRUPPEN ORDER BY GRUPPE"));
        // On a read error the rows read so far are returned, possibly none, and the error is
        // logged.
        while (q.next())
            list << q.value(0).toString();
    } catch (const db::DbError& e) {
        db::logHandled(e, "customer groups not read");
    }
    return list;
}

DeleteResult CustomerStore::remove(const QString& number, app::Asker& asker) const {
    DeleteResult result;
    const QString question = customerText(msg::kunde::KundeLoeschen);
    const app::Answer answer = asker.ask(app::Question{question, {}});
    // No answer is not taken as "No": it throws QuestionUnanswered.
    if (answer == app::Answer::Unanswered)
        throw app::QuestionUnanswered{question};
    if (answer == app::Answer::No) {
        result.outcome = DeleteResult::Cancelled;
        return result;
    }
    try {
        // Only the customer row: orders, open items and journal references stay.
        db::Query del(m_kunden, kStepDelete);
        del.prepare(QStringLiteral("DELETE FROM Kunden WHERE KDNR = :P1"));
        del.bind(QStringLiteral("P1"), number).exec();
        // Any count other than 1 is reported as a customer that does not exist.
        if (del.rowsAffected() != 1) {
            result.outcome = DeleteResult::Failed;
            result.message = settings::message(msgkey::KundeNichtVorhanden).arg(number);
        }
    } catch (const db::DbError& e) {
        result.outcome = DeleteResult::Failed;
        result.message = settings::message(msgkey::Datenbankfehler) + e.databaseText();
        result.detail = e.detail();
    }
    return result;
}

bool mayEditCustomers(const app::Session& session) {
    return session.customerRights().changeCustomers;
}

QString editRefusal() {
    return settings::message(msgkey::KundeKeinRecht);
}

QHash<QString, QString> freeFieldCaptions(const db::Connection& kunden) {
    QHash<QString, QString> captions;
    try {
        const app::SettingsRow row = app::SettingsRow::load(kunden, QStringLiteral("AKSystem"));
        for (int i = 1; i <= 10; ++i) {
            // NAME_FREIFELD1 to NAME_FREIFELD10 of AKSystem. Empty names are skipped, so those
            // columns keep the caption from columnCaption().
            const QString name = row.text(QStringLiteral("NAME_FREIFELD%1").arg(i));
            if (!name.isEmpty())
                captions.insert(QStringLiteral("FREIFELD%1").arg(i), name);
        }
    } catch (const db::DbError& e) {
        // A failed read leaves the captions found so far, possibly none, and is logged.
        db::logHandled(e, "customer settings not read");
    }
    return captions;
}

} // namespace tolvex::customers
