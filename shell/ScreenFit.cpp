/*
 * Keeps hand-placed dialogs usable on small screens. FitOnScreen moves an oversized dialog's child
 * widgets into a fixed-size content widget inside a scroll area cut to the screen's free area.
 * KeptOnScreen clamps a position so that the framed window stays on that area.
 */
#include "ScreenFit.h"

#include <algorithm>

#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>

namespace {

QSize Room(const QScreen& screen) {
    return screen.availableGeometry().size() - QSize(WindowFrameWidth, WindowFrameHeight);
}

}  // namespace

void FitOnScreen(QWidget& dialog, const QScreen* screen) {
    if (!screen || dialog.layout() || dialog.property("kivoFittedOnScreen").toBool()) return;
    const QSize size = dialog.size();
    const QSize room = Room(*screen);
    if (size.width() <= room.width() && size.height() <= room.height()) return;
    dialog.setProperty("kivoFittedOnScreen", true);

    auto* content = new QWidget;
    content->setObjectName("ScreenFitContent");
    content->setFixedSize(size);
    for (QObject* child : dialog.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow()) continue;  // menus and other windows stay the dialog's
        const bool hidden = w->isHidden();
        const QRect at = w->geometry();
        w->setParent(content);
        w->setGeometry(at);
        // Reparenting hides a widget, so only the widgets that were shown before are shown again.
        if (!hidden) w->show();
    }
    // Room for the scroll bar across the side that does not scroll, where the screen has it.
    const int bar = dialog.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &dialog);
    QSize wanted = size;
    // Example: a 900 × 1200 dialog with room of 1272 × 684 and a 16-point bar grows to 916 × 1200,
    // then is bounded to 916 × 684.
    if (size.height() > room.height()) wanted.rwidth() += bar;
    if (size.width() > room.width()) wanted.rheight() += bar;
    const QSize fitted = wanted.boundedTo(room);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setObjectName("ScreenFitScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setGeometry(QRect(QPoint(0, 0), fitted));
    dialog.setMinimumSize(0, 0);
    dialog.setFixedSize(fitted);
}

QPoint KeptOnScreen(const QWidget& dialog, const QScreen* screen, QPoint wanted) {
    if (!screen) return wanted;
    const QRect free = screen->availableGeometry();
    const QSize outer = dialog.size() + QSize(WindowFrameWidth, WindowFrameHeight);
    // The max keeps the upper bound from falling below the left edge, so a window wider than the
    // free area is placed at that edge.
    wanted.setX(std::clamp(wanted.x(), free.left(), std::max(free.left(), free.right() + 1 - outer.width())));
    wanted.setY(std::clamp(wanted.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height())));
    return wanted;
}
