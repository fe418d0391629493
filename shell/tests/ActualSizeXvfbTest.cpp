// "100 %" on a real X server, also on a scaled display (QT_SCALE_FACTOR 1.5 and 2): the screen
// read back with ImageMagick's import holds the picture one picture pixel per screen pixel, and
// at 200 % each picture pixel as 2 × 2 screen pixels; the work area's client pixels, which the
// crop band and the pointer read-out count, are the screen's pixels.

#include <QProcess>
#include <QScrollBar>
#include <QtTest>

#include "WorkArea.h"
#include "support/EditorFixture.h"
#include "support/XServerKeys.h"

using kivo::test::EditorFixture;
using kivo::test::ServerPixel;

namespace {

// Pixels no neighbour repeats, so the picture can be found on the screen only where it is shown
// whole and unscaled. Odd sizes, so no dimension is a whole number of scaled units at 1.5 or 2.
BitmapHandle Noise(int w, int h) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            L_PutPixelColor(&b, x, y, RGBColor(uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)));
        }
    return b;
}

QImage ScreenNow() {
    QProcess import;
    import.start("import", {"-window", "root", "png:-"});
    if (!import.waitForFinished(20000)) return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// The picture, each pixel drawn as a block of zoom × zoom.
QImage Expected(const BitmapHandle& b, int zoom) {
    QImage out(b.Width * zoom, b.Height * zoom, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const ColorRef c = L_GetPixelColor(&b, x / zoom, y / zoom);
            out.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return out;
}

// Where the screen shows want exactly, or (-1, -1).
QPoint Find(const QImage& screen, const QImage& want) {
    const QRgb first = want.pixel(0, 0);
    for (int y = 0; y + want.height() <= screen.height(); ++y)
        for (int x = 0; x + want.width() <= screen.width(); ++x) {
            if (screen.pixel(x, y) != first) continue;
            bool same = true;
            for (int wy = 0; same && wy < want.height(); ++wy)
                for (int wx = 0; wx < want.width(); ++wx)
                    if (screen.pixel(x + wx, y + wy) != want.pixel(wx, wy)) {
                        same = false;
                        break;
                    }
            if (same) return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

}  // namespace

class ActualSizeXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QProcess::execute("import", {"-version"}) != 0) QSKIP("ImageMagick is not installed");
    }

    void PictureIsShownAtTheScreensPixels_data() {
        QTest::addColumn<int>("zoom");
        QTest::newRow("100 %") << 100;
        QTest::newRow("200 %") << 200;
        QTest::newRow("300 %") << 300;
    }
    void PictureIsShownAtTheScreensPixels() {
        QFETCH(int, zoom);
        EditorFixture f;
        const BitmapHandle picture = Noise(97, 61);
        BitmapHandle copy;
        L_CopyBitmap(&copy, &picture);
        f.Load(std::move(copy));
        f.Form->ZoomPercent = zoom;
        f.Form->RefreshWorkArea();
        f.Form->raise();
        QTest::qWait(300);
        const QImage screen = ScreenNow();
        QVERIFY(!screen.isNull());
        const QPoint at = Find(screen, Expected(picture, zoom / 100));
        QVERIFY2(at != QPoint(-1, -1), "the picture is not on the screen at its own pixels");
        // Where the view says it paints it: centred in the work area's client pixels.
        TScrollPaintBox* area = f.Form->ScrollPaintBox;
        const TRect d = f.Form->ImageToScreen(TRect{0, 0, picture.Width, picture.Height});
        QCOMPARE(d.Right - d.Left, picture.Width * zoom / 100);
        const QPoint origin = ServerPixel(area->viewport()->mapToGlobal(QPoint(0, 0)));
        QVERIFY2((at - origin - QPoint(d.Left, d.Top)).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("shown at %1,%2, view origin %3,%4 + %5,%6")
                                .arg(at.x()).arg(at.y()).arg(origin.x()).arg(origin.y())
                                .arg(d.Left).arg(d.Top)));
    }

    // A band from client (ox + 10, oy + 10) to (ox + 60, oy + 40) is image (10, 10, 60, 40) at
    // 100 %, and the read-out counts screen pixels.
    void CropBandAndReadOutCountScreenPixels() {
        EditorFixture f;
        f.Load(Noise(301, 201));
        f.Form->btnCrop->setChecked(true);
        f.Form->btnCropClick();
        int32_t ox, oy;
        f.Form->CentringOffset(ox, oy);
        const QSize client = f.Form->ScrollPaintBox->ClientPixels();
        const qreal ratio = f.Form->ScrollPaintBox->viewport()->devicePixelRatioF();
        QCOMPARE(client.width(), qRound(f.Form->ScrollPaintBox->viewport()->width() * ratio));
        QCOMPARE(ox, (client.width() - 301) / 2);
        // Through the viewport's own mouse events, in Qt's units.
        QWidget* viewport = f.Form->ScrollPaintBox->viewport();
        auto unitsAt = [&](int x, int y) { return QPoint(qRound(x / ratio), qRound(y / ratio)); };
        const QPoint from = unitsAt(ox + 10, oy + 10), to = unitsAt(ox + 60, oy + 40);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        // Qt rounds pointer positions to whole units: the band may be off by the rounding.
        const TRect band = f.Form->CropRect;
        const int slack = ratio == 1.0 ? 0 : 1;
        QVERIFY2(std::abs(band.Left - 10) <= slack && std::abs(band.Top - 10) <= slack &&
                     std::abs(band.Right - 60) <= slack && std::abs(band.Bottom - 40) <= slack,
                 qPrintable(QStringLiteral("%1,%2-%3,%4").arg(band.Left).arg(band.Top)
                                .arg(band.Right).arg(band.Bottom)));
        f.Form->btnCrop->setChecked(false);
        f.Form->btnCropClick();
        // The read-out of the point the pointer is on (delivered as the window system would).
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 30), viewport->mapToGlobal(QPointF(50, 30)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(f.Form->MousePosPanel->text(),
                 QStringLiteral("       X : %1, Y : %2").arg(qRound(50 * ratio)).arg(qRound(30 * ratio)));
    }
};

QTEST_MAIN(ActualSizeXvfbTest)
#include "ActualSizeXvfbTest.moc"
