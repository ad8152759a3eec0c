/*
 * Walks the rows in order, calling fetchMore whenever the loaded rows run out, until a row
 * matches, the model has nothing more, or a fetch adds no row.
 */
#include "fetchedrows.h"

namespace tolvex::db {

int findFetchedRow(QAbstractItemModel& model, const std::function<bool(int row)>& matches) {
    for (int r = 0;; ++r) {
        if (r >= model.rowCount()) {
            if (!model.canFetchMore(QModelIndex()))
                return -1;
            model.fetchMore(QModelIndex());
            if (r >= model.rowCount())
                return -1;
        }
        if (matches(r))
            return r;
    }
}

} // namespace tolvex::db
