// Placeholder until the orders core lands; every function refuses.
#include "orders.h"

#include <stdexcept>

namespace tolvex::sales {

namespace {
[[noreturn]] void notBuilt() {
    throw std::logic_error("orders: not built yet");
}
} // namespace

QString storedNumber(DocumentKind, const QString&) {
    notBuilt();
}
QString shownNumber(const QString&) {
    notBuilt();
}
NumberDraw drawNumber(const app::Session&, DocumentKind) {
    notBuilt();
}
bool numberExists(const app::Session&, const QString&) {
    notBuilt();
}
QStringList clerkNames(const app::Session&) {
    notBuilt();
}
OrderHeader newHeader(const app::Session&, DocumentKind, const QString&, const QDate&) {
    notBuilt();
}
void applyCustomerTerms(const app::Session&, OrderHeader&, const QString&) {
    notBuilt();
}
std::optional<OrderHeader> loadHeader(const app::Session&, const QString&) {
    notBuilt();
}
OrderWorkTable::OrderWorkTable(const app::Session& session) : m_session(session) {}
void OrderWorkTable::clear() {
    notBuilt();
}
void OrderWorkTable::loadFrom(const OrderHeader&, bool) {
    notBuilt();
}
QList<OrderPosition> OrderWorkTable::positions() const {
    notBuilt();
}
int OrderWorkTable::count() const {
    notBuilt();
}
Outcome OrderWorkTable::write(const PositionInput&, const QString&, std::optional<qint64>) {
    notBuilt();
}
Outcome OrderWorkTable::remove(qint64) {
    notBuilt();
}
Outcome OrderWorkTable::move(qint64, bool) {
    notBuilt();
}
void OrderWorkTable::markBooked(qint64, bool) {
    notBuilt();
}
void OrderWorkTable::clearBookedMarks() {
    notBuilt();
}
customers::OrderTotals OrderWorkTable::totals(customers::TaxMode) const {
    notBuilt();
}
void writeOrder(const db::Connection&, const OrderHeader&, const customers::OrderTotals&,
                const QList<OrderPosition>&) {
    notBuilt();
}
Outcome saveOrder(const app::Session&, OrderHeader&, const customers::OrderTotals&,
                  const QList<OrderPosition>&) {
    notBuilt();
}
CopyStart startCopy(const app::Session&, OrderWorkTable&, const QString&) {
    notBuilt();
}
Outcome linkConversion(const app::Session&, const QString&, const QString&, const QString&) {
    notBuilt();
}
Outcome deleteOrder(const app::Session&, app::Asker&, const QString&, const QString&) {
    notBuilt();
}

} // namespace tolvex::sales
