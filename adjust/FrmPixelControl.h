#pragma once

// TPixelForm: the pixel-combination dialog "이미지 픽셀 조정" (six combinations of the picture
// with a darkened, averaged copy of itself) and the rain dialog "비내리는 효과" (white noise
// motion-blurred in a chosen direction, multiplied with the picture). The recipes are in
// filters/KivoFilters.h.

#include <QDialog>
#include <QLabel>

#include "kivo/imaging/Bitmap.h"

class QLineEdit;
class QPushButton;
class QSlider;
class TFittedPaintBox;
class TMainForm;

// A clickable label: hand cursor, red while the mouse is over it, black otherwise; the chosen
// one is bold and navy.
class TPixelLabel : public QLabel {
    Q_OBJECT

public:
    TPixelLabel(const QString& caption, int tag, QWidget* parent);
    void SetChosen(bool chosen);

signals:
    void Clicked(int tag);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetColour(const QColor& colour);
    bool Chosen = false;
};

class TPixelForm : public QDialog {
    Q_OBJECT

public:
    // combine: the pixel-combination mode; otherwise rain.
    TPixelForm(TMainForm& mainForm, bool combine);

    BitmapHandle PreviewSource;  // the picture scaled to the preview, untouched
    BitmapHandle PreviewBitmap;  // the preview shown
    int CombineMode = 0;         // the chosen label's tag, 0 until one is chosen
    bool IsCombine = true;

    TFittedPaintBox* PixelPaintBox = nullptr;
    QWidget* PixelControlPanel = nullptr;
    TPixelLabel* lblPixel[6] = {};  // lblPixelAdd .. lblPixelPattern, tags 1..6
    QWidget* MotionControlPanel = nullptr;
    QSlider* GaugeValue2 = nullptr;  // direction
    QLineEdit* edtValue2 = nullptr;
    QLabel* lblStrength = nullptr;   // hidden
    QSlider* GaugeValue1 = nullptr;  // strength, hidden
    QLineEdit* edtValue1 = nullptr;  // hidden
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;

    // PreviewSource := the picture fitted into the paint box; PreviewBitmap := a copy.
    void LoadPicture(const BitmapHandle& work);

    void lblPixelControlClick(int tag);
    void GaugeValue2Change();
    void btnOKClick();

protected:
    void done(int result) override;
};

// "비트맵" and "비내리는 효과": the dialog commands.
void actControlPixelCombineExecute(TMainForm& form);
void actHightClassMotionBlurExecute(TMainForm& form);
void RegisterPixelCommands(TMainForm& form);
