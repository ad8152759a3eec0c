#pragma once

#include "db/connection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tolvex::articles {

// Column layouts of the grids (table Feldpositionen of the private database), per grid key.
struct LayoutColumn {
    QString name;  // column of the grid's list
    int width = 0; // pixels; 0 when the grid does not show the column
    int position = 0;
};

// The grid keys; "Leeren" stands for all of them (saving under it deletes every layout).
const QStringList& gridKeys();
inline const QString kLayoutsClear = QStringLiteral("Leeren");
// The catalogue message asked before a grid's layout is saved; 0 for an unknown key.
int layoutQuestion(const QString& key);

// UFeldpositionenLesen: the saved rows of a key in ascending position. Throws DbError;
// an unknown key is refused.
QList<LayoutColumn> readLayout(const db::Connection& privat, const QString& key);
// UFeldpositionenSpeichern: replaces the rows of the key by `columns` (position = list index)
// in one transaction; with "Leeren" deletes all layouts. Throws DbError; on failure the old
// layout stays.
void saveLayout(const db::Connection& privat, const QString& key, const QList<LayoutColumn>& columns);

// Applies saved rows to a column order: each saved column, in ascending position, moves to its
// position (the others shift); columns the list does not have are skipped.
QStringList arrangeColumns(QStringList order, const QList<LayoutColumn>& saved);

// The layout-reset mark of the running program: set when all layouts were deleted; while it is
// set, no grid offers to save its layout.
bool layoutsReset();
void markLayoutsReset();

} // namespace tolvex::articles
