/*
 * Lists the .kfrm frame files of the frames folder with their decoded names and runs the frame
 * dialog. It also provides AddThumbnailImage and ClickedThumbnail, which the border dialog uses as
 * well. The constructor records the picture's size, reduces the picture into PreviewBitmap and
 * copies that into PreviewSource, then lists the frames. The first show queues FormActivate to
 * make and place the BMP thumbnails. A click goes through eventFilter to SelectFrame, which
 * composes the frame around PreviewSource with pieces scaled as OK would scale them. chkFitToPhoto
 * rebuilds the preview, and MakeResult composes the same frame at full size.
 */
#include "FrmInputFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>

#include "BannerStrip.h"
#include "KivoFrame.h"
#include "PreviewPaintBox.h"
#include "kivo/imaging/Geometry.h"
#include "uFunctions.h"

QString FramesFolderPath() { return ContentFolderPath() + "KIVO Frames/"; }

// Frame names are read as CP949 bytes. When that codec is unavailable, each byte becomes one
// Latin-1 character, so a Korean name then shows as accented Latin letters rather than nothing.
QString DecodeFrameName(const std::string& bytes) {
    QStringDecoder decoder("CP949");
    if (!decoder.isValid()) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return decoder.decode(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

QList<TListedFile> ListFrames(const QString& folder) {
    QString path = folder;
    if (!path.endsWith('/')) path += '/';
    QList<TListedFile> list;
    // Only the folder itself is searched, with no subfolders, in case-insensitive name order.
    const QStringList files = QDir(path).entryList({"*.kfrm"}, QDir::Files | QDir::Hidden | QDir::System,
                                                   QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        const QString framePath = path + file;
        const std::string local = QFile::encodeName(framePath).toStdString();
        // A damaged file would stop nothing: it is simply not offered.
        if (CheckFrameFile(local) != SUCCESS) continue;
        // The label is the name stored inside the frame file, not the file name.
        list.append({framePath, DecodeFrameName(ReadFrameName(local))});
    }
    return list;
}

QString FrameThumbnailPath(const QString& framePath) {
    const QFileInfo info(framePath);
    // The thumbnail sits beside the frame, with ".BMP" in place of the last suffix.
    return info.path() + "/" + info.completeBaseName() + ".BMP";
}

namespace {

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

TInputFrameForm::TInputFrameForm(QWidget* parent, const BitmapHandle& work) : QDialog(parent) {
    setWindowTitle(tr("사진 액자 넣기"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(601, 466);
    QFont font("NanumGothic");
    font.setPixelSize(12);
    setFont(font);

    lblPreview = new QLabel(tr("미리보기  "), this);
    lblPreview->setGeometry(12, 8, 261, 18);
    auto* previewPanel = new QWidget(this);
    previewPanel->setGeometry(10, 28, 265, 229);
    previewPanel->setStyleSheet("background: white; border: 1px solid #a0a0a0;");
    PaintBox = new TPreviewPaintBox(this, &PreviewBitmap);
    PaintBox->setGeometry(12, 30, 261, 225);

    lblControl = new QLabel(tr("사진 액자 리스트 "), this);
    lblControl->setGeometry(300, 8, 140, 18);
    lblFrameLoading = new QLabel(tr("액자 로딩 중입니다.   "), this);
    lblFrameLoading->setGeometry(440, 8, 150, 18);
    lblFrameLoading->setStyleSheet("color: red;");
    lblFrameLoading->setFont(QFont("NanumGothic", 9));
    lblFrameLoading->hide();
    scbFrameView = new QScrollArea(this);
    scbFrameView->setGeometry(300, 30, 247, 172);
    scbFrameView->setStyleSheet("QScrollArea { background: white; border: 1px solid #a0a0a0; }");
    scbFrameView->setWidgetResizable(false);
    FrameViewContent = new QWidget;
    FrameViewContent->setStyleSheet("background: white;");
    FrameViewContent->resize(228, 120);
    scbFrameView->setWidget(FrameViewContent);

    lblGoAlbum = new QLabel(this);
    lblGoAlbum->setText(tr("☞ 더 많은 사진 액자를 다운받으시려면 \n") + WebServerBase() +
                        tr(" 로 접속 하시기 \n바랍니다."));
    lblGoAlbum->setGeometry(300, 210, 295, 54);
    lblGoAlbum->setStyleSheet("color: blue;");
    lblGoAlbum->setCursor(Qt::PointingHandCursor);
    lblGoAlbum->installEventFilter(this);
    lblApply = new QLabel("   ", this);
    lblApply->setGeometry(12, 266, 280, 18);
    lblApply->setStyleSheet("color: red;");

    btnOK = new QPushButton(tr("확  인"), this);
    btnOK->setGeometry(380, 300, 80, 28);
    btnOK->setDefault(true);
    btnCANCEL = new QPushButton(tr("취  소"), this);
    btnCANCEL->setGeometry(467, 300, 80, 28);
    connect(btnOK, &QPushButton::clicked, this, &TInputFrameForm::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, &QDialog::reject);
    chkFitToPhoto = new QCheckBox(tr("사진 크기에 맞추기"), this);
    chkFitToPhoto->setObjectName("chkFitToPhoto");
    chkFitToPhoto->setGeometry(300, 268, 247, 22);
    chkFitToPhoto->setChecked(true);
    chkFitToPhoto->setToolTip(tr("액자의 두께를 사진의 크기에 맞춰 어떤 사진에서도 같은 모양이 되게 합니다."));
    connect(chkFitToPhoto, &QCheckBox::toggled, this, &TInputFrameForm::chkFitToPhotoClick);

    PRBackPanel = new QWidget(this);
    PRBackPanel->setObjectName("PRBackPanel");
    PRBackPanel->setGeometry(0, 366, 601, 100);
    PRBackPanel->setStyleSheet("#PRBackPanel { background: black; }");
    PRBackPanel->setToolTip(tr("광고판"));
    RxGIF = new TBannerStrip(PRBackPanel);
    RxGIF->setGeometry(0, 0, 601, 100);
    RxGIF->setToolTip(WebServerBase());

    // The preview: the picture fitted into the paint box; PreviewSource stays as it is.
    if (work.Allocated()) {
        // The full size is kept so PreviewPieceScale can relate the preview to what OK produces.
        WorkWidth = work.Width;
        WorkHeight = work.Height;
        L_CopyBitmap(&PreviewBitmap, &work);
        TRect fitted{0, 0, work.Width, work.Height};
        FitRect(fitted, PaintBox->width(), PaintBox->height());
        L_SizeBitmap(&PreviewBitmap, std::max(1, RectWidth(fitted)), std::max(1, RectHeight(fitted)),
                     SIZE_NORMAL);
        L_CopyBitmap(&PreviewSource, &PreviewBitmap);
    }
    FrameList = ListFrames(FramesFolderPath());
}

TInputFrameForm::~TInputFrameForm() = default;

void TInputFrameForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!Activated) {
        Activated = true;
        // Built once the dialog shows, so the thumbnails appear one by one.
        QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
    }
}

void TInputFrameForm::FormActivate() {
    Activated = true;
    // With no frames, neither the loading message nor the disabled view ever appears.
    if (FrameList.isEmpty() || !Thumbnails.empty()) return;
    lblFrameLoading->show();
    scbFrameView->setEnabled(false);
    // The destructor hides the message and re-enables the view on every way out.
    struct Restore {
        TInputFrameForm* Form;
        ~Restore() {
            Form->lblFrameLoading->hide();
            Form->scbFrameView->setEnabled(true);
        }
    } restore{this};
    for (int i = 0; i < FrameList.size(); ++i) {
        const QString& framePath = FrameList[i].Path;
        const QString thumbnail = FrameThumbnailPath(framePath);
        if (!QFileInfo::exists(thumbnail)) {
            // A folder we may not write in leaves the frame without a thumbnail, unreported.
            MakeFrameThumbnail(Local(framePath), Local(thumbnail));
        }
        if (QFileInfo::exists(thumbnail)) AddThumbnail(i, FrameList[i].Label, thumbnail);
    }
}

QLabel* AddThumbnailImage(QWidget* content, TThumbnailCursor& at, int index, const QString& hint,
                          const QString& thumbnailPath, QObject* filter) {
    // Lets the previous thumbnail and the loading message paint while the caller's loop keeps
    // running.
    QCoreApplication::processEvents();
    auto* image = new QLabel(content);
    image->setAlignment(Qt::AlignCenter);
    image->setGeometry(at.B, at.A, 100, 100);
    // The index read back by ClickedThumbnail.
    image->setProperty("tag", index);
    image->setToolTip(hint);
    image->setCursor(Qt::PointingHandCursor);
    image->installEventFilter(filter);
    // The cursor moves on before the pixmap loads, so the next call places its image at the new
    // position.
    at.Advance(image->width(), image->height());
    image->setPixmap(QPixmap(thumbnailPath));
    image->show();
    // The content only grows, to this image's bottom plus 10 pixels, so the scroll area can reach
    // the last row.
    content->resize(content->width(), std::max(content->height(), image->y() + image->height() + 10));
    return image;
}

int ClickedThumbnail(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return -1;
    const QVariant tag = watched->property("tag");
    // Objects without the property give -1, so the caller passes them on.
    return tag.isValid() ? tag.toInt() : -1;
}

void TInputFrameForm::AddThumbnail(int index, const QString& name, const QString& thumbnailPath) {
    Thumbnails.push_back(
        // The shipped frames carry Korean names: shown in the language installed.
        AddThumbnailImage(FrameViewContent, NextThumbnail, index, tr(name.toUtf8().constData()),
                          thumbnailPath, this));
}

bool TInputFrameForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblGoAlbum && event->type() == QEvent::MouseButtonRelease) {
        lblGoAlbumClick();
        return true;
    }
    if (const int index = ClickedThumbnail(watched, event); index >= 0) {
        SelectFrame(index);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TInputFrameForm::SelectFrame(int index) {
    if (index < 0 || index >= FrameList.size()) return;
    SelectedFramePath = FrameList[index].Path;
    // The spaces keep the label's text non-empty, as the constructor set it.
    if (RebuildPreview() == SUCCESS) {
        lblApply->setText("   ");
        return;
    }
    // Neither the last frame's preview nor an OK that would change nothing: the plain picture,
    // and why.
    SelectedFramePath.clear();
    L_CopyBitmap(&PreviewBitmap, &PreviewSource);
    lblApply->setText(tr("☞ 이 액자는 읽을 수 없습니다. 다른 액자를 선택하세요."));
}

int TInputFrameForm::RebuildPreview() {
    struct Repaint {
        QWidget* Box;
        ~Repaint() { Box->update(); }
    } repaint{PaintBox};
    if (!PreviewSource.Allocated()) return ERROR_NO_BITMAP;
    TKivoFrame frame;
    // The frame file is loaded again on each rebuild; nothing is kept from the last one.
    if (const int status = frame.LoadFromFile(Local(SelectedFramePath)); status != SUCCESS) return status;
    BitmapHandle framed;
    if (const int status = ComposeFramedPhoto(frame, PreviewSource, &framed, PreviewPieceScale());
        status != SUCCESS)
        return status;
    PreviewBitmap = std::move(framed);
    return SUCCESS;
}

// The scale OK would use, times the preview's width over the picture's width. With fitting off, a
// picture 4000 wide and a preview 261 wide give 1.0 × 261 / 4000 ≈ 0.065, so the frame looks as
// thick relative to the picture as it will after OK. With WorkWidth 0, meaning no picture, the
// unscaled value is returned, which avoids a division by zero.
double TInputFrameForm::PreviewPieceScale() const {
    const double okScale = chkFitToPhoto->isChecked() ? FrameFitScale(WorkWidth, WorkHeight) : 1.0;
    return WorkWidth > 0 ? okScale * PreviewSource.Width / WorkWidth : okScale;
}

void TInputFrameForm::chkFitToPhotoClick() {
    // With no frame chosen there is nothing to rebuild; the next selection uses the checkbox's new
    // state anyway.
    if (!SelectedFramePath.isEmpty()) RebuildPreview();
}

void TInputFrameForm::btnOKClick() {
    lblApply->setText(tr("☞ 적용중입니다. 잠시만 기다려 주세요..."));
    lblApply->repaint();
    accept();
}

void TInputFrameForm::lblGoAlbumClick() { OpenWebPage(WebServerBase() + "/"); }

int TInputFrameForm::MakeResult(const BitmapHandle& work) {
    // Released first, so any failure below leaves Result empty.
    Result.Release();
    TKivoFrame frame;
    if (const int status = frame.LoadFromFile(Local(SelectedFramePath)); status != SUCCESS) return status;
    BitmapHandle framed;
    // The same choice PreviewPieceScale makes, taken from the full picture's dimensions.
    const double scale = chkFitToPhoto->isChecked() ? FrameFitScale(work.Width, work.Height) : 1.0;
    if (const int status = ComposeFramedPhoto(frame, work, &framed, scale); status != SUCCESS) return status;
    framed.Metadata = work.Metadata;  // still the same photo
    Result = std::move(framed);
    return SUCCESS;
}
