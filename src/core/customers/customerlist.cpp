/*
 * Shows the customer table and one customer's goods issues as read-only Qt list models.
 * CustomerListModel sends every statement through run(), which binds P1, P2, … and keeps the
 * statement and its values so that refresh() can run the same list again. Column names and
 * operators are checked against fixed lists before they reach statement text. issueQuery() builds
 * the issue statement from the customer, a field or time filter and a sort choice, and
 * CustomerIssuesModel::open() runs it. Both models format values for display and right-align them
 * by the database type.
 */
#include "customerlist.h"

#include "app/numbers.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/modelrows.h"
#include "db/query.h"
#include "settings/messages.h"

#include <QDateTime>
#include <QSqlRecord>
#include <cmath>

namespace tolvex::customers {

namespace {

// The step texts that queries and refusals carry: the customer list reports under kStepList, the
// issue list under kStepIssues.
const QString kStepList = QStringLiteral("Fehler beim Öffnen der Kundenliste");
const QString kStepIssues = QStringLiteral("Fehler beim Öffnen der Kunden-Warenausgänge");

// Applies only to DisplayRole values. A double becomes German number text, a date-time is shown as
// its date with the time dropped, and a date is formatted. A null stays null, so an empty cell
// stays empty; other types pass unchanged.
QVariant displayed(const QVariant& v) {
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::Double:
        return app::formatGermanNumber(v.toDouble());
    case QMetaType::QDateTime:
        return app::formatGermanDate(v.toDateTime().date());
    case QMetaType::QDate:
        return app::formatGermanDate(v.toDate());
    default:
        return v;
    }
}

// Gets the raw DisplayRole value, before displayed() turns numbers into text, so alignment follows
// the database type. An empty QVariant leaves the view's default alignment.
QVariant alignment(const QVariant& raw) {
    const int t = raw.typeId();
    if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace

// The connection is held by reference, so it must outlive the model.
CustomerListModel::CustomerListModel(const db::Connection& kunden, QObject* parent)
    : QSqlQueryModel(parent), m_kunden(kunden) {}

const QList<CustomerListModel::SortChoice>& CustomerListModel::sortChoices() {
    // Built once; the column names are upper case because sortBy() upper-cases its argument before
    // comparing.
    static const QList<SortChoice> choices = {
        {QStringLiteral("Kundennummer"), QStringLiteral("KDNR")},
        {QStringLiteral("Kundengruppe"), QStringLiteral("GRUPPE")},
        {QStringLiteral("Name"), QStringLiteral("NAME")},
        {QStringLiteral("Ort"), QStringLiteral("ORT")},
        {QStringLiteral("Freifeld1"), QStringLiteral("FREIFELD1")},
        {QStringLiteral("Freifeld2"), QStringLiteral("FREIFELD2")},
    };
    return choices;
}

const QStringList& CustomerListModel::operators() {
    // filterExact() inserts the operator into the statement text only when it equals one of these
    // exactly.
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"),
                                    QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    return ops;
}

QStringList CustomerListModel::searchColumns() {
    // Rebuilt on each call from the customer table's columns, leaving out the memo type.
    // filterExact() and filterPartial() use it as the list of allowed column names.
    QStringList l;
    for (const QString& c : customerColumns())
        if (fieldType(c) != FieldType::Memo)
            l << c;
    return l;
}

void CustomerListModel::sortBy(const QString& column) {
    // Upper-cased so that "name" matches the sort entry "NAME".
    const QString c = column.toUpper();
    bool known = false;
    for (const SortChoice& s : sortChoices())
        known = known || s.column == c;
    // Only a column of the fixed sort list ever stands in the statement text.
    if (!known)
        throw db::DbError(kStepList, settings::message(msgkey::NameNichtErlaubt).arg(column),
                          db::ErrorKind::Refused);
    // m_sortColumn changes only after run() returns, so if the query throws, the previous sort
    // column stays. With "ort" the statement is "SELECT * FROM Kunden ORDER BY " followed by the
    // dialect's upper-case form of ORT.
    run(QStringLiteral("SELECT * FROM Kunden ORDER BY ") + db::dialect::upper(m_kunden.dialect(), c), {});
    m_sortColumn = c;
    // Emits filterChanged only when a filter was on before.
    setFiltered(false);
}

CustomerListModel::FilterResult CustomerListModel::finishFilter(const QString& noResult) {
    // rowCount() tells whether the filter's statement returned any row.
    if (rowCount() > 0) {
        setFiltered(true);
        return {};
    }
    // An empty result is not left on screen: all customers come back in the current sort, and the
    // caller gets Nothing with the message to show.
    switchFilterOff();
    return {FilterResult::Nothing, noResult};
}

CustomerListModel::FilterResult CustomerListModel::filterExact(const QString& column, const QString& op,
                                                               const QString& term) {
    const QString c = column.toUpper();
    if (!searchColumns().contains(c))
        throw db::DbError(kStepList, settings::message(msgkey::NameNichtErlaubt).arg(column),
                          db::ErrorKind::Refused);
    if (!operators().contains(op))
        throw db::DbError(kStepList, settings::message(msgkey::NameNichtErlaubt).arg(op),
                          db::ErrorKind::Refused);
    // Text columns take the term as typed, untrimmed. Other kinds go through parseInput(). Empty
    // input (a null value) or unparsable input returns Unconvertible before any statement runs, so
    // the list stays as it was.
    QVariant value;
    if (fieldType(c) == FieldType::Text) {
        value = term;
    } else {
        const std::optional<QVariant> v = parseInput(c, term);
        if (!v || v->isNull())
            return {FilterResult::Unconvertible,
                    settings::message(msgkey::LagerWertNichtKonvertierbar).arg(term)};
        value = *v;
    }
    // The value is bound, never written into the text, and the result keeps the current sort
    // column. For column "rabatt", op ">" the text is "SELECT * FROM Kunden WHERE RABATT > :P1
    // ORDER BY …".
    run(QStringLiteral("SELECT * FROM Kunden WHERE %1 %2 :P1 ORDER BY %3")
            .arg(c, op, db::dialect::upper(m_kunden.dialect(), m_sortColumn)),
        {value});
    return finishFilter(settings::message(msgkey::KundeFilterKeinErgebnis).arg(c));
}

CustomerListModel::FilterResult CustomerListModel::filterPartial(const QString& column, const QString& term) {
    const QString c = column.toUpper();
    if (!searchColumns().contains(c))
        throw db::DbError(kStepList, settings::message(msgkey::NameNichtErlaubt).arg(column),
                          db::ErrorKind::Refused);
    const db::Dialect d = m_kunden.dialect();
    // A column that is not text is cast to text by the dialect so that LIKE can compare it.
    const QString expression = fieldType(c) == FieldType::Text ? c : db::dialect::castToText(d, c);
    // Both sides are upper-cased, so the match ignores case. The bound term is wrapped in %, so
    // "mei" finds "Meier" anywhere in the column; a % or _ inside the term keeps its LIKE meaning.
    run(QStringLiteral("SELECT * FROM Kunden WHERE %1 LIKE %2 ORDER BY %3")
            .arg(db::dialect::upper(d, expression), db::dialect::upper(d, QStringLiteral(":P1")),
                 db::dialect::upper(d, m_sortColumn)),
        {QLatin1Char('%') + term + QLatin1Char('%')});
    return finishFilter(settings::message(msgkey::KundeFilterKeinErgebnis).arg(c));
}

CustomerListModel::FilterResult CustomerListModel::resubmission(const QDate& date) {
    // Sorted by VORLAGEAM, not by m_sortColumn. A row whose VORLAGEAM is null fails the <=
    // comparison and is not listed. m_sortColumn stays unchanged, so switching the filter off
    // returns to the earlier order.
    run(QStringLiteral("SELECT * FROM Kunden WHERE VORLAGEAM <= :P1 ORDER BY VORLAGEAM"), {date});
    return finishFilter(settings::message(msgkey::KundeWiedervorlageKeinErgebnis));
}

void CustomerListModel::refresh() {
    // The statement is empty only before the first run. After that the last statement runs again
    // with the same bound values, so an active filter stays applied and the filtered flag is
    // untouched.
    if (m_statement.isEmpty())
        sortBy(m_sortColumn);
    else
        run(m_statement, m_values);
}

void CustomerListModel::setFiltered(bool on) {
    if (m_filtered == on)
        return;
    m_filtered = on;
    emit filterChanged(on);
}

void CustomerListModel::run(const QString& statement, const QVariantList& values) {
    // Scrolling both ways is switched on because the model moves back and forth over the rows.
    db::Query q(m_kunden, kStepList);
    q.setForwardOnly(false);
    q.prepare(statement);
    // Values bind by position: values[0] to :P1, values[1] to :P2.
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral("P%1").arg(i + 1), values.at(i));
    q.exec();
    // Stored only after exec() returns, so refresh() repeats the last statement that ran.
    m_statement = statement;
    m_values = values;
    setQuery(std::move(q.raw()));
}

QString CustomerListModel::number(int row) const {
    // An index outside the fetched rows gives an empty number rather than reading a missing
    // record.
    if (row < 0 || row >= rowCount())
        return {};
    return record(row).value(QStringLiteral("KDNR")).toString();
}

int CustomerListModel::rowOf(const QString& nr) {
    // db::findRow tries each row with the predicate; per the header it fetches further rows as
    // needed and returns -1 when no row carries the number.
    return db::findRow(*this, [&](int r) { return number(r) == nr; });
}

QVariant CustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        // The name is upper-cased so that it matches the keys of m_captions ("FREIFELD1") and of
        // columnCaption().
        const QString c = record().fieldName(section).toUpper();
        // A free-field caption from setCaptions() wins; otherwise the fixed or derived caption of
        // columnCaption() is used.
        return m_captions.value(c, columnCaption(c));
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const {
    // Alignment is judged on the unformatted value; only DisplayRole goes through displayed().
    if (role == Qt::TextAlignmentRole)
        return alignment(QSqlQueryModel::data(index, Qt::DisplayRole));
    const QVariant v = QSqlQueryModel::data(index, role);
    return role == Qt::DisplayRole ? displayed(v) : v;
}

QStringList yearChoices(const QDate& today) {
    QStringList years;
    // With today's year Y the list runs from "1990" to "Y+1", both included.
    for (int y = 1990; y <= today.year() + 1; ++y)
        years << QString::number(y);
    return years;
}

const QStringList& monthNames() {
    // Index 0 is "Januar", so month m of IssueFilter is names[m - 1].
    static const QStringList names = {
        QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return names;
}

const QStringList& issueColumns() {
    // Both the SELECT list in this order and the whitelist for the data-field filter in
    // issueQuery().
    static const QStringList columns = {QStringLiteral("ARTIKELNUMMER"),
                                        QStringLiteral("LIEFERDATUM"),
                                        QStringLiteral("UHRZEIT"),
                                        QStringLiteral("LIEFERMENGE"),
                                        QStringLiteral("LAGER"),
                                        QStringLiteral("LAGERORT"),
                                        QStringLiteral("AUFTRAGSNUMMER"),
                                        QStringLiteral("PREIS"),
                                        QStringLiteral("SACHBEARBEITER"),
                                        QStringLiteral("BEMERKUNG"),
                                        QStringLiteral("BEMERKUNG2"),
                                        QStringLiteral("BEMERKUNG3"),
                                        QStringLiteral("BEMERKUNG4"),
                                        QStringLiteral("KUNDENNUMMER"),
                                        QStringLiteral("ARTIKELBEZEICHNUNG1"),
                                        QStringLiteral("ARTIKELBEZEICHNUNG2"),
                                        QStringLiteral("ARTIKELBEZEICHNUNG3"),
                                        QStringLiteral("VERPACKUNGSEINHEIT")};
    return columns;
}

namespace {

// The table a column of the list is read from.
QString qualified(const QString& column) {
    // Article descriptions and the packing unit come from Stammdaten; every other column comes
    // from Ausgang. For example, "LAGER" becomes "Ausgang.LAGER".
    const bool article = column.startsWith(QLatin1String("ARTIKELBEZEICHNUNG")) ||
                         column == QLatin1String("VERPACKUNGSEINHEIT");
    return (article ? QStringLiteral("Stammdaten.") : QStringLiteral("Ausgang.")) + column;
}

QString qualifiedTerms(const QStringList& columns) {
    // Every term sorts descending. {LIEFERDATUM, UHRZEIT, ARTIKELNUMMER} gives
    // "Ausgang.LIEFERDATUM Desc,Ausgang.UHRZEIT Desc,Ausgang.ARTIKELNUMMER Desc".
    QStringList terms;
    for (const QString& c : columns)
        terms << qualified(c) + QStringLiteral(" Desc");
    return terms.join(QLatin1Char(','));
}

} // namespace

const QList<IssueSort>& issueSortChoices() {
    // Built once: seven fixed choices, then Bemerkung2 to Bemerkung4 appended, ten in all. The
    // position in this list is IssueFilter::sort. After its own column, each choice breaks ties by
    // article, date and time.
    static const QList<IssueSort> choices = [] {
        const QString a = QStringLiteral("ARTIKELNUMMER"), d = QStringLiteral("LIEFERDATUM"),
                      u = QStringLiteral("UHRZEIT");
        QList<IssueSort> l = {
            {QStringLiteral("Datum, Uhrzeit"), qualifiedTerms({d, u, a})},
            {QStringLiteral("Artikelnummer"), qualifiedTerms({a, d, u})},
            {QStringLiteral("Artikelbezeichnung,2,3"),
             qualifiedTerms({QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("ARTIKELBEZEICHNUNG2"),
                             QStringLiteral("ARTIKELBEZEICHNUNG3"), d, u})},
            {QStringLiteral("Lager,Lagerort"),
             qualifiedTerms({QStringLiteral("LAGER"), QStringLiteral("LAGERORT"), a, d, u})},
            {QStringLiteral("Menge"), qualifiedTerms({QStringLiteral("LIEFERMENGE"), a, d, u})},
            {QStringLiteral("Sachbearbeiter"), qualifiedTerms({QStringLiteral("SACHBEARBEITER"), a, d, u})},
            {QStringLiteral("Bemerkung"), qualifiedTerms({QStringLiteral("BEMERKUNG"), a, d, u})},
        };
        for (int i = 2; i <= 4; ++i)
            l << IssueSort{QStringLiteral("Bemerkung%1").arg(i),
                           qualifiedTerms({QStringLiteral("BEMERKUNG%1").arg(i), a, d, u})};
        return l;
    }();
    return choices;
}

IssueQuery issueQuery(const QString& customer, const IssueFilter& filter) {
    QStringList select;
    for (const QString& c : issueColumns())
        select << qualified(c);
    IssueQuery q;
    // Each listed column is qualified by its table, and the customer number is always bound as
    // :KDNR.
    QString sql = QStringLiteral("SELECT ") + select.join(QLatin1Char(',')) +
                  QStringLiteral(" FROM Ausgang JOIN Stammdaten ON Ausgang.ARTIKELNUMMER = "
                                 "Stammdaten.ARTIKELNUMMER WHERE (Ausgang.KUNDENNUMMER = :KDNR )");
    q.params << qMakePair(QStringLiteral("KDNR"), QVariant(customer));
    // Date-only bounds are bound as date-times at 00:00 for comparison with LIEFERDATUM.
    auto midnight = [](const QDate& d) { return QVariant(QDateTime(d, QTime(0, 0))); };
    // A data-field filter excludes the time filter; only one of the two ever adds conditions.
    if (!filter.fieldColumn.isEmpty()) {
        // Upper-cased before the check, so "lager" is accepted as LAGER. The clicked value is
        // bound unchanged.
        const QString c = filter.fieldColumn.toUpper();
        // Only a column of the list ever stands in the statement text.
        if (!issueColumns().contains(c))
            throw db::DbError(kStepIssues,
                              settings::message(msgkey::NameNichtErlaubt).arg(filter.fieldColumn),
                              db::ErrorKind::Refused);
        sql += QStringLiteral(" AND (%1 = :P1)").arg(qualified(c));
        q.params << qMakePair(QStringLiteral("P1"), filter.fieldValue);
    } else {
        switch (filter.time) {
        case IssueFilter::Time::Off:
            break;
        // Both ends are inclusive, each at midnight of its day.
        case IssueFilter::Time::Period:
            sql += QStringLiteral(" AND (Ausgang.LIEFERDATUM >= :P2) AND (Ausgang.LIEFERDATUM <= :P3)");
            q.params << qMakePair(QStringLiteral("P2"), midnight(filter.from))
                     << qMakePair(QStringLiteral("P3"), midnight(filter.to));
            break;
        case IssueFilter::Time::Year:
            // Year and month are compared through EXTRACT on LIEFERDATUM, so the time of day does
            // not matter.
            sql += QStringLiteral(" AND (EXTRACT(YEAR FROM Ausgang.LIEFERDATUM) = :P2)");
            q.params << qMakePair(QStringLiteral("P2"), QVariant(filter.year));
            break;
        case IssueFilter::Time::Month:
            sql += QStringLiteral(" AND (EXTRACT(YEAR FROM Ausgang.LIEFERDATUM) = :P2) AND "
                                  "(EXTRACT(MONTH FROM Ausgang.LIEFERDATUM) = :P3)");
            q.params << qMakePair(QStringLiteral("P2"), QVariant(filter.year))
                     << qMakePair(QStringLiteral("P3"), QVariant(filter.month));
            break;
        case IssueFilter::Time::Day:
            sql += QStringLiteral(" AND (Ausgang.LIEFERDATUM = :P2)");
            q.params << qMakePair(QStringLiteral("P2"), midnight(filter.from));
            break;
        }
    }
    const QList<IssueSort>& sorts = issueSortChoices();
    q.baseWithFilter = sql;
    // A sort index outside the list falls back to the first choice, "Datum, Uhrzeit".
    q.orderBy = sorts.value(filter.sort, sorts.first()).orderBy;
    // baseWithFilter and orderBy are kept apart as well as joined in statement.
    q.statement = sql + QStringLiteral(" ORDER BY ") + q.orderBy;
    return q;
}

CustomerIssuesModel::CustomerIssuesModel(const db::Connection& kundeLager, QObject* parent)
    : QSqlQueryModel(parent), m_lager(kundeLager) {}

void CustomerIssuesModel::open(const QString& customer, const IssueFilter& filter) {
    try {
        // If issueQuery() refuses the column, m_query keeps the previous query. Once it returns,
        // m_query is the new one even if running it then fails.
        m_query = issueQuery(customer, filter);
        db::Query q(m_lager, kStepIssues);
        q.setForwardOnly(false);
        q.prepare(m_query.statement);
        for (const auto& p : m_query.params)
            q.bind(p.first, p.second);
        q.exec();
        setQuery(std::move(q.raw()));
    } catch (const db::DbError& e) {
        // The list stays empty; the window goes on.
        db::logHandled(e, "customer issues not read");
        // An empty model replaces the previous customer's rows, so a failed read never shows stale
        // issues.
        clear();
    }
}

QVariant CustomerIssuesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        static const QHash<QString, QString> captions = {
            {QStringLiteral("ARTIKELNUMMER"), QStringLiteral("Artikelnummer")},
            {QStringLiteral("LIEFERDATUM"), QStringLiteral("Datum")},
            {QStringLiteral("UHRZEIT"), QStringLiteral("Uhrzeit")},
            {QStringLiteral("LIEFERMENGE"), QStringLiteral("Menge")},
            {QStringLiteral("LAGER"), QStringLiteral("Lager")},
            {QStringLiteral("LAGERORT"), QStringLiteral("Lagerort")},
            {QStringLiteral("AUFTRAGSNUMMER"), QStringLiteral("Auftragsnummer")},
            {QStringLiteral("PREIS"), QStringLiteral("Preis")},
            {QStringLiteral("SACHBEARBEITER"), QStringLiteral("Sachbearbeiter")},
            {QStringLiteral("BEMERKUNG"), QStringLiteral("Bemerkung")},
            {QStringLiteral("KUNDENNUMMER"), QStringLiteral("Kundennummer")},
            {QStringLiteral("ARTIKELBEZEICHNUNG1"), QStringLiteral("Artikelbezeichnung")},
            {QStringLiteral("VERPACKUNGSEINHEIT"), QStringLiteral("VE/Preis")},
        };
        const QString c = record().fieldName(section).toUpper();
        // Columns without a fixed caption get their name with only the first letter capital:
        // "BEMERKUNG2" becomes "Bemerkung2".
        QString caption = captions.value(c);
        if (caption.isEmpty()) {
            caption = c.toLower();
            if (!caption.isEmpty())
                caption[0] = caption[0].toUpper();
        }
        return caption;
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}

QVariant CustomerIssuesModel::data(const QModelIndex& index, int role) const {
    // As in the customer list: alignment follows the raw type, and display text goes through
    // displayed().
    if (role == Qt::TextAlignmentRole)
        return alignment(QSqlQueryModel::data(index, Qt::DisplayRole));
    const QVariant v = QSqlQueryModel::data(index, role);
    return role == Qt::DisplayRole ? displayed(v) : v;
}

} // namespace tolvex::customers
