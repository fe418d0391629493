/*
 * Builds and runs one dialog class in two modes. In one mode the picture is combined with itself
 * in one of six ways, picked by clicking a label. In the other a rain effect is steered by a
 * direction slider. Both modes preview on a copy fitted into the paint box, rebuilt from
 * PreviewSource on each change, while the command functions apply the full-size filter to
 * WorkBitmap through RunDialogCommand. LoadPicture must run before any change handler, since each
 * returns early while PreviewSource holds no bitmap.
 */
#include "FrmPixelControl.h"

#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "CommandPatterns.h"
#include "FrmBBoshasy.h"
#include "FrmMain.h"
#include "KivoFilters.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Geometry.h"
#include "uFunctions.h"

namespace {

// Captions of the six combination labels, top to bottom; each names the operation its tag runs
// (CombineOperationOfTag).
const char* const PixelCaptions[6] = {
    QT_TRANSLATE_NOOP("TPixelForm", "더   하   기 "), QT_TRANSLATE_NOOP("TPixelForm", "빼   기  "),
    QT_TRANSLATE_NOOP("TPixelForm", "평   균   치 "), QT_TRANSLATE_NOOP("TPixelForm", "곱   하   기  "),
    QT_TRANSLATE_NOOP("TPixelForm", "최         소  "), QT_TRANSLATE_NOOP("TPixelForm", "최         대  ")};
// The chosen label's colour; the label under the mouse is red.
const QColor ChosenColour(0, 0, 128);
// Object names of the six labels, in the same order as the captions above, so index i of both
// arrays and tag i + 1 refer to the same label.
const char* const PixelNames[6] = {"lblPixelAdd", "lblPixelSub", "lblPixelModulate",
                                   "lblPixelMin", "lblPixelMax", "lblPixelPattern"};

// A read-only 60 by 22 edit that only mirrors a slider value; the user cannot type into it.
QLineEdit* ValueEdit(QWidget* parent, const char* name, int x, int y) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setGeometry(x, y, 60, 22);
    return edit;
}

}  // namespace

TPixelLabel::TPixelLabel(const QString& caption, int tag, QWidget* parent)
    : QLabel(caption, parent) {
    // The tag lives in a dynamic property, read back on release and by lblPixelControlClick to
    // mark the chosen label.
    setProperty("tag", tag);
    setCursor(Qt::PointingHandCursor);
    SetColour(Qt::black);
}

void TPixelLabel::SetColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void TPixelLabel::SetChosen(bool chosen) {
    Chosen = chosen;
    QFont f = font();
    f.setBold(chosen);
    setFont(f);
    // While the mouse is over the label it stays red; leaveEvent then applies the colour that
    // Chosen calls for.
    if (!underMouse()) SetColour(chosen ? ChosenColour : QColor(Qt::black));
}

void TPixelLabel::enterEvent(QEnterEvent* event) {
    SetColour(Qt::red);
    QLabel::enterEvent(event);
}

void TPixelLabel::leaveEvent(QEvent* event) {
    SetColour(Chosen ? ChosenColour : QColor(Qt::black));
    QLabel::leaveEvent(event);
}

void TPixelLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Emits only when a left release lands inside the label, so pressing and moving off before
    // releasing chooses nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked(property("tag").toInt());
    QLabel::mouseReleaseEvent(event);
}

TPixelForm::TPixelForm(TMainForm& mainForm, bool combine)
    : QDialog(&mainForm), IsCombine(combine) {
    setObjectName("PixelForm");
    setWindowTitle(combine ? tr("이미지 픽셀 조정") : tr("비내리는 효과"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(414, 353);

    auto* panel = new QFrame(this);
    panel->setGeometry(12, 12, 237, 229);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    PixelPaintBox = new TFittedPaintBox(panel);
    PixelPaintBox->setObjectName("PixelPaintBox");
    PixelPaintBox->setGeometry(1, 1, 235, 227);
    // The paint box keeps a pointer to the PreviewBitmap field, so assigning a new preview and
    // calling update() is enough to show it.
    PixelPaintBox->Bitmap = &PreviewBitmap;

    PixelControlPanel = new QWidget(this);
    PixelControlPanel->setObjectName("PixelControlPanel");
    PixelControlPanel->setGeometry(264, 12, 138, 229);
    auto* labels = new QVBoxLayout(PixelControlPanel);
    for (int i = 0; i < 6; ++i) {
        // Tags run 1 to 6, leaving 0 in CombineMode to mean that no label has been chosen yet.
        lblPixel[i] = new TPixelLabel(tr(PixelCaptions[i]), i + 1, PixelControlPanel);
        lblPixel[i]->setObjectName(PixelNames[i]);
        labels->addWidget(lblPixel[i]);
        connect(lblPixel[i], &TPixelLabel::Clicked, this, &TPixelForm::lblPixelControlClick);
    }

    MotionControlPanel = new QWidget(this);
    MotionControlPanel->setObjectName("MotionControlPanel");
    MotionControlPanel->setGeometry(12, 248, 390, 56);
    auto* direction = new QLabel(tr("비의 방향 "), MotionControlPanel);
    direction->setGeometry(0, 4, 70, 20);
    GaugeValue2 = new QSlider(Qt::Horizontal, MotionControlPanel);
    GaugeValue2->setObjectName("GaugeValue2");
    GaugeValue2->setProperty("tag", 2);
    // The raw slider value, 1 to 36000 and 4500 at start, goes unchanged to RainPreview and
    // RainApply as the direction.
    GaugeValue2->setRange(1, 36000);
    GaugeValue2->setValue(4500);
    GaugeValue2->setGeometry(72, 4, 240, 20);
    edtValue2 = ValueEdit(MotionControlPanel, "edtValue2", 320, 2);
    lblStrength = new QLabel(tr("비의 강도 "), MotionControlPanel);
    lblStrength->setGeometry(0, 30, 70, 20);
    lblStrength->hide();
    GaugeValue1 = new QSlider(Qt::Horizontal, MotionControlPanel);
    GaugeValue1->setObjectName("GaugeValue1");
    GaugeValue1->setProperty("tag", 1);
    GaugeValue1->setRange(1, 500);
    GaugeValue1->setValue(50);
    GaugeValue1->setGeometry(72, 30, 240, 20);
    // The strength slider, its caption and its edit stay hidden, so its value remains the 50 set
    // here and both rain calls receive that.
    GaugeValue1->hide();
    edtValue1 = ValueEdit(MotionControlPanel, "edtValue1", 320, 28);
    edtValue1->hide();

    btnOK = new QPushButton(tr("확  인"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnOK->setGeometry(226, 314, 80, 28);
    btnCANCEL = new QPushButton(tr("취  소"), this);
    btnCANCEL->setObjectName("btnCANCEL");
    btnCANCEL->setGeometry(314, 314, 80, 28);

    // Only the panel for the chosen mode is shown; both are built either way.
    PixelControlPanel->setVisible(combine);
    MotionControlPanel->setVisible(!combine);

    connect(GaugeValue2, &QSlider::valueChanged, this, &TPixelForm::GaugeValue2Change);
    // Both sliders share one handler, which rebuilds the rain preview from both values.
    connect(GaugeValue1, &QSlider::valueChanged, this, &TPixelForm::GaugeValue2Change);
    connect(btnOK, &QPushButton::clicked, this, &TPixelForm::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, &QDialog::reject);
}

void TPixelForm::LoadPicture(const BitmapHandle& work) {
    PreviewSource = work;
    TRect r{0, 0, work.Width, work.Height};
    // r starts as the whole picture and FitRect fits it to the paint box; the preview is resized
    // to r, so every later preview is computed on this smaller copy.
    FitRect(r, PixelPaintBox->width(), PixelPaintBox->height());
    L_SizeBitmap(&PreviewSource, RectWidth(r), RectHeight(r), SIZE_NORMAL);
    PreviewBitmap = PreviewSource;
    PixelPaintBox->update();
}

void TPixelForm::lblPixelControlClick(int tag) {
    // Without a loaded picture a click changes nothing, not even the chosen mode.
    if (!PreviewSource.Allocated()) return;
    // The mode is stored before the preview is made, so OK applies the chosen combination even if
    // the preview call throws and the old preview stays on screen.
    CombineMode = tag;
    for (TPixelLabel* label : lblPixel) label->SetChosen(label->property("tag").toInt() == tag);
    try {
        // Each preview starts again from PreviewSource, so switching labels never stacks one
        // combination on another.
        PreviewBitmap = PixelCombinePreview(PreviewSource, tag);
    } catch (...) {
    }
    PixelPaintBox->update();
}

void TPixelForm::GaugeValue2Change() {
    if (!PreviewSource.Allocated()) return;
    // Only the direction edit is refreshed; the hidden strength edit is left as it is.
    edtValue2->setText(QString::number(GaugeValue2->value()));
    try {
        PreviewBitmap = RainPreview(PreviewSource, GaugeValue1->value(), GaugeValue2->value());
    } catch (...) {
    }
    PixelPaintBox->update();
}

void TPixelForm::btnOKClick() { accept(); }

void TPixelForm::done(int result) {
    // Runs on OK, cancel and the close button alike; the apply steps below read only CombineMode
    // and the sliders, never these preview bitmaps.
    if (PreviewSource.Allocated()) L_FreeBitmap(&PreviewSource);
    if (PreviewBitmap.Allocated()) L_FreeBitmap(&PreviewBitmap);
    QDialog::done(result);
}

void actControlPixelCombineExecute(TMainForm& form) {
    DialogCommandOptions options;
    options.EmptyMessage.clear();  // nothing without a picture, silently
    RunDialogCommand<TPixelForm>(
        form,
        [](TMainForm& f) {
            auto dialog = std::make_unique<TPixelForm>(f, true);
            dialog->LoadPicture(f.WorkBitmap);
            return dialog;
        },
        [](TMainForm& f, TPixelForm& d) { PixelCombineApply(f.WorkBitmap, d.CombineMode); },
        options);
}

void actHightClassMotionBlurExecute(TMainForm& form) {
    DialogCommandOptions options;
    options.EmptyMessage.clear();
    // Pictures under 24 bits are raised in place on WorkBitmap to 24-bit BGR.
    options.Before = [](TMainForm& f) {
        if (f.WorkBitmap.BitsPerPixel < 24)
            L_ColorResBitmap(&f.WorkBitmap, &f.WorkBitmap, 24, CRF_BYTEORDERBGR);
    };
    RunDialogCommand<TPixelForm>(
        form,
        [](TMainForm& f) {
            auto dialog = std::make_unique<TPixelForm>(f, false);
            dialog->LoadPicture(f.WorkBitmap);
            dialog->GaugeValue2Change();  // opens with the rain already previewed
            return dialog;
        },
        [](TMainForm& f, TPixelForm& d) {
            // The full-size rain takes the same two slider values the preview last used.
            RainApply(f.WorkBitmap, d.GaugeValue1->value(), d.GaugeValue2->value());
        },
        options);
}

void RegisterPixelCommands(TMainForm& form) {
    // Each command ignores its int argument and captures form by reference, so form must outlive
    // the registered commands.
    form.RegisterCommand("actControlPixelCombine",
                         [&form](int) { actControlPixelCombineExecute(form); });
    form.RegisterCommand("actHightClassMotionBlur",
                         [&form](int) { actHightClassMotionBlurExecute(form); });
}
