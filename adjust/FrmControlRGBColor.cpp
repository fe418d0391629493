/*
 * Runs the RGB offset dialog. SetPicture makes a 24-bit, top-left full-size copy of the picture
 * and small copies sized to the on-screen images. Each slider change applies all three offsets to
 * the small copy at once and posts the full-size job to the worker. Results come back to the GUI
 * thread through a queued call and are kept only when their sequence number is newer than the kept
 * one. FinishedPicture computes the result itself when the last request has not landed, and done
 * freezes the dialog so late results are dropped.
 */
#include "FrmControlRGBColor.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "BannerStrip.h"
#include "ColourAdjust.h"
#include "FrmMain.h"
#include "FrmSizeControl.h"
#include "Hourglass.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/imaging/qt/Display.h"
#include "uFunctions.h"

namespace {

constexpr int PanelWidth = 205, PanelHeight = 175;

QFrame* WhitePanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFixedSize(PanelWidth, PanelHeight);
    panel->setStyleSheet(QString("QFrame#%1 { background: white; }").arg(name));
    return panel;
}

}  // namespace

// Scales the whole bitmap into the widget's rectangle with smooth filtering; nothing is drawn
// until a bitmap is set and allocated.
void TStretchedImage::paintEvent(QPaintEvent*) {
    if (!Bitmap || !Bitmap->Allocated()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect dst = rect();
    L_PaintDC(&p, Bitmap, nullptr, nullptr, &dst, nullptr, SRCCOPY);
}

TRGBForm::TRGBForm(TMainForm& mainForm) : QDialog(&mainForm), Main(mainForm) {
    setObjectName("RGBForm");
    setWindowTitle(tr("RGB 색상 조정"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(505, 406);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);

    // The two pictures side by side with "->" between them.
    auto* pictures = new QGridLayout;
    pictures->addWidget(new QLabel(tr("☞ 원본 "), this), 0, 0);
    pictures->addWidget(new QLabel(tr("☞ 수정본 "), this), 0, 2);
    QFrame* oriPanel = WhitePanel(this, "OriFrontPanel");
    QFrame* modifyPanel = WhitePanel(this, "ModifyFrontPanel");
    ImgOriginal = new TStretchedImage(oriPanel);
    ImgOriginal->setObjectName("ImgOriginal");
    ImgOriginal->Bitmap = &OriginalShown;
    ImgModify = new TStretchedImage(modifyPanel);
    ImgModify->setObjectName("ImgModify");
    ImgModify->Bitmap = &ModifiedShown;
    // The modified image repaints on every slider step; marking it opaque stops Qt from clearing
    // its background before each paint.
    ImgModify->setAttribute(Qt::WA_OpaquePaintEvent);
    auto* arrow = new QLabel("->", this);
    arrow->setAlignment(Qt::AlignCenter);
    pictures->addWidget(oriPanel, 1, 0);
    pictures->addWidget(arrow, 1, 1);
    pictures->addWidget(modifyPanel, 1, 2);
    layout->addLayout(pictures);

    // The three channel rows.
    auto* rows = new QGridLayout;
    const QString labels[3] = {tr("빨강 (Red) "), tr("초록 (Green) "), tr("파랑 (Blue) ")};
    const char* names[3] = {"RedGaugeBar", "GreenGaugeBar", "BlueGaugeBar"};
    QSlider** gauges[3] = {&RedGaugeBar, &GreenGaugeBar, &BlueGaugeBar};
    // Slider and up-down share the -255..255 range, so a position passed between them is never
    // clamped differently; the tag passed on is 1 for red, 2 for green and 3 for blue.
    for (int i = 0; i < 3; ++i) {
        auto* gauge = new QSlider(Qt::Horizontal, this);
        gauge->setObjectName(names[i]);
        gauge->setRange(-255, 255);
        gauge->setValue(0);
        gauge->setSingleStep(10);
        gauge->setPageStep(10);
        gauge->setProperty("tag", i + 1);
        *gauges[i] = gauge;
        edtValue[i] = new QLineEdit("0", this);
        edtValue[i]->setReadOnly(true);
        edtValue[i]->setFixedWidth(48);
        edtValue[i]->setAlignment(Qt::AlignRight);
        UpDown[i] = new TUpDown(this);
        UpDown[i]->Min = -255;
        UpDown[i]->Max = 255;
        UpDown[i]->SetPosition(0);
        rows->addWidget(new QLabel(labels[i], this), i, 0);
        rows->addWidget(gauge, i, 1);
        rows->addWidget(edtValue[i], i, 2);
        rows->addWidget(UpDown[i], i, 3);
        connect(gauge, &QSlider::valueChanged, this, [this, i] { RGBGaugeBarChange(i + 1); });
        connect(UpDown[i], &TUpDown::Clicked, this, [this, i] { UpDownClick(i + 1); });
    }
    layout->addLayout(rows);

    auto* bottom = new QHBoxLayout;
    ImgBanner = new TBannerStrip(this);
    ImgBanner->setFixedSize(220, 50);
    btnFirstValue = new QToolButton(this);
    btnFirstValue->setObjectName("btnFirstValue");
    btnFirstValue->setText(tr("초기값"));
    btnFirstValue->setAutoRaise(true);
    btnOK = new QPushButton(tr("확  인"), this);
    btnOK->setDefault(true);
    btnCANCEL = new QPushButton(tr("취  소"), this);
    bottom->addWidget(ImgBanner);
    bottom->addStretch(1);
    bottom->addWidget(btnFirstValue);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCANCEL);
    layout->addLayout(bottom);

    connect(btnFirstValue, &QToolButton::clicked, this, &TRGBForm::btnFirstValueClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCANCEL, &QPushButton::clicked, this, &QDialog::reject);

    Worker = std::make_unique<TLatestWorker>(1);
}

TRGBForm::~TRGBForm() { Release(); }

// Sets Frozen first so any queued result that still arrives is ignored, and stops the worker
// before whichever of the four bitmaps are allocated are freed.
void TRGBForm::Release() {
    Frozen = true;
    if (Worker) Worker->Stop();
    for (BitmapHandle* h : {&OriginalPicture, &ModifiedPicture, &OriginalShown, &ModifiedShown})
        if (h->Allocated()) L_FreeBitmap(h);
}

// Stopping the worker and setting Frozen keep a still-queued result from replacing the picture the
// caller reads after OK; only the destructor frees the bitmaps.
void TRGBForm::done(int result) {
    // OK keeps the changed picture for the command; it goes with the dialog.
    if (Worker) Worker->Stop();
    Frozen = true;
    QDialog::done(result);
}

// An empty picture leaves the dialog untouched. Both images are centred in the panel: a fitted 205
// by 102 rectangle lands at x 0, y (175 - 102) / 2 = 36. The max with 1 keeps a very thin picture
// from giving a zero-size widget.
void TRGBForm::SetPicture(const BitmapHandle& work) {
    if (!work.Allocated()) return;
    TRect r{0, 0, work.Width, work.Height};
    FitRect(r, PanelWidth, PanelHeight);
    const int w = std::max(1, RectWidth(r)), h = std::max(1, RectHeight(r));
    for (TStretchedImage* image : {ImgOriginal, ImgModify})
        image->setGeometry((PanelWidth - w) / 2, (PanelHeight - h) / 2, w, h);
    L_CopyBitmap(&OriginalPicture, &work);
    if (OriginalPicture.BitsPerPixel != 24)
        L_ColorResBitmap(&OriginalPicture, &OriginalPicture, 24, CRF_BYTEORDERBGR);
    L_ChangeBitmapViewPerspective(&OriginalPicture, &OriginalPicture, TOP_LEFT);
    L_CopyBitmap(&ModifiedPicture, &OriginalPicture);
    // Shown at the size the images have on screen: smooth enough to judge the colours, and a
    // slider change repaints it at once however large the picture.
    L_CopyBitmap(&OriginalShown, &OriginalPicture);
    // Twice the on-screen size but never larger than the picture: a 205-pixel-wide image of a
    // 3000-pixel photo gets a 410-pixel copy, while a 100-pixel photo stays 100.
    L_SizeBitmap(&OriginalShown, std::min(w * 2, OriginalShown.Width),
                 std::min(h * 2, OriginalShown.Height), SIZE_RESAMPLE);
    L_CopyBitmap(&ModifiedShown, &OriginalShown);
    ImgOriginal->update();
    ImgModify->update();
}

QSlider* TRGBForm::Gauge(int tag) const {
    return tag == 1 ? RedGaugeBar : tag == 2 ? GreenGaugeBar : tag == 3 ? BlueGaugeBar : nullptr;
}

void TRGBForm::RGBGaugeBarChange(int tag) {
    if (QSlider* gauge = Gauge(tag)) {
        UpDown[tag - 1]->SetPosition(gauge->value());
        edtValue[tag - 1]->setText(QString::number(UpDown[tag - 1]->Position()));
    }
    const int dr = RedGaugeBar->value(), dg = GreenGaugeBar->value(), db = BlueGaugeBar->value();
    if (OriginalShown.Allocated()) OffsetChannels(OriginalShown, &ModifiedShown, dr, dg, db);
    ImgModify->update();
    // Without a full-size picture, or once closing, only the preview changes and no job is posted.
    if (!OriginalPicture.Allocated() || Frozen) return;
    // Every request takes the next number; a result arriving out of order, say 6 after 7 was kept,
    // fails sequence <= ModifiedSequence and is dropped.
    const uint64_t sequence = ++RequestCount;
    // The job captures the offsets by value, so later slider moves cannot change it. If
    // OffsetChannels fails, nothing is sent back, and FinishedPicture later recomputes on this
    // thread.
    Worker->Post([this, dr, dg, db, sequence] {
        auto result = std::make_shared<BitmapHandle>();
        if (OffsetChannels(OriginalPicture, result.get(), dr, dg, db) != SUCCESS) return;
        // The bitmap is handed back through a queued call, so ModifiedPicture is only written on
        // the dialog's own thread.
        QMetaObject::invokeMethod(
            this,
            [this, result, sequence] {
                if (Frozen || sequence <= ModifiedSequence) return;
                ModifiedSequence = sequence;
                ModifiedPicture = std::move(*result);
            },
            Qt::QueuedConnection);
    });
}

// Both counters start at 0, so an untouched dialog counts as up to date, with ModifiedPicture the
// plain 24-bit copy.
bool TRGBForm::PictureUpToDate() const { return ModifiedSequence == RequestCount; }

// After the synchronous recompute, ModifiedSequence equals RequestCount, so any result still
// queued has a sequence no newer than it and is dropped.
BitmapHandle& TRGBForm::FinishedPicture() {
    if (Worker) Worker->Stop();
    if (!PictureUpToDate() && OriginalPicture.Allocated()) {
        THourglass hourglass;
        OffsetChannels(OriginalPicture, &ModifiedPicture, RedGaugeBar->value(),
                       GreenGaugeBar->value(), BlueGaugeBar->value());
        ModifiedSequence = RequestCount;
    }
    return ModifiedPicture;
}

void TRGBForm::UpDownClick(int tag) {
    if (QSlider* gauge = Gauge(tag)) gauge->setValue(UpDown[tag - 1]->Position());
}

// Each setValue(0) that actually changes a slider fires its own change, so up to three jobs are
// posted, the last one carrying all zeros.
void TRGBForm::btnFirstValueClick() {
    for (QSlider* gauge : {RedGaugeBar, GreenGaugeBar, BlueGaugeBar}) gauge->setValue(0);
}
