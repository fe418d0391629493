#pragma once

// TAlphaBorderForm: the alpha border dialog. The border PNGs of the borders folder are shown as
// thumbnails (cached as "Thumb_<name>.PNG" beside each) on four pages by category; the chosen
// border is previewed over a reduced copy of the picture, and on OK the command stretches it to
// WorkBitmap's size and blends it through its alpha channel.

#include <array>
#include <vector>

#include <QDialog>
#include <QStringList>

#include "FrmInputFrame.h"
#include "kivo/imaging/Bitmap.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class TBannerStrip;
class TPreviewPaintBox;

// The borders folder: ContentFolderPath() + "KIVO Borders/", and its four category folders.
QString BordersFolderPath();
inline const QStringList BorderCategoryFolders = {"TEXTURE", "FANCY 1", "FANCY 2", "X-MAS"};
// Creates the borders folder and its four category folders where missing.
void EnsureBorderFolders(const QString& folder);
// Every border below folder, depth first, in name order: a file whose extension in upper case is
// ".PNG" and whose name does not begin with "Thumb_", labelled with its category, the name of the
// folder holding it.
QList<TListedFile> ListBorders(const QString& folder);
// The page of a category: 1 "FANCY 1", 2 "FANCY 2", 3 "X-MAS" (compared in upper case), 0
// ("Texture") for every other.
int BorderPage(const QString& category);
// The border's thumbnail: "Thumb_" + its base name + ".PNG" in its folder.
QString BorderThumbnailPath(const QString& borderPath);
// The thumbnail: the border fitted into 90 × 90, saved as a 32-bit PNG (alpha kept).
int MakeBorderThumbnail(const QString& borderPath, const QString& thumbnailPath);

class TAlphaBorderForm : public QDialog {
    Q_OBJECT

public:
    // work: the picture to preview (already at 24 bits). Creates the borders folders when
    // missing and lists the borders.
    TAlphaBorderForm(QWidget* parent, const BitmapHandle& work);
    ~TAlphaBorderForm() override;

    QList<TListedFile> BorderList;
    // The border chosen and previewed; empty while none is, or when the chosen one could not be
    // read.
    QString SelectedBorderPath;
    BitmapHandle PreviewSource;
    BitmapHandle PreviewBitmap;
    std::array<TThumbnailCursor, 4> PagePositions;
    std::vector<QLabel*> Thumbnails;
    std::vector<QFrame*> Shapes;
    bool Activated = false;

    QLabel* lblPreview = nullptr;
    TPreviewPaintBox* BorderPaintBox = nullptr;
    QLabel* lblBorder = nullptr;
    QLabel* lblBorderInfo = nullptr;
    QTabWidget* PageControl = nullptr;
    std::array<QScrollArea*, 4> BorderViews{};
    QLabel* lblApply = nullptr;
    QLabel* lblGoAlbum = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;
    QWidget* PRBackPanel = nullptr;
    TBannerStrip* RxGIF = nullptr;

    // Builds the thumbnails (once; the first activation calls it).
    void FormActivate();
    // A click on thumbnail index: that border is chosen and previewed. A border that cannot be
    // read is not chosen: the preview shows the plain picture and lblApply says so.
    void SelectBorder(int index);
    void btnOKClick();
    void lblGoAlbumClick();
    // What OK does to the picture, made before the picture is touched: Result := work with the
    // chosen border stretched (bicubic) to its size and blended through its alpha. SUCCESS, or
    // the status of what failed; Result is then empty.
    int MakeResult(const BitmapHandle& work);
    BitmapHandle Result;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddThumbnail(int index, int page, const QString& hint, const QString& thumbnailPath);
    int RebuildPreview();
    std::array<QWidget*, 4> PageContents{};
};
