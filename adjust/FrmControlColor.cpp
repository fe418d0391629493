/*
 * Implements the adjustment dialog in two shapes. In modes 1 and 2, the slider rows set
 * Value1..Value3, and each repaint rebuilds the preview from a fitted copy with ApplyAdjustments;
 * the command's finisher later applies the same steps to the whole picture through ApplyTo. In
 * compress mode, each factor change posts an encode of the full picture to one background worker.
 * Results come back to the GUI thread, stale ones are dropped by sequence number, and the newest
 * is written to a temporary file whose size and preview are shown. On OK, a JPEG built from that
 * file is saved under a name the user picks.
 */
#include "FrmControlColor.h"

#include <QCoreApplication>
#include <QFile>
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
#include "FrmMain.h"
#include "FrmSizeControl.h"
#include "Hourglass.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/ReplaceFile.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

using namespace kivo::platform;

namespace {

// The preview is fitted into this 198 × 199 area, one pixel inside the 200 × 201 white panel.
constexpr int PaintBoxWidth = 198, PaintBoxHeight = 199;
// The slider starts at factor 2, and the file size at factor 2 is what the dialog shows as the
// original size.
constexpr int MinFactor = 2, MaxFactor = 255;

QString OriginalSizePrefix() { return QCoreApplication::translate("TColorCForm", "원본크기는 : "); }
QString CurrentSizePrefix() { return QCoreApplication::translate("TColorCForm", "현재크기는 : "); }

struct SliderSetup {
    const char* Label;
    int Min, Max, Start;
};
// Rows 1..3 of modes 1 and 2 (mode 2 has no third row).
constexpr SliderSetup BrightnessRows[3] = {
    {QT_TRANSLATE_NOOP("TColorCForm", "명도"), -1000, 1000, 0},
    {QT_TRANSLATE_NOOP("TColorCForm", "대조"), -1000, 1000, 0},
    {QT_TRANSLATE_NOOP("TColorCForm", "감마"), 1, 500, 100}};
constexpr SliderSetup HueRows[2] = {{QT_TRANSLATE_NOOP("TColorCForm", "색조"), -1000, 1000, 0},
                                    {QT_TRANSLATE_NOOP("TColorCForm", "채도"), -1000, 1000, 0}};

// One background encoder: a new slider position cancels the encode of the passed one (it stops
// within a few rows), so the newest starts at once and never shares the processor with a stale
// one.
constexpr int EncoderThreads = 1;

QLineEdit* ReadOnlyEdit(QWidget* parent, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    edit->setFixedWidth(48);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Single step 1 and page step 50 are only defaults here. SetupAdjust raises the single step to 50,
// and the compress slider gets page step 10.
QSlider* Slider(QWidget* parent, int min, int max) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(min, max);
    slider->setSingleStep(1);
    slider->setPageStep(50);
    return slider;
}

}  // namespace

void TColorCPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (Paint) Paint(p);
}

// The constructor only builds the widgets: all three slider rows on a generic -1000..1000 range,
// and the compress panel hidden. SetupAdjust or SetupCompress must follow to set the mode's
// ranges, values and preview.
TColorCForm::TColorCForm(TMainForm& mainForm, int mode)
    : QDialog(&mainForm), Mode(mode), Main(mainForm) {
    setObjectName("ColorCForm");
    setWindowTitle(tr("조정"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(505, 327);
    // Without a system folder there is no temporary file (and OK saves nothing), rather than a
    // file in whatever the current folder is.
    if (const QString folder = SystemFolderPath(); !folder.isEmpty())
        CompressTempPath = folder + MakePictureFileName();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);

    // Left: the preview in a white panel with a black shadow, the banner below.
    auto* left = new QVBoxLayout;
    lblPreview = new QLabel(tr("미리보기  "), this);
    auto* shadowHolder = new QWidget(this);
    shadowHolder->setFixedSize(204, 205);
    // The black frame is created first and sits 4 pixels down and right of the white panel, so it
    // shows as a shadow on two sides.
    auto* shadow = new QFrame(shadowHolder);
    shadow->setGeometry(4, 4, 200, 201);
    shadow->setStyleSheet("background: black;");
    ColorCBPanel = new QFrame(shadowHolder);
    ColorCBPanel->setObjectName("ColorCBPanel");
    ColorCBPanel->setGeometry(0, 0, 200, 201);
    ColorCBPanel->setStyleSheet("QFrame#ColorCBPanel { background: white; border: 1px solid gray; }");
    ColorCPaintBox = new TColorCPaintBox(ColorCBPanel);
    ColorCPaintBox->setObjectName("ColorCPaintBox");
    ColorCPaintBox->setGeometry(1, 1, PaintBoxWidth, PaintBoxHeight);
    ColorCPaintBox->Paint = [this](QPainter& p) { PaintPreview(p); };
    ImgBanner = new TBannerStrip(this);
    ImgBanner->setFixedSize(204, 60);
    left->addWidget(lblPreview);
    left->addWidget(shadowHolder);
    left->addWidget(ImgBanner);
    left->addStretch(1);
    layout->addLayout(left);

    // Right: the heading with "초기값", the slider panels, the advice and the buttons.
    auto* right = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    lblControl = new QLabel(tr("조정 "), this);
    btnInitValue = new QToolButton(this);
    btnInitValue->setObjectName("btnInitValue");
    btnInitValue->setText(tr("초기값"));
    btnInitValue->setAutoRaise(true);
    head->addWidget(lblControl);
    head->addStretch(1);
    head->addWidget(btnInitValue);
    right->addLayout(head);

    ColorBPanel = new QWidget(this);
    ColorBPanel->setObjectName("ColorBPanel");
    auto* rows = new QGridLayout(ColorBPanel);
    rows->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        lblFuncName[i] = new QLabel(ColorBPanel);
        lblFuncName[i]->setMinimumWidth(40);
        GaugeValue[i] = Slider(ColorBPanel, -1000, 1000);
        GaugeValue[i]->setObjectName(QString("GaugeValue%1").arg(i + 1));
        GaugeValue[i]->setProperty("tag", i + 1);
        edtValue[i] = ReadOnlyEdit(ColorBPanel, "0");
        UpDownValue[i] = new TUpDown(ColorBPanel);
        rows->addWidget(lblFuncName[i], i, 0);
        rows->addWidget(GaugeValue[i], i, 1);
        rows->addWidget(edtValue[i], i, 2);
        rows->addWidget(UpDownValue[i], i, 3);
        // Each slider passes its 1-based tag, so row i writes Value(i+1). All three up-downs share
        // one handler, which reads every row.
        connect(GaugeValue[i], &QSlider::valueChanged, this,
                [this, i] { ColorGaugeValueChange(i + 1); });
        connect(UpDownValue[i], &TUpDown::Clicked, this, &TColorCForm::UpDownValueChnageClick);
    }
    right->addWidget(ColorBPanel);

    CompressBPanel = new QWidget(this);
    CompressBPanel->setObjectName("CompressBPanel");
    auto* compress = new QGridLayout(CompressBPanel);
    compress->setContentsMargins(0, 0, 0, 0);
    lblCompress = new QLabel(CompressBPanel);
    CompressGauge = Slider(CompressBPanel, MinFactor, MaxFactor);
    CompressGauge->setObjectName("CompressGauge");
    CompressGauge->setPageStep(10);
    edtCompress = ReadOnlyEdit(CompressBPanel, "2");
    UpDownCompress = new TUpDown(CompressBPanel);
    lblCompressOSize = new QLabel(OriginalSizePrefix(), CompressBPanel);
    lblCompressOSize->setObjectName("lblCompressOSize");
    lblCompressNSize = new QLabel(CurrentSizePrefix(), CompressBPanel);
    lblCompressNSize->setObjectName("lblCompressNSize");
    compress->addWidget(lblCompress, 0, 0);
    compress->addWidget(CompressGauge, 0, 1);
    compress->addWidget(edtCompress, 0, 2);
    compress->addWidget(UpDownCompress, 0, 3);
    compress->addWidget(lblCompressOSize, 1, 0, 1, 4);
    compress->addWidget(lblCompressNSize, 2, 0, 1, 4);
    CompressBPanel->hide();
    right->addWidget(CompressBPanel);
    connect(CompressGauge, &QSlider::valueChanged, this, &TColorCForm::CompressGaugeChange);
    connect(UpDownCompress, &TUpDown::Clicked, this, &TColorCForm::UpDownCompressClick);

    lblInfo = new QLabel(
        tr("압축률이 높을수록 파일 크기는 작아지지만\n화질은 떨어집니다.\n"
        "[확  인]을 누르면 바로 저장합니다.\n권장 압축률은 20 ~ 30 입니다."),
        this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setStyleSheet("color: #303080;");
    lblInfo->hide();
    right->addWidget(lblInfo);
    right->addStretch(1);

    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(tr("확  인"), this);
    btnOK->setDefault(true);
    btnCANCEL = new QPushButton(tr("취  소"), this);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCANCEL);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    connect(btnInitValue, &QToolButton::clicked, this, &TColorCForm::btnInitValueClick);
    connect(btnOK, &QPushButton::clicked, this, &TColorCForm::btnOKClick);
    // Cancel goes through reject and done, so Release still stops the encoder and removes the
    // temporary file.
    connect(btnCANCEL, &QPushButton::clicked, this, &QDialog::reject);
}

TColorCForm::~TColorCForm() { Release(); }

// Release runs from done and again from the destructor. The exists and Allocated checks mean the
// second pass removes and frees nothing more. Setting Frozen first makes any later request, or any
// result that arrives afterwards, do nothing.
void TColorCForm::Release() {
    Frozen = true;
    // The encoders read FullCopy and PreviewSource: they end before those go.
    if (Encoder) Encoder->Stop();
    // The temporary file is removed whenever the dialog closes, OK included. On OK this happens
    // after btnOKClick has read it back.
    if (!CompressTempPath.isEmpty() && QFile::exists(CompressTempPath))
        QFile::remove(CompressTempPath);
    for (BitmapHandle* h : {&PreviewBitmap, &PreviewSource, &FullCopy})
        if (h->Allocated()) L_FreeBitmap(h);
}

void TColorCForm::done(int result) {
    Release();
    QDialog::done(result);
}

// The fitted copy is made once here. Repaints never change it; they apply the current values to a
// fresh copy.
void TColorCForm::SetupAdjust(const BitmapHandle& work) {
    if (work.Allocated()) MakeFittedCopy(work, &PreviewBitmap, PaintBoxWidth, PaintBoxHeight);
    const bool hue = Mode == AdjustHue;
    for (int i = 0; i < 3; ++i) {
        // In hue mode the third row is hidden and keeps its generic range, since hue and
        // saturation use only two values.
        const bool shown = !(hue && i == 2);
        for (QWidget* w : std::initializer_list<QWidget*>{lblFuncName[i], GaugeValue[i],
                                                          edtValue[i], UpDownValue[i]})
            w->setVisible(shown);
        if (!shown) continue;
        const SliderSetup& s = hue ? HueRows[i] : BrightnessRows[i];
        lblFuncName[i]->setText(tr(s.Label));
        UpDownValue[i]->Min = s.Min;
        UpDownValue[i]->Max = s.Max;
        // The blocker keeps setRange and setValue from calling ColorGaugeValueChange while the row
        // is still being set up.
        QSignalBlocker quiet(GaugeValue[i]);
        GaugeValue[i]->setRange(s.Min, s.Max);
        GaugeValue[i]->setSingleStep(50);
        GaugeValue[i]->setPageStep(50);
        GaugeValue[i]->setValue(s.Start);
    }
    // The position set above is taken as a change, which fills the values and the up-downs.
    for (int tag = 1; tag <= (hue ? 2 : 3); ++tag) ColorGaugeValueChange(tag);
}

// Compress mode keeps three bitmaps. FullCopy is used for the real encode, PreviewSource is the
// fitted copy that each preview round trip starts from, and PreviewBitmap is the one painted,
// replaced by each round trip's result.
void TColorCForm::SetupCompress(const BitmapHandle& work) {
    Mode = AdjustCompress;
    if (work.Allocated()) {
        L_CopyBitmap(&FullCopy, &work);
        MakeFittedCopy(work, &PreviewBitmap, PaintBoxWidth, PaintBoxHeight);
        L_CopyBitmap(&PreviewSource, &PreviewBitmap);
    }
    // The worker is created before CompressGaugeChange, so the first encode runs in the
    // background. Without a worker, RecompressPreview would encode synchronously.
    Encoder = std::make_unique<TLatestWorker>(EncoderThreads);
    lblCompress->setText(tr("압축률"));
    UpDownCompress->Min = MinFactor;
    UpDownCompress->Max = MaxFactor;
    {
        QSignalBlocker quiet(CompressGauge);
        CompressGauge->setRange(MinFactor, MaxFactor);
        CompressGauge->setValue(MinFactor);
    }
    // This first request is for factor 2 with sequence 1. It is posted as not cancellable, so it
    // yields the original size.
    CompressGaugeChange();
    CompressBPanel->show();
    lblInfo->show();
    ColorBPanel->hide();
    // Called after the first request, so the label fills either now, if the size is already known,
    // or when TakeCompressResult sees the factor-2 result.
    ShowOriginalSize();
}

// Runs the same steps as the preview, but on the caller's full-size bitmap. In compress mode the
// list is empty and nothing changes.
void TColorCForm::ApplyTo(BitmapHandle& bitmap) const {
    if (bitmap.Allocated())
        RunAdjustmentSteps(&bitmap, AdjustmentSteps(Mode, Value1, Value2, Value3));
}

void TColorCForm::PaintPreview(QPainter& p) {
    if (!PreviewBitmap.Allocated()) return;
    const int w = ColorCPaintBox->width(), h = ColorCPaintBox->height();
    TRect r{0, 0, PreviewBitmap.Width, PreviewBitmap.Height};
    FitRect(r, w, h);
    CenterRect(r, TRect{0, 0, w, h});
    const QRect dst(r.Left, r.Top, RectWidth(r), RectHeight(r));
    // Rebuilt from the untouched preview at every repaint: a repaint shows the sliders as they
    // are, however many positions passed since the last one.
    BitmapHandle shown;
    // In compress mode, the painted picture is the last round-trip preview already held in
    // PreviewBitmap, so no work is done at paint time.
    if (Mode == AdjustCompress) {
        L_PaintDC(&p, &PreviewBitmap, nullptr, nullptr, &dst, nullptr, SRCCOPY);
        return;
    }
    if (ApplyAdjustments(PreviewBitmap, &shown, Mode, Value1, Value2, Value3) == SUCCESS)
        L_PaintDC(&p, &shown, nullptr, nullptr, &dst, nullptr, SRCCOPY);
}

// Tags 1..3 select a row, and the edit shows the up-down's position after SetPosition rather than
// the slider's value. Any other tag only repaints.
void TColorCForm::ColorGaugeValueChange(int tag) {
    if (tag >= 1 && tag <= 3) {
        const int position = GaugeValue[tag - 1]->value();
        (tag == 1 ? Value1 : tag == 2 ? Value2 : Value3) = position;
        UpDownValue[tag - 1]->SetPosition(position);
        edtValue[tag - 1]->setText(QString::number(UpDownValue[tag - 1]->Position()));
    }
    ColorCPaintBox->update();
}

// All three up-downs are read whichever one was clicked, so the values stay in step. Each setValue
// that moves a slider calls ColorGaugeValueChange, which repaints. In hue mode the hidden third
// row is read too, but the hue steps ignore Value3.
void TColorCForm::UpDownValueChnageClick() {
    try {
        Value1 = UpDownValue[0]->Position();
        Value2 = UpDownValue[1]->Position();
        Value3 = UpDownValue[2]->Position();
        const int values[3] = {Value1, Value2, Value3};
        for (int i = 0; i < 3; ++i) {
            edtValue[i]->setText(QString::number(values[i]));
            GaugeValue[i]->setValue(values[i]);
        }
    } catch (...) {
    }
}

// The sliders are not blocked here, so each setValue that moves one runs its change handler. The
// values, up-downs and preview follow, and in compress mode a new encode is requested.
void TColorCForm::btnInitValueClick() {
    switch (Mode) {
    case AdjustBrightness:
        GaugeValue[0]->setValue(0);
        GaugeValue[1]->setValue(0);
        GaugeValue[2]->setValue(100);
        break;
    case AdjustHue:
        GaugeValue[0]->setValue(0);
        GaugeValue[1]->setValue(0);
        break;
    default:
        CompressGauge->setValue(MinFactor);
        break;
    }
}

void TColorCForm::CompressGaugeChange() {
    UpDownCompress->SetPosition(CompressGauge->value());
    edtCompress->setText(QString::number(UpDownCompress->Position()));
    RecompressPreview();
}

void TColorCForm::UpDownCompressClick() {
    edtCompress->setText(QString::number(UpDownCompress->Position()));
    // setValue only signals when the position differs, so a click that leaves the factor unchanged
    // requests no new encode.
    CompressGauge->setValue(UpDownCompress->Position());
}

void TColorCForm::ShowOriginalSize() {
    // The original size is the size of the file at factor 2, which the slider's first position
    // already asks for: one encode of the full picture serves both labels, and the label follows
    // as soon as that encode is done.
    OriginalSizeWanted = true;
    if (OriginalBytes >= 0)
        lblCompressOSize->setText(SizeLabelText(OriginalSizePrefix(), OriginalBytes));
}

void TColorCForm::RecompressPreview() {
    if (!FullCopy.Allocated() || Frozen) return;
    if (!Encoder) {
        RecompressNow();
        return;
    }
    const int factor = CompressGauge->value();
    // For example, moving the slider quickly from 2 to 5 to 9 posts sequences 1, 2 and 3. The
    // factor-2 encode of sequence 1 is not cancellable and still finishes, while sequence 2 can be
    // cancelled by sequence 3.
    const uint64_t sequence = ++RequestCount;
    // The job gets pointers, not copies. They stay valid because Release stops the encoder before
    // freeing these bitmaps, and btnOKClick stops it before replacing FullCopy.
    const BitmapHandle* full = &FullCopy;
    const BitmapHandle* source = &PreviewSource;
    // The first encode also gives the original size, so it runs to its end; every later one is
    // cancelled by the next position (or by closing) and hands back nothing.
    const bool cancellable = OriginalBytes >= 0 || sequence > 1;
    // The dialog outlives the job (Release stops the encoder first); a result still queued when
    // the dialog goes is dropped with it.
    Encoder->Post(
        [this, full, source, factor, sequence](const std::atomic<bool>& cancelled) {
            ++EncodesStarted;
            auto result = std::make_shared<TCompressResult>(
                EncodeCompressed(*full, *source, factor, &cancelled));
            if (result->Status == ERROR_USER_ABORT) {
                ++EncodesCancelled;
                return;
            }
            result->Sequence = sequence;
            // The result reaches the GUI thread through a queued call on this dialog, so
            // TakeCompressResult, the file write and the widget updates all run there. A cancelled
            // encode never gets this far.
            QMetaObject::invokeMethod(
                this, [this, result] { TakeCompressResult(*result); }, Qt::QueuedConnection);
        },
        cancellable);
}

// The synchronous path, used when there is no worker and by OK. It blocks under the hourglass and
// cannot be cancelled. Taking a new sequence number makes its result newer than anything still in
// flight.
void TColorCForm::RecompressNow() {
    if (!FullCopy.Allocated()) return;
    THourglass hourglass;
    TCompressResult result = EncodeCompressed(FullCopy, PreviewSource, CompressGauge->value());
    result.Sequence = ++RequestCount;
    TakeCompressResult(result);
}

// ShownFactor is -1 after a failed write. So the file counts as current only when the latest
// request wrote it for the slider's factor.
bool TColorCForm::CompressUpToDate() const {
    return ShownFactor == CompressGauge->value() && ShownSequence == RequestCount;
}

void TColorCForm::TakeCompressResult(const TCompressResult& result) {
    if (Frozen) return;
    // The original size is taken from the first successful factor-2 result, even when that result
    // is stale.
    if (result.Status == SUCCESS && result.Factor == MinFactor && OriginalBytes < 0) {
        OriginalBytes = int64_t(result.File.size());
        if (OriginalSizeWanted) ShowOriginalSize();
    }
    // A result older than the one shown is a position already passed.
    if (result.Sequence <= ShownSequence) return;
    // Example: with ShownSequence at 4, a late result 3 was dropped above, while result 5 is taken
    // and sets ShownSequence to 5.
    ShownSequence = result.Sequence;
    // The file of the shown factor replaces the previous one; when the encode failed there is
    // none, so OK saves nothing, and the labels and preview stay as they were.
    if (QFile::exists(CompressTempPath)) QFile::remove(CompressTempPath);
    // ShownFactor is reset before the write, so a failed or skipped write never leaves an old
    // factor looking current to CompressUpToDate.
    ShownFactor = -1;
    if (result.Status != SUCCESS || CompressTempPath.isEmpty()) return;
    // The bytes already encoded in memory are written out, so the file's size is exactly the
    // number the label shows.
    if (kivo::ReplaceFileContents(FileSystemPath(CompressTempPath), result.File,
                                  kivo::REPLACE_OWNER_ONLY) != SUCCESS)
        return;
    ShownFactor = result.Factor;
    lblCompressNSize->setText(SizeLabelText(CurrentSizePrefix(), int64_t(result.File.size())));
    // A result whose preview failed still updates the file and the size label; the paint box keeps
    // the previous preview.
    if (result.PreviewStatus == SUCCESS) L_CopyBitmap(&PreviewBitmap, &result.Preview);
    ColorCPaintBox->update();
}

// Runs at OK after FullCopy has been reloaded from the temporary file. The callback passes the
// chosen name through CompressedFileName.
void TColorCForm::SaveCompressed() {
    FileRequest request;
    request.Filter = "Jpeg files (*.jpg)|*.jpg;|";
    request.Title = tr("Compress 이미지 저장하기");
    const FileAnswer answer = AskSaveFile(
        this, request, [](const FileAnswer& chosen) { return CompressedFileName(chosen.FileName); });
    if (!answer.Accepted) return;
    const QString fileName = answer.FileName;
    // The message appears only for pictures of 8 bits or fewer, which SaveCompressedPicture widens
    // to 24.
    if (CompressedDepth(FullCopy.BitsPerPixel) != FullCopy.BitsPerPixel) {
        Current().Messages->Show(
            this, tr("JPG 이미지는 8Bit 이하로 저장 할수가 없어서 24Bit로 조정 했습니다."),
            MessageCaption, Icon::Information, Buttons::Ok);
    }
    THourglass hourglass;
    const int status =
        SaveCompressedPicture(fileName.toStdString(), FullCopy, CompressGauge->value());
    hourglass.Restore();
    if (status < 1)
        Current().Messages->Show(this, tr("이미지를 저장 할 수 없습니다."), MessageCaption,
                                 Icon::Information, Buttons::Ok);
}

// In the adjust modes OK only accepts; the command's finisher then changes the picture through
// ApplyTo. In compress mode OK saves a file and leaves the working picture alone.
void TColorCForm::btnOKClick() {
    if (Mode == AdjustCompress) {
        try {
            // The background encodes end first: FullCopy is about to be replaced.
            if (Encoder) Encoder->Stop();
            // The worker is destroyed as well as stopped, so no job is left to read FullCopy when
            // it is freed below.
            Encoder.reset();
            // If the slider moved since the last shown result, or the last write failed, the
            // current factor is encoded now. Frozen is set only after this, because
            // TakeCompressResult ignores every result once Frozen is set.
            if (!CompressUpToDate()) RecompressNow();
            Frozen = true;
            if (!CompressTempPath.isEmpty() && QFile::exists(CompressTempPath)) {
                if (FullCopy.Allocated()) L_FreeBitmap(&FullCopy);
                L_InitBitmap(&FullCopy);
                // FullCopy becomes the picture decoded from the temporary JPEG, so the saved file
                // is made from that file's picture. If loading fails, nothing is saved.
                if (L_LoadBitmap(CompressTempPath.toStdString(), &FullCopy, 0, 1) == SUCCESS)
                    SaveCompressed();
            }
        } catch (...) {
        }
    }
    // Any exception in the compress steps is swallowed, and the dialog still closes as accepted.
    accept();
}
