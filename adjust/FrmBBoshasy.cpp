/*
 * Builds the soft-focus dialog and its command. LoadPicture scales the working picture into
 * PreviewBitmap and sets up the slider. Every slider or up-down change stores GammaValue and
 * brings the other control and the read-only edit into step. RebuildPreview then runs
 * SoftFocusPreview into ShownBitmap, which the paint box draws fitted and centred. On OK, the
 * command's finisher applies SoftFocusApply to the whole WorkBitmap with the last GammaValue.
 */
#include "FrmBBoshasy.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "BannerStrip.h"
#include "CommandPatterns.h"
#include "FrmMain.h"
#include "FrmSizeControl.h"
#include "KivoFilters.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/imaging/qt/Display.h"
#include "uFunctions.h"

void TFittedPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The white fill comes first, so the margins around a fitted picture, and an empty box, show
    // white.
    if (!Bitmap || !Bitmap->Allocated()) return;
    TRect r{0, 0, Bitmap->Width, Bitmap->Height};
    FitRect(r, width(), height());
    // FitRect shrinks the bitmap's rectangle to the box, CenterRect moves it to the middle, and
    // L_PaintDC draws the bitmap into that rectangle.
    CenterRect(r, TRect{0, 0, width(), height()});
    const QRect dst(r.Left, r.Top, RectWidth(r), RectHeight(r));
    L_PaintDC(&p, Bitmap, nullptr, nullptr, &dst, nullptr, SRCCOPY);
}

namespace {

// A white panel of the given size with a black shadow panel behind it, holding a paint box two
// pixels smaller.
TFittedPaintBox* PreviewPanel(QWidget* parent, int x, int y, int w, int h, const char* name) {
    // The shadow is created first and sits 3 pixels right and down. The white panel, created
    // later, stacks above it, so only the shadow's right and bottom edges show.
    auto* shadow = new QFrame(parent);
    shadow->setGeometry(x + 3, y + 3, w, h);
    shadow->setAutoFillBackground(true);
    QPalette black = shadow->palette();
    black.setColor(QPalette::Window, Qt::black);
    shadow->setPalette(black);
    auto* panel = new QFrame(parent);
    panel->setGeometry(x, y, w, h);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    auto* box = new TFittedPaintBox(panel);
    box->setObjectName(name);
    // The box sits one pixel inside the panel so the frame's box line stays visible. Here that
    // makes the box 263 × 215.
    box->setGeometry(1, 1, w - 2, h - 2);
    return box;
}

}  // namespace

TBBoshasyForm::TBBoshasyForm(TMainForm& mainForm) : QDialog(&mainForm) {
    setObjectName("BBoshasyForm");
    setWindowTitle(tr("뽀샤시 효과"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(609, 434);

    lblPreview = new QLabel(tr("미리보기  "), this);
    lblPreview->setGeometry(16, 8, 100, 18);
    PaintBox = PreviewPanel(this, 16, 28, 265, 217, "PaintBox");
    // The box paints ShownBitmap, not PreviewBitmap, so it shows the recipe's result at the
    // current gamma.
    PaintBox->Bitmap = &ShownBitmap;

    lblControl = new QLabel(tr("조정 "), this);
    lblControl->setGeometry(304, 8, 100, 18);
    lblFuncName1 = new QLabel(tr("선명하게 "), this);
    lblFuncName1->setGeometry(304, 40, 100, 18);
    Label1 = new QLabel(tr("환하게 "), this);
    Label1->setGeometry(520, 40, 70, 18);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    GaugeValue = new QSlider(Qt::Horizontal, this);
    GaugeValue->setObjectName("GaugeValue");
    GaugeValue->setProperty("tag", 1);
    GaugeValue->setGeometry(304, 62, 286, 22);
    edtValue = new QLineEdit(this);
    edtValue->setObjectName("edtValue");
    edtValue->setReadOnly(true);
    edtValue->setGeometry(304, 94, 60, 22);
    UpDownValue = new TUpDown(this);
    UpDownValue->setObjectName("UpDownValue");
    UpDownValue->setGeometry(366, 94, 20, 22);
    Label2 = new QLabel(tr("슬라이더를 \"선명하게\"와 \"환하게\" 사이에서 조정하시면\n뽀샤시 효과의 "
                        "정도가 달라집니다."),
                        this);
    Label2->setGeometry(304, 128, 290, 40);
    lblApply = new QLabel(this);
    lblApply->setObjectName("lblApply");
    lblApply->setGeometry(304, 180, 290, 20);
    QPalette red = lblApply->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblApply->setPalette(red);

    btnOK = new QPushButton(tr("확  인"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnOK->setGeometry(420, 260, 80, 28);
    btnCANCEL = new QPushButton(tr("취  소"), this);
    btnCANCEL->setObjectName("btnCANCEL");
    btnCANCEL->setGeometry(508, 260, 80, 28);

    auto* back = new QFrame(this);
    back->setObjectName("PRBackPanel");
    back->setGeometry(0, 334, 609, 100);
    back->setAutoFillBackground(true);
    QPalette black = back->palette();
    black.setColor(QPalette::Window, Qt::black);
    back->setPalette(black);
    RxGIF = new TBannerStrip(back);
    RxGIF->setGeometry(0, 0, 609, 100);

    connect(GaugeValue, &QSlider::valueChanged, this, &TBBoshasyForm::GaugeValueChange);
    connect(UpDownValue, &TUpDown::Clicked, this, &TBBoshasyForm::UpDownValueClick);
    connect(btnOK, &QPushButton::clicked, this, &TBBoshasyForm::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, &TBBoshasyForm::btnCANCELClick);
}

// The slider's signals are blocked while its range and position are set. The change handler is
// then called once by hand, so the preview is built exactly one time for the starting gamma of
// 100.
void TBBoshasyForm::LoadPicture(const BitmapHandle& work) {
    PreviewBitmap = work;
    TRect r{0, 0, work.Width, work.Height};
    FitRect(r, PaintBox->width(), PaintBox->height());
    // The picture is scaled to FitRect's size for the box, so RebuildPreview only works on this
    // small copy.
    L_SizeBitmap(&PreviewBitmap, RectWidth(r), RectHeight(r), SIZE_NORMAL);
    UpDownValue->Min = 1;
    UpDownValue->Max = 500;
    GaugeValue->blockSignals(true);
    GaugeValue->setRange(1, 500);
    GaugeValue->setSingleStep(50);
    GaugeValue->setPageStep(50);
    GaugeValue->setValue(100);
    GaugeValue->blockSignals(false);
    GaugeValueChange();  // setting the position raises the change: GammaValue = 100
}

void TBBoshasyForm::RebuildPreview() {
    try {
        // An exception is swallowed and the previous ShownBitmap is kept. The box is repainted
        // either way.
        if (PreviewBitmap.Allocated()) ShownBitmap = SoftFocusPreview(PreviewBitmap, GammaValue);
    } catch (...) {
    }
    PaintBox->update();
}

void TBBoshasyForm::GaugeValueChange() {
    GammaValue = GaugeValue->value();
    UpDownValue->SetPosition(GammaValue);
    edtValue->setText(QString::number(GammaValue));
    RebuildPreview();
}

void TBBoshasyForm::UpDownValueClick() {
    GammaValue = UpDownValue->Position();
    // Blocking the slider keeps its valueChanged from calling GaugeValueChange, which would
    // rebuild the preview a second time for the same value.
    GaugeValue->blockSignals(true);
    GaugeValue->setValue(GammaValue);
    GaugeValue->blockSignals(false);
    edtValue->setText(QString::number(GammaValue));
    RebuildPreview();
}

void TBBoshasyForm::btnOKClick() {
    lblApply->setText(tr("☞ 적용중입니다. 잠시만 기다려 주세요..."));
    // repaint draws the waiting text at once, rather than at a later event-loop pass, so it is on
    // screen before accept closes the dialog.
    lblApply->repaint();
    accept();
}

void TBBoshasyForm::btnCANCELClick() { reject(); }

// Both preview bitmaps are freed however the dialog closes. GammaValue is a plain int, so the
// finisher can still read it afterwards.
void TBBoshasyForm::done(int result) {
    if (PreviewBitmap.Allocated()) L_FreeBitmap(&PreviewBitmap);
    if (ShownBitmap.Allocated()) L_FreeBitmap(&ShownBitmap);
    QDialog::done(result);
}

void actControlBBoshasyExecute(TMainForm& form) {
    DialogCommandOptions options;
    options.EmptyMessage = QCoreApplication::translate("TBBoshasyForm", "뽀샤시를 적용할 이미지가 존재하지 않습니다.");
    // A picture below 24 bits is promoted in place before the dialog opens, so both the preview
    // and the filter work on 24-bit data. Nothing undoes the promotion on cancel.
    options.Before = [](TMainForm& f) {
        if (f.WorkBitmap.BitsPerPixel < 24)
            L_ColorResBitmap(&f.WorkBitmap, &f.WorkBitmap, 24, CRF_BYTEORDERBGR);
    };
    // OK runs SoftFocusApply on the full WorkBitmap at the dialog's GammaValue.
    RunDialogCommand<TBBoshasyForm>(
        form,
        [](TMainForm& f) {
            auto dialog = std::make_unique<TBBoshasyForm>(f);
            dialog->LoadPicture(f.WorkBitmap);
            return dialog;
        },
        [](TMainForm& f, TBBoshasyForm& d) { SoftFocusApply(f.WorkBitmap, d.GammaValue); },
        options);
}

void RegisterBBoshasyCommands(TMainForm& form) {
    form.RegisterCommand("actControlBBoshasy", [&form](int) { actControlBBoshasyExecute(form); });
}
