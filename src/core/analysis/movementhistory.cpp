/*
 * Builds the SQL and the captions for the three movement journals and drives one lazy model per
 * journal. historyStatement joins a journal to Stammdaten and restricts it by article and by the
 * period that the time filter of HistoryState yields, ordering by descending keys of the chosen
 * sort; locationMovementStatement does the same for one storage location. MovementHistory owns one
 * LazyQueryModel per journal, set up with captions and a price column, and apply() gives each its
 * statement, while refresh() and close() rerun or empty them. historyPrint chooses statement,
 * project and empty message for a print report by its index.
 */
#include "movementhistory.h"

#include "articles/articlelist.h"
#include "db/dialect.h"
#include "db/names.h"
#include "db/query.h"
#include "db/schema.h"
#include "settings/msgids.h"

#include <QDateTime>

namespace tolvex::analysis {

namespace {

// Periods up to this many days count as short (a month, a day, a short range).
constexpr qint64 kShortPeriodDays = 31;

// Period bounds are bound as midnight timestamps, so comparisons against the date column cover
// whole days.
QVariant timestamp(const QDate& d) {
    return QVariant(QDateTime(d, QTime(0, 0)));
}

// Columns come from the built-in schema of the Lager database; an unknown table yields an empty
// list.
QStringList tableColumns(const QString& table) {
    const db::TableDef* t = db::Schema::builtIn().table(db::DatabaseKind::Lager, table);
    return t ? t->columnNames() : QStringList();
}

const QStringList& descriptionColumns() {
    static const QStringList c = {QStringLiteral("ARTIKELBEZEICHNUNG1"),
                                  QStringLiteral("ARTIKELBEZEICHNUNG2"),
                                  QStringLiteral("ARTIKELBEZEICHNUNG3")};
    return c;
}

// The select list: the journal's columns, then the article's (its descriptions first) but the
// article number, which the journal has, and the memo.
QString selectList(Journal journal) {
    const QString j = tableOf(journal);
    const QStringList own = tableColumns(j);
    QStringList out;
    // Journal columns are qualified with the journal table, because both tables have
    // ARTIKELNUMMER.
    for (const QString& c : own)
        out << j + QLatin1Char('.') + c;
    // Descriptions come first, then the other Stammdaten columns in schema order, each once.
    QStringList article = descriptionColumns();
    for (const QString& c : tableColumns(QStringLiteral("Stammdaten")))
        if (!article.contains(c))
            article << c;
    for (const QString& c : article) {
        // Skipping columns that the journal has, compared case-insensitively, keeps the result
        // free of duplicate names, which matters because the model's columnIndex returns the first
        // match.
        if (own.contains(c, Qt::CaseInsensitive) ||
            c.compare(QLatin1String("MEMO"), Qt::CaseInsensitive) == 0)
            continue;
        out << QStringLiteral("Stammdaten.") + c;
    }
    return out.join(QStringLiteral(", "));
}

// Returns unqualified names; article number, date and time end every order as tie-breakers.
QStringList sortColumnsOf(Journal journal, SortOrder sort) {
    const QString d = dateColumnOf(journal);
    const QString a = QStringLiteral("ARTIKELNUMMER");
    const QString u = QStringLiteral("UHRZEIT");
    const bool transfer = journal == Journal::Umbuch;
    switch (sort) {
    case SortOrder::ArtikelnummerDatum:
        return {a, d, u};
    case SortOrder::Datum:
        return {d, u, a};
    case SortOrder::AusgangsLagerort:
        // Receipts and issues have a single LAGER, LAGERORT pair, so both location orders use it
        // for them.
        if (transfer)
            return {QStringLiteral("AUSGANGSLAGER"), QStringLiteral("AUSGANGSLAGERORT"), a, d, u};
        return {QStringLiteral("LAGER"), QStringLiteral("LAGERORT"), a, d, u};
    case SortOrder::EingangsLagerort:
        if (transfer)
            return {QStringLiteral("EINGANGSLAGER"), QStringLiteral("EINGANGSLAGERORT"), a, d, u};
        return {QStringLiteral("LAGER"), QStringLiteral("LAGERORT"), a, d, u};
    case SortOrder::Sachbearbeiter:
        return {QStringLiteral("SACHBEARBEITER"), a, d, u};
    case SortOrder::Bemerkung1:
        return {QStringLiteral("BEMERKUNG"), a, d, u};
    default:
        break;
    }
    // The remaining orders are Bemerkung2 to Bemerkung10, which follow Bemerkung1 in the enum; the
    // first remark column is named BEMERKUNG without a digit. Example: the order right after
    // Bemerkung1 gives n = 2 and sorts by BEMERKUNG2.
    const int n = int(sort) - int(SortOrder::Bemerkung1) + 1; // 2 ... 10
    return {QStringLiteral("BEMERKUNG") + QString::number(n), a, d, u};
}

// First day and the day after the last day of the filter's period; nullopt: no date condition;
// an empty pair (invalid dates): nothing matches.
std::optional<std::pair<QDate, QDate>> period(const HistoryState& s, const QDate& today) {
    switch (s.filter) {
    case TimeFilter::Aus:
        return std::nullopt;
    case TimeFilter::Zeitraum: {
        // A missing start becomes today, and a missing end or one before the start becomes the
        // start, so the range spans at least one day. Example: von 10.03., bis 05.03. gives the
        // range from 10.03. up to 11.03.
        const QDate von = s.von.isValid() ? s.von : today;
        const QDate bis = s.bis.isValid() && s.bis >= von ? s.bis : von;
        return std::pair{von, bis.addDays(1)};
    }
    case TimeFilter::Jahr:
        // A year of 0, which initial() stores when today is before kFirstYear, yields invalid
        // dates, and historyStatement turns them into a condition no row meets.
        if (s.jahr <= 0)
            return std::pair{QDate(), QDate()};
        return std::pair{QDate(s.jahr, 1, 1), QDate(s.jahr + 1, 1, 1)};
    case TimeFilter::Monat: {
        if (s.jahr <= 0 || s.monat < 1 || s.monat > 12)
            return std::pair{QDate(), QDate()};
        const QDate first(s.jahr, s.monat, 1);
        // addMonths rolls over the year: December 2023 gives the range from 1.12.2023 up to
        // 1.1.2024.
        return std::pair{first, first.addMonths(1)};
    }
    case TimeFilter::Tag: {
        const QDate d = s.von.isValid() ? s.von : today;
        return std::pair{d, d.addDays(1)};
    }
    case TimeFilter::Heute:
        return std::pair{today, today.addDays(1)};
    }
    // Reached only for a value outside the enum.
    return std::nullopt;
}

QString settingsCaption(const app::SettingsRow& settings, const QString& column, const QString& fallback) {
    const QString t = settings.text(column).trimmed();
    return t.isEmpty() ? fallback : t;
}

} // namespace

QStringList scopeChoices() {
    return {QStringLiteral("Alle"), QStringLiteral("Aktuellen Artikel"), QStringLiteral("Anderen Artikel")};
}

QStringList timeFilterChoices() {
    return {QStringLiteral("Aus"),   QStringLiteral("Zeitraum"), QStringLiteral("Jahr"),
            QStringLiteral("Monat"), QStringLiteral("Tag"),      QStringLiteral("Heute")};
}

QStringList sortChoices() {
    QStringList l = {QStringLiteral("Artikelnummer, Datum"), QStringLiteral("Datum"),
                     QStringLiteral("(Ausgangs)Lagerort"), QStringLiteral("(Eingangs)Lagerort"),
                     QStringLiteral("Sachbearbeiter")};
    for (int i = 1; i <= 10; ++i)
        l << QStringLiteral("Bemerkung") + QString::number(i);
    return l;
}

QStringList monthNames() {
    return {QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
            QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
            QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
            QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
}

QStringList yearChoices(const QDate& today) {
    QStringList l;
    // From kFirstYear through the current year; if today is earlier, kFirstYear alone.
    for (int y = kFirstYear; y <= qMax(kFirstYear, today.year()); ++y)
        l << QString::number(y);
    return l;
}

HistoryState HistoryState::initial(const QDate& today) {
    HistoryState s;
    s.von = s.bis = today;
    s.monat = today.month();
    // 0 marks a year before kFirstYear, which period() treats as having no valid year.
    s.jahr = today.year() >= kFirstYear ? today.year() : 0;
    return s;
}

void HistoryState::normalise() {
    // An end before the start is moved up to the start, but only when both dates are set.
    if (von.isValid() && bis.isValid() && bis < von)
        bis = von;
}

QString tableOf(Journal journal) {
    switch (journal) {
    case Journal::Eingang:
        return QLatin1String(db::tbl::Eingang);
    case Journal::Ausgang:
        return QLatin1String(db::tbl::Ausgang);
    case Journal::Umbuch:
        break;
    }
    // Umbuch and any value outside the enum give the transfer table.
    return QLatin1String(db::tbl::Umbuch);
}

QString dateColumnOf(Journal journal) {
    return journal == Journal::Umbuch ? QStringLiteral("UMBUCHDATUM") : QStringLiteral("LIEFERDATUM");
}

QString sortTerms(Journal journal, SortOrder sort) {
    QStringList terms;
    // Terms are unqualified, joined by a bare comma and each sorted descending.
    for (const QString& c : sortColumnsOf(journal, sort))
        terms << c + QStringLiteral(" Desc");
    return terms.join(QLatin1Char(','));
}

Statement historyStatement(Journal journal, const QString& artikelnummer, const HistoryState& state,
                           const QDate& today, const QStringList& sortColumns, db::Dialect dialect) {
    const QString j = tableOf(journal);
    const QString d = j + QLatin1Char('.') + dateColumnOf(journal);
    const std::optional<std::pair<QDate, QDate>> range = period(state, today);
    // Explicit sort columns, as the print reports pass them, override the sort order of the state.
    QStringList keys = sortColumns.isEmpty() ? sortColumnsOf(journal, state.sort) : sortColumns;
    // All articles within a few weeks, sorted by anything but the date: the date index finds the
    // period's rows and they are sorted, rather than an index of the sort read from its end with
    // each row fetched to test its date (most fail it).
    const bool shortPeriod = artikelnummer.isNull() && range && range->first.isValid() &&
                             range->first.daysTo(range->second) <= kShortPeriodDays &&
                             keys.value(0) != dateColumnOf(journal);
    // Example for shortPeriod: all articles in February with sort Sachbearbeiter spans 28 days,
    // which counts as short; the same with sort Datum does not, since the date leads the keys; a
    // whole year never does.
    Statement st;
    // The journal drives the join (an outer join fixes that order on Firebird, whose optimizer would
    // otherwise read the smaller article table first and sort the whole journal); the condition
    // on the article keeps the rows of the inner join.
    st.sql = db::dialect::straightJoinSelect(dialect) + selectList(journal) + QStringLiteral(" FROM ") +
             (shortPeriod ? db::dialect::sortAfterRestriction(dialect, j) : j) +
             QStringLiteral(" LEFT JOIN Stammdaten ON ") + j +
             QStringLiteral(".ARTIKELNUMMER = Stammdaten.ARTIKELNUMMER");
    QStringList where = {QStringLiteral("(Stammdaten.ARTIKELNUMMER IS NOT NULL)")};
    // A null number means all articles, while an empty but non-null one, as apply() passes when
    // there is no current article, still restricts the rows to that empty number.
    if (!artikelnummer.isNull()) {
        where << QStringLiteral("(") + j + QStringLiteral(".ARTIKELNUMMER = :Artikelnummer)");
        st.params << qMakePair(QStringLiteral("Artikelnummer"), QVariant(artikelnummer));
    }
    if (const auto& p = range) {
        // Invalid dates keep the statement valid but empty, so the model still gets its columns.
        if (!p->first.isValid()) {
            where << QStringLiteral("(1 = 0)");
        } else {
            where << QStringLiteral("(") + d + QStringLiteral(" >= :P1) AND (") + d +
                         QStringLiteral(" < :P2)");
            st.params << qMakePair(QStringLiteral("P1"), timestamp(p->first))
                      << qMakePair(QStringLiteral("P2"), timestamp(p->second));
        }
    }
    st.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));

    // One article: its number leads the keys (it is the same in every row), so that the article
    // index serves the restriction and, for the date orders, the order too.
    if (!artikelnummer.isNull())
        keys.prepend(QStringLiteral("ARTIKELNUMMER"));
    QStringList terms;
    QStringList seen;
    // Duplicates are dropped, keeping the first position. Example: one article with sort
    // ArtikelnummerDatum gives ARTIKELNUMMER, ARTIKELNUMMER, LIEFERDATUM, UHRZEIT, and the second
    // ARTIKELNUMMER is skipped. Terms are qualified, since ARTIKELNUMMER exists in both joined
    // tables.
    for (const QString& k : keys) {
        if (seen.contains(k))
            continue;
        seen << k;
        terms << j + QLatin1Char('.') + k + QStringLiteral(" DESC");
    }
    st.sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    return st;
}

QStringList locationMovementChoices() {
    return {QStringLiteral("Wareneingänge"), QStringLiteral("Warenausgänge"),
            QStringLiteral("Warenumbuchungen (Eingang)"), QStringLiteral("Warenumbuchungen (Ausgang)")};
}

// Both transfer kinds, and any value outside the enum, read the transfer journal.
Journal journalOf(LocationMovements kind) {
    switch (kind) {
    case LocationMovements::Eingang:
        return Journal::Eingang;
    case LocationMovements::Ausgang:
        return Journal::Ausgang;
    case LocationMovements::UmbuchungEingang:
    case LocationMovements::UmbuchungAusgang:
        break;
    }
    return Journal::Umbuch;
}

Statement locationMovementStatement(LocationMovements kind, int lager, const QString& lagerort,
                                    db::Dialect dialect) {
    const Journal journal = journalOf(kind);
    const QString j = tableOf(journal);
    // The location's columns lead the keys, so that the journal's location index serves both
    // the restriction and the order.
    const QStringList keys =
        sortColumnsOf(journal, kind == LocationMovements::UmbuchungAusgang ? SortOrder::AusgangsLagerort
                                                                           : SortOrder::EingangsLagerort);
    // UmbuchungAusgang uses the outgoing location columns and every other kind the incoming ones;
    // for receipts and issues both orders give LAGER, LAGERORT. Either way the first two keys are
    // the location pair, bound to P1 and P2 below.
    Statement st;
    st.sql =
        db::dialect::straightJoinSelect(dialect) + selectList(journal) + QStringLiteral(" FROM ") + j +
        QStringLiteral(" LEFT JOIN Stammdaten ON ") + j +
        QStringLiteral(".ARTIKELNUMMER = Stammdaten.ARTIKELNUMMER WHERE (Stammdaten.ARTIKELNUMMER IS NOT "
                       "NULL) AND (") +
        j + QLatin1Char('.') + keys.at(0) + QStringLiteral(" = :P1) AND (") + j + QLatin1Char('.') +
        keys.at(1) + QStringLiteral(" = :P2)");
    QStringList terms;
    for (const QString& k : keys)
        terms << j + QLatin1Char('.') + k + QStringLiteral(" DESC");
    st.sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    st.params << qMakePair(QStringLiteral("P1"), QVariant(lager))
              << qMakePair(QStringLiteral("P2"), QVariant(lagerort));
    return st;
}

QHash<QString, QString> captionsOf(Journal journal, const app::SettingsRow& settings) {
    QHash<QString, QString> c;
    // The code picks the settings columns holding the custom captions, such as
    // BEZEICHNUNG_WE_NUMMER.
    const QString kz = journal == Journal::Eingang   ? QStringLiteral("WE")
                       : journal == Journal::Ausgang ? QStringLiteral("WA")
                                                     : QStringLiteral("WU");
    c.insert(QStringLiteral("ARTIKELNUMMER"), QStringLiteral("Artikelnummer"));
    c.insert(QStringLiteral("UHRZEIT"), QStringLiteral("Uhrzeit"));
    c.insert(QStringLiteral("SACHBEARBEITER"), QStringLiteral("Sachbearbeiter"));
    c.insert(QStringLiteral("KUNDENNUMMER"), QStringLiteral("Kundennummer"));
    if (journal == Journal::Umbuch) {
        c.insert(QStringLiteral("UMBUCHDATUM"), QStringLiteral("Umbuchungsdatum"));
        c.insert(QStringLiteral("MENGE"), QStringLiteral("Menge"));
        c.insert(QStringLiteral("AUSGANGSLAGER"), QStringLiteral("Ausgangslager"));
        c.insert(QStringLiteral("AUSGANGSLAGERORT"), QStringLiteral("Ausgangslagerort"));
        c.insert(QStringLiteral("EINGANGSLAGER"), QStringLiteral("Eingangslager"));
        c.insert(QStringLiteral("EINGANGSLAGERORT"), QStringLiteral("Eingangslagerort"));
        // The first remark of transfers falls back to "Bemerkung", while receipts and issues fall
        // back to "Bemerkung1".
        c.insert(QStringLiteral("BEMERKUNG"),
                 settingsCaption(settings, QStringLiteral("BEZEICHNUNG_WU_BEMERKUNG1"),
                                 QStringLiteral("Bemerkung")));
        c.insert(QStringLiteral("AUFTRAGSNUMMER"),
                 settingsCaption(settings, QStringLiteral("BEZEICHNUNG_WU_NUMMER"),
                                 QStringLiteral("Umbuchungsnummer")));
    } else {
        const bool we = journal == Journal::Eingang;
        c.insert(QStringLiteral("LIEFERDATUM"),
                 we ? QStringLiteral("Eingangsdatum") : QStringLiteral("Ausgangsdatum"));
        c.insert(QStringLiteral("LIEFERMENGE"), QStringLiteral("Menge"));
        c.insert(QStringLiteral("PALETTEN"), QStringLiteral("Paletten"));
        c.insert(QStringLiteral("LAGER"), QStringLiteral("Lager"));
        c.insert(QStringLiteral("LAGERORT"), QStringLiteral("Lagerort"));
        c.insert(QStringLiteral("AKTGESAMTLAGERBESTAND"), QStringLiteral("Lagerbestand"));
        c.insert(QStringLiteral("PREIS"), QStringLiteral("Preis"));
        c.insert(QStringLiteral("BEMERKUNG"),
                 settingsCaption(settings,
                                 QStringLiteral("BEZEICHNUNG_") + kz + QStringLiteral("_BEMERKUNG1"),
                                 QStringLiteral("Bemerkung1")));
        c.insert(QStringLiteral("AUFTRAGSNUMMER"),
                 settingsCaption(settings, QStringLiteral("BEZEICHNUNG_") + kz + QStringLiteral("_NUMMER"),
                                 we ? QStringLiteral("Eingangsnummer") : QStringLiteral("Ausgangsnummer")));
        if (we) {
            c.insert(QStringLiteral("LIEFERANTENNUMMER"), QStringLiteral("Lief.Nr."));
            c.insert(QStringLiteral("LIEFERANTENNAME1"), QStringLiteral("Lief.Name1"));
        }
    }
    // BEMERKUNG2 to BEMERKUNG10 exist for every journal, each taking its own setting or
    // "BemerkungN" when blank.
    for (int i = 2; i <= 10; ++i) {
        const QString n = QString::number(i);
        c.insert(QStringLiteral("BEMERKUNG") + n,
                 settingsCaption(settings,
                                 QStringLiteral("BEZEICHNUNG_") + kz + QStringLiteral("_BEMERKUNG") + n,
                                 QStringLiteral("Bemerkung") + n));
    }
    // Description captions come from the article list, so they read the same as in the article
    // grid.
    for (const QString& col : descriptionColumns())
        c.insert(col, articles::articleColumnCaption(col));
    return c;
}

bool columnShown(Journal journal, const QString& column, Scope scope) {
    // Article number and descriptions are shown only when all articles are listed; ID is never
    // shown, and other columns only if the journal table has them, so the rest of the joined
    // Stammdaten columns are hidden.
    const QString c = column.toUpper();
    if (c == QLatin1String("ARTIKELNUMMER") || descriptionColumns().contains(c))
        return scope == Scope::Alle;
    if (c == QLatin1String("ID"))
        return false;
    return tableColumns(tableOf(journal)).contains(c, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------------

MovementHistory::MovementHistory(const app::Session& session, QObject* parent)
    : QObject(parent), m_session(session) {
    // One model per journal, owned by this object and indexed by the enum value; captions are read
    // from the settings once, here.
    for (Journal j : kJournals) {
        auto* m = new LazyQueryModel(this);
        m->setCaptions(captionsOf(j, session.settings()));
        m->setPriceColumns({QStringLiteral("PREIS")});
        m_models[int(j)] = m;
    }
}

void MovementHistory::apply(const HistoryState& state, const QString& currentArticle, const QDate& today) {
    // A null string means no article condition; an empty non-null string keeps the restriction to
    // one article when there is no current article, instead of listing all of them.
    m_article = state.scope == Scope::Alle ? QString()
                                           : (currentArticle.isNull() ? QStringLiteral("") : currentArticle);
    for (Journal j : kJournals) {
        // setStatement runs the statement at once; a failure stays in that model's lastError() and
        // is not reported by apply().
        const Statement st = historyStatement(j, m_article, state, today, {}, m_session.lager().dialect());
        model(j)->setStatement(m_session.lager(), st.sql, st.params);
    }
}

void MovementHistory::refresh() {
    for (Journal j : kJournals)
        model(j)->refresh();
}

void MovementHistory::close() {
    for (Journal j : kJournals)
        model(j)->clear();
}

std::optional<ArticleHeading> readArticleHeading(const db::Connection& lager, const QString& artikelnummer) {
    db::Query q(lager, QStringLiteral("Fehler beim Lesen des Artikels"));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ARTIKELNUMMER, GRUPPE, ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, "
                             "ARTIKELBEZEICHNUNG3, LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1"))
        .bind(QStringLiteral("P1"), artikelnummer)
        .exec();
    // No row means no such article in Stammdaten.
    if (!q.next())
        return std::nullopt;
    return ArticleHeading{
        q.text(QStringLiteral("ARTIKELNUMMER")),       q.text(QStringLiteral("GRUPPE")),
        q.text(QStringLiteral("ARTIKELBEZEICHNUNG1")), q.text(QStringLiteral("ARTIKELBEZEICHNUNG2")),
        q.text(QStringLiteral("ARTIKELBEZEICHNUNG3")), q.number(QStringLiteral("LAGERBESTAND"))};
}

// ---------------------------------------------------------------------------------------------

QStringList reportChoices() {
    return {QStringLiteral("Wareneingänge"),
            QStringLiteral("Wareneingänge: gruppiert nach Bemerkung1"),
            QStringLiteral("Wareneingänge: gruppiert nach Lieferanten"),
            QStringLiteral("Warenausgänge"),
            QStringLiteral("Warenausgänge: gruppiert nach Bemerkung1"),
            QStringLiteral("Warenumbuchungen"),
            QStringLiteral("Warenbewegungen"),
            QStringLiteral("Warenausgänge: Artikel -> Welche Kunden")};
}

HistoryPrint historyPrint(int report, const HistoryState& state, const QString& artikelnummer,
                          const QDate& today, db::Dialect dialect) {
    // Unlike apply(), a null article number under the other scopes stays null here and so lists
    // all articles.
    const QString art = state.scope == Scope::Alle ? QString() : artikelnummer;
    // This key order uses LIEFERDATUM, the date column of receipts and issues, which are the only
    // journals it serves.
    const QStringList byRemark = {QStringLiteral("BEMERKUNG"), QStringLiteral("ARTIKELNUMMER"),
                                  QStringLiteral("LIEFERDATUM"), QStringLiteral("UHRZEIT")};
    HistoryPrint p;
    // Indexes follow reportChoices(): 0 to 2 receipts, 3 and 4 issues, 5 transfers, 6 all three,
    // and anything else issues per customer.
    switch (report) {
    case 0:
    case 1:
    case 2:
        p.druckName = QStringLiteral("Wareneingaenge");
        p.project = report == 0   ? QStringLiteral("Wareneg.lst")
                    : report == 1 ? QStringLiteral("WarenegS.lst")
                                  : QStringLiteral("WarenegL.lst");
        p.journal = Journal::Eingang;
        // Report 2 sorts by supplier number and name; with one article, historyStatement still
        // puts the article number first.
        p.data = historyStatement(Journal::Eingang, art, state, today,
                                  report == 0   ? QStringList()
                                  : report == 1 ? byRemark
                                                : QStringList{QStringLiteral("LIEFERANTENNUMMER"),
                                                              QStringLiteral("LIEFERANTENNAME1")},
                                  dialect);
        p.emptyMessage = msg::KeineWareneingaengeZuDrucken;
        break;
    case 3:
    case 4:
        p.druckName = QStringLiteral("Warenausgaenge");
        p.project = report == 3 ? QStringLiteral("Warenag.lst") : QStringLiteral("WarenagS.lst");
        p.journal = Journal::Ausgang;
        p.data = historyStatement(Journal::Ausgang, art, state, today, report == 3 ? QStringList() : byRemark,
                                  dialect);
        p.emptyMessage = msg::KeineWarenausgaengeZuDrucken;
        break;
    case 5:
        p.druckName = QStringLiteral("Warenumbuchungen");
        p.project = QStringLiteral("Warenub.lst");
        p.journal = Journal::Umbuch;
        p.data = historyStatement(Journal::Umbuch, art, state, today, {}, dialect);
        p.emptyMessage = msg::KeineWarenumbuchungenZuDrucken;
        break;
    case 6:
        p.project = QStringLiteral("Warbew.lst");
        // Instead of data, three statements named WE, WA and WU are filled; druckName and journal
        // keep their defaults.
        p.multiTable = true;
        p.tables << qMakePair(QStringLiteral("WE"),
                              historyStatement(Journal::Eingang, art, state, today, {}, dialect))
                 << qMakePair(QStringLiteral("WA"),
                              historyStatement(Journal::Ausgang, art, state, today, {}, dialect))
                 << qMakePair(QStringLiteral("WU"),
                              historyStatement(Journal::Umbuch, art, state, today, {}, dialect));
        p.emptyMessage = msg::KeineWarenbewegungenZuDrucken;
        break;
    default: {
        // Issues per customer: without the time filter.
        HistoryState unfiltered = state;
        unfiltered.filter = TimeFilter::Aus;
        p.druckName = QStringLiteral("Warenausgaenge");
        p.project = QStringLiteral("WarenagKd.lst");
        p.journal = Journal::Ausgang;
        // Explicit keys make the sort order of the state irrelevant; only scope and article still
        // restrict the rows.
        p.data = historyStatement(Journal::Ausgang, art, unfiltered, today,
                                  {QStringLiteral("KUNDENNUMMER"), QStringLiteral("ARTIKELNUMMER"),
                                   QStringLiteral("LIEFERDATUM"), QStringLiteral("UHRZEIT")},
                                  dialect);
        p.emptyMessage = msg::KeineWarenausgaengeZuDrucken;
        break;
    }
    }
    return p;
}

} // namespace tolvex::analysis
