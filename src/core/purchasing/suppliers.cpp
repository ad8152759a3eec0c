/*
 * Checks, stores, reads and deletes supplier rows in the Lieferanten table of the Lager database,
 * builds the SQL statements for supplier lists, filters, a supplier's articles and its deliveries,
 * and loads any such statement into a table model for display. supplierColumns() is the one column
 * list from which the column lists, placeholders, binds, text checks and sort and filter checks
 * are derived, so a column added there flows into insert, update, read and supplierAt alike. A
 * save runs checkGiven, then the counter takeover, then the duplicate checks, then the write in a
 * retried transaction; an update keeps NAME1 fixed and matches the row on number and NAME1.
 * ResultModel runs a Statement forward-only, keeps every row in memory and formats values German
 * style; supplierAt turns one of its rows back into a Supplier, and printSupplierReport hands the
 * same statements to the report control.
 */
#include "suppliers.h"

#include "app/counterupdate.h"
#include "app/numbers.h"
#include "app/systemsettings.h"
#include "db/dialect.h"
#include "db/names.h"
#include "db/query.h"
#include "db/schema.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace tolvex::purchasing {

namespace {

// Step text given to every query and transaction that saves, reads or deletes a supplier in this
// part.
const QString kStep = QStringLiteral("Fehler beim Speichern des Lieferanten");
const QString kNummer = QLatin1String(db::col::LIEFERANTENNUMMER);
const QString kName1 = QLatin1String(db::col::NAME1);

QString msgText(settings::MessageCatalogue::Key key) {
    return settings::message(key);
}

// An empty text is bound as a typed null string, so empty fields are written as NULL, not as an
// empty string.
QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// Names follow supplierColumns() order; insertSupplier builds its placeholders in that same order,
// so both lists stay aligned.
QString columnList(const QString& prefix = {}) {
    QStringList names;
    for (const SupplierColumn& c : supplierColumns())
        names << prefix + c.name;
    return names.join(QStringLiteral(", "));
}

// Only Text columns, so LIEFERANTENNUMMER (Integer) is left out and always bound separately by the
// callers.
QStringList textColumns() {
    QStringList names;
    for (const SupplierColumn& c : supplierColumns())
        if (c.type == FieldType::Text)
            names << c.name;
    return names;
}

// Texts outside Latin-1 or longer than their column are refused before anything is written.
void checkFits(const Supplier& s) {
    // Without a table or column definition, or with width 0, only the Latin-1 check applies; with
    // width 30, a 31-character value is refused with the value and 30 as arguments.
    const db::TableDef* t =
        db::Schema::builtIn().table(db::DatabaseKind::Lager, QLatin1String(db::tbl::Lieferanten));
    for (const QString& column : textColumns()) {
        const QString value = s.text(column);
        if (!db::fitsLatin1(value))
            throw Refused(msgText(msgkey::TextNichtLatin1).arg(value), column);
        const db::ColumnDef* c = t ? t->column(column) : nullptr;
        if (c && c->width > 0 && value.size() > c->width)
            throw Refused(msgText(msgkey::TextZuLang).arg(value).arg(c->width), column);
    }
}

// Trims first, so " 42 " gives 42; "12a" or a number beyond int range fails toInt and is refused
// with the trimmed text.
int numberOf(const Supplier& s) {
    const QString t = s.nummer.trimmed();
    if (t.isEmpty())
        throw Refused(msgText(msgkey::LieferantNummerFehlt), kNummer);
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        throw Refused(msgText(msgkey::LieferantNummerKeineZahl).arg(t), kNummer);
    return n;
}

// Checks 1 and 2 of a save and the texts; returns the number.
int checkGiven(const Supplier& s) {
    if (s.nummer.trimmed().isEmpty())
        throw Refused(msgText(msgkey::LieferantNummerFehlt), kNummer);
    if (s.text(kName1).isEmpty())
        throw Refused(msgText(msgkey::LieferantNameFehlt), kName1);
    const int n = numberOf(s);
    checkFits(s);
    return n;
}

// Binds the single parameter P1 and reads the first column of the result as an integer.
int countWhere(const db::Connection& lager, const QString& sql, const QVariant& value) {
    db::Query q(lager, kStep);
    q.prepare(sql).bind(QStringLiteral("P1"), value);
    return q.scalar(0).toInt();
}

// Runs outside any transaction; insertSupplier covers a concurrent insert through its
// unique-violation handling.
bool numberInUse(const db::Connection& lager, int number) {
    return countWhere(lager,
                      QStringLiteral("SELECT Count(Lieferantennummer) AS Anzahl FROM Lieferanten WHERE "
                                     ":P1 = Lieferantennummer"),
                      number) > 0;
}

bool nameInUse(const db::Connection& lager, const QString& name1) {
    return countWhere(lager,
                      QStringLiteral("SELECT Count(Name1) AS Anzahl FROM Lieferanten WHERE :P1 = Name1"),
                      name1) > 0;
}

// With withName1 false (update) NAME1 is skipped, because the update binds it itself as part of
// its WHERE key.
void bindTexts(db::Query& q, const Supplier& s, bool withName1) {
    for (const QString& column : textColumns())
        if (withName1 || column != kName1)
            q.bind(column, textOrNull(s.text(column)));
}

// The counter as the program reads it: nullopt when it is empty or no number.
std::optional<qint64> readCounter(const db::Connection& lager) {
    // Reads the first ALSYSTEM row; the value is read as a double and floored, so 41.7 gives 41.
    // No row, NULL, text that is no number, or an infinite value all give nullopt.
    db::Query q(lager, kStep);
    q.exec(QStringLiteral("SELECT LIEFERANTENNUMMER FROM ALSYSTEM"));
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    bool ok = false;
    const double d = q.value(0).toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return qint64(std::floor(d));
}

} // namespace

// what() carries the same text; the field names the column the refusal belongs to and is empty for
// refusals of a list or sort choice.
Refused::Refused(QString text, QString field, Severity severity)
    : std::runtime_error(text.toStdString()), m_text(std::move(text)), m_field(std::move(field)),
      m_severity(severity) {}

const QList<SupplierColumn>& supplierColumns() {
    // Built once on first use; 21 fixed columns plus FREIFELD1 to FREIFELD5 give 26. The fourth
    // value is the shown flag that supplierFilterStatement checks.
    static const QList<SupplierColumn> columns = [] {
        using T = FieldType;
        QList<SupplierColumn> c = {
            {QStringLiteral("LIEFERANTENNUMMER"), QStringLiteral("Lieferantennummer"), T::Integer, true},
            {QStringLiteral("NAME1"), QStringLiteral("Name1"), T::Text, true},
            {QStringLiteral("NAME2"), QStringLiteral("Name2"), T::Text, true},
            {QStringLiteral("NAME3"), QStringLiteral("Name3"), T::Text, true},
            {QStringLiteral("STRASSE"), QStringLiteral("Straße"), T::Text, true},
            {QStringLiteral("PLZ"), QStringLiteral("Postleitzahl"), T::Text, true},
            {QStringLiteral("ORT"), QStringLiteral("Ort"), T::Text, true},
            {QStringLiteral("LAND"), QStringLiteral("Land"), T::Text, true},
            {QStringLiteral("TELEFON1"), QStringLiteral("Telefon1"), T::Text, true},
            {QStringLiteral("TELEFON2"), QStringLiteral("Telefon2"), T::Text, true},
            {QStringLiteral("FAX1"), QStringLiteral("Fax1"), T::Text, true},
            {QStringLiteral("FAX2"), QStringLiteral("Fax2"), T::Text, true},
            {QStringLiteral("MOBIL1"), QStringLiteral("MobilTelefon1"), T::Text, true},
            {QStringLiteral("MOBIL2"), QStringLiteral("MobilTelefon2"), T::Text, true},
            {QStringLiteral("INTERNET1"), QStringLiteral("Internetadresse1"), T::Text, true},
            {QStringLiteral("INTERNET2"), QStringLiteral("Internetadresse2"), T::Text, true},
            {QStringLiteral("ANSPRECHPARTNER1"), QStringLiteral("Ansprechpartner1"), T::Text, true},
            {QStringLiteral("ANSP1_DURCHWAHL"), QStringLiteral("Anspr.1 Durchwahl"), T::Text, true},
            {QStringLiteral("ANSPRECHPARTNER2"), QStringLiteral("Ansprechpartner2"), T::Text, true},
            {QStringLiteral("ANSP2_DURCHWAHL"), QStringLiteral("Anspr.2 Durchwahl"), T::Text, true},
            {QStringLiteral("EIGENE_KDNR"), QStringLiteral("Eigene Kundennr."), T::Text, true},
        };
        // i <= 3 marks FREIFELD1 to FREIFELD3 as shown; FREIFELD4 and FREIFELD5 are stored and
        // read but refused as filter columns.
        for (int i = 1; i <= 5; ++i)
            c.append(
                {QStringLiteral("FREIFELD%1").arg(i), QStringLiteral("Freifeld%1").arg(i), T::Text, i <= 3});
        return c;
    }();
    return columns;
}

// Case-insensitive and trimmed, so " name1" finds NAME1; the pointer refers into the static list
// and stays valid for the program's lifetime.
const SupplierColumn* supplierColumn(const QString& name) {
    for (const SupplierColumn& c : supplierColumns())
        if (c.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The only columns orderBy accepts; each must also exist in supplierColumns().
const QStringList& supplierSortColumns() {
    static const QStringList columns = {QStringLiteral("LIEFERANTENNUMMER"),
                                        QStringLiteral("NAME1"),
                                        QStringLiteral("NAME2"),
                                        QStringLiteral("NAME3"),
                                        QStringLiteral("ORT"),
                                        QStringLiteral("FREIFELD1")};
    return columns;
}

// An empty proposal becomes "0", so the number field is never left empty by the proposal.
QString proposeSupplierNumber(const db::Connection& lager) {
    const QString p = app::RunningNumbers(lager).propose(app::Counter::Lieferantennummer);
    return p.isEmpty() ? QStringLiteral("0") : p;
}

// With an empty counter it is only set to 0 and the typed number is not taken over on this save.
// Otherwise the counter moves on only when the typed number is exactly the next one: counter 41
// and " 42 " passes 41 as the expected value and 42 as the new one; any other number leaves it
// alone.
void takeOverSupplierCounter(const db::Connection& lager, const QString& numberText) {
    const std::optional<qint64> counter = readCounter(lager);
    if (!counter) {
        // an empty counter starts at 0 (only while it is still empty)
        db::withRetry([&] {
            db::Transaction t(lager, kStep);
            db::Query q(lager, kStep);
            q.exec(
                QStringLiteral("UPDATE ALSYSTEM SET LIEFERANTENNUMMER = 0 WHERE LIEFERANTENNUMMER IS NULL"));
            t.commit();
            return 0;
        });
        return;
    }
    if (numberText.trimmed() == QString::number(*counter + 1))
        app::setCounterIfUnchanged(lager, app::Counter::Lieferantennummer, *counter, *counter + 1);
}

int insertSupplier(const db::Connection& lager, const Supplier& s) {
    // The counter takeover runs before the duplicate checks, so it happens even when one of them
    // then refuses the save.
    const int number = checkGiven(s);
    takeOverSupplierCounter(lager, s.nummer);
    const QString name1 = s.text(kName1);
    if (numberInUse(lager, number))
        throw Refused(msgText(msgkey::LieferantNummerVorhanden), kNummer);
    if (nameInUse(lager, name1))
        throw Refused(msgText(msgkey::LieferantNameVorhanden), kName1);
    QStringList placeholders;
    for (const SupplierColumn& c : supplierColumns())
        placeholders << QLatin1Char(':') + c.name;
    // The column list and placeholder list both come from supplierColumns(), so every column is
    // written, empty texts as NULL.
    try {
        db::withRetry([&] {
            db::Transaction t(lager, kStep);
            db::Query q(lager, kStep);
            q.prepare(QStringLiteral("INSERT INTO Lieferanten (%1) VALUES (%2)")
                          .arg(columnList(), placeholders.join(QStringLiteral(", "))));
            q.bind(kNummer, number);
            bindTexts(q, s, true);
            q.exec();
            t.commit();
            return 0;
        });
    } catch (const db::DbError& e) {
        // Only unique violations are turned into refusals; any other database error is rethrown
        // unchanged. A violation here means a row with this number or name appeared after the
        // checks above.
        if (e.kind() != db::ErrorKind::UniqueViolation)
            throw;
        // The name message is chosen only when the name now exists and the number does not; in
        // every other case, including both existing, the number message is given.
        if (nameInUse(lager, name1) && !numberInUse(lager, number))
            throw Refused(msgText(msgkey::LieferantNameVorhanden), kName1);
        throw Refused(msgText(msgkey::LieferantNummerVorhanden), kNummer);
    }
    return number;
}

void updateSupplier(const db::Connection& lager, const Supplier& s) {
    // The stored row is read first: a missing number is refused, and a NAME1 different from the
    // stored one is refused because NAME1 cannot be changed by an update.
    const int number = checkGiven(s);
    const std::optional<Supplier> stored = readSupplier(lager, number);
    if (!stored)
        throw Refused(msgText(msgkey::LieferantNichtVorhanden), kNummer);
    if (stored->text(kName1) != s.text(kName1))
        throw Refused(msgText(msgkey::LieferantNameFest), kName1);
    takeOverSupplierCounter(lager, s.nummer);
    QStringList sets;
    for (const QString& column : textColumns())
        if (column != kName1)
            sets << column + QStringLiteral(" = :") + column;
    db::withRetry([&] {
        db::Transaction t(lager, kStep);
        db::Query q(lager, kStep);
        // Matching on both number and NAME1 makes expectOneRow fail when the row was deleted or
        // renamed between the read above and this update.
        q.prepare(QStringLiteral("UPDATE Lieferanten SET %1 WHERE LIEFERANTENNUMMER = :LIEFERANTENNUMMER AND "
                                 "NAME1 = :NAME1")
                      .arg(sets.join(QStringLiteral(", "))));
        q.bind(kNummer, number).bind(kName1, s.text(kName1));
        bindTexts(q, s, false);
        q.exec().expectOneRow();
        t.commit();
        return 0;
    });
}

// Reads one row by number; the number comes back as text so the Supplier holds it as the form
// shows it.
std::optional<Supplier> readSupplier(const db::Connection& lager, int number) {
    db::Query q(lager, kStep);
    q.prepare(QStringLiteral("SELECT %1 FROM Lieferanten WHERE LIEFERANTENNUMMER = :P1").arg(columnList()))
        .bind(QStringLiteral("P1"), number)
        .exec();
    if (!q.next())
        return std::nullopt;
    Supplier s;
    s.nummer = QString::number(q.integer(kNummer));
    for (const QString& column : textColumns())
        s.set(column, q.text(column));
    return s;
}

bool deleteSupplier(const db::Connection& lager, app::Asker& asker, int number) {
    // An unanswered question throws QuestionUnanswered with the question's text; any answer other
    // than Yes returns false without touching the database.
    const app::Answer a = asker.ask({settings::message(msg::LieferantLoeschen), {}});
    if (a == app::Answer::Unanswered)
        throw app::QuestionUnanswered{settings::message(msg::LieferantLoeschen)};
    if (a != app::Answer::Yes)
        return false;
    db::withRetry([&] {
        db::Transaction t(lager, kStep);
        db::Query q(lager, kStep);
        // expectOneRow makes a number that no longer exists fail inside the transaction instead of
        // counting as deleted.
        q.prepare(QStringLiteral("DELETE FROM Lieferanten WHERE LIEFERANTENNUMMER = :P1"))
            .bind(QStringLiteral("P1"), number)
            .exec()
            .expectOneRow();
        t.commit();
        return 0;
    });
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Unknown or non-sortable columns are refused as errors. The ORDER BY uses the name from the
// column list, never the caller's text, so only listed column names reach the SQL.
QString orderBy(db::Dialect dialect, const QString& sortColumn) {
    const SupplierColumn* c = supplierColumn(sortColumn);
    if (!c || !supplierSortColumns().contains(c->name))
        throw Refused(msgText(msgkey::NameNichtErlaubt).arg(sortColumn), {}, Refused::Severity::Error);
    // Text columns sort without regard to case; the number sorts by its value (2 before 10).
    if (c->type != FieldType::Text)
        return QStringLiteral(" ORDER BY ") + c->name;
    return QStringLiteral(" ORDER BY ") + db::dialect::upper(dialect, c->name);
}

} // namespace

// The unfiltered list, ordered by number and then NAME1.
Statement supplierListStatement() {
    return {QStringLiteral("SELECT %1 FROM Lieferanten ORDER BY Lieferantennummer, Name1").arg(columnList()),
            {}};
}

Statement sortedSupplierStatement(db::Dialect dialect, const QString& sortColumn) {
    return {QStringLiteral("SELECT %1 FROM Lieferanten").arg(columnList()) + orderBy(dialect, sortColumn),
            {}};
}

Statement supplierFilterStatement(db::Dialect dialect, SearchMode mode, const QString& column,
                                  const QString& term, const QString& sortColumn) {
    // The sort column is checked first, so an invalid sort choice is refused in every mode,
    // including Suchen, which ignores column and term and returns the plain sorted list.
    const QString order = orderBy(dialect, sortColumn);
    if (mode == SearchMode::Suchen)
        return sortedSupplierStatement(dialect, sortColumn);
    const SupplierColumn* c = supplierColumn(column);
    if (!c || !c->shown)
        throw Refused(msgText(msgkey::NameNichtErlaubt).arg(column), {}, Refused::Severity::Error);
    const QString select = QStringLiteral("SELECT %1 from Lieferanten WHERE ").arg(columnList());
    // Partial match: non-text columns are cast to text, so the term "4" on the number finds 4, 14
    // and 42; the term is wrapped in % and both sides are upper-cased, so case does not matter.
    if (mode == SearchMode::FilterTeilstring) {
        const QString expression =
            c->type == FieldType::Text ? c->name : db::dialect::castToText(dialect, c->name);
        return {select + db::dialect::upper(dialect, expression) + QStringLiteral(" LIKE UPPER(:P1)") + order,
                {{QStringLiteral("P1"), QStringLiteral("%") + term + QStringLiteral("%")}}};
    }
    QVariant value = term;
    // Exact match on the number needs an integer term after trimming; "abc" is refused as an error
    // tied to the search field. A text term is compared exactly as typed.
    if (c->type == FieldType::Integer) {
        bool ok = false;
        value = term.trimmed().toInt(&ok);
        if (!ok)
            throw Refused(msgText(msgkey::LagerWertNichtKonvertierbar).arg(term),
                          QStringLiteral("Suchbegriff"), Refused::Severity::Error);
    }
    return {select + c->name + QStringLiteral(" = :P1") + order, {{QStringLiteral("P1"), value}}};
}

// Arguments are the term and the column's caption; an unknown column is shown by the name passed
// in.
QString emptyFilterMessage(const QString& column, const QString& term) {
    const SupplierColumn* c = supplierColumn(column);
    return msgText(msgkey::WertNichtGefunden).arg(term, c ? c->caption : column);
}

// Articles are joined to the supplier through Stammdaten.Lieferant_Name1, while the WHERE
// restricts to the given number and NAME1.
Statement articlesOfSupplierStatement(int number, const QString& name1) {
    return {
        QStringLiteral(
            "SELECT S.Artikelnummer, S.Artikelbezeichnung1, S.Artikelbezeichnung2, S.Artikelbezeichnung3, "
            "S.Gruppe, S.Mengeneinheit, S.Lagerbestand, S.Bestellbestand, S.EK_Euro, S.Rabatt_Aufschlag, "
            "S.Artikelnr_Lieferant, S.Bestellnummer, S.Bestelldatum, S.Bestellmenge, S.Lieferzeit, "
            "S.Liefertermin, L.Lieferantennummer, L.Name1 FROM Lieferanten L JOIN Stammdaten S ON L.Name1 = "
            "S.Lieferant_Name1 WHERE L.Lieferantennummer = :P1 AND L.Name1 = :P2 ORDER BY S.Artikelnummer"),
        {{QStringLiteral("P1"), number}, {QStringLiteral("P2"), name1}}};
}

const QStringList& deliverySortChoices() {
    // 14 choices; their indices are the sortChoice values of deliveriesStatement: 0 Artikelnummer,
    // 1 date and time, 2 Sachbearbeiter, 3 to 12 Bemerkung to Bemerkung10, 13 Lager and Lagerort.
    static const QStringList choices = [] {
        QStringList c = {QStringLiteral("Artikelnummer"), QStringLiteral("Datum, Uhrzeit"),
                         QStringLiteral("Sachbearbeiter"), QStringLiteral("Bemerkung")};
        for (int i = 2; i <= 10; ++i)
            c << QStringLiteral("Bemerkung%1").arg(i);
        c << QStringLiteral("Lager,Lagerort");
        return c;
    }();
    return choices;
}

Statement deliveriesStatement(int number, const QString& name1, const QString& article, int sortChoice) {
    // The range check makes every index from 3 to 12 reach the default branch, so the switch needs
    // no other guard.
    if (sortChoice < 0 || sortChoice >= deliverySortChoices().size())
        throw Refused(msgText(msgkey::NameNichtErlaubt).arg(sortChoice), {}, Refused::Severity::Error);
    QString sql = QStringLiteral(
        "SELECT U.ARTIKELNUMMER, U.LIEFERDATUM, U.UHRZEIT, U.LIEFERMENGE, U.LAGER, U.LAGERORT, "
        "U.SACHBEARBEITER, "
        "U.PREIS, U.BEMERKUNG, U.BEMERKUNG2, U.BEMERKUNG3, U.BEMERKUNG4, U.BEMERKUNG5, U.BEMERKUNG6, "
        "U.BEMERKUNG7, U.BEMERKUNG8, U.BEMERKUNG9, U.BEMERKUNG10, U.PALETTEN, U.AUFTRAGSNUMMER, "
        "U.LIEFERANTENNUMMER, U.LIEFERANTENNAME1, S.ARTIKELNUMMER as SARTNR, S.EK_EURO, S.VK_EURO, "
        "S.VERPACKUNGSEINHEIT FROM Eingang U JOIN Stammdaten S ON U.ARTIKELNUMMER = S.ARTIKELNUMMER "
        "WHERE (U.LIEFERANTENNUMMER = :LIEFERANTENNUMMER) and (U.LIEFERANTENNAME1 = :NAME1) ");
    Statement s;
    s.params = {{QStringLiteral("LIEFERANTENNUMMER"), number}, {QStringLiteral("NAME1"), name1}};
    // An empty article means all deliveries of the supplier; otherwise the extra condition and its
    // P1 parameter are added together.
    if (!article.isEmpty()) {
        sql += QStringLiteral("and (U.ARTIKELNUMMER = :P1) ");
        s.params.append({QStringLiteral("P1"), article});
    }
    switch (sortChoice) {
    case 0:
        sql += QStringLiteral("ORDER BY U.ARTIKELNUMMER desc, U.LIEFERDATUM desc, U.UHRZEIT desc");
        break;
    case 1:
        sql += QStringLiteral("ORDER BY U.LIEFERDATUM desc, U.UHRZEIT desc, U.ARTIKELNUMMER desc");
        break;
    case 2:
        sql += QStringLiteral("ORDER BY U.SACHBEARBEITER desc, U.LIEFERDATUM desc, U.UHRZEIT desc");
        break;
    case 13:
        sql += QStringLiteral("ORDER BY U.LAGER desc, U.LAGERORT desc, U.LIEFERDATUM desc, U.UHRZEIT desc");
        break;
    default: {
        // Example: choice 7 gives n = 5 and sorts by BEMERKUNG5; choice 12 gives BEMERKUNG10.
        // Every order is descending with date and time as tiebreak.
        const int n = sortChoice - 2; // 3 -> BEMERKUNG, 4 -> BEMERKUNG2 ...
        const QString column = n == 1 ? QStringLiteral("BEMERKUNG") : QStringLiteral("BEMERKUNG%1").arg(n);
        sql += QStringLiteral("ORDER BY U.%1 desc, U.LIEFERDATUM desc, U.UHRZEIT desc").arg(column);
    }
    }
    s.sql = sql;
    return s;
}

// ---------------------------------------------------------------------------------------------

ResultModel::ResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultModel::load(const db::Connection& connection, const Statement& statement) {
    // The query runs and every row is read before beginResetModel, so views see a single reset
    // that carries the complete new data.
    db::Query q(connection, QStringLiteral("Fehler beim Lesen der Lieferanten"));
    q.setForwardOnly(true);
    q.prepare(statement.sql);
    for (const auto& [name, value] : statement.params)
        q.bind(name, value);
    q.exec();
    QStringList columns;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        columns << rec.fieldName(i).toUpper();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            QVariant v = q.value(c);
            // A timestamp at exactly midnight becomes a plain date, so it is shown as dd.MM.yyyy
            // without time; a real value of 00:00:00 is shortened the same way.
            if (v.typeId() == QMetaType::QDateTime && v.toDateTime().time() == QTime(0, 0))
                v = v.toDateTime().date();
            row << v;
        }
        rows << row;
    }
    beginResetModel();
    m_columns = columns;
    m_rows = std::move(rows);
    m_statement = statement;
    endResetModel();
}

void ResultModel::clear() {
    // Only the rows go; columns and the last statement stay, so headers remain in place.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// EditRole gives the stored value unchanged; DisplayRole gives text; every other role gives an
// empty value.
QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const QVariant& v = m_rows.at(index.row()).at(index.column());
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole)
        return {};
    if (v.isNull())
        return QString();
    const QLocale german(QLocale::German, QLocale::Germany);
    // Money columns get two decimals in German notation, so 1234.5 shows as "1.234,50"; other
    // doubles go through app::formatGermanNumber.
    if (m_money.contains(m_columns.at(index.column())))
        return german.toString(v.toDouble(), 'f', 2);
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return app::formatGermanNumber(v.toDouble());
    default:
        return v.toString();
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Captions are looked up by the upper-case column name; a column without a caption shows its
    // name.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_captions.value(m_columns.at(section), m_columns.at(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

// -1 when the result has no such column.
int ResultModel::columnOf(const QString& name) const {
    return int(m_columns.indexOf(name.toUpper()));
}

QVariant ResultModel::value(int row, const QString& column) const {
    const int c = columnOf(column);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows.at(row).at(c);
}

// Compares string forms, so an integer 42 is found by "42"; returns the first matching row, or -1
// when none matches or the column is unknown.
int ResultModel::find(const QString& column, const QVariant& value) const {
    const int c = columnOf(column);
    if (c < 0)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).at(c).toString() == value.toString())
            return i;
    return -1;
}

// Indices are the choice values of printSupplierReport: 0 and 1 print suppliers with their
// articles, 2 the list, 3 the deliveries.
const QStringList& supplierReportChoices() {
    static const QStringList choices = {
        QStringLiteral("Akt. Lieferant m. Artikel"), QStringLiteral("Alle Lieferanten m. Artikeln"),
        QStringLiteral("Lieferantenübersicht"), QStringLiteral("Lieferungen dieses Lieferanten")};
    return choices;
}

reports::Outcome printSupplierReport(app::Session& session, reports::ReportFrontend& frontend, int choice,
                                     const SupplierReportData& data, reports::Target target,
                                     const QString& pdfPath) {
    const std::unique_ptr<reports::ReportControl> control =
        reports::warehouseReportControl(session, frontend);
    auto query = [](const Statement& s) {
        reports::QuerySpec q;
        q.statement = s.sql;
        q.params = s.params;
        return q;
    };
    // Choice 0 prints the one supplier given by number and NAME1, choice 1 every supplier of
    // data.list, each with its articles linked through LIEFERANTENNUMMER and NAME1.
    if (choice == 0 || choice == 1) {
        const Statement master =
            choice == 0
                ? Statement{QStringLiteral("SELECT * FROM Lieferanten WHERE Lieferantennummer = :P1 and "
                                           "Name1 = :P2"),
                            {{QStringLiteral("P1"), data.number}, {QStringLiteral("P2"), data.name1}}}
                : data.list;
        // The arguments only serve to obtain the SQL text; its placeholders stay in the statement.
        Statement detail = articlesOfSupplierStatement(0, {});
        detail.params.clear(); // bound per supplier from the link columns
        reports::MultiTableSpec spec = reports::masterDetail(
            QStringLiteral("Lieferanten/Artikel"), QStringLiteral("Lief_Art.lst"), query(master),
            QStringLiteral("Art"), QStringLiteral("Artikel"), query(detail), {kNummer, kName1},
            QStringLiteral("Lief"), QStringLiteral("Lieferanten"));
        spec.target = target;
        spec.extras.pdfPath = pdfPath;
        return control->run(spec);
    }
    reports::PrintJobSpec job;
    job.target = target;
    job.extras.pdfPath = pdfPath;
    // Choice 2 prints data.list; every other choice past 1 prints data.deliveries, since no
    // further check is made.
    if (choice == 2) {
        job.title = QStringLiteral("Lieferanten");
        job.project = QStringLiteral("Liefer.lst");
        job.data = query(data.list);
    } else {
        job.title = QStringLiteral("Artikel-Lieferungen");
        job.project = QStringLiteral("LiefLief.lst");
        job.data = query(data.deliveries);
    }
    return control->run(job);
}

// A row outside the model gives an empty Supplier. Values are read by column name, so the
// statement's column order does not matter, and NULLs become empty texts.
Supplier supplierAt(const ResultModel& list, int row) {
    Supplier s;
    if (row < 0 || row >= list.rowCount())
        return s;
    s.nummer = list.value(row, kNummer).toString();
    for (const QString& column : textColumns())
        s.set(column, list.value(row, column).toString());
    return s;
}

} // namespace tolvex::purchasing
