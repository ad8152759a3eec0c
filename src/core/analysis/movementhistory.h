#pragma once

#include "analysis/lazyquerymodel.h"
#include "app/session.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tolvex::analysis {

// =============================================================================================
// Movement history: the three journals (receipts, issues, transfers), each joined with its
// article, for all articles or one, with a time filter and one of fifteen sort orders.
//
// The sort is part of the statement (ORDER BY, all keys descending, so the newest movement
// comes first within equal keys), so that the database reads the rows in order through an
// index and the grids show the first rows at once, also with millions of journal rows. Year and
// month filters are date ranges (">= first day AND < first day after"), which the date indexes
// serve.
// =============================================================================================

enum class Journal { Eingang, Ausgang, Umbuch };
inline constexpr std::array<Journal, 3> kJournals = {Journal::Eingang, Journal::Ausgang, Journal::Umbuch};

// "Welche(n) Artikel zeigen .."
enum class Scope { Alle, AktuellerArtikel, AndererArtikel };
// "Zeit-Filter .."
enum class TimeFilter { Aus, Zeitraum, Jahr, Monat, Tag, Heute };
// "Sortieren nach ..": the position in the list.
enum class SortOrder {
    ArtikelnummerDatum,
    Datum,
    AusgangsLagerort,
    EingangsLagerort,
    Sachbearbeiter,
    Bemerkung1,
    Bemerkung2,
    Bemerkung3,
    Bemerkung4,
    Bemerkung5,
    Bemerkung6,
    Bemerkung7,
    Bemerkung8,
    Bemerkung9,
    Bemerkung10,
};
inline constexpr int kSortOrders = 15;

// The entries of the window's lists, in their order.
QStringList scopeChoices();      // "Alle", "Aktuellen Artikel", "Anderen Artikel"
QStringList timeFilterChoices(); // "Aus", "Zeitraum", "Jahr", "Monat", "Tag", "Heute"
QStringList sortChoices();       // "Artikelnummer, Datum" ... "Bemerkung10"
QStringList monthNames();        // "Januar" ... "Dezember"
// "1990" up to the current year.
QStringList yearChoices(const QDate& today);
inline constexpr int kFirstYear = 1990;

// The window's state; it survives closing and reopening within a program run.
struct HistoryState {
    Scope scope = Scope::AktuellerArtikel;
    TimeFilter filter = TimeFilter::Aus;
    QDate von, bis; // "Tag (von)", "Tag (bis)"
    int jahr = 0;   // 0: no year chosen
    int monat = 1;  // 1 = "Januar"
    SortOrder sort = SortOrder::ArtikelnummerDatum;
    int report = 0; // position in reportChoices()
    std::array<bool, 3> shown = {true, true, true};

    // At creation: current article, no filter, sort "Artikelnummer, Datum", report
    // "Wareneingänge", all grids, both days today, this month and this year.
    static HistoryState initial(const QDate& today);
    // "Tag (bis)" before "Tag (von)" is moved to "Tag (von)".
    void normalise();
    bool operator==(const HistoryState&) const = default;
};

struct Statement {
    QString sql;
    Params params;
};

QString tableOf(Journal journal);      // "Eingang", "Ausgang", "Umbuch"
QString dateColumnOf(Journal journal); // "LIEFERDATUM" / "UMBUCHDATUM"

// The sort keys of a choice for a journal, as the reports take them
// ("LIEFERDATUM Desc,UHRZEIT Desc,ARTIKELNUMMER Desc").
QString sortTerms(Journal journal, SortOrder sort);

// The statement of one grid. `artikelnummer` a null text: all articles; otherwise that article's
// movements only (parameter :Artikelnummer; an empty text finds nothing). `sortColumns` replaces the choice's
// keys by a fixed list of journal columns (the grouped reports), each sorted descending.
// `dialect` of the connection that runs it: MariaDB is told to read the journal first (it would
// otherwise read the article table first and sort the whole journal for the first screen).
Statement historyStatement(Journal journal, const QString& artikelnummer, const HistoryState& state,
                           const QDate& today, const QStringList& sortColumns, db::Dialect dialect);

// ---------------------------------------------------------------------------------------------
// The movements at one storage location (page "Warenbewegungen" of the storage-locations window):
// the receipts and issues booked at it, the transfers into it and out of it, of all articles.

enum class LocationMovements { Eingang, Ausgang, UmbuchungEingang, UmbuchungAusgang };
// "Wareneingänge", "Warenausgänge", "Warenumbuchungen (Eingang)", "Warenumbuchungen (Ausgang)".
QStringList locationMovementChoices();
Journal journalOf(LocationMovements kind);
// The kind's journal rows at the location, joined with their articles; ordered by article and
// then newest first, as the location indexes of the journals read them.
Statement locationMovementStatement(LocationMovements kind, int lager, const QString& lagerort,
                                    db::Dialect dialect);

// Grid captions of the columns (journal columns from the settings' remark and number captions,
// article columns as in the article list).
QHash<QString, QString> captionsOf(Journal journal, const app::SettingsRow& settings);
// Whether a grid shows the column: the journal's columns but ID; the article number and the
// three descriptions only for the scope "Alle".
bool columnShown(Journal journal, const QString& column, Scope scope);

// The three grids' data: one lazily read model per journal.
class MovementHistory : public QObject {
    Q_OBJECT
public:
    explicit MovementHistory(const app::Session& session, QObject* parent = nullptr);

    LazyQueryModel* model(Journal journal) const { return m_models.at(int(journal)); }
    // Runs the three statements for the state; `currentArticle` is the article selected in the
    // main window (ignored for the scope "Alle"). A failing statement leaves its grid empty.
    void apply(const HistoryState& state, const QString& currentArticle, const QDate& today);
    // Re-runs the three statements with their values.
    void refresh();
    // Empties the grids and closes their cursors.
    void close();
    // The article the grids are restricted to; empty for all articles.
    const QString& article() const { return m_article; }

private:
    const app::Session& m_session;
    std::array<LazyQueryModel*, 3> m_models{};
    QString m_article;
};

// The article heading of the windows: number ("Artikelnummer"), group ("Artikelgruppe"), the
// three descriptions and the current total stock ("Akt. Lagerbestand"), read fresh.
struct ArticleHeading {
    QString artikelnummer, gruppe, bezeichnung1, bezeichnung2, bezeichnung3;
    double lagerbestand = 0;
};
std::optional<ArticleHeading> readArticleHeading(const db::Connection& lager, const QString& artikelnummer);

// ---------------------------------------------------------------------------------------------
// Printing ("Dr&ucken").

QStringList reportChoices(); // the eight entries of the report choice

// One print of the window: job title, project and its data.
struct HistoryPrint {
    QString druckName; // job title; empty for the multi-table print
    QString project;
    // Single table: the journal whose grid must hold rows, and the data.
    Journal journal = Journal::Eingang;
    Statement data;
    // "Warenbewegungen": the three grids, table ids "WE", "WA", "WU".
    bool multiTable = false;
    QList<QPair<QString, Statement>> tables;
    // Catalogue message shown instead of printing when the grid (all grids) is empty.
    int emptyMessage = 0;
};

// The print of report choice `report` for the window's state; `dialect` of the connection that
// runs its statements.
HistoryPrint historyPrint(int report, const HistoryState& state, const QString& artikelnummer,
                          const QDate& today, db::Dialect dialect);

} // namespace tolvex::analysis
