/*
 * The PC camera dialog. The constructor places its widgets at fixed positions and routes the
 * source's FrameArrived to VideoWindow. The first show lists the cameras: it fills the device menu
 * and selects camera 0, or disables preview and capture when there is none. GrabFrame stops the
 * camera and shows its newest frame as the still. The immediate button calls it directly; the
 * delayed one reaches it through After5Timer's countdown. btnOKClick sets TakeStill for the
 * caller, and done stops the timer and the camera however the dialog ends.
 */
#include "FrmPCCam.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "CaptureRules.h"
#include "DrawnIcon.h"
#include "FrmMain.h"
#include "kivo/platform/Platform.h"

using namespace kivo::platform;

// Asked by btnOKClick when OK is pressed with a camera but no grab.
const QString NoCapturedImageQuestion =
    QString::fromUtf8(QT_TRANSLATE_NOOP("TPCCamForm", "캡처한 이미지가 없습니다.\n즉시 캡처 하시려면 \"예(Y)\" 를 선택해 주세요."));

namespace {

QString Cam5Caption() { return QCoreApplication::translate("TPCCamForm", "5초후 캡쳐"); }
QString NoDeviceEntry() { return QCoreApplication::translate("TPCCamForm", "카메라 장치가 없습니다."); }

// A small drawing of a web camera for the device button, when the desktop's icon theme has none.
QIcon CameraPicture() {
    // A 40x40 drawing used only as the theme icon's fallback.
    return DrawnIcon(QSize(40, 40), [](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(QColor(70, 70, 80));
        p.drawEllipse(QRectF(6, 2, 28, 28));
        p.setBrush(QColor(120, 170, 230));
        p.drawEllipse(QRectF(13, 9, 14, 14));
        p.setBrush(QColor(20, 30, 60));
        p.drawEllipse(QRectF(17, 13, 6, 6));
        p.setBrush(QColor(70, 70, 80));
        p.drawRect(QRectF(17, 30, 6, 4));
        p.drawRoundedRect(QRectF(8, 34, 24, 4), 2, 2);
    });
}

}  // namespace

void TVideoWindow::SetFrame(const QImage& frame) {
    // The frame is kept and stretched to the whole widget in paintEvent, without keeping its
    // aspect.
    Frame = frame;
    update();
}

void TVideoWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Black until the first frame arrives.
    p.fillRect(rect(), Qt::black);
    if (!Frame.isNull()) p.drawImage(rect(), Frame);
}

TPCCamForm::TPCCamForm(TMainForm& owner, std::unique_ptr<CameraSource> source, int tickMs)
    : QDialog(&owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      Owner(owner), Camera(std::move(source)) {
    setWindowTitle(tr("PC 카메라"));
    setFixedSize(489, 349);

    lblPreview = new QLabel(tr("미리보기  "), this);
    lblPreview->setGeometry(16, 10, 200, 18);

    // A black panel behind the white video panel gives it a shadow.
    auto* shadow = new QWidget(this);
    // Made before the video panel, so it lies beneath it, 4 pixels right and down.
    shadow->setGeometry(20, 34, 330, 250);
    shadow->setStyleSheet("background: black;");
    MainVideoPanel = new QWidget(this);
    MainVideoPanel->setGeometry(16, 30, 330, 250);
    MainVideoPanel->setStyleSheet("background: white;");
    MainVideoPanel->setAutoFillBackground(true);
    ImgBackCam = new QLabel(MainVideoPanel);
    // ImgBackCam and VideoWindow share this spot; StartPreview and GrabFrame show one and hide the
    // other.
    ImgBackCam->setGeometry(5, 5, 320, 240);
    ImgBackCam->setScaledContents(true);
    ImgBackCam->hide();
    VideoWindow = new TVideoWindow(MainVideoPanel);
    VideoWindow->setGeometry(5, 5, 320, 240);

    lblNotFoundDriver = new QLabel(tr("카메라 장치를 찾을 수 없습니다.  "), MainVideoPanel);
    QFont bold = font();
    bold.setBold(true);
    lblNotFoundDriver->setFont(bold);
    lblNotFoundDriver->setStyleSheet("color: white; background: transparent;");
    lblNotFoundDriver->setAlignment(Qt::AlignCenter);
    lblNotFoundDriver->setGeometry(5, 110, 320, 20);
    lblNotFoundDriver->hide();

    lblCamDriver = new QLabel(tr("PC 카메라 드라이버 "), this);
    lblCamDriver->setFont(bold);
    lblCamDriver->setStyleSheet("color: green;");
    lblCamDriver->setGeometry(362, 30, 120, 18);
    ImgShowDevice = new QToolButton(this);
    ImgShowDevice->setAutoRaise(true);
    ImgShowDevice->setIcon(QIcon::fromTheme("camera-web", CameraPicture()));
    ImgShowDevice->setIconSize(QSize(40, 40));
    ImgShowDevice->setGeometry(362, 50, 48, 48);
    ImgShowDevice->setCursor(Qt::PointingHandCursor);
    ImgShowDevice->setToolTip(tr("PC 캠 드라이버 선택"));
    connect(ImgShowDevice, &QToolButton::clicked, this, &TPCCamForm::ImgShowDeviceClick);
    pmuDevice = new QMenu(this);

    btnCamPreview = new QPushButton(tr("미 리 보 기"), this);
    btnCamPreview->setGeometry(362, 130, 112, 30);
    btnCamCapture = new QPushButton(tr("즉 시 캡 쳐"), this);
    btnCamCapture->setGeometry(362, 166, 112, 30);
    btnCam5Capture = new QPushButton(Cam5Caption(), this);
    btnCam5Capture->setGeometry(362, 202, 112, 30);
    for (QPushButton* b : {btnCamCapture, btnCam5Capture})
        b->setStyleSheet("QPushButton { color: blue; } QPushButton:disabled { color: gray; }");
    btnOK = new QPushButton(tr("확  인"), this);
    btnOK->setGeometry(270, 306, 100, 30);
    btnOK->setDefault(true);
    btnCANCEL = new QPushButton(tr("취  소"), this);
    btnCANCEL->setGeometry(376, 306, 100, 30);
    connect(btnCamPreview, &QPushButton::clicked, this, &TPCCamForm::btnCamPreviewClick);
    connect(btnCamCapture, &QPushButton::clicked, this, &TPCCamForm::btnCamCaptureClick);
    connect(btnCam5Capture, &QPushButton::clicked, this, &TPCCamForm::btnCam5CaptureClick);
    connect(btnOK, &QPushButton::clicked, this, &TPCCamForm::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, &QDialog::reject);

    After5Timer = new QTimer(this);
    // One countdown step per tick: five captions, then the grab at the sixth tick.
    After5Timer->setInterval(tickMs);
    connect(After5Timer, &QTimer::timeout, this, &TPCCamForm::After5TimerTimer);

    // Frames go straight to the video window; the dialog owns the source through Camera.
    connect(Camera.get(), &CameraSource::FrameArrived, VideoWindow, &TVideoWindow::SetFrame);
}

TPCCamForm::~TPCCamForm() = default;

void TPCCamForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Enumerated keeps a second show from rebuilding the menu and reselecting a camera.
    if (!Enumerated) EnumerateCameras();
}

void TPCCamForm::EnumerateCameras() {
    Enumerated = true;
    pmuDevice->clear();
    try {
        DeviceNames = Camera->Devices();
    } catch (...) {
        DeviceNames.clear();
    }
    const QIcon icon = ImgShowDevice->icon();
    if (DeviceNames.isEmpty()) {
        // This placeholder entry has no handler, so choosing it does nothing.
        pmuDevice->addAction(icon, NoDeviceEntry());
        lblNotFoundDriver->show();
        lblNotFoundDriver->raise();
        // Without a camera there is nothing to preview or grab.
        for (QPushButton* b : {btnCamPreview, btnCamCapture, btnCam5Capture}) b->setEnabled(false);
        return;
    }
    for (int i = 0; i < DeviceNames.size(); ++i) {
        QAction* entry = pmuDevice->addAction(icon, DeviceNames[i]);
        entry->setData(i);
        // Each entry captures its own index, the same one Devices and Select count by.
        connect(entry, &QAction::triggered, this, [this, i] { SelectCamera(i); });
    }
    lblNotFoundDriver->hide();
    // Selecting also starts the camera in the Qt source.
    SelectCamera(0);
}

void TPCCamForm::SelectCamera(int index) {
    try {
        // Stopping comes first; exceptions and Select's false result are both ignored, which
        // leaves the dialog open.
        Camera->Stop();
        Camera->Select(index);
    } catch (...) {
    }
}

void TPCCamForm::ImgShowDeviceClick() {
    pmuDevice->popup(ImgShowDevice->mapToGlobal(ImgShowDevice->rect().bottomLeft()));
}

void TPCCamForm::StartPreview() {
    // One more try when the first start reports failure; the second result is not checked.
    if (!Camera->Start()) Camera->Start();
    VideoWindow->show();
    ImgBackCam->hide();
}

void TPCCamForm::btnCamPreviewClick() { StartPreview(); }

// Stopping the camera keeps its newest frame, which becomes the still.
void TPCCamForm::GrabFrame() {
    // Stopping first keeps CurrentFrame from changing while it is read.
    Camera->Stop();
    ImgBackCam->show();
    VideoWindow->hide();
    Still = Camera->CurrentFrame();
    // A null still clears the picture, but Captured is still set; btnOKClick checks both.
    ImgBackCam->setPixmap(Still.isNull() ? QPixmap() : QPixmap::fromImage(Still));
    Captured = true;
}

void TPCCamForm::btnCamCaptureClick() { GrabFrame(); }

void TPCCamForm::btnCam5CaptureClick() {
    // After a grab the video is hidden, so the preview restarts before the countdown.
    if (VideoWindow->isHidden()) StartPreview();
    After5Timer->start();
    btnCam5Capture->setEnabled(false);
}

// Captions [ 5 ] … [ 1 ] one tick apart, then the grab at the next tick.
void TPCCamForm::After5TimerTimer() {
    try {
        // With After5Tag at 5, ticks show "[ 5 ]" to "[ 1 ]", decrementing each time; at 0 the
        // timer stops, the count goes back to 5 and the frame is grabbed.
        if (After5Tag != 0) {
            btnCam5Capture->setEnabled(false);
            btnCam5Capture->setText(CountdownCaption(After5Tag));
            --After5Tag;
        } else {
            After5Timer->stop();
            After5Tag = 5;
            GrabFrame();
            btnCam5Capture->setText(Cam5Caption());
            btnCam5Capture->setEnabled(true);
        }
    } catch (...) {
        // After an exception the count restarts from 5 while the timer keeps running.
        After5Tag = 5;
    }
}

void TPCCamForm::btnOKClick() {
    // Cleared first, so every early return leaves OK without a still.
    TakeStill = false;
    if (HasCamera() && !Captured) {
        const Answer answer = Current().Messages->Show(this, tr(NoCapturedImageQuestion.toUtf8().constData()), MessageCaption,
                                                       Icon::Information, Buttons::YesNo);
        // Any answer but Yes accepts without a picture.
        if (answer != Answer::Yes) {
            Owner.RefreshWorkArea();
            accept();
            return;
        }
        GrabFrame();
    }
    // A grab that found no frame takes nothing: the working picture stays.
    TakeStill = Captured && !Still.isNull();
    accept();
}

void TPCCamForm::done(int result) {
    // done covers OK, cancel and the close button, so no countdown can grab after the dialog has
    // ended.
    After5Timer->stop();
    try {
        Camera->Stop();
    } catch (...) {
    }
    QDialog::done(result);
}
