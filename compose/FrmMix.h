#pragma once

// The photo mixing dialog: the user outlines the parts of the photo that stay with rectangles,
// rounded rectangles and ellipses; outside them the photo fades over N pixels into a plain colour
// or a tiled picture. The preview shows the result at all times; OK hands it over.

#include <QColor>
#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

#include "PhotoMix.h"
#include "kivo/imaging/Bitmap.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QTimer;

// ImageForeground: shows its picture at its own size and hands the mouse to the dialog.
class TMixImage : public QWidget {
public:
    using QWidget::QWidget;
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return Shown; }
    QSize sizeHint() const override { return Shown.size(); }
    std::function<void(Qt::MouseButton, bool shift, int x, int y)> OnDown;
    std::function<void(int x, int y)> OnMove;
    std::function<void(int x, int y)> OnUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage Shown;
};

class TMixForm : public QDialog {
public:
    enum Tool { SelectionTool = 1, DrawingTool = 2 };

    // foreground: the working picture, reduced to at most 1024 × 768 first.
    TMixForm(QWidget* owner, const BitmapHandle& work);
    ~TMixForm() override;

    // Whether the working picture was reduced to fit 1024 × 768.
    bool Reduced = false;
    // The size message the command shows when the dialog opens.
    QString SizeMessage() const;

    // The mouse on ImageForeground, in picture pixels.
    void ImageForegroundMouseDown(Qt::MouseButton button, bool shift, int x, int y);
    void ImageForegroundMouseMove(int x, int y);
    void ImageForegroundMouseUp(int x, int y);
    // The tool buttons: 1 selection, 2 rectangle, 3 rounded rectangle, 4 ellipse.
    void btnTempSelectDragClick(int tag);
    void btnTempDeleteClick();
    // The band width N (1..128) at every change of the gauge: mask and result are rebuilt once
    // the input queued meanwhile is handled (BandRebuild), for the latest width only.
    void BandGaugeBarChange(int featherSteps);
    // OK: a rebuild still waiting is made first.
    void accept() override;
    // Colour fill with colour; with switchMode false (the swatch) the fill mode stays.
    void ChooseFillColour(const QColor& colour, bool switchMode);
    // Tiled fill with tile; an empty tile keeps the previous one.
    void ChooseTile(const QImage& tile);
    // Replaces work by the result (24 bits, the foreground's size). False when there is none.
    bool ApplyTo(BitmapHandle& work) const;

    QImage ForegroundBitmap, BackgroundBitmap, MaskBitmap, ResultBitmap;
    bool BackgroundReady = false, MaskReady = false;
    // The single shapes' masks: after a move only the blend and the preview are made anew.
    TMixMaskCache MaskCache;
    QImage TileBitmap;
    TVectorGraphicsList Shapes;
    std::unique_ptr<TBoundingRectangle> PendingShape;
    // The single selected shape while a corner is dragged (PendingShape then stays empty).
    TBoundingRectangle* ResizedShape = nullptr;
    int ActiveTool = SelectionTool;
    int DrawingTag = 1;
    int DragState = 0;
    int DraggedHandle = 0;
    TPoint LastPoint{};
    MixFillMode FillMode = MixFillMode::Colour;
    QColor FillColour = Qt::black;
    int FeatherSteps = DefaultFeatherSteps;

    TMixImage* ImageForeground = nullptr;
    QLabel* ImageFeathering = nullptr;
    QLabel* lblApplyCaption = nullptr;
    QSlider* BandGaugeBar = nullptr;
    QTimer* BandRebuild = nullptr;
    QPushButton* ToolButtons[4] = {};

private:
    struct BackgroundInputs {
        QSize Size;
        MixFillMode Mode = MixFillMode::Colour;
        QRgb Colour = 0;
        qint64 Tile = 0;
        bool operator==(const BackgroundInputs&) const = default;
    };
    BackgroundInputs BackgroundMadeOf;

    void ResetShapes();
    // Draws the shapes, and unless a new shape is being drawn the handles of the selected ones;
    // extra paints the outline being dragged on top.
    void RedrawForeground(bool drawingNew, const TVectorGraphicsNode* dragged = nullptr, bool selectedOutline = false);
    void BuildBackground();
    void BuildMask();
    void BuildResult();
    void Invalidate();
    void ShowActiveTool(int tag);
};
