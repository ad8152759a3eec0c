/*
 * Sends each non-empty change out as the changed signal, or while any Batch lives merges it into
 * m_pending, which the outermost Batch sends once when it ends.
 */
#include "changes.h"

#include <utility>

namespace tolvex::app {

void ChangeSet::merge(const ChangeSet& other) {
    articles.unite(other.articles);
    locations = locations || other.locations;
    journals = journals || other.journals;
    serials = serials || other.serials;
}

void ChangeNotifier::announce(const ChangeSet& change) {
    if (change.isEmpty())
        return;
    if (m_batches > 0) {
        m_pending.merge(change);
        return;
    }
    emit changed(change);
}

ChangeNotifier::Batch::Batch(ChangeNotifier* notifier) : m_notifier(notifier) {
    if (m_notifier)
        ++m_notifier->m_batches;
}

// The exchange leaves m_pending empty for the next batch, and because the count is now zero,
// announce emits instead of collecting again. An empty pile is dropped there.
ChangeNotifier::Batch::~Batch() {
    if (!m_notifier || --m_notifier->m_batches > 0)
        return;
    const ChangeSet pending = std::exchange(m_notifier->m_pending, ChangeSet{});
    m_notifier->announce(pending);
}

} // namespace tolvex::app
