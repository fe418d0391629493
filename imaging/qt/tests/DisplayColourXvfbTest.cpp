// The display profile comes from the X server: the _ICC_PROFILE property that colour managers
// set on the root window. Set here on the real server, it is read and pictures are painted
// through it, as ImageMagick converts them to that profile.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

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

// The root window's _ICC_PROFILE property, set for as long as it lives.
class RootProfile {
public:
    explicit RootProfile(const kivo::IccProfile& icc) {
        C = xcb_connect(nullptr, &Screen);
        if (!C || xcb_connection_has_error(C)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(C));
        for (int i = 0; i < Screen; ++i) xcb_screen_next(&screens);
        Root = screens.data->root;
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, 12, "_ICC_PROFILE"), nullptr),
            &std::free);
        Atom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        xcb_change_property(C, XCB_PROP_MODE_REPLACE, Root, Atom, XCB_ATOM_CARDINAL, 8,
                            uint32_t(icc.size()), icc.data());
        xcb_flush(C);
        // A round trip, so that the property is in place before anyone reads it.
        free(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr));
        Set = Atom != XCB_ATOM_NONE;
    }
    ~RootProfile() {
        if (!C) return;
        if (Set) {
            xcb_delete_property(C, Root, Atom);
            free(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr));
        }
        xcb_disconnect(C);
    }
    bool Set = false;

private:
    xcb_connection_t* C = nullptr;
    int Screen = 0;
    xcb_window_t Root = 0;
    xcb_atom_t Atom = XCB_ATOM_NONE;
};

}  // namespace

class DisplayColourXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void RootWindowProfileIsTheDisplays() {
        qunsetenv("KIVO_DISPLAY_PROFILE");
        QVERIFY(kivo::ReadX11DisplayProfile().empty());
        const kivo::IccProfile p3 = DisplayP3CompatibleProfile();
        RootProfile property(p3);
        QVERIFY(property.Set);
        QCOMPARE(kivo::ReadX11DisplayProfile(), p3);
        // First use in this program: the profile is taken from the server.
        QCOMPARE(*kivo::DisplayProfile(), p3);

        TempDir dir;
        const std::filesystem::path tagged =
            WriteTaggedPicture(dir, AdobeRgbCompatibleProfile(), "png");
        WriteFileBytes(dir / "display.icc", p3);
        const PnmImage expected = PeerSrgb(dir, tagged, dir / "display.icc");
        const PnmImage onSrgb = PeerSrgb(dir, tagged);
        BitmapHandle bitmap;
        QCOMPARE(L_LoadBitmap(tagged.string(), &bitmap), int(SUCCESS));
        QImage screen(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
        {
            QPainter p(&screen);
            const QRect dst(0, 0, bitmap.Width, bitmap.Height);
            L_PaintDC(&p, &bitmap, nullptr, nullptr, &dst, nullptr);
        }
        QCOMPARE(expected.Width, bitmap.Width);
        int worst = 0, worstOnSrgb = 0;
        for (int y = 0; y < bitmap.Height; ++y)
            for (int x = 0; x < bitmap.Width; ++x) {
                const QRgb c = screen.pixel(x, y);
                const int ours[3] = {qRed(c), qGreen(c), qBlue(c)};
                for (int ch = 0; ch < 3; ++ch) {
                    worst = std::max(worst, std::abs(ours[ch] - int(expected.At(x, y, ch))));
                    worstOnSrgb =
                        std::max(worstOnSrgb, std::abs(ours[ch] - int(onSrgb.At(x, y, ch))));
                }
            }
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
        QVERIFY2(worstOnSrgb > 5, qPrintable(QString::number(worstOnSrgb)));
    }
};

QTEST_MAIN(DisplayColourXvfbTest)
#include "DisplayColourXvfbTest.moc"
