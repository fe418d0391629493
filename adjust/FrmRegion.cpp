/*
 * Runs the red-eye dialog: the user drags an ellipse over the picture, and on release the pixels
 * inside the ellipse's bounds are saved as a patch. L_RemoveRedeyeBitmap then corrects the region
 * with the chosen colour and strength. TRegionPaintBox only forwards painting and mouse events to
 * the form, which holds the working picture and its elliptical region in RegionPicture. Changing
 * strength or colour, or dragging the latest ellipse elsewhere, first writes the saved patch back,
 * so only the latest stroke is redone and earlier strokes stay corrected. A 50 ms timer steps
 * FramePhase to animate the outline, and the command puts the region-free result into WorkBitmap.
 */
#include "FrmRegion.h"

#include <algorithm>
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>

#include "BannerStrip.h"
#include "CommandPatterns.h"
#include "FrmMain.h"
#include "FrmSizeControl.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Colour.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/imaging/qt/RegionFrame.h"
#include "kivo/platform/Platform.h"

using namespace kivo::platform;

namespace {

QColor ToQColor(ColorRef c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Fills the swatch label by style sheet with a black border; used at start and after each colour
// choice.
void SetSwatch(QLabel* swatch, ColorRef colour) {
    swatch->setStyleSheet(QString("background-color: %1; border: 1px solid black;")
                              .arg(ToQColor(colour).name()));
}

QFrame* Panel(QWidget* parent, int x, int y, int w, int h, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(x, y, w, h);
    return panel;
}

}  // namespace

void TRegionPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Form.RegionPaintBoxPaint(painter);
}

// Only the left button starts a stroke; moves are forwarded unfiltered and the form ignores them
// unless a drag is in progress.
void TRegionPaintBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Form.RegionPaintBoxMouseDown(int(event->position().x()), int(event->position().y()));
}

void TRegionPaintBox::mouseMoveEvent(QMouseEvent* event) {
    Form.RegionPaintBoxMouseMove(int(event->position().x()), int(event->position().y()));
}

void TRegionPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Form.RegionPaintBoxMouseUp();
}

TRegionForm::TRegionForm(TMainForm& mainForm) : QDialog(&mainForm), Main(mainForm) {
    setObjectName("RegionForm");
    setWindowTitle(tr("적목제거"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(592, 661);

    QFrame* top = Panel(this, 0, 0, 592, 40, "Panel1");
    auto* strength = new QLabel(tr("강도 :  "), top);
    RedEyeValue = new QSlider(Qt::Horizontal, top);
    RedEyeValue->setObjectName("RedEyeValue");
    RedEyeValue->setProperty("tag", 1);
    RedEyeValue->setRange(0, 255);
    // Slider, edit and up-down all start at 145 and are kept equal by RedEyeValueChange and
    // UpDownValueChanging.
    RedEyeValue->setValue(145);
    edtRedEyeValue = new QLineEdit("145", top);
    edtRedEyeValue->setObjectName("edtRedEyeValue");
    edtRedEyeValue->setReadOnly(true);
    UpDownValue = new TUpDown(top);
    UpDownValue->setObjectName("UpDownValue");
    UpDownValue->Min = 0;
    UpDownValue->Max = 255;
    UpDownValue->SetPosition(145);
    auto* colour = new QLabel(tr("눈색상 :  "), top);
    ColorShape = new QLabel(top);
    ColorShape->setObjectName("ColorShape");
    SetSwatch(ColorShape, RGBColor(128, 128, 128));
    RedEyeComboBox = new QComboBox(top);
    RedEyeComboBox->setObjectName("RedEyeComboBox");
    RedEyeComboBox->addItems({tr("회색"), tr("갈색"), tr("파랑"), tr("녹색"), tr("사용자 정의...")});
    RedEyeComboBox->setCurrentIndex(0);
    RedEyeCheckBox = new QCheckBox(tr("선 보이기"), top);
    RedEyeCheckBox->setObjectName("RedEyeCheckBox");
    RedEyeCheckBox->setChecked(true);
    // The row left to right; a caption longer than its place (another language) takes what it
    // needs from the slider, so the row keeps its length.
    const int strengthWidth = std::max(44, strength->fontMetrics().horizontalAdvance(strength->text()));
    const int colourWidth = std::max(56, colour->fontMetrics().horizontalAdvance(colour->text()));
    const int checkWidth = std::max(90, RedEyeCheckBox->sizeHint().width());
    // The slider gives up exactly what the captions take beyond their minimums. With the strength
    // caption 50 px wide and the others at their minimums, the slider is 150 - 6 = 144 px, so the
    // edit after it still starts at x = 8 + 50 + 144 + 6 = 208.
    const int sliderWidth = 150 - (strengthWidth - 44) - (colourWidth - 56) - (checkWidth - 90);
    int x = 8;
    strength->setGeometry(x, 10, strengthWidth, 20);
    RedEyeValue->setGeometry(x += strengthWidth, 10, sliderWidth, 20);
    edtRedEyeValue->setGeometry(x += sliderWidth + 6, 9, 40, 22);
    UpDownValue->setGeometry(x += 41, 9, 18, 22);
    colour->setGeometry(x += 31, 10, colourWidth, 20);
    ColorShape->setGeometry(x += colourWidth, 10, 24, 20);
    RedEyeComboBox->setGeometry(x += 28, 8, 110, 24);
    RedEyeCheckBox->setGeometry(x += 120, 10, checkWidth, 20);
    auto* apply = new QPushButton(tr("적용"), top);
    apply->setFlat(true);
    apply->hide();

    RedEyeScrollBox = new QScrollArea(this);
    RedEyeScrollBox->setObjectName("RedEyeScrollBox");
    RedEyeScrollBox->setGeometry(3, 42, 585, 449);
    RedEyeScrollBox->setAlignment(Qt::AlignCenter);  // a smaller picture sits in the middle
    RedEyeScrollBox->setCursor(Qt::CrossCursor);
    QPalette white = RedEyeScrollBox->palette();
    white.setColor(QPalette::Window, Qt::white);
    RedEyeScrollBox->setPalette(white);
    RedEyeScrollBox->setBackgroundRole(QPalette::Window);
    RegionPaintBox = new TRegionPaintBox(*this);
    RegionPaintBox->setObjectName("RegionPaintBox");
    RegionPaintBox->setCursor(Qt::CrossCursor);
    // setWidget hands the paint box to the scroll area; its size is fixed per picture in
    // LoadRegionPicture, so larger pictures scroll.
    RedEyeScrollBox->setWidget(RegionPaintBox);

    QFrame* bottom = Panel(this, 0, 493, 592, 66, "BottomPanel");
    auto* advice = new QLabel(
        tr("교정할 부분(빨간 눈)을 마우스로 드래그 하세요.\n대부분의 사진은 강도 130 ~ 160 정도가 "
        "적당합니다."),
        bottom);
    advice->setGeometry(8, 6, 400, 40);
    btnOK = new QPushButton(tr("확  인"), bottom);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnOK->setGeometry(414, 14, 80, 28);
    btnCANCEL = new QPushButton(tr("취  소"), bottom);
    btnCANCEL->setObjectName("btnCANCEL");
    btnCANCEL->setGeometry(500, 14, 80, 28);
    auto* image = new QPushButton(tr("이미지"), bottom);
    image->hide();

    QFrame* back = Panel(this, 0, 561, 592, 100, "PRBackPanel");
    back->setAutoFillBackground(true);
    QPalette black = back->palette();
    black.setColor(QPalette::Window, Qt::black);
    back->setPalette(black);
    RxGIF = new TBannerStrip(back);
    RxGIF->setGeometry(0, 0, 592, 100);

    RegionTimer = new QTimer(this);
    // 50 ms between outline steps; the timer is started when a picture is loaded and stopped in
    // done.
    RegionTimer->setInterval(50);

    connect(RedEyeValue, &QSlider::valueChanged, this, &TRegionForm::RedEyeValueChange);
    connect(UpDownValue, &TUpDown::Clicked, this, &TRegionForm::UpDownValueChanging);
    connect(RedEyeComboBox, &QComboBox::activated, this, &TRegionForm::RedEyeComboBoxChange);
    // Ticking or unticking repaints at once, so the outline appears or vanishes without waiting
    // for a timer step.
    connect(RedEyeCheckBox, &QCheckBox::clicked, RegionPaintBox, [this] { RegionPaintBox->update(); });
    connect(RegionTimer, &QTimer::timeout, this, &TRegionForm::RegionTimerTimer);
    connect(btnOK, &QPushButton::clicked, this, &TRegionForm::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, &TRegionForm::btnCANCELClick);
}

void TRegionForm::LoadRegionPicture(const BitmapHandle& picture) {
    // A second load first releases the picture held so far.
    if (RegionPicture.Allocated()) L_FreeBitmap(&RegionPicture);
    L_CopyBitmap(&RegionPicture, &picture);
    RegionTimer->start();
    RegionRect = TRect{};
    // The mouse handlers do nothing while the picture has no region, so one is set here from the
    // empty RegionRect before any stroke.
    L_SetBitmapRgnEllipse(&RegionPicture, &RegionXForm, &RegionRect, L_RGN_SET);
    // The paint box is exactly picture-sized, because painting and hit tests use picture
    // coordinates one to one.
    RegionPaintBox->setFixedSize(RegionPicture.Width, RegionPicture.Height);
    RegionPaintBox->update();
}

BitmapHandle TRegionForm::ResultPicture() const {
    BitmapHandle result = RegionPicture;
    // The region is dropped from the returned handle; the strokes' corrections are already in the
    // pixels.
    L_FreeBitmapRgn(&result);
    return result;
}

void TRegionForm::UpdateRegionRect() {
    // RegionRect is refreshed from the region's bounds through RegionXForm; the edge tests in the
    // mouse handlers read it.
    L_GetBitmapRgnBounds(&RegionPicture, &RegionXForm, &RegionRect);
}

void TRegionForm::RegionPaintBoxMouseDown(int x, int y) {
    if (!RegionPicture.Allocated() || !L_BitmapHasRgn(&RegionPicture)) return;
    try {
        LastPoint = {x, y};
        Dragging = true;
        UpdateRegionRect();
        // L_IsPtInBitmapRgn takes row then column, hence y before x; L_OffsetBitmapRgn likewise
        // takes rows before columns.
        if (L_IsPtInBitmapRgn(&RegionPicture, y, x)) {
            // The latest ellipse is taken to another place: its correction goes with it, so the
            // picture goes back to before it (the earlier strokes' corrections stay).
            RestoreStrokePatch(RegionPicture);
            const TRect& r = RegionRect;
            const int w = RegionPicture.Width, h = RegionPicture.Height;
            // A region lying on an edge at mouse-down gets a fixed step pointing back inside,
            // which the drag uses on that axis in place of the mouse. Left at -3 with Top at 10
            // gives StepX 1 and StepY 0, so each move shifts it one column right while rows follow
            // the mouse. A top-right corner falls to the Top case, giving StepX 0 and StepY 1.
            if (r.Left <= 0 && r.Top <= 0) StepX = 1, StepY = 1;
            else if (r.Left <= 0) StepX = 1, StepY = 0;
            else if (r.Top <= 0) StepX = 0, StepY = 1;
            else if (r.Right >= w && r.Bottom >= h) StepX = -1, StepY = -1;
            else if (r.Right >= w) StepX = -1, StepY = 1;
            else if (r.Bottom >= h) StepX = 1, StepY = -1;
            else StepX = 0, StepY = 0;
        } else {
            // A new ellipse; the finished strokes stay corrected. The region starts empty, so a
            // click without a drag corrects nothing.
            RegionRect = TRect{x, y, x, y};
            L_SetBitmapRgnEllipse(&RegionPicture, &RegionXForm, &RegionRect, L_RGN_SET);
        }
    } catch (...) {
    }
    RegionPaintBox->update();
}

void TRegionForm::RegionPaintBoxMouseMove(int x, int y) {
    if (!Dragging || !RegionPicture.Allocated() || !L_BitmapHasRgn(&RegionPicture)) return;
    try {
        if (L_IsPtInBitmapRgn(&RegionPicture, y, x)) {
            UpdateRegionRect();
            const TRect& r = RegionRect;
            const int w = RegionPicture.Width, h = RegionPicture.Height;
            // dx and dy are measured from the previous move's point, because LastPoint is reset
            // after every shift.
            const int dx = x - LastPoint.X, dy = y - LastPoint.Y;
            int rows = dy, columns = dx;
            // Along an axis where the region touches an edge it moves by the step chosen at
            // mouse-down instead of following the mouse.
            if (r.Left <= 0 && r.Top <= 0) rows = StepY, columns = StepX;
            else if (r.Left <= 0) rows = dy, columns = StepX;
            else if (r.Top <= 0 && r.Right >= w) rows = StepY, columns = StepX;
            else if (r.Top <= 0) rows = StepY, columns = dx;
            else if (r.Right >= w) rows = dy, columns = StepX;
            else if (r.Bottom >= h) rows = StepY, columns = dx;
            else StepX = StepY = 0;
            // Once the region is clear of every edge the steps drop to 0. A region that reaches an
            // edge later in the same drag then stops along that axis: with Left at 0 and StepX 0,
            // columns is 0 and only rows follow the mouse.
            L_OffsetBitmapRgn(&RegionPicture, rows, columns);
            LastPoint = {x, y};
        } else {
            // A point outside the region redraws the ellipse in the rectangle from LastPoint to
            // the point. LastPoint is not moved here, so during a new stroke it stays the
            // mouse-down corner.
            RegionRect = TRect{LastPoint.X, LastPoint.Y, x, y};
            L_SetBitmapRgnEllipse(&RegionPicture, &RegionXForm, &RegionRect, L_RGN_SET);
        }
    } catch (...) {
    }
    RegionPaintBox->update();
}

void TRegionForm::RegionPaintBoxMouseUp() {
    if (!Dragging) return;
    Dragging = false;
    StepX = StepY = 0;
    try {
        // The patch is taken before the correction, so it holds the uncorrected pixels that
        // RestoreStrokePatch writes back when the stroke is moved or redone. Taken after, a redo
        // would correct pixels that were already corrected.
        SaveStrokePatch();
        L_RemoveRedeyeBitmap(&RegionPicture, EyeColour, RedEyeValue->value(), 100);
    } catch (...) {
    }
    RegionPaintBox->update();
}

void TRegionForm::SaveStrokePatch() {
    if (StrokePatch.Allocated()) L_FreeBitmap(&StrokePatch);
    StrokePatchRect = TRect{};
    // With no region there is nothing to save, and the freed patch makes later restores do
    // nothing.
    if (!RegionPicture.Region) return;
    const BitmapRect& b = RegionPicture.Region->Bounds;
    // The region's bounds are clipped to the picture: bounds of -5, 10, 40, 50 on a 100-pixel-wide
    // picture become 0, 10, 40, 50, a 40 by 40 patch.
    const TRect r{std::max(0, b.Left), std::max(0, b.Top), std::min(RegionPicture.Width, b.Right),
                  std::min(RegionPicture.Height, b.Bottom)};
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    // StrokePatchRect is set only when the copy succeeds; otherwise it stays empty and a restore
    // copies no rows.
    if (L_CopyBitmapRect(&StrokePatch, &RegionPicture, r.Left, r.Top, r.Right - r.Left,
                         r.Bottom - r.Top) == SUCCESS)
        StrokePatchRect = r;
}

void TRegionForm::RestoreStrokePatch(BitmapHandle& picture) const {
    if (!StrokePatch.Allocated() || !picture.Allocated()) return;
    const TRect& r = StrokePatchRect;
    // Bytes per pixel come from the bit depth, 3 at 24 bits: a 40-pixel-wide patch restores 120
    // bytes per row, starting at byte Left * 3 of each picture row. The patch must share the
    // picture's depth and row layout.
    const size_t pixel = size_t(picture.BitsPerPixel / 8);
    const size_t bytes = size_t(r.Right - r.Left) * pixel;
    for (int y = r.Top; y < r.Bottom; ++y)
        std::memcpy(picture.Row(y) + size_t(r.Left) * pixel, StrokePatch.Row(y - r.Top), bytes);
}

BitmapHandle TRegionForm::PictureBeforeLatestStroke() const {
    // Gives the picture as it was before the latest stroke's correction, using the same patch that
    // ReapplyLatestStroke writes back.
    BitmapHandle before = RegionPicture;
    RestoreStrokePatch(before);
    return before;
}

void TRegionForm::ReapplyLatestStroke() {
    try {
        if (StrokePatch.Allocated()) {
            // Writing the patch back first means the new strength or colour works on the latest
            // stroke's uncorrected pixels, not on top of its earlier correction; with no patch
            // nothing is redone.
            RestoreStrokePatch(RegionPicture);
            L_RemoveRedeyeBitmap(&RegionPicture, EyeColour, RedEyeValue->value(), 100);
        }
    } catch (...) {
    }
    RegionPaintBox->update();
}

void TRegionForm::RegionPaintBoxPaint(QPainter& painter) {
    painter.fillRect(RegionPaintBox->rect(), Qt::white);
    if (!RegionPicture.Allocated()) return;
    try {
        const QRect dst(0, 0, RegionPicture.Width, RegionPicture.Height);
        // Drawn one to one at the top-left, matching the picture coordinates that the mouse
        // handlers use.
        L_PaintDC(&painter, &RegionPicture, nullptr, nullptr, &dst, nullptr, SRCCOPY);
        UpdateRegionRect();
        // The outline, shifted by FramePhase, is drawn only while 선 보이기 is ticked and a region
        // exists.
        if (RedEyeCheckBox->isChecked() && L_BitmapHasRgn(&RegionPicture))
            L_FrameBitmapRgn(&painter, &RegionPicture, &RegionXForm, FramePhase);
    } catch (...) {
    }
}

// Every new strength (a drag, a click on the track, the keys, the wheel, the arrows) is shown
// on the latest stroke at once: only its patch is worked again, so this keeps up with a drag.
void TRegionForm::RedEyeValueChange() {
    UpDownValue->SetPosition(RedEyeValue->value());
    edtRedEyeValue->setText(QString::number(RedEyeValue->value()));
    ReapplyLatestStroke();
}

// setValue emits valueChanged only when the value differs; RedEyeValueChange then updates the edit
// and redoes the stroke.
void TRegionForm::UpDownValueChanging() { RedEyeValue->setValue(UpDownValue->Position()); }

void TRegionForm::RedEyeComboBoxChange(int index) {
    // swatch starts as the current colour, so an unknown index leaves the swatch as it was.
    ColorRef swatch = EyeColour;
    switch (index) {
        case 0:  // "회색": the removal takes white, the swatch shows grey
            EyeColour = RGBColor(255, 255, 255);
            swatch = RGBColor(128, 128, 128);
            break;
        case 1: EyeColour = swatch = RGBColor(200, 100, 0); break;
        case 2: EyeColour = swatch = RGBColor(0, 0, 255); break;
        case 3: EyeColour = swatch = RGBColor(0, 255, 0); break;
        case 4:
            // activated fires even when the same item is picked again, so choosing 사용자 정의... again
            // reopens the picker.
            if (const auto chosen = Current().Pickers->Colour(this, ToQColor(EyeColour))) {
                EyeColour = RGBColor(uint8_t(chosen->red()), uint8_t(chosen->green()),
                                     uint8_t(chosen->blue()));
                swatch = EyeColour;
            } else {
                swatch = EyeColour;  // cancelled: the colour stays
            }
            break;
        default: break;
    }
    SetSwatch(ColorShape, swatch);
    // The latest stroke is redone in the new colour; earlier strokes keep the colour they were
    // corrected with.
    ReapplyLatestStroke();
}

void TRegionForm::RegionTimerTimer() {
    if (!RedEyeCheckBox->isChecked()) return;
    // FramePhase cycles 0 to 7, one step per 50 ms tick, and stops while the outline is hidden.
    FramePhase = (FramePhase + 1) % 8;
    RegionPaintBox->update();
}

void TRegionForm::btnOKClick() { accept(); }

void TRegionForm::btnCANCELClick() { reject(); }

void TRegionForm::done(int result) {
    // Stops the outline timer and frees the patch on every way out; RegionPicture is left for
    // ResultPicture.
    RegionTimer->stop();
    if (StrokePatch.Allocated()) L_FreeBitmap(&StrokePatch);
    QDialog::done(result);
}

void actHightClassRedEyeExecute(TMainForm& form) {
    DialogCommandOptions options;
    options.EmptyMessage.clear();  // nothing without a picture, silently
    // Pictures under 24 bits are raised in place to 24-bit BGR, so RestoreStrokePatch's
    // BitsPerPixel / 8 gives a whole 3 bytes per pixel.
    options.Before = [](TMainForm& f) {
        if (f.WorkBitmap.BitsPerPixel < 24)
            L_ColorResBitmap(&f.WorkBitmap, &f.WorkBitmap, 24, CRF_BYTEORDERBGR);
    };
    RunDialogCommand<TRegionForm>(
        form,
        [](TMainForm& f) {
            auto dialog = std::make_unique<TRegionForm>(f);
            dialog->LoadRegionPicture(f.WorkBitmap);
            return dialog;
        },
        [](TMainForm& f, TRegionForm& d) {
            // WorkBitmap takes the corrected picture without its region.
            f.WorkBitmap = d.ResultPicture();
            L_FreeBitmapRgn(&f.WorkBitmap);
        },
        options);
}

void RegisterRedEyeCommands(TMainForm& form) {
    // The int argument is ignored, and form is captured by reference.
    form.RegisterCommand("actHightClassRedEye", [&form](int) { actHightClassRedEyeExecute(form); });
}
