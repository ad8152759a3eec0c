#pragma once

#include "app/questions.h"
#include "app/session.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tolvex::articles {

// Column types of Stammdaten as the article page reads and shows them.
enum class FieldType { Text, LongText, Number, Price, Integer, Date };

FieldType fieldType(const QString& column);
// Width of a text column of Stammdaten; 0 for other columns.
int fieldWidth(const QString& column);
// All columns of Stammdaten, in table order (upper case).
const QStringList& articleColumns();
// Columns the user edits on the article page. The article number is edited only while a new
// article is being entered; stock, movement dates, change stamps and the supplier fields
// belong to the bookings and the supplier pool and are never written by a save.
const QStringList& editableColumns();
bool isEditableColumn(const QString& column);
// The eighteen columns a copy takes over from its source.
const QStringList& copiedColumns();

// Caption of a column on the article page; descriptions and free fields take the captions of
// the settings when those are set.
QString fieldCaption(const app::SettingsRow& settings, const QString& column);

// Reads a value typed into a field of the article page. Empty text gives NULL; numbers are
// read in the German format (in price fields the first "." is taken as the decimal comma),
// dates as dd.MM.yyyy. Returns nullopt when the text is not a value of the column's type.
std::optional<QVariant> parseInput(const QString& column, const QString& text);
// The value as the article page shows it: prices with two decimals, other numbers as short as
// they are, dates dd.MM.yyyy, all in the German format.
QString formatValue(const QString& column, const QVariant& value);

// One article row being shown or edited.
class ArticleRecord {
public:
    bool isNew() const { return m_new; }
    bool isEdited() const { return m_new || !m_edited.isEmpty(); }
    QString number() const { return text(QStringLiteral("ARTIKELNUMMER")); }
    QVariant value(const QString& column) const { return m_values.value(column.toUpper()); }
    QString text(const QString& column) const;
    bool isNull(const QString& column) const;
    // Sets a column as the user changed it. Refused (false) for columns the page does not
    // edit, and for the article number of a saved article.
    bool set(const QString& column, const QVariant& value);
    const QSet<QString>& edited() const { return m_edited; }
    const QHash<QString, QVariant>& values() const { return m_values; }

private:
    friend class ArticleStore;
    bool m_new = false;
    QHash<QString, QVariant> m_values; // upper-case column -> value
    QSet<QString> m_edited;
};

// How a message of an article operation is to be shown.
enum class MessageKind { Information, Warning, Error };

struct SaveResult {
    enum Outcome { Saved, Refused, Failed } outcome = Saved;
    QString message;
    MessageKind kind = MessageKind::Warning;
    QString column; // the field that gets the focus after a refusal
    bool ok() const { return outcome == Saved; }
};

struct DeleteResult {
    enum Outcome { Deleted, Cancelled, Refused, Failed } outcome = Deleted;
    QString message;
    MessageKind kind = MessageKind::Warning;
};

// What UArtikelLesen gives back.
struct ArticleSummary {
    QString number;
    QString bezeichnung1, bezeichnung2, bezeichnung3;
    QString gruppe;
    double lagerbestand = 0;
    double vkEuro = 0;
    double verpackungseinheit = 0;
    QString mengeneinheit;
    double vorgabeWeMenge = 0;
    double vorgabeWaMenge = 0;
};

// Loads, checks, saves, copies and deletes articles. Windows and the command-line tool share it.
class ArticleStore {
public:
    explicit ArticleStore(app::Session& session) : m_session(session) {}

    // The article with all its columns; nullopt when there is none.
    std::optional<ArticleRecord> load(const QString& number) const;
    // A new article with its defaults: created today, stock and limits 0, packing unit 1.
    ArticleRecord create() const;
    // A new article carrying the eighteen copied columns of `source` (empty stays empty).
    ArticleRecord copyOf(const ArticleRecord& source) const;

    // The number offered when the user leaves an empty number field: counter + 1 when the
    // counter holds a whole number, empty otherwise.
    QString proposeNumber() const;

    // The save checks in their order, then the save: a new article is inserted with its values,
    // a changed one updated in the columns the user edited and its change date. A refused save
    // keeps the record as it is (with a number drawn by the save). After a save the counter is
    // advanced when the number was counter + 1, and a new group or unit joins its table.
    SaveResult save(ArticleRecord& record) const;

    // Asks message 26 and deletes the article with its location, supplier pool, journal,
    // template, picture and document rows in one transaction after re-reading its stock under
    // a lock. Throws app::QuestionUnanswered when the question stays unanswered.
    DeleteResult remove(const QString& number, app::Asker& asker) const;

    // EURO_UMRECHNUNGSFAKTOR as it is now in the settings row; nullopt when empty.
    std::optional<double> conversionFactor() const;

    // Choice lists: an empty first entry, then the values of the lookup table, sorted.
    QStringList groups() const;
    QStringList units() const;
    QStringList locationTypes() const;

private:
    SaveResult check(ArticleRecord& record) const;
    void extendLookups(const ArticleRecord& record) const;

    app::Session& m_session;
};

// Leaving a price field: converts the euro price into the second currency or back, with two
// decimals. Nothing happens without a factor, for an empty or a zero source or a zero factor.
// Returns the column that was changed, or an empty text.
QString convertPrice(ArticleRecord& record, const QString& leftColumn, std::optional<double> factor);
// Leaving "Bestellt am" or "Lieferzeit / Tage": the expected delivery date is the order date
// plus the delivery time in days, when both are set. Returns true when it was set.
bool updateDeliveryDate(ArticleRecord& record);

// UArtikelVorhanden: whether an article of that number exists. Throws DbError.
bool articleExists(const db::Connection& lager, const QString& number);
// UArtikelLesen: the article's descriptions, group, price, units and proposals; nullopt unless
// exactly one row is found. Throws DbError.
std::optional<ArticleSummary> readArticle(const db::Connection& lager, const QString& number);

// The columns of the article list that the sort menu offers, with their menu entries.
struct SortColumn {
    QString column;
    QString caption;
};
QList<SortColumn> sortColumns(const app::SettingsRow& settings);

} // namespace tolvex::articles
