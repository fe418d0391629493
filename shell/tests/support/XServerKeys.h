#pragma once

// Keys pressed on a real X server for the *XvfbTest tests: xdotool sends them through the XTEST
// extension to the window that has the server's input focus.

#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <QtTest>

namespace kivo::test {

// Where a point of Qt's screen coordinates is in the X server's own pixels, which xdotool and
// the server count: on a scaled display (QT_SCALE_FACTOR) Qt scales each screen about its
// top-left corner.
inline QPoint ServerPixel(const QPointF& global) {
    QScreen* screen = QGuiApplication::screenAt(global.toPoint());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QPointF origin = screen->geometry().topLeft();
    const QPointF pixel = origin + (global - origin) * screen->devicePixelRatio();
    return QPoint(qRound(pixel.x()), qRound(pixel.y()));
}

// Presses and releases one key (or chord, "ctrl+a") by its X key name.
inline bool PressKey(const QString& name) {
    return QProcess::execute("xdotool", {"key", name}) == 0;
}

// The X server's focus window, as xdotool reports it.
inline QString FocusedWindow() {
    QProcess p;
    p.start("xdotool", {"getwindowfocus"});
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// True once a window manager has taken the screen (it names its check window on the root),
// waiting up to timeoutMs: keys such as Alt+F4 are the window manager's, and on a loaded machine
// it may still be starting when the test does.
inline bool WindowManagerRunning(int timeoutMs = 30000) {
    return QTest::qWaitFor(
        [] {
            QProcess p;
            p.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            p.waitForFinished();
            return p.readAllStandardOutput().contains("window id");
        },
        timeoutMs);
}

// Puts the pointer on the window and the server's input focus in it, and waits until the server
// reports the focus there: without a window manager keys may follow the pointer, and Qt may call
// the window active before the server has moved its focus (the first key is then lost).
inline void FocusAtServer(QWidget* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));  // a window not yet mapped takes no focus
    const QPoint centre = ServerPixel(window->mapToGlobal(window->rect().center()));
    QProcess::execute("xdotool",
                      {"mousemove", QString::number(centre.x()), QString::number(centre.y())});
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const QString id = QString::number(window->winId());
    QVERIFY(QProcess::execute("xdotool", {"windowfocus", "--sync", id}) == 0);
    QTRY_COMPARE(FocusedWindow(), id);
}

}  // namespace kivo::test
