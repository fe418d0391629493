#pragma once

// TThumbStrip: the folder tree and the thumbnail grid along the bottom of the main window.
// Choosing a folder in the tree lists its pictures in the grid in the order a file manager shows
// them; a thumbnail dragged onto the work area, double-clicked, or chosen and "사진 올리기",
// opens its picture. Names that are not valid UTF-8 are kept as the file system's bytes.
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
#include <string>
#include <vector>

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

// The pictures of a folder the grid lists: names with the extension of any format the editor
// opens, in any case (folders named so included), in file-manager order (kivo::
// NaturalNameCompare), as folder + name in the file system's bytes.
std::vector<std::string> ListFolderImageFiles(const std::string& folder);
// The same as the paths the window shows (a name that is not UTF-8 remembered under its shown
// form, so that opening it reaches the file: RememberFileSystemPath).
QStringList ListFolderImages(const QString& folder);

// The header over the grid: which names the grid lists.
QString ThumbFormatsCaption();

// The thumbnail of one picture (the file system's bytes) fitted into ThumbWidth × ThumbHeight
// less the cell border (never enlarged); a null image when the picture cannot be read.
QImage MakeThumbnail(const std::string& path);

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
    // The tree moves to the folder of a file opened through the open dialog, and the file's cell
    // is chosen and scrolled into view.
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

    void StartJob(const std::vector<std::string>& list);
    // The chosen cell's path as the window passes it on (empty when none is chosen).
    QString SelectedPath() const;
    void CancelJob();
    void Want(int row);
    void Arrived(const std::shared_ptr<TThumbJob>& job, int row, const QImage& image);
    void HeaderHover(QLabel* label, bool inside);
    void StartDrag();

    friend class TThumbModel;
};
