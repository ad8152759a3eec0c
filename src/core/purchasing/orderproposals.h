#pragma once

// Order proposals: the articles whose stock plus what is already on order has fallen to their
// reorder level, in one of five orders, and the quantity proposed for each.

#include "app/session.h"

#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tolvex::purchasing {

// "Anzeigen": only the proposals, or every article.
enum class ProposalMode { AllArticles, Proposals };
// "Sortieren nach".
enum class ProposalSort { Artikelnummer, Lieferant, Bezeichnung, Gruppe, Lagerbestand };

// The items of the two combo boxes in their order ("Alle Artikel", "Bestellvorschläge";
// "Artikelnummer", "Lieferant", ...), and the item a caption names (nullopt: none of them).
QStringList proposalModeCaptions();
QStringList proposalSortCaptions();
std::optional<ProposalMode> proposalModeOf(const QString& caption);
std::optional<ProposalSort> proposalSortOf(const QString& caption);
// The grid's title: the caption of the mode.
QString proposalTitle(ProposalMode mode);

// The statement of the proposal list (no parameters).
QString proposalStatement(ProposalMode mode, ProposalSort sort);

// What the quantity of a proposal is computed from; null values are empty columns.
struct ProposalValues {
    QVariant lagerbestand;        // LAGERBESTAND
    QVariant bestellbestand;      // BESTELLBESTAND (reorder level)
    QVariant maximalbestand;      // MAXIMALBESTAND
    QVariant bestellmenge;        // BESTELLMENGE (on order)
    QVariant mindestbestellmenge; // MINDESTBESTELLMENGE

    static ProposalValues of(const QSqlRecord& article);
};

// The quantity to order: up to the maximum when there is one above the reorder level, else up to
// the reorder level; less what is on order; at least the minimum order quantity. Rounded to six
// decimals. The packing unit does not round it.
double proposalQuantity(const ProposalValues& v);
// As the window and the command line show it: two decimals, German.
QString proposalQuantityText(double quantity);

// The proposal list: a read-only model over the proposal statement, fetched lazily.
class ProposalListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit ProposalListModel(const app::Session& session, QObject* parent = nullptr);

    // Re-opens the list; failures throw db::DbError (the list stays as it was).
    void open(ProposalMode mode, ProposalSort sort);
    void refresh() { open(m_mode, m_sort); }
    ProposalMode mode() const { return m_mode; }
    ProposalSort sort() const { return m_sort; }

    QString articleNumber(int row) const;
    // The row of an article (exact match), fetching as far as needed; -1 when it is not listed.
    int rowOf(const QString& articleNumber);
    double quantity(int row) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const app::Session& m_session;
    ProposalMode m_mode = ProposalMode::Proposals;
    ProposalSort m_sort = ProposalSort::Lieferant;
    int m_numberColumn = -1;
    QList<int> m_quantityColumns;
};

} // namespace tolvex::purchasing
