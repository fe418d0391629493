// Pictures with a profile of their own are painted in the display's colours: the values
// ImageMagick computes from the picture's profile to the display's, within one level, on the
// pixels that land on the screen, wherever the view is scrolled. Pictures with a profile that
// cannot be used are painted as sRGB, value for value.

#include <QPainter>
#include <QtTest>

#include "kivo/imaging/File.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/imaging/qt/DisplayColour.h"
#include "support/ColourFixture.h"
#include "support/Peer.h"
#include "support/PnmWrite.h"

using namespace kivo::test;

namespace {

// What L_PaintDC puts on a white w × h screen, the picture's top-left corner at `at`.
QImage Painted(const BitmapHandle& picture, QPoint at, QSize screen, QSize shown = {}) {
    QImage device(screen, QImage::Format_RGB32);
    device.fill(Qt::white);
    QPainter p(&device);
    const QRect dst(at, shown.isEmpty() ? QSize(picture.Width, picture.Height) : shown);
    L_PaintDC(&p, &picture, nullptr, nullptr, &dst, nullptr);
    return device;
}

// "" when every pixel of the screen from `at` on holds the peer's pixel within tolerance.
QString Compare(const QImage& screen, QPoint at, const PnmImage& peer, int tolerance) {
    if (peer.Width == 0) return "no peer picture";
    int differing = 0;
    QString first;
    for (int y = 0; y < peer.Height; ++y)
        for (int x = 0; x < peer.Width; ++x) {
            const QPoint s(at.x() + x, at.y() + y);
            if (!screen.rect().contains(s)) continue;
            const QRgb c = screen.pixel(s);
            const int ours[3] = {qRed(c), qGreen(c), qBlue(c)};
            for (int ch = 0; ch < 3; ++ch)
                if (std::abs(ours[ch] - int(peer.At(x, y, ch))) > tolerance) {
                    if (differing++ == 0)
                        first = QString("(%1,%2) channel %3: ours %4, peer %5")
                                    .arg(x)
                                    .arg(y)
                                    .arg(ch)
                                    .arg(ours[ch])
                                    .arg(peer.At(x, y, ch));
                }
        }
    return differing ? first + QString(", %1 samples differ").arg(differing) : QString();
}

}  // namespace

class DisplayColourTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { kivo::SetDisplayProfile({}); }

    void PaintedInTheDisplaysColours_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("adobe png on srgb") << "adobe" << "png" << "srgb" << QPoint(5, 7);
        QTest::newRow("adobe jpeg on srgb") << "adobe" << "jpg" << "srgb" << QPoint(0, 0);
        QTest::newRow("p3 png on srgb") << "p3" << "png" << "srgb" << QPoint(3, 2);
        QTest::newRow("p3 jpeg on srgb") << "p3" << "jpg" << "srgb" << QPoint(0, 0);
        QTest::newRow("adobe png on p3") << "adobe" << "png" << "p3" << QPoint(1, 1);
        // Scrolled: the picture starts left of and above the screen.
        QTest::newRow("adobe png scrolled") << "adobe" << "png" << "srgb" << QPoint(-20, -11);
    }
    void PaintedInTheDisplaysColours() {
        QFETCH(QString, picture);
        QFETCH(QString, extension);
        QFETCH(QString, display);
        QFETCH(QPoint, at);
        TempDir dir;
        const kivo::IccProfile own =
            picture == "adobe" ? AdobeRgbCompatibleProfile() : DisplayP3CompatibleProfile();
        const std::filesystem::path tagged =
            WriteTaggedPicture(dir, own, extension.toStdString());
        std::filesystem::path target;
        if (display == "p3") {
            target = dir / "display.icc";
            WriteFileBytes(target, DisplayP3CompatibleProfile());
            kivo::SetDisplayProfile(DisplayP3CompatibleProfile());
        } else {
            kivo::SetDisplayProfile({});
        }
        const PnmImage expected = PeerSrgb(dir, tagged, target);

        BitmapHandle bitmap;
        QCOMPARE(L_LoadBitmap(tagged.string(), &bitmap), int(SUCCESS));
        const QImage screen = Painted(bitmap, at, QSize(40, 36));
        QCOMPARE(Compare(screen, at, expected, 1), QString());
        // The picture's own values (not the display's) stay in the bitmap.
        const PnmImage own8 = PeerDecode(std::string(ImageMagickConvert) + " " +
                                         ShellQuote(tagged.string()) + " +profile '*' ppm:-");
        QCOMPARE(QString::fromStdString(ComparePixels(bitmap, own8)), QString());
        // Outside the picture the screen is as it was.
        if (at.x() > 0) QCOMPARE(screen.pixel(at.x() - 1, at.y() + 1), qRgb(255, 255, 255));
    }

    // A picture that the screen shows through a reduced view is converted after scaling; the
    // result is the converted picture scaled, give or take the rounding of the two orders.
    void ReducedViewIsConverted() {
        TempDir dir;
        kivo::SetDisplayProfile({});
        const std::filesystem::path tagged = WriteTaggedPicture(dir, AdobeRgbCompatibleProfile(), "png");
        BitmapHandle bitmap;
        QCOMPARE(L_LoadBitmap(tagged.string(), &bitmap), int(SUCCESS));
        BitmapHandle srgb;
        QCOMPARE(kivo::ConvertToSrgb(bitmap, srgb), int(SUCCESS));
        const QImage ours = Painted(bitmap, QPoint(0, 0), QSize(24, 20), QSize(24, 20));
        const QImage reference = Painted(srgb, QPoint(0, 0), QSize(24, 20), QSize(24, 20));
        const QImage plain = [&] {
            BitmapHandle untagged = bitmap;
            untagged.Metadata.reset();
            return Painted(untagged, QPoint(0, 0), QSize(24, 20), QSize(24, 20));
        }();
        int worst = 0, plainWorst = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y), c = plain.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                plainWorst = std::max({plainWorst, std::abs(qRed(c) - qRed(b)),
                                       std::abs(qGreen(c) - qGreen(b)),
                                       std::abs(qBlue(c) - qBlue(b))});
            }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        QVERIFY2(plainWorst > 10, qPrintable(QString::number(plainWorst)));
    }

    void UnusableProfilesArePaintedAsSrgb_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("truncated") << 0;
        QTest::newRow("garbage") << 1;
        QTest::newRow("cmyk") << 2;
        QTest::newRow("grey") << 3;
        QTest::newRow("tag past the end") << 4;
    }
    void UnusableProfilesArePaintedAsSrgb() {
        QFETCH(int, kind);
        const kivo::IccProfile adobe = AdobeRgbCompatibleProfile();
        kivo::IccProfile profile;
        switch (kind) {
        case 0: profile.assign(adobe.begin(), adobe.begin() + long(adobe.size() / 3)); break;
        case 1: profile.assign(5000, 0x5A); break;
        case 2: profile = WithColourSpace(adobe, "CMYK"); break;
        case 3: profile = GreyProfile(); break;
        default: profile = TagTablePastTheEnd(adobe); break;
        }
        kivo::SetDisplayProfile({});
        BitmapHandle bitmap = ColourFixture();
        auto metadata = std::make_shared<BitmapMetadata>();
        metadata->Icc = profile;
        bitmap.Metadata = metadata;
        const QImage screen = Painted(bitmap, QPoint(0, 0), QSize(48, 40));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) {
                const ColorRef c = L_GetPixelColor(&bitmap, x, y);
                QCOMPARE(screen.pixel(x, y), qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
    }

    // A display profile that is not an RGB profile is no display profile: sRGB.
    void UnusableDisplayProfileIsSrgb() {
        kivo::SetDisplayProfile(GreyProfile());
        QVERIFY(kivo::DisplayProfile()->empty());
        kivo::SetDisplayProfile(DisplayP3CompatibleProfile());
        QCOMPARE(*kivo::DisplayProfile(), DisplayP3CompatibleProfile());
    }
};

QTEST_MAIN(DisplayColourTest)
#include "DisplayColourTest.moc"
