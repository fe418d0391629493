// The PC camera dialog with a scripted camera source: the devices listed by name and switched,
// the still grabbed at once or after the countdown and back to live video, OK and Cancel with the
// command's after-steps, and a computer without a camera.

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <QCameraDevice>
#include <QMediaDevices>

#include "CameraSource.h"
#include "CaptureCommands.h"
#include "FrmPCCam.h"
#include "kivo/imaging/qt/Display.h"
#include "support/EditorFixture.h"

using kivo::platform::Answer;
using kivo::test::EditorFixture;
using kivo::test::SamePixels;
using kivo::test::TestPhoto;
using kivo::test::WhenModal;

namespace {

// What every scripted camera did, kept beyond the dialog that owned it.
struct CameraLog {
    // Every Select call is pushed here before its range check, so indices that were rejected are
    // also recorded, in call order.
    std::vector<int> Selected;  // each rebuild of the chain, by device
    int Starts = 0;
    int Stops = 0;
};

// A synthetic frame per device: a colour ramp whose pixels tell the device apart.
QImage FrameOf(int device, int serial = 0) {
    // Red ramps as x*4 and green as y*5. Blue is device*120+serial, so device 0's first frame has
    // blue 1 and device 1's second frame has blue 122, which tells both the device and the frame
    // apart.
    QImage frame(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            frame.setPixel(x, y, qRgb(x * 4, y * 5, device * 120 + serial));
    return frame;
}

// Select connects and then starts, and Start delivers one frame at once, so each successful Select
// or Start advances Serial. Serial lives on the camera object and is not reset on a device switch:
// opening gives FrameOf(0, 1), and switching to device 1 then gives FrameOf(1, 2).
class ScriptedCamera final : public CameraSource {
public:
    ScriptedCamera(QStringList names, CameraLog& log) : Names(std::move(names)), Log(log) {}
    QStringList Names;
    CameraLog& Log;
    // -1 means no device has been connected, so Start fails until a Select in range succeeds.
    int Connected = -1;
    bool Running = false;
    int Serial = 0;
    QImage Frame;

    QStringList Devices() override { return Names; }
    // An index out of range is logged and refused, and the device connected before it stays
    // connected.
    bool Select(int index) override {
        Log.Selected.push_back(index);
        if (index < 0 || index >= Names.size()) return false;
        Connected = index;
        return Start();
    }
    bool Start() override {
        // Counted before the connection check, so failed starts also show in Log.Starts.
        ++Log.Starts;
        if (Connected < 0) return false;
        Running = true;
        Deliver();
        return true;
    }
    void Stop() override {
        ++Log.Stops;
        Running = false;
    }
    QImage CurrentFrame() const override { return Frame; }
    // A new frame from the running camera.
    void Deliver() {
        // A stopped camera delivers nothing, so CurrentFrame keeps the last frame; tests use this
        // to check that a captured still is not replaced.
        if (!Running) return;
        Frame = FrameOf(Connected, ++Serial);
        emit FrameArrived(Frame);
    }
};

// Log and Names are declared before Factory, so both exist when the factory runs. The lambda reads
// Names on each call, so every dialog created during the test gets the fixture's list and writes
// to the one Log that outlives it.
struct CamFixture {
    CameraLog Log;
    QStringList Names;
    ScopedCameraSourceFactory Factory{[this] {
        return std::make_unique<ScriptedCamera>(Names, Log);
    }};
    EditorFixture Editor;
    // Bound after Editor is constructed, because Editor is declared first.
    TMainForm& Form = *Editor.Form;

    explicit CamFixture(QStringList names = {"Integrated Webcam", "USB Video Camera"})
        : Names(std::move(names)) {}
    // The static_cast holds only because the installed factory and the direct construction in this
    // file both make ScriptedCamera.
    static ScriptedCamera& Camera(TPCCamForm* d) { return static_cast<ScriptedCamera&>(d->Source()); }
    static BitmapHandle Picture(const QImage& image) {
        BitmapHandle b;
        L_ConvertFromDDB(nullptr, &b, image);
        return b;
    }
    // Runs the command with drive acting on the dialog; the dialog must have come up.
    void Run(std::function<void(TPCCamForm*)> drive) {
        // The drive is registered before the command runs so that it acts while the dialog is
        // modal. *ran is false if the dialog never came up, and the QVERIFY then fails the test.
        auto ran = WhenModal<TPCCamForm>(std::move(drive));
        Form.RunCommand("actHightClassPCCam");
        QVERIFY(*ran);
    }
};

QStringList Captions(QMenu* menu) {
    // Action texts in menu order, so a comparison also checks the order of the devices.
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    return texts;
}

}  // namespace

class PCCamTest : public QObject {
    Q_OBJECT

private slots:
    void BothCamerasListedAndTheSecondTaken() {
        CamFixture f;
        f.Editor.Load(TestPhoto(30, 20));
        BitmapHandle opened;
        L_CopyBitmap(&opened, &f.Form.WorkBitmap);
        QImage expected;
        f.Run([&](TPCCamForm* d) {
            QCOMPARE(d->windowTitle(), QString("PC 카메라"));
            QCOMPARE(Captions(d->pmuDevice), (QStringList{"Integrated Webcam", "USB Video Camera"}));
            QVERIFY(d->lblNotFoundDriver->isHidden());
            // Opening the dialog selects device 0 without any click.
            QCOMPARE(f.Log.Selected, std::vector<int>{0});  // the first is connected at once
            QCOMPARE(d->VideoWindow->Frame, FrameOf(0, 1));  // live video shows its frames
            d->pmuDevice->actions()[1]->trigger();
            QCOMPARE(f.Log.Selected, (std::vector<int>{0, 1}));
            // Serial continued from 1 to 2 on the same camera object, so the second device's first
            // frame is FrameOf(1, 2).
            QCOMPARE(d->VideoWindow->Frame, FrameOf(1, 2));
            d->btnCamCapture->click();
            QVERIFY(d->Captured);
            QVERIFY(d->VideoWindow->isHidden());
            QVERIFY(!d->ImgBackCam->isHidden());
            expected = d->Still;
            // The grab stopped the camera, so this Deliver emits nothing and the still shown is
            // unchanged.
            CamFixture::Camera(d).Deliver();  // stopped: the still stays
            d->btnOK->click();
        });
        QCOMPARE(expected, FrameOf(1, 2));
        QVERIFY(SamePixels(f.Form.WorkBitmap, CamFixture::Picture(expected)));
        // The undo copy is the picture as it was before the still replaced it.
        QVERIFY(SamePixels(f.Form.UndoBitmap(), opened));
        // A picture had been opened: it stays the original.
        QVERIFY(SamePixels(f.Form.OriginalBitmap, opened));
    }

    void CameraPictureBecomesTheOriginalWhenNoneWasOpened() {
        CamFixture f;
        // No picture is open, so the capture has no earlier picture to keep as the original.
        QVERIFY(!f.Form.WorkBitmap.Allocated());
        f.Run([](TPCCamForm* d) {
            d->btnCamCapture->click();
            d->btnOK->click();
        });
        QVERIFY(SamePixels(f.Form.WorkBitmap, CamFixture::Picture(FrameOf(0, 1))));
        QVERIFY(SamePixels(f.Form.OriginalBitmap, f.Form.WorkBitmap));
        QVERIFY(f.Form.NoticePanel->isHidden());
    }

    void CountdownReturnsToLiveVideoThenGrabs() {
        CamFixture f;
        f.Run([&](TPCCamForm* d) {
            d->btnCamCapture->click();  // a still is shown
            // Counted after the first grab, which stopped the camera, so the next check sees
            // exactly one restart.
            const int startsBefore = f.Log.Starts;
            d->btnCam5Capture->click();
            QVERIFY(!d->VideoWindow->isHidden());  // live again first
            QVERIFY(d->ImgBackCam->isHidden());
            QCOMPARE(f.Log.Starts, startsBefore + 1);
            QVERIFY(d->After5Timer->isActive());
            QCOMPARE(d->After5Timer->interval(), 1000);
            QVERIFY(!d->btnCam5Capture->isEnabled());
            // The real timer is stopped and the ticks are called directly, so the count does not
            // depend on timing.
            d->After5Timer->stop();  // the ticks are driven one by one below
            // A frame delivered during the countdown; the grab on the last tick must take this
            // newest frame and not the one from opening.
            CamFixture::Camera(d).Deliver();
            const QImage live = CamFixture::Camera(d).Frame;
            // Ticks one to five show 5 down to 1 on the button with live video still visible; the
            // sixth grabs, restores the caption, re-enables the button and leaves After5Tag at 5.
            for (int count = 5; count >= 1; --count) {
                d->After5TimerTimer();
                QCOMPARE(d->btnCam5Capture->text(), QStringLiteral("[ %1 ]").arg(count));
                QVERIFY(!d->btnCam5Capture->isEnabled());
                QVERIFY(!d->VideoWindow->isHidden());
            }
            d->After5TimerTimer();  // the sixth tick grabs
            QCOMPARE(d->btnCam5Capture->text(), QString("5초후 캡쳐"));
            QVERIFY(d->btnCam5Capture->isEnabled());
            QCOMPARE(d->After5Tag, 5);
            QVERIFY(d->VideoWindow->isHidden());
            QCOMPARE(d->Still, live);
            d->reject();
        });
    }

    void CountdownRunsOnItsTimer() {
        CamFixture f;
        // Built directly and shown without modality, so the dialog's own timer drives the
        // countdown through the event loop.
        TPCCamForm d(f.Form, std::make_unique<ScriptedCamera>(f.Names, f.Log), 5);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.btnCam5Capture->click();
        // QTRY_VERIFY keeps the event loop running while it polls, which lets the timer's ticks
        // fire.
        QTRY_VERIFY(d.Captured);
        QVERIFY(!d.After5Timer->isActive());
        QCOMPARE(d.btnCam5Capture->text(), QString("5초후 캡쳐"));
        // No frame arrived after the one delivered on opening, so the still is FrameOf(0, 1).
        QCOMPARE(d.Still, FrameOf(0, 1));
        d.reject();
    }

    void CancelAfterGrabbingOnlyPromotesAShallowPicture() {
        CamFixture f;
        BitmapHandle grey;
        L_CreateBitmap(&grey, 1, 16, 12, 8);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) L_PutPixelColor(&grey, x, y, RGBColor(uint8_t(x * 9), uint8_t(x * 9), uint8_t(x * 9)));
        BitmapHandle before;
        L_CopyBitmap(&before, &grey);
        f.Editor.Load(std::move(grey));
        // Cleared so that the check at the end shows Cancel did not mark the picture as modified.
        f.Form.Modified = false;
        f.Run([](TPCCamForm* d) {
            d->btnCamCapture->click();
            d->btnCANCEL->click();
        });
        // After a grab and Cancel, the picture is 24 bits per pixel, yet row 5 below keeps its
        // grey values and no undo copy is made.
        QCOMPARE(f.Form.WorkBitmap.BitsPerPixel, 24);
        QCOMPARE(f.Form.WorkBitmap.Width, 16);
        for (int x = 0; x < 16; ++x)
            QCOMPARE(L_GetPixelColor(&f.Form.WorkBitmap, x, 5), L_GetPixelColor(&before, x, 5));
        QVERIFY(!f.Form.UndoBitmap().Allocated());
        QVERIFY(!f.Form.Modified);
    }

    void OkWithoutAStillAsksFirst() {
        // Each answer gets a fresh fixture, so the messages asked and the picture from one round
        // do not carry into the next.
        for (Answer answer : {Answer::No, Answer::Yes}) {
            CamFixture f;
            f.Editor.Load(TestPhoto(30, 20));
            BitmapHandle opened;
            L_CopyBitmap(&opened, &f.Form.WorkBitmap);
            // The scripted answer is consumed by the one message box that OK raises while there is
            // no still.
            f.Editor.Fakes.Messages.Answers = {answer};
            f.Run([](TPCCamForm* d) { d->btnOK->click(); });
            QCOMPARE(f.Editor.Fakes.Messages.Asked.size(), size_t(1));
            const auto& asked = f.Editor.Fakes.Messages.Asked[0];
            QCOMPARE(asked.Text, QString("캡처한 이미지가 없습니다.\n즉시 캡처 하시려면 \"예(Y)\" 를 선택해 주세요."));
            QCOMPARE(asked.Caption, MessageCaption);
            QVERIFY(asked.ButtonsShown == kivo::platform::Buttons::YesNo);
            QVERIFY(asked.IconShown == kivo::platform::Icon::Information);
            if (answer == Answer::No)
                QVERIFY(SamePixels(f.Form.WorkBitmap, opened));
            else
                QVERIFY(SamePixels(f.Form.WorkBitmap, CamFixture::Picture(FrameOf(0, 1))));
        }
    }

    void NoCameraSaysSoAndTakesNothing() {
        // An empty device list gives the no-camera case.
        CamFixture f(QStringList{});
        f.Editor.Load(TestPhoto(30, 20));
        BitmapHandle opened;
        L_CopyBitmap(&opened, &f.Form.WorkBitmap);
        f.Run([&](TPCCamForm* d) {
            QVERIFY(!d->lblNotFoundDriver->isHidden());
            QCOMPARE(d->lblNotFoundDriver->text(), QString("카메라 장치를 찾을 수 없습니다.  "));
            QCOMPARE(Captions(d->pmuDevice), QStringList{"카메라 장치가 없습니다."});
            // With no devices the dialog never calls Select.
            QVERIFY(f.Log.Selected.empty());
            QVERIFY(!d->btnCamCapture->isEnabled());
            QVERIFY(!d->btnCam5Capture->isEnabled());
            d->btnOK->click();
        });
        // With no camera, OK closes without asking about a missing still and keeps the picture.
        QVERIFY(f.Editor.Fakes.Messages.Asked.empty());
        QVERIFY(SamePixels(f.Form.WorkBitmap, opened));
    }

    // The program's own source: Qt Multimedia's device list, here none.
    void QtMultimediaSourceListsTheMachinesCameras() {
        EditorFixture editor;
        // The Qt Multimedia source itself, so its device list must match QMediaDevices.
        std::unique_ptr<CameraSource> source = MakeQtCameraSource();
        const QStringList names = source->Devices();
        QStringList expected;
        for (const QCameraDevice& device : QMediaDevices::videoInputs()) expected << device.description();
        QCOMPARE(names, expected);
        // names.size() is one past the last index, so this is out of range whether or not the
        // machine has cameras.
        QVERIFY(!source->Select(names.size()));  // no such device
        QVERIFY(source->CurrentFrame().isNull());
        // The dialog half of the test needs a machine with no camera, so it is skipped on any
        // machine that has one.
        if (!names.isEmpty()) QSKIP("this machine has a camera; the no-camera case needs none");
        auto ran = WhenModal<TPCCamForm>([](TPCCamForm* d) {
            QVERIFY(!d->lblNotFoundDriver->isHidden());
            QCOMPARE(Captions(d->pmuDevice), QStringList{"카메라 장치가 없습니다."});
            d->btnOK->click();
        });
        editor.Form->RunCommand("actHightClassPCCam");
        QVERIFY(*ran);
        QVERIFY(editor.Fakes.Messages.Asked.empty());
    }
};

QTEST_MAIN(PCCamTest)
#include "PCCamTest.moc"
