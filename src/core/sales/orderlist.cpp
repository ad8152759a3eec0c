/*
 * Lists the rows of AUFTRAG over the warehouse connection given at construction. The statement is
 * rebuilt from three pieces of state: the sort column, the direction and the optional customer
 * filter. Each of sortBy, setSort, setCustomerFilter and refresh ends in run(), which rereads the
 * rows from that state. statement(), boundValues() and orderBy() hand the same pieces to
 * printOrderList, so a printed list carries the filter and order of the list on screen. Free
 * functions around the model supply the tab's rights, the customer choice texts, the AKSystem
 * window settings and the table of printed lists.
 */
#include "orderlist.h"

#include "app/numbers.h"
#include "app/session.h"
#include "app/systemsettings.h"
#include "db/log.h"
#include "db/modelrows.h"
#include "db/query.h"
#include "db/schema.h"
#include "openitems.h"
#include "orders.h"
#include "reports/sessionreports.h"
#include "settings/messages.h"

#include <QSqlRecord>

namespace tolvex::sales {

namespace {

const QString kStepList = QStringLiteral("Fehler beim Öffnen der Auftragsliste");
const QString kBase = QStringLiteral("SELECT * FROM AUFTRAG");
const QString kNumber = QStringLiteral("AUFTRAGSNUMMER");

} // namespace

OrderListModel::OrderListModel(const db::Connection& kundeLager, QObject* parent)
    : QSqlQueryModel(parent), m_lager(kundeLager), m_sortColumn(kNumber) {}

const QStringList& OrderListModel::sortColumns() {
    // The columns of AUFTRAG as the schema defines them: never what a header or a user names.
    static const QStringList columns =
        db::Schema::builtIn().table(db::DatabaseKind::Lager, QStringLiteral("AUFTRAG"))->columnNames();
    return columns;
}

// Uppercasing first makes a click on the current column reverse it whatever its case. Sorted by
// AUFTRAGSNUMMER descending, a click on "auftragsnummer" sorts ascending, while a click on
// KUNDENNUMMER sorts that column descending.
void OrderListModel::sortBy(const QString& column) {
    const QString c = column.toUpper();
    setSort(c, c == m_sortColumn ? !m_descending : true);
}

void OrderListModel::setSort(const QString& column, bool descending) {
    const QString c = column.toUpper();
    // The column name is concatenated into the ORDER BY text by orderBy() rather than bound, so
    // only a name from the schema's list may pass; the refusal comes before any state changes.
    if (!sortColumns().contains(c))
        throw db::DbError(kStepList, settings::message(msgkey::NameNichtErlaubt).arg(column),
                          db::ErrorKind::Refused);
    // If run throws, the old column and direction come back before the rethrow. setQuery is never
    // reached in that case, so sortColumn() and isDescending() still describe the rows the model
    // shows.
    const QString wasColumn = m_sortColumn;
    const bool wasDescending = m_descending;
    m_sortColumn = c;
    m_descending = descending;
    try {
        run();
    } catch (const db::DbError&) {
        m_sortColumn = wasColumn;
        m_descending = wasDescending;
        throw;
    }
}

void OrderListModel::setCustomerFilter(const std::optional<QString>& customer) {
    m_customer = customer;
    run();
}

void OrderListModel::refresh() {
    run();
}

// The placeholder :P1 matches the "P1" bound in run and the single value of boundValues(), which
// reports::namedParams pairs with it when printing.
QString OrderListModel::statement() const {
    return m_customer ? kBase + QStringLiteral(" WHERE KUNDENNUMMER = :P1") : kBase;
}

QVariantList OrderListModel::boundValues() const {
    return m_customer ? QVariantList{*m_customer} : QVariantList{};
}

// With the defaults this gives "AUFTRAGSNUMMER DESC".
QString OrderListModel::orderBy() const {
    return m_sortColumn + (m_descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

// The model needs a scrollable query, hence forward-only off. With a filter the text becomes
// "SELECT * FROM AUFTRAG WHERE KUNDENNUMMER = :P1 ORDER BY AUFTRAGSNUMMER DESC". The executed
// query is moved into the model.
void OrderListModel::run() {
    db::Query q(m_lager, kStepList);
    q.setForwardOnly(false);
    q.prepare(statement() + QStringLiteral(" ORDER BY ") + orderBy());
    if (m_customer)
        q.bind(QStringLiteral("P1"), *m_customer);
    q.exec();
    setQuery(std::move(q.raw()));
}

// An out-of-range row gives an empty string instead of reading a record.
QString OrderListModel::storedNumber(int row) const {
    return row < 0 || row >= rowCount() ? QString() : record(row).value(kNumber).toString();
}

QString OrderListModel::customer(int row) const {
    return row < 0 || row >= rowCount() ? QString()
                                        : record(row).value(QStringLiteral("KUNDENNUMMER")).toString();
}

bool OrderListModel::isQuote(int row) const {
    return record(row).value(QStringLiteral("INTERNES_KENNZEICHEN")).toString() == QLatin1String("ANGEBOT");
}

// Upper-casing makes a stored "g" count as booked as well; isQuote compares exactly.
bool OrderListModel::isBooked(int row) const {
    return record(row).value(QStringLiteral("GEBUCHT")).toString().toUpper() == QLatin1String("G");
}

// A row matches only when both the stored number and the customer agree.
int OrderListModel::rowOf(const QString& stored, const QString& customerNumber) {
    return db::findRow(*this,
                       [&](int r) { return storedNumber(r) == stored && customer(r) == customerNumber; });
}

// If the grid set no caption, the base class returns the raw field name and the uppercased name is
// shown. The sorted column gets ▼ when descending and ▲ when ascending, so KUNDENNUMMER sorted
// descending without a caption reads "▼ KUNDENNUMMER".
QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString c = record().fieldName(section).toUpper();
        // the caption the grid set, else the column name
        const QString set = QSqlQueryModel::headerData(section, orientation, role).toString();
        const QString caption = set == record().fieldName(section) ? c : set;
        if (c == m_sortColumn)
            return (m_descending ? QStringLiteral("▼ ") : QStringLiteral("▲ ")) + caption;
        return caption;
    }
    return QSqlQueryModel::headerData(section, orientation, role);
}

// Only displayed, non-null date and date-time values are reformatted, and a date-time shows its
// date alone. Other roles keep the raw value.
QVariant OrderListModel::data(const QModelIndex& index, int role) const {
    const QVariant v = QSqlQueryModel::data(index, role);
    if (role != Qt::DisplayRole || v.isNull())
        return v;
    if (v.typeId() == QMetaType::QDateTime)
        return app::formatGermanDate(v.toDateTime().date());
    if (v.typeId() == QMetaType::QDate)
        return app::formatGermanDate(v.toDate());
    return v;
}

OrderRights orderRights(const app::Session& session) {
    const app::CustomerRights& r = session.customerRights();
    return {r.seeOrders, r.changeOrders, r.seeOpenItems};
}

// Empty parts stay in the join. NAME "A", empty NAME2, VORNAME "B", STRASSE "C", PLZ "D", ORT "E"
// and KDNR "7" give "A//B/C/D/E[7]".
QList<CustomerChoice> customerChoices(const db::Connection& kunden) {
    db::Query q(kunden, QStringLiteral("Fehler beim Lesen der Kunden"));
    q.exec(QStringLiteral("SELECT * FROM Kunden ORDER BY NAME"));
    QList<CustomerChoice> out;
    while (q.next()) {
        const QString nr = q.text(QStringLiteral("KDNR"));
        const QStringList parts = {q.text(QStringLiteral("NAME")),    q.text(QStringLiteral("NAME2")),
                                   q.text(QStringLiteral("VORNAME")), q.text(QStringLiteral("STRASSE")),
                                   q.text(QStringLiteral("PLZ")),     q.text(QStringLiteral("ORT"))};
        out.append({nr, parts.join(QLatin1Char('/')) + QLatin1Char('[') + nr + QLatin1Char(']')});
    }
    return out;
}

// A read failure is logged and the defaults returned: not editable, rate 0, four empty captions.
// Values set before a failing read are kept. The loop fills NAME_AUFTRAG_FREIFELD1 to 4 into
// indexes 0 to 3.
OrderWindowSettings orderWindowSettings(const app::Session& session) {
    OrderWindowSettings s;
    try {
        const app::SettingsRow row = app::SettingsRow::load(session.kundeMain(), QStringLiteral("AKSystem"));
        s.numberEditable = row.flag(QStringLiteral("AUFTRAGSNUMMER_FREI_VERGEBEN"));
        s.reducedRate = row.integer(QStringLiteral("MWST_ERMAESSIGT"));
        for (int i = 0; i < 4; ++i)
            s.freeFieldCaptions[i] = row.text(QStringLiteral("NAME_AUFTRAG_FREIFELD%1").arg(i + 1));
    } catch (const db::DbError& e) {
        db::logHandled(e, "customer settings not read");
    }
    return s;
}

namespace {

// kPrints is indexed by int(OrderListPrint), so its rows must stay in the enum's order: Sales,
// Payments, List1, List2, List3.
struct ListPrint {
    const char* caption;
    const char* title;
    const char* project;
};
const ListPrint kPrints[] = {
    {"Umsatz-Statistik", "Statistik", "AufStat1.lst"},
    {"Zahlungs-Statistik", "Statistik", "AufStat2.lst"},
    {"Auftragsliste - Typ1", "Auftragsliste1", "AufList1.lst"},
    {"Auftragsliste - Typ2", "Auftragsliste2", "AufList2.lst"},
    {"Auftragsliste - Typ3", "Auftragsliste3", "AufList3.lst"},
};

} // namespace

QString orderListPrintCaption(OrderListPrint print) {
    return QString::fromUtf8(kPrints[int(print)].caption);
}

const QList<OrderListPrint>& orderListPrints() {
    static const QList<OrderListPrint> prints = {OrderListPrint::Sales, OrderListPrint::Payments,
                                                 OrderListPrint::List1, OrderListPrint::List2,
                                                 OrderListPrint::List3};
    return prints;
}

reports::Outcome printOrderList(app::Session& session, reports::ReportFrontend& frontend,
                                const OrderListModel& list, OrderListPrint print, reports::Target target,
                                const QString& pdfPath) {
    // An empty list informs and returns Cancelled before any report control is created.
    if (list.rowCount() == 0) {
        const QString text = settings::message(msg::KeineAuftraege);
        frontend.inform(text);
        return reports::Outcome::failure(reports::Result::Cancelled, text);
    }
    const ListPrint& p = kPrints[int(print)];
    const std::unique_ptr<reports::ReportControl> control = reports::customerReportControl(session, frontend);
    reports::PrintJobSpec job;
    job.title = QString::fromUtf8(p.title);
    job.project = QLatin1String(p.project);
    job.type = reports::ProjectType::List;
    job.data.connection = 2; // the customer module's warehouse connection
    job.data.statement = list.statement();
    // The report receives the list's own statement, values and order as they stand, without
    // rereading the model, so it prints the same rows in the same order as the screen.
    job.data.params = reports::namedParams(list.statement(), list.boundValues());
    job.data.sort = list.orderBy();
    job.target = target;
    job.extras.pdfPath = pdfPath;
    return control->run(job);
}

} // namespace tolvex::sales
