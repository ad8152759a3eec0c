/*
 * Reads, checks, writes and deletes article master rows in Stammdaten, and converts between their
 * stored values and the German text of the edit fields. An ArticleRecord keeps its values under
 * upper-case column names, each normalised to the column's FieldType. It also keeps the set of
 * columns edited through set() and a flag for a record not yet saved. ArticleStore produces
 * records with load(), create() or copyOf(). save() first runs check(), which may draw the number
 * and refuses at the first bad column, then writes either an INSERT of all non-null values or an
 * UPDATE of the edited columns inside a retried transaction. Afterwards it advances the number
 * counter and adds new group and unit values to their lookup tables.
 */
#include "articlerecord.h"

#include "app/numbers.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "db/schema.h"
#include "deleterows.h"
#include "histories.h"
#include "settings/messages.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace tolvex::articles {

namespace {

const QString kArtikelnummer = QStringLiteral("ARTIKELNUMMER");
// Step texts given to every db::Query and db::Transaction here; reads and writes carry different
// ones.
const QString kStepSave = QStringLiteral("Fehler beim Speichern des Artikels");
const QString kStepRead = QStringLiteral("Fehler beim Lesen des Artikels");

const db::TableDef& stammdaten() {
    // Looked up once on first use and shared by every later call.
    static const db::TableDef* t =
        db::Schema::builtIn().table(db::DatabaseKind::Lager, QStringLiteral("Stammdaten"));
    Q_ASSERT(t);
    return *t;
}

// Matches upper-case names only, so callers upper-case the name before asking.
bool isPriceColumn(const QString& c) {
    return c == QLatin1String("EK_EURO") || c == QLatin1String("VK_EURO") || c == QLatin1String("EK_2W") ||
           c == QLatin1String("VK_2W");
}

// Two decimals, half away from zero, from the value first taken to 6 decimals.
double round2(double v) {
    // Example: 2.675 is held as a double slightly below 2.675, so times 100 plus 0.5 can land just
    // under 268. The 1e-9 lifts it so the result is 2.68, and copysign makes -2.675 give -2.68.
    const double r = app::roundQuantity(v);
    return std::copysign(std::floor(std::fabs(r) * 100.0 + 0.5 + 1e-9) / 100.0, r);
}

// A NULL of the column's type, so that every driver binds it.
QVariant nullOf(const QString& column) {
    // Text and LongText bind as a null string, as does any kind not listed.
    switch (fieldType(column)) {
    case FieldType::Number:
    case FieldType::Price:
        return QVariant(QMetaType(QMetaType::Double));
    case FieldType::Integer:
        return QVariant(QMetaType(QMetaType::Int));
    case FieldType::Date:
        return QVariant(QMetaType(QMetaType::QDate));
    default:
        return QVariant(QMetaType(QMetaType::QString));
    }
}

// The settings message comes first, followed by the database's own text.
QString dbText(const db::DbError& e) {
    return settings::message(msgkey::Datenbankfehler) + e.databaseText();
}

// The value as it is kept in a record: dates without time, numbers as double or int.
QVariant normalise(const QString& column, const QVariant& v) {
    // A null in any column becomes an invalid QVariant. A date column read back as a date-time
    // keeps only its date. The type comes from fieldType(), so a column unknown to the schema is
    // handled as text.
    if (v.isNull())
        return {};
    switch (fieldType(column)) {
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        return v.toDate();
    case FieldType::Number:
    case FieldType::Price:
        return v.toDouble();
    case FieldType::Integer:
        return v.toInt();
    case FieldType::Text:
    case FieldType::LongText:
        return v.toString();
    }
    return v;
}

QStringList readList(const db::Connection& c, const QString& sql) {
    // Only a failure to prepare is turned into an empty list here. check() reads an empty location
    // type list as "could not be read" and then accepts any type.
    db::Query q(c, kStepRead);
    try {
        q.prepare(sql);
    } catch (const db::DbError&) {
        return {};
    }
    return readChoiceList(q);
}

bool hasUmlaut(const QString& s) {
    // Only these seven characters are refused here. Text outside Latin-1 is caught later in
    // check() by the Latin-1 test.
    static const QString umlauts = QStringLiteral("äöüÄÖÜß");
    for (QChar c : s)
        if (umlauts.contains(c))
            return true;
    return false;
}

// Builds a Refused result that names the failing column, with a warning unless the caller passes
// another kind.
SaveResult refused(const QString& message, const QString& column, MessageKind kind = MessageKind::Warning) {
    SaveResult r;
    r.outcome = SaveResult::Refused;
    r.message = message;
    r.column = column;
    r.kind = kind;
    return r;
}

} // namespace

FieldType fieldType(const QString& column) {
    // Price columns are classed by name before the schema is asked, whatever kind the schema gives
    // them. A column missing from the schema counts as Text.
    const QString c = column.toUpper();
    if (isPriceColumn(c))
        return FieldType::Price;
    const db::ColumnDef* def = stammdaten().column(c);
    switch (def ? def->kind() : db::ColumnDef::Kind::Text) {
    case db::ColumnDef::Kind::LongText:
        return FieldType::LongText;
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
    // Only columns whose schema type is "text" report a width. 0 means that check() applies no
    // length limit.
    const db::ColumnDef* def = stammdaten().column(column);
    return def && def->type == QLatin1String("text") ? def->width : 0;
}

const QStringList& articleColumns() {
    // Built once, upper-cased and in schema order. check() sorts by this order, and the INSERT
    // lists its columns in it.
    static const QStringList columns = [] {
        QStringList l;
        for (const db::ColumnDef& c : stammdaten().columns)
            l << c.name.toUpper();
        return l;
    }();
    return columns;
}

const QStringList& editableColumns() {
    // The schema columns minus the fixed list below, in schema order, which is also the order of
    // the SET terms in an UPDATE.
    static const QStringList columns = [] {
        // Owned by the bookings (stock, movement dates), by the supplier pool (the current
        // supplier) or written by the save itself (the two date stamps).
        static const QStringList notEditable = {
            QStringLiteral("ARTIKELNUMMER"),       QStringLiteral("LAGERBESTAND"),
            QStringLiteral("RESERVIERTERBESTAND"), QStringLiteral("LETZTER_WE"),
            QStringLiteral("LETZTER_WA"),          QStringLiteral("LETZTE_UMB"),
            QStringLiteral("HALTBARKEIT_TAGE"),    QStringLiteral("LIEFERANT_NAME1"),
            QStringLiteral("LIEFERANT_NAME2"),     QStringLiteral("LIEFERANT_NAME3"),
            QStringLiteral("LIEFERANT_STRASSE"),   QStringLiteral("LIEFERANT_PLZ"),
            QStringLiteral("LIEFERANT_ORT"),       QStringLiteral("LIEFERANT_LAND"),
            QStringLiteral("LIEFERANT_NR"),        QStringLiteral("ARTIKEL_ANGELEGT"),
            QStringLiteral("ARTIKEL_GEAENDERT"),   QStringLiteral("LAGERBESTAND_PALETTEN"),
        };
        QStringList l;
        for (const QString& c : articleColumns())
            if (!notEditable.contains(c))
                l << c;
        return l;
    }();
    return columns;
}

// The name is upper-cased before the lookup, so any case matches.
bool isEditableColumn(const QString& column) {
    return editableColumns().contains(column.toUpper());
}

const QStringList& copiedColumns() {
    // copyOf() passes each of these through set(), so every copied column is marked edited, and
    // one that set() refuses is left out.
    static const QStringList columns = {
        QStringLiteral("ARTIKELBEZEICHNUNG1"),
        QStringLiteral("ARTIKELBEZEICHNUNG2"),
        QStringLiteral("ARTIKELBEZEICHNUNG3"),
        QStringLiteral("GRUPPE"),
        QStringLiteral("MENGENEINHEIT"),
        QStringLiteral("EK_EURO"),
        QStringLiteral("VK_EURO"),
        QStringLiteral("EK_2W"),
        QStringLiteral("VK_2W"),
        QStringLiteral("MINDESTBESTAND"),
        QStringLiteral("BESTELLBESTAND"),
        QStringLiteral("MAXIMALBESTAND"),
        QStringLiteral("ERFORD_LAGER"),
        QStringLiteral("ERFORD_LAGERORTTYP"),
        QStringLiteral("VERPACKUNGSEINHEIT"),
        QStringLiteral("FREIFELD1"),
        QStringLiteral("FREIFELD2"),
        QStringLiteral("FREIFELD3"),
    };
    return columns;
}

QString fieldCaption(const app::SettingsRow& settings, const QString& column) {
    // Unlike articleColumnCaption(), a setting for the descriptions or free fields wins first, and
    // an unknown column comes back upper-cased.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("Artikelnummer")},
        {QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("Artikelbezeichnung")},
        {QStringLiteral("ARTIKELBEZEICHNUNG2"), QStringLiteral("Artikelbezeichnung2")},
        {QStringLiteral("ARTIKELBEZEICHNUNG3"), QStringLiteral("Artikelbezeichnung3")},
        {QStringLiteral("GRUPPE"), QStringLiteral("Artikelgruppe")},
        {QStringLiteral("MENGENEINHEIT"), QStringLiteral("Mengeneinheit")},
        {QStringLiteral("EK_EURO"), QStringLiteral("EK Preis / Euro")},
        {QStringLiteral("VK_EURO"), QStringLiteral("VK Preis / Euro")},
        {QStringLiteral("EK_2W"), QStringLiteral("EK Preis/ 2.Währ.")},
        {QStringLiteral("VK_2W"), QStringLiteral("VK Preis / 2.Währ.")},
        {QStringLiteral("LAGERBESTAND"), QStringLiteral("Lagerbestand")},
        {QStringLiteral("MINDESTBESTAND"), QStringLiteral("Mindestbestand")},
        {QStringLiteral("BESTELLBESTAND"), QStringLiteral("Bestellbestand")},
        {QStringLiteral("MAXIMALBESTAND"), QStringLiteral("Maximalbestand")},
        {QStringLiteral("VERPACKUNGSEINHEIT"), QStringLiteral("VE / Preis")},
        {QStringLiteral("MINDESTBESTELLMENGE"), QStringLiteral("Mindestbestellmeng.")},
        {QStringLiteral("BESTELLNUMMER"), QStringLiteral("Bestellnummer")},
        {QStringLiteral("BESTELLDATUM"), QStringLiteral("Bestellt am")},
        {QStringLiteral("BESTELLMENGE"), QStringLiteral("Bestellmenge")},
        {QStringLiteral("LIEFERZEIT"), QStringLiteral("Lieferzeit / Tage")},
        {QStringLiteral("LIEFERTERMIN"), QStringLiteral("Voraus. Liefertermin")},
        {QStringLiteral("RABATT_AUFSCHLAG"), QStringLiteral("Rabatt auf EK in %")},
        {QStringLiteral("LIEFERANT_NAME1"), QStringLiteral("Lieferant / Name1")},
        {QStringLiteral("LIEFERANT_NAME2"), QStringLiteral("Lieferant / Name2")},
        {QStringLiteral("LIEFERANT_NAME3"), QStringLiteral("Lieferant / Name3")},
        {QStringLiteral("ARTIKELNR_LIEFERANT"), QStringLiteral("Lieferanten-Artikelnr.")},
        {QStringLiteral("ERFORD_LAGER"), QStringLiteral("Erfordl. Lager")},
        {QStringLiteral("ERFORD_LAGERORTTYP"), QStringLiteral("Erfordl. Lagerorttyp")},
        {QStringLiteral("LETZTER_WE"), QStringLiteral("Letzter Wareneing.")},
        {QStringLiteral("LETZTER_WA"), QStringLiteral("Letzter Warenausg.")},
        {QStringLiteral("LETZTE_UMB"), QStringLiteral("Letzte Warenumb.")},
        {QStringLiteral("ARTIKEL_ANGELEGT"), QStringLiteral("Artikel angelegt am")},
        {QStringLiteral("ARTIKEL_GEAENDERT"), QStringLiteral("Artikel geändert am")},
        {QStringLiteral("LAGERBESTAND_PALETTEN"), QStringLiteral("Lagerbestd. / Pal.")},
        {QStringLiteral("VERPACKUNGSEINHEIT_PALETTEN"), QStringLiteral("VE / Paletten")},
        {QStringLiteral("LAENGE_MM"), QStringLiteral("Länge / mm")},
        {QStringLiteral("BREITE_MM"), QStringLiteral("Breite / mm")},
        {QStringLiteral("HOEHE_MM"), QStringLiteral("Höhe / mm")},
        {QStringLiteral("GEWICHT_KG"), QStringLiteral("Gewicht / kg")},
        {QStringLiteral("VORGABE_WE_MENGE"), QStringLiteral("Vorgabe / Menge Wareneingang")},
        {QStringLiteral("VORGABE_WA_MENGE"), QStringLiteral("Vorgabe / Menge Warenausgang")},
        {QStringLiteral("VORLAGE_TERMIN"), QStringLiteral("Haltbarkeitsdatum")},
        {QStringLiteral("VORLAGE_GRUND"), QStringLiteral("Haltbarkeit/Bemerkung")},
        {QStringLiteral("VORGABE_WA_MINDESTMENGE"),
         QStringLiteral("Statisik-Vorgabe: Warenausgang: Menge/Monat")},
        {QStringLiteral("MEMO"), QStringLiteral("Memo")},
    };
    const QString c = column.toUpper();
    QString setting;
    if (c == QLatin1String("ARTIKELBEZEICHNUNG1"))
        setting = settings.text(QStringLiteral("BEZEICHNUNG_ARTIKELBEZEICHNUNG"));
    else if (c == QLatin1String("ARTIKELBEZEICHNUNG2") || c == QLatin1String("ARTIKELBEZEICHNUNG3"))
        setting = settings.text(QStringLiteral("BEZEICHNUNG_ARTIKELBEZEICHNUNG") + c.right(1));
    else if (c.startsWith(QLatin1String("FREIFELD")))
        setting = settings.text(QStringLiteral("BEZEICHNUNG_") + c);
    if (!setting.isEmpty())
        return setting;
    // A free field without a setting gets its default, e.g. FREIFELD4 gives "Freifeld4".
    if (c.startsWith(QLatin1String("FREIFELD")))
        return QStringLiteral("Freifeld") + c.mid(8);
    return captions.value(c, c);
}

std::optional<QVariant> parseInput(const QString& column, const QString& text) {
    // The result has three cases. A value is valid input, an invalid QVariant is a blank field
    // stored as NULL, and std::nullopt is text that does not parse.
    const FieldType type = fieldType(column);
    if (type == FieldType::Text || type == FieldType::LongText)
        return text.isEmpty() ? QVariant() : QVariant(text);
    if (text.trimmed().isEmpty())
        return QVariant();
    switch (type) {
    case FieldType::Price:
        if (const auto v = app::parseGermanPrice(text))
            return QVariant(*v);
        return std::nullopt;
    case FieldType::Number:
        if (const auto v = app::parseGermanNumber(text))
            return QVariant(*v);
        return std::nullopt;
    case FieldType::Integer:
        // Integers must be whole and below 2^31 in magnitude: a parsed 3.0 gives 3, while 2.5 or
        // 2147483648 are refused.
        if (const auto v = app::parseGermanNumber(text);
            v && *v == std::floor(*v) && std::fabs(*v) < 2147483648.0)
            return QVariant(int(*v));
        return std::nullopt;
    case FieldType::Date:
        if (const QDate d = app::parseGermanDate(text); d.isValid())
            return QVariant(d);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QString formatValue(const QString& column, const QVariant& value) {
    // A null value shows as an empty field, the inverse of parseInput() turning a blank into NULL.
    if (value.isNull())
        return {};
    const QString c = column.toUpper();
    switch (fieldType(c)) {
    // Without thousands separators: the fields read their own text back (in a price the first
    // "." would count as the decimal comma).
    case FieldType::Price:
        return app::formatGermanNumber(value.toDouble(), 2).remove(QLatin1Char('.'));
    case FieldType::Number:
        return app::formatGermanNumber(value.toDouble()).remove(QLatin1Char('.'));
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Date:
        return app::formatGermanDate(value.typeId() == QMetaType::QDateTime ? value.toDateTime().date()
                                                                            : value.toDate());
    case FieldType::Text:
    case FieldType::LongText:
        return value.toString();
    }
    return value.toString();
}

QString ArticleRecord::text(const QString& column) const {
    // NULL reads as an empty string; other values go through QVariant::toString().
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

bool ArticleRecord::isNull(const QString& column) const {
    const QVariant v = value(column);
    // An empty string counts as NULL as well, so blank text and a missing value test alike.
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool ArticleRecord::set(const QString& column, const QVariant& value) {
    // The number can be set only on an unsaved record, and other columns only when they are
    // editable. A refused column is left unchanged and false is returned. An accepted value is
    // marked edited even if it equals the old one.
    const QString c = column.toUpper();
    if (c == kArtikelnummer) {
        if (!m_new)
            return false;
    } else if (!isEditableColumn(c)) {
        return false;
    }
    m_values.insert(c, normalise(c, value));
    m_edited.insert(c);
    return true;
}

std::optional<ArticleRecord> ArticleStore::load(const QString& number) const {
    // Every column of the row is stored upper-cased and normalised, and no column is marked
    // edited. When no row is found, the result is std::nullopt.
    db::Query q(m_session.lager(), kStepRead);
    q.prepare(QStringLiteral("SELECT * FROM Stammdaten WHERE ARTIKELNUMMER = :P1"));
    q.bind(QStringLiteral("P1"), number).exec();
    if (!q.next())
        return std::nullopt;
    ArticleRecord r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QString c = rec.fieldName(i).toUpper();
        r.m_values.insert(c, normalise(c, q.value(i)));
    }
    return r;
}

ArticleRecord ArticleStore::create() const {
    // Defaults go straight into the values, not through set(), so none of them is marked edited. A
    // new record still writes them, because the INSERT takes every non-null value.
    ArticleRecord r;
    r.m_new = true;
    r.m_values.insert(QStringLiteral("ARTIKEL_ANGELEGT"), QDate::currentDate());
    for (const char* c :
         {"LAGERBESTAND", "MINDESTBESTAND", "BESTELLBESTAND", "MAXIMALBESTAND", "MINDESTBESTELLMENGE"})
        r.m_values.insert(QLatin1String(c), 0.0);
    r.m_values.insert(QStringLiteral("RABATT_AUFSCHLAG"), 0);
    r.m_values.insert(QStringLiteral("VERPACKUNGSEINHEIT"), 1.0);
    return r;
}

ArticleRecord ArticleStore::copyOf(const ArticleRecord& source) const {
    // Starts from create(), so stocks and the creation date are fresh, and the number is not
    // copied.
    ArticleRecord r = create();
    for (const QString& c : copiedColumns())
        r.set(c, source.value(c));
    return r;
}

QString ArticleStore::proposeNumber() const {
    // Example: a counter of 1000 proposes "1001". A null, fractional or too large counter, or a
    // failed read, gives an empty proposal. The 9e15 bound stays below 2^53, where a double still
    // holds every integer exactly.
    try {
        db::Query q(m_session.lager(), kStepRead);
        const QVariant v = q.exec(QStringLiteral("SELECT ARTIKELNUMMER FROM ALSYSTEM")).scalar();
        if (v.isNull())
            return {};
        const double d = v.toDouble();
        if (d != std::floor(d) || std::fabs(d) > 9.0e15)
            return {};
        return QString::number(qint64(d) + 1);
    } catch (const db::DbError&) {
        return {};
    }
}

SaveResult ArticleStore::check(ArticleRecord& record) const {
    // 1. A new article without a number draws counter + 1.
    if (record.m_new && record.number().isEmpty()) {
        QVariant counter;
        try {
            db::Query q(m_session.lager(), kStepRead);
            counter = q.exec(QStringLiteral("SELECT ARTIKELNUMMER FROM ALSYSTEM")).scalar();
        } catch (const db::DbError&) {
            counter = QVariant();
        }
        bool ok = false;
        // The counter is rounded with llround, so 1000 gives "1001". A null, non-numeric, infinite
        // or out-of-range counter refuses the save on the number field instead of inventing a
        // number.
        const double d = counter.isNull() ? 0 : counter.toDouble(&ok);
        if (counter.isNull() || !ok || !std::isfinite(d) || std::fabs(d) > 9.0e15)
            return refused(settings::message(msg::KeineArtikelnummerVergeben), kArtikelnummer);
        record.m_values.insert(kArtikelnummer, QString::number(qint64(std::llround(d)) + 1));
    }
    const QString number = record.number();
    // 2. No umlauts in the number.
    if (hasUmlaut(number))
        return refused(settings::message(msg::ArtikelnummerUmlauteNichtErlaubt), kArtikelnummer);
    // No blank at either end of a new number: the database ignores trailing blanks when it compares
    // (so "1001 " would be found as "1001" and then written apart), and " 1001" looks like "1001".
    if (record.m_new && number != number.trimmed())
        return refused(settings::message(msgkey::ArtikelnummerLeerzeichen), kArtikelnummer);
    // What the database could not hold is refused before anything is written (and before the
    // number is looked up, which a too long number would make fail).
    QStringList toCheck = record.m_new ? record.m_values.keys() : record.m_edited.values();
    if (record.m_new && !toCheck.contains(kArtikelnummer))
        toCheck << kArtikelnummer;
    // A new record checks all its values and a saved one only the columns edited since loading.
    // Sorting by schema position makes the reported column the earliest failing one in schema
    // order; names outside the schema get -1 and come first.
    std::sort(toCheck.begin(), toCheck.end(), [](const QString& a, const QString& b) {
        return articleColumns().indexOf(a) < articleColumns().indexOf(b);
    });
    const app::SettingsRow& s = m_session.settings();
    // Only text columns are tested, first for fitting Latin-1 and then for length against the
    // schema width. For example, 31 characters in a width-30 column are refused.
    for (const QString& c : toCheck) {
        const FieldType type = fieldType(c);
        if (type != FieldType::Text && type != FieldType::LongText)
            continue;
        const QString v = record.text(c);
        if (!db::fitsLatin1(v))
            return refused(settings::message(msgkey::TextNichtLatin1).arg(v), c);
        const int width = fieldWidth(c);
        if (width > 0 && v.size() > width)
            return refused(settings::message(msgkey::TextZuLang).arg(v).arg(width), c);
    }
    // 3. A new number must not exist yet.
    if (record.m_new) {
        // A database error during the lookup refuses the save with an Error message instead of
        // letting it go on.
        try {
            if (articleExists(m_session.lager(), number))
                return refused(settings::message(msg::ArtikelnummerVorhanden), kArtikelnummer);
        } catch (const db::DbError& e) {
            return refused(dbText(e), kArtikelnummer, MessageKind::Error);
        }
    }
    // This second pass checks the lookup rules over non-empty values only. Each list is read fresh
    // from the database on every check.
    for (const QString& c : toCheck) {
        const QString v = record.text(c);
        if (v.isEmpty())
            continue;
        bool allowed = true;
        if (c == QLatin1String("ERFORD_LAGER")) {
            bool ok = false;
            const int lager = v.toInt(&ok);
            // ERFORD_LAGER must be written as a plain integer from 0 to 99: "7" passes, while
            // "07", "+7" and "100" are refused.
            allowed = ok && lager >= 0 && lager <= 99 && QString::number(lager) == v;
        } else if (c == QLatin1String("ERFORD_LAGERORTTYP")) {
            const QStringList types = locationTypes();
            allowed = types.isEmpty() || types.contains(v); // empty: the list could not be read
        } else if (c == QLatin1String("GRUPPE") && s.flag(QStringLiteral("NACHSCHLAGEFELDER_ABSCHLIESSEN"))) {
            // Group and unit must come from their lookup tables only while
            // NACHSCHLAGEFELDER_ABSCHLIESSEN is set. Otherwise any value passes, and save() later
            // adds it to its table.
            allowed = groups().contains(v);
        } else if (c == QLatin1String("MENGENEINHEIT") &&
                   s.flag(QStringLiteral("NACHSCHLAGEFELDER_ABSCHLIESSEN"))) {
            allowed = units().contains(v);
        }
        if (!allowed)
            return refused(settings::message(msgkey::NameNichtErlaubt).arg(v), c);
    }
    return {};
}

SaveResult ArticleStore::save(ArticleRecord& record) const {
    // When isEdited() is false, returns a default result without touching the database.
    if (!record.isEdited())
        return {};
    // check() runs first and may write the drawn number into the record, which is why number is
    // read only afterwards.
    SaveResult checked = check(record);
    if (!checked.ok())
        return checked;

    const QString number = record.number();
    // One date serves both the written stamp and the in-memory stamp set after success, so the two
    // agree even across midnight.
    const QDate today = QDate::currentDate();
    try {
        // Columns, values and the statement are built inside the lambda, so each retry starts
        // again from empty lists.
        db::withRetry([&] {
            db::Transaction t(m_session.lager(), kStepSave);
            db::Query q(m_session.lager(), kStepSave);
            QStringList columns;
            QVariantList values;
            if (record.m_new) {
                for (const QString& c : articleColumns()) {
                    // A new row gets every schema column that has a value, in schema order.
                    // ARTIKEL_GEAENDERT is always set to today, whatever the record holds.
                    if (c == QLatin1String("ARTIKEL_GEAENDERT")) {
                        columns << c;
                        values << today;
                    } else if (!record.value(c).isNull()) {
                        columns << c;
                        values << record.value(c);
                    }
                }
                QStringList params;
                // Placeholders are numbered in column order, :P1 for the first listed column.
                for (int i = 0; i < columns.size(); ++i)
                    params << QStringLiteral(":P%1").arg(i + 1);
                q.prepare(QStringLiteral("INSERT INTO Stammdaten (") + columns.join(QStringLiteral(", ")) +
                          QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) +
                          QLatin1Char(')'));
            } else {
                QStringList sets;
                // Example: with two edited columns A then B in schema order, the statement is
                // "UPDATE Stammdaten SET A = :P1, B = :P2, ARTIKEL_GEAENDERT = :P3 WHERE
                // ARTIKELNUMMER = :P4".
                for (const QString& c : editableColumns()) {
                    if (!record.m_edited.contains(c))
                        continue;
                    columns << c;
                    values << record.value(c);
                    sets << QStringLiteral("%1 = :P%2").arg(c).arg(values.size());
                }
                // columns is extended in the same order as values, so columns.value(i) names the
                // column of each value when a null is bound.
                columns << QStringLiteral("ARTIKEL_GEAENDERT") << kArtikelnummer;
                values << today;
                sets << QStringLiteral("ARTIKEL_GEAENDERT = :P%1").arg(values.size());
                values << number;
                q.prepare(QStringLiteral("UPDATE Stammdaten SET ") + sets.join(QStringLiteral(", ")) +
                          QStringLiteral(" WHERE ARTIKELNUMMER = :P%1").arg(values.size()));
            }
            // Nulls bind as typed nulls of their own column, taken from the parallel columns list.
            for (int i = 0; i < values.size(); ++i) {
                const QVariant& v = values.at(i);
                q.bind(QStringLiteral("P%1").arg(i + 1), v.isNull() ? nullOf(columns.value(i)) : v);
            }
            q.exec();
            // Only the UPDATE is held to expectOneRow(); an INSERT is judged by exec() alone.
            if (!record.m_new)
                q.expectOneRow();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        // A new number that is taken after check() ran ends in the same refusal that check()
        // gives. Every other error becomes a Failed result carrying the database text.
        if (record.m_new && e.kind() == db::ErrorKind::UniqueViolation)
            return refused(settings::message(msg::ArtikelnummerVorhanden), kArtikelnummer);
        SaveResult r;
        r.outcome = SaveResult::Failed;
        r.kind = MessageKind::Error;
        r.message = dbText(e);
        return r;
    }

    // After the save: the counter follows a number that was counter + 1; new lookup values.
    try {
        m_session.numbers().advanceIfProposal(app::Counter::Artikelnummer, number);
    } catch (const db::DbError& e) {
        // the article is saved; the next proposal is read fresh and skips a number in use
        db::logHandled(e, "article number counter not advanced");
    }
    // Reached only after the commit. Lookup failures are logged inside extendLookups() and never
    // change the result.
    extendLookups(record);
    // From here on the record is a saved one: set() no longer accepts the number, no column counts
    // as edited, and the change stamp matches the row.
    record.m_new = false;
    record.m_edited.clear();
    record.m_values.insert(QStringLiteral("ARTIKEL_GEAENDERT"), today);
    return {};
}

void ArticleStore::extendLookups(const ArticleRecord& record) const {
    struct Lookup {
        QString column;
        QString table;
    };
    // For the group and the unit, a non-empty value missing from its lookup table is inserted.
    // Each column has its own retried transaction, so one failing does not stop the other.
    for (const Lookup& l :
         {Lookup{QStringLiteral("GRUPPE"), QStringLiteral("ARTIKELGRUPPEN")},
          Lookup{QStringLiteral("MENGENEINHEIT"), QStringLiteral("ARTIKELMENGENEINHEITEN")}}) {
        const QString v = record.text(l.column);
        if (v.isEmpty())
            continue;
        try {
            db::withRetry([&] {
                db::Transaction t(m_session.lager(), kStepSave);
                db::Query count(m_session.lager(), kStepSave);
                // Table and column from the fixed pair above.
                count.prepare(
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :P1").arg(l.table, l.column));
                // Counting and inserting share one transaction, and any failure there is only
                // logged.
                if (count.bind(QStringLiteral("P1"), v).exec().scalar(0).toInt() == 0) {
                    db::Query insert(m_session.lager(), kStepSave);
                    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (:P1)").arg(l.table, l.column));
                    insert.bind(QStringLiteral("P1"), v).exec();
                }
                t.commit();
                return 0;
            });
        } catch (const db::DbError& e) {
            // another workstation added it at the same moment, or the table refused it
            db::logHandled(e, "lookup value not added");
        }
    }
}

DeleteResult ArticleStore::remove(const QString& number, app::Asker& asker) const {
    // Asks first. No answer throws QuestionUnanswered, and No returns Cancelled without any
    // database access.
    DeleteResult result;
    const app::Answer answer = asker.ask(app::Question{settings::message(msg::ArtikelWirklichLoeschen), {}});
    if (answer == app::Answer::Unanswered)
        throw app::QuestionUnanswered{settings::message(msg::ArtikelWirklichLoeschen)};
    if (answer == app::Answer::No) {
        result.outcome = DeleteResult::Cancelled;
        return result;
    }
    enum class Found { Deleted, Missing, StockLeft };
    const QString step = settings::message(msgkey::ArtikelDetailtabellenNichtGeloescht);
    try {
        // Within one retried transaction, the master row is read with the dialect's row-locking
        // clause, then the detail rows and the master row are deleted. The commit comes only after
        // all of them.
        const Found found = db::withRetry([&] {
            const db::Connection& c = m_session.lager();
            db::Transaction t(c, step);
            db::Query read(c, step);
            read.prepare(QStringLiteral("SELECT LAGERBESTAND FROM Stammdaten WHERE ARTIKELNUMMER = :P1") +
                         db::dialect::lockRows(c.dialect()));
            read.bind(QStringLiteral("P1"), number).exec();
            if (!read.next())
                return Found::Missing;
            // Stock is compared after roundQuantity(), so a leftover far below the sixth decimal
            // counts as zero and does not block the delete.
            if (app::roundQuantity(read.value(0).toDouble()) > 0)
                return Found::StockLeft;
            // Detail rows of every listed table are deleted before the master row.
            for (const char* table : {"Lagerorte", "ZugLiefer", "Eingang", "Ausgang", "Umbuch", "Quikbuch",
                                      "Bilder", "Dokumente"})
                deleteRows(c, QLatin1String(table), {{kArtikelnummer, QLatin1Char('S'), number}}, step);
            db::Query del(c, step);
            del.prepare(QStringLiteral("DELETE FROM Stammdaten WHERE ARTIKELNUMMER = :P1"));
            del.bind(QStringLiteral("P1"), number).exec().expectOneRow();
            t.commit();
            return Found::Deleted;
        });
        // Missing and StockLeft leave the lambda before anything is deleted and become Refused.
        // Deleted leaves the result as it was constructed.
        if (found == Found::Missing) {
            result.outcome = DeleteResult::Refused;
            result.message = settings::message(msgkey::ArtikelNichtVorhanden).arg(number);
        } else if (found == Found::StockLeft) {
            result.outcome = DeleteResult::Refused;
            result.message = settings::message(msgkey::ArtikelLagerbestandVorhanden);
        }
    } catch (const db::DbError&) {
        // Any database error reports the step text, not the database's own message.
        result.outcome = DeleteResult::Failed;
        result.kind = MessageKind::Error;
        result.message = step;
    }
    return result;
}

std::optional<double> ArticleStore::conversionFactor() const {
    // A null value or a failed read gives std::nullopt. A zero factor is passed on and rejected in
    // convertPrice().
    try {
        db::Query q(m_session.lager(), kStepRead);
        const QVariant v = q.exec(QStringLiteral("SELECT EURO_UMRECHNUNGSFAKTOR FROM ALSYSTEM")).scalar();
        if (v.isNull())
            return std::nullopt;
        return v.toDouble();
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

// Each of the three lookup lists is read fresh on every call.
QStringList ArticleStore::groups() const {
    return readList(m_session.lager(), QStringLiteral("SELECT GRUPPE FROM ARTIKELGRUPPEN"));
}

QStringList ArticleStore::units() const {
    return readList(m_session.lager(), QStringLiteral("SELECT MENGENEINHEIT FROM ARTIKELMENGENEINHEITEN"));
}

QStringList ArticleStore::locationTypes() const {
    return readList(m_session.lager(), QStringLiteral("SELECT LAGERORTTYP FROM LAGERORTTYP"));
}

QString convertPrice(ArticleRecord& record, const QString& leftColumn, std::optional<double> factor) {
    // Euro prices are multiplied into the second currency, and second-currency prices are divided
    // back. Example with factor 2: VK_2W 3.33 gives VK_EURO 1.665, which round2() makes 1.67.
    // Nothing is converted, and an empty name is returned, without a usable factor, for an empty
    // source, for a non-price column or for a non-finite result. Otherwise the target goes through
    // set(), which marks it edited, and its name is returned.
    const QString c = leftColumn.toUpper();
    if (!factor || *factor == 0 || record.isNull(c))
        return {};
    QString target;
    bool multiply = true;
    if (c == QLatin1String("EK_EURO")) {
        target = QStringLiteral("EK_2W");
    } else if (c == QLatin1String("VK_EURO")) {
        target = QStringLiteral("VK_2W");
    } else if (c == QLatin1String("EK_2W")) {
        target = QStringLiteral("EK_EURO");
        multiply = false;
    } else if (c == QLatin1String("VK_2W")) {
        target = QStringLiteral("VK_EURO");
        multiply = false;
    } else {
        return {};
    }
    const double source = record.value(c).toDouble();
    const double v = multiply ? source * *factor : source / *factor;
    if (!std::isfinite(v))
        return {};
    record.set(target, round2(v));
    return target;
}

bool updateDeliveryDate(ArticleRecord& record) {
    // LIEFERTERMIN becomes BESTELLDATUM plus LIEFERZEIT days, e.g. a delivery time of 14 puts it
    // two weeks after the order date. An invalid order date or an empty delivery time changes
    // nothing and gives false.
    const QDate ordered = record.value(QStringLiteral("BESTELLDATUM")).toDate();
    const QVariant days = record.value(QStringLiteral("LIEFERZEIT"));
    if (!ordered.isValid() || days.isNull())
        return false;
    return record.set(QStringLiteral("LIEFERTERMIN"), ordered.addDays(days.toInt()));
}

bool articleExists(const db::Connection& lager, const QString& number) {
    // True when at least one Stammdaten row carries the number.
    db::Query q(lager, kStepRead);
    q.prepare(
        QStringLiteral("SELECT Count(Artikelnummer) AS Anzahl FROM Stammdaten WHERE :P1 = Artikelnummer"));
    return q.bind(QStringLiteral("P1"), number).exec().scalar(0).toInt() > 0;
}

std::optional<ArticleSummary> readArticle(const db::Connection& lager, const QString& number) {
    // Reads one article's summary columns; when no row is found, the result is std::nullopt.
    db::Query q(lager, kStepRead);
    q.prepare(QStringLiteral(
        "SELECT ARTIKELNUMMER, ARTIKELBEZEICHNUNG1, ARTIKELBEZEICHNUNG2, ARTIKELBEZEICHNUNG3, GRUPPE, "
        "LAGERBESTAND, VK_EURO, LETZTER_WA, MENGENEINHEIT, VERPACKUNGSEINHEIT, VORGABE_WE_MENGE, "
        "VORGABE_WA_MENGE FROM Stammdaten WHERE ARTIKELNUMMER = :P1"));
    q.bind(QStringLiteral("P1"), number).exec();
    if (!q.next())
        return std::nullopt;
    ArticleSummary a;
    a.number = q.text(QStringLiteral("ARTIKELNUMMER"));
    a.bezeichnung1 = q.text(QStringLiteral("ARTIKELBEZEICHNUNG1"));
    a.bezeichnung2 = q.text(QStringLiteral("ARTIKELBEZEICHNUNG2"));
    a.bezeichnung3 = q.text(QStringLiteral("ARTIKELBEZEICHNUNG3"));
    a.gruppe = q.text(QStringLiteral("GRUPPE"));
    a.lagerbestand = q.number(QStringLiteral("LAGERBESTAND"));
    a.vkEuro = q.number(QStringLiteral("VK_EURO"));
    a.mengeneinheit = q.text(QStringLiteral("MENGENEINHEIT"));
    a.verpackungseinheit = q.number(QStringLiteral("VERPACKUNGSEINHEIT"));
    a.vorgabeWeMenge = q.number(QStringLiteral("VORGABE_WE_MENGE"));
    a.vorgabeWaMenge = q.number(QStringLiteral("VORGABE_WA_MENGE"));
    if (q.next()) // the key makes this impossible; kept as the rule says: exactly one row
        return std::nullopt;
    return a;
}

// Fixed sort choices in this order. Only the two free fields take their captions from the
// settings, and only when those are set.
QList<SortColumn> sortColumns(const app::SettingsRow& settings) {
    QList<SortColumn> l = {
        {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("Artikelnummer")},
        {QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("Artikelbezeichnung")},
        {QStringLiteral("ARTIKELBEZEICHNUNG2"), QStringLiteral("Artikelbezeichnung2")},
        {QStringLiteral("ARTIKELBEZEICHNUNG3"), QStringLiteral("Artikelbezeichnung3")},
        {QStringLiteral("GRUPPE"), QStringLiteral("Artikelgruppe")},
        {QStringLiteral("FREIFELD1"), QStringLiteral("Freifeld1")},
        {QStringLiteral("FREIFELD2"), QStringLiteral("Freifeld2")},
        {QStringLiteral("LAGERBESTAND"), QStringLiteral("Lagerbestand")},
        {QStringLiteral("BESTELLBESTAND"), QStringLiteral("Bestellbestand")},
        {QStringLiteral("EK_EURO"), QStringLiteral("EK Preis / Euro")},
        {QStringLiteral("VK_EURO"), QStringLiteral("VK Preis / Euro")},
        {QStringLiteral("LIEFERANT_NAME1"), QStringLiteral("Lieferant/Name1")},
    };
    for (SortColumn& s : l) {
        if (s.column.startsWith(QLatin1String("FREIFELD"))) {
            const QString caption = settings.text(QStringLiteral("BEZEICHNUNG_") + s.column);
            if (!caption.isEmpty())
                s.caption = caption;
        }
    }
    return l;
}

} // namespace tolvex::articles
