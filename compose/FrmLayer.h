#pragma once

// TLayerForm: the layer dialog. The working picture is the base of a layered view; the user adds
// pictures as layers, moves and resizes them with a selection frame (Ctrl resizes about the
// centre), sets each layer's opacity or a per-pixel combine function, changes the stacking
// order, crops layers to the base, adds a magnifier lens, or replaces the base by a gradient.
// OK flattens the view at the base's size. The picture travels through "LayerTemp.bmp" in the
// system folder, which the dialog writes when it opens and removes when it goes, whatever the
// way out. The layers, the compositor and the gradient are the plain model of compose/layers.

#include <functional>

#include <QAbstractScrollArea>
#include <QDialog>
#include <QLabel>
#include <QString>

#include "Gradient.h"
#include "LayerGeometry.h"
#include "LayerModel.h"
#include "kivo/imaging/Bitmap.h"
#include "uFunctions.h"

class QCheckBox;
class QEnterEvent;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class QToolButton;
class TBannerStrip;
class TLayerForm;

// The dialog's exchange file: SystemFolderPath() + LayerTempFileName (uFunctions.h).
QString LayerTempPath();

// LayerView: the layered view, scrollable and zoomable. It draws only its viewport, at its scale.
class TLayerView : public QAbstractScrollArea {
public:
    TLayerView(TLayerForm& form, QWidget* parent);

    TLayerCollection Layers;
    double Scale() const { return ViewScale; }
    // Zooms, keeping the base-picture point at the viewport's centre where it is.
    void SetScale(double scale);
    // Scrolls so that the base point (x, y) is at the viewport's centre, as far as it goes.
    void CentreOn(double x, double y);
    TViewMapping Mapping() const;
    // The base-picture point under the viewport's centre.
    void ViewportCentre(double* x, double* y) const;
    // The selected layer's frame in viewport coordinates.
    TFloatRect FrameRect(const TLayer& layer) const;
    // Draws the checkerboard, the base and the layers into the view buffer (viewport size).
    void RenderBuffer();
    const TBitmap32& Buffer() const { return ViewBuffer; }
    void Changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRange();
    TLayerForm& Form;
    double ViewScale = 1;
    // Where the view is scrolled to, in view pixels; fractional, so that any base point can sit
    // exactly at the centre. The scroll bars show it rounded.
    double ScrollX = 0, ScrollY = 0;
    TBitmap32 ViewBuffer;
    FrameHandle DragHandle = FrameHandle::None;
    TFloatRect DragStart;
    QPointF DragOrigin;
};

// A combine label of ETCBackPanel: red while the mouse is over it, black otherwise.
class TCombineLabel : public QLabel {
public:
    TCombineLabel(const QString& caption, int tag, QWidget* parent);
    int Tag;
    std::function<void(int)> OnClick;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TLayerForm : public QDialog {
    Q_OBJECT

public:
    enum class CombineModes { Opacity, PixelCombine };

    // work: the working picture, written to "LayerTemp.bmp" and loaded as the base. Throws when
    // it cannot make that round trip (no system folder, a picture that is not written or does
    // not read back); what() is the Korean message that says why (UTF-8).
    TLayerForm(QWidget* owner, const BitmapHandle& work);
    ~TLayerForm() override;

    // OK's flattened picture (24 bits); empty when OK could not make it (a message said why).
    // OK also writes it to "LayerTemp.bmp", telling when that fails.
    BitmapHandle Result;
    // After OK: work becomes Result. Without one, work stays as it is.
    void ApplyTo(BitmapHandle& work);

    // Loads the base picture from a file: all layers go, zoom 50 %. A status below 1 when the
    // file cannot be read (the zoom and the opacity gauge are set all the same).
    int LoadBasePicture(const QString& path);
    // Selects a layer (null deselects); a picture layer's master alpha shows on the gauge.
    void SelectLayer(TLayer* layer);
    // Adds a picture layer from a file centred on the view, as btnAddLayer does after its file
    // dialog. keepOpaque: master alpha 255 instead of the usual 190.
    TLayer* AddPictureLayer(const QString& path, bool keepOpaque = false);

    // The handlers.
    void LayerViewMouseDown(double viewX, double viewY);
    void LayerViewMouseWheelDown();
    void LayerViewMouseWheelUp();
    void ScaleComboChange();
    void LayerOpacityChange(int value);
    void btnAddLayerClick();
    void btnDeleteLayerClick();
    void btnOneDownLayerClick(int tag);
    void btnMagnifierClick();
    void ImgIncludeCancelClick();
    void btnSelectFuncClick(int tag);
    void lblChangePixelClick(int tag);
    void btnOKClick();
    void btnCANCELClick();
    void btnGradientClick();
    void GradientTimerTimer();
    void GradientStylesChange(int index);
    void BeginColorChange(const QColor& colour);
    void EndColorChange(const QColor& colour);
    void btnGradientOKClick();
    void btnGradientCANCELClick();

    TLayer* SelectedLayer = nullptr;
    CombineModes CombineMode = CombineModes::Opacity;
    TGradientSettings GradientSettings;
    int GradientDirection = 1;
    QColor BeginColour = Qt::white, EndColour = Qt::black;

    QWidget* LayerBackPanel = nullptr;
    QToolButton* btnAddLayer = nullptr;
    QToolButton* btnDeleteLayer = nullptr;
    QToolButton* btnOneUpLayer = nullptr;
    QToolButton* btnOneDownLayer = nullptr;
    QToolButton* btnMagnifier = nullptr;
    QToolButton* ImgIncludeCancel = nullptr;
    TLayerView* LayerView = nullptr;
    QLabel* lblSelectFuncs = nullptr;
    QPushButton* btnGradient = nullptr;
    QPushButton* btnFuncBlend = nullptr;
    QPushButton* btnFuncETC = nullptr;
    QGroupBox* ETCBackPanel = nullptr;
    TCombineLabel* CombineLabels[7] = {};
    QLabel* Label1 = nullptr;
    QSlider* LayerOpacity = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ScaleCombo = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;

    QWidget* GradientPanel = nullptr;
    QWidget* Gradient = nullptr;
    QCheckBox* AnimRotation = nullptr;
    QRadioButton* GradientSizes[3] = {};
    QComboBox* GradientStyles = nullptr;
    QPushButton* BeginColor = nullptr;
    QPushButton* EndColor = nullptr;
    QPushButton* btnGradientOK = nullptr;
    QPushButton* btnGradientCANCEL = nullptr;
    QTimer* GradientTimer = nullptr;
    QGroupBox* PRBackPanel = nullptr;
    TBannerStrip* RxGIF = nullptr;

private:
    // Removes a file when it goes: the exchange file is gone however the dialog ends.
    struct TTemporaryFile {
        QString Path;
        ~TTemporaryFile();
    };
    TTemporaryFile ExchangeFile;

    void BuildControls();
    void BuildGradientPanel();
    void ShowCombineMode();
    // The wheel's zoom, shown in the combo.
    void ZoomTo(double scale);
    // Both colour edits into the gradient, while its panel shows.
    void TakeGradientColours();
    TLayer* SelectedPicture() const;
};
