/*
 * Runs picture filters. The one-shot filters go through RunPictureCommand on a 24-bit working
 * picture, two of them after asking for a number in an input box. The comic filter runs in a
 * dialog: a click applies the effect around the clicked point one column at a time, processing
 * events between columns so the result appears as it is made. On OK the command moves ResultBitmap
 * into WorkBitmap. RegisterKivoFilterCommands binds each handler to its command name.
 */
#include "FrmKivoFilters.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>

#include "CommandPatterns.h"
#include "FrmMain.h"
#include "FrmSizeControl.h"
#include "Hourglass.h"
#include "KivoFilters.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

using namespace kivo::platform;

namespace {

// Translated under the dialog's class context, so these texts share that context with the class's
// tr() strings.
QString InfoText() { return QCoreApplication::translate("TKivoFilterForm", "마우스로 원하는 위치를 클릭하시면 코믹하게 변합니다. "); }
QString ApplyingText() { return QCoreApplication::translate("TKivoFilterForm", "적용 중 입니다. 적용중에 마우스로 다시 클릭(Click) 하시면 다시 적용되므로 기다려 주세요. "); }

// Converts in place and only when needed: an empty or already 24-bit bitmap is left as it is.
void To24Bits(BitmapHandle& bitmap) {
    if (bitmap.Allocated() && bitmap.BitsPerPixel != 24)
        L_ColorResBitmap(&bitmap, &bitmap, 24, CRF_BYTEORDERBGR);
}

void SetLabelColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// A one-shot filter: nothing without a picture; the undo copy; the picture as the 24-bit screen
// bitmap it is filtered on; the result back in WorkBitmap.
void RunOwnFilter(TMainForm& form, const std::function<void(BitmapHandle&)>& filter) {
    PictureCommandOptions silent;
    silent.EmptyMessage.clear();
    RunPictureCommand(
        form,
        [&filter](BitmapHandle& work) {
            To24Bits(work);
            filter(work);
        },
        silent);
}

// The input box of line frame and tiles; nothing when cancelled.
std::optional<QString> Ask(TMainForm& form, const QString& caption, const QString& prompt) {
    return Current().Pickers->InputBox(&form, caption, prompt, QString());
}

}  // namespace

// Draws the bitmap at its own size from the top-left corner, without scaling; LoadPicture fixes
// the box to the bitmap's size, so the scroll area scrolls a larger picture.
void TKivoFilterPaintBox::paintEvent(QPaintEvent*) {
    if (!Bitmap || !Bitmap->Allocated()) return;
    QPainter p(this);
    const QRect dst(0, 0, Bitmap->Width, Bitmap->Height);
    L_PaintDC(&p, Bitmap, nullptr, nullptr, &dst, nullptr, SRCCOPY);
}

// Only the left button counts; since the box shows the picture pixel for pixel, the coordinates
// passed on are picture coordinates.
void TKivoFilterPaintBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit Clicked(int(event->position().x()), int(event->position().y()));
}

TKivoFilterForm::TKivoFilterForm(TMainForm& mainForm) : QDialog(&mainForm) {
    setObjectName("KivoFilterForm");
    setWindowTitle(tr("키보 필터"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(537, 583);
    QFont font("NanumGothic");
    font.setPixelSize(12);
    setFont(font);

    lblInfo = new QLabel(InfoText(), this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setGeometry(16, 4, 505, 18);
    SetLabelColour(lblInfo, Qt::blue);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName("ScrollBox");
    ScrollBox->setGeometry(16, 24, 500, 472);
    ScrollBox->setAlignment(Qt::AlignCenter);  // a smaller picture sits in the middle
    QPalette white = ScrollBox->palette();
    white.setColor(QPalette::Window, Qt::white);
    ScrollBox->setPalette(white);
    ScrollBox->setBackgroundRole(QPalette::Window);
    // Created without a parent; setWidget gives the scroll area ownership of it.
    PaintBox = new TKivoFilterPaintBox;
    PaintBox->setObjectName("PaintBox");
    PaintBox->Bitmap = &ResultBitmap;
    PaintBox->setCursor(Qt::CrossCursor);
    ScrollBox->setWidget(PaintBox);

    Label9 = new QLabel(tr("영역 크기 :   "), this);
    Label9->setGeometry(16, 508, 80, 20);
    SetLabelColour(Label9, Qt::blue);
    Gauge = new QSlider(Qt::Horizontal, this);
    Gauge->setObjectName("Gauge");
    Gauge->setProperty("tag", 1);
    Gauge->setRange(1, 2000);
    Gauge->setValue(500);
    Gauge->setSingleStep(10);
    Gauge->setGeometry(96, 508, 300, 20);
    edtValue1 = new QLineEdit("500", this);
    edtValue1->setObjectName("edtValue1");
    edtValue1->setReadOnly(true);
    edtValue1->setGeometry(404, 506, 60, 22);
    QPalette red = edtValue1->palette();
    red.setColor(QPalette::Text, Qt::red);
    edtValue1->setPalette(red);
    UpDown = new TUpDown(this);
    UpDown->setObjectName("UpDown");
    UpDown->setProperty("tag", 1);
    UpDown->Min = 1;
    UpDown->Max = 2000;
    UpDown->SetPosition(500);
    UpDown->setGeometry(466, 506, 20, 22);
    // Hidden, yet its value of 100 is still read as the magnified area on each click.
    MagAreaEdit = new QSpinBox(this);
    MagAreaEdit->setObjectName("MagAreaEdit");
    MagAreaEdit->setRange(1, 1000);
    MagAreaEdit->setValue(100);
    MagAreaEdit->hide();

    btnOK = new QPushButton(tr("확  인"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    QFont bold = btnOK->font();
    bold.setBold(true);
    btnOK->setFont(bold);
    btnOK->setGeometry(352, 544, 80, 28);
    btnCANCEL = new QPushButton(tr("취  소"), this);
    btnCANCEL->setObjectName("btnCANCEL");
    btnCANCEL->setGeometry(440, 544, 80, 28);

    connect(PaintBox, &TKivoFilterPaintBox::Clicked, this, &TKivoFilterForm::PaintBoxClick);
    connect(Gauge, &QSlider::valueChanged, this, &TKivoFilterForm::GaugeChange);
    connect(UpDown, &TUpDown::Clicked, this, &TKivoFilterForm::UpDownClick);
    connect(btnOK, &QPushButton::clicked, this, &TKivoFilterForm::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, &TKivoFilterForm::btnCANCELClick);
}

// The picture becomes 24 bits before it is used as the result, so both bitmaps share one layout.
void TKivoFilterForm::LoadPicture(const BitmapHandle& work) {
    SourceBitmap = work;
    To24Bits(SourceBitmap);
    ResultBitmap = SourceBitmap;
    PaintBox->setFixedSize(ResultBitmap.Width, ResultBitmap.Height);
    PaintBox->update();
}

void TKivoFilterForm::PaintBoxClick(int x, int y) {
    // Busy stops a click made during the events processed below from starting a second pass inside
    // the first.
    if (Busy || !SourceBitmap.Allocated()) return;
    THourglass hourglass;
    lblInfo->setText(ApplyingText());
    SetLabelColour(lblInfo, Qt::red);
    // repaint draws the notice at once, before the first column is computed, instead of waiting
    // for the event loop.
    lblInfo->repaint();
    Busy = true;
    ComicParameters p;
    p.Position = Gauge->value();
    p.MagArea = MagAreaEdit->value();
    ComicCenter(x, y, &p.CenterX, &p.CenterY);
    // The dialog may be closed from the events processed between columns.
    QPointer<TKivoFilterForm> self(this);
    // An exception ends the pass early but is swallowed, so Busy and the label are still reset
    // below.
    try {
        // One column per step: column i is filled, only that strip is repainted, and pending
        // events run, so a 1000-pixel-wide picture gives 1000 rounds of events.
        for (int i = 0; i < SourceBitmap.Width; ++i) {
            ComicColumns(SourceBitmap, ResultBitmap, p, i, i + 1);
            PaintBox->update(i, 0, 1, ResultBitmap.Height);
            QCoreApplication::processEvents();
            // Testing self first keeps isVisible from being called on a dialog those events
            // destroyed.
            if (!self || !isVisible()) break;
        }
    } catch (...) {
    }
    // After destruction no member may be touched, so the reset is skipped.
    if (!self) return;
    Busy = false;
    lblInfo->setText(InfoText());
    SetLabelColour(lblInfo, Qt::blue);
    lblInfo->repaint();
    PaintBox->update();
}

// The text shows the up-down's position; with equal ranges it equals the slider's value.
void TKivoFilterForm::GaugeChange() {
    UpDown->SetPosition(Gauge->value());
    edtValue1->setText(QString::number(UpDown->Position()));
}

// Setting the slider also fires GaugeChange, which writes the same text again.
void TKivoFilterForm::UpDownClick() {
    Gauge->setValue(UpDown->Position());
    edtValue1->setText(QString::number(UpDown->Position()));
}

void TKivoFilterForm::btnOKClick() { accept(); }

void TKivoFilterForm::btnCANCELClick() { reject(); }

void TKivoFilterForm::done(int result) {
    // The result stays for the command to read; the picture as it opened is no longer needed.
    if (SourceBitmap.Allocated()) L_FreeBitmap(&SourceBitmap);
    QDialog::done(result);
}

void TBXItemFilterSepiaClick(TMainForm& form) {
    RunOwnFilter(form, [](BitmapHandle& w) { w = FilterSepia(std::move(w)); });
}

void TBXItemFilterBlueToneClick(TMainForm& form) {
    RunOwnFilter(form, [](BitmapHandle& w) { w = FilterBlueTone(std::move(w)); });
}

void TBXItemFilterWindKakusanClick(TMainForm& form) {
    // The program's one random sequence, shared with the work area's crop-size text.
    RunOwnFilter(form, [](BitmapHandle& w) { w = FilterWindKakusan(std::move(w), RandSeed); });
}

void TBXItemFilterWindGizaGizaHartClick(TMainForm& form) {
    RunOwnFilter(form, [](BitmapHandle& w) { w = FilterWindGizaGizaHart(std::move(w)); });
}

void TBXItemFilterButtonizeClick(TMainForm& form) {
    // Checked before the input box, so there is no prompt without a picture or while busy.
    if (!form.WorkBitmap.Allocated() || form.Busy()) return;
    const auto text = Ask(form, QCoreApplication::translate("TKivoFilterForm", "테두리 폭의 값을 입력해 주세요."), QCoreApplication::translate("TKivoFilterForm", "1~100 사이의 값"));
    if (!text) return;
    bool number = false;
    // Text that is not a number falls back to 5. The number is not held to the prompt's range: 300
    // becomes 300 & 0xFF = 44, and -1 becomes 255.
    int width = text->trimmed().toInt(&number);
    if (!number) width = 5;
    RunOwnFilter(form, [width](BitmapHandle& w) { FilterButtonize(w, uint8_t(width & 0xFF), 150); });
}

void TBXItemFilterTilesClick(TMainForm& form) {
    if (!form.WorkBitmap.Allocated() || form.Busy()) return;
    const auto text = Ask(form, QCoreApplication::translate("TKivoFilterForm", "타일의 갯수를 입력해 주세요."), QCoreApplication::translate("TKivoFilterForm", "권장은 2~50 사이"));
    if (!text) return;
    bool number = false;
    // Example: a picture 300 pixels wide with 400 tiles gives 300 / 400 = 0 and returns; 0, 1 and
    // negative counts fail n < 2.
    const int n = text->trimmed().toInt(&number);
    // A tile narrower or lower than one pixel would never be drawn: no change and no undo copy.
    if (!number || n < 2 || form.WorkBitmap.Width / n == 0 || form.WorkBitmap.Height / n == 0)
        return;
    RunOwnFilter(form, [n](BitmapHandle& w) { MakeTiles(w, n); });
}

void actHightClassComicFilterExecute(TMainForm& form) {
    DialogCommandOptions options;
    // The screen bitmaps are 24-bit: the picture stays so, also after cancel (not undoable).
    options.Before = [](TMainForm& f) { To24Bits(f.WorkBitmap); };
    RunDialogCommand<TKivoFilterForm>(
        form,
        [](TMainForm& f) {
            // Before has already made the picture 24-bit, so LoadPicture's own conversion finds
            // nothing to do.
            auto dialog = std::make_unique<TKivoFilterForm>(f);
            dialog->LoadPicture(f.WorkBitmap);
            return dialog;
        },
        [](TMainForm& f, TKivoFilterForm& d) {
            // The result is moved, not copied, into WorkBitmap, and only when the dialog holds
            // one.
            if (d.ResultBitmap.Allocated()) f.WorkBitmap = std::move(d.ResultBitmap);
        },
        options);
}

// Each registered lambda captures form by reference, so form must outlive the registrations; the
// lambda ignores its int argument.
void RegisterKivoFilterCommands(TMainForm& form) {
    const std::pair<const char*, void (*)(TMainForm&)> commands[] = {
        {"TBXItemFilterSepia", TBXItemFilterSepiaClick},
        {"TBXItemFilterBlueTone", TBXItemFilterBlueToneClick},
        {"TBXItemFilterWindKakusan", TBXItemFilterWindKakusanClick},
        {"TBXItemFilterWindGizaGizaHart", TBXItemFilterWindGizaGizaHartClick},
        {"TBXItemFilterButtonize", TBXItemFilterButtonizeClick},
        {"TBXItemFilterTiles", TBXItemFilterTilesClick},
        {"actHightClassComicFilter", actHightClassComicFilterExecute},
    };
    // handler = handler copies the function pointer into the lambda instead of capturing the
    // structured binding.
    for (const auto& [name, handler] : commands)
        form.RegisterCommand(name, [&form, handler = handler](int) { handler(form); });
}
