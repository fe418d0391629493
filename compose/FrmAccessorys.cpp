/*
 * A dialog that either blends a PNG accessory into a copy of the main picture or writes text on
 * it, chosen by SetAccessoryMode or SetTextMode right after construction. BaseImage is the picture
 * promoted to 24 bits, InitialImage is kept for "원본", and CurrentImage is the working picture.
 * PictureView caches CurrentImage as RGB32 for painting and is refreshed whole or in rectangles.
 * In accessory mode the accessory is blended into CurrentImage at one place only: BlendedRect
 * remembers that place, and each move restores it from BaseImage before blending again. In text
 * mode the text is drawn only while painting until "적용" burns it in. OK leaves the outcome in
 * Result for the command's apply step.
 */
#include "FrmAccessorys.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include "BannerStrip.h"
#include "CommandPatterns.h"
#include "FrmEXIFInfo.h"
#include "FrmMain.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"

using namespace kivo::platform;

namespace {

// The preview: a widget of the picture's size whose painting and mouse go to the dialog.
class TPaintBox final : public QWidget {
public:
    TPaintBox(TAccessorysForm& form, QWidget* parent) : QWidget(parent), Form(form) {
        // Mouse tracking sends moves without a pressed button too, which
        // AccessorysPaintBoxMouseMove uses to switch the hover cursor over the text.
        setMouseTracking(true);
        // The paint handler fills its whole clip with white first, so Qt need not erase the
        // background.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        Form.AccessorysPaintBoxPaint(painter, event->rect());
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Only the left button starts or ends a drag. Moves are passed on whatever the button.
        if (e->button() == Qt::LeftButton) Form.AccessorysPaintBoxMouseDown(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        Form.AccessorysPaintBoxMouseMove(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) Form.AccessorysPaintBoxMouseUp(e->position().toPoint());
    }

private:
    TAccessorysForm& Form;
};

QLabel* Label(const QString& text, QWidget* parent, const QRect& at) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    return label;
}

void ShowSwatch(QPushButton* button, const QColor& colour) {
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #808080; }")
                              .arg(colour.name()));
    button->setToolTip(colour.name());
}

// The preview font is "Comic Sans MS" where it is installed. Elsewhere the combo would settle on
// whatever family sorts nearest (often a script face), so the Korean sans the program uses for
// its own texts takes its place: the default texts are Korean as often as not.
QString PreviewFontFamily() {
    for (const QString& family : {QStringLiteral("Comic Sans MS"), QStringLiteral("NanumGothic")})
        if (QFontDatabase::hasFamily(family)) return family;
    return QApplication::font().family();
}

// TRect's Right and Bottom are exclusive, while QRect's bottom-right is inclusive. Example: {10,
// 20, 110, 70} becomes 10,20 to 109,69, a 100 × 50 rectangle.
QRect ToQRect(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

// r cut to a w × h picture.
TRect ClipTo(const TRect& r, int w, int h) {
    // Example: {-5, 10, 50, 30} on a 40 × 40 picture becomes {0, 10, 40, 30}. A rectangle wholly
    // outside the picture collapses to TRect{}.
    const TRect c{std::max(0, r.Left), std::max(0, r.Top), std::min(w, r.Right), std::min(h, r.Bottom)};
    return c.Left < c.Right && c.Top < c.Bottom ? c : TRect{};
}

// A rectangle with zero or negative width or height counts as empty.
bool IsEmpty(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

}  // namespace

TAccessorysForm::TAccessorysForm(TMainForm& owner)
    : QDialog(&owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("AccessorysForm");
    setWindowTitle(tr("악세사리 및 글자 입력"));
    setFixedSize(690, 682);
    // The dialog works on its own copy of the main picture. The promotion below changes only that
    // copy.
    BaseImage = owner.WorkBitmap;
    if (BaseImage.Allocated() && BaseImage.BitsPerPixel != 24)
        L_ColorResBitmap(&BaseImage, &BaseImage, 24, CRF_BYTEORDERBGR);
    // InitialImage is what "원본" returns to. CurrentImage must be set before BuildControls, which
    // sizes the preview from it.
    InitialImage = BaseImage;
    CurrentImage = BaseImage;
    BuildControls();
    RefreshView();
    Repaint();
}

TAccessorysForm::~TAccessorysForm() { Timer->stop(); }

void TAccessorysForm::BuildControls() {
    lblPreview = Label(tr("미리보기  "), this, {12, 6, 200, 18});

    auto* frame = new QWidget(this);
    frame->setGeometry(10, 26, 504, 476);
    frame->setStyleSheet(QStringLiteral("background: #808080;"));
    AccessorysScrollBox = new QScrollArea(this);
    AccessorysScrollBox->setObjectName("AccessorysScrollBox");
    AccessorysScrollBox->setGeometry(12, 28, 500, 472);
    AccessorysScrollBox->setFrameShape(QFrame::NoFrame);
    AccessorysScrollBox->setAlignment(Qt::AlignCenter);  // a small picture sits in the middle
    AccessorysScrollBox->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    AccessorysScrollBox->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    AccessorysPaintBox = new TPaintBox(*this, AccessorysScrollBox);
    AccessorysPaintBox->setObjectName("AccessorysPaintBox");
    // At least 1 × 1, so a missing picture still gives a valid widget.
    AccessorysPaintBox->setFixedSize(std::max(1, CurrentImage.Width), std::max(1, CurrentImage.Height));
    AccessorysScrollBox->setWidget(AccessorysPaintBox);

    const int x = 526, w = 156;
    lblSelectDest = Label(tr("위치 선택 "), this, {x, 6, w, 18});
    lblInfo = Label(tr("☞ \"드래그 & 드롭\" 또는\n    \"위치 선택\"으로 \n    원하는 위치로 이동 "),
                    this, {x, 26, w, 52});

    AcceBPanel = new QWidget(this);
    AcceBPanel->setGeometry(x, 84, w, 400);
    Label(tr("☞ 선택 "), AcceBPanel, {0, 0, w, 18});
    lsvWaterMark = new QTreeWidget(AcceBPanel);
    lsvWaterMark->setObjectName("lsvWaterMark");
    lsvWaterMark->setGeometry(0, 20, w, 250);
    lsvWaterMark->setHeaderLabels({tr("화일이름")});
    lsvWaterMark->setRootIsDecorated(false);
    lsvWaterMark->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvWaterMark->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(lsvWaterMark, &QTreeWidget::currentItemChanged, this, [this] { lsvWaterMarkChange(); });
    Label(tr("☞ 위치 선택 "), AcceBPanel, {0, 278, w, 18});
    DestComboBox = new QComboBox(AcceBPanel);
    DestComboBox->setGeometry(0, 298, w, 24);
    // The preset names are marked under this dialog's context, so tr finds their translations
    // here.
    for (const QString& name : PositionPresetNames) DestComboBox->addItem(tr(name.toUtf8().constData()));
    // No preset is shown at first. activated fires even when the same entry is chosen again, so
    // re-choosing a preset places the object again.
    DestComboBox->setCurrentIndex(-1);
    connect(DestComboBox, &QComboBox::activated, this, [this] { DestComboBoxChange(); });
    Label(tr("☞ 크기 "), AcceBPanel, {0, 330, 90, 18});
    lblWaterMarkSize = Label(QString(), AcceBPanel, {90, 330, w - 90, 18});
    lblWaterMarkSize->setObjectName("lblWaterMarkSize");
    lblWaterMarkSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tbWaterMarkSize = new QSlider(Qt::Horizontal, AcceBPanel);
    tbWaterMarkSize->setObjectName("tbWaterMarkSize");
    tbWaterMarkSize->setGeometry(0, 350, w, 24);
    // The slider's value is the watermark size that ScaleWatermark receives. The label beside it
    // shows it as a percentage.
    tbWaterMarkSize->setRange(WatermarkSizeMinimum, WatermarkSizeMaximum);
    tbWaterMarkSize->setSingleStep(1);
    tbWaterMarkSize->setPageStep(10);
    tbWaterMarkSize->setValue(WatermarkSizeDefault);
    tbWaterMarkSize->setToolTip(tr("사진의 짧은 변에 대한 워터마크의 크기"));
    lblWaterMarkSize->setText(QStringLiteral("%1 %").arg(WatermarkSizeDefault));
    connect(tbWaterMarkSize, &QSlider::valueChanged, this, [this] { tbWaterMarkSizeChange(); });

    TextBPanel = new QWidget(this);
    TextBPanel->setGeometry(x, 84, w, 400);
    Label(tr("☞ 설정 "), TextBPanel, {0, 0, w, 18});
    // A caption column with a control beside each caption; the column is 46 wide unless a
    // caption (another language) needs more, which the controls give up.
    int y = 22;
    std::vector<std::pair<QLabel*, QWidget*>> rows;
    auto row = [&](const QString& caption, QWidget* control) {
        // The label starts with width 0, and placeRows gives every caption the same width.
        rows.emplace_back(Label(caption, TextBPanel, {0, y + 3, 0, 18}), control);
        control->move(0, y);
        // Each captioned row takes 28 pixels.
        y += 28;
    };
    auto placeRows = [&] {
        int lw = 46;
        for (const auto& [label, control] : rows)
            lw = std::max(lw, label->fontMetrics().horizontalAdvance(label->text()));
        for (const auto& [label, control] : rows) {
            label->resize(lw, 18);
            control->setGeometry(lw, control->y(), w - lw, 24);
        }
    };
    cbFont = new QFontComboBox(TextBPanel);
    cbFont->setCurrentFont(QFont(PreviewFontFamily()));
    connect(cbFont, &QFontComboBox::currentFontChanged, this, [this] { Repaint(); });
    row(tr("글꼴 "), cbFont);
    cbSize = new QComboBox(TextBPanel);
    // Any size can be typed. CurrentTextStyle parses it and falls back to 15 on bad input.
    cbSize->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 15, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cbSize->addItem(QString::number(s));
    cbSize->setCurrentText(QStringLiteral("15"));
    connect(cbSize, &QComboBox::currentTextChanged, this, [this] { Repaint(); });
    row(tr("크기 "), cbSize);
    edtFontColor = new QPushButton(TextBPanel);
    ShowSwatch(edtFontColor, FontColor);
    connect(edtFontColor, &QPushButton::clicked, this, [this] { PickColour(FontColor, edtFontColor); });
    row(tr("글꼴색 "), edtFontColor);
    edtFontBColor = new QPushButton(TextBPanel);
    ShowSwatch(edtFontBColor, FontBColor);
    connect(edtFontBColor, &QPushButton::clicked, this, [this] { PickColour(FontBColor, edtFontBColor); });
    row(tr("그림자 "), edtFontBColor);
    cbStyle = new QComboBox(TextBPanel);
    cbStyle->addItems({tr("보통"), tr("굵게"), tr("기울이기"),
                       tr("굵게 기울이기")});
    connect(cbStyle, &QComboBox::currentIndexChanged, this, [this] { Repaint(); });
    row(tr("스타일 "), cbStyle);
    chkAlasing = new QCheckBox(tr("안티-알리아싱"), TextBPanel);
    chkAlasing->setGeometry(0, y, w, 22);
    chkAlasing->setChecked(true);
    connect(chkAlasing, &QCheckBox::toggled, this, [this] { Repaint(); });
    y += 24;
    chkFontShadow = new QCheckBox(tr("그림자 넣기"), TextBPanel);
    chkFontShadow->setGeometry(0, y, w, 22);
    chkFontShadow->setChecked(true);
    connect(chkFontShadow, &QCheckBox::toggled, this, [this] { Repaint(); });
    y += 26;
    cbxShadowDepth = new QComboBox(TextBPanel);
    cbxShadowDepth->addItems({"1", "2", "3", "4", "5"});
    connect(cbxShadowDepth, &QComboBox::currentIndexChanged, this, [this] { Repaint(); });
    row(tr("간격 "), cbxShadowDepth);
    // This runs once all captioned rows exist, so the widest caption sets one column for every
    // row.
    placeRows();
    Label(tr("☞ 내용입력 "), TextBPanel, {0, y, w, 18});
    edtText = new QLineEdit(tr("키보 이미지에디터"), TextBPanel);
    edtText->setGeometry(0, y + 20, w, 24);
    connect(edtText, &QLineEdit::textChanged, this, [this] { Repaint(); });
    y += 50;
    Label(tr("☞ 위치 선택 "), TextBPanel, {0, y, w, 18});
    DestTextComboBox = new QComboBox(TextBPanel);
    DestTextComboBox->setGeometry(0, y + 20, w, 24);
    for (const QString& name : PositionPresetNames)
        DestTextComboBox->addItem(tr(name.toUtf8().constData()));
    DestTextComboBox->setCurrentIndex(-1);
    connect(DestTextComboBox, &QComboBox::activated, this, [this] { DestTextComboBoxChange(); });

    btnApply = new QPushButton(tr("적용"), this);
    btnApply->setGeometry(x, 492, 74, 26);
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    btnOriginal = new QPushButton(tr("원본"), this);
    btnOriginal->setGeometry(x + 82, 492, 74, 26);
    connect(btnOriginal, &QPushButton::clicked, this, [this] { btnOriginalClick(); });
    lblApplyInfo = Label(tr("☞ 텍스트 입력 후 \"적용\",\n    \"적용\" 안하는 텍스트는 \n    입력 안됨."),
                         this, {x, 524, w, 52});

    // This label sits where "적용", "원본" and lblApplyInfo sit. Each mode shows only one of the two
    // sets.
    lblGoAlbum = Label(tr("☞ 더 많은 컨텐츠는 \n") + WebServerBase() +
                           tr("\n에서 다운로드."),
                       this, {x, 492, w, 60});
    lblGoAlbum->setWordWrap(true);
    lblGoAlbum->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal. eventFilter turns a mouse release on this label into
    // lblGoAlbumClick.
    lblGoAlbum->installEventFilter(this);

    PRBackPanel = new QWidget(this);
    PRBackPanel->setObjectName("PRBackPanel");
    PRBackPanel->setGeometry(12, 512, 500, 160);
    PRBackPanel->setToolTip(tr("광고판"));
    RxGIF = new TBannerStrip(PRBackPanel);
    RxGIF->setGeometry(0, 0, 500, 160);

    btnOK = new QPushButton(tr("확  인"), this);
    btnOK->setGeometry(x, 644, 74, 28);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    btnCANCEL = new QPushButton(tr("취  소"), this);
    btnCANCEL->setGeometry(x + 82, 644, 74, 28);
    connect(btnCANCEL, &QPushButton::clicked, this, [this] { btnCANCELClick(); });

    Timer = new QTimer(this);
    // Ticks every 100 ms, and only in text mode, as SetTextMode starts it and SetAccessoryMode
    // stops it.
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
}

bool TAccessorysForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblGoAlbum && event->type() == QEvent::MouseButtonRelease) {
        lblGoAlbumClick();
        // Returning true consumes the release, so the label does nothing else with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAccessorysForm::SetAccessoryMode(const QString& folder) {
    setWindowTitle(tr("워터마크"));
    AccessoryMode = true;
    // Creates the folder if it is missing, so the listing then simply comes back empty.
    QDir().mkpath(folder);
    ListAccessories(folder);
    AcceBPanel->show();
    lblGoAlbum->show();
    TextBPanel->hide();
    btnApply->hide();
    btnOriginal->hide();
    lblApplyInfo->hide();
    Timer->stop();
    Repaint();
}

void TAccessorysForm::SetTextMode(const QString& text) {
    setWindowTitle(tr("텍스트 입력"));
    AccessoryMode = false;
    TextBPanel->show();
    btnApply->show();
    btnOriginal->show();
    lblApplyInfo->show();
    AcceBPanel->hide();
    lblGoAlbum->hide();
    // Setting the text fires textChanged, which repaints the preview.
    edtText->setText(text);
    Timer->start();
    Repaint();
}

TextStyle TAccessorysForm::CurrentTextStyle() const {
    TextStyle style;
    style.FontName = cbFont->currentFont().family();
    bool ok = false;
    const int size = cbSize->currentText().trimmed().toInt(&ok);
    // Example: "abc" or "0" gives 15, and "2000" is capped at 1000.
    style.Size = ok && size > 0 ? std::min(size, 1000) : 15;
    style.Colour = FontColor;
    style.ShadowColour = FontBColor;
    // An index of -1 (nothing chosen) counts as regular (0).
    style.Style = std::max(0, cbStyle->currentIndex());
    style.AntiAlias = chkAlasing->isChecked();
    style.Shadow = chkFontShadow->isChecked();
    // The depth combo holds only "1" to "5" and cannot be edited, so the depth is 1 to 5 pixels.
    style.ShadowDepth = cbxShadowDepth->currentText().trimmed().toInt();
    return style;
}

TRect TAccessorysForm::TextRect() const {
    // Uses the same font as drawing, so the box fits the drawn text. The shadow offset is not
    // included.
    const QSize size = MeasureText(edtText->text(), CurrentTextStyle());
    return {TextX, TextY, TextX + size.width(), TextY + size.height()};
}

void TAccessorysForm::ListAccessories(const QString& folder) {
    AccessoryList = ListAccessoryFiles(folder);
    lsvWaterMark->clear();
    // Items are added in AccessoryList order, so a row number indexes straight into the list.
    for (const TListedFile& entry : AccessoryList) {
        auto* item = new QTreeWidgetItem(lsvWaterMark);
        item->setText(0, entry.Label);
    }
}

void TAccessorysForm::RefreshView() {
    // Rebuilds the whole view. The rectangle overload below redoes only part of it.
    PictureView = CurrentImage.Allocated() ? PictureImage(CurrentImage) : QImage();
}

void TAccessorysForm::RefreshView(const TRect& r) {
    const TRect c = ClipTo(r, CurrentImage.Width, CurrentImage.Height);
    // A view whose size differs from the picture needs the full rebuild, so a partial refresh is
    // skipped.
    if (IsEmpty(c) || PictureView.size() != QSize(CurrentImage.Width, CurrentImage.Height)) return;
    BitmapHandle part;
    if (L_CopyBitmapRect(&part, &CurrentImage, c.Left, c.Top, RectWidth(c), RectHeight(c)) != SUCCESS) return;
    QPainter painter(&PictureView);
    // Source mode replaces the view's pixels rather than blending over the old accessory.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(c.Left, c.Top, PictureImage(part));
}

void TAccessorysForm::RemoveBlendedAccessory() {
    const TRect r = BlendedRect;
    // BlendedRect is cleared before the copy, so it is forgotten even when nothing can be
    // restored.
    BlendedRect = {};
    BitmapHandle patch;
    if (IsEmpty(r) || L_CopyBitmapRect(&patch, &BaseImage, r.Left, r.Top, RectWidth(r), RectHeight(r)) != SUCCESS)
        return;
    // In accessory mode CurrentImage is BaseImage with the accessory in it: the same geometry.
    PastePatch(CurrentImage, patch, r.Left, r.Top);
    RefreshView(r);
}

void TAccessorysForm::ShowAccessoryAt(int left, int top) {
    // The picture is the base with the accessory blended once, where it is now: put back the
    // part it covered, blend it at its new place, and bring the view up to date in both.
    RemoveBlendedAccessory();
    // AccessoryRect is not clipped and may reach past the picture, which keeps dragging and
    // centring arithmetic exact. Only BlendedRect is clipped.
    AccessoryRect = {left, top, left + ShownAccessory.Width, top + ShownAccessory.Height};
    // With no accessory loaded, only the rectangle is recorded, with zero size.
    if (ShownAccessory.Allocated()) {
        BlendAccessory(CurrentImage, ShownAccessory, left, top);
        BlendedRect = ClipTo(AccessoryRect, CurrentImage.Width, CurrentImage.Height);
        RefreshView(BlendedRect);
    }
    Repaint();
}

void TAccessorysForm::lsvWaterMarkChange() {
    const int row = lsvWaterMark->currentIndex().row();
    // Ignores the change with no picture or no valid row, for example while the list is being
    // cleared.
    if (!BaseImage.Allocated() || row < 0 || row >= AccessoryList.size()) return;
    RemoveBlendedAccessory();
    const QString& path = AccessoryList[row].Path;
    // Releases the previous bitmaps first, so a load or scale failure leaves no accessory at all.
    AccessoryBitmap.Release();
    ShownAccessory.Release();
    if (L_LoadBitmap(path.toStdString(), &AccessoryBitmap, 0, 1) != SUCCESS ||
        ScaleWatermark(AccessoryBitmap, BaseImage.Width, BaseImage.Height, tbWaterMarkSize->value(),
                       &ShownAccessory) != SUCCESS) {
        AccessoryBitmap.Release();
        ShownAccessory.Release();
        Repaint();
        return;
    }
    // A new accessory takes the place of the previous one.
    ShowAccessoryAt(AccessoryRect.Left, AccessoryRect.Top);
}

void TAccessorysForm::tbWaterMarkSizeChange() {
    lblWaterMarkSize->setText(QStringLiteral("%1 %").arg(tbWaterMarkSize->value()));
    if (!AccessoryBitmap.Allocated() || !BaseImage.Allocated()) return;
    BitmapHandle scaled;
    if (ScaleWatermark(AccessoryBitmap, BaseImage.Width, BaseImage.Height, tbWaterMarkSize->value(),
                       &scaled) != SUCCESS)
        return;
    ShownAccessory = std::move(scaled);
    // A preset placement is redone at the new size, so a bottom-right watermark stays flush with
    // that corner.
    if (PlacedByPreset) {
        DestComboBoxChange();
        return;
    }
    const int cx = (AccessoryRect.Left + AccessoryRect.Right) / 2;
    const int cy = (AccessoryRect.Top + AccessoryRect.Bottom) / 2;
    // Otherwise the centre is kept. Example: {100, 100, 300, 200} has centre (200, 150), so a new
    // 100 × 50 accessory goes to (150, 125).
    ShowAccessoryAt(cx - ShownAccessory.Width / 2, cy - ShownAccessory.Height / 2);
}

void TAccessorysForm::DestComboBoxChange() {
    if (!CurrentImage.Allocated()) return;
    // In accessory mode BaseImage and CurrentImage have the same size, so either fits here.
    const TPoint p = PresetPosition(DestComboBox->currentIndex(), BaseImage.Width,
                                    BaseImage.Height, ShownAccessory.Width, ShownAccessory.Height);
    // With index -1, PresetPosition gives a default point, and the accessory is not treated as
    // preset-placed.
    PlacedByPreset = DestComboBox->currentIndex() >= 0;
    ShowAccessoryAt(p.X, p.Y);
    // The scroll values are preview pixels, because the preview is shown at 1:1.
    ScrollTo(p.X, p.Y);
}

void TAccessorysForm::DestTextComboBoxChange() {
    if (!CurrentImage.Allocated()) return;
    // The text is measured first, so a right or bottom preset puts it flush against that edge.
    const TRect r = TextRect();
    const TPoint p = PresetPosition(DestTextComboBox->currentIndex(), CurrentImage.Width,
                                    CurrentImage.Height, RectWidth(r), RectHeight(r));
    TextX = p.X;
    TextY = p.Y;
    Repaint();
    ScrollTo(TextX, TextY);
}

void TAccessorysForm::ScrollTo(int x, int y) {
    AccessorysScrollBox->horizontalScrollBar()->setValue(x);
    AccessorysScrollBox->verticalScrollBar()->setValue(y);
}

void TAccessorysForm::AccessorysPaintBoxMouseDown(const QPoint& at) {
    const TPoint p{at.x(), at.y()};
    const auto inside = [&p](const TRect& r) {
        // Half-open test, matching TRect's exclusive Right and Bottom.
        return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
    };
    if (AccessoryMode) {
        // A press outside the accessory or the text starts no drag.
        if (!inside(AccessoryRect)) return;
        AccessoryDragging = true;
    } else {
        if (!inside(TextRect())) return;
        AccessorysPaintBox->setCursor(Qt::PointingHandCursor);
        TextDragging = true;
    }
    // LastPoint is the base that each move's delta is taken from.
    LastPoint = at;
}

void TAccessorysForm::AccessorysPaintBoxMouseMove(const QPoint& at) {
    const QPoint delta = at - LastPoint;
    if (AccessoryMode) {
        if (!AccessoryDragging) return;
        // During a drag only AccessoryRect and its outline move. The blend stays where it was
        // until the button is released.
        const QRect before = DragOutline();
        AccessoryRect = {AccessoryRect.Left + delta.x(), AccessoryRect.Top + delta.y(),
                         AccessoryRect.Right + delta.x(), AccessoryRect.Bottom + delta.y()};
        LastPoint = at;
        // Only the old and the new outline need drawing again.
        AccessorysPaintBox->update(before.adjusted(-1, -1, 1, 1));
        AccessorysPaintBox->update(DragOutline().adjusted(-1, -1, 1, 1));
        return;
    }
    if (TextDragging) {
        // Moves outside the preview are ignored while dragging text.
        if (!AccessorysPaintBox->rect().contains(at)) return;
        TextX += delta.x();
        TextY += delta.y();
        LastPoint = at;
        Repaint();
        return;
    }
    // With no drag, only the cursor changes: a pointing hand over the text.
    const TRect r = TextRect();
    const bool over = at.x() >= r.Left && at.x() < r.Right && at.y() >= r.Top && at.y() < r.Bottom;
    AccessorysPaintBox->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TAccessorysForm::AccessorysPaintBoxMouseUp(const QPoint&) {
    if (AccessoryMode && AccessoryDragging) {
        AccessoryDragging = false;
        // A hand-placed accessory is no longer preset-placed, so a later size change keeps its
        // centre instead.
        PlacedByPreset = false;
        ShowAccessoryAt(AccessoryRect.Left, AccessoryRect.Top);
        return;
    }
    TextDragging = false;
}

QRect TAccessorysForm::DragOutline() const {
    // The outline exists only while an accessory is being dragged.
    return AccessoryDragging ? ToQRect(AccessoryRect) : QRect();
}

void TAccessorysForm::ComposeOffscreen() {
    if (!CurrentImage.Allocated()) return;
    // In accessory mode the accessory is already blended into CurrentImage, so an empty text
    // leaves the composition as the picture.
    OffscreenBitmap = ComposeShown(CurrentImage, AccessoryMode ? QString() : edtText->text(),
                                   CurrentTextStyle(), TextX, TextY);
}

void TAccessorysForm::Repaint() {
    if (AccessorysPaintBox) {
        // The preview follows CurrentImage's size, which can change after "원본".
        AccessorysPaintBox->setFixedSize(std::max(1, CurrentImage.Width), std::max(1, CurrentImage.Height));
        AccessorysPaintBox->update();
    }
}

void TAccessorysForm::AccessorysPaintBoxPaint(QPainter& painter, const QRect& clip) {
    // Anything outside the picture stays white.
    painter.fillRect(clip, Qt::white);
    const QRect shown = clip & PictureView.rect();
    if (!shown.isEmpty()) {
        if (AccessoryMode) {
            painter.drawImage(shown, PictureView, shown);
        } else {
            // Only the part being painted: its copy with the text drawn over it, as the
            // full-size composition draws it there.
            QImage part = PictureView.copy(shown);
            // The text is shifted by the part's origin, so it lands where the full-size
            // composition puts it.
            DrawText(part, edtText->text(), CurrentTextStyle(), TextX - shown.x(), TextY - shown.y());
            painter.drawImage(shown.topLeft(), part);
        }
    }
    const QRect outline = DragOutline();
    if (!outline.isNull()) {
        // A dotted outline that inverts what it crosses, visible on any picture.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outline);
    }
}

void TAccessorysForm::PickColour(QColor& colour, QPushButton* button) {
    // A cancelled picker returns nothing and leaves the colour as it was.
    if (auto chosen = Current().Pickers->Colour(this, colour)) {
        colour = *chosen;
        ShowSwatch(button, colour);
        edtFontColorChange();
    }
}

void TAccessorysForm::edtFontColorChange() { Repaint(); }

void TAccessorysForm::TimerTimer() {
    // Fonts can arrive late (font combos fill lazily); re-measuring keeps the drag area right.
    (void)TextRect();
    AccessorysPaintBox->update();
}

void TAccessorysForm::btnApplyClick() {
    try {
        ComposeOffscreen();
        BitmapHandle burnt;
        if (L_ConvertFromDDB(nullptr, &burnt, OffscreenBitmap) == SUCCESS) {
            // The text is now part of CurrentImage. PictureView takes the composed image directly
            // instead of being converted again.
            CurrentImage = std::move(burnt);
            PictureView = OffscreenBitmap;
        }
        // Measured before the field is cleared, so the next text starts 10 pixels right of and
        // below this one. Example: text at (40, 30) moves the next to (50, 40).
        const TRect r = TextRect();
        TextX = r.Left + 10;
        TextY = r.Top + 10;
    } catch (...) {
    }
    edtText->setFocus();
    // Clearing fires textChanged, which repaints. The cleared text is drawn no more.
    edtText->clear();
    Repaint();
}

void TAccessorysForm::btnOriginalClick() {
    // Drops every applied text. The view is rebuilt whole, since the picture has changed
    // throughout.
    CurrentImage = InitialImage;
    RefreshView();
    Repaint();
}

void TAccessorysForm::btnOKClick() {
    if (AccessoryMode) {
        ComposeOffscreen();
        L_ConvertFromDDB(nullptr, &Result, OffscreenBitmap);
    } else {
        // Unapplied text prompts a question. "Yes" burns it in through btnApplyClick, and "No"
        // leaves it out.
        if (!edtText->text().trimmed().isEmpty() &&
            Current().Messages->Show(
                this,
                tr("\"적용\" 하지 않은 텍스트가 있습니다.\r\n적용 하시려면 \"예(Y)\", "
                               "무시하시려면 \"아니오(N)\"를 선택 하세요."),
                MessageCaption, Icon::Information, Buttons::YesNo) == Answer::Yes)
            btnApplyClick();
        // In text mode, Result is always set, even when nothing was applied.
        Result = CurrentImage;
    }
    accept();
}

void TAccessorysForm::btnCANCELClick() { reject(); }

void TAccessorysForm::lblGoAlbumClick() { OpenWebPage(WebServerBase() + "/"); }

void RegisterAccessoryCommands(TMainForm& form) {
    DialogCommandOptions options;
    // With no picture the command does nothing and shows no message.
    options.EmptyMessage.clear();  // no picture: nothing, without a word
    // The main picture itself is promoted to 24 bits before the dialog opens. Cancel does not undo
    // this.
    options.Before = [](TMainForm& f) {
        if (f.WorkBitmap.BitsPerPixel < 24)
            L_ColorResBitmap(&f.WorkBitmap, &f.WorkBitmap, 24, CRF_BYTEORDERBGR);
    };
    const auto apply = [](TMainForm& f, TAccessorysForm& d) {
        // Without a result the main picture is left alone.
        if (!d.Result.Allocated()) return;
        f.WorkBitmap = std::move(d.Result);
        L_ChangeBitmapViewPerspective(&f.WorkBitmap, &f.WorkBitmap, 0);
    };
    RegisterDialogCommand<TAccessorysForm>(
        form, "actHightClassAccessory",
        [](TMainForm& f) {
            auto dialog = std::make_unique<TAccessorysForm>(f);
            dialog->SetAccessoryMode(AccessoryFolderPath());
            return dialog;
        },
        apply, options);
    RegisterDialogCommand<TAccessorysForm>(
        form, "actHightClassInputText",
        [](TMainForm& f) {
            // The default text is the file's EXIF summary. When that is blank, the current date
            // and time in the system's short format are used instead.
            QString text = TEXIFForm::ExifSummary(f.CurrentFilePath);
            if (text.trimmed().isEmpty())
                text = QLocale::system().toString(Current().Clock->Now(), QLocale::ShortFormat);
            auto dialog = std::make_unique<TAccessorysForm>(f);
            dialog->SetTextMode(text);
            return dialog;
        },
        apply, options);
}
