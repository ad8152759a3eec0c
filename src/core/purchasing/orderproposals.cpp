/*
 * Builds the order-proposal list and the quantity each proposal asks for. A sort table links each
 * combo caption to its ORDER BY clause, and a mode caption's position is the mode's enum value;
 * proposalStatement joins both into one statement over Stammdaten. proposalQuantity derives the
 * quantity from five article columns. ProposalListModel opens the statement, notes where the
 * article number and those five columns sit, and reads them cell by cell for each row.
 */
#include "orderproposals.h"

#include "app/numbers.h"
#include "articles/articlelist.h"
#include "db/modelrows.h"
#include "db/query.h"

#include <array>

namespace tolvex::purchasing {

namespace {

struct SortItem {
    ProposalSort sort;
    const char* caption;
    const char* orderBy;
};

const std::array<SortItem, 5> kSorts = {{
    {ProposalSort::Artikelnummer, "Artikelnummer", "Artikelnummer"},
    {ProposalSort::Lieferant, "Lieferant", "Lieferant_Name1, Artikelnummer"},
    {ProposalSort::Bezeichnung, "Artikelbezeich.",
     "Artikelbezeichnung1, Artikelbezeichnung2, Artikelbezeichnung3"},
    {ProposalSort::Gruppe, "Gruppe", "Gruppe, Artikelnummer"},
    {ProposalSort::Lagerbestand, "Lagerbestand", "Lagerbestand, Artikelnummer"},
}};

// A value not in the table falls back to the first entry, so the list is then ordered by article
// number.
const SortItem& itemOf(ProposalSort sort) {
    for (const SortItem& s : kSorts)
        if (s.sort == sort)
            return s;
    return kSorts[0];
}

double numberOr0(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

QStringList proposalModeCaptions() {
    return {QStringLiteral("Alle Artikel"), QStringLiteral("Bestellvorschläge")};
}

QStringList proposalSortCaptions() {
    QStringList out;
    for (const SortItem& s : kSorts)
        out << QString::fromUtf8(s.caption);
    return out;
}

std::optional<ProposalMode> proposalModeOf(const QString& caption) {
    // The caption's position is the enum value: 0 AllArticles, 1 Proposals; a caption not in the
    // list gives nullopt.
    const int i = int(proposalModeCaptions().indexOf(caption));
    if (i < 0)
        return std::nullopt;
    return ProposalMode(i);
}

std::optional<ProposalSort> proposalSortOf(const QString& caption) {
    for (const SortItem& s : kSorts)
        if (caption == QString::fromUtf8(s.caption))
            return s.sort;
    return std::nullopt;
}

QString proposalTitle(ProposalMode mode) {
    // The mode's value indexes the caption list directly.
    return proposalModeCaptions().at(int(mode));
}

QString proposalStatement(ProposalMode mode, ProposalSort sort) {
    const QString orderBy = QStringLiteral(" ORDER BY ") + QLatin1String(itemOf(sort).orderBy);
    if (mode == ProposalMode::AllArticles)
        return QStringLiteral("SELECT * FROM Stammdaten") + orderBy;
    // An article is listed when it has a reorder level and stock plus what is on order has reached
    // it: stock 3, on order 2, level 5 gives 5 <= 5, listed; stock 4 gives 6, not listed.
    return QStringLiteral("SELECT * FROM Stammdaten WHERE (Bestellbestand > 0) and (Lagerbestand + "
                          "Coalesce(Bestellmenge,0) <= Bestellbestand)") +
           orderBy;
}

ProposalValues ProposalValues::of(const QSqlRecord& a) {
    return {a.value(QStringLiteral("LAGERBESTAND")), a.value(QStringLiteral("BESTELLBESTAND")),
            a.value(QStringLiteral("MAXIMALBESTAND")), a.value(QStringLiteral("BESTELLMENGE")),
            a.value(QStringLiteral("MINDESTBESTELLMENGE"))};
}

double proposalQuantity(const ProposalValues& v) {
    const double stock = numberOr0(v.lagerbestand);
    const double reorder = numberOr0(v.bestellbestand);
    double q = 0;
    // Worked: stock 3, reorder 5, maximum 10, on order 2, minimum 4: 5 < 10, so 10 − 3 = 7, less 2
    // is 5, not below 4, so 5. Without a maximum: 5 − 3 − 2 = 0, raised to the minimum 4. A
    // maximum not above the reorder level is ignored.
    if (!v.maximalbestand.isNull() && reorder < v.maximalbestand.toDouble())
        q = v.maximalbestand.toDouble() - stock;
    else
        q = reorder - stock;
    if (!v.bestellmenge.isNull())
        q -= v.bestellmenge.toDouble();
    q = app::roundQuantity(q);
    // The minimum is rounded the same way before the comparison, so both sides carry the same
    // decimals.
    if (!v.mindestbestellmenge.isNull() && q < app::roundQuantity(v.mindestbestellmenge.toDouble()))
        q = app::roundQuantity(v.mindestbestellmenge.toDouble());
    return q;
}

QString proposalQuantityText(double quantity) {
    return app::formatGermanNumber(quantity, 2);
}

ProposalListModel::ProposalListModel(const app::Session& session, QObject* parent)
    : QSqlQueryModel(parent), m_session(session) {}

void ProposalListModel::open(ProposalMode mode, ProposalSort sort) {
    db::Query q(m_session.lager(), QStringLiteral("Fehler beim Öffnen der Bestellvorschläge"));
    q.setForwardOnly(false);
    // exec runs before mode, sort and query are replaced, so a failing statement leaves the model
    // on its previous list and settings.
    q.exec(proposalStatement(mode, sort));
    m_mode = mode;
    m_sort = sort;
    setQuery(std::move(q.raw()));
    // The columns the rows are read by, looked up once per statement.
    const QSqlRecord columns = record();
    m_numberColumn = columns.indexOf(QStringLiteral("ARTIKELNUMMER"));
    m_quantityColumns.clear();
    // The same five names in the same order as ProposalValues::of, so quantity(row) equals the
    // result computed from the article's whole record.
    for (const char* name :
         {"LAGERBESTAND", "BESTELLBESTAND", "MAXIMALBESTAND", "BESTELLMENGE", "MINDESTBESTELLMENGE"})
        m_quantityColumns << columns.indexOf(QLatin1String(name));
}

QString ProposalListModel::articleNumber(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return data(index(row, m_numberColumn), Qt::EditRole).toString();
}

int ProposalListModel::rowOf(const QString& nr) {
    return db::findRow(*this, [&](int r) { return articleNumber(r) == nr; });
}

double ProposalListModel::quantity(int row) const {
    // The five cells, not the row's whole record.
    if (m_quantityColumns.size() != 5)
        return 0;
    auto cell = [&](int i) { return data(index(row, m_quantityColumns.at(i)), Qt::EditRole); };
    // The cells go in ProposalValues' field order; a model never opened has no column list and
    // gives 0 above.
    return proposalQuantity({cell(0), cell(1), cell(2), cell(3), cell(4)});
}

QVariant ProposalListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString name = record().fieldName(section).toUpper();
        // A caption equal to the column name means the article list has no caption of its own for
        // that column.
        const QString caption = articles::articleColumnCaption(name);
        if (caption != name)
            return caption;
    }
    // a column without an article caption: the one the grid set, else its name
    return QSqlQueryModel::headerData(section, orientation, role);
}

} // namespace tolvex::purchasing
