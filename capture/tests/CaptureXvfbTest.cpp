// The three screen captures on a real X server, driven with real pointer events (xdotool through
// the XTEST extension): windows of known colours lie under the main window, which each capture
// hides first; the picture taken must hold exactly their pixels. Runs with or without a window
// manager, and on a scaled display (QT_SCALE_FACTOR 1.5 and 2: the pointer is moved to X server
// pixels, and the pictures hold the screen's own pixels, not Qt's scaled ones).

#include <QDialog>
#include <QPainter>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include "CaptureScreen.h"
#include "CaptureTheObject.h"
#include "FrmCaptureScreen.h"
#include "CaptureRules.h"
#include "support/EditorFixture.h"
#include "support/XServerKeys.h"

using kivo::test::EditorFixture;
using kivo::test::ServerPixel;
using kivo::test::SamePixels;
using kivo::test::TestPhoto;
using kivo::test::WhenModal;

namespace {

bool Xdo(const QStringList& arguments) { return QProcess::execute("xdotool", arguments) == 0; }

// The display's scale: Qt's units per X server pixel.
qreal Scale() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

bool MoveTo(const QPoint& p) {
    return Xdo({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
}

// Presses at from, moves through the middle to to, releases: a drag as the hand makes it.
bool DragWithPointer(const QPoint& from, const QPoint& to) {
    bool ok = MoveTo(from) && Xdo({"mousedown", "1"});
    QTest::qWait(50);
    ok = ok && MoveTo((from + to) / 2);
    QTest::qWait(50);
    ok = ok && MoveTo(to);
    QTest::qWait(50);
    ok = ok && Xdo({"mouseup", "1"});
    return ok;
}

bool ClickAt(const QPoint& p, int button = 1) {
    return MoveTo(p) && Xdo({"click", QString::number(button)});
}

QColor Quadrant(int x, int y) {
    return x < 120 ? (y < 80 ? QColor(200, 10, 30) : QColor(10, 220, 40))
                   : (y < 80 ? QColor(20, 30, 240) : QColor(250, 250, 5));
}

// Four quadrants of distinct colours.
class KnownColours : public QWidget {
public:
    KnownColours() : QWidget(nullptr, Qt::FramelessWindowHint) { setFixedSize(240, 160); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int y : {0, 80})
            for (int x : {0, 120}) p.fillRect(x, y, 120, 80, Quadrant(x, y));
    }
};

const QColor ButtonLeft(130, 0, 160), ButtonRight(0, 140, 140), DialogColour(240, 150, 60);

// A button drawn in two flat colours.
class TwoColourButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(0, 0, width() / 2, height(), ButtonLeft);
        p.fillRect(width() / 2, 0, width() - width() / 2, height(), ButtonRight);
    }
};

// A dialog of one flat colour with the button in it; the button has a window of its own on the
// X server, as controls of other programs often do.
class ButtonDialog : public QDialog {
public:
    TwoColourButton* Button;
    ButtonDialog() : QDialog(nullptr, Qt::FramelessWindowHint) {
        setFixedSize(220, 120);
        Button = new TwoColourButton("OK", this);
        Button->setGeometry(40, 30, 100, 40);
        Button->setAttribute(Qt::WA_NativeWindow);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DialogColour); }
};

ColorRef Ref(const QColor& c) {
    return RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// The picture shows the known colours' window area inside (the window's X server pixels from
// its top-left corner) at its (0, 0).
bool ShowsQuadrants(const BitmapHandle& b, const QRect& inside) {
    if (b.Width != inside.width() || b.Height != inside.height()) {
        qWarning() << "picture" << b.Width << "x" << b.Height << "instead of" << inside.size();
        return false;
    }
    const qreal scale = Scale();
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) {
            const int wx = x + inside.x(), wy = y + inside.y();
            const QColor want = Quadrant(wx < 120 * scale ? 0 : 120, wy < 80 * scale ? 0 : 80);
            if (L_GetPixelColor(&b, x, y) != Ref(want)) {
                qWarning() << "picture pixel" << x << y << "is not" << want;
                return false;
            }
        }
    return true;
}

struct XFixture {
    EditorFixture Editor;
    TMainForm& Form = *Editor.Form;
    KnownColours Colours;
    ButtonDialog Dialog;
    BitmapHandle Before = TestPhoto(50, 40);

    XFixture() {
        BitmapHandle copy;
        L_CopyBitmap(&copy, &Before);
        Editor.Load(std::move(copy));
        Form.move(0, 0);
        Colours.move(120, 140);
        Colours.show();
        Dialog.move(600, 200);
        Dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Colours));
        QVERIFY(QTest::qWaitForWindowExposed(&Dialog));
        // The main window covers both; only hiding it lets a capture see them.
        Form.raise();
        QTest::qWait(200);
    }
    // The X server pixel at (x, y) server pixels from the known colours' top-left corner.
    QPoint At(int x, int y) const { return ServerPixel(Colours.mapToGlobal(QPoint(0, 0))) + QPoint(x, y); }
    TSCaptureForm* StartRectangle() {
        Form.RunCommand("TBXItemImgCaptures", CaptureRectangleTag);
        TSCaptureForm* overlay = SCaptureForm.data();
        if (overlay && QTest::qWaitForWindowExposed(overlay)) QTest::qWait(100);
        return overlay;
    }
    // Clicks an entry of an open menu with the pointer.
    static bool Choose(QMenu* menu, QAction* entry) {
        return ClickAt(ServerPixel(menu->mapToGlobal(menu->actionGeometry(entry).center())));
    }
    bool Unchanged() const {
        return SamePixels(Form.WorkBitmap, Before) && SamePixels(Form.OriginalBitmap, Before);
    }
};

}  // namespace

class CaptureXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QProcess::execute("xdotool", {"version"}) != 0) QSKIP("xdotool is not installed");
    }

    void DesktopCaptureShowsWhatLiesUnderTheMainWindow() {
        XFixture f;
        f.Form.RunCommand("TBXItemImgCaptures", CaptureDesktopTag);
        QVERIFY(f.Form.isVisible());
        // The whole screen at its own pixels.
        QProcess server;
        server.start("xdotool", {"getdisplaygeometry"});
        QVERIFY(server.waitForFinished());
        const QString size = QString::number(f.Form.WorkBitmap.Width) + " " +
                             QString::number(f.Form.WorkBitmap.Height);
        QCOMPARE(QString::fromLatin1(server.readAllStandardOutput()).trimmed(), size);
        const QPoint origin = f.At(0, 0);
        const int w = qRound(240 * Scale()), h = qRound(160 * Scale());
        BitmapHandle part;
        QCOMPARE(L_CopyBitmapRect(&part, &f.Form.WorkBitmap, origin.x(), origin.y(), w, h),
                 int(SUCCESS));
        QVERIFY(ShowsQuadrants(part, QRect(0, 0, w, h)));
        QVERIFY(SamePixels(f.Form.UndoBitmap(), f.Before));
    }

    void DraggedRectangleEitherWayTakesTheSameArea() {
        XFixture f;
        // The selection's outline runs inside it, 2 points wide: the capture is what lies within.
        // Odd server pixels, which are no whole number of Qt's units at scale 1.5 or 2.
        const int right = int(201 * Scale()) | 1, bottom = int(131 * Scale()) | 1;
        const QPoint upperLeft = f.At(19, 9), lowerRight = f.At(right, bottom);
        const int outline = OutlineWidth(Scale());
        const QRect chosen = QRect(QPoint(19, 9), QPoint(right - 1, bottom - 1))
                                 .adjusted(outline, outline, -outline, -outline);
        BitmapHandle first;
        for (bool reverse : {true, false}) {
            TSCaptureForm* overlay = f.StartRectangle();
            QVERIFY(overlay);
            QVERIFY(!f.Form.isVisible());
            QVERIFY(reverse ? DragWithPointer(lowerRight, upperLeft)
                            : DragWithPointer(upperLeft, lowerRight));
            QTRY_VERIFY(overlay->popCapture->isVisible());
            QVERIFY(f.Choose(overlay->popCapture, overlay->popMenuCapture));
            QTRY_VERIFY(!SCaptureForm);
            QTRY_VERIFY(f.Form.isVisible());
            QVERIFY(ShowsQuadrants(f.Form.WorkBitmap, chosen));
            if (reverse)
                L_CopyBitmap(&first, &f.Form.WorkBitmap);
            else
                QVERIFY(SamePixels(first, f.Form.WorkBitmap));
        }
    }

    void HorizontalDragShowsNoMenuAndTheRightButtonEnds() {
        XFixture f;
        TSCaptureForm* overlay = f.StartRectangle();
        QVERIFY(overlay);
        QVERIFY(DragWithPointer(f.At(20, 40), f.At(200, 40)));
        QTest::qWait(300);
        QVERIFY(!overlay->popCapture->isVisible());
        QVERIFY(ClickAt(f.At(100, 100), 3));
        QTRY_VERIFY(overlay->PopupMenu1->isVisible());
        QVERIFY(f.Choose(overlay->PopupMenu1, overlay->N1));
        QTRY_VERIFY(!SCaptureForm);
        QTRY_VERIFY(f.Form.isVisible());
        QVERIFY(f.Unchanged());
    }

    void SelectionUnderFiveByFiveKeepsThePicture() {
        XFixture f;
        TSCaptureForm* overlay = f.StartRectangle();
        QVERIFY(overlay);
        // Nothing is left inside the outline (2 points wide on each side).
        const int outline = OutlineWidth(Scale());
        QVERIFY(DragWithPointer(f.At(60, 60), f.At(60 + 2 * outline, 60 + 2 * outline)));
        QTRY_VERIFY(overlay->popCapture->isVisible());
        QVERIFY(f.Choose(overlay->popCapture, overlay->popMenuCapture));
        QTRY_VERIFY(!SCaptureForm);
        QTRY_VERIFY(f.Form.isVisible());
        QVERIFY(f.Unchanged());
    }

    void ObjectCaptureTakesTheButtonAlone() {
        XFixture f;
        const QPoint button = ServerPixel(f.Dialog.Button->mapToGlobal(QPoint(30, 20)));
        auto ran = WhenModal<TCaptureObjectForm>([&](TCaptureObjectForm* overlay) {
            QVERIFY(QTest::qWaitForWindowExposed(overlay));
            QTest::qWait(100);
            QVERIFY(ClickAt(button));
        });
        f.Form.RunCommand("TBXItemImgCaptures", CaptureObjectTag);
        QVERIFY(*ran);
        QVERIFY(f.Form.isVisible());
        const BitmapHandle& b = f.Form.WorkBitmap;
        // The button's own pixels on the screen, no more, no fewer.
        const int w = qRound(100 * Scale()), h = qRound(40 * Scale());
        QCOMPARE(b.Width, w);
        QCOMPARE(b.Height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(L_GetPixelColor(&b, x, y), Ref(x < w / 2 ? ButtonLeft : ButtonRight));
        QVERIFY(SamePixels(f.Form.OriginalBitmap, f.Before));
    }
};

QTEST_MAIN(CaptureXvfbTest)
#include "CaptureXvfbTest.moc"
