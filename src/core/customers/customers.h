#pragma once

#include "app/questions.h"
#include "db/connection.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tolvex::app {
class Session;
}

namespace tolvex::customers {

// Kinds of the customer columns as the window reads, binds and shows them.
enum class FieldType { Text, Memo, Integer, Number, Date };

// All columns of Kunden in table order (upper case): the fixed list every column name that
// comes from a user, a file or a choice is checked against.
const QStringList& customerColumns();
bool isCustomerColumn(const QString& column);
FieldType fieldType(const QString& column);
// Width of a text column; 0 for other columns.
int fieldWidth(const QString& column);
// Grid caption of a column ("Kundennummer", "IBAN", "Kd. angelegt am" ...).
QString columnCaption(const QString& column);
// The columns a copy takes over from its source.
const QStringList& copiedColumns();

// Reads a typed value of the column's kind: empty text gives NULL, numbers in the German
// format, dates dd.MM.yyyy. nullopt when the text is no value of that kind.
std::optional<QVariant> parseInput(const QString& column, const QString& text);
// The value as the window shows it (German numbers, dd.MM.yyyy).
QString formatValue(const QString& column, const QVariant& value);
// A NULL of the column's kind, so that every driver binds it.
QVariant nullOf(const QString& column);

// UKundeVorhanden: whether a customer of that number exists. Throws db::DbError.
bool customerExists(const db::Connection& kunden, const QString& number);

// One customer row being shown or edited.
class CustomerRecord {
public:
    bool isNew() const { return m_new; }
    QString number() const { return text(QStringLiteral("KDNR")); }
    QVariant value(const QString& column) const { return m_values.value(column.toUpper()); }
    QString text(const QString& column) const;
    // Sets a column of Kunden; refused (false) for an unknown column and for the number of a
    // saved customer.
    bool set(const QString& column, const QVariant& value);
    const QHash<QString, QVariant>& values() const { return m_values; }
    const QSet<QString>& edited() const { return m_edited; }

private:
    friend class CustomerStore;
    bool m_new = false;
    QHash<QString, QVariant> m_values;
    QSet<QString> m_edited;
};

struct SaveResult {
    enum Outcome { Saved, Refused, Failed } outcome = Saved;
    QString message;
    QString column; // the field that gets the focus after a refusal
    QString detail; // the database's failure behind "Details"
    bool ok() const { return outcome == Saved; }
};

struct DeleteResult {
    enum Outcome { Deleted, Cancelled, Failed } outcome = Deleted;
    QString message;
    QString detail;
};

// Reads, creates, copies, saves and deletes customers on the customer connection. The window
// and the command-line tool share it.
class CustomerStore {
public:
    explicit CustomerStore(const db::Connection& kunden) : m_kunden(kunden) {}

    // UKundeLesen: the customer with all columns; nullopt when there is none. Throws DbError.
    std::optional<CustomerRecord> load(const QString& number) const;
    // A new customer with its defaults: customer since today, payment term, cash discount and
    // its days and the discount 0, VAT added ("Z").
    static CustomerRecord create(const QDate& today = QDate::currentDate());
    // A new customer carrying the copied columns of `source`; no number, dates, remarks or memo.
    static CustomerRecord copyOf(const CustomerRecord& source, const QDate& today = QDate::currentDate());

    // LETZTE_KDNUMMER read fresh; nullopt when it is empty or no whole number. Throws DbError.
    std::optional<qint64> lastNumber() const;

    // The save checks in their order, then the save. Without a number the next one is drawn
    // from LETZTE_KDNUMMER (refused with the start-number warning when that is empty); a new
    // number that exists is refused. After the save the counter follows a number that is
    // counter + 1, and a new group joins N_GRUPPEN; failures of these are only logged.
    SaveResult save(CustomerRecord& record, const QDate& today = QDate::currentDate()) const;

    // Asks "Möchten Sie diesen Kunden wirklich löschen" and deletes the customer's row only.
    // Throws app::QuestionUnanswered when the question stays unanswered.
    DeleteResult remove(const QString& number, app::Asker& asker) const;

    // The customer groups, sorted; empty when they cannot be read.
    QStringList groups() const;

private:
    SaveResult check(CustomerRecord& record) const;
    void advanceCounter(const QString& number) const;
    void extendGroups(const QString& group) const;

    const db::Connection& m_kunden;
};

// The workstation's right to edit customers (AKSYSTEMPRV.R1 = "J") as read when the customer
// module opened; false when it could not be read.
bool mayEditCustomers(const app::Session& session);
// "Sie haben nicht das Recht, die Kunden-Stammdaten zu ändern".
QString editRefusal();

// Captions of the free fields from AKSystem (NAME_FREIFELD1 ... 10): column -> caption, only the
// ones that are set.
QHash<QString, QString> freeFieldCaptions(const db::Connection& kunden);

} // namespace tolvex::customers
