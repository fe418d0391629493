// The capture windows' rules without the windows: the dragged selection, when the menu shows, the
// outline left out of a capture, the part of a screen picture taken, the countdown captions.

#include <QtTest>

#include "CaptureRules.h"

// Lets TRect and TPoint serve as data columns and QFETCH targets.
Q_DECLARE_METATYPE(TRect)
Q_DECLARE_METATYPE(TPoint)

class CaptureRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The same two corners are given in all four orders, and each must give the rectangle from
    // (10, 20) to (50, 70).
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

    // Every row presses at (100, 50). A release moved in x only, in y only, or not at all shows no
    // menu, while one pixel up and left in both directions is enough.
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

    // The outline takes 2 pixels off each side, so 10..110 by 20..70 becomes 12..108 by 22..68. A
    // reversed selection is normalised first. A 5 x 5 selection keeps the one pixel 2..3, while 4
    // or fewer on either side leaves nothing and gives no value.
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

    // Each pixel's red and green are its x and y, so a cropped pixel's colour tells where it came
    // from: the part's (0, 0) must be the screen's (10, 10).
    void ScreenPictureIsCroppedInItsOwnPixels() {
        QImage screen(200, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) screen.setPixel(x, y, qRgb(x, y, 7));
        const QImage part = CropScreenPicture(screen, QRect(10, 10, 30, 20));
        QCOMPARE(part.size(), QSize(30, 20));
        QCOMPARE(part.pixel(0, 0), qRgb(10, 10, 7));
        QCOMPARE(part.pixel(29, 19), qRgb(39, 29, 7));
        // Clipped to the picture; nothing when entirely off it.
        QCOMPARE(CropScreenPicture(screen, QRect(190, 90, 40, 40)).size(), QSize(10, 10));
        QVERIFY(CropScreenPicture(screen, QRect(-100, 0, 100, 40)).isNull());
        QVERIFY(CropScreenPicture(screen, QRect()).isNull());
        // A picture of a scaled screen is still cut at its own pixels, and the part has no ratio.
        screen.setDevicePixelRatio(2.0);
        const QImage hidpi = CropScreenPicture(screen, QRect(11, 5, 21, 10));
        QCOMPARE(hidpi.size(), QSize(21, 10));
        QCOMPARE(hidpi.pixel(0, 0), qRgb(11, 5, 7));
        QCOMPARE(hidpi.devicePixelRatio(), 1.0);
    }

    // Qt reports the pointer in scaled units; the picture pixel under it is the screen pixel.
    // The windowing system's pointer is taken when it agrees with the event's rounded point.
    void PointerPositionsBecomeScreenPixels_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QPoint>("pointer");  // (-1, -1): not known
        QTest::addColumn<QPoint>("pixel");
        const QPoint unknown(-1, -1);
        QTest::newRow("unscaled") << QPointF(45, 33) << 1.0 << unknown << QPoint(45, 33);
        // Without a pointer the point is scaled and kept exact: 100.5 × 2 = 201 and 16.5 × 2 = 33,
        // and at 1.5, 20.6666667 becomes 31.
        QTest::newRow("2, fraction kept") << QPointF(100.5, 16.5) << 2.0 << unknown << QPoint(201, 33);
        QTest::newRow("1.5, thirds") << QPointF(134.0, 20.6666667) << 1.5 << unknown << QPoint(201, 31);
        // The event's (130, 145) scales to (260, 290); the pointer (259, 289) is within Qt's
        // rounding of it, so the pointer wins. At 1.5, 13 × 1.5 = 19.5 agrees with 19 in the same
        // way.
        QTest::newRow("2, rounded by Qt") << QPointF(130, 145) << 2.0 << QPoint(259, 289) << QPoint(259, 289);
        QTest::newRow("1.5, rounded by Qt") << QPointF(13, 6) << 1.5 << QPoint(19, 9) << QPoint(19, 9);
        // A pointer two pixels off in x no longer agrees, so the scaled event point (260, 290) is
        // used. At ratio 1, a pointer one pixel off is not taken either.
        QTest::newRow("pointer moved on") << QPointF(130, 145) << 2.0 << QPoint(262, 289) << QPoint(260, 290);
        QTest::newRow("unscaled, moved on") << QPointF(45, 33) << 1.0 << QPoint(46, 33) << QPoint(45, 33);
    }
    void PointerPositionsBecomeScreenPixels() {
        QFETCH(QPointF, point);
        QFETCH(double, ratio);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, pixel);
        const std::optional<QPoint> known =
            pointer == QPoint(-1, -1) ? std::nullopt : std::optional<QPoint>(pointer);
        QCOMPARE(PicturePixel(point, ratio, known), pixel);
    }

    // Two pixels of outline per unit of scale, as the three rows show.
    void OutlineKeepsItsLooksWhenScaled() {
        QCOMPARE(OutlineWidth(1.0), 2);
        QCOMPARE(OutlineWidth(1.5), 3);
        QCOMPARE(OutlineWidth(2.0), 4);
        // A 9 x 9 selection keeps 5 x 5 inside an outline of 2, 1 x 1 inside one of 4.
        QVERIFY(*CaptureArea(TRect{0, 0, 9, 9}, 2) == (TRect{2, 2, 7, 7}));
        QVERIFY(*CaptureArea(TRect{0, 0, 9, 9}, 4) == (TRect{4, 4, 5, 5}));
        // An 8 x 8 selection leaves nothing inside an outline of 4.
        QVERIFY(!CaptureArea(TRect{0, 0, 8, 8}, 4));
    }

    // Only the two ends of the countdown are checked: the number in brackets, with a space on both
    // sides.
    void CountdownCaptions() {
        QCOMPARE(CountdownCaption(5), QString("[ 5 ]"));
        QCOMPARE(CountdownCaption(1), QString("[ 1 ]"));
    }
};

// Supplies main, which makes the Qt application object and runs each test slot with its data rows.
QTEST_MAIN(CaptureRulesTest)
#include "CaptureRulesTest.moc"
