#pragma once

#include <QHash>
#include <QString>

class QAbstractItemModel;
class QAbstractItemView;
class QHeaderView;
class QTableView;

namespace tolvex::ui {

// Readable grid columns: German captions instead of a table's column names, and widths that fit
// the caption and the first rows.

// The caption of a column name where a grid has none of its own: the article page's caption
// (LETZTER_WE -> "Letzter Wareneg."), else the name made readable (LAGERORT -> "Lagerort",
// GESAMTLAGERBESTAND -> "Gesamtlagerbestand", E_UHRZEIT -> "E Uhrzeit").
QString readableCaption(const QString& column);

// The section shows a column name of the table (LAGERORT) rather than a caption.
bool showsColumnName(const QAbstractItemModel* model, int section);

// The narrowest width of a header section that shows its caption whole (in bold, as a selected
// column's caption is drawn).
int captionWidth(const QHeaderView* header, int logical);

// Rows measured for a column's width, and the widest a column is made for its contents (a
// longer caption widens it further).
constexpr int kMeasuredRows = 50;
constexpr int kWidestColumn = 280;

// Sizes the visible columns to their caption and the first rows, each at most kWidestColumn
// (or its caption).
void fitColumns(QTableView* view);

// Keeps the grid readable from now on: sections still showing a raw column name get `captions`'
// text for it, else readableCaption(); the columns are fitted whenever the model brings other
// columns or its first rows, unless a saved layout sized them (markSavedLayout). One line per
// grid; a second call only adds captions.
void keepColumnsReadable(QTableView* view, const QHash<QString, QString>& captions = {});

// The grid's widths come from a saved layout: they are left alone from now on.
void markSavedLayout(QTableView* view);

} // namespace tolvex::ui
