/*
 * Runs the layer dialog. The working picture is written to an exchange BMP file and read back as
 * the base of a layer stack held by TLayerView. The user adds picture and magnifier layers,
 * reorders them, sets their opacity or a pixel-combine function, and drags or resizes the selected
 * frame in a zoomable, scrollable view. The view paints into an off-screen 32-bit buffer on every
 * paint and passes clicks and wheel steps to the form, which owns the selection and the combine
 * mode. OK flattens the stack into Result, which ApplyTo later moves into the work picture. A
 * gradient panel can take the layer panel's place, animate on a timer, and make a painted gradient
 * the new base, with the exchange picture laid over it again.
 */
#include "FrmLayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "BannerStrip.h"
#include "DrawnIcon.h"
#include "StatusTextKo.h"
#include "FrmMain.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

using namespace kivo::platform;

// The system folder joined with LayerTempFileName. When SystemFolderPath is empty this is a bare
// file name, so the constructor checks the folder before using this path.
QString LayerTempPath() { return SystemFolderPath() + LayerTempFileName; }

namespace {

// Translated each time it is called. It is shown when a combine label is clicked while no picture
// layer is selected.
QString NoLayerMessage() { return QCoreApplication::translate("TLayerForm", "우선 레이어를 \"추가\" 또는 \"선택\"해 주세요."); }

// Wraps the buffer's pixels with a stride of Width × 4 bytes. Qt's QImage constructor from a const
// buffer does not copy, so the image must not outlive b. Both callers draw it straight away.
QImage BufferImage(const TBitmap32& b) {
    // The view shows colours only: a pixel a combine function left transparent still shows.
    return QImage(reinterpret_cast<const uchar*>(b.Bits.data()), b.Width, b.Height, b.Width * 4,
                  QImage::Format_RGB32);
}

// The picture of an image button, drawn here: plus, minus, up, down, lens, crop.
QIcon ButtonIcon(int kind) {
    // The kinds 0 to 5 follow the order of the tool buttons in BuildControls: add, delete, up,
    // down, magnifier, crop. Any other value also draws the crop corners.
    return DrawnIcon(QSize(24, 24), [kind](QPainter& p) {
        p.setPen(QPen(QColor(40, 70, 140), 2.5, Qt::SolidLine, Qt::RoundCap));
        switch (kind) {
        case 0: p.drawLine(12, 4, 12, 20); p.drawLine(4, 12, 20, 12); break;
        case 1: p.drawLine(4, 12, 20, 12); break;
        case 2: p.drawLine(12, 20, 12, 5); p.drawLine(6, 11, 12, 5); p.drawLine(18, 11, 12, 5); break;
        case 3: p.drawLine(12, 4, 12, 19); p.drawLine(6, 13, 12, 19); p.drawLine(18, 13, 12, 19); break;
        case 4: p.drawEllipse(QPointF(10, 10), 6, 6); p.drawLine(15, 15, 21, 21); break;
        default: p.drawLine(7, 2, 7, 17); p.drawLine(2, 7, 17, 7); p.drawLine(17, 7, 17, 22); p.drawLine(7, 17, 22, 17); break;
        }
    });
}

QLabel* Label(const QString& text, QWidget* parent, const QRect& at) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    return label;
}

// The button's background shows the colour, and its tooltip gives the colour's #rrggbb name.
void ShowSwatch(QPushButton* button, const QColor& colour) {
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #808080; }").arg(colour.name()));
    button->setToolTip(colour.name());
}

// The gradient preview: paints the form's gradient settings at its own size.
class TGradientPreview final : public QWidget {
public:
    // Settings is held by reference, so each paint reads the form's current GradientSettings.
    // Callers only need to call update() after changing them.
    TGradientPreview(const TGradientSettings& settings, QWidget* parent) : QWidget(parent), Settings(settings) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // The picture is resized only when the widget's size changes, and the gradient is painted
        // again on every paint.
        if (Picture.Width != width() || Picture.Height != height()) Picture.SetSize(width(), height());
        PaintGradient(Picture, Settings);
        QPainter(this).drawImage(0, 0, BufferImage(Picture));
    }

private:
    const TGradientSettings& Settings;
    TBitmap32 Picture;
};

}  // namespace

// ---- the view --------------------------------------------------------------------------

TLayerView::TLayerView(TLayerForm& form, QWidget* parent) : QAbstractScrollArea(parent), Form(form) {
    setObjectName("LayerView");
    viewport()->setMouseTracking(true);
    // Always there, so the viewport keeps its size whatever the zoom.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setStyleSheet(QStringLiteral("QAbstractScrollArea { background: white; }"));
}

// Worked out again on every call from the base size, the viewport size, ViewScale and the scroll
// offsets, so it always matches the current state.
TViewMapping TLayerView::Mapping() const {
    return ViewMapping(Layers.Base.Width, Layers.Base.Height, viewport()->width(), viewport()->height(),
                       ViewScale, ScrollX, ScrollY);
}

// The base-picture point under the middle of the viewport. New layers are placed there, and
// zooming keeps it fixed.
void TLayerView::ViewportCentre(double* x, double* y) const {
    ViewToBase(Mapping(), viewport()->width() / 2.0, viewport()->height() / 2.0, x, y);
}

// Clamps the scroll offsets to the range 0 to (scaled size − viewport). For example, a base 1000
// wide at scale 0.5 spans 500 pixels; in a 457-pixel viewport the offset runs from 0 to 43. A
// picture smaller than the viewport gets 0. The scroll bars are updated with their signals
// blocked, so scrollContentsBy does not overwrite the fractional ScrollX with the bar's integer
// value.
void TLayerView::UpdateScrollRange() {
    const double w = Layers.Base.Width * ViewScale, h = Layers.Base.Height * ViewScale;
    ScrollX = std::clamp(ScrollX, 0.0, std::max(0.0, w - viewport()->width()));
    ScrollY = std::clamp(ScrollY, 0.0, std::max(0.0, h - viewport()->height()));
    const QSignalBlocker blockH(horizontalScrollBar()), blockV(verticalScrollBar());
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(w)) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setValue(int(std::lround(ScrollX)));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(h)) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setValue(int(std::lround(ScrollY)));
}

// Scrolls so that base point (x, y) sits at the viewport's middle. For example, x = 500 at scale 2
// in a 457-wide viewport gives ScrollX = 1000 − 228.5 = 771.5 before clamping.
void TLayerView::CentreOn(double x, double y) {
    ScrollX = x * ViewScale - viewport()->width() / 2.0;
    ScrollY = y * ViewScale - viewport()->height() / 2.0;
    UpdateScrollRange();
    viewport()->update();
}

// The base point at the viewport centre is read before the scale changes and centred again after,
// so zooming happens about the middle of the view.
void TLayerView::SetScale(double scale) {
    double x = 0, y = 0;
    ViewportCentre(&x, &y);
    ViewScale = scale;
    CentreOn(x, y);
}

// Maps the layer's base-coordinate rectangle to viewport pixels using the mapping's scale and
// offsets.
TFloatRect TLayerView::FrameRect(const TLayer& layer) const {
    const TViewMapping m = Mapping();
    const TFloatRect& r = layer.Location;
    return {r.Left * m.Scale + m.OffsetX, r.Top * m.Scale + m.OffsetY, r.Right * m.Scale + m.OffsetX,
            r.Bottom * m.Scale + m.OffsetY};
}

// The buffer is reallocated only when the viewport's size changes. The checkerboard is painted
// first, so areas the layers leave uncovered show it.
void TLayerView::RenderBuffer() {
    const int w = viewport()->width(), h = viewport()->height();
    if (ViewBuffer.Width != w || ViewBuffer.Height != h) ViewBuffer.SetSize(w, h);
    PaintCheckerboard(ViewBuffer);
    Layers.Paint(ViewBuffer, Mapping());
}

void TLayerView::Changed() { viewport()->update(); }

void TLayerView::paintEvent(QPaintEvent*) {
    RenderBuffer();
    QPainter painter(viewport());
    painter.drawImage(0, 0, BufferImage(ViewBuffer));
    // With no selected layer, only the layers are shown.
    if (!Form.SelectedLayer) return;
    // The selection frame: a dashed outline with its eight handles.
    const TFloatRect r = FrameRect(*Form.SelectedLayer);
    const QRectF frame(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom));
    painter.setPen(QPen(Qt::white, 1));
    // The rectangle is pulled in by one pixel so its right and bottom edges fall inside the frame.
    // A solid white line under a dashed black one keeps the outline visible on any colour.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // Eight handles: the nine points made by the corners and edge midpoints, minus the centre.
    // Each handle is a square 2 × FrameHandleSize wide, centred on its point.
    const double s = FrameHandleSize;
    for (double x : {r.Left, (r.Left + r.Right) / 2, r.Right})
        for (double y : {r.Top, (r.Top + r.Bottom) / 2, r.Bottom})
            if (x != (r.Left + r.Right) / 2 || y != (r.Top + r.Bottom) / 2)
                painter.drawRect(QRectF(x - s, y - s, 2 * s, 2 * s));
}

// A press on a handle of the selected frame starts a resize. Any other press selects the layer
// under the pointer, or none, and a layer selected this way is then dragged as a move. The start
// location and pointer position are kept, so each move is measured from the press and errors do
// not pile up.
void TLayerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = event->position();
    DragHandle = FrameHandle::None;
    if (Form.SelectedLayer) DragHandle = HitTestFrame(FrameRect(*Form.SelectedLayer), p.x(), p.y());
    if (DragHandle == FrameHandle::None) {
        Form.LayerViewMouseDown(p.x(), p.y());
        if (Form.SelectedLayer) DragHandle = FrameHandle::Move;
    }
    if (Form.SelectedLayer && DragHandle != FrameHandle::None) {
        DragStart = Form.SelectedLayer->Location;
        DragOrigin = p;
    }
}

void TLayerView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (!Form.SelectedLayer) {
        viewport()->unsetCursor();
        return;
    }
    // While not dragging, the cursor follows the handle under the pointer. The table is indexed by
    // the FrameHandle value, so its order must match that enum.
    if (DragHandle == FrameHandle::None || !(event->buttons() & Qt::LeftButton)) {
        static const Qt::CursorShape cursors[] = {Qt::ArrowCursor, Qt::SizeAllCursor, Qt::SizeHorCursor,
                                                  Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeVerCursor,
                                                  Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
        viewport()->setCursor(cursors[int(HitTestFrame(FrameRect(*Form.SelectedLayer), p.x(), p.y()))]);
        return;
    }
    // The pointer's travel is turned into base pixels. For example, 40 view pixels at scale 2
    // become 20. Holding Ctrl is passed to ResizeAboutCentre.
    const double dx = (p.x() - DragOrigin.x()) / ViewScale, dy = (p.y() - DragOrigin.y()) / ViewScale;
    const TFloatRect proposed = DragFrame(DragStart, DragHandle, dx, dy);
    Form.SelectedLayer->Location =
        ResizeAboutCentre(DragStart, proposed, DragHandle, event->modifiers() & Qt::ControlModifier);
    viewport()->update();
}

void TLayerView::mouseReleaseEvent(QMouseEvent*) { DragHandle = FrameHandle::None; }

// Only the vertical wheel direction counts. The event is accepted even when the delta is zero, so
// the scroll area never scrolls on the wheel.
void TLayerView::wheelEvent(QWheelEvent* event) {
    if (event->angleDelta().y() < 0) Form.LayerViewMouseWheelDown();
    else if (event->angleDelta().y() > 0) Form.LayerViewMouseWheelUp();
    event->accept();
}

// The scroll ranges depend on the viewport's size, so they are redone after every resize.
void TLayerView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

// Instead of moving the contents, the offsets are taken from the bars, and the next paint renders
// from them.
void TLayerView::scrollContentsBy(int, int) {
    // The user moved a scroll bar.
    ScrollX = horizontalScrollBar()->value();
    ScrollY = verticalScrollBar()->value();
    viewport()->update();
}

// ---- combine labels -------------------------------------------------------------------

TCombineLabel::TCombineLabel(const QString& caption, int tag, QWidget* parent) : QLabel(caption, parent), Tag(tag) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: black;"));
}

void TCombineLabel::enterEvent(QEnterEvent*) { setStyleSheet(QStringLiteral("color: #ff0000;")); }
void TCombineLabel::leaveEvent(QEvent*) { setStyleSheet(QStringLiteral("color: black;")); }
// Only a left-button release calls OnClick, and only if it has been set. The label's Tag is passed
// on.
void TCombineLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnClick) OnClick(Tag);
}

// ---- the dialog ---------------------------------------------------------------------

TLayerForm::TTemporaryFile::~TTemporaryFile() {
    // Removes the file when it goes out of scope, if a path was set and the file exists.
    if (!Path.isEmpty() && QFile::exists(Path)) QFile::remove(Path);
}

// A tool window that stays on top, with a fixed size that matches the panel geometry below.
TLayerForm::TLayerForm(QWidget* owner, const BitmapHandle& work)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("LayerForm");
    setWindowTitle(tr("레이어 기능"));
    setFixedSize(605, 577);
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(12);
    setFont(font);
    BuildControls();

    // The view starts empty at scale 1 with a white base of the picture's size; the picture
    // goes out through the exchange file and comes back as the base.
    LayerView->Layers.Base.SetSize(work.Width, work.Height, 0xFFFFFFFF);
    // Without the system folder there is nowhere for the picture to go (and a bare file name
    // would land in whatever the current folder is); a picture that does not come back would
    // leave a white base that OK would hand over as the result. Either way the dialog does not
    // open, and the command ends without a change, saying why.
    const auto fail = [](const QString& reason) {
        // The message is converted to std::string for the exception, so the dialog is never built.
        throw std::runtime_error(
            (tr("레이어 기능을 열 수 없습니다.\r\n\r\n원인 : ") + reason).toStdString());
    };
    if (SystemFolderPath().isEmpty())
        fail(tr("임시 파일을 둘 시스템 폴더를 만들 수 없습니다."));
    ExchangeFile.Path = LayerTempPath();
    if (QFile::exists(ExchangeFile.Path)) QFile::remove(ExchangeFile.Path);
    // Written at the picture's own bit depth, so the base read back holds the same pixels.
    const int written =
        L_SaveBitmap(FileSystemPath(ExchangeFile.Path), &work, FILE_BMP, work.BitsPerPixel, 2,
                     SAVE_OWNER_ONLY | SAVE_AS_STORED);
    if (written != SUCCESS)
        fail(ExchangeFile.Path + " : " + QString::fromUtf8(StatusTextKo(written)));
    if (const int read = LoadBasePicture(ExchangeFile.Path); read != SUCCESS)
        fail(tr("이미지를 다시 읽을 수 없습니다. (") + ExchangeFile.Path + " : " +
             QString::fromUtf8(StatusTextKo(read)) + ")");
    // The dialog starts in opacity mode: this sets CombineMode and enables the matching controls.
    btnSelectFuncClick(1);
}

TLayerForm::~TLayerForm() {
    // The gradient animation is stopped before the form goes away.
    GradientTimer->stop();
    SelectedLayer = nullptr;
}

void TLayerForm::BuildControls() {
    LayerBackPanel = new QWidget(this);
    LayerBackPanel->setGeometry(0, 0, 605, 474);

    const QString hints[] = {tr("레이어 추가"), tr("레이어 삭제"), tr("위로"), tr("아래로"), tr("돋보기"), tr("자르기")};
    // The index picks each button's icon, hint and name together, so these arrays must stay in
    // ButtonIcon's order. The buttons are laid out 40 pixels apart.
    QToolButton** buttons[] = {&btnAddLayer, &btnDeleteLayer, &btnOneUpLayer, &btnOneDownLayer, &btnMagnifier, &ImgIncludeCancel};
    const char* names[] = {"btnAddLayer", "btnDeleteLayer", "btnOneUpLayer", "btnOneDownLayer", "btnMagnifier", "ImgIncludeCancel"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(LayerBackPanel);
        b->setObjectName(names[i]);
        b->setIcon(ButtonIcon(i));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(hints[i]);
        b->setGeometry(10 + i * 40, 8, 34, 34);
        *buttons[i] = b;
    }
    connect(btnAddLayer, &QToolButton::clicked, this, [this] { btnAddLayerClick(); });
    connect(btnDeleteLayer, &QToolButton::clicked, this, [this] { btnDeleteLayerClick(); });
    // btnOneDownLayerClick handles both directions: tag 2 moves the layer up, tag 1 moves it down.
    connect(btnOneUpLayer, &QToolButton::clicked, this, [this] { btnOneDownLayerClick(2); });
    connect(btnOneDownLayer, &QToolButton::clicked, this, [this] { btnOneDownLayerClick(1); });
    connect(btnMagnifier, &QToolButton::clicked, this, [this] { btnMagnifierClick(); });
    connect(ImgIncludeCancel, &QToolButton::clicked, this, [this] { ImgIncludeCancelClick(); });

    // The viewport is 457 x 321; the frame and the scroll bars go around it.
    LayerView = new TLayerView(*this, LayerBackPanel);
    const int bar = LayerView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, LayerView);
    const int frame = 2 * LayerView->frameWidth();
    // The outer size adds the frame on both sides and one scroll-bar thickness to the wanted 457 ×
    // 321 viewport, because both bars are always shown.
    LayerView->setGeometry(8, 48, 457 + frame + bar, 321 + frame + bar);
    // Lay the viewport out now, not at the first show: the base is placed before that.
    QResizeEvent resize(LayerView->size(), LayerView->size());
    // Sending the resize event now lets UpdateScrollRange see the real viewport size before
    // LoadBasePicture centres the base.
    QCoreApplication::sendEvent(LayerView, &resize);

    const int x = 492, w = 105;
    lblSelectFuncs = Label(tr("☞ 작업 선택 ...  "), LayerBackPanel, {x, 48, w, 18});
    btnGradient = new QPushButton(QStringLiteral("Gradation"), LayerBackPanel);
    btnGradient->setGeometry(x, 70, w, 28);
    connect(btnGradient, &QPushButton::clicked, this, [this] { btnGradientClick(); });
    btnFuncBlend = new QPushButton(tr("투명도 조절"), LayerBackPanel);
    btnFuncBlend->setGeometry(x, 104, w, 28);
    connect(btnFuncBlend, &QPushButton::clicked, this, [this] { btnSelectFuncClick(1); });
    btnFuncETC = new QPushButton(tr("픽 셀  합 성 "), LayerBackPanel);
    btnFuncETC->setGeometry(x, 136, w, 28);
    connect(btnFuncETC, &QPushButton::clicked, this, [this] { btnSelectFuncClick(2); });

    ETCBackPanel = new QGroupBox(tr("픽 셀 합 성"), LayerBackPanel);
    ETCBackPanel->setGeometry(x, 172, w, 196);
    const QString captions[] = {tr("원 본 으 로 "), tr("더   하   기 "), tr("빼         기  "), tr("조         정  "),
                              tr("최         소  "), tr("최         대  "), tr("무 늬 모 양")};
    for (int i = 0; i < 7; ++i) {
        // Tags run from 1 to 7, and each is passed to lblChangePixelClick when its label is
        // clicked.
        CombineLabels[i] = new TCombineLabel(captions[i], i + 1, ETCBackPanel);
        CombineLabels[i]->setGeometry(14, 24 + i * 24, w - 20, 20);
        CombineLabels[i]->OnClick = [this](int tag) { lblChangePixelClick(tag); };
    }

    Label1 = Label(tr("투명도 조절 "), LayerBackPanel, {10, 384, 100, 20});
    LayerOpacity = new QSlider(Qt::Horizontal, LayerBackPanel);
    LayerOpacity->setObjectName("LayerOpacity");
    LayerOpacity->setGeometry(110, 384, 240, 22);
    // The slider's range matches a layer's MasterAlpha, which it sets directly.
    LayerOpacity->setRange(0, 255);
    LayerOpacity->setValue(255);
    connect(LayerOpacity, &QSlider::valueChanged, this, [this](int v) { LayerOpacityChange(v); });
    Label2 = Label(tr("화면 크기 조절 "), LayerBackPanel, {10, 418, 100, 20});
    ScaleCombo = new QComboBox(LayerBackPanel);
    ScaleCombo->setObjectName("ScaleCombo");
    ScaleCombo->setEditable(true);
    // The combo is editable, but typed text is never added as an item. Every edit goes through
    // ScaleComboChange, which parses and rewrites it.
    ScaleCombo->setInsertPolicy(QComboBox::NoInsert);
    ScaleCombo->setGeometry(110, 414, 120, 26);
    ScaleCombo->addItems({"    25%", "    50%", "    75%", "  100%", "  200%", "  300%", "  400%", "  800%", "1600%"});
    ScaleCombo->setCurrentText(QStringLiteral("100%"));
    connect(ScaleCombo, &QComboBox::editTextChanged, this, [this] { ScaleComboChange(); });

    btnOK = new QPushButton(tr("확  인"), LayerBackPanel);
    btnOK->setGeometry(x, 384, w, 30);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    btnCANCEL = new QPushButton(tr("취  소"), LayerBackPanel);
    btnCANCEL->setGeometry(x, 420, w, 30);
    connect(btnCANCEL, &QPushButton::clicked, this, [this] { btnCANCELClick(); });

    BuildGradientPanel();

    PRBackPanel = new QGroupBox(this);
    PRBackPanel->setObjectName("PRBackPanel");
    PRBackPanel->setGeometry(0, 477, 605, 100);
    RxGIF = new TBannerStrip(PRBackPanel);
    RxGIF->setGeometry(2, 2, 601, 96);
}

void TLayerForm::BuildGradientPanel() {
    GradientPanel = new QWidget(this);
    GradientPanel->setObjectName("GradientPanel");
    // Hidden until btnGradientClick, which centres it horizontally over the dialog.
    GradientPanel->setGeometry(72, 0, 461, 474);
    GradientPanel->hide();
    Label(tr("Gradation 미리보기   "), GradientPanel, {10, 8, 200, 18});
    auto* back = new QWidget(GradientPanel);  // GradientBackPanel
    back->setGeometry(68, 30, 324, 244);
    back->setStyleSheet(QStringLiteral("background: #808080;"));
    Gradient = new TGradientPreview(GradientSettings, back);
    Gradient->setGeometry(2, 2, 320, 240);
    AnimRotation = new QCheckBox(QStringLiteral("Animation"), GradientPanel);
    AnimRotation->setGeometry(68, 280, 110, 22);
    AnimRotation->setChecked(true);
    auto* start = Label(tr("시작 "), GradientPanel, {190, 280, 50, 22});
    start->setStyleSheet(QStringLiteral("color: green;"));
    auto* stop = Label(tr("정지 "), GradientPanel, {240, 280, 50, 22});
    stop->setStyleSheet(QStringLiteral("color: red;"));
    Label(tr("Gradation 크기  "), GradientPanel, {10, 310, 130, 20});
    // The same order as the sizes table in btnGradientOKClick. The middle entry, 640 × 480, starts
    // checked.
    const char* sizes[] = {"320 X 240", "640 X 480", "1024 X 768"};
    for (int i = 0; i < 3; ++i) {
        GradientSizes[i] = new QRadioButton(QString::fromUtf8(sizes[i]), GradientPanel);
        GradientSizes[i]->setGeometry(140 + i * 105, 310, 105, 20);
    }
    GradientSizes[1]->setChecked(true);
    Label(tr("Gradation 모양 선택 ->   "), GradientPanel, {10, 342, 170, 20});
    GradientStyles = new QComboBox(GradientPanel);
    GradientStyles->setGeometry(190, 338, 200, 26);
    // Items are added in GradientStyleNames order, so a combo index equals GradientSettings.Style.
    for (const char* name : GradientStyleNames) GradientStyles->addItem(tr(name));
    GradientStyles->setCurrentIndex(GradientSettings.Style);
    // activated fires only on the user's choice, so setting the index in code does not call
    // GradientStylesChange.
    connect(GradientStyles, &QComboBox::activated, this, [this](int i) { GradientStylesChange(i); });
    Label(tr("시작점 ->   "), GradientPanel, {10, 374, 170, 20});
    BeginColor = new QPushButton(GradientPanel);
    BeginColor->setGeometry(190, 370, 120, 26);
    ShowSwatch(BeginColor, BeginColour);
    connect(BeginColor, &QPushButton::clicked, this, [this] {
        // Closing the colour picker without a choice leaves the colour unchanged.
        if (auto c = Current().Pickers->Colour(this, BeginColour)) BeginColorChange(*c);
    });
    Label(tr("끝  점 ->   "), GradientPanel, {10, 406, 170, 20});
    EndColor = new QPushButton(GradientPanel);
    EndColor->setGeometry(190, 402, 120, 26);
    ShowSwatch(EndColor, EndColour);
    connect(EndColor, &QPushButton::clicked, this, [this] {
        if (auto c = Current().Pickers->Colour(this, EndColour)) EndColorChange(*c);
    });
    btnGradientOK = new QPushButton(tr("확  인"), GradientPanel);
    btnGradientOK->setGeometry(230, 440, 100, 28);
    connect(btnGradientOK, &QPushButton::clicked, this, [this] { btnGradientOKClick(); });
    btnGradientCANCEL = new QPushButton(tr("취  소"), GradientPanel);
    btnGradientCANCEL->setGeometry(340, 440, 100, 28);
    connect(btnGradientCANCEL, &QPushButton::clicked, this, [this] { btnGradientCANCELClick(); });
    GradientTimer = new QTimer(this);
    // Each tick advances the animation by one step, about twenty times a second.
    GradientTimer->setInterval(50);
    connect(GradientTimer, &QTimer::timeout, this, [this] { GradientTimerTimer(); });
}

// Only picture layers count. A selected magnifier gives null, so opacity, crop and combine changes
// ignore it.
TLayer* TLayerForm::SelectedPicture() const {
    return SelectedLayer && SelectedLayer->Kind == LayerKind::Picture ? SelectedLayer : nullptr;
}

// Clears the selection and every layer, then resets the scale to 1 before loading. If the load
// fails, the previous base stays and the failing status is returned.
int TLayerForm::LoadBasePicture(const QString& path) {
    SelectLayer(nullptr);
    LayerView->Layers.Clear();
    LayerView->SetScale(1);
    TBitmap32 base;
    const int status = LoadBitmap32(FileSystemPath(path), base);
    if (status == SUCCESS) LayerView->Layers.Base = std::move(base);
    // Enabled only when there is a base. ShowCombineMode may change this again.
    LayerOpacity->setEnabled(!LayerView->Layers.Base.Empty());
    LayerView->CentreOn(LayerView->Layers.Base.Width / 2.0, LayerView->Layers.Base.Height / 2.0);
    ScaleCombo->setEditText(QStringLiteral("50"));
    ScaleComboChange();
    // Centred again after the scale text is applied, because the first centring was clamped to
    // scale 1's scroll range.
    LayerView->CentreOn(LayerView->Layers.Base.Width / 2.0, LayerView->Layers.Base.Height / 2.0);
    return status;
}

void TLayerForm::SelectLayer(TLayer* layer) {
    // Selecting the already selected layer does nothing.
    if (layer == SelectedLayer) return;
    SelectedLayer = layer;
    LayerView->Changed();
    if (TLayer* picture = SelectedPicture()) {
        // Blocked, so showing the layer's alpha does not run LayerOpacityChange. That handler
        // would switch the layer to Blend.
        const QSignalBlocker block(LayerOpacity);
        LayerOpacity->setValue(picture->MasterAlpha);
    }
}

void TLayerForm::LayerViewMouseDown(double viewX, double viewY) {
    double x = 0, y = 0;
    ViewToBase(LayerView->Mapping(), viewX, viewY, &x, &y);
    // HitTest gives null when no layer is under the point, which clears the selection.
    SelectLayer(LayerView->Layers.HitTest(x, y));
}

void TLayerForm::LayerViewMouseWheelDown() { ZoomTo(WheelDownScale(LayerView->Scale())); }

void TLayerForm::LayerViewMouseWheelUp() { ZoomTo(WheelUpScale(LayerView->Scale())); }

void TLayerForm::ZoomTo(double scale) {
    LayerView->SetScale(scale);
    // Blocked, so writing the text does not re-enter ScaleComboChange.
    const QSignalBlocker block(ScaleCombo);
    ScaleCombo->setEditText(QString::fromStdString(ScaleText(LayerView->Scale())));
}

void TLayerForm::ScaleComboChange() {
    // The parse yields the new scale, a normalised text and a caret position. When it yields
    // nothing, the typed text and the scale are both left as they are.
    const auto edit = ParseScaleText(ScaleCombo->currentText().toStdString(), LayerView->Scale());
    if (!edit) return;
    if (edit->Scale != LayerView->Scale()) LayerView->SetScale(edit->Scale);
    const QSignalBlocker block(ScaleCombo);
    ScaleCombo->setEditText(QString::fromStdString(edit->Text));
    ScaleCombo->lineEdit()->setCursorPosition(edit->Caret);
}

void TLayerForm::LayerOpacityChange(int value) {
    if (TLayer* picture = SelectedPicture()) {
        // Moving the slider always puts the layer in Blend mode, even if it was using a custom
        // combine.
        picture->DrawMode = LayerDrawMode::Blend;
        picture->MasterAlpha = value;
        LayerView->Changed();
    }
}

// On a load failure, shows the path and the status text and returns null. Otherwise the picture is
// centred on the viewport's middle, drawn in the mode matching CombineMode, and selected.
// keepOpaque skips AddedMasterAlpha.
TLayer* TLayerForm::AddPictureLayer(const QString& path, bool keepOpaque) {
    TBitmap32 picture;
    const int status = LoadBitmap32(FileSystemPath(path), picture);
    if (status != SUCCESS) {
        Current().Messages->Show(this, path + "\n" + QString::fromUtf8(StatusTextKo(status)), MessageCaption,
                                 Icon::Error, Buttons::Ok);
        return nullptr;
    }
    double x = 0, y = 0;
    LayerView->ViewportCentre(&x, &y);
    const int w = picture.Width, h = picture.Height;
    TLayer* layer = LayerView->Layers.AddPicture(std::move(picture), LayerLocationAt(x, y, w, h));
    layer->DrawMode = CombineMode == CombineModes::PixelCombine ? LayerDrawMode::Custom : LayerDrawMode::Blend;
    if (!keepOpaque) layer->MasterAlpha = AddedMasterAlpha(layer->MasterAlpha);
    SelectLayer(layer);
    LayerView->Changed();
    return layer;
}

void TLayerForm::btnAddLayerClick() {
    FileRequest request;
    request.Filter = QStringLiteral(
        "Images|*.jpg;*.jpeg;*.bmp;*.png;*.gif;*.tif;*.tiff;*.webp;*.pcx;*.tga|All files|*.*|");
    const FileAnswer answer = Current().Pickers->OpenFile(this, request);
    // A cancelled dialog or an empty file name adds nothing.
    if (!answer.Accepted || answer.FileName.isEmpty()) return;
    AddPictureLayer(answer.FileName);
}

void TLayerForm::btnDeleteLayerClick() {
    if (!SelectedLayer) return;
    TLayer* layer = SelectedLayer;
    // The selection is cleared before Remove, so the form never keeps a pointer to a removed
    // layer.
    SelectLayer(nullptr);
    LayerView->Layers.Remove(layer);
    LayerView->Changed();
}

void TLayerForm::btnOneDownLayerClick(int tag) {
    if (!SelectedLayer) return;
    // Any tag other than 1 or 2 only triggers a repaint.
    if (tag == 1) LayerView->Layers.MoveDown(SelectedLayer);
    else if (tag == 2) LayerView->Layers.MoveUp(SelectedLayer);
    LayerView->Changed();
}

void TLayerForm::btnMagnifierClick() {
    double x = 0, y = 0;
    LayerView->ViewportCentre(&x, &y);
    // The magnifier is placed at the viewport's middle and selected, so it can be dragged right
    // away.
    SelectLayer(LayerView->Layers.AddMagnifier(MagnifierLocationAt(x, y)));
    LayerView->Changed();
}

void TLayerForm::ImgIncludeCancelClick() {
    if (TLayer* picture = SelectedPicture()) {
        // Toggles cropping on the selected picture layer. Other layer kinds are left alone.
        picture->Cropped = !picture->Cropped;
        LayerView->Changed();
    }
}

void TLayerForm::ShowCombineMode() {
    // The button for the current mode is disabled and the other enabled. The slider works only in
    // opacity mode, and the combine panel shows only in pixel-combine mode.
    const bool opacity = CombineMode == CombineModes::Opacity;
    btnFuncBlend->setEnabled(!opacity);
    btnFuncETC->setEnabled(opacity);
    LayerOpacity->setEnabled(opacity);
    ETCBackPanel->setVisible(!opacity);
}

void TLayerForm::btnSelectFuncClick(int tag) {
    // Tag 2 selects pixel combining; any other tag selects opacity. The selected picture switches
    // its draw mode to match.
    CombineMode = tag == 2 ? CombineModes::PixelCombine : CombineModes::Opacity;
    if (TLayer* picture = SelectedPicture()) {
        picture->DrawMode = tag == 2 ? LayerDrawMode::Custom : LayerDrawMode::Blend;
        LayerView->Changed();
    }
    ShowCombineMode();
}

void TLayerForm::lblChangePixelClick(int tag) {
    TLayer* picture = SelectedPicture();
    if (!picture) {
        Current().Messages->Show(this, NoLayerMessage(), MessageCaption, Icon::Information, Buttons::Ok);
        return;
    }
    picture->DrawMode = LayerDrawMode::Custom;
    // The tag is clamped to 1 to 7 before being turned into a combine function. For example, 9
    // becomes 7.
    picture->Combine = CombineFunction(std::clamp(tag, 1, 7));
    LayerView->Changed();
}

void TLayerForm::btnOKClick() {
    // The result is the flattened picture held here; the exchange file only follows it, so a
    // write that fails (a full disk) is told but cannot bring back the picture it held before.
    const auto tell = [this](const QString& text) {
        Current().Messages->Show(this, text, MessageCaption, Icon::Warning, Buttons::Ok);
    };
    // Stays ERROR_INTERNAL when anything other than bad_alloc is thrown while flattening.
    int status = ERROR_INTERNAL;
    try {
        // The selection is cleared first, so no frame refers to layers that flattening merges
        // away.
        SelectLayer(nullptr);
        LayerView->Layers.FlattenIntoBase();
        status = Bitmap32ToHandle(LayerView->Layers.Base, Result);
    } catch (const std::bad_alloc&) {
        status = ERROR_NO_MEMORY;
    } catch (...) {
    }
    if (status != SUCCESS) {
        // A partly built Result is freed, so ApplyTo finds nothing and leaves the work picture as
        // it was.
        if (Result.Allocated()) L_FreeBitmap(&Result);
        tell(tr("레이어를 합칠 수 없습니다.\r\n\r\n원인 : ") +
             QString::fromUtf8(StatusTextKo(status)));
    } else if (const int written =
                   L_SaveBitmap(FileSystemPath(ExchangeFile.Path), &Result, FILE_BMP, 24, 2,
                                SAVE_OWNER_ONLY);
               written != SUCCESS) {
        tell(tr("레이어 결과를 임시 파일에 쓸 수 없습니다. 결과는 그대로 적용합니다."
                            "\r\n\r\n화일이름 : ") +
             ExchangeFile.Path + tr("\r\n원인 : ") + QString::fromUtf8(StatusTextKo(written)));
    }
    // The dialog is accepted even when flattening failed. In that case ApplyTo changes nothing.
    accept();
}

void TLayerForm::btnCANCELClick() { reject(); }

void TLayerForm::btnGradientClick() {
    // Centres the 461-wide panel in the 605-wide dialog: (605 − 461) / 2 = 72.
    GradientPanel->move((width() - GradientPanel->width()) / 2, 0);
    LayerBackPanel->hide();
    GradientPanel->show();
    GradientTimer->start();
}

void TLayerForm::GradientTimerTimer() {
    // Rotation advances only while Animation is checked, but the preview repaints on every tick.
    if (AnimRotation->isChecked()) StepGradientRotation(GradientSettings.Rotation, GradientDirection);
    Gradient->update();
}

void TLayerForm::GradientStylesChange(int index) {
    // Out-of-range indices are clamped, and the combo is corrected with its signals blocked.
    // Changing the style resets Shift and Rotation and takes the begin colour.
    GradientSettings.Style = std::clamp(index, 0, GradientStyleCount - 1);
    if (GradientStyles->currentIndex() != GradientSettings.Style) {
        const QSignalBlocker block(GradientStyles);
        GradientStyles->setCurrentIndex(GradientSettings.Style);
    }
    GradientSettings.Shift = 0;
    GradientSettings.Rotation = 0;
    GradientSettings.BeginColour = BeginColour.rgb() & 0xFFFFFF;
    Gradient->update();
}

void TLayerForm::BeginColorChange(const QColor& colour) {
    BeginColour = colour;
    ShowSwatch(BeginColor, colour);
    TakeGradientColours();
}

void TLayerForm::EndColorChange(const QColor& colour) {
    EndColour = colour;
    ShowSwatch(EndColor, colour);
    TakeGradientColours();
}

void TLayerForm::TakeGradientColours() {
    // While the panel is hidden, only the colours and swatches change. The settings take them the
    // next time this runs with the panel shown.
    if (!GradientPanel->isVisible()) return;
    // The mask keeps red, green and blue and drops the alpha byte.
    GradientSettings.BeginColour = BeginColour.rgb() & 0xFFFFFF;
    GradientSettings.EndColour = EndColour.rgb() & 0xFFFFFF;
    Gradient->update();
}

void TLayerForm::btnGradientOKClick() {
    // The gradient is painted again at the chosen size (rather than the preview enlarged), with
    // the preview's style, colours and rotation.
    static const QSize sizes[] = {{320, 240}, {640, 480}, {1024, 768}};
    // The middle size is used when no button is checked.
    QSize size = sizes[1];
    for (int i = 0; i < 3; ++i)
        if (GradientSizes[i]->isChecked()) size = sizes[i];
    TBitmap32 picture;
    picture.SetSize(size.width(), size.height());
    PaintGradient(picture, GradientSettings);
    BitmapHandle bitmap;
    // The gradient's file is removed when this function returns.
    TTemporaryFile gradientFile{SystemFolderPath() + GradientFileName};
    if (Bitmap32ToHandle(picture, bitmap) == SUCCESS &&
        L_SaveBitmap(FileSystemPath(gradientFile.Path), &bitmap, FILE_BMP, 24, 2,
                     SAVE_OWNER_ONLY) == SUCCESS)
        LoadBasePicture(gradientFile.Path);
    GradientPanel->hide();
    LayerBackPanel->show();
    GradientTimer->stop();
    // The exchange file still holds the picture the dialog opened with, unless OK has written over
    // it. It is laid over the new base at full opacity.
    if (QFile::exists(ExchangeFile.Path)) AddPictureLayer(ExchangeFile.Path, true);
}

void TLayerForm::btnGradientCANCELClick() {
    GradientPanel->hide();
    LayerBackPanel->show();
    GradientTimer->stop();
}

void TLayerForm::ApplyTo(BitmapHandle& work) {
    try {
        // Nothing happens when Result was never made, after a cancel or a failed flatten.
        if (!Result.Allocated()) return;
        // Pictures below 24 bits are raised to 24 bits with BGR byte order before they are handed
        // over.
        if (Result.BitsPerPixel < 24) L_ColorResBitmap(&Result, &Result, 24, CRF_BYTEORDERBGR);
        L_ChangeBitmapViewPerspective(&Result, &Result, 0);
        // Result is moved in last, so any exception thrown before this leaves work unchanged.
        work = std::move(Result);
    } catch (...) {
    }
}
