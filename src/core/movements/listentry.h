#pragma once

// The entry dialog of the movement lists, without its widgets: the presets of a new line, what
// choosing an article fills in, the serial choice of an issue line, the price rewrite, the checks
// of "OK" in their order, the line taken from the entries and what follows a committed entry
// (remarks remembered, counter advanced). The article choice of the dialog (all its modes) is
// built here as a model, read once per sort choice.

#include "app/questions.h"
#include "app/session.h"
#include "choices.h"
#include "locations/choicelist.h"
#include "movementlist.h"
#include "stock/outcome.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <optional>

namespace tolvex::articles {
class ArticleListModel;
}

namespace tolvex::movements {

// ---------------------------------------------------------------------------------------------
// Article choice

// "Artikel sortieren nach:".
enum class ArticleSort { Artikelnummer, Gruppe, Bezeichnung1, Bezeichnung2, Bezeichnung3 };
// The captions of the sort choice, in the order of ArticleSort.
QStringList articleSortCaptions();

// The main window's article list as the choice "Artikelnummer" takes it over: its statement and
// values, and whether a filter is on (without one the plain table is read).
struct ArticleStatement {
    QString statement;
    QVariantList values;
    bool filtered = false;
};
// The statement of the main window's list; a list opened in one of its sort orders counts as
// unfiltered.
ArticleStatement articleStatementOf(const app::Session& session, const articles::ArticleListModel& list);

// One entry: "1001 / Schraube / M4 /  / Kleinteile [1001]"; the number is carried apart.
struct ArticleEntry {
    QString nummer;
    QString text;
};

// The statement (and its values) that reads the entries of a sort choice: only the five columns
// an entry needs, ordered as the choice says. "Artikelnummer" over a filtered list reads that
// list again, ordered by the fixed term.
struct EntryStatement {
    QString sql;
    QVariantList values;
};
EntryStatement articleEntryStatement(ArticleSort sort, const ArticleStatement& list);

// Reads the entries in one forward pass; `leaveOut` (the finished part of a bill of materials)
// is not offered. Throws db::DbError.
QList<ArticleEntry> readArticleEntries(const db::Connection& lager, ArticleSort sort,
                                       const ArticleStatement& list, const QString& leaveOut = {});

// The entries for a combo box and its completer: display text, the number under NumberRole.
class ArticleChoiceModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NumberRole = Qt::UserRole + 1 };
    explicit ArticleChoiceModel(QObject* parent = nullptr);

    void setEntries(QList<ArticleEntry> entries);
    const QList<ArticleEntry>& entries() const { return m_entries; }
    // Row of an article number, or -1.
    int rowOf(const QString& nummer) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<ArticleEntry> m_entries;
};

// ---------------------------------------------------------------------------------------------
// Lines of the issue and receipt lists

// Presets of a new line.
struct EntryPreset {
    QString vorgang; // "A" issue list, "E" receipt list
    QDate datum;
    QString menge; // "0" with serial and batch numbers on, else "1"
    QString preis; // "0,00"
    bool preisEnabled = true;
    QStringList sachbearbeiter;
    QString nummer;        // counter + 1, empty when the counter is empty
    QString nummerCaption; // "ANr:" / "ENr.:"
    bool serials = false;  // serial and batch numbers on
    QString remarkMode;    // WEWAWU_NACHSCHLAGEFELDER_MODUS: "O", "G" or "N"
    QString remarkTable;   // WA_BEMERKUNGEN / WE_BEMERKUNGEN
};
// `mode` is ListMode::Issue or ListMode::Receipt.
EntryPreset entryPreset(const app::Session& session, ListMode mode);

// An entry of the serial choice of an issue line; the number is carried apart from the text.
struct SerialChoice {
    QString nummer;
    double menge = 0;
    QString text; // number / receipt date / quantity / shelf-life date[number]
};

// What choosing an article fills in.
struct ArticleFill {
    bool found = false; // false: price and descriptions are emptied
    std::array<QString, 3> bezeichnungen;
    QString preis; // issue list: VK_EURO with two decimals
    QString menge; // VORGABE_WA_MENGE / VORGABE_WE_MENGE when greater than 0, else "1"; empty: unread
    SourceList issueLocations;              // issue list
    locations::ChoiceList receiptLocations; // receipt list
    QList<SerialChoice> serials;            // issue list with serial and batch numbers on
};
// Reading failures leave the lists empty (logged); the checks of "OK" judge the rest.
ArticleFill chooseArticle(const app::Session& session, ListMode mode, const QString& artikelnummer);

// The serial choice: an empty first entry, then the article's numbers in stock, oldest first.
QList<SerialChoice> serialChoices(const db::Connection& lager, const QString& artikelnummer);
// "Menge" after choosing a serial entry: the number's stored quantity while it reads 0, else as is.
QString quantityAfterSerialChoice(const QString& menge, const SerialChoice& choice);

// Leaving the price field: the first "." becomes ",", the amount is written with two decimals;
// unreadable text stays as typed.
QString rewritePrice(const QString& text);

// The fields of the dialog as they stand at "OK".
struct EntryInput {
    ListMode mode = ListMode::Issue;
    QString vorgang;
    QDate datum;
    QString artikelnummer;
    QString lagerort; // the chosen entry's text
    QString menge;
    QString preis;
    bool preisEnabled = true;
    QString nummer;
    QString sachbearbeiter;
    std::array<QString, 4> bemerkungen;
    QString serie;                // receipt: as typed; issue: the number of the chosen entry
    std::optional<QDate> haltbar; // receipt: the ticked shelf-life date
};

// The field a refused check focuses.
enum class EntryField {
    None,
    Vorgang,
    Artikel,
    Lagerort,
    Menge,
    Preis,
    Nummer,
    Sachbearbeiter,
    Bemerkung,
    Serie
};

struct EntryRefusal {
    QString message; // empty: "Yes" to the serial question, only the focus moves
    stock::Severity severity = stock::Severity::Warning;
    EntryField focus = EntryField::None;
    int index = -1; // remark 0..3
};

// The checks of "OK" in their order; the serial question goes through `asker` (unanswered throws
// app::QuestionUnanswered). Rewrites the price of the issue list as leaving the field does. Nothing
// when the entry may be taken.
std::optional<EntryRefusal> checkEntry(const app::Session& session, app::Asker& asker, EntryInput& input);

// A component of a bill of materials: an article, a location of the master, a quantity greater
// than 0 (the same messages as a list line).
std::optional<EntryRefusal> checkComponent(const QString& artikelnummer, const QString& lagerort,
                                           const QString& menge);

// The line the entries give, over `base` (the changed line, or an empty one): kind, date,
// article and its descriptions (left as they are when the article cannot be read), location,
// quantity, number, clerk, remarks, serial number, shelf-life date, price (only when enabled).
ListLine takeEntry(const db::Connection& lager, const EntryInput& input, ListLine base = {});

// After "OK": the line is stored (a new one at the highest position + 1), the remarks remembered,
// and the counter set to the number when it still equals `proposal` (the number the dialog
// proposed; a failure to save it is ignored). Returns the stored line. Throws db::DbError when
// the line cannot be stored.
ListLine commitEntry(app::Session& session, const EntryInput& input, const ListLine& base,
                     const QString& proposal);

} // namespace tolvex::movements
