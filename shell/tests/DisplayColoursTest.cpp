// A photo tagged with a wide-gamut profile, opened in the real main window, shows in the work
// area, its pixel box and its thumbnail with the values ImageMagick computes for an sRGB screen, within one
// level; the picture being edited keeps its own values.

#include <QtTest>

#include "ThumbStrip.h"
#include "WorkArea.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/qt/DisplayColour.h"
#include "support/ColourFixture.h"
#include "support/EditorFixture.h"
#include "support/Peer.h"
#include "support/PnmWrite.h"

using namespace kivo::test;

namespace {

// The largest difference of any channel between the image from `at` on and the peer's picture.
int WorstDifference(const QImage& image, QPoint at, const PnmImage& peer) {
    if (peer.Width == 0) return 1000;
    int worst = 0;
    for (int y = 0; y < peer.Height; ++y)
        for (int x = 0; x < peer.Width; ++x) {
            const QRgb c = image.pixel(at.x() + x, at.y() + y);
            const int ours[3] = {qRed(c), qGreen(c), qBlue(c)};
            for (int ch = 0; ch < 3; ++ch)
                worst = std::max(worst, std::abs(ours[ch] - int(peer.At(x, y, ch))));
        }
    return worst;
}

}  // namespace

class DisplayColoursTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { kivo::SetDisplayProfile({}); }

    void PhotoShowsInScreenColours_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("extension");
        QTest::newRow("adobe jpeg") << "adobe" << "jpg";
        QTest::newRow("p3 png") << "p3" << "png";
    }
    void PhotoShowsInScreenColours() {
        QFETCH(QString, profile);
        QFETCH(QString, extension);
        TempDir dir;
        const std::filesystem::path tagged = WriteTaggedPicture(
            dir, profile == "adobe" ? AdobeRgbCompatibleProfile() : DisplayP3CompatibleProfile(),
            extension.toStdString());
        const PnmImage expected = PeerSrgb(dir, tagged);
        const PnmImage stored = PeerDecode(std::string(ImageMagickConvert) + " " +
                                           ShellQuote(tagged.string()) + " +profile '*' ppm:-");
        QVERIFY(expected.Width > 0 && stored.Width > 0);

        EditorFixture f;
        f.Form->OpenImagePath(QString::fromStdString(tagged.string()));
        QCOMPARE(f.Form->WorkBitmap.Width, expected.Width);
        const QImage shot = f.Form->ScrollPaintBox->viewport()->grab().toImage();
        int32_t ox, oy;
        f.Form->CentringOffset(ox, oy);
        QVERIFY2(WorstDifference(shot, QPoint(ox, oy), expected) <= 1,
                 qPrintable(QString::number(WorstDifference(shot, QPoint(ox, oy), expected))));
        // Shown as sRGB these values would be far off: the check above can fail.
        QVERIFY(WorstDifference(shot, QPoint(ox, oy), stored) > 5);
        // The status bar's pixel box shows the colours of the screen too.
        f.Form->ScrollPaintBoxMouseMove(ox + 10, oy + 20);
        const QColor centre(f.Form->pbxPixelInfo->grab().toImage().pixel(10 + 5, 6 + 3));
        const int shown[3] = {centre.red(), centre.green(), centre.blue()};
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY2(std::abs(shown[ch] - int(expected.At(10, 20, ch))) <= 1,
                     qPrintable(QString("channel %1: %2 vs %3")
                                    .arg(ch)
                                    .arg(shown[ch])
                                    .arg(expected.At(10, 20, ch))));
        // The picture itself keeps the file's values.
        QCOMPARE(QString::fromStdString(ComparePixels(f.Form->WorkBitmap, stored)), QString());

        // The thumbnail strip's picture (small enough to be shown at its own size).
        const QImage thumbnail = MakeThumbnail(tagged.string());
        QCOMPARE(thumbnail.size(), QSize(expected.Width, expected.Height));
        QVERIFY2(WorstDifference(thumbnail, QPoint(0, 0), expected) <= 1,
                 qPrintable(QString::number(WorstDifference(thumbnail, QPoint(0, 0), expected))));
    }
};

QTEST_MAIN(DisplayColoursTest)
#include "DisplayColoursTest.moc"
