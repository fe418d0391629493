/*
 * Builds the folder batch dialog and runs one of three operations (resize, recompress/convert,
 * rename) over the pictures of a chosen folder. btnSelectFolderClick sets SelectedFolder and fills
 * FileList. Each page's start button checks its inputs, collects the files again, fills a
 * BatchSettings and passes it to RunOperation. RunOperation drives RunBatch with hooks that pump
 * events, move the gauge, set the caption and swap the preview, and read CancelRequested.
 * SetRunning locks the controls while a run lasts. Closing during a run sets CloseAfterRun, so
 * RunOperation closes the dialog once RunBatch returns.
 */
#include "FrmApplyFolder.h"

#include "BatchReasonKo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "FrmMain.h"
#include "FrmSizeControl.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

using namespace kivo::batch;
using namespace kivo::platform;

namespace {

// The message texts are translated at call time, in the TApplyFolderForm context, so whichever
// translator is installed then applies.
QString NoFolderMessage() { return QCoreApplication::translate("TApplyFolderForm", "적용 폴더를 선택하세요."); }
QString SizeTooSmallMessage() { return QCoreApplication::translate("TApplyFolderForm", "변경하실 폭과 높이의 크기가 너무 작습니다. 최소 10x10  "); }
QString NoNameMessage() { return QCoreApplication::translate("TApplyFolderForm", "이름을 지정해 주세요."); }
// The count is appended after the arrow, e.g. FileCountText() + "12" for twelve collected
// pictures.
QString FileCountText() { return QCoreApplication::translate("TApplyFolderForm", "적용할 파일의 갯수는 -> "); }

// What each resampling choice (BatchRun.h: names and flags) is told as.
const char* const ResampleTexts[ResampleChoiceCount] = {
    QT_TRANSLATE_NOOP("TApplyFolderForm", "Normal -\r\n\r\n변환 속도는 빠르지만,\r\n품질이 조금 낮다."),
    QT_TRANSLATE_NOOP("TApplyFolderForm", "FAVORBLACK -\r\n\r\n변환 속도 보통,\r\n품질 보통."),
    QT_TRANSLATE_NOOP("TApplyFolderForm", "RESAMPLE -\r\n\r\n변환 속도는 조금 느리지만,\r\n품질이 높다."),
    QT_TRANSLATE_NOOP("TApplyFolderForm", "BICUBIC -\r\n\r\n변환 속도는 느리지만,\r\n품질이 아주 높다."),
};
// lblWHInfo starts with this text rather than with a ResampleTexts entry, because the filter box
// gets its default index before its change signal is connected. QT_TRANSLATE_NOOP only marks the
// text; tr() translates it where it is used.
const char* const CreationWHInfo =
    QT_TRANSLATE_NOOP("TApplyFolderForm", "BICUBIC - \r\n\r\n변환 속도는 느리지만지,\r\n품질이 아주 높다.");

// "\r\n" is the line break of the dialog's texts.
QString Lines(QString text) { return text.replace("\r\n", "\n"); }

// Every dialog message goes through the platform message service with a single OK button; the icon
// is Information unless the caller passes another.
void Message(QWidget* parent, const QString& text, Icon icon = Icon::Information) {
    Current().Messages->Show(parent, text, MessageCaption, icon, Buttons::Ok);
}

// Decodes the bytes as UTF-8, so the result is meant for display and captions, not for opening
// files.
QString Std(const std::string& s) { return QString::fromStdString(s); }

// A path of the file system as the window shows and passes it on (RememberFileSystemPath).
QString Shown(const std::string& path) {
    return RememberFileSystemPath(QByteArray::fromStdString(path));
}

// The preview box: PreviewBitmap fitted (never enlarged) and centred.
class TApplyPaintBox : public QWidget {
public:
    // The fixed size is the whole drawing area that FitRect and CenterRect work in; the white fill
    // shows while no preview exists.
    TApplyPaintBox(TApplyFolderForm* form, QWidget* parent) : QWidget(parent), Form(form) {
        setFixedSize(182, 166);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

protected:
    // Any exception from fitting or painting is swallowed, so a bad preview leaves the box blank
    // instead of escaping the paint event.
    void paintEvent(QPaintEvent*) override {
        try {
            const BitmapHandle& b = Form->PreviewBitmap;
            // Nothing is drawn until a run has handed over a preview picture.
            if (!b.Allocated()) return;
            TRect r{0, 0, b.Width, b.Height};
            FitRect(r, width(), height());
            CenterRect(r, TRect{0, 0, width(), height()});
            QPainter p(this);
            // TRect keeps edges, QRect wants a size: width is Right - Left and height is Bottom -
            // Top.
            QRect dst(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
            L_PaintDC(&p, &b, nullptr, nullptr, &dst, nullptr, 0x00CC0020);
        } catch (...) {
        }
    }

private:
    // The owning dialog, read on every paint, so a new PreviewBitmap shows after update() is
    // called.
    TApplyFolderForm* Form;
};

}  // namespace

// Mirrors the pattern of renamed files, e.g. ("Photo", true) gives "EX) Photo_0000000.jpg" and
// ("Photo", false) gives "EX) Photo0000000.jpg"; an empty base still yields the suffix.
QString SampleRenameText(const QString& baseName, bool separator) {
    return "EX) " + baseName + (separator ? "_0000000.jpg" : "0000000.jpg");
}

// Lays the window out top to bottom: folder grid, preview beside the three pages, the hidden gauge
// bar, then the result-folder row.
TApplyFolderForm::TApplyFolderForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ApplyFolderForm");
    // ApplyFolderCaption is only marked for translation, so it is passed through tr() here as
    // UTF-8 bytes.
    setWindowTitle(tr(ApplyFolderCaption.toUtf8().constData()));
    // A tool window that stays on top; with only the title and close hints, it shows no minimise
    // or maximise buttons.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(538, 401);
    // Puts PreviewBitmap into the not-allocated state that the paint box, RunOperation and the
    // destructor test before using or freeing it.
    L_InitBitmap(&PreviewBitmap);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    // The folder box.
    auto* folderBox = new QGridLayout;
    lblFolderInfo = new QLabel(tr("☞ 대상폴더 -> 적용폴더  "), this);
    lblFolderInfo->setStyleSheet("font-weight: bold;");
    FolderCheckBox = new QCheckBox(tr("하위폴더 적용 "), this);
    edtFolder = new QLineEdit(this);
    // The folder edit is read-only; only the folder picker and the rename start write it, and the
    // start buttons test its text for an empty folder.
    edtFolder->setReadOnly(true);
    btnSelectFolder = new QPushButton(tr("폴더선택"), this);
    btnSelectFolder->setFlat(true);
    btnSelectFolder->setStyleSheet("border: 1px solid #909090; padding: 2px 8px;");
    lblFileCount = new QLabel(FileCountText() + "0 ", this);
    folderBox->addWidget(lblFolderInfo, 0, 0);
    folderBox->addWidget(FolderCheckBox, 0, 2, Qt::AlignRight);
    folderBox->addWidget(edtFolder, 1, 0, 1, 2);
    folderBox->addWidget(btnSelectFolder, 1, 2);
    folderBox->addWidget(lblFileCount, 2, 0, 1, 3);
    root->addLayout(folderBox);

    auto* middle = new QHBoxLayout;
    auto* previewPanel = new QWidget(this);
    previewPanel->setAutoFillBackground(true);
    previewPanel->setStyleSheet("background: white; border: 1px solid #C0C0C0;");
    auto* previewLayout = new QVBoxLayout(previewPanel);
    previewLayout->setContentsMargins(2, 2, 2, 2);
    ApplyPaintBox = new TApplyPaintBox(this, previewPanel);
    ApplyPaintBox->setObjectName("ApplyPaintBox");
    ApplyPaintBox->setStyleSheet("border: none;");
    previewLayout->addWidget(ApplyPaintBox);
    middle->addWidget(previewPanel, 0, Qt::AlignTop);

    ApplyPageControl = new QTabWidget(this);
    ApplyPageControl->addTab(BuildSizePage(), tr("크기변경"));
    ApplyPageControl->addTab(BuildCompressPage(), tr("용량 && 형식 변경"));
    ApplyPageControl->addTab(BuildRenamePage(), tr("이름변경"));
    middle->addWidget(ApplyPageControl, 1);
    root->addLayout(middle, 1);

    // The gauge bar stays hidden until SetRunning(true) shows it.
    pnlGaugeBar = new QWidget(this);
    auto* gaugeLayout = new QHBoxLayout(pnlGaugeBar);
    gaugeLayout->setContentsMargins(0, 0, 0, 0);
    Gauge = new QProgressBar(pnlGaugeBar);
    Gauge->setTextVisible(false);
    Gauge->setStyleSheet(
        "QProgressBar { border: 1px solid #A0A0A0; background: white; }"
        "QProgressBar::chunk { background: teal; }");
    btnCancel = new QPushButton(tr("취소"), pnlGaugeBar);
    gaugeLayout->addWidget(Gauge, 1);
    gaugeLayout->addWidget(btnCancel);
    pnlGaugeBar->hide();
    root->addWidget(pnlGaugeBar);

    auto* bottom = new QHBoxLayout;
    lblResultFolder = new QLabel(tr("변환된 화일 폴더 : "), this);
    edtResultFolder = new QLineEdit(this);
    edtResultFolder->setReadOnly(true);
    // The result folder edit acts as a link: eventFilter turns a mouse release on it into
    // edtResultFolderClick.
    edtResultFolder->setCursor(Qt::PointingHandCursor);
    edtResultFolder->setToolTip(tr("폴더로 이동합니다."));
    edtResultFolder->installEventFilter(this);
    btnOK = new QPushButton(tr("닫기"), this);
    // As the default button, Enter closes the dialog; close() goes through closeEvent, which
    // defers the close while a run lasts.
    btnOK->setDefault(true);
    bottom->addWidget(lblResultFolder);
    bottom->addWidget(edtResultFolder, 1);
    bottom->addWidget(btnOK);
    root->addLayout(bottom);

    connect(btnSelectFolder, &QPushButton::clicked, this, [this] { btnSelectFolderClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { close(); });
}

TApplyFolderForm::~TApplyFolderForm() {
    // Frees only a bitmap that was actually allocated, relying on the constructor's L_InitBitmap.
    if (PreviewBitmap.Allocated()) L_FreeBitmap(&PreviewBitmap);
}

QWidget* TApplyFolderForm::BuildSizePage() {
    auto* page = new QWidget;
    page->setObjectName("WHSizeTabSheet");
    auto* layout = new QVBoxLayout(page);
    chkInsertORRatio = new QCheckBox(tr("크기조정을 비율 / 입력"), page);
    // Checked means ratio mode, matching the panels: the ratio panel shows and the pixel panel
    // starts hidden.
    chkInsertORRatio->setChecked(true);
    layout->addWidget(chkInsertORRatio);

    SizeRatioBPanel = new QWidget(page);
    auto* ratio = new QHBoxLayout(SizeRatioBPanel);
    ratio->setContentsMargins(0, 0, 0, 0);
    ratio->addWidget(new QLabel(tr("비율 : "), SizeRatioBPanel));
    comRatioValue = new QComboBox(SizeRatioBPanel);
    for (int i = 0; i < PercentChoiceCount; ++i)
        comRatioValue->addItem(QString("%1 %").arg(PercentOfChoice(i)));
    // The ratio box starts on its sixth entry; its percentage comes from PercentOfChoice.
    comRatioValue->setCurrentIndex(5);
    ratio->addWidget(comRatioValue, 1);
    layout->addWidget(SizeRatioBPanel);

    SizeInsertBPanel = new QWidget(page);
    auto* insert = new QGridLayout(SizeInsertBPanel);
    insert->setContentsMargins(0, 0, 0, 0);
    QFont bold = font();
    bold.setBold(true);
    edtSizeWidth = new QLineEdit("0", SizeInsertBPanel);
    edtSizeHeight = new QLineEdit("0", SizeInsertBPanel);
    for (QLineEdit* e : {edtSizeWidth, edtSizeHeight}) {
        // Four characters cap width and height at 9999; the event filter keeps the edits to
        // digits.
        e->setMaxLength(4);
        e->setFont(bold);
        e->installEventFilter(this);
    }
    insert->addWidget(new QLabel(tr("픽셀 너비 : "), SizeInsertBPanel), 0, 0);
    insert->addWidget(edtSizeWidth, 0, 1);
    insert->addWidget(new QLabel(tr("픽셀 높이 : "), SizeInsertBPanel), 1, 0);
    insert->addWidget(edtSizeHeight, 1, 1);
    SizeInsertBPanel->hide();
    layout->addWidget(SizeInsertBPanel);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(tr("리샘플링 필터 :  "), page));
    cbxReSampleFilter = new QComboBox(page);
    for (int i = 0; i < ResampleChoiceCount; ++i) cbxReSampleFilter->addItem(ResampleChoiceName(i));
    // The index is set before the change signal is connected, so the info label keeps
    // CreationWHInfo until the user picks a filter.
    cbxReSampleFilter->setCurrentIndex(DefaultResampleChoice);
    filter->addWidget(cbxReSampleFilter, 1);
    layout->addLayout(filter);
    lblWHInfo = new QLabel(Lines(tr(CreationWHInfo)), page);
    lblWHInfo->setStyleSheet("color: #404040;");
    layout->addWidget(lblWHInfo);
    layout->addStretch(1);
    btnApplyWHSize = new QPushButton(tr("변경하기"), page);
    btnApplyWHSize->setFont(bold);
    layout->addWidget(btnApplyWHSize, 0, Qt::AlignRight);

    // Connected to clicked, not toggled, so only user clicks switch the panels; setChecked calls
    // do not.
    connect(chkInsertORRatio, &QCheckBox::clicked, this, [this] { chkInsertORRatioClick(); });
    connect(cbxReSampleFilter, &QComboBox::currentIndexChanged, this,
            [this] { cbxReSampleFilterChange(); });
    connect(btnApplyWHSize, &QPushButton::clicked, this, [this] { btnApplyWHSizeClick(); });
    return page;
}

QWidget* TApplyFolderForm::BuildCompressPage() {
    auto* page = new QWidget;
    page->setObjectName("CompressTabSheet");
    auto* outer = new QVBoxLayout(page);
    CompressBPanel = new QWidget(page);
    auto* layout = new QGridLayout(CompressBPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("압축률 : "), CompressBPanel), 0, 0);
    CompressGauge = new QSlider(Qt::Horizontal, CompressBPanel);
    // The slider and the up-down share the MinimumQuality..MaximumQuality range so either can
    // mirror the other.
    CompressGauge->setRange(MinimumQuality, MaximumQuality);
    CompressGauge->setValue(MinimumQuality);
    layout->addWidget(CompressGauge, 0, 1);
    // Display only: CompressGaugeChange and UpDownCompressClick write the number, and
    // btnCompressClick reads the slider instead.
    edtCompress = new QLineEdit("2", CompressBPanel);
    edtCompress->setReadOnly(true);
    edtCompress->setFixedWidth(40);
    layout->addWidget(edtCompress, 0, 2);
    UpDownCompress = new TUpDown(CompressBPanel);
    UpDownCompress->Min = MinimumQuality;
    UpDownCompress->Max = MaximumQuality;
    UpDownCompress->SetPosition(MinimumQuality);
    layout->addWidget(UpDownCompress, 0, 3);

    layout->addWidget(new QLabel(tr("변환후 파일형식 : "), CompressBPanel), 1, 0);
    // Three formats a line: six in one line do not fit beside the caption.
    auto* radios = new QGridLayout;
    JPGRadioButton = new QRadioButton("JPG", CompressBPanel);
    BMPRadioButton = new QRadioButton("BMP", CompressBPanel);
    PCXRadioButton = new QRadioButton("PCX", CompressBPanel);
    TIFRadioButton = new QRadioButton("TIF", CompressBPanel);
    GIFRadioButton = new QRadioButton("GIF", CompressBPanel);
    WEBPRadioButton = new QRadioButton("WEBP", CompressBPanel);
    // JPG is also what btnCompressClick falls back to when none of the other five is checked.
    JPGRadioButton->setChecked(true);
    int at = 0;
    for (QRadioButton* r : {JPGRadioButton, BMPRadioButton, PCXRadioButton, TIFRadioButton,
                            GIFRadioButton, WEBPRadioButton}) {
        // Row at/3, column at%3: JPG, BMP, PCX fill row 0 and TIF, GIF, WEBP fill row 1.
        radios->addWidget(r, at / 3, at % 3);
        ++at;
    }
    layout->addLayout(radios, 1, 1, 1, 3);
    auto* label2 = new QLabel(
        tr("압축률이 높아지면\n - 퀄리티(품질)가 낮아진다.\n - 용량이 작아진다.\n"
        "압축률을 높이면\n - 퀄리티(품질)이 높아진다.\n - 용량이 커진다."),
        CompressBPanel);
    label2->setObjectName("Label2");
    label2->setStyleSheet("color: #404040;");
    layout->addWidget(label2, 2, 0, 1, 4);
    outer->addWidget(CompressBPanel);
    outer->addStretch(1);
    btnCompress = new QPushButton(tr("변경하기"), page);
    QFont bold = font();
    bold.setBold(true);
    btnCompress->setFont(bold);
    outer->addWidget(btnCompress, 0, Qt::AlignRight);

    // The two controls feed each other. An up-down click sets the slider, and if the value
    // changed, valueChanged runs CompressGaugeChange, which writes the same position back.
    connect(CompressGauge, &QSlider::valueChanged, this, [this] { CompressGaugeChange(); });
    connect(UpDownCompress, &TUpDown::Clicked, this, [this] { UpDownCompressClick(); });
    connect(btnCompress, &QPushButton::clicked, this, [this] { btnCompressClick(); });
    return page;
}

QWidget* TApplyFolderForm::BuildRenamePage() {
    auto* page = new QWidget;
    page->setObjectName("ReNameTabSheet");
    auto* layout = new QVBoxLayout(page);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(tr("파일이름 : "), page));
    // The default name matches the sample label below, which assumes the separator box is checked.
    edtReName = new QLineEdit("Kivo Image Editor", page);
    edtReName->setMaxLength(50);
    name->addWidget(edtReName, 1);
    layout->addLayout(name);
    PeriodCheckBox = new QCheckBox(tr("구분자 넣기(_)"), page);
    PeriodCheckBox->setChecked(true);
    layout->addWidget(PeriodCheckBox);
    lblSampleRename = new QLabel("EX) Kivo Image Editor_0000000.jpg  ", page);
    layout->addWidget(lblSampleRename);
    auto* label4 = new QLabel(
        tr("특수문자(*, -, %, #, @ 등)가 \n포함된 경우엔 \n파일이름이 바뀌지 않습니다. "), page);
    label4->setObjectName("Label4");
    label4->setStyleSheet("color: #A00000;");
    layout->addWidget(label4);
    layout->addStretch(1);
    btnRename = new QPushButton(tr("변경하기"), page);
    QFont bold = font();
    bold.setBold(true);
    btnRename->setFont(bold);
    layout->addWidget(btnRename, 0, Qt::AlignRight);

    connect(PeriodCheckBox, &QCheckBox::clicked, this, [this] { PeriodCheckBoxClick(); });
    // textEdited fires only for user typing, so the sample name follows the edit without reacting
    // to programmatic setText.
    connect(edtReName, &QLineEdit::textEdited, this, [this] { PeriodCheckBoxClick(); });
    connect(btnRename, &QPushButton::clicked, this, [this] { btnRenameClick(); });
    return page;
}

void TApplyFolderForm::CollectFolderFiles() {
    // Reads the sub-folder box as it is now, so each start button that calls this counts a toggle
    // made after the folder was picked.
    FileList = kivo::batch::CollectFolderFiles(FileSystemPath(SelectedFolder),
                                               FolderCheckBox->isChecked());
}

void TApplyFolderForm::btnSelectFolderClick() {
    // The picker opens at the last chosen folder; a cancelled pick returns empty and leaves every
    // field as it was.
    const QString folder = Current().Pickers->Folder(this, tr("폴더선택"), SelectedFolder);
    if (folder.isEmpty()) return;
    SelectedFolder = folder;
    edtFolder->setText(folder);
    CollectFolderFiles();
    lblFileCount->setText(FileCountText() + QString::number(FileList.size()));
    // Until a run names its output folder, the result link points at the source folder.
    edtResultFolder->setText(folder);
}

void TApplyFolderForm::chkInsertORRatioClick() {
    const bool ratio = chkInsertORRatio->isChecked();
    SizeRatioBPanel->setVisible(ratio);
    SizeInsertBPanel->setVisible(!ratio);
}

void TApplyFolderForm::cbxReSampleFilterChange() {
    const int index = cbxReSampleFilter->currentIndex();
    // Guards against -1 (no current item) and any index beyond ResampleTexts.
    if (index >= 0 && index < ResampleChoiceCount) lblWHInfo->setText(Lines(tr(ResampleTexts[index])));
}

void TApplyFolderForm::CompressGaugeChange() {
    UpDownCompress->SetPosition(CompressGauge->value());
    edtCompress->setText(QString::number(CompressGauge->value()));
}

void TApplyFolderForm::UpDownCompressClick() {
    CompressGauge->setValue(UpDownCompress->Position());
    edtCompress->setText(QString::number(UpDownCompress->Position()));
}

void TApplyFolderForm::PeriodCheckBoxClick() {
    lblSampleRename->setText(SampleRenameText(edtReName->text(), PeriodCheckBox->isChecked()));
}

void TApplyFolderForm::edtResultFolderClick() {
    // A blank or whitespace-only path opens nothing.
    const QString folder = edtResultFolder->text().trimmed();
    if (!folder.isEmpty()) Current().Desktop->OpenFolder(folder);
}

bool TApplyFolderForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the release, so the click only opens the folder.
    if (watched == edtResultFolder && event->type() == QEvent::MouseButtonRelease) {
        edtResultFolderClick();
        return true;
    }
    // The size edits take digits and control keys only.
    if ((watched == edtSizeWidth || watched == edtSizeHeight) &&
        event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Text whose first character is above code 32 and not a digit is swallowed: "a" is
        // blocked, "7" passes, and Backspace or arrow keys (code 32 or lower, or no text) reach
        // the edit.
        if (!text.isEmpty() && text[0].unicode() > 32 && !(text[0] >= '0' && text[0] <= '9'))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TApplyFolderForm::SetRunning(bool running) {
    // IsRunning is what closeEvent, reject and Running() test.
    IsRunning = running;
    // One run at a time: every start button, the pages and the folder choice wait for it.
    for (QWidget* w :
         {static_cast<QWidget*>(btnApplyWHSize), static_cast<QWidget*>(btnCompress),
          static_cast<QWidget*>(btnRename), static_cast<QWidget*>(CompressBPanel),
          static_cast<QWidget*>(btnSelectFolder), static_cast<QWidget*>(FolderCheckBox)})
        w->setEnabled(!running);
    // The tab bar is disabled so the page cannot change mid-run; settings are read once at start,
    // so the controls left enabled cannot alter a run.
    ApplyPageControl->tabBar()->setEnabled(!running);
    btnCancel->setEnabled(running);
    // The cancel button and the gauge appear only while running.
    pnlGaugeBar->setVisible(running);
}

void TApplyFolderForm::RunOperation(const BatchSettings& settings, const QString& doneCaption,
                                    const std::function<QString(const BatchItem&)>& caption) {
    // The run works on a copy of FileList made now, so the list it walks does not change while
    // events are pumped.
    const std::vector<std::string> files = FileList;
    // With no files the range is 0..0.
    Gauge->setRange(0, std::max<int>(0, int(files.size())));
    Gauge->setValue(0);
    // Cleared before each run so a cancel from an earlier run does not stop this one.
    CancelRequested = false;
    LastResult = {};
    SetRunning(true);
    try {
        BatchHooks hooks;
        // RunBatch reads the flag through this pointer; btnCancelClick, closeEvent and reject set
        // it from events handled by Pump.
        hooks.Cancel = &CancelRequested;
        // Gives the event loop up to 10 ms per call, so repaints, the cancel button and close
        // requests are handled while RunBatch runs on this thread.
        hooks.Pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); };
        // Captures locals by reference, which is valid because the hook is only used inside
        // RunBatch.
        hooks.ItemDone = [&](const BatchItem& item) {
            if (item.Preview.Allocated()) {
                // Only an allocated preview replaces the shown one, so items without one keep the
                // last picture on screen.
                PreviewBitmap = item.Preview;
                ApplyPaintBox->update();
            }
            setWindowTitle(caption(item));
            // Index counts from 0: the first item sets the gauge to 1, and the twelfth of twelve
            // fills it.
            Gauge->setValue(item.Index + 1);
        };
        LastResult = RunBatch(files, settings, hooks);
    } catch (...) {
    }
    // Runs even when RunBatch threw; LastResult then stays empty and no failures are shown.
    SetRunning(false);
    setWindowTitle(doneCaption);
    // ShowFailures returns at once when a close is pending, so closing mid-run shows no message
    // box.
    ShowFailures();
    if (CloseAfterRun) {
        // Cleared before close() so a later run does not close the dialog again; IsRunning is
        // already false here, so closeEvent lets the close through.
        CloseAfterRun = false;
        close();
    }
}

void TApplyFolderForm::ShowFailures() {
    if (CloseAfterRun) return;
    // A refusal reason is shown on its own, in place of any per-file list.
    if (LastResult.Refused)
        return Message(this, Std(BatchReasonKo(LastResult.Refused)), Icon::Warning);
    if (LastResult.Failures.empty()) return;
    // At most 25 failures are listed: with 30, the loop adds 25 entries, then "… 외 5개" and stops;
    // with exactly 25 the extra line never appears.
    constexpr int Shown = 25;
    QString text =
        QString(tr("다음 사진 %1개를 처리하지 못했습니다.\n\n")).arg(LastResult.Failures.size());
    int n = 0;
    for (const BatchFailure& f : LastResult.Failures) {
        if (n++ == Shown) {
            text += QString(tr("… 외 %1개\n")).arg(LastResult.Failures.size() - Shown);
            break;
        }
        text += Std(f.Path) + "\n    " + Std(BatchReasonKo(f.Reason)) + "\n";
    }
    Message(this, text, Icon::Warning);
}

void TApplyFolderForm::btnApplyWHSizeClick() {
    // An empty folder edit means no folder has been picked yet.
    if (edtFolder->text().isEmpty()) return Message(this, NoFolderMessage());
    // Collects again so files added, or a sub-folder box changed, since the pick are included.
    CollectFolderFiles();
    // The run makes the folder, or says why it cannot.
    const std::string output = OutputFolderFor(FileSystemPath(SelectedFolder), ResizeFolderName);
    BatchSettings s;
    s.Operation = BatchOperation::Resize;
    s.OutputFolder = output;
    // Percent mode uses only the ratio index; width and height are parsed only when the pixel
    // panel is active.
    s.PercentMode = chkInsertORRatio->isChecked();
    s.PercentIndex = comRatioValue->currentIndex();
    s.ResampleFlags = ResampleChoiceFlags(cbxReSampleFilter->currentIndex());
    if (!s.PercentMode) {
        bool okW = false, okH = false;
        s.Width = edtSizeWidth->text().toInt(&okW);
        s.Height = edtSizeHeight->text().toInt(&okH);
        // An empty edit fails toInt, e.g. a blank width gives "'' is not a valid integer value"
        // with an error icon.
        if (!okW || !okH) {
            const QString bad = !okW ? edtSizeWidth->text() : edtSizeHeight->text();
            return Message(this, QString("'%1' is not a valid integer value").arg(bad),
                           Icon::Error);
        }
        if (EntrySizeTooSmall(s.Width, s.Height)) return Message(this, SizeTooSmallMessage());
    }
    // Set only after all checks pass, so a refused entry leaves the previous result folder shown.
    edtResultFolder->setText(Shown(output));
    // The caption names the file and its size, e.g. "a.jpg 폭 : 800 높이 : 600".
    RunOperation(s, tr("적용 완료"), [](const BatchItem& item) {
        return QFileInfo(Std(item.Path)).fileName() + tr(" 폭 : ") + QString::number(item.Width) +
               tr(" 높이 : ") + QString::number(item.Height);
    });
}

void TApplyFolderForm::btnCompressClick() {
    if (edtFolder->text().isEmpty()) return Message(this, NoFolderMessage());
    CollectFolderFiles();
    const std::string output = OutputFolderFor(FileSystemPath(SelectedFolder), CompressFolderName);
    edtResultFolder->setText(Shown(output));
    BatchSettings s;
    s.Operation = BatchOperation::Convert;
    s.OutputFolder = output;
    // Quality comes from the slider; edtCompress and the up-down only mirror it.
    s.Quality = CompressGauge->value();
    // The first checked button in this chain wins, and JPG is the remaining case.
    s.Target = BMPRadioButton->isChecked()    ? ConvertTarget::BMP
               : PCXRadioButton->isChecked()  ? ConvertTarget::PCX
               : TIFRadioButton->isChecked()  ? ConvertTarget::TIF
               : GIFRadioButton->isChecked()  ? ConvertTarget::GIF
               : WEBPRadioButton->isChecked() ? ConvertTarget::WEBP
                                              : ConvertTarget::JPG;
    RunOperation(s, tr("변경 완료"),
                 [](const BatchItem& item) { return QFileInfo(Std(item.Path)).fileName(); });
}

void TApplyFolderForm::btnRenameClick() {
    if (edtFolder->text().isEmpty()) return Message(this, NoFolderMessage());
    // The focus goes back to the name edit so the user can type the missing name.
    if (edtReName->text().isEmpty()) {
        Message(this, NoNameMessage());
        edtReName->setFocus();
        return;
    }
    edtFolder->setText(SelectedFolder);
    CollectFolderFiles();
    lblFileCount->setText(FileCountText() + QString::number(FileList.size()));
    // Renaming happens in place, so the result link is the source folder itself.
    edtResultFolder->setText(SelectedFolder);
    BatchSettings s;
    s.Operation = BatchOperation::Rename;
    // toStdString encodes the base name as UTF-8.
    s.BaseName = edtReName->text().toStdString();
    s.Separator = PeriodCheckBox->isChecked();
    // The caption shows "old -> new"; an empty Output shows the original path on both sides.
    RunOperation(s, tr("변환 완료"), [](const BatchItem& item) {
        return QFileInfo(Std(item.Path)).fileName() + " -> " +
               Std(item.Output.empty() ? item.Path : item.Output);
    });
}

// Only raises the flag; RunBatch sees it through hooks.Cancel at its next check.
void TApplyFolderForm::btnCancelClick() { CancelRequested = true; }

void TApplyFolderForm::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open; RunOperation calls close() again once
    // CloseAfterRun is set and the run has ended.
    if (IsRunning) {
        // The run ends after the picture in hand; the dialog closes then.
        CancelRequested = true;
        CloseAfterRun = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape goes through reject rather than closeEvent, so during a run it gets the same deferred
// close.
void TApplyFolderForm::reject() {
    if (IsRunning) {
        CancelRequested = true;
        CloseAfterRun = true;
        return;
    }
    QDialog::reject();
}
