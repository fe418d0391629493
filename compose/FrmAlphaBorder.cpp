/*
 * Lists the border PNGs below the borders folder, makes and caches a thumbnail beside each one,
 * and runs the border dialog. The constructor builds the controls, makes PreviewSource as a
 * bicubic reduction of the picture fitted into the paint box, creates the folders and lists the
 * borders. The first show queues FormActivate, which places the thumbnails on four tab pages by
 * category. A thumbnail click goes through eventFilter to SelectBorder, which sets
 * SelectedBorderPath and blends that border over a copy of PreviewSource. MakeResult reads the
 * same SelectedBorderPath and blends the border into the full picture, using bicubic rather than
 * normal sizing.
 */
#include "FrmAlphaBorder.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include "AlphaBorder.h"
#include "BannerStrip.h"
#include "PreviewPaintBox.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"
#include "uFunctions.h"

namespace {

// The path in the local 8-bit file name encoding, as the imaging calls taking std::string expect.
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }
// Recurses into each subfolder at its place in name order, so entries come depth first. Hidden and
// system entries are listed too.
void ListInto(const QString& folder, QList<TListedFile>& list) {
    QString path = folder;
    if (!path.endsWith('/')) path += '/';
    const QDir dir(path);
    // The category is the name of the folder being listed: ".../KIVO Borders/FANCY 1/" gives
    // "FANCY 1". A file lying directly in the borders folder gets "KIVO Borders", which BorderPage
    // sends to page 0.
    const QString category = QFileInfo(path.chopped(1)).fileName();
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& e : entries) {
        if (e.isDir()) {
            ListInto(path + e.fileName(), list);
            continue;
        }
        // Only the last suffix is compared, in upper case, so "a.png" and "a.Png" pass. A name
        // without a suffix gives "." and is skipped.
        if (("." + e.suffix()).toUpper() != ".PNG") continue;
        // The cached thumbnails sit in the same folders and would otherwise be listed as borders
        // themselves. The test is case-sensitive.
        if (e.fileName().startsWith("Thumb_")) continue;
        // A border's portrait version goes with it, not into the list.
        if (IsPortraitBorderVersion(Local(path + e.fileName()))) continue;
        list.append({path + e.fileName(), category});
    }
}

}  // namespace

QString BordersFolderPath() { return ContentFolderPath() + "KIVO Borders/"; }

void EnsureBorderFolders(const QString& folder) {
    // mkpath also creates missing parents and succeeds on folders that already exist; its results
    // are not checked.
    QDir().mkpath(folder);
    for (const QString& sub : BorderCategoryFolders) QDir(folder).mkpath(sub);
}

QList<TListedFile> ListBorders(const QString& folder) {
    QList<TListedFile> list;
    ListInto(folder, list);
    return list;
}

// Maps the labels ListInto gives to tab indices; the index is also the slot in PageContents and
// PagePositions.
int BorderPage(const QString& category) {
    const QString c = category.toUpper();
    if (c == "FANCY 1") return 1;
    if (c == "FANCY 2") return 2;
    if (c == "X-MAS") return 3;
    return 0;
}

QString BorderThumbnailPath(const QString& borderPath) {
    const QFileInfo info(borderPath);
    // completeBaseName drops only the last suffix: "Snow.v2.png" becomes "Thumb_Snow.v2.PNG".
    return info.path() + "/Thumb_" + info.completeBaseName() + ".PNG";
}

// Returns the first failing status. The caller does not check it; it only looks for the thumbnail
// file afterwards.
int MakeBorderThumbnail(const QString& borderPath, const QString& thumbnailPath) {
    BitmapHandle bitmap;
    int status = L_LoadBitmap(Local(borderPath), &bitmap, 0, 1);
    if (status != SUCCESS) return status;
    TRect fitted{0, 0, bitmap.Width, bitmap.Height};
    FitRect(fitted, 90, 90);
    // Averaged, not picked: the shipped borders are drawn 40 times larger than their thumbnail.
    status = ResizeKeepingAlpha(&bitmap, std::max(1, RectWidth(fitted)), std::max(1, RectHeight(fitted)),
                                SIZE_RESAMPLE);
    if (status != SUCCESS) return status;
    // A 32-bit PNG keeps the alpha channel, so the thumbnail's clear parts stay clear.
    return L_SaveBitmap(Local(thumbnailPath), &bitmap, FILE_PNG, 32, 2);
}

TAlphaBorderForm::TAlphaBorderForm(QWidget* parent, const BitmapHandle& work) : QDialog(parent) {
    setWindowTitle(tr("테두리 삽입"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(542, 448);
    QFont font("NanumGothic");
    font.setPixelSize(12);
    setFont(font);

    lblPreview = new QLabel(tr("미리보기  "), this);
    lblPreview->setGeometry(12, 8, 200, 18);
    auto* previewPanel = new QWidget(this);
    previewPanel->setGeometry(10, 28, 219, 234);
    previewPanel->setStyleSheet("background: white; border: 1px solid #a0a0a0;");
    BorderPaintBox = new TPreviewPaintBox(this, &PreviewBitmap);
    BorderPaintBox->setGeometry(12, 30, 215, 230);

    lblBorder = new QLabel(tr("테두리 리스트   "), this);
    lblBorder->setGeometry(242, 8, 120, 18);
    lblBorderInfo = new QLabel(this);
    lblBorderInfo->setGeometry(362, 8, 170, 18);
    PageControl = new QTabWidget(this);
    PageControl->setGeometry(240, 28, 290, 196);
    const char* pageNames[4] = {"Texture", "Fancy 1", "Fancy 2", "X-Mas"};
    for (int p = 0; p < 4; ++p) {
        auto* view = new QScrollArea;
        view->setObjectName(QString("BorderView%1").arg(p + 1));
        view->setStyleSheet("QScrollArea { background: white; }");
        auto* content = new QWidget;
        // White behind the page only: the thumbnails stay transparent, so a border's clear
        // parts show the light grey of the shape framing it (white snow on white vanished).
        content->setObjectName(QString("BorderContent%1").arg(p + 1));
        content->setStyleSheet(QString("#BorderContent%1 { background: white; }").arg(p + 1));
        content->resize(232, 120);
        view->setWidget(content);
        // p follows BorderPage's numbering, so AddThumbnail finds this page's content by the
        // category's page index.
        BorderViews[size_t(p)] = view;
        PageContents[size_t(p)] = content;
        PageControl->addTab(view, pageNames[p]);
    }
    PageControl->setCurrentIndex(0);

    lblApply = new QLabel(this);
    lblApply->setGeometry(12, 268, 220, 18);
    lblApply->setStyleSheet("color: red;");
    lblGoAlbum = new QLabel(tr("☞ 더 많은 컨텐츠는 ") + WebServerBase() + tr("\n    에서 다운로드 받으실 수 있습니다."), this);
    lblGoAlbum->setGeometry(242, 230, 295, 36);
    lblGoAlbum->setCursor(Qt::PointingHandCursor);
    lblGoAlbum->installEventFilter(this);
    btnOK = new QPushButton(tr("확  인"), this);
    btnOK->setGeometry(330, 300, 80, 28);
    btnOK->setDefault(true);
    btnCANCEL = new QPushButton(tr("취  소"), this);
    btnCANCEL->setGeometry(418, 300, 80, 28);
    connect(btnOK, &QPushButton::clicked, this, &TAlphaBorderForm::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, &QDialog::reject);

    PRBackPanel = new QWidget(this);
    PRBackPanel->setObjectName("PRBackPanel");
    PRBackPanel->setGeometry(0, 348, 542, 100);
    PRBackPanel->setStyleSheet("#PRBackPanel { background: black; }");
    PRBackPanel->setToolTip(tr("광고판"));
    RxGIF = new TBannerStrip(PRBackPanel);
    RxGIF->setGeometry(0, 0, 542, 100);
    RxGIF->setToolTip(WebServerBase());

    // Without a picture PreviewSource stays empty; RebuildPreview then returns ERROR_NO_BITMAP and
    // every selection is reported as unreadable.
    if (work.Allocated()) {
        TRect fitted{0, 0, work.Width, work.Height};
        FitRect(fitted, BorderPaintBox->width(), BorderPaintBox->height());
        L_CopyBitmap(&PreviewSource, &work);
        L_SizeBitmap(&PreviewSource, std::max(1, RectWidth(fitted)), std::max(1, RectHeight(fitted)),
                     SIZE_BICUBIC);
        // PreviewBitmap starts as the plain reduced picture and is replaced on each successful
        // selection.
        L_CopyBitmap(&PreviewBitmap, &PreviewSource);
    }
    // The folders are created before listing, so a first run lists an empty tree.
    EnsureBorderFolders(BordersFolderPath());
    BorderList = ListBorders(BordersFolderPath());
}

TAlphaBorderForm::~TAlphaBorderForm() = default;

void TAlphaBorderForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!Activated) {
        Activated = true;
        // Queued so the dialog is shown and painted before the blocking thumbnail loop; Activated
        // keeps a later show from queuing it again.
        QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
    }
}

void TAlphaBorderForm::FormActivate() {
    Activated = true;
    // Once thumbnails exist, a further call does nothing.
    if (!Thumbnails.empty()) return;
    PageControl->setEnabled(false);
    lblBorderInfo->setText(tr("테두리 로딩 중입니다... "));
    // repaint paints the message now, because the loop below keeps the event loop from doing so.
    lblBorderInfo->repaint();
    // The destructor clears the message and re-enables the pages on every way out of this method.
    struct Restore {
        TAlphaBorderForm* Form;
        ~Restore() {
            Form->lblBorderInfo->clear();
            Form->PageControl->setEnabled(true);
        }
    } restore{this};
    for (int i = 0; i < BorderList.size(); ++i) {
        const QString& path = BorderList[i].Path;
        const QString thumbnail = BorderThumbnailPath(path);
        // A thumbnail is made only when none exists, so an existing one is reused even after its
        // border file changes. When making it fails, the border is left off the pages without any
        // message.
        if (!QFileInfo::exists(thumbnail)) MakeBorderThumbnail(path, thumbnail);
        if (QFileInfo::exists(thumbnail))
            AddThumbnail(i, BorderPage(BorderList[i].Label), QFileInfo(path).completeBaseName(), thumbnail);
    }
}

void TAlphaBorderForm::AddThumbnail(int index, int page, const QString& hint,
                                    const QString& thumbnailPath) {
    QWidget* content = PageContents[size_t(page)];
    TThumbnailCursor& at = PagePositions[size_t(page)];
    // A grey 102 × 102 frame, one pixel outside the 100 × 100 thumbnail. It is created before the
    // image so the later sibling, the image, stacks above it. The cursor's B is the x and its A
    // the y.
    auto* shape = new QFrame(content);
    shape->setGeometry(at.B - 1, at.A - 1, 102, 102);
    shape->setStyleSheet("background: #DFDFDF;");
    shape->show();
    Shapes.push_back(shape);
    Thumbnails.push_back(AddThumbnailImage(content, at, index, hint, thumbnailPath, this));
}

bool TAlphaBorderForm::eventFilter(QObject* watched, QEvent* event) {
    // The link label has no "tag" property, so it is tested first; ClickedThumbnail reacts only to
    // a mouse release on an object with a tag.
    if (watched == lblGoAlbum && event->type() == QEvent::MouseButtonRelease) {
        lblGoAlbumClick();
        return true;
    }
    if (const int index = ClickedThumbnail(watched, event); index >= 0) {
        SelectBorder(index);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAlphaBorderForm::SelectBorder(int index) {
    if (index < 0 || index >= BorderList.size()) return;
    SelectedBorderPath = BorderList[index].Path;
    lblApply->setText(tr("☞ 미리보기 적용중입니다... "));
    // Painted at once, because the rebuild below blocks until it is done.
    lblApply->repaint();
    if (RebuildPreview() == SUCCESS) {
        lblApply->clear();
        return;
    }
    // The plain picture, no border to apply on OK, and why.
    SelectedBorderPath.clear();
    L_CopyBitmap(&PreviewBitmap, &PreviewSource);
    lblApply->setText(tr("☞ 이 테두리는 읽을 수 없습니다. 다른 테두리를 선택하세요."));
}

// Returns SUCCESS or the first failing status. PreviewBitmap is replaced only when every step
// succeeds.
int TAlphaBorderForm::RebuildPreview() {
    // The paint box is updated on every return, whether the rebuild succeeded or failed.
    struct Repaint {
        QWidget* Box;
        ~Repaint() { Box->update(); }
    } repaint{BorderPaintBox};
    if (!PreviewSource.Allocated()) return ERROR_NO_BITMAP;
    BitmapHandle border;
    // The border file is chosen from the chosen path and the preview's dimensions.
    const std::string file = BorderFileFor(Local(SelectedBorderPath), PreviewSource.Width, PreviewSource.Height);
    if (const int status = L_LoadBitmap(file, &border, 0, 1); status != SUCCESS) return status;
    // The border reduced to the preview by averaging (it is drawn for 24-megapixel photos; single
    // pixels picked from it would break its fine lines up), then blended as OK blends it.
    if (const int status = ResizeKeepingAlpha(&border, PreviewSource.Width, PreviewSource.Height, SIZE_RESAMPLE);
        status != SUCCESS)
        return status;
    // Blended into a copy, so PreviewSource stays plain for the next selection.
    BitmapHandle preview(PreviewSource);
    if (const int status = BlendAlphaBorder(&preview, border, SIZE_NORMAL); status != SUCCESS) return status;
    PreviewBitmap = std::move(preview);
    return SUCCESS;
}

void TAlphaBorderForm::btnOKClick() {
    lblApply->setText(tr("☞ 적용중입니다. 잠시만 기다려 주세요... "));
    // Painted before accept closes the dialog, since no event loop pass comes in between.
    lblApply->repaint();
    accept();
}

void TAlphaBorderForm::lblGoAlbumClick() { OpenWebPage(WebServerBase() + "/"); }

int TAlphaBorderForm::MakeResult(const BitmapHandle& work) {
    // Released first, so any failure below leaves Result empty.
    Result.Release();
    BitmapHandle border;
    // Chosen for the full picture's dimensions. There is no separate resize step here;
    // BlendAlphaBorder is given SIZE_BICUBIC.
    const std::string file = BorderFileFor(Local(SelectedBorderPath), work.Width, work.Height);
    if (const int status = L_LoadBitmap(file, &border, 0, 1); status != SUCCESS) return status;
    // Blended into a copy, so work itself is not changed.
    BitmapHandle bordered(work);
    if (const int status = BlendAlphaBorder(&bordered, border, SIZE_BICUBIC); status != SUCCESS) return status;
    Result = std::move(bordered);
    return SUCCESS;
}
