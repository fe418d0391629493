// The capture windows' rules without the windows: the dragged selection, when the menu shows, the
// outline left out of a capture, the part of a screen picture taken, the countdown captions.

#include <QtTest>

#include "CaptureRules.h"

Q_DECLARE_METATYPE(TRect)
Q_DECLARE_METATYPE(TPoint)

class CaptureRulesTest : public QObject {
    Q_OBJECT

private slots:
    void SelectionIsTheSameWhicheverWayItIsDragged_data() {
        QTest::addColumn<TPoint>("start");
        QTest::addColumn<TPoint>("pointer");
        QTest::newRow("down-right") << TPoint{10, 20} << TPoint{50, 70};
        QTest::newRow("up-left") << TPoint{50, 70} << TPoint{10, 20};
        QTest::newRow("up-right") << TPoint{10, 70} << TPoint{50, 20};
        QTest::newRow("down-left") << TPoint{50, 20} << TPoint{10, 70};
    }
    void SelectionIsTheSameWhicheverWayItIsDragged() {
        QFETCH(TPoint, start);
        QFETCH(TPoint, pointer);
        const TRect r = SelectionBetween(start, pointer);
        QVERIFY(r == (TRect{10, 20, 50, 70}));
    }

    void MenuOnlyAfterADragInBothDirections_data() {
        QTest::addColumn<TPoint>("release");
        QTest::addColumn<bool>("shows");
        QTest::newRow("diagonal") << TPoint{130, 90} << true;
        QTest::newRow("towards upper left") << TPoint{99, 49} << true;
        QTest::newRow("horizontal only") << TPoint{300, 50} << false;
        QTest::newRow("vertical only") << TPoint{100, 10} << false;
        QTest::newRow("press and release in place") << TPoint{100, 50} << false;
    }
    void MenuOnlyAfterADragInBothDirections() {
        QFETCH(TPoint, release);
        QFETCH(bool, shows);
        QCOMPARE(ShowsCaptureMenu(TPoint{100, 50}, release), shows);
    }

    void CaptureLeavesTheOutlineOut_data() {
        QTest::addColumn<TRect>("selection");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<TRect>("area");
        QTest::newRow("ordinary") << TRect{10, 20, 110, 70} << false << TRect{12, 22, 108, 68};
        QTest::newRow("not normalised") << TRect{110, 70, 10, 20} << false << TRect{12, 22, 108, 68};
        QTest::newRow("5 x 5 keeps one pixel") << TRect{0, 0, 5, 5} << false << TRect{2, 2, 3, 3};
        QTest::newRow("4 x 4 is empty") << TRect{0, 0, 4, 4} << true << TRect{};
        QTest::newRow("narrow") << TRect{0, 0, 3, 100} << true << TRect{};
        QTest::newRow("low") << TRect{0, 0, 100, 2} << true << TRect{};
        QTest::newRow("1 x 1") << TRect{7, 7, 8, 8} << true << TRect{};
    }
    void CaptureLeavesTheOutlineOut() {
        QFETCH(TRect, selection);
        QFETCH(bool, empty);
        QFETCH(TRect, area);
        const std::optional<TRect> got = CaptureArea(selection);
        QCOMPARE(!got.has_value(), empty);
        if (got) QVERIFY(*got == area);
    }

    void ScreenPictureIsCroppedAtItsOrigin() {
        QImage screen(200, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) screen.setPixel(x, y, qRgb(x, y, 7));
        // The picture's top-left pixel is at (1000, 50) on the screen.
        const QImage part = CropScreenPicture(screen, QPoint(1000, 50), QRect(1010, 60, 30, 20));
        QCOMPARE(part.size(), QSize(30, 20));
        QCOMPARE(part.pixel(0, 0), qRgb(10, 10, 7));
        QCOMPARE(part.pixel(29, 19), qRgb(39, 29, 7));
        // Clipped to the picture; nothing when entirely off it.
        QCOMPARE(CropScreenPicture(screen, QPoint(1000, 50), QRect(1190, 140, 40, 40)).size(),
                 QSize(10, 10));
        QVERIFY(CropScreenPicture(screen, QPoint(1000, 50), QRect(0, 0, 100, 40)).isNull());
        QVERIFY(CropScreenPicture(screen, QPoint(0, 0), QRect()).isNull());
        // A picture of twice the pixels per screen point.
        screen.setDevicePixelRatio(2.0);
        const QImage hidpi = CropScreenPicture(screen, QPoint(0, 0), QRect(10, 5, 20, 10));
        QCOMPARE(hidpi.size(), QSize(40, 20));
        QCOMPARE(hidpi.pixel(0, 0), qRgb(20, 10, 7));
    }

    void CountdownCaptions() {
        QCOMPARE(CountdownCaption(5), QString("[ 5 ]"));
        QCOMPARE(CountdownCaption(1), QString("[ 1 ]"));
    }
};

QTEST_MAIN(CaptureRulesTest)
#include "CaptureRulesTest.moc"
