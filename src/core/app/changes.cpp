#include "changes.h"

namespace tolvex::app {

void ChangeSet::merge(const ChangeSet& other) {
    articles.unite(other.articles);
    locations = locations || other.locations;
    journals = journals || other.journals;
    serials = serials || other.serials;
}

void ChangeNotifier::announce(const ChangeSet& change) {
    if (!change.isEmpty())
        emit changed(change);
}

} // namespace tolvex::app
