/*
 * Builds the filter dialog: a preview panel, three slider rows each paired with a read-only value
 * box and a TUpDown, an info label, and reset, OK and cancel buttons. SetupControls picks slider
 * ranges and visibility from a filter number, and LoadPreview decodes the preview into TargetBmp
 * with an untouched copy in SourceBmp. Each slider change rebuilds TargetBmp, runs ApplyEffect and
 * repaints. OK repeats the same effect on the full picture at ImagePath and saves it over that
 * file before closing. A slider drives its up-down through SetPosition, and an up-down drives its
 * slider through OnClick.
 */
#include "FrmMain.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include "FastFX.h"

namespace kivo::morefilters {

namespace {

// LargeStep becomes the slider's page step; Start is the value given to both the slider and its
// up-down.
struct TSliderSetup {
    int Min;
    int Max;
    int Start;
    int LargeStep;
};

struct TControlSetup {
    TSliderSetup Bar1;
    bool ShowMore;  // GaugeBar2 / GaugeBar3 with their edits and up-downs
    TSliderSetup Bar2;
    TSliderSetup Bar3;
};

// Ranges follow what ApplyEffect does with each value: for 112, the first slider runs 0 to 3600
// and is scaled by 0.1. Only 111 and 112 show the second and third rows, and an unknown number
// gets 1 to 100 on the first.
TControlSetup SetupFor(int number) {
    if (number == 111) return {{1, 100, 1, 10}, true, {1, 100, 1, 10}, {1, 100, 2, 10}};
    if (number == 112) return {{0, 3600, 0, 10}, true, {0, 100, 0, 10}, {0, 100, 0, 10}};
    if (number >= 113 && number <= 121) return {{0, 100, 0, 1}, false, {}, {}};
    if (number == 122) return {{1, 10, 1, 1}, false, {}, {}};
    if (number == 123) return {{1, 1000, 1, 100}, false, {}, {}};
    return {{1, 100, 1, 10}, false, {}, {}};
}

// The range is set before the value because QSlider keeps setValue inside its current range. If
// the slider's value changes, valueChanged already runs GaugeBarChange at this point.
void ApplySetup(QSlider* bar, TUpDown* upDown, const TSliderSetup& s) {
    bar->setRange(s.Min, s.Max);
    bar->setValue(s.Start);
    bar->setPageStep(s.LargeStep);
    upDown->SetRange(s.Min, s.Max);
    upDown->SetPosition(s.Start);
}

// Only an existing regular file counts; a directory or a failed stat gives false.
bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Two stacked 17 x 11 arrow buttons each step the position by one. Tag carries the slider row the
// up-down belongs to.
TUpDown::TUpDown(QWidget* parent, QLineEdit* associate, int tag)
    : QWidget(parent), Tag(tag), Associate(associate) {
    btnUp = new QToolButton(this);
    btnUp->setArrowType(Qt::UpArrow);
    btnUp->setObjectName("btnUp");
    btnDown = new QToolButton(this);
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setObjectName("btnDown");
    btnUp->setGeometry(0, 0, 17, 11);
    btnDown->setGeometry(0, 11, 17, 11);
    QObject::connect(btnUp, &QToolButton::clicked, this, [this] { Step(1); });
    QObject::connect(btnDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Re-applies the current position so it passes through ClampInt with the new bounds and the edit
// shows the result.
void TUpDown::SetRange(int min, int max) {
    Min = min;
    Max = max;
    SetPosition(Pos);
}

// Mirrors the value into the associated edit but does not call OnClick, so a slider updating its
// up-down cannot loop back into the slider.
void TUpDown::SetPosition(int position) {
    Pos = ClampInt(position, Min, Max);
    if (Associate) Associate->setText(QString::number(Pos));
}

// Pos is updated before OnClick runs, so the handler sees the stepped value.
void TUpDown::Step(int delta) {
    SetPosition(Pos + delta);
    if (OnClick) OnClick(this);
}

// Painting is handed to OnPaint; without a handler the box stays blank.
void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (OnPaint) OnPaint(painter);
}

// Every child has fixed pixel geometry in a 590 x 295 window that stays on top. PaintBox lives in
// the 250 x 200 white panel and starts at zero size until LoadPreview sizes it.
TMainForm::TMainForm() {
    setObjectName("MainForm");
    setWindowTitle(QCoreApplication::translate("KivoMoreFilters", "필터 적용"));
    setFixedSize(590, 295);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(12);
    setFont(font);

    lblPreview = new QLabel(QCoreApplication::translate("KivoMoreFilters", "미리보기  "), this);
    lblPreview->setObjectName("lblPreview");
    lblPreview->setStyleSheet("color: blue;");
    lblPreview->setGeometry(24, 20, 120, 16);

    // The black panel sits behind the white one, offset by four pixels, as a drop shadow.
    pnlBBack = new QFrame(this);
    pnlBBack->setObjectName("pnlBBack");
    pnlBBack->setGeometry(28, 43, 250, 200);
    pnlBBack->setStyleSheet("background: black;");
    pnlBack = new QFrame(this);
    pnlBack->setObjectName("pnlBack");
    pnlBack->setGeometry(24, 39, 250, 200);
    pnlBack->setFrameStyle(QFrame::Box | QFrame::Plain);
    pnlBack->setStyleSheet("QFrame#pnlBack { background: white; border: 1px solid black; }");
    PaintBox = new TPaintBox(pnlBack);
    PaintBox->setObjectName("PaintBox");
    PaintBox->setGeometry(0, 0, 0, 0);
    PaintBox->OnPaint = [this](QPainter& painter) { PaintBoxPaint(painter); };

    pnlMenuBack = new QFrame(this);
    pnlMenuBack->setObjectName("pnlMenuBack");
    pnlMenuBack->setGeometry(281, 39, 278, 103);
    pnlMenuBack->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlMenuBack->setStyleSheet("QFrame#pnlMenuBack { background: white; }");
    auto* lblMin = new QLabel(QCoreApplication::translate("KivoMoreFilters", "최소 "), pnlMenuBack);
    lblMin->setGeometry(8, 8, 60, 16);
    auto* lblMax = new QLabel(QCoreApplication::translate("KivoMoreFilters", "최대 "), pnlMenuBack);
    lblMax->setGeometry(159, 8, 60, 16);
    lblMax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    QSlider** bars[3] = {&GaugeBar1, &GaugeBar2, &GaugeBar3};
    QLineEdit** edits[3] = {&edtValue1, &edtValue2, &edtValue3};
    TUpDown** upDowns[3] = {&UpDown1, &UpDown2, &UpDown3};
    // Rows sit 24 pixels apart at y 28, 52 and 76. The slider's Tag property and the up-down's tag
    // both hold the row number 1 to 3, which GaugeBarChange and UpDownClick switch on.
    for (int i = 0; i < 3; ++i) {
        const int y = 28 + 24 * i;
        QSlider* bar = new QSlider(Qt::Horizontal, pnlMenuBack);
        bar->setObjectName(QStringLiteral("GaugeBar%1").arg(i + 1));
        bar->setProperty("Tag", i + 1);
        bar->setGeometry(8, y, 211, 19);
        bar->setStyleSheet(
            "QSlider::groove:horizontal { height: 4px; background: #c0c0c0; }"
            "QSlider::handle:horizontal { width: 9px; margin: -6px 0; background: teal; "
            "border: 1px solid #004040; }");
        QObject::connect(bar, &QSlider::valueChanged, this, [this, bar] { GaugeBarChange(bar); });
        QLineEdit* edit = new QLineEdit(QStringLiteral("0"), pnlMenuBack);
        edit->setObjectName(QStringLiteral("edtValue%1").arg(i + 1));
        edit->setReadOnly(true);
        edit->setGeometry(222, y - 1, 36, 21);
        TUpDown* upDown = new TUpDown(pnlMenuBack, edit, i + 1);
        upDown->setObjectName(QStringLiteral("UpDown%1").arg(i + 1));
        upDown->setGeometry(258, y - 1, 17, 22);
        upDown->OnClick = [this](TUpDown* sender) { UpDownClick(sender); };
        *bars[i] = bar;
        *edits[i] = edit;
        *upDowns[i] = upDown;
    }

    lblInfo = new QLabel(
        QCoreApplication::translate("KivoMoreFilters", "미리보기에서의 효과와 필터 적용후의 효과가 \n다를수 있습니다. "), this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setStyleSheet("color: blue;");
    lblInfo->setGeometry(283, 150, 276, 34);

    btnInitValue = new QToolButton(this);
    btnInitValue->setObjectName("btnInitValue");
    btnInitValue->setText(QCoreApplication::translate("KivoMoreFilters", "초기값"));
    btnInitValue->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnInitValue->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnInitValue->setAutoRaise(true);
    btnInitValue->setGeometry(281, 250, 80, 25);
    QObject::connect(btnInitValue, &QToolButton::clicked, this, [this] { btnInitValueClick(); });

    btnOK = new QPushButton(QCoreApplication::translate("KivoMoreFilters", "확  인"), this);
    btnOK->setObjectName("btnOK");
    QFont bold = font;
    bold.setBold(true);
    btnOK->setFont(bold);
    btnOK->setDefault(true);
    btnOK->setGeometry(399, 250, 75, 25);
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });

    btnCANCEL = new QPushButton(QCoreApplication::translate("KivoMoreFilters", "취  소"), this);
    btnCANCEL->setObjectName("btnCANCEL");
    btnCANCEL->setGeometry(484, 250, 75, 25);
    QObject::connect(btnCANCEL, &QPushButton::clicked, this, [this] { btnCANCELClick(); });
}

TMainForm::~TMainForm() = default;

// After the base show, centres the dialog on the full geometry of its screen; without a screen the
// position is left alone.
void TMainForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        const QRect area = s->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
}

// Stores the number for ApplyEffect. Hidden rows keep whatever range they had before. Setting a
// slider here can already run GaugeBarChange, which returns at once until a preview is loaded.
void TMainForm::SetupControls(int number) {
    FilterNumber = number;
    const TControlSetup setup = SetupFor(number);
    ApplySetup(GaugeBar1, UpDown1, setup.Bar1);
    if (setup.ShowMore) {
        ApplySetup(GaugeBar2, UpDown2, setup.Bar2);
        ApplySetup(GaugeBar3, UpDown3, setup.Bar3);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{GaugeBar2, GaugeBar3, edtValue2, edtValue3,
                                                      UpDown2, UpDown3})
        w->setVisible(setup.ShowMore);
}

// Does nothing if the preview file is missing; decoding errors from CreateFromFile are not caught
// here. The box takes the picture's size and is centred in the 250 x 200 panel, so a 200 x 150
// preview lands at (25, 25).
void TMainForm::LoadPreview() {
    if (!FileExists(PreviewPath)) return;
    TargetBmp = TFastBMP::CreateFromFile(PreviewPath);
    SourceBmp = TFastBMP::CreateCopy(*TargetBmp);
    const int w = TargetBmp->Width;
    const int h = TargetBmp->Height;
    PaintBox->setGeometry((pnlBack->width() - w) / 2, (pnlBack->height() - h) / 2, w, h);
    ImageLoaded = true;
}

// Reads all three sliders and dispatches on FilterNumber. Some effects get SourceBmp as input
// alongside TargetBmp, others only TargetBmp. Scaling per filter: 111 halves each value, 112 turns
// slider 1 into tenths (0 to 360.0), and 123 reverses 1 to 1000 into 999 to 0.
void TMainForm::ApplyEffect() {
    const int s1 = GaugeBar1->value();
    const int s2 = GaugeBar2->value();
    const int s3 = GaugeBar3->value();
    TFastBMP& target = *TargetBmp;
    const TFastBMP& source = *SourceBmp;
    switch (FilterNumber) {
        case 111:
            Wave(source, target, s1 * 0.5, s2 * 0.5, s3 * 0.5);
            break;
        case 112:
            Rotate(source, target, s2, s3, s1 * 0.1);
            break;
        case 113:
            Sharpen(target, s1);
            break;
        case 114:
            Mosaic(target, s1, s1);
            break;
        case 115:
            Spray(source, target, s1);
            break;
        case 116:
            SplitBlur(target, s1);
            break;
        case 117:  // captioned as the horizontal effect in the editor, it moves rows
            WrapShiftY(target, 2 * s1);
            break;
        case 118:
            WrapShiftX(target, 2 * s1);
            break;
        case 119:
            // The slider reaches 100, but the blur amount is held to 0 to 10.
            GaussianBlur(target, ClampInt(s1, 0, 10));
            break;
        case 120:
            // Negative values become 0 before the unsigned conversion.
            MonoNoise(target, uint32_t(std::max(s1, 0)));
            break;
        case 121:
            ColorNoise(target, uint32_t(std::max(s1, 0)));
            break;
        case 122:
            if (s1 > 0) FishEye(source, target, s1);
            break;
        case 123:
            Twist(source, target, 1000 - s1);
            break;
        default:
            break;
    }
}

// Does nothing until a preview is loaded. Any exception from copying or from the effect is
// swallowed, and the box is repainted either way.
void TMainForm::GaugeBarChange(QSlider* sender) {
    if (!TargetBmp || !ImageLoaded) return;
    try {
        // The shifts build on the already shifted preview, so successive changes add up; every
        // other effect starts again from the untouched preview.
        if (FilterNumber != 117 && FilterNumber != 118)
            TargetBmp = TFastBMP::CreateCopy(*SourceBmp);
        ApplyEffect();
        // The row's up-down follows the slider; SetPosition does not fire OnClick, so UpDownClick
        // is not re-entered.
        switch (sender->property("Tag").toInt()) {
            case 1:
                UpDown1->SetPosition(GaugeBar1->value());
                break;
            case 2:
                UpDown2->SetPosition(GaugeBar2->value());
                break;
            case 3:
                UpDown3->SetPosition(GaugeBar3->value());
                break;
        }
    } catch (...) {
    }
    PaintBox->update();
}

// setValue emits valueChanged only when the value differs, and that runs GaugeBarChange, which
// redraws the preview.
void TMainForm::UpDownClick(TUpDown* sender) {
    try {
        switch (sender->Tag) {
            case 1:
                GaugeBar1->setValue(UpDown1->Position());
                break;
            case 2:
                GaugeBar2->setValue(UpDown2->Position());
                break;
            case 3:
                GaugeBar3->setValue(UpDown3->Position());
                break;
        }
    } catch (...) {
    }
}

// Draws at the box's origin, since the box already has the picture's size and place.
void TMainForm::PaintBoxPaint(QPainter& painter) {
    if (TargetBmp && ImageLoaded) TargetBmp->Draw(painter, 0, 0);
}

void TMainForm::btnInitValueClick() {
    // Positions below a slider's range store its minimum.
    GaugeBar1->setValue(0);
    GaugeBar2->setValue(0);
    GaugeBar3->setValue(0);
}

// The work runs on the GUI thread, so repaint shows the busy text now rather than after the work.
// The preview bitmaps are dropped, then the full picture is loaded, filtered with the current
// slider values and saved over ImagePath; the dialog is accepted whether or not that succeeded.
void TMainForm::btnOKClick() {
    lblInfo->setStyleSheet("color: red;");
    lblInfo->setText(QCoreApplication::translate("KivoMoreFilters", "적용중입니다. 잠시만 기다려 주세요... "));
    lblInfo->repaint();
    PaintBox->hide();
    try {
        TargetBmp.reset();
        SourceBmp.reset();
        TargetBmp = TFastBMP::CreateFromFile(ImagePath);
        SourceBmp = TFastBMP::CreateCopy(*TargetBmp);
        ApplyEffect();
        TargetBmp->SaveToFile(ImagePath);
    } catch (...) {
        // A full picture that cannot be read is left as it is; the editor then reloads its own
        // unchanged file.
    }
    accept();
}

// Closes with reject without touching ImagePath.
void TMainForm::btnCANCELClick() { reject(); }

}  // namespace kivo::morefilters
