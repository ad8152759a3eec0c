/*
 * Reads, writes and lists the location master table Lager. masterColumns fixes a column order that
 * every SELECT here, LocationMasterModel and record() depend on. createLocation, updateLocation
 * and deleteLocation check their input first and throw Refused with a catalogue message, then
 * write in a transaction inside db::withRetry. filterStatement turns a search mode into SQL with
 * bound parameters, which LocationMasterModel::load runs. articlesAt, sumsOf and
 * ArticlesAtLocationModel list and total the article stock at one location.
 */
#include "master.h"

#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "db/schema.h"
#include "settings/messages.h"

#include <QColor>
#include <QLocale>

namespace tolvex::locations {

namespace {

// Every refusal and summary text in this file is taken from the built-in message catalogue.
const auto& cat() {
    return settings::MessageCatalogue::builtIn();
}

// Every query in this file carries this step text, and deleteLocation also uses it for its own
// NoRow error.
const QString kStepMaster = QStringLiteral("Fehler beim Speichern des Lagerortes");

// Joins the column names in masterColumns order; for example, prefix "L." gives "L.LAGER,
// L.LAGERORT, ...". load and ref read values by position and depend on this order.
QString columnList(const QString& prefix) {
    QStringList names;
    for (const MasterColumn& c : masterColumns())
        names << prefix + c.name;
    return names.join(QStringLiteral(", "));
}

// "J" / "N" flags of the master.
QString flag(bool on) {
    return on ? QStringLiteral("J") : QStringLiteral("N");
}

// An empty text is bound as a null of string type, so the column receives NULL instead of an empty
// string.
QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// Texts longer than their column or outside Latin-1 are refused before anything is written.
void checkFits(const QString& column, const QString& value) {
    if (!db::fitsLatin1(value))
        throw Refused(cat().text(msgkey::TextNichtLatin1).arg(value));
    // The width comes from the built-in schema of table kLagerTable. If the table or column is not
    // found, or the width is 0 or less, only the Latin-1 check applies.
    const db::TableDef* t = db::Schema::builtIn().table(db::DatabaseKind::Lager, QLatin1String(kLagerTable));
    const db::ColumnDef* c = t ? t->column(column) : nullptr;
    if (c && c->width > 0 && value.size() > c->width)
        throw Refused(cat().text(msgkey::TextZuLang).arg(value).arg(c->width));
}

// Covers only the fields that updateLocation writes. LAGER and LAGERORT are checked separately by
// createLocation.
void checkChangeableFields(const LocationRecord& r) {
    checkFits(QStringLiteral("LAGERORTBESCHREIBUNG"), r.beschreibung);
    checkFits(QStringLiteral("LAGERORTBESCHREIBUNG2"), r.beschreibung2);
    checkFits(QStringLiteral("LAGERORTTYP"), r.typ);
    for (int i = 0; i < 4; ++i)
        checkFits(QStringLiteral("FREIFELD%1").arg(i + 1), r.freifeld[i]);
}

// Binds P3 to P12 only; callers bind P1 and P2, and P13 for the insert. Both INSERT and UPDATE
// must therefore use these parameter names for the same columns.
void bindChangeableFields(db::Query& q, const LocationRecord& r) {
    q.bind(QStringLiteral("P3"), textOrNull(r.beschreibung))
        .bind(QStringLiteral("P4"), textOrNull(r.beschreibung2))
        .bind(QStringLiteral("P5"), textOrNull(r.typ))
        .bind(QStringLiteral("P6"), r.bestandMax)
        .bind(QStringLiteral("P7"), flag(r.gesperrt))
        .bind(QStringLiteral("P8"), flag(r.blocklager))
        .bind(QStringLiteral("P9"), textOrNull(r.freifeld[0]))
        .bind(QStringLiteral("P10"), textOrNull(r.freifeld[1]))
        .bind(QStringLiteral("P11"), textOrNull(r.freifeld[2]))
        .bind(QStringLiteral("P12"), textOrNull(r.freifeld[3]));
}

// A location type not yet in LAGERORTTYP is added after saving; failures are ignored.
void addLocationType(const db::Connection& lager, const QString& typ) {
    // A type that is empty or only spaces is not added.
    if (typ.trimmed().isEmpty())
        return;
    // This runs in its own transaction after the location's save has committed, so a failure here
    // does not undo the save.
    try {
        db::Transaction t(lager);
        db::Query count(lager, kStepMaster);
        count.prepare(QStringLiteral("SELECT COUNT(*) FROM LAGERORTTYP WHERE LAGERORTTYP = :P1"))
            .bind(QStringLiteral("P1"), typ);
        // A type already listed is not inserted again.
        if (count.scalar(0).toInt() == 0) {
            db::Query ins(lager, kStepMaster);
            ins.prepare(QStringLiteral("INSERT INTO LAGERORTTYP (LAGERORTTYP) VALUES (:P1)"))
                .bind(QStringLiteral("P1"), typ)
                .exec();
        }
        t.commit();
    } catch (const db::DbError& e) {
        // the location is saved; its type only misses from the choice list of types
        db::logHandled(e, "location type not added to the list of types");
    }
}

// The name is checked across all warehouses, not only record.lager. A name used in warehouse 1 is
// therefore refused in warehouse 2 as well.
bool nameInUse(const db::Connection& lager, const QString& ort) {
    db::Query q(lager, kStepMaster);
    q.prepare(QStringLiteral("SELECT Count(Lagerort) AS Anzahl FROM Lager WHERE :P1 = Lagerort"))
        .bind(QStringLiteral("P1"), ort);
    return q.scalar(0).toInt() > 0;
}

QString refusedDuplicate() {
    return cat().text(msgkey::LagerortBezeichnungVorhanden);
}

} // namespace

const QList<MasterColumn>& masterColumns() {
    // Built once. The order sets the SELECT columns, the model columns and the headers, and ref
    // and find read LAGER and LAGERORT at positions 0 and 1.
    static const QList<MasterColumn> columns = {
        {QStringLiteral("LAGER"), QStringLiteral("Lager"), FieldType::Integer},
        {QStringLiteral("LAGERORT"), QStringLiteral("Lagerort"), FieldType::Text},
        {QStringLiteral("LAGERORTBESCHREIBUNG"), QStringLiteral("Lagerortbeschreibung"), FieldType::Text},
        {QStringLiteral("LAGERORTBESCHREIBUNG2"), QStringLiteral("Lagerortbeschreibung2"), FieldType::Text},
        {QStringLiteral("LAGERORTTYP"), QStringLiteral("Lagerorttyp"), FieldType::Text},
        {QStringLiteral("BESTAND_MAX"), QStringLiteral("Max. Lagerortbestand"), FieldType::Float},
        {QStringLiteral("GESPERRT"), QStringLiteral("Lagerort gesperrt"), FieldType::Text},
        {QStringLiteral("BLOCKLAGER"), QStringLiteral("Blocklager"), FieldType::Text},
        {QStringLiteral("FREIFELD1"), QStringLiteral("Freifeld1"), FieldType::Text},
        {QStringLiteral("FREIFELD2"), QStringLiteral("Freifeld2"), FieldType::Text},
        {QStringLiteral("FREIFELD3"), QStringLiteral("Freifeld3"), FieldType::Text},
        {QStringLiteral("FREIFELD4"), QStringLiteral("Freifeld4"), FieldType::Text},
        {QStringLiteral("DATUM"), QStringLiteral("Datum"), FieldType::Date},
    };
    return columns;
}

// The lookup ignores case, so "lagerort" finds LAGERORT. It returns nullptr for an unknown name,
// which filterStatement turns into a refusal.
const MasterColumn* masterColumn(const QString& name) {
    for (const MasterColumn& c : masterColumns())
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

std::optional<LocationRecord> readLocation(const db::Connection& lager, const LocationRef& ref) {
    db::Query q(lager, kStepMaster);
    q.prepare(QStringLiteral("SELECT ") + columnList({}) +
              QStringLiteral(" FROM Lager WHERE LAGER = :P1 AND LAGERORT = :P2"))
        .bind(QStringLiteral("P1"), ref.lager)
        .bind(QStringLiteral("P2"), ref.ort)
        .exec();
    // Returns nullopt when no row has that warehouse and name.
    if (!q.next())
        return std::nullopt;
    LocationRecord r;
    r.lager = q.integer(QStringLiteral("LAGER"));
    r.ort = q.text(QStringLiteral("LAGERORT"));
    r.beschreibung = q.text(QStringLiteral("LAGERORTBESCHREIBUNG"));
    r.beschreibung2 = q.text(QStringLiteral("LAGERORTBESCHREIBUNG2"));
    r.typ = q.text(QStringLiteral("LAGERORTTYP"));
    r.bestandMax = q.number(QStringLiteral("BESTAND_MAX"));
    // Only "J" counts as set; "N", NULL and any other value read as false.
    r.gesperrt = q.text(QStringLiteral("GESPERRT")) == QLatin1String("J");
    r.blocklager = q.text(QStringLiteral("BLOCKLAGER")) == QLatin1String("J");
    for (int i = 0; i < 4; ++i)
        r.freifeld[i] = q.text(QStringLiteral("FREIFELD%1").arg(i + 1));
    r.datum = q.date(QStringLiteral("DATUM"));
    return r;
}

// Checks run in this order: name rules, name unused in any warehouse, warehouse number, then field
// widths. Each one refuses before anything is written.
void createLocation(const db::Connection& lager, const LocationRecord& record) {
    const QString nameProblem = checkLocationName(record.ort);
    if (!nameProblem.isEmpty())
        throw Refused(nameProblem);
    if (nameInUse(lager, record.ort))
        throw Refused(refusedDuplicate());
    // The warehouse must lie in kFirstWarehouse..kLastWarehouse: 0 and 100 are refused, 1 and 99
    // are accepted.
    if (record.lager < kFirstWarehouse || record.lager > kLastWarehouse)
        throw Refused(cat().text(msg::LagernummerUngueltig));
    checkChangeableFields(record);
    try {
        // The transaction and query are built inside the lambda, so each run that db::withRetry
        // makes starts with new ones.
        db::withRetry([&] {
            db::Transaction t(lager);
            db::Query q(lager, kStepMaster);
            q.prepare(QStringLiteral(
                "INSERT INTO Lager (LAGER, LAGERORT, LAGERORTBESCHREIBUNG, LAGERORTBESCHREIBUNG2, "
                "LAGERORTTYP, BESTAND_MAX, GESPERRT, BLOCKLAGER, FREIFELD1, FREIFELD2, FREIFELD3, "
                "FREIFELD4, DATUM) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, "
                ":P12, :P13)"));
            q.bind(QStringLiteral("P1"), record.lager).bind(QStringLiteral("P2"), record.ort);
            bindChangeableFields(q, record);
            // DATUM is written as midnight of the date, or as a null of date-time type when the
            // date is invalid.
            q.bind(QStringLiteral("P13"), record.datum.isValid()
                                              ? QVariant(QDateTime(record.datum, QTime(0, 0)))
                                              : QVariant(QMetaType(QMetaType::QDateTime)));
            q.exec();
            t.commit();
        });
    } catch (const db::DbError& e) {
        // A unique violation from the insert becomes the same refusal as the duplicate-name check.
        // Any other database error is rethrown unchanged.
        if (e.kind() == db::ErrorKind::UniqueViolation)
            throw Refused(refusedDuplicate());
        throw;
    }
    // The type list is updated only after the insert has committed; a thrown refusal or error
    // skips it.
    addLocationType(lager, record.typ);
}

// Writes only the changeable fields. Warehouse and name select the row and are never changed here.
void updateLocation(const db::Connection& lager, const LocationRecord& record) {
    checkChangeableFields(record);
    db::withRetry([&] {
        db::Transaction t(lager);
        db::Query q(lager, kStepMaster);
        q.prepare(QStringLiteral(
            "UPDATE Lager SET LAGERORTBESCHREIBUNG = :P3, LAGERORTBESCHREIBUNG2 = :P4, LAGERORTTYP = :P5, "
            "BESTAND_MAX = :P6, GESPERRT = :P7, BLOCKLAGER = :P8, FREIFELD1 = :P9, FREIFELD2 = :P10, "
            "FREIFELD3 = :P11, FREIFELD4 = :P12 WHERE LAGER = :P1 AND LAGERORT = :P2"));
        q.bind(QStringLiteral("P1"), record.lager).bind(QStringLiteral("P2"), record.ort);
        bindChangeableFields(q, record);
        q.exec().expectOneRow();
        t.commit();
    });
    addLocationType(lager, record.typ);
}

// Changes only GESPERRT, writing "J" when blocked and "N" otherwise.
void setLocationBlocked(const db::Connection& lager, const LocationRef& ref, bool blocked) {
    db::withRetry([&] {
        db::Transaction t(lager);
        db::Query q(lager, kStepMaster);
        q.prepare(QStringLiteral("UPDATE Lager SET GESPERRT = :P3 WHERE LAGER = :P1 AND LAGERORT = :P2"))
            .bind(QStringLiteral("P1"), ref.lager)
            .bind(QStringLiteral("P2"), ref.ort)
            .bind(QStringLiteral("P3"), flag(blocked))
            .exec()
            .expectOneRow();
        t.commit();
    });
}

// Reads the row with the dialect's lockRows suffix before counting and deleting. A location that
// is already gone raises a DbError of kind NoRow.
void deleteLocation(const db::Connection& lager, const LocationRef& ref) {
    db::withRetry([&] {
        db::Transaction t(lager);
        db::Query lock(lager, kStepMaster);
        lock.prepare(QStringLiteral("SELECT LAGER FROM Lager WHERE LAGER = :P1 AND LAGERORT = :P2") +
                     db::dialect::lockRows(lager.dialect()))
            .bind(QStringLiteral("P1"), ref.lager)
            .bind(QStringLiteral("P2"), ref.ort)
            .exec();
        if (!lock.next())
            throw db::DbError(kStepMaster, QStringLiteral("Der Lagerort ist nicht mehr vorhanden."),
                              db::ErrorKind::NoRow);
        db::Query count(lager, kStepMaster);
        count.prepare(QStringLiteral("SELECT COUNT(*) FROM Lagerorte WHERE LAGER = :P1 AND LAGERORT = :P2"))
            .bind(QStringLiteral("P1"), ref.lager)
            .bind(QStringLiteral("P2"), ref.ort);
        // Any Lagerorte row at the location refuses the delete. The refusal comes before the
        // DELETE and before commit, so nothing is deleted.
        if (count.scalar(0).toInt() > 0)
            throw Refused(cat().text(msgkey::LagerortLoeschenArtikelVorhanden));
        db::Query del(lager, kStepMaster);
        del.prepare(QStringLiteral("DELETE FROM Lager WHERE LAGER = :P1 AND LAGERORT = :P2"))
            .bind(QStringLiteral("P1"), ref.lager)
            .bind(QStringLiteral("P2"), ref.ort)
            .exec()
            .expectOneRow();
        t.commit();
    });
}

QStringList locationTypes(const db::Connection& lager) {
    db::Query q(lager, kStepMaster);
    // Lists the known types in sorted order; addLocationType fills this table.
    q.exec(QStringLiteral("SELECT LAGERORTTYP FROM LAGERORTTYP ORDER BY LAGERORTTYP"));
    QStringList types;
    while (q.next())
        types << q.text(QStringLiteral("LAGERORTTYP"));
    return types;
}

// ---------------------------------------------------------------------------------------------

Statement masterStatement() {
    // Selects all master rows ordered by warehouse and then name, with no parameters.
    return {QStringLiteral("SELECT ") + columnList({}) +
                QStringLiteral(" FROM Lager ORDER BY LAGER, LAGERORT"),
            {}};
}

// Suchen returns the full list, and the free and blocked modes use fixed conditions. The two
// filter modes look up filter.column and compare the text according to that column's type.
Statement filterStatement(db::Dialect dialect, const MasterFilter& filter) {
    const QString select =
        QStringLiteral("SELECT ") + columnList(QStringLiteral("L.")) + QStringLiteral(" FROM Lager L WHERE ");
    const QString order = QStringLiteral(" ORDER BY L.LAGER, L.LAGERORT");
    switch (filter.mode) {
    case SearchMode::Suchen:
        return masterStatement();
    case SearchMode::FreieLagerorte:
        // COALESCE makes a NULL GESPERRT count as not blocked. A free location must also have no
        // Lagerorte row.
        return {select +
                    QStringLiteral("COALESCE(L.GESPERRT, '') <> 'J' AND NOT EXISTS (SELECT 1 FROM "
                                   "Lagerorte O WHERE O.LAGER = L.LAGER AND O.LAGERORT = L.LAGERORT)") +
                    order,
                {}};
    case SearchMode::GesperrteLagerorte:
        return {select + QStringLiteral("L.GESPERRT = 'J'") + order, {}};
    case SearchMode::FilterExakt:
    case SearchMode::FilterTeilstring:
        break;
    }

    // The SQL uses column->name from masterColumns, never filter.column itself. An unknown name is
    // refused with Error severity.
    const MasterColumn* column = masterColumn(filter.column);
    if (!column)
        throw Refused(cat().text(msgkey::NameNichtErlaubt).arg(filter.column), Refused::Severity::Error);
    const QString field = QStringLiteral("L.") + column->name;

    if (filter.mode == SearchMode::FilterTeilstring) {
        // Non-text columns are cast to text by the dialect before matching. Both sides are
        // upper-cased and the text is wrapped in %, so "r01" finds "R01-02".
        const QString expression =
            column->type == FieldType::Text ? field : db::dialect::castToText(dialect, field);
        return {select + db::dialect::upper(dialect, expression) + QStringLiteral(" LIKE UPPER(:P1)") + order,
                {{QStringLiteral("P1"), QStringLiteral("%") + filter.text + QStringLiteral("%")}}};
    }

    // Exact mode converts the text by column type. Integer uses toInt, Float uses the German
    // locale ("2,5" gives 2.5), and Date is read as dd.MM.yyyy and compared at midnight.
    const QLocale german(QLocale::German, QLocale::Germany);
    bool ok = true;
    QVariant value;
    switch (column->type) {
    case FieldType::Text:
        value = filter.text;
        break;
    case FieldType::Integer:
        value = filter.text.trimmed().toInt(&ok);
        break;
    case FieldType::Float:
        value = german.toDouble(filter.text.trimmed(), &ok);
        break;
    case FieldType::Date: {
        const QDate d = QDate::fromString(filter.text.trimmed(), QStringLiteral("dd.MM.yyyy"));
        ok = d.isValid();
        value = QDateTime(d, QTime(0, 0));
        break;
    }
    }
    // A text that does not convert is refused with Error severity, and the message names the text.
    if (!ok)
        throw Refused(cat().text(msgkey::LagerWertNichtKonvertierbar).arg(filter.text),
                      Refused::Severity::Error);
    return {select + field + QStringLiteral(" = :P1") + order, {{QStringLiteral("P1"), value}}};
}

// The filter modes name the value and the column in the message; the other modes get a general
// no-result message.
QString emptyFilterMessage(const MasterFilter& filter) {
    if (filter.mode == SearchMode::FilterExakt || filter.mode == SearchMode::FilterTeilstring)
        return cat().text(msgkey::WertNichtGefunden).arg(filter.text, filter.column);
    return cat().text(msgkey::LagerFilterKeinErgebnis);
}

// Returns empty text for modes that have no notice.
QString filterNotice(SearchMode mode) {
    if (mode == SearchMode::FreieLagerorte)
        return cat().text(msgkey::LagerFilterFreie);
    if (mode == SearchMode::GesperrteLagerorte)
        return cat().text(msgkey::LagerFilterGesperrte);
    return {};
}

// ---------------------------------------------------------------------------------------------

LocationMasterModel::LocationMasterModel(QObject* parent) : QAbstractTableModel(parent) {}

// All rows are read before beginResetModel, so an error thrown while reading leaves the old rows
// in place. Values are read by position, so the statement must select the columns in masterColumns
// order, as masterStatement and filterStatement do.
void LocationMasterModel::load(const db::Connection& lager, const Statement& statement) {
    db::Query q(lager, kStepMaster);
    q.setForwardOnly(true);
    q.prepare(statement.sql);
    for (const auto& [name, value] : statement.params)
        q.bind(name, value);
    q.exec();
    QList<QVariantList> rows;
    const int n = int(masterColumns().size());
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) {
            QVariant v = q.value(c);
            // A DATUM value of type QDateTime is cut to its QDate, so data() and record() read
            // dates.
            if (masterColumns().at(c).type == FieldType::Date && v.typeId() == QMetaType::QDateTime)
                v = v.toDateTime().date();
            row << v;
        }
        rows << row;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int LocationMasterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LocationMasterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(masterColumns().size());
}

// EditRole returns the stored value. DisplayRole formats it: null as empty text, Date as
// dd.MM.yyyy, Float through plainNumber (2.5 gives "2,5"). Other roles return nothing.
QVariant LocationMasterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariant& v = m_rows.at(index.row()).at(index.column());
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole)
        return {};
    if (v.isNull())
        return QString();
    switch (masterColumns().at(index.column()).type) {
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case FieldType::Float:
        return plainNumber(v.toDouble());
    default:
        return v.toString();
    }
}

QVariant LocationMasterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < masterColumns().size())
        return masterColumns().at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// A row out of range gives a default record; the columns are found by name through columnOf.
LocationRecord LocationMasterModel::record(int row) const {
    LocationRecord r;
    if (row < 0 || row >= m_rows.size())
        return r;
    const QVariantList& v = m_rows.at(row);
    auto text = [&](const char* name) { return v.at(columnOf(QLatin1String(name))).toString(); };
    r.lager = v.at(columnOf(QStringLiteral("LAGER"))).toInt();
    r.ort = text("LAGERORT");
    r.beschreibung = text("LAGERORTBESCHREIBUNG");
    r.beschreibung2 = text("LAGERORTBESCHREIBUNG2");
    r.typ = text("LAGERORTTYP");
    r.bestandMax = v.at(columnOf(QStringLiteral("BESTAND_MAX"))).toDouble();
    r.gesperrt = text("GESPERRT") == QLatin1String("J");
    r.blocklager = text("BLOCKLAGER") == QLatin1String("J");
    for (int i = 0; i < 4; ++i)
        r.freifeld[i] = v.at(columnOf(QStringLiteral("FREIFELD%1").arg(i + 1))).toString();
    r.datum = v.at(columnOf(QStringLiteral("DATUM"))).toDate();
    return r;
}

LocationRef LocationMasterModel::ref(int row) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    // Positions 0 and 1 are LAGER and LAGERORT in masterColumns order.
    return {m_rows.at(row).at(0).toInt(), m_rows.at(row).at(1).toString()};
}

bool LocationMasterModel::isBlocked(int row) const {
    return row >= 0 && row < m_rows.size() &&
           m_rows.at(row).at(columnOf(QStringLiteral("GESPERRT"))).toString() == QLatin1String("J");
}

// A linear search that returns -1 when the location is not among the loaded rows.
int LocationMasterModel::find(const LocationRef& r) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).at(0).toInt() == r.lager && m_rows.at(i).at(1).toString() == r.ort)
            return i;
    return -1;
}

// Returns -1 for an unknown name. record and isBlocked pass only names that exist in
// masterColumns.
int LocationMasterModel::columnOf(const QString& name) const {
    const auto& cols = masterColumns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------

QList<ArticleAtLocation> articlesAt(const db::Connection& lager, const LocationRef& ref) {
    db::Query q(lager, kStepMaster);
    q.setForwardOnly(true);
    // The inner JOIN leaves out Lagerorte rows whose article has no Stammdaten row.
    q
        .prepare(QStringLiteral(
            "SELECT O.ARTIKELNUMMER, O.LAGERORTBESTAND, O.GESPERRT, S.ARTIKELBEZEICHNUNG1, "
            "S.ARTIKELBEZEICHNUNG2, S.ARTIKELBEZEICHNUNG3, S.GRUPPE, S.EK_EURO, S.VK_EURO, "
            "S.VERPACKUNGSEINHEIT FROM Lagerorte O JOIN Stammdaten S ON S.ARTIKELNUMMER = O.ARTIKELNUMMER "
            "WHERE O.LAGER = :P1 AND O.LAGERORT = :P2 ORDER BY O.ARTIKELNUMMER"))
        .bind(QStringLiteral("P1"), ref.lager)
        .bind(QStringLiteral("P2"), ref.ort)
        .exec();
    QList<ArticleAtLocation> rows;
    while (q.next()) {
        ArticleAtLocation a;
        a.artikelnummer = q.text(QStringLiteral("ARTIKELNUMMER"));
        a.bestand = q.number(QStringLiteral("LAGERORTBESTAND"));
        a.gesperrt = q.text(QStringLiteral("GESPERRT")) == QLatin1String("J");
        a.bezeichnung1 = q.text(QStringLiteral("ARTIKELBEZEICHNUNG1"));
        a.bezeichnung2 = q.text(QStringLiteral("ARTIKELBEZEICHNUNG2"));
        a.bezeichnung3 = q.text(QStringLiteral("ARTIKELBEZEICHNUNG3"));
        a.gruppe = q.text(QStringLiteral("GRUPPE"));
        a.ekEuro = q.number(QStringLiteral("EK_EURO"));
        a.vkEuro = q.number(QStringLiteral("VK_EURO"));
        a.verpackungseinheit = q.number(QStringLiteral("VERPACKUNGSEINHEIT"));
        rows << a;
    }
    return rows;
}

// Prices are per packaging unit: stock 10, EK 5 and unit 5 add 10*5/5 = 10. A unit of 1 or less
// divides by 1, and any zero EK or VK price sets its missing flag.
LocationSums sumsOf(const QList<ArticleAtLocation>& rows) {
    LocationSums s;
    for (const ArticleAtLocation& a : rows) {
        const double divisor = a.verpackungseinheit > 1 ? a.verpackungseinheit : 1.0;
        s.bestand += a.bestand;
        s.ek += a.bestand * a.ekEuro / divisor;
        s.vk += a.bestand * a.vkEuro / divisor;
        s.fehlendeEk = s.fehlendeEk || a.ekEuro == 0;
        s.fehlendeVk = s.fehlendeVk || a.vkEuro == 0;
    }
    return s;
}

QString currencyText(double value) {
    // For example, 1234.5 gives "1.234,50 €".
    return QLocale(QLocale::German, QLocale::Germany).toString(value, 'f', 2) + QStringLiteral(" €");
}

QString LocationSums::line() const {
    // Joins catalogue parts in a fixed order: stock label and sum, EK label and value, the
    // missing-EK note when needed, then the same for VK.
    QString s = cat().text(msgkey::LagerSummenBestaende) + plainNumber(bestand) +
                cat().text(msgkey::LagerSummenEk) + currencyText(ek);
    if (fehlendeEk)
        s += cat().text(msgkey::LagerSummenFehlendeEk);
    s += cat().text(msgkey::LagerSummenVk) + currencyText(vk);
    if (fehlendeVk)
        s += cat().text(msgkey::LagerSummenFehlendeVk);
    return s;
}

// Tells "no rows" (nullopt) apart from a sum of 0. Rows holding 3 and 2 return 5.
std::optional<double> stockSumAt(const db::Connection& lager, const LocationRef& ref) {
    db::Query q(lager, kStepMaster);
    q.prepare(QStringLiteral("SELECT COUNT(*) AS Zeilen, Sum(Lagerortbestand) AS Anzahl FROM Lagerorte "
                             "WHERE :P1 = Lager and :P2 = Lagerort"))
        .bind(QStringLiteral("P1"), ref.lager)
        .bind(QStringLiteral("P2"), ref.ort)
        .exec();
    if (!q.next() || q.value(0).toInt() == 0)
        return std::nullopt;
    return q.value(1).toDouble();
}

// ---------------------------------------------------------------------------------------------

namespace {
const QStringList& articleCaptions() {
    // This order must match the column cases 0 to 9 in data().
    static const QStringList captions = {QStringLiteral("Artikelnummer"),
                                         QStringLiteral("Lagerortbestand"),
                                         QStringLiteral("Artikelbezeichnung"),
                                         QStringLiteral("Artikelbezeichnung2"),
                                         QStringLiteral("Artikelbezeichnung3"),
                                         QStringLiteral("Artikelgruppe"),
                                         QStringLiteral("EK Preis/€"),
                                         QStringLiteral("VK Preis/€"),
                                         QStringLiteral("VE/Preis"),
                                         QStringLiteral("Wa. gesperrt")};
    return captions;
}
} // namespace

ArticlesAtLocationModel::ArticlesAtLocationModel(QObject* parent) : QAbstractTableModel(parent) {}

void ArticlesAtLocationModel::setRows(QList<ArticleAtLocation> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ArticlesAtLocationModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ArticlesAtLocationModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(articleCaptions().size());
}

QVariant ArticlesAtLocationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ArticleAtLocation& a = m_rows.at(index.row());
    // A blocked article gets a red background in every column.
    if (role == Qt::BackgroundRole)
        return a.gesperrt ? QVariant(QColor(Qt::red)) : QVariant();
    // EditRole returns the raw numbers, and DisplayRole returns their formatted text.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QLocale german(QLocale::German, QLocale::Germany);
    switch (index.column()) {
    case 0:
        return a.artikelnummer;
    case 1:
        return role == Qt::EditRole ? QVariant(a.bestand) : QVariant(plainNumber(a.bestand));
    case 2:
        return a.bezeichnung1;
    case 3:
        return a.bezeichnung2;
    case 4:
        return a.bezeichnung3;
    case 5:
        return a.gruppe;
    case 6:
        return role == Qt::EditRole ? QVariant(a.ekEuro) : QVariant(german.toString(a.ekEuro, 'f', 2));
    case 7:
        return role == Qt::EditRole ? QVariant(a.vkEuro) : QVariant(german.toString(a.vkEuro, 'f', 2));
    case 8:
        return role == Qt::EditRole ? QVariant(a.verpackungseinheit)
                                    : QVariant(plainNumber(a.verpackungseinheit));
    case 9:
        // Shows "J" for a blocked article and empty text otherwise.
        return a.gesperrt ? QStringLiteral("J") : QString();
    }
    return {};
}

QVariant ArticlesAtLocationModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return articleCaptions().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace tolvex::locations
