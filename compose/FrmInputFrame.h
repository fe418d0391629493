#pragma once

// TInputFrameForm: the photo frame dialog. It lists the frame files of the frames folder as
// thumbnails (each cached as a ".BMP" beside its frame), previews the working picture inside the
// chosen frame, and on OK the command replaces WorkBitmap by the framed picture. The preview is
// what OK makes, reduced: the frame's pieces are scaled as the photo is.

#include <vector>

#include <QDialog>
#include <QStringList>

#include "ListedFile.h"
#include "kivo/imaging/Bitmap.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TBannerStrip;
class TPreviewPaintBox;

// The frames folder: ContentFolderPath() + "KIVO Frames/".
QString FramesFolderPath();
// Each frame file of folder ("*.kfrm", any case), in name order, labelled with the header's
// name decoded from code page 949. A file too short for its header or for a length it announces
// is left out, and the rest are still listed.
QList<TListedFile> ListFrames(const QString& folder);
// The frame's thumbnail: its folder and base name with ".BMP".
QString FrameThumbnailPath(const QString& framePath);
// The header's name bytes as text.
QString DecodeFrameName(const std::string& bytes);

// Where the next thumbnail goes: (A, B) = (top, left), starting at (10, 10). Two columns, left
// edges 10 and 120, in rows 110 pixels apart.
struct TThumbnailCursor {
    int A = 10;
    int B = 10;
    void Advance(int width = 100, int height = 100) {
        if (B == 10) {
            B = height + 20;
        } else {
            A += width + 10;
            B = 10;
        }
    }
};

// One clickable 100 × 100 thumbnail image on content at the cursor's place (which then moves
// on), tagged with its list index; clicks reach filter. The content grows to hold it.
QLabel* AddThumbnailImage(QWidget* content, TThumbnailCursor& at, int index, const QString& hint,
                          const QString& thumbnailPath, QObject* filter);
// The list index of a clicked thumbnail, or -1 when the event is no click on one.
int ClickedThumbnail(QObject* watched, QEvent* event);

class TInputFrameForm : public QDialog {
    Q_OBJECT

public:
    // work: the picture to preview (already at 24 bits).
    TInputFrameForm(QWidget* parent, const BitmapHandle& work);
    ~TInputFrameForm() override;

    QList<TListedFile> FrameList;
    // The frame chosen and previewed; empty while none is, or when the chosen one could not be
    // put round the picture.
    QString SelectedFramePath;
    BitmapHandle PreviewSource;
    BitmapHandle PreviewBitmap;
    std::vector<QLabel*> Thumbnails;
    TThumbnailCursor NextThumbnail;
    bool Activated = false;

    QLabel* lblPreview = nullptr;
    TPreviewPaintBox* PaintBox = nullptr;
    QLabel* lblControl = nullptr;
    QLabel* lblFrameLoading = nullptr;
    QScrollArea* scbFrameView = nullptr;
    QLabel* lblGoAlbum = nullptr;
    QLabel* lblApply = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;
    // Checked: the frame's pieces are scaled to the picture's size (FramePicture's fit), so the
    // frame looks the same on any photo; unchecked: the frame file's own pixel sizes.
    QCheckBox* chkFitToPhoto = nullptr;
    QWidget* PRBackPanel = nullptr;
    TBannerStrip* RxGIF = nullptr;

    // Builds the thumbnails (once; the first activation calls it).
    void FormActivate();
    // A click on thumbnail index: that frame is chosen and the preview rebuilt from
    // PreviewSource. A frame that cannot be composed is not chosen: the preview shows the plain
    // picture and lblApply says so.
    void SelectFrame(int index);
    void btnOKClick();
    void lblGoAlbumClick();
    // The preview rebuilt for the box's new state.
    void chkFitToPhotoClick();
    // The scale the preview's frame pieces take: what OK's frame is to the picture, the preview's
    // is to PreviewSource.
    double PreviewPieceScale() const;
    // What OK does to the picture, made before the picture is touched: Result := work inside the
    // chosen frame (its metadata kept). SUCCESS, or the status of what failed; Result is then
    // empty.
    int MakeResult(const BitmapHandle& work);
    BitmapHandle Result;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddThumbnail(int index, const QString& name, const QString& thumbnailPath);
    int RebuildPreview();
    QWidget* FrameViewContent = nullptr;
    // The working picture's size, which OK frames.
    int WorkWidth = 0;
    int WorkHeight = 0;
};
