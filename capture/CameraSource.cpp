/*
 * Makes the camera sources the program uses: a Qt Multimedia source, and a factory slot that tests
 * can swap. QtCameraSource lists the video inputs. On Select it builds a chain of video sink,
 * camera and capture session. Each frame the sink delivers is converted to RGB888, kept as the
 * newest frame and emitted. MakeCameraSource prefers the factory held in Installed.
 * ScopedCameraSourceFactory swaps that factory for its own lifetime and puts the previous one back
 * when destroyed. Select must come before Start, which fails while no camera is connected.
 */
#include "CameraSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Empty unless a ScopedCameraSourceFactory is alive; MakeCameraSource falls back to the Qt source
// while it is empty.
CameraSourceFactory Installed;

// Qt Multimedia: the camera device feeds a capture session whose video sink hands each frame
// over as a picture.
class QtCameraSource final : public CameraSource {
public:
    // Tears the chain down in Disconnect's order, detaching the session first, instead of leaving
    // it to member destruction order.
    ~QtCameraSource() override { Disconnect(); }

    QStringList Devices() override {
        // Kept so that Select's index counts the same list these names came from, even if devices
        // change later.
        Inputs = QMediaDevices::videoInputs();
        QStringList names;
        for (const QCameraDevice& device : Inputs) names << device.description();
        return names;
    }

    // The capture session is made only for a camera that exists: making one builds the media
    // backend's pipeline, which without a camera is only noise.
    bool Select(int index) override {
        // The list is read here only when Devices was never called; otherwise the earlier list
        // stays, so indexes match the names shown.
        if (Inputs.isEmpty()) Inputs = QMediaDevices::videoInputs();
        // The old chain goes before the range check, so an out-of-range index leaves no camera
        // connected and Start then returns false.
        Disconnect();
        if (index < 0 || index >= Inputs.size()) return false;
        Sink = std::make_unique<QVideoSink>();
        connect(Sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            QImage picture = frame.toImage();
            // A frame that cannot become an image is skipped, and Frame keeps the previous one.
            if (picture.isNull()) return;
            Frame = picture.convertToFormat(QImage::Format_RGB888);
            emit FrameArrived(Frame);
        });
        Camera = std::make_unique<QCamera>(Inputs[index]);
        Session = std::make_unique<QMediaCaptureSession>();
        Session->setVideoSink(Sink.get());
        Session->setCamera(Camera.get());
        Camera->start();
        // True only if no error is reported right after start; a later failure is not seen here.
        return Camera->error() == QCamera::NoError;
    }

    bool Start() override {
        if (!Camera) return false;
        Camera->start();
        return Camera->error() == QCamera::NoError;
    }

    void Stop() override {
        if (Camera) Camera->stop();
    }

    QImage CurrentFrame() const override { return Frame; }

private:
    QList<QCameraDevice> Inputs;
    std::unique_ptr<QCamera> Camera;
    std::unique_ptr<QVideoSink> Sink;
    std::unique_ptr<QMediaCaptureSession> Session;
    QImage Frame;

    void Disconnect() {
        if (Session) {
            // The camera and sink are detached from the session before any of the three objects is
            // destroyed.
            Session->setCamera(nullptr);
            Session->setVideoSink(nullptr);
        }
        Session.reset();
        Camera.reset();
        Sink.reset();
    }
};

}  // namespace

std::unique_ptr<CameraSource> MakeQtCameraSource() { return std::make_unique<QtCameraSource>(); }

std::unique_ptr<CameraSource> MakeCameraSource() {
    return Installed ? Installed() : MakeQtCameraSource();
}

ScopedCameraSourceFactory::ScopedCameraSourceFactory(CameraSourceFactory factory)
    : Previous(std::move(Installed)) {
    Installed = std::move(factory);
}

ScopedCameraSourceFactory::~ScopedCameraSourceFactory() { Installed = std::move(Previous); }
