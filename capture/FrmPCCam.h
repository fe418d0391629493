#pragma once

// TPCCamForm: live video from a camera attached to the computer, a still frame grabbed at once
// or after a five-second countdown, and on "확  인" the still handed to the command, which puts it
// into the working picture. The camera comes from a CameraSource; the countdown's tick interval
// is a parameter so a test need not wait for it.

#include <memory>

#include <QDialog>
#include <QImage>

#include <QWidget>

#include "CameraSource.h"

// The live video: the newest frame, stretched over the area; black before the first.
class TVideoWindow : public QWidget {
public:
    using QWidget::QWidget;
    QImage Frame;
    void SetFrame(const QImage& frame);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QWidget;
class TMainForm;

class TPCCamForm : public QDialog {
    Q_OBJECT

public:
    TPCCamForm(TMainForm& owner, std::unique_ptr<CameraSource> source, int tickMs = 1000);
    ~TPCCamForm() override;

    // A still frame has been grabbed into ImgBackCam.
    bool Captured = false;
    // The still frame; null when the grab found no frame.
    QImage Still;
    // OK ended with a still to take into the working picture.
    bool TakeStill = false;
    // The countdown of the delayed capture; 5 at rest.
    int After5Tag = 5;

    QLabel* lblPreview = nullptr;
    QWidget* MainVideoPanel = nullptr;
    TVideoWindow* VideoWindow = nullptr;
    QLabel* ImgBackCam = nullptr;
    QLabel* lblNotFoundDriver = nullptr;
    QLabel* lblCamDriver = nullptr;
    QToolButton* ImgShowDevice = nullptr;
    QMenu* pmuDevice = nullptr;
    QPushButton* btnCamPreview = nullptr;
    QPushButton* btnCamCapture = nullptr;
    QPushButton* btnCam5Capture = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;
    QTimer* After5Timer = nullptr;

    CameraSource& Source() { return *Camera; }
    // Whether the device list found any camera.
    bool HasCamera() const { return !DeviceNames.isEmpty(); }

    void EnumerateCameras();
    void SelectCamera(int index);
    void GrabFrame();
    void StartPreview();
    void ImgShowDeviceClick();
    void btnCamPreviewClick();
    void btnCamCaptureClick();
    void btnCam5CaptureClick();
    void After5TimerTimer();
    void btnOKClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMainForm& Owner;
    std::unique_ptr<CameraSource> Camera;
    QStringList DeviceNames;
    bool Enumerated = false;
};

// "캡처한 이미지가 없습니다." … : OK without a still frame asks whether to grab one now.
extern const QString NoCapturedImageQuestion;
