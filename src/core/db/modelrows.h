#pragma once

#include <QSqlQueryModel>

namespace tolvex::db {

// The first row of a list model that `matches(row)`, fetching further rows as needed (the
// lists are read lazily); -1 when no row matches.
template <class Match> int findRow(QSqlQueryModel& model, Match matches) {
    for (int r = 0;; ++r) {
        if (r >= model.rowCount()) {
            if (!model.canFetchMore())
                return -1;
            model.fetchMore();
            if (r >= model.rowCount())
                return -1;
        }
        if (matches(r))
            return r;
    }
}

} // namespace tolvex::db
