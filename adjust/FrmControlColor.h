#pragma once

// TColorCForm, the adjustment dialog "조정": brightness, contrast and gamma (mode 1), hue and
// saturation (mode 2), each watched on a preview rebuilt for every repaint, applied to the
// working picture on OK; and JPEG compression (mode 0), which shows the file size at the chosen
// quality factor with a preview of the compressed picture and saves the compressed picture on
// OK. The compress mode encodes the full picture in the background (TLatestWorker), so the
// window stays responsive on big photos: a new slider position cancels the encode of the passed
// one, and the labels show the newest size as soon as it is ready.

#include <atomic>
#include <memory>

#include <QDialog>

#include "ColourAdjust.h"
#include "LatestWorker.h"
#include "kivo/imaging/Bitmap.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class TBannerStrip;
class TMainForm;
class TUpDown;

// The preview's paint box: the dialog's adjustment applied to PreviewBitmap, fitted and centred.
class TColorCPaintBox : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> Paint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TColorCForm : public QDialog {
    Q_OBJECT

public:
    TColorCForm(TMainForm& mainForm, int mode);
    ~TColorCForm() override;

    BitmapHandle PreviewBitmap;
    BitmapHandle PreviewSource;
    BitmapHandle FullCopy;
    int Mode = AdjustBrightness;
    int Value1 = 0, Value2 = 0, Value3 = 0;
    QString CompressTempPath;

    QLabel* lblPreview = nullptr;
    QFrame* ColorCBPanel = nullptr;
    TColorCPaintBox* ColorCPaintBox = nullptr;
    QLabel* lblControl = nullptr;
    QToolButton* btnInitValue = nullptr;
    QWidget* ColorBPanel = nullptr;
    QLabel* lblFuncName[3] = {};
    QSlider* GaugeValue[3] = {};
    QLineEdit* edtValue[3] = {};
    TUpDown* UpDownValue[3] = {};
    QWidget* CompressBPanel = nullptr;
    QLabel* lblCompress = nullptr;
    QSlider* CompressGauge = nullptr;
    QLineEdit* edtCompress = nullptr;
    TUpDown* UpDownCompress = nullptr;
    QLabel* lblCompressOSize = nullptr;
    QLabel* lblCompressNSize = nullptr;
    QLabel* lblInfo = nullptr;
    TBannerStrip* ImgBanner = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;

    // Modes 1 and 2: the preview from the picture, the labels and sliders of the mode.
    void SetupAdjust(const BitmapHandle& work);
    // Mode 0: the preview and full copies, the slider at 2 (which produces the first compressed
    // size and preview) and the original size.
    void SetupCompress(const BitmapHandle& work);

    // Applies the mode's calls to bitmap (OK of modes 1 and 2, after the undo copy).
    void ApplyTo(BitmapHandle& bitmap) const;

    // Mode 0.
    void ShowOriginalSize();
    // Asks for the compressed file and preview at the slider's factor (in the background).
    void RecompressPreview();
    // The same at once, on this thread.
    void RecompressNow();
    // The compressed file of the slider's factor is in CompressTempPath and shown.
    bool CompressUpToDate() const;
    // Background encodes begun, and those stopped because the slider moved on (or the dialog
    // closed) before they ended.
    std::atomic<int> EncodesStarted{0};
    std::atomic<int> EncodesCancelled{0};
    void SaveCompressed();

    void ColorGaugeValueChange(int tag);
    void UpDownValueChnageClick();
    void CompressGaugeChange();
    void UpDownCompressClick();
    void btnInitValueClick();
    void btnOKClick();

protected:
    // Closing by any way stops the background encodes, deletes CompressTempPath and frees the
    // three bitmaps.
    void done(int result) override;

private:
    TMainForm& Main;
    std::unique_ptr<TLatestWorker> Encoder;
    uint64_t RequestCount = 0;
    uint64_t ShownSequence = 0;
    int ShownFactor = -1;     // factor of the file in CompressTempPath, -1 for none
    int64_t OriginalBytes = -1;  // size of the file at factor 2, -1 until known
    bool OriginalSizeWanted = false;
    bool Frozen = false;      // closing: results that still arrive are dropped

    void PaintPreview(QPainter& painter);
    void TakeCompressResult(const TCompressResult& result);
    void Release();
};
