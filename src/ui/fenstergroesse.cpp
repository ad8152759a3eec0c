#include "fenstergroesse.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tolvex::ui {

namespace {

// Set on a window once it was fitted: later shows keep where the user put it.
constexpr char kFitted[] = "tolvexFitted";

// The frame known for the window, at least the assumed one: a window manager tells its frame only
// once the window is shown, and a title bar must never end up above the screen.
QMargins frameOf(const QWidget* window) {
    QMargins m = assumedFrame();
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins known = handle->frameMargins();
        m = QMargins(std::max(m.left(), known.left()), std::max(m.top(), known.top()),
                     std::max(m.right(), known.right()), std::max(m.bottom(), known.bottom()));
    }
    return m;
}

bool isFittable(const QWidget* w) {
    if (!w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip ||
        w->windowType() == Qt::SplashScreen || w->windowType() == Qt::Desktop)
        return false;
    return !w->testAttribute(Qt::WA_DontShowOnScreen);
}

class WindowFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (isFittable(w) && !w->property(kFitted).toBool())
                fitToScreen(w);
        }
        return QObject::eventFilter(watched, event);
    }
};

// Gives its lower part a fixed height at the first real size; later sizes go to the upper part.
class UpperScrollSplitter : public QSplitter {
public:
    UpperScrollSplitter(int lowerHeight, QWidget* parent)
        : QSplitter(Qt::Vertical, parent), m_lowerHeight(lowerHeight) {
        connect(this, &QSplitter::splitterMoved, this, [this] { m_moved = true; });
    }

protected:
    // Until the user moves the handle the lower part keeps its height.
    void resizeEvent(QResizeEvent* event) override {
        QSplitter::resizeEvent(event);
        if (m_moved || count() < 2)
            return;
        const int lower =
            std::max(std::min(m_lowerHeight, height() / 2), widget(1)->minimumSizeHint().height());
        setSizes({height() - lower - handleWidth(), lower});
    }

private:
    int m_lowerHeight;
    bool m_moved = false;
};

// Measures a tab widget by its current page only: the other pages' heights are ignored.
class CurrentPageSizer : public QObject {
public:
    explicit CurrentPageSizer(QTabWidget* tabs) : QObject(tabs), m_tabs(tabs) {
        connect(tabs, &QTabWidget::currentChanged, this, &CurrentPageSizer::update);
        update();
    }

    void update() {
        for (int i = 0; i < m_tabs->count(); ++i) {
            QWidget* page = m_tabs->widget(i);
            QSizePolicy p = page->sizePolicy();
            p.setVerticalPolicy(page == m_tabs->currentWidget() ? QSizePolicy::Preferred
                                                                : QSizePolicy::Ignored);
            page->setSizePolicy(p);
        }
        m_tabs->updateGeometry();
    }

private:
    QTabWidget* m_tabs;
};

} // namespace

QWidget* scrolledAbove(QWidget* upper, QWidget* lower, int lowerHeight, QWidget* parent) {
    auto* splitter = new UpperScrollSplitter(lowerHeight, parent);
    auto* scroll = new QScrollArea(splitter);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(upper);
    splitter->addWidget(scroll);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setChildrenCollapsible(false);
    return splitter;
}

void sizeByCurrentPage(QTabWidget* tabs) {
    if (tabs)
        new CurrentPageSizer(tabs);
}

QMargins assumedFrame() {
    // A title bar of a common window manager is about 30 px; the borders a few pixels.
    return {4, 32, 4, 4};
}

QRect fittedGeometry(QSize size, QSize minimum, const QMargins& frame, const QRect& parent,
                     const QRect& available) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    const QSize fitted(std::max(std::min(size.width(), room.width()), minimum.width()),
                       std::max(std::min(size.height(), room.height()), minimum.height()));
    const QRect around = parent.isEmpty() ? available : parent;
    const QSize outer = fitted.grownBy(frame);
    QPoint topLeft(around.center().x() - outer.width() / 2, around.center().y() - outer.height() / 2);
    // wholly inside the available area, its top left corner first (the title bar stays reachable)
    topLeft.setX(std::max(std::min(topLeft.x(), available.right() + 1 - outer.width()), available.left()));
    topLeft.setY(std::max(std::min(topLeft.y(), available.bottom() + 1 - outer.height()), available.top()));
    return {topLeft + QPoint(frame.left(), frame.top()), fitted};
}

void fitToScreen(QWidget* window) {
    if (!window)
        return;
    window = window->window();
    window->setProperty(kFitted, true);
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen* screen = parent && parent->isVisible() ? parent->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The layout decides the size only when it is activated: a window not yet laid out is measured
    // by its size hint as the show would do.
    QSize size = window->size();
    if (!window->testAttribute(Qt::WA_Resized))
        size = window->sizeHint().expandedTo(window->minimumSize());
    const QRect parentFrame = parent && parent->isVisible() ? parent->frameGeometry() : QRect();
    const QRect g = fittedGeometry(size, window->minimumSize().expandedTo(window->minimumSizeHint()),
                                   frameOf(window), parentFrame, available);
    window->setGeometry(g); // the inside; the frame goes around it
}

void installWindowFitting() {
    static WindowFitter* fitter = nullptr;
    if (fitter || !qApp)
        return;
    fitter = new WindowFitter(qApp);
    qApp->installEventFilter(fitter);
}

} // namespace tolvex::ui
