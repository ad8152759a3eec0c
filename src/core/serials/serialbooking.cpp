/*
 * Checks and fills the serial/batch number tables of a stock booking against the Seriennummern
 * table, and feeds a grid of the numbers in stock. Receipt rows must carry numbers not yet stored,
 * each used once in the table, with a quantity above zero and a readable shelf-life date; issue
 * rows must name stored numbers and take no more than is stored. Both checks end in the same sum
 * question against the booking's quantity. fifoFill spreads a wanted quantity over the stock
 * oldest first, takeNumber puts one picked number into the first free row, and StockNumbersModel
 * shows the result of numbersInStock.
 */
#include "serialbooking.h"

#include "app/numbers.h"
#include "app/systemsettings.h"
#include "db/dialect.h"
#include "db/log.h"
#include "db/query.h"
#include "locations/locationtext.h"
#include "settings/messages.h"

#include <QRegularExpression>
#include <QSet>

namespace tolvex::serials {

using stock::Field;
using stock::Result;
using stock::Severity;

namespace {

const settings::MessageCatalogue& cat() {
    return settings::MessageCatalogue::builtIn();
}

// The catalogue text handed to db::Query as the name of the step when one of the queries here
// fails.
QString step() {
    return cat().text(msgkey::BuchungFehlerSeriennummern);
}

// The sum questions after the last row; "No" stops silently.
std::optional<Result> askSum(app::Asker& asker, double sum, double menge) {
    QString text;
    // A sum of 0 asks the "none entered" question, and a rounded sum unlike the rounded booking
    // quantity asks the deviation question (for example 4.5 entered against 5). Equal sums ask
    // nothing and let the booking go on.
    if (sum == 0)
        text = cat().text(msgkey::SerienKeineEingegeben);
    else if (app::roundQuantity(sum) != app::roundQuantity(menge))
        text = cat().text(msgkey::SerienSummeAbweichend);
    else
        return std::nullopt;
    // "Yes" accepts the sum and goes on, "No" stops the booking without a message, and an
    // unanswered question falls through to the throw below.
    switch (asker.ask(app::Question{text, {}})) {
    case app::Answer::Yes:
        return std::nullopt;
    case app::Answer::No:
        return Result::stopped();
    case app::Answer::Unanswered:
        break;
    }
    throw app::QuestionUnanswered{text};
}

// Quantity of a row: a number greater than 0.
std::variant<double, Result> rowQuantity(const QString& text, int row) {
    const std::optional<double> v = app::parseGermanNumber(text);
    // The range check comes before the parse result, so a number too large for the field gets its
    // own text and not the "not numeric" one.
    if (const QString beyond = app::rangeRefusal(text); !beyond.isEmpty())
        return Result::refused(beyond, Field::SerieMenge, Severity::Error, row);
    if (!v)
        return Result::refused(cat().text(msgkey::SerienMengeNichtNumerisch), Field::SerieMenge,
                               Severity::Error, row);
    // The quantity is rounded before the test, so an input that rounds to 0 is refused as not
    // greater than zero.
    const double m = app::roundQuantity(*v);
    if (m <= 0)
        return Result::refused(cat().text(msgkey::SerienMengeGroesserNull), Field::SerieMenge,
                               Severity::Error, row);
    return m;
}

} // namespace

// Reads only the first matching row and gives nullopt when the article has no such number. With
// `lock` the dialect's row-locking clause is appended to the query.
std::optional<double> storedQuantity(const db::Connection& lager, const QString& artikel,
                                     const QString& nummer, bool lock) {
    db::Query q(lager, step());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT MENGE FROM Seriennummern WHERE (ARTIKELNUMMER = :P1) and "
                             "(SERIENCHARGENNUMMER = :P2)") +
              (lock ? db::dialect::lockRows(lager.dialect()) : QString()))
        .bind(QStringLiteral("P1"), artikel)
        .bind(QStringLiteral("P2"), nummer)
        .exec();
    if (!q.next())
        return std::nullopt;
    return q.number(QStringLiteral("MENGE"));
}

// Accepts d.m.yy or dd.mm.yyyy with surrounding blanks. A two-digit year below 30 becomes 20xx and
// any other becomes 19xx, so "1.2.25" gives 1 February 2025 and "3.4.95" gives 1995. An impossible
// day such as "31.2.2024" gives nullopt.
std::optional<QString> shortDate(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return app::formatGermanDate(d);
}

// Rows with an empty number are skipped, and their quantity and date are not checked. Each other
// row is checked in this order: text width, already stored, repeated in the table, quantity,
// shelf-life date. The first refusal is returned with its row index.
std::optional<Result> checkReceiptRows(const db::Connection& lager, app::Asker& asker, const QString& artikel,
                                       double menge, QList<ReceiptRow>& rows) {
    double sum = 0;
    // The normalised dates are collected here and written back only after every row has passed, so
    // a refusal leaves `rows` as typed.
    QList<QString> dates(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const ReceiptRow& r = rows.at(i);
        if (r.nummer.isEmpty())
            continue;
        if (auto refused = stock::checkText(r.nummer, kNumberWidth, Field::SerieNummer, i))
            return refused;
        if (storedQuantity(lager, artikel, r.nummer, false))
            return Result::refused(stock::serialNumberMessage(r.nummer, msgkey::SerienSchonVorhanden),
                                   Field::SerieNummer, Severity::Error, i);
        // Compares against every other row, later ones included, and reports the refusal at the
        // first row of a repeated pair.
        for (int j = 0; j < rows.size(); ++j)
            if (j != i && rows.at(j).nummer == r.nummer)
                return Result::refused(stock::serialNumberMessage(r.nummer, msgkey::SerienMehrfachVorhanden),
                                       Field::SerieNummer, Severity::Error, i);
        const auto q = rowQuantity(r.menge, i);
        if (const Result* refused = std::get_if<Result>(&q))
            return *refused;
        if (!r.haltbarkeit.trimmed().isEmpty()) {
            const std::optional<QString> d = shortDate(r.haltbarkeit);
            if (!d)
                return Result::refused(cat().text(msgkey::SerienHaltbarkeitUngueltig),
                                       Field::SerieHaltbarkeit, Severity::Warning, i);
            dates[i] = *d;
        }
        // The running sum is rounded after each row, the same way askSum rounds the values it
        // compares.
        sum = app::roundQuantity(sum + std::get<double>(q));
    }
    for (int i = 0; i < rows.size(); ++i)
        if (!dates.at(i).isEmpty())
            rows[i].haltbarkeit = dates.at(i);
    return askSum(asker, sum, menge);
}

// Each non-empty row must name a number stored for this article, and its quantity may not exceed
// the rounded stored quantity. For example, 4 against a stored 3 is refused with the text followed
// by "3".
std::optional<Result> checkIssueRows(const db::Connection& lager, app::Asker& asker, const QString& artikel,
                                     double menge, const QList<IssueRow>& rows) {
    double sum = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const IssueRow& r = rows.at(i);
        if (r.nummer.isEmpty())
            continue;
        const std::optional<double> stored = storedQuantity(lager, artikel, r.nummer, false);
        if (!stored)
            return Result::refused(r.nummer + cat().text(msg::SeriennummerNichtVorhanden), Field::SerieNummer,
                                   Severity::Error, i);
        const auto q = rowQuantity(r.menge, i);
        if (const Result* refused = std::get_if<Result>(&q))
            return *refused;
        if (std::get<double>(q) > app::roundQuantity(*stored))
            return Result::refused(cat().text(msg::SerienMengeZuGross) + locations::plainNumber(*stored),
                                   Field::SerieMenge, Severity::Error, i);
        sum = app::roundQuantity(sum + std::get<double>(q));
    }
    return askSum(asker, sum, menge);
}

// Sorted by receipt date, then time, then number, so the oldest stock comes first. fifoFill takes
// the numbers in this order.
QList<StockNumber> numbersInStock(const db::Connection& lager, const QString& artikel) {
    db::Query q(lager, QStringLiteral("Fehler beim Lesen der Serien-/Chargennummern"));
    q.setForwardOnly(true);
    q.prepare(
         QStringLiteral("SELECT ARTIKELNUMMER, SERIENCHARGENNUMMER, MENGE, LAGER, LAGERORT, EINGANGSDATUM, "
                        "E_UHRZEIT, HALTBARKEITSDATUM FROM Seriennummern WHERE ARTIKELNUMMER = :P1 ORDER BY "
                        "EINGANGSDATUM asc, E_UHRZEIT asc, SERIENCHARGENNUMMER asc"))
        .bind(QStringLiteral("P1"), artikel)
        .exec();
    QList<StockNumber> list;
    while (q.next()) {
        StockNumber n;
        n.artikelnummer = q.text(QStringLiteral("ARTIKELNUMMER"));
        n.nummer = q.text(QStringLiteral("SERIENCHARGENNUMMER"));
        n.menge = q.number(QStringLiteral("MENGE"));
        n.lager = q.integer(QStringLiteral("LAGER"));
        n.ort = q.text(QStringLiteral("LAGERORT"));
        n.eingangsdatum = q.date(QStringLiteral("EINGANGSDATUM"));
        n.eUhrzeit = q.text(QStringLiteral("E_UHRZEIT"));
        n.haltbarkeit = q.text(QStringLiteral("HALTBARKEITSDATUM"));
        list << n;
    }
    return list;
}

// Example: wanted 5 with stock A 2, B 0, C 4 gives A 2 and C 3, and B is skipped. A wanted
// quantity of 0 or less gives an empty list. A fill needing more than kTableRows rows, or a
// database error, gives Other. Stock that runs out first gives NotEnough.
std::variant<QList<FifoRow>, FifoError> fifoFill(const db::Connection& lager, const QString& artikel,
                                                 const QString& mengeText) {
    const std::optional<double> wanted = app::parseGermanNumber(mengeText);
    if (!wanted)
        return FifoError::QuantityNotNumber;
    try {
        double remaining = app::roundQuantity(*wanted);
        QList<FifoRow> rows;
        for (const StockNumber& n : numbersInStock(lager, artikel)) {
            if (remaining <= 0)
                break;
            if (n.menge <= 0)
                continue;
            if (rows.size() >= kTableRows)
                return FifoError::Other;
            const double take = std::min(remaining, app::roundQuantity(n.menge));
            rows << FifoRow{n.nummer, take, n.lager, n.ort};
            remaining = app::roundQuantity(remaining - take);
        }
        if (remaining > 0)
            return FifoError::NotEnough;
        return rows;
    } catch (const db::DbError&) {
        return FifoError::Other;
    }
}

// Other, and any value not listed here, gets the general FIFO failure text.
QString fifoMessage(FifoError error) {
    switch (error) {
    case FifoError::QuantityNotNumber:
        return cat().text(msg::WarenausgangsmengeZuerstEingeben);
    case FifoError::NotEnough:
        return cat().text(msg::SerienGesamtmengeZuGering);
    case FifoError::Other:
        break;
    }
    return cat().text(msg::SerienFifoFehler);
}

// The table is first padded with empty rows up to kTableRows. The number goes into the first empty
// row, and `row`, when given, receives its index only when the number is taken. The duplicate test
// covers only the filled rows before that first empty row.
TakeResult takeNumber(QList<IssueRow>& table, const QString& nummer, double menge, int* row) {
    while (table.size() < kTableRows)
        table << IssueRow{};
    for (int i = 0; i < table.size(); ++i) {
        if (!table.at(i).nummer.isEmpty()) {
            if (table.at(i).nummer == nummer)
                return TakeResult::AlreadyInTable;
            continue;
        }
        table[i] = IssueRow{nummer, app::formatGermanNumber(menge)};
        if (row)
            *row = i;
        return TakeResult::Taken;
    }
    return TakeResult::TableFull;
}

// True only for "F"; any other stored value means manual issue.
bool fifoMode(const app::SettingsRow& alsystem) {
    return alsystem.text(QStringLiteral("WARENAUSGANG_MANUELL_FIFO_LIFO")) == QLatin1String("F");
}

// ---------------------------------------------------------------------------------------------

StockNumbersModel::StockNumbersModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset brackets the reload so attached views refetch. A database error is logged and leaves
// the grid empty.
void StockNumbersModel::load(const db::Connection& lager, const QString& artikelnummer) {
    beginResetModel();
    m_rows.clear();
    try {
        m_rows = numbersInStock(lager, artikelnummer);
    } catch (const db::DbError& e) {
        db::logHandled(e, "the grid of numbers in stock stays empty");
    }
    endResetModel();
}

void StockNumbersModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int StockNumbersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StockNumbersModel::columnCount(const QModelIndex& parent) const {
    // Seven columns, matching the data switch and the captions below.
    return parent.isValid() ? 0 : 7;
}

// Only the display role is served: the quantity is formatted as a German number and the receipt
// date as a German date.
QVariant StockNumbersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_rows.size())
        return {};
    const StockNumber& n = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return n.nummer;
    case 1:
        return app::formatGermanNumber(n.menge);
    case 2:
        return n.lager;
    case 3:
        return n.ort;
    case 4:
        return app::formatGermanDate(n.eingangsdatum);
    case 5:
        return n.eUhrzeit;
    case 6:
        return n.haltbarkeit;
    }
    return {};
}

// Vertical headers and roles other than display are left to the base class.
QVariant StockNumbersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[] = {
        "Serien-/Chargennummer", "Menge", "Lager", "Lagerort", "Eingangsdatum", "Uhrzeit",
        "Haltbarkeitsdatum"};
    return section >= 0 && section < 7 ? QString::fromUtf8(captions[section]) : QVariant();
}

} // namespace tolvex::serials
