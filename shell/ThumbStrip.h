#pragma once

// TThumbStrip: the folder tree and the thumbnail grid along the bottom of the main window.
// Choosing a folder in the tree lists its pictures in the grid in the order the file system
// gives them; a thumbnail dragged onto the work area, or "사진 올리기", opens its picture.
//
// Thumbnails never hold up the window: they are decoded on a pool of background threads (JPEGs
// through the library's reduced decode, or their EXIF thumbnail when it is big enough), the
// cells the view shows first, the rest in list order, and shown as they arrive. Choosing another
// folder drops the work left for the previous one.

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <memory>

class QAbstractListModel;
class QFileSystemModel;
class QLabel;
class QMimeData;
class QModelIndex;
class QWidget;
class TMainForm;

// Thumbnail cells: the picture box and the cell around it with its two text lines.
inline constexpr int ThumbWidth = 128;
inline constexpr int ThumbHeight = 85;
inline constexpr int ThumbPanelCollapsed = 22;
inline constexpr int ThumbPanelExpanded = 225;

// The pictures of a folder the grid lists: names whose upper-cased extension is ".JPG", ".BMP",
// ".GIF" or ".TIF" (folders named so included), in enumeration order, as folder + name.
QStringList ListFolderImages(const QString& folder);

// The thumbnail of one picture fitted into ThumbWidth × ThumbHeight less the cell border (never
// enlarged); a null image when the picture cannot be read.
QImage MakeThumbnail(const QString& path);

class TThumbModel;
struct TThumbJob;

class TThumbStrip : public QObject {
    Q_OBJECT

public:
    // Takes over the tree, the grid and the headers the main window laid out.
    explicit TThumbStrip(TMainForm& form);
    ~TThumbStrip() override;

    void PTShellTreeChange(const QString& folder);
    void FillThumbnails(const QStringList& list);
    void OpenSelectedThumbnail();
    void ToggleThumbnailPanel();
    // The tree moves to the folder of a file opened through the open dialog.
    void FollowFile(const QString& path);

    // The drag a press on the grid starts: the selected cell's file as a local URL; null when
    // no cell is selected or its file is gone.
    std::unique_ptr<QMimeData> DragData() const;

    // For tests and benchmarks: cells in the grid, and how many have their thumbnail.
    int CellCount() const;
    int ThumbnailsShown() const;
    QImage CellThumbnail(int row) const;
    QString CellTopText(int row) const;
    QString CellBottomText(int row) const;
    QFileSystemModel* FolderModel() const { return Folders; }

signals:
    // Every thumbnail of the folder filled last is in.
    void AllThumbnailsShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainForm& Form;
    QFileSystemModel* Folders = nullptr;
    TThumbModel* Model = nullptr;
    QLabel* lblThumbFolder = nullptr;
    QLabel* lblThumbView = nullptr;
    QLabel* ImgUpDown = nullptr;
    QWidget* TreeTopPanel = nullptr;
    QWidget* ThumbTopPanel = nullptr;
    QThreadPool Pool;
    std::shared_ptr<TThumbJob> Job;
    QString FollowedFolder;

    void StartJob(const QStringList& list);
    void CancelJob();
    void Want(int row);
    void Arrived(const std::shared_ptr<TThumbJob>& job, int row, const QImage& image);
    void HeaderHover(QLabel* label, bool inside);
    void StartDrag();

    friend class TThumbModel;
};
