#pragma once

// TBBoshasyForm: the soft-focus dialog "뽀샤시 효과". The slider sets the gamma; the preview shows
// the glow recipe on the picture scaled into the paint box; OK applies it to the whole picture
// (filters/KivoFilters.h: SoftFocusPreview, SoftFocusApply).

#include <QDialog>
#include <QWidget>

#include "kivo/imaging/Bitmap.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TBannerStrip;
class TMainForm;
class TUpDown;

// Paints its bitmap fitted into itself and centred, on white.
class TFittedPaintBox : public QWidget {
public:
    using QWidget::QWidget;
    const BitmapHandle* Bitmap = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TBBoshasyForm : public QDialog {
    Q_OBJECT

public:
    explicit TBBoshasyForm(TMainForm& mainForm);

    // The picture scaled to the preview, and the slider's gamma.
    BitmapHandle PreviewBitmap;
    int GammaValue = 100;
    // The recipe's result on PreviewBitmap at GammaValue, as painted.
    BitmapHandle ShownBitmap;

    TFittedPaintBox* PaintBox = nullptr;
    QLabel* lblPreview = nullptr;
    QLabel* lblControl = nullptr;
    QSlider* GaugeValue = nullptr;
    QLabel* lblFuncName1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtValue = nullptr;
    TUpDown* UpDownValue = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblApply = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;
    TBannerStrip* RxGIF = nullptr;

    // PreviewBitmap := the picture fitted into the paint box; the slider set to 1..500 at 100.
    void LoadPicture(const BitmapHandle& work);

    void GaugeValueChange();
    void UpDownValueClick();
    void btnOKClick();
    void btnCANCELClick();

protected:
    void done(int result) override;

private:
    void RebuildPreview();
};

// "뽀샤시": the dialog command.
void actControlBBoshasyExecute(TMainForm& form);
void RegisterBBoshasyCommands(TMainForm& form);
