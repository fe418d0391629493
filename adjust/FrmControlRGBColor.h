#pragma once

// TRGBForm, the dialog "RGB 색상 조정": adds an offset to the red, green and blue channels of the
// whole picture, the unchanged picture on the left and the changed one on the right. The
// full-size result is recomputed in the background at every slider change (positions passed
// meanwhile are dropped); the right image shows the same offsets on the picture fitted to it at
// once. OK takes the full-size result.

#include <memory>

#include <QDialog>

#include "LatestWorker.h"
#include "kivo/imaging/Bitmap.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class TBannerStrip;
class TMainForm;
class TUpDown;

// An image control that shows its bitmap stretched over itself.
class TStretchedImage : public QWidget {
public:
    using QWidget::QWidget;
    const BitmapHandle* Bitmap = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TRGBForm : public QDialog {
    Q_OBJECT

public:
    explicit TRGBForm(TMainForm& mainForm);
    ~TRGBForm() override;

    // The full-size pictures, both at 24 bits: the unchanged one and the changed one.
    BitmapHandle OriginalPicture;
    BitmapHandle ModifiedPicture;
    // The same fitted to the images, for showing.
    BitmapHandle OriginalShown;
    BitmapHandle ModifiedShown;

    TStretchedImage* ImgOriginal = nullptr;
    TStretchedImage* ImgModify = nullptr;
    QSlider* RedGaugeBar = nullptr;
    QSlider* GreenGaugeBar = nullptr;
    QSlider* BlueGaugeBar = nullptr;
    QLineEdit* edtValue[3] = {};
    TUpDown* UpDown[3] = {};
    QToolButton* btnFirstValue = nullptr;
    TBannerStrip* ImgBanner = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;

    // Takes the picture: fits both images into their panels, centred, and makes the copies.
    void SetPicture(const BitmapHandle& work);
    // The full-size changed picture for the sliders' offsets, waiting for (or making) it.
    BitmapHandle& FinishedPicture();
    // The full-size changed picture matches the sliders.
    bool PictureUpToDate() const;

    void RGBGaugeBarChange(int tag);
    void UpDownClick(int tag);
    void btnFirstValueClick();

protected:
    void done(int result) override;

private:
    TMainForm& Main;
    std::unique_ptr<TLatestWorker> Worker;
    uint64_t RequestCount = 0;
    uint64_t ModifiedSequence = 0;
    bool Frozen = false;

    QSlider* Gauge(int tag) const;
    void Release();
};
