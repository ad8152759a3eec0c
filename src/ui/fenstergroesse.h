#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QTabWidget;
class QWidget;

namespace tolvex::ui {

// Window sizes on small screens (1366 x 768 with a task bar): a top-level window is made no
// larger than the available area of its screen, and placed centred on its parent window (the
// screen's area without a parent), wholly inside that area.

// The frame a window manager adds around a window not yet shown (title bar, borders); once the
// window has been shown its real frame is used.
QMargins assumedFrame();

// The place and size of the window's inside for a window of `size` with `frame` around it,
// centred on `parent` (a frame rectangle; empty: on `available`), kept inside `available`.
// The size is cut to what fits, though not below `minimum`.
QRect fittedGeometry(QSize size, QSize minimum, const QMargins& frame, const QRect& parent,
                     const QRect& available);

// Fits the window now: cut to the available area of its screen (its parent's screen) and centred
// on its parent. A window shown maximized or full screen is left alone.
void fitToScreen(QWidget* window);

// A page taller than a small screen: `upper` scrolls in its own area, `lower` stays below it on
// screen with `lowerHeight` px at first (a splitter between them; more height goes to `upper`).
QWidget* scrolledAbove(QWidget* upper, QWidget* lower, int lowerHeight, QWidget* parent);

// A tab widget in a scroll area asks for the height of its current page only, so that a tall
// page scrolls and a short one fills the view. Pages added later are taken in at the next change.
void sizeByCurrentPage(QTabWidget* tabs);

// Fits every top-level window of the program when it is shown for the first time (dialogs of
// Qt's own as well); installed once on the application.
void installWindowFitting();

} // namespace tolvex::ui
