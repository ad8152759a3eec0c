/*
 * Backs the article grid with a read-only query model over Stammdaten and supplies its captions,
 * hidden-column rules and cell formatting. Every way of opening the list (reload(), sortBy(),
 * openFiltered(), open() and refresh()) ends in run(). run() prepares the statement, binds the
 * values as :P1, :P2 ..., executes it, and only then remembers the statement and values and hands
 * the query to the model. The filter flag is kept beside that state: sortBy() and reload() clear
 * it, openFiltered() sets it, open() and refresh() leave it as it is, and filterChanged() fires
 * only when the flag actually flips. Captions and hidden columns are also free functions that take
 * the settings or the session directly.
 */
#include "articlelist.h"

#include "app/numbers.h"
#include "db/modelrows.h"
#include "db/query.h"
#include "db/schema.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tolvex::articles {

// Upper-cases the name first, so lookups ignore case. Any FREIFELD column gets "Freifeld" plus its
// suffix, e.g. "freifeld3" gives "Freifeld3". A name missing from the table comes back exactly as
// passed, not upper-cased.
QString articleColumnCaption(const QString& column) {
    static const QHash<QString, QString> captions = {
        {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("Artikelnummer")},
        {QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("Artikelbezeichnung")},
        {QStringLiteral("ARTIKELBEZEICHNUNG2"), QStringLiteral("Artikelbezeichnung2")},
        {QStringLiteral("ARTIKELBEZEICHNUNG3"), QStringLiteral("Artikelbezeichnung3")},
        {QStringLiteral("GRUPPE"), QStringLiteral("Artikelgruppe")},
        {QStringLiteral("MENGENEINHEIT"), QStringLiteral("Mengeneinheit")},
        {QStringLiteral("EK_EURO"), QStringLiteral("EK Preis/€")},
        {QStringLiteral("VK_EURO"), QStringLiteral("VK Preis/€")},
        {QStringLiteral("EK_2W"), QStringLiteral("EK Preis/2.Währ.")},
        {QStringLiteral("VK_2W"), QStringLiteral("VK Preis/2.Währ.")},
        {QStringLiteral("LAGERBESTAND"), QStringLiteral("Lagerbestand")},
        {QStringLiteral("MINDESTBESTAND"), QStringLiteral("Mindestbestand")},
        {QStringLiteral("BESTELLBESTAND"), QStringLiteral("Bestellbestand")},
        {QStringLiteral("MAXIMALBESTAND"), QStringLiteral("Maximalbestand")},
        {QStringLiteral("RESERVIERTERBESTAND"), QStringLiteral("Reserv. Bestand")},
        {QStringLiteral("LETZTER_WE"), QStringLiteral("Letzter Wareneg.")},
        {QStringLiteral("LETZTER_WA"), QStringLiteral("Letzter Warenag.")},
        {QStringLiteral("LETZTE_UMB"), QStringLiteral("Letzte Warenumb.")},
        {QStringLiteral("BESTELLNUMMER"), QStringLiteral("Bestellnummer")},
        {QStringLiteral("BESTELLDATUM"), QStringLiteral("Bestellt am")},
        {QStringLiteral("BESTELLMENGE"), QStringLiteral("Bestellmenge")},
        {QStringLiteral("LIEFERZEIT"), QStringLiteral("Lieferzeit/Tage")},
        {QStringLiteral("LIEFERTERMIN"), QStringLiteral("Voraus. Liefertemin")},
        {QStringLiteral("RABATT_AUFSCHLAG"), QStringLiteral("x% Rabatt auf EK")},
        {QStringLiteral("HALTBARKEIT_TAGE"), QStringLiteral("Haltbarkeit/Tage")},
        {QStringLiteral("ERFORD_LAGER"), QStringLiteral("Erforderl. Lager")},
        {QStringLiteral("ERFORD_LAGERORTTYP"), QStringLiteral("Erforderl. Lagerorttyp")},
        {QStringLiteral("VERPACKUNGSEINHEIT"), QStringLiteral("VE/Preis")},
        {QStringLiteral("LIEFERANT_NAME1"), QStringLiteral("Lieferant/Name1")},
        {QStringLiteral("LIEFERANT_NAME2"), QStringLiteral("Lieferant/Name2")},
        {QStringLiteral("LIEFERANT_NAME3"), QStringLiteral("Lieferant/Name3")},
        {QStringLiteral("ARTIKELNR_LIEFERANT"), QStringLiteral("Lieferanten-Artikelnummer")},
        {QStringLiteral("MINDESTBESTELLMENGE"), QStringLiteral("Mindestbestellmenge")},
        {QStringLiteral("ARTIKEL_ANGELEGT"), QStringLiteral("Artikel angelegt am")},
        {QStringLiteral("ARTIKEL_GEAENDERT"), QStringLiteral("Artikel geändert am")},
        {QStringLiteral("VORGABE_WE_MENGE"), QStringLiteral("Vorgabe_WE_Menge")},
        {QStringLiteral("VORGABE_WA_MENGE"), QStringLiteral("Vorgabe_WA_Menge")},
        {QStringLiteral("VORGABE_WA_MINDESTMENGE"), QStringLiteral("Vorgabe_WA_Mindestmenge")},
        {QStringLiteral("VORLAGE_TERMIN"), QStringLiteral("Haltbarkeitsdatum")},
        {QStringLiteral("VORLAGE_GRUND"), QStringLiteral("Haltbarkeit/Bemerkung")},
        {QStringLiteral("LAGERBESTAND_PALETTEN"), QStringLiteral("Lagerbestand/Paletten")},
        {QStringLiteral("VERPACKUNGSEINHEIT_PALETTEN"), QStringLiteral("VE/Paletten")},
        {QStringLiteral("LAENGE_MM"), QStringLiteral("Laenge / mm")},
        {QStringLiteral("BREITE_MM"), QStringLiteral("Breite / mm")},
        {QStringLiteral("HOEHE_MM"), QStringLiteral("Hoehe / mm")},
        {QStringLiteral("GEWICHT_KG"), QStringLiteral("Gewicht / kg")},
    };
    const QString c = column.toUpper();
    if (c.startsWith(QLatin1String("FREIFELD")))
        return QStringLiteral("Freifeld") + c.mid(8);
    return captions.value(c, column);
}

ArticleListModel::ArticleListModel(const app::Session& session, QObject* parent)
    : QSqlQueryModel(parent), m_session(session) {}

// Leaves m_sortColumn untouched, so a later switchFilterOff() still sorts by the column of the
// last sortBy(), not by orderBy.
void ArticleListModel::reload(const QString& orderBy) {
    // orderBy comes from the program's fixed sort list, never from input.
    run(m_session.baseArticleQuery() + QStringLiteral(" ORDER BY ") + orderBy, {});
    setFiltered(false);
}

namespace {

// Matches case-insensitively against the built-in schema's Stammdaten columns. If that table is
// not defined, every column counts as unknown and sortBy() refuses all of them.
bool isArticleColumn(const QString& column) {
    const db::TableDef* t =
        db::Schema::builtIn().table(db::DatabaseKind::Lager, QStringLiteral("Stammdaten"));
    if (!t)
        return false;
    for (const db::ColumnDef& c : t->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void ArticleListModel::sortBy(const QString& column) {
    const QString c = column.toUpper();
    // Only a column of the article table ever stands in the statement text.
    if (!isArticleColumn(c))
        throw db::DbError(QStringLiteral("Fehler beim Sortieren der Artikelliste"),
                          QStringLiteral("Unbekannte Spalte: ") + column, db::ErrorKind::Refused);
    // Both backends put empty values first in an ascending order; the article number breaks
    // ties, so that equal values keep one order (the indexes of the sort columns end with it).
    QString order = QStringLiteral(" ORDER BY ") + c;
    // Example: sortBy("gruppe") runs the base query with " ORDER BY GRUPPE, ARTIKELNUMMER".
    // Sorting by the number itself adds no second term.
    if (c != QLatin1String("ARTIKELNUMMER"))
        order += QStringLiteral(", ARTIKELNUMMER");
    run(m_session.baseArticleQuery() + order, {});
    // Stored only after run() has returned, so a statement that fails does not change the column
    // that switchFilterOff() returns to.
    m_sortColumn = c;
    setFiltered(false);
}

void ArticleListModel::openFiltered(const ListFilter& filter) {
    run(filter.statement, filter.values);
    setFiltered(true);
}

void ArticleListModel::setFiltered(bool on) {
    // Repeated calls with the same state emit nothing, e.g. opening a second filter while one is
    // already active.
    if (m_filtered == on)
        return;
    m_filtered = on;
    emit filterChanged(on);
}

void ArticleListModel::refresh() {
    // Before any statement has run there is nothing to repeat, so the base query is opened in
    // article number order. Otherwise the stored statement and values run again, and the filter
    // flag is not touched.
    if (m_statement.isEmpty())
        reload();
    else
        run(m_statement, m_boundValues);
}

int shelfLifeLeadDays(const app::SettingsRow& settings) {
    // An unreadable setting gives 0, so the filter then uses the chosen day alone.
    bool ok = false;
    const int days = settings.integer(QStringLiteral("ARTIKELHALTBARKEIT_VORLAUF_TAGE"), &ok);
    return ok ? days : 0;
}

ListFilter shelfLifeFilter(const QDate& chosen, int leadDays) {
    // The single value binds :P1 as midnight of chosen plus leadDays. With 5 lead days, a chosen
    // day D selects stocked articles whose shelf-life date is at or before D+5 00:00.
    return {QStringLiteral("SELECT * from Stammdaten WHERE (VORLAGE_TERMIN <= :P1) AND (LAGERBESTAND > 0) "
                           "ORDER BY VORLAGE_TERMIN"),
            {QDateTime(chosen.addDays(leadDays), QTime(0, 0))}};
}

bool ArticleListModel::openShelfLifeFilter(const QDate& chosen) {
    const ListFilter f = shelfLifeFilter(chosen, shelfLifeLeadDays(m_session.settings()));
    openFiltered(f);
    if (rowCount() > 0)
        return true;
    // With no row, the list returns to the base statement sorted by the last sort column, which
    // also clears the filter flag again.
    switchFilterOff();
    return false;
}

// Values bind by name in list order, so values[0] goes to :P1 and values[1] to :P2. A statement
// must name its placeholders this way.
void ArticleListModel::run(const QString& statement, const QVariantList& values) {
    // A failure leaves the list as it was and reaches the caller with its statement.
    db::Query q(m_session.lager(), QStringLiteral("Fehler beim Öffnen der Artikelliste"));
    // QSqlQueryModel moves to arbitrary rows as the view scrolls, which a forward-only query
    // cannot do.
    q.setForwardOnly(false);
    q.prepare(statement);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral("P") + QString::number(i + 1), values.at(i));
    q.exec();
    // Remembered only after exec(), so refresh() repeats the last statement that actually ran.
    m_statement = statement;
    m_boundValues = values;
    setQuery(std::move(q.raw()));
}

QString ArticleListModel::articleNumber(int row) const {
    // rowCount() counts only the rows fetched so far, so a row not fetched yet also gives an empty
    // number. This is why rowOf(nr, hint) fetches up to the hint first.
    if (row < 0 || row >= rowCount())
        return {};
    return record(row).value(QStringLiteral("ARTIKELNUMMER")).toString();
}

int ArticleListModel::rowOf(const QString& nr) {
    // Delegates the walk over the rows to db::findRow, testing each row's article number for an
    // exact, case-sensitive match.
    return db::findRow(*this, [&](int r) { return articleNumber(r) == nr; });
}

int ArticleListModel::rowOf(const QString& nr, int hint) {
    // A negative hint goes straight to the full search. Otherwise rows are fetched until the hint
    // row exists or the result has no more. If the article has moved, or the hint lies beyond the
    // end, the search from the top decides.
    if (hint >= 0) {
        while (hint >= rowCount() && canFetchMore())
            fetchMore();
        if (articleNumber(hint) == nr)
            return hint;
    }
    return rowOf(nr);
}

bool isHiddenListColumn(const app::Session& session, const QString& column) {
    // Example: with STAMMD_ANZ_SICHTB_FREIFELDER = 2, FREIFELD3 is hidden and FREIFELD1 shown.
    // When that setting cannot be read, no free field is hidden.
    static const QStringList alwaysHidden = {
        QStringLiteral("HALTBARKEIT_TAGE"), QStringLiteral("LIEFERANT_STRASSE"),
        QStringLiteral("LIEFERANT_PLZ"),    QStringLiteral("LIEFERANT_ORT"),
        QStringLiteral("LIEFERANT_LAND"),   QStringLiteral("LIEFERANT_NR")};
    const QString c = column.toUpper();
    if (alwaysHidden.contains(c))
        return true;
    const app::SettingsRow& rights = session.rights();
    // Purchase prices need the EK_ZEIGEN right and sales prices need STATISTIK_ZEIGEN. A missing
    // right hides both columns of its pair.
    if (c == QLatin1String("EK_EURO") || c == QLatin1String("EK_2W"))
        return !rights.flag(QStringLiteral("EK_ZEIGEN"));
    if (c == QLatin1String("VK_EURO") || c == QLatin1String("VK_2W"))
        return !rights.flag(QStringLiteral("STATISTIK_ZEIGEN"));
    if (c.startsWith(QLatin1String("FREIFELD"))) {
        bool ok = false;
        const int visible = session.settings().integer(QStringLiteral("STAMMD_ANZ_SICHTB_FREIFELDER"), &ok);
        return ok && c.mid(8).toInt() > visible;
    }
    return false;
}

bool ArticleListModel::isHiddenColumn(const QString& column) const {
    return isHiddenListColumn(m_session, column);
}

QString listColumnCaption(const app::SettingsRow& settings, const QString& column) {
    const QString c = column.toUpper();
    // Descriptions and free fields take the captions of the settings when those are set.
    QString setting;
    // For the other descriptions the last character picks the setting, so ARTIKELBEZEICHNUNG2
    // reads BEZEICHNUNG_ARTIKELBEZEICHNUNG2.
    if (c == QLatin1String("ARTIKELBEZEICHNUNG1"))
        setting = settings.text(QStringLiteral("BEZEICHNUNG_ARTIKELBEZEICHNUNG"));
    else if (c.startsWith(QLatin1String("ARTIKELBEZEICHNUNG")))
        setting = settings.text(QStringLiteral("BEZEICHNUNG_ARTIKELBEZEICHNUNG") + c.right(1));
    else if (c.startsWith(QLatin1String("FREIFELD")))
        setting = settings.text(QStringLiteral("BEZEICHNUNG_") + c);
    // The fallback receives the upper-cased name, so a column without any caption is shown
    // upper-case.
    return setting.isEmpty() ? articleColumnCaption(c) : setting;
}

QVariant ArticleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return listColumnCaption(m_session.settings(), record().fieldName(section));
    return QSqlQueryModel::headerData(section, orientation, role);
}

QVariant ArticleListModel::data(const QModelIndex& index, int role) const {
    const QVariant v = QSqlQueryModel::data(index, role);
    // The base model gives no alignment, so the type of the display value decides. Doubles and
    // integers are right-aligned, even when null; everything else keeps the default.
    if (role == Qt::TextAlignmentRole) {
        const QVariant raw = QSqlQueryModel::data(index, Qt::DisplayRole);
        const int t = raw.typeId();
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole || v.isNull())
        return v;
    // Only doubles are reformatted: the four price columns with two decimals, other numbers with
    // formatGermanNumber's -1 setting. Integers and text pass unchanged.
    if (v.typeId() == QMetaType::Double) {
        static const QStringList prices = {QStringLiteral("EK_EURO"), QStringLiteral("VK_EURO"),
                                           QStringLiteral("EK_2W"), QStringLiteral("VK_2W")};
        const bool price = prices.contains(record().fieldName(index.column()).toUpper());
        return app::formatGermanNumber(v.toDouble(), price ? 2 : -1);
    }
    // Date and date-time values both show the date alone, so any time part is dropped.
    if (v.typeId() == QMetaType::QDateTime)
        return app::formatGermanDate(v.toDateTime().date());
    if (v.typeId() == QMetaType::QDate)
        return app::formatGermanDate(v.toDate());
    return v;
}

} // namespace tolvex::articles
