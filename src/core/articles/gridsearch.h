#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <optional>

namespace tolvex::articles {

// One press of a grid's search button (UDatensatzSuchen).
struct GridSearch {
    QString term;
    bool partial = true;   // a text hit when the term occurs anywhere in the value
    bool restart = true;   // start at the first row
    int field = -1;        // model column to compare; -1 for all fields
    QList<int> fields;     // the shown model columns in the grid's order
    int currentRow = -1;   // the grid's current row
    int currentField = -1; // model column of the grid's selected column
};

struct GridHit {
    int row;
    int column; // model column
};

// Steps through the rows of `model` from the position the search rules give and returns the
// first hit, or nullopt (the caller keeps its row and column then). Texts compare upper-cased;
// dates by their date written dd.MM.yyyy; floating point by the term read as a German number;
// integers by their text. Reads only the rows of the model; issues no statement of its own.
std::optional<GridHit> searchGrid(QAbstractItemModel& model, const GridSearch& search);

// Whether one value matches the term by those rules.
bool matchesTerm(const QVariant& value, const QString& term, bool partial);

} // namespace tolvex::articles
