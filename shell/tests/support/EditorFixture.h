#pragma once

// What the editor's window tests share: the main window with every platform service scripted
// (the fakes are in place before the window writes the registry at creation), a picture given
// to it as an open would, and pixel comparison.

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "EditorModules.h"
#include "FrmMain.h"
#include "kivo/platform/Fakes.h"

namespace kivo::test {

// Same size, depth and colour at every pixel.
inline bool SamePixels(const BitmapHandle& a, const BitmapHandle& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.BitsPerPixel != b.BitsPerPixel)
        return false;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            if (L_GetPixelColor(&a, x, y) != L_GetPixelColor(&b, x, y)) return false;
    return true;
}

// Runs act on the modal dialog of type T as soon as it shows (the command under test is
// blocked in exec() meanwhile). Records whether it ran.
template <class T>
std::shared_ptr<bool> WhenModal(std::function<void(T*)> act) {
    auto ran = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, ran, poll] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            *ran = true;
            act(dialog);
            *poll = nullptr;  // break the cycle
        } else {
            QTimer::singleShot(10, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
    return ran;
}

// Runs action (which opens a modal dialog and blocks in it); drive is called on that dialog once
// it is up. False when no dialog came up. A dialog the drive leaves open is closed after 20 s, so
// a fault cannot hang the suite.
inline bool Drive(const std::function<void()>& action, const std::function<void(QWidget*)>& drive) {
    bool driven = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || driven) return;
        driven = true;
        poll.stop();
        drive(dialog);
    });
    poll.start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    guard.start(20000);
    action();
    return driven;
}

// A 24-bit picture whose neighbouring pixels all differ, so a lost edit or a wrong pixel shows.
inline BitmapHandle TestPhoto(int w, int h) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            L_PutPixelColor(&b, x, y, RGBColor(uint8_t(x * 5), uint8_t(y * 7), uint8_t(x + y)));
    return b;
}

struct EditorFixture {
    kivo::platform::FakePlatform Fakes;
    std::unique_ptr<TMainForm> Form;

    explicit EditorFixture(const QStringList& arguments = {"kivoEditor"}) {
        SetEditorModules(RegisterEditorModules);  // the whole editor, as the program makes it
        Form = std::make_unique<TMainForm>(arguments);
        Form->resize(1000, 760);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }
    // The picture as just opened: also the original, unmodified, at 100 %.
    void Load(BitmapHandle picture) {
        Form->ResetImages();
        Form->WorkBitmap = std::move(picture);
        L_CopyBitmap(&Form->OriginalBitmap, &Form->WorkBitmap);
        Form->Modified = false;
        Form->NoticePanel->hide();
        Form->ResetZoom();
        Form->RefreshWorkArea();
        Form->RefreshStatusBar();
    }
    // The entry of a place ("menu", "toolbar", "panel", "popup") with that caption.
    QAction* Entry(const QString& place, const QString& caption) const {
        for (const auto& e : Form->EntryActions())
            if (e.Place == place && e.Entry->Caption == caption) return e.Action;
        return nullptr;
    }
    // Clicks it as the user would; it must exist and be enabled.
    void Click(const QString& place, const QString& caption) {
        QAction* action = Entry(place, caption);
        QVERIFY2(action, qPrintable("no entry " + caption));
        QVERIFY2(action->isEnabled(), qPrintable(caption));
        action->trigger();
    }
};

}  // namespace kivo::test
