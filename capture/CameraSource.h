#pragma once

// A camera attached to the computer, as the PC camera dialog uses it: the cameras by name, one of
// them connected and running, its frames as they arrive, and the newest frame kept for a still.
// The program's source is Qt Multimedia's (MakeQtCameraSource); tests install a scripted one.

#include <functional>
#include <memory>

#include <QImage>
#include <QObject>
#include <QStringList>

class CameraSource : public QObject {
    Q_OBJECT

public:
    // The cameras' names, in the order Select counts them.
    virtual QStringList Devices() = 0;
    // Connects camera index, rebuilding the chain for it, and starts it; false when it failed.
    virtual bool Select(int index) = 0;
    // Runs the connected camera; false when there is none or it would not start.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // The newest frame, kept after Stop; null before the first.
    virtual QImage CurrentFrame() const = 0;

signals:
    void FrameArrived(const QImage& frame);
};

using CameraSourceFactory = std::function<std::unique_ptr<CameraSource>()>;

// A new source from the factory in force: the one a test installed, else Qt Multimedia's.
std::unique_ptr<CameraSource> MakeCameraSource();
std::unique_ptr<CameraSource> MakeQtCameraSource();

class ScopedCameraSourceFactory {
public:
    explicit ScopedCameraSourceFactory(CameraSourceFactory factory);
    ~ScopedCameraSourceFactory();
    ScopedCameraSourceFactory(const ScopedCameraSourceFactory&) = delete;
    ScopedCameraSourceFactory& operator=(const ScopedCameraSourceFactory&) = delete;

private:
    CameraSourceFactory Previous;
};
