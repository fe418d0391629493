/*
 * Lets the user outline shapes on a copy of the working picture, reduced to fit 1024 × 768, and
 * blends that picture through a feathered mask of the shapes over a colour or tiled background,
 * with a live preview. Mouse events on TMixImage reach the ImageForegroundMouse* handlers through
 * callbacks; these edit Shapes and redraw the outlines. Each release marks the build stale and
 * calls BuildResult, which makes the background, then the mask, then the blend and the preview.
 * BackgroundReady and MaskReady are the state that every edit and every build shares. Width
 * changes wait on a zero-interval timer that accept runs first, and ApplyTo returns the result at
 * 24 bits.
 */
#include "FrmMix.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "LineLibrary.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"

using namespace kivo::platform;

namespace {

constexpr uint32_t DragPenColor = 0x800000;  // navy
constexpr uint32_t HandlePenColor = 0x000000;
// Handle fill used by RedrawForeground: this one when at most one shape is selected,
// HandleBrushMany when several are.
constexpr uint32_t HandleBrushOne = 0x00FF00;   // lime
constexpr uint32_t HandleBrushMany = 0x0000FF;  // red
// Shown in lblApplyCaption while BuildMask or BuildResult runs, and cleared when it ends.
QString BusyText() { return QCoreApplication::translate("TMixForm", "☞ 적용중 입니다."); }

QPen DragPen() { return QPen(ColorRefToQColor(DragPenColor), 1, Qt::DotLine); }

}  // namespace

// Fixing the widget to the picture's size lets the scroll area scroll over all of it, and mouse
// positions are then picture pixels, since the picture is drawn at (0, 0).
void TMixImage::SetPicture(const QImage& picture) {
    Shown = picture;
    setFixedSize(Shown.size());
    update();
}

void TMixImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Shown);
}

// Passes the button, the Shift state and the position truncated to whole pixels; with no handler
// set the press is dropped.
void TMixImage::mousePressEvent(QMouseEvent* e) {
    if (OnDown)
        OnDown(e->button(), e->modifiers().testFlag(Qt::ShiftModifier), int(e->position().x()), int(e->position().y()));
}

// Mouse tracking is on (see the constructor), so moves also arrive with no button held; the
// default case of ImageForegroundMouseMove uses them to set the cursor.
void TMixImage::mouseMoveEvent(QMouseEvent* e) {
    if (OnMove) OnMove(int(e->position().x()), int(e->position().y()));
}

void TMixImage::mouseReleaseEvent(QMouseEvent* e) {
    if (OnUp) OnUp(int(e->position().x()), int(e->position().y()));
}

// The controls must exist before the picture work at the end: ShowActiveTool needs ToolButtons,
// and BuildResult needs the preview label already sized so that it can scale the preview to it.
TMixForm::TMixForm(QWidget* owner, const BitmapHandle& work) : QDialog(owner) {
    setWindowTitle(QCoreApplication::translate("TMixForm", "이미지 합성"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(834, 580);
    // The default tile is plain white, so Tile mode has something to tile before any picture has
    // loaded.
    TileBitmap = QImage(200, 200, QImage::Format_RGB32);
    TileBitmap.fill(Qt::white);

    auto* scroll = new QScrollArea(this);
    scroll->setFixedSize(631, 469);
    scroll->setAlignment(Qt::AlignCenter);
    ImageForeground = new TMixImage;
    ImageForeground->setMouseTracking(true);
    scroll->setWidget(ImageForeground);
    ImageForeground->OnDown = [this](Qt::MouseButton b, bool s, int x, int y) { ImageForegroundMouseDown(b, s, x, y); };
    ImageForeground->OnMove = [this](int x, int y) { ImageForegroundMouseMove(x, y); };
    ImageForeground->OnUp = [this](int x, int y) { ImageForegroundMouseUp(x, y); };

    auto* previewPanel = new QWidget(this);
    previewPanel->setFixedSize(158, 131);
    auto* previewLayout = new QVBoxLayout(previewPanel);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(new QLabel(QCoreApplication::translate("TMixForm", "미리보기 ")));
    ImageFeathering = new QLabel;
    ImageFeathering->setToolTip(QCoreApplication::translate("TMixForm", "미리보기 화면 입니다."));
    ImageFeathering->setScaledContents(true);
    ImageFeathering->setAlignment(Qt::AlignCenter);
    previewLayout->addWidget(ImageFeathering, 1, Qt::AlignCenter);

    BandGaugeBar = new QSlider(Qt::Horizontal);
    // The same range that BandGaugeBarChange clamps to.
    BandGaugeBar->setRange(1, 128);
    BandGaugeBar->setValue(DefaultFeatherSteps);
    BandGaugeBar->setToolTip(QCoreApplication::translate("TMixForm", "보더 폭 바꾸기"));
    // Every change of the width shows: a drag, a click on the track, the keys, the wheel. The
    // rebuild waits for the input already queued (a held key, a spun wheel), so only the latest
    // width is built.
    connect(BandGaugeBar, &QSlider::valueChanged, this, &TMixForm::BandGaugeBarChange);
    // Restarting an active single-shot timer only postpones it, so several width changes before it
    // fires end in one BuildResult.
    BandRebuild = new QTimer(this);
    BandRebuild->setSingleShot(true);
    BandRebuild->setInterval(0);
    connect(BandRebuild, &QTimer::timeout, this, [this] { BuildResult(); });
    lblApplyCaption = new QLabel;

    auto* colourButton = new QPushButton(QCoreApplication::translate("TMixForm", "색 상 선 택"));
    auto* swatch = new QPushButton;
    swatch->setToolTip(QCoreApplication::translate("TMixForm", "배경색 바꾸기"));
    swatch->setFixedSize(40, 20);
    swatch->setStyleSheet(QStringLiteral("background: black"));
    auto* imageButton = new QPushButton(QCoreApplication::translate("TMixForm", "이미지 열기"));
    // switchMode true is the colour button. It switches to Colour mode and rebuilds at once,
    // before the picker opens, so even a cancelled pick leaves the fill in the previous colour.
    // The swatch passes false: in Tile mode, picking red only stores red and the result still
    // tiles.
    auto pickColour = [this, swatch](bool switchMode) {
        if (switchMode && FillMode != MixFillMode::Colour) {
            FillMode = MixFillMode::Colour;
            Invalidate();
            BuildResult();
        }
        if (auto c = Current().Pickers->Colour(this, FillColour)) {
            ChooseFillColour(*c, switchMode);
            swatch->setStyleSheet(QStringLiteral("background: %1").arg(c->name()));
        }
    };
    connect(colourButton, &QPushButton::clicked, this, [pickColour] { pickColour(true); });
    connect(swatch, &QPushButton::clicked, this, [pickColour] { pickColour(false); });
    // Tile mode is set and shown before the file dialog opens, so a cancel or an unreadable file
    // keeps Tile mode with the previous tile, which is the white default at first.
    connect(imageButton, &QPushButton::clicked, this, [this] {
        if (FillMode != MixFillMode::Tile) {
            FillMode = MixFillMode::Tile;
            Invalidate();
            BuildResult();
        }
        FileRequest request;
        request.Filter = QStringLiteral("Images|*.jpg;*.jpeg;*.bmp;*.png;*.gif;*.tif;*.tiff|All files|*.*|");
        const FileAnswer answer = Current().Pickers->OpenFile(this, request);
        if (!answer.Accepted) return;
        BitmapHandle loaded;
        if (L_LoadBitmap(answer.FileName.toLocal8Bit().constData(), &loaded, 0, 1) <= 0) return;
        ChooseTile(L_ConvertToDDB(nullptr, &loaded));
    });

    const QString toolCaptions[4] = {QCoreApplication::translate("TMixForm", "선  택  툴"), QCoreApplication::translate("TMixForm", "사  각  형"), QCoreApplication::translate("TMixForm", "둥근 사각"), QCoreApplication::translate("TMixForm", "원       형")};
    auto* tools = new QVBoxLayout;
    tools->addWidget(new QLabel(QCoreApplication::translate("TMixForm", "도구 ")));
    for (int i = 0; i < 4; ++i) {
        ToolButtons[i] = new QPushButton(toolCaptions[i]);
        // Button i gives tag i + 1, so index 0 is the selection tool and indices 1 to 3 are the
        // shape tools.
        connect(ToolButtons[i], &QPushButton::clicked, this, [this, i] { btnTempSelectDragClick(i + 1); });
        tools->addWidget(ToolButtons[i]);
    }
    auto* deleteButton = new QPushButton(QCoreApplication::translate("TMixForm", "삭       제"));
    connect(deleteButton, &QPushButton::clicked, this, [this] { btnTempDeleteClick(); });
    tools->addWidget(deleteButton);

    auto* tip = new QLabel(QCoreApplication::translate("TMixForm", "☞ 채우기\n    \"색상선택\" 선택후 배경색상 선택을 클릭 합니다.\n    \"이미지 열기\" 이미지를 배경으로 "
        "선택 합니다.\n\n☞ 도구 메뉴는 이미지의 외곽 틀을 선택 할 수 있게 합니다."));
    tip->setWordWrap(true);
    auto* ok = new QPushButton(QCoreApplication::translate("TMixForm", "확인"));
    auto* cancel = new QPushButton(QCoreApplication::translate("TMixForm", "취소"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(previewPanel);
    side->addWidget(BandGaugeBar);
    side->addWidget(lblApplyCaption);
    auto* fill = new QHBoxLayout;
    fill->addWidget(new QLabel(QCoreApplication::translate("TMixForm", "채우기 ")));
    fill->addWidget(colourButton);
    fill->addWidget(swatch);
    side->addLayout(fill);
    side->addWidget(imageButton);
    side->addLayout(tools);
    side->addWidget(tip);
    side->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    side->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(scroll, 0, Qt::AlignTop);
    layout->addLayout(side);
    // Starts with the selection tool, its button disabled as the active one.
    ShowActiveTool(1);

    // The working picture, reduced to at most 1024 × 768.
    BitmapHandle copy;
    L_CopyBitmap(&copy, &work);
    // MixForegroundSize gives the target size and sets Reduced; the copy is only resized when
    // Reduced is set.
    const QSize size = MixForegroundSize(copy.Width, copy.Height, &Reduced);
    if (Reduced) L_SizeBitmap(&copy, size.width(), size.height(), SIZE_BICUBIC);
    ForegroundBitmap = L_ConvertToDDB(nullptr, &copy).convertToFormat(QImage::Format_RGB32);
    // The preview keeps the picture's proportions inside its panel.
    TRect preview{0, 0, ForegroundBitmap.width(), ForegroundBitmap.height()};
    FitRect(preview, 158, 131 - 20);
    // The label is kept at 1 × 1 or more even when the fitted rectangle is empty; BuildResult then
    // shows the result unscaled.
    ImageFeathering->setFixedSize(std::max(1, RectWidth(preview)), std::max(1, RectHeight(preview)));
    // Puts the starting shapes in place and marks everything stale, so the BuildResult that
    // follows makes background, mask and result.
    ResetShapes();
    BuildResult();
}

// A drag still going when the dialog ends still holds the cursor clip set on mouse down; it is
// released here.
TMixForm::~TMixForm() { ReleaseCursorClip(); }

QString TMixForm::SizeMessage() const {
    if (Reduced) return QCoreApplication::translate("TMixForm", "이미지의 크기가 1024 x 768 크기 이하로 변경 되었습니다.");
    return QCoreApplication::translate("TMixForm", "이미지의 크기는 %1x%2 입니다.").arg(ForegroundBitmap.width()).arg(ForegroundBitmap.height());
}

// Redraws and marks stale, but builds nothing; callers call BuildResult themselves.
void TMixForm::ResetShapes() {
    ResetMixShapes(Shapes, ForegroundBitmap.width(), ForegroundBitmap.height(), FeatherSteps);
    RedrawForeground(false);
    Invalidate();
}

// The next BuildResult remakes both; the background is only really rebuilt when its inputs changed
// (BuildBackground).
void TMixForm::Invalidate() { BackgroundReady = MaskReady = false; }

void TMixForm::RedrawForeground(bool drawingNew, const TVectorGraphicsNode* dragged, bool selectedOutline) {
    // Outlines and handles go on a copy, so ForegroundBitmap stays unmarked for the blend.
    QImage picture = ForegroundBitmap.copy();
    QPainter p(&picture);
    Shapes.DrawAll(p);
    if (!drawingNew) {
        const uint32_t brush = Shapes.SelectedCount() <= 1 ? HandleBrushOne : HandleBrushMany;
        for (int i = 0; i < Shapes.Count(); ++i)
            if (Shapes.Items(i)->Selected) Shapes.Items(i)->DrawHandles(p, HandlePenColor, HandleHalfSize, brush);
    }
    // The shape being drawn or resized, or the moved selection, is drawn with the dotted pen and
    // no fill, over everything else.
    p.setPen(DragPen());
    p.setBrush(Qt::NoBrush);
    if (dragged != nullptr) dragged->Draw(p, 0);
    if (selectedOutline) Shapes.DrawSelected(p);
    p.end();
    ImageForeground->SetPicture(picture);
    if (Shapes.SelectedCount() == 0) Shapes.SelectIndex(NoSelection);
}

void TMixForm::BuildBackground() {
    // A shape edit marks the background not ready too; it is only made again when what it is
    // made of changed.
    const BackgroundInputs inputs{ForegroundBitmap.size(), FillMode, FillColour.rgb(), TileBitmap.cacheKey()};
    // cacheKey changes when the tile is replaced or modified, so a new tile forces a rebuild. A
    // shape move marks the background stale, but its inputs are equal, so the old bitmap stays.
    if (BackgroundBitmap.isNull() || !(inputs == BackgroundMadeOf))
        BackgroundBitmap = BuildMixBackground(ForegroundBitmap.size(), FillMode, FillColour, TileBitmap);
    BackgroundMadeOf = inputs;
    BackgroundReady = true;
}

void TMixForm::BuildMask() {
    lblApplyCaption->setText(BusyText());
    if (!BackgroundReady) BuildBackground();
    // MaskCache holds the single shapes' masks, so shapes that did not change are not rendered
    // again.
    MaskBitmap = BuildMixMask(Shapes, ForegroundBitmap.size(), FeatherSteps, &MaskCache);
    lblApplyCaption->clear();
    MaskReady = true;
}

void TMixForm::BuildResult() {
    lblApplyCaption->setText(BusyText());
    if (!BackgroundReady) BuildBackground();
    if (!MaskReady) BuildMask();
    // Order matters: the blend reads the background and the mask made just above.
    ResultBitmap = BuildMixResult(ForegroundBitmap, BackgroundBitmap, MaskBitmap);
    // The preview at its own size, scaled smoothly once here rather than at every paint.
    const QSize shown = ImageFeathering->size();
    // The preview is scaled only when its label is larger than 1 × 1 and differs from the result's
    // size; otherwise the result is set as it is.
    ImageFeathering->setPixmap(QPixmap::fromImage(
        shown.width() > 1 && shown.height() > 1 && shown != ResultBitmap.size()
            ? ResultBitmap.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            : ResultBitmap));
    lblApplyCaption->clear();
}

void TMixForm::ShowActiveTool(int tag) {
    // The active tool's button is disabled and the others are enabled; a tag outside 1 to 4
    // enables all four.
    for (int i = 0; i < 4; ++i) ToolButtons[i]->setEnabled(i + 1 != tag);
}

void TMixForm::btnTempSelectDragClick(int tag) {
    ShowActiveTool(tag);
    // Any shape not yet placed is dropped. A shape tool makes a new shape of its kind, and the
    // next press on the picture sets both of its corners.
    PendingShape.reset();
    DrawingTag = tag;
    if (tag == 1) {
        ActiveTool = SelectionTool;
    } else {
        ActiveTool = DrawingTool;
        PendingShape = NewMixShape(tag, {-1, -1});
    }
}

void TMixForm::btnTempDeleteClick() {
    // Rebuilds at once, as the mask depends on which shapes remain.
    Shapes.DeleteSelected();
    RedrawForeground(false);
    Invalidate();
    BuildResult();
}

void TMixForm::BandGaugeBarChange(int featherSteps) {
    // Values outside the gauge's range are clamped. A value equal to the current width returns
    // before the timer starts, so it starts no rebuild.
    featherSteps = std::clamp(featherSteps, 1, 128);
    if (featherSteps == FeatherSteps) return;
    FeatherSteps = featherSteps;
    // Only the mask depends on the width; the background stays ready. For example, 10 to 12 marks
    // only the mask stale.
    MaskReady = false;
    BandRebuild->start();
}

void TMixForm::accept() {
    // OK right after a change still takes the width shown.
    if (BandRebuild->isActive()) {
        BandRebuild->stop();
        BuildResult();
    }
    QDialog::accept();
}

void TMixForm::ChooseFillColour(const QColor& colour, bool switchMode) {
    if (switchMode) FillMode = MixFillMode::Colour;
    FillColour = colour;
    // Only the background is stale; the shapes and the mask are unchanged.
    BackgroundReady = false;
    BuildResult();
}

void TMixForm::ChooseTile(const QImage& tile) {
    // Tile mode is set even when the tile is empty; the previous tile is then reused.
    FillMode = MixFillMode::Tile;
    if (!tile.isNull() && tile.width() > 0 && tile.height() > 0) TileBitmap = tile.convertToFormat(QImage::Format_RGB32);
    BackgroundReady = false;
    BuildResult();
}

void TMixForm::ImageForegroundMouseDown(Qt::MouseButton button, bool shift, int x, int y) {
    // DragState values: 0 none, 1 drawing a new shape, 2 dragging a corner of a selected shape, 3
    // moving the selection. Only the left button starts one.
    DragState = 0;
    if (button != Qt::LeftButton) return;
    if (ActiveTool == SelectionTool) {
        const int h = Shapes.SelectedHandleAt(x, y);
        // Handles 1 to 4 are the corners; ImageForegroundMouseMove maps each one to the
        // coordinates it changes.
        if (h >= 1 && h <= 4) {
            ResizedShape = static_cast<TBoundingRectangle*>(Shapes.SelectedNode());
            DraggedHandle = h;
            ImageForeground->setCursor(Qt::PointingHandCursor);
            DragState = 2;
            ClipCursorToControl(ImageForeground);
            return;
        }
        // A press inside the selection keeps it, so several selected shapes move together. A press
        // outside selects anew (Shift adds); if nothing is then selected, no drag starts.
        if (!Shapes.PointInSelected({x, y})) {
            Shapes.SelectAt(shift, x, y);
            RedrawForeground(false);
            if (Shapes.SelectedCount() == 0) return;
        }
        LastPoint = {x, y};
        ClipCursorToControl(ImageForeground);
        ImageForeground->setCursor(Qt::SizeAllCursor);
        DragState = 3;
    } else if (PendingShape) {
        DragState = 1;
        ClipCursorToControl(ImageForeground);
        ImageForeground->setCursor(Qt::CrossCursor);
        // Both corners start at the press point; moves then set BottomRight.
        PendingShape->TopLeft = PendingShape->BottomRight = {x, y};
        RedrawForeground(true, PendingShape.get());
    }
}

void TMixForm::ImageForegroundMouseMove(int x, int y) {
    switch (DragState) {
    case 1:
        PendingShape->BottomRight = {x, y};
        // The hand cursor shows while the pointer is over the start corner's handle.
        ImageForeground->setCursor(PointInHandle(PendingShape->TopLeft, x, y, HandleHalfSize) ? Qt::PointingHandCursor
                                                                                             : Qt::CrossCursor);
        RedrawForeground(true, PendingShape.get());
        break;
    case 2:
        if (ResizedShape == nullptr) break;
        // Handle 3 sets left and bottom, handle 4 right and top. For example, handle 3 dragged to
        // (10, 50) gives TopLeft.X = 10 and BottomRight.Y = 50. The shape may be inverted until
        // Normalize on release.
        switch (DraggedHandle) {
        case 1: ResizedShape->TopLeft = {x, y}; break;
        case 2: ResizedShape->BottomRight = {x, y}; break;
        case 3: ResizedShape->TopLeft.X = x, ResizedShape->BottomRight.Y = y; break;
        case 4: ResizedShape->BottomRight.X = x, ResizedShape->TopLeft.Y = y; break;
        }
        RedrawForeground(true, ResizedShape);
        break;
    case 3:
        // Moves by the step since the last event; LastPoint is updated so that the steps add up to
        // the whole drag.
        Shapes.MoveSelected(PointSub({x, y}, LastPoint));
        LastPoint = {x, y};
        RedrawForeground(true, nullptr, true);
        break;
    default:
        ImageForeground->setCursor(Shapes.SelectedHandleAt(x, y) != 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void TMixForm::ImageForegroundMouseUp(int x, int y) {
    if (DragState == 1 && PendingShape) {
        ReleaseCursorClip();
        ImageForeground->setCursor(Qt::ArrowCursor);
        PendingShape->BottomRight = {x, y};
        // When MixDragAddsShape rejects the corners, PendingShape and the drawing tool stay, and
        // the next press reuses that shape.
        if (MixDragAddsShape(PendingShape->TopLeft, PendingShape->BottomRight)) {
            Shapes.SelectAll(false);
            PendingShape->Normalize();
            Shapes.Add(std::move(PendingShape));
            // After adding, the dialog returns to the selection tool with only the new shape
            // selected.
            ActiveTool = SelectionTool;
            DrawingTag = 1;
            ShowActiveTool(1);
            Shapes.SelectIndex(Shapes.Count() - 1);
        }
        RedrawForeground(false);
    } else if (DragState == 2 || DragState == 3) {
        ReleaseCursorClip();
        ImageForeground->setCursor(Qt::ArrowCursor);
        // Corners dragged past each other are put back in order before the mask is built.
        if (auto* node = static_cast<TBoundingRectangle*>(Shapes.SelectedNode())) node->Normalize();
        if (DragState == 2 && ResizedShape != nullptr) ResizedShape->Normalize();
        ResizedShape = nullptr;
        RedrawForeground(false);
    }
    // Every release, even one that ended no drag, marks the build stale and rebuilds; unchanged
    // inputs reuse the background and the cached masks.
    Invalidate();
    DragState = 0;
    BuildResult();
}

bool TMixForm::ApplyTo(BitmapHandle& work) const {
    // work is only replaced when both the result exists and its conversion succeeds; otherwise it
    // is left as it was.
    if (ResultBitmap.isNull()) return false;
    BitmapHandle result;
    if (L_ConvertFromDDB(nullptr, &result, ResultBitmap) <= 0) return false;
    if (result.BitsPerPixel != 24) L_ColorResBitmap(&result, &result, 24, CRF_BYTEORDERBGR);
    L_ChangeBitmapViewPerspective(&result, &result, 0);
    work = std::move(result);
    return true;
}
