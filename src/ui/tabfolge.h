#pragma once

// Keyboard order of a window's fields.

class QWidget;

namespace tolvex::ui {

// Sets the tab order of the focusable widgets under `root` as its layouts place them: a grid
// layout row by row, left to right; box and form layouts in their order; a group box or plain
// container by its own layout, a scroll area by its contents. A field (a widget that takes focus
// by Tab: an edit, a combo box, a button, a grid) is one stop; its inner parts are not walked.
void setTabOrderFromLayout(QWidget* root);

} // namespace tolvex::ui
