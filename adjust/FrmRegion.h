#pragma once

// TRegionForm: the red-eye dialog "적목제거". It shows the working picture at full size; the user
// drags an ellipse over a red eye and, on release, the library's red-eye removal is applied
// inside it with the chosen strength and eye colour. An ellipse can be dragged to another place,
// which moves its correction with it. Every finished stroke's correction is kept (both eyes of a
// portrait can be corrected); every change of the strength and the colour choice re-apply the
// latest stroke from the picture as it was before that stroke. OK takes the picture shown.

#include <QDialog>
#include <QWidget>

#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/Region.h"
#include "uFunctions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QTimer;
class TBannerStrip;
class TMainForm;
class TRegionForm;
class TUpDown;

// The picture at full size, with the ellipse's outline; mouse events go to the form.
class TRegionPaintBox : public QWidget {
public:
    TRegionPaintBox(TRegionForm& form) : Form(form) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TRegionForm& Form;
};

class TRegionForm : public QDialog {
    Q_OBJECT

public:
    explicit TRegionForm(TMainForm& mainForm);

    // The picture shown, carrying the elliptic region and the corrections.
    BitmapHandle RegionPicture;
    // The pixels under the latest stroke's region (its bounds, clipped to the picture) as they
    // were before its removal, and where they lie; empty until the first stroke ends. The removal
    // changes nothing outside those bounds, so a re-apply starts from them alone instead of a
    // copy of the whole picture.
    BitmapHandle StrokePatch;
    TRect StrokePatchRect;
    // RegionPicture (with its region) as it was before the latest stroke's removal.
    BitmapHandle PictureBeforeLatestStroke() const;
    ColorRef EyeColour = RGBColor(255, 255, 255);
    int FramePhase = 0;
    bool Dragging = false;
    TPoint LastPoint;
    TRect RegionRect;
    RgnXForm RegionXForm;
    // The fixed move along an axis where the region touches an edge, chosen at mouse-down.
    int StepX = 0;
    int StepY = 0;

    QSlider* RedEyeValue = nullptr;
    QLineEdit* edtRedEyeValue = nullptr;
    TUpDown* UpDownValue = nullptr;
    QLabel* ColorShape = nullptr;
    QComboBox* RedEyeComboBox = nullptr;
    QCheckBox* RedEyeCheckBox = nullptr;
    QScrollArea* RedEyeScrollBox = nullptr;
    TRegionPaintBox* RegionPaintBox = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;
    TBannerStrip* RxGIF = nullptr;
    QTimer* RegionTimer = nullptr;

    // RegionPicture := a copy of picture with an empty ellipse; the timer starts.
    void LoadRegionPicture(const BitmapHandle& picture);
    // The picture to take on OK: RegionPicture without its region.
    BitmapHandle ResultPicture() const;

    void RegionPaintBoxMouseDown(int x, int y);
    void RegionPaintBoxMouseMove(int x, int y);
    void RegionPaintBoxMouseUp();
    void RegionPaintBoxPaint(QPainter& painter);
    void RedEyeValueChange();
    void UpDownValueChanging();
    void RedEyeComboBoxChange(int index);
    void RegionTimerTimer();
    void btnOKClick();
    void btnCANCELClick();

protected:
    void done(int result) override;

private:
    TMainForm& Main;
    void UpdateRegionRect();
    // StrokePatch := RegionPicture's pixels under its region's bounds.
    void SaveStrokePatch();
    // Puts StrokePatch back into picture.
    void RestoreStrokePatch(BitmapHandle& picture) const;
    // The latest stroke again from StrokePatch, with the current strength and colour.
    void ReapplyLatestStroke();
};

// "적목제거": the dialog command.
void actHightClassRedEyeExecute(TMainForm& form);
void RegisterRedEyeCommands(TMainForm& form);
