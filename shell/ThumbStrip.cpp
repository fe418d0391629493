/*
 * Runs the folder tree and the thumbnail grid below the work area. Choosing a folder in the tree
 * lists its picture files in natural order, resets TThumbModel with them and starts a TThumbJob.
 * The job's runners on the strip's thread pool decode thumbnails and post each one back to the
 * interface thread through Arrived. The model's data() pushes rows the view paints into the job's
 * urgent queue, so visible cells are decoded first. An event filter turns clicks into selection,
 * dragging, opening and toggling the panel.
 */
#include "ThumbStrip.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDrag>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "FrmMain.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/FileNames.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/imaging/qt/DisplayColour.h"
#include "uFunctions.h"

namespace {

constexpr int CellBorder = 2;
constexpr int TextLine = 15;
const QColor ThumbBorderColour(0xDF, 0xD4, 0x77);  // $0077D4DF
const QColor HeaderColour(0xF0, 0xF0, 0xF0);

// Keeps the trailing slash, so "/a/b.jpg" gives "/a/"; a path with no slash gives an empty string.
QString DirectoryPart(const QString& path) { return path.left(path.lastIndexOf('/') + 1); }

// w × h fitted into the box keeping its shape, never enlarged, never below one pixel.
QSize FitInto(int w, int h, int boxW, int boxH) {
    // Example: 400 × 300 fitted into 100 × 100 scales by min(0.25, 0.33) = 0.25 to 100 × 75, while
    // 50 × 0 already fits and becomes 50 × 1.
    if (w <= boxW && h <= boxH) return {std::max(w, 1), std::max(h, 1)};
    const double scale = std::min(double(boxW) / w, double(boxH) / h);
    return {std::max(1, int(w * scale + 0.5)), std::max(1, int(h * scale + 0.5))};
}

// The space inside the cell border where a thumbnail is drawn.
constexpr int BoxW = ThumbWidth - 2 * CellBorder;
constexpr int BoxH = ThumbHeight - 2 * CellBorder;

}  // namespace

std::vector<std::string> ListFolderImageFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    // The slash is added only when it is missing, so "/a" and "/a/" list the same files.
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    // A folder that cannot be opened gives an empty list.
    if (DIR* dir = ::opendir(base.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && kivo::IsReadablePictureName(name))
                names.push_back(name);
        }
        ::closedir(dir);
    }
    // Names are sorted bare, before the folder is prefixed, so the folder part plays no part in
    // the order.
    std::sort(names.begin(), names.end(), kivo::NaturalNameLess);
    for (std::string& name : names) name.insert(0, base);
    return names;
}

QStringList ListFolderImages(const QString& folder) {
    QStringList out;
    if (folder.isEmpty()) return out;
    for (const std::string& path : ListFolderImageFiles(FileSystemPath(folder)))
        out << RememberFileSystemPath(QByteArray::fromStdString(path));
    return out;
}

QString ThumbFormatsCaption() {
    QStringList shown;
    // A fixed sample of extensions for the caption; the tooltip set in the constructor lists every
    // readable one.
    for (const char* ext :
         {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".tif", ".tiff", ".webp", ".heic", ".avif"})
        shown << QString("*") + ext;
    return "   " + shown.join(", ") + QCoreApplication::translate("TThumbStrip", " … (대소문자 구분 없이, 편집기가 여는 모든 형식)");
}

QImage MakeThumbnail(const std::string& path) {
    BitmapHandle picture;
    // The callback tells the loader the fitted size. The result is still fitted again below and
    // scaled only when its size differs.
    const int status = L_LoadBitmapScaled(
        path, &picture,
        [](int w, int h, int* minW, int* minH) {
            const QSize fit = FitInto(w, h, BoxW, BoxH);
            *minW = fit.width();
            *minH = fit.height();
        },
        LOAD_SCALED_EXIF_THUMBNAIL);
    // A failed load gives a null image, which leaves the cell blank while SetThumbnail still marks
    // it done.
    if (status != SUCCESS || !picture.Allocated()) return {};
    const QImage image = L_BitmapImage(&picture);
    if (image.isNull()) return {};
    const QSize fit = FitInto(image.width(), image.height(), BoxW, BoxH);
    QImage thumbnail = fit == image.size()
                           ? image.convertToFormat(QImage::Format_RGB32)
                           : image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
    // The metadata is passed to ShowInDisplayColours after scaling, so only the small image is
    // processed.
    kivo::ShowInDisplayColours(thumbnail, picture.Metadata.get());
    return thumbnail;
}

// The work of one folder: the pictures still to decode, the cells the view asked for first.
struct TThumbJob {
    std::vector<std::string> Paths;  // the file system's bytes
    // Runners read this without the mutex; once it is set, each runner stops at its next check.
    std::atomic<bool> Cancelled = false;
    // Guards Urgent, Taken and Next, which the runners and the interface thread both touch.
    std::mutex Mutex;
    std::deque<int> Urgent;
    // Holds one flag per path, set when a runner claims that path, so no row is decoded twice.
    std::vector<char> Taken;
    int Next = 0;
    // Counts the results that Arrived accepts; reaching Paths.size() emits AllThumbnailsShown.
    int Arrived = 0;  // interface thread only

    explicit TThumbJob(std::vector<std::string> paths)
        : Paths(std::move(paths)), Taken(Paths.size(), 0) {}

    // Urgent rows come first, newest request first because Want pushes to the front; after them
    // rows are taken in order from Next. Example with 5 paths: after Want(3), successive takes
    // give 3, 0, 1, 2 and 4, and the sixth returns false.
    bool TakeNext(int* row) {
        std::lock_guard lock(Mutex);
        while (!Urgent.empty()) {
            const int r = Urgent.front();
            Urgent.pop_front();
            if (!Taken[size_t(r)]) {
                Taken[size_t(r)] = 1;
                *row = r;
                return true;
            }
        }
        while (Next < int(Paths.size()) && Taken[size_t(Next)]) ++Next;
        if (Next >= int(Paths.size())) return false;
        Taken[size_t(Next)] = 1;
        *row = Next++;
        return true;
    }
    // A row already claimed is ignored. A row asked for twice may sit in the queue twice, and
    // TakeNext drops the extra entry.
    void Want(int row) {
        std::lock_guard lock(Mutex);
        if (!Taken[size_t(row)]) Urgent.push_front(row);
    }
};

// List model for the grid, filled by Reset and updated row by row through SetThumbnail on the
// interface thread. Reset gives Paths, Names, Files, Thumbs and Done one entry per row.
class TThumbModel : public QAbstractListModel {
public:
    enum Role { TopTextRole = Qt::UserRole, ThumbRole, PathRole };

    TThumbModel(TThumbStrip* strip) : QAbstractListModel(strip), Strip(strip) {}

    void Reset(const QStringList& paths) {
        beginResetModel();
        Paths = paths;
        Names.clear();
        Files.clear();
        for (const QString& p : paths) {
            Names << QFileInfo(p).fileName();
            Files.push_back(FileSystemPath(p));
        }
        // These are fresh vectors, so every row starts with an empty pixmap and is not done.
        Thumbs = std::vector<QPixmap>(size_t(paths.size()));
        Done = std::vector<char>(size_t(paths.size()), 0);
        endResetModel();
    }
    void SetThumbnail(int row, const QImage& image) {
        if (row < 0 || row >= Paths.size()) return;
        if (!image.isNull()) Thumbs[size_t(row)] = QPixmap::fromImage(image);
        // Done is set even for a null image, so data() stops asking the job for the row.
        Done[size_t(row)] = 1;
        const QModelIndex i = index(row);
        emit dataChanged(i, i, {ThumbRole});
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(Paths.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row();
        if (!index.isValid() || row >= Paths.size()) return {};
        switch (role) {
            case Qt::DisplayRole:
                return Names[row];
            case TopTextRole:
                // The number shown above a cell is its row, counting from 0.
                return QString::number(row);
            case PathRole:
                return Paths[row];
            case ThumbRole:
                // A cell the view paints before its thumbnail is in goes to the front of the queue.
                if (!Done[size_t(row)]) Strip->Want(row);
                return Thumbs[size_t(row)];
            default:
                return {};
        }
    }

    QStringList Paths;
    QStringList Names;
    std::vector<std::string> Files;  // Paths in the file system's bytes
    std::vector<QPixmap> Thumbs;
    std::vector<char> Done;

private:
    TThumbStrip* Strip;
};

namespace {

// A cell: the number on top in red, the thumbnail in a 2-pixel border, the file name below;
// the chosen cell has a 3-pixel blue frame.
class TThumbDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every cell has the same size, which matches setUniformItemSizes in the constructor.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {ThumbWidth + 6, ThumbHeight + 2 * TextLine + 6};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect cell = option.rect;
        p->save();
        p->fillRect(cell, Qt::white);
        p->setPen(Qt::red);
        p->drawText(QRect(cell.left(), cell.top(), cell.width(), TextLine), Qt::AlignCenter,
                    index.data(TThumbModel::TopTextRole).toString());
        // The thumbnail box sits 3 points in from the cell's side and 3 points below the number
        // line.
        const QRect box(cell.left() + 3, cell.top() + TextLine + 3, ThumbWidth, ThumbHeight);
        p->fillRect(box, ThumbBorderColour);
        const QRect inner = box.adjusted(CellBorder, CellBorder, -CellBorder, -CellBorder);
        p->fillRect(inner, Qt::white);
        const QPixmap thumb = index.data(TThumbModel::ThumbRole).value<QPixmap>();
        if (!thumb.isNull()) {
            QRect at(QPoint(0, 0), thumb.size());
            // The thumbnail is centred in the inner area, so a smaller one has white around it.
            at.moveCenter(inner.center());
            p->drawPixmap(at.topLeft(), thumb);
        }
        if (option.state & QStyle::State_Selected) {
            QPen pen(Qt::blue, 3);
            pen.setJoinStyle(Qt::MiterJoin);
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            p->drawRect(box.adjusted(-1, -1, 1, 1));
        }
        p->setPen(Qt::black);
        const QRect bottom(cell.left(), box.bottom() + 2, cell.width(), TextLine);
        // Long names are shortened in the middle to the cell width less 4 points.
        p->drawText(bottom, Qt::AlignCenter,
                    option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle,
                                                  bottom.width() - 4));
        p->restore();
    }
};

}  // namespace

TThumbStrip::TThumbStrip(TMainForm& form) : QObject(&form), Form(form) {
    setObjectName("ThumbStrip");
    // At most 10 decoding threads run; StartJob starts no more runners than there are files.
    Pool.setMaxThreadCount(10);
    // findChild may return null for any of these, and each later use of the labels and of
    // ThumbTopPanel checks for that.
    lblThumbFolder = form.findChild<QLabel*>("lblThumbFolder");
    lblThumbView = form.findChild<QLabel*>("lblThumbView");
    ImgUpDown = form.findChild<QLabel*>("ImgUpDown");
    // The tree's header is the lblThumbView label itself, so hovering colours it through
    // TreeTopPanel.
    TreeTopPanel = lblThumbView;
    ThumbTopPanel = form.findChild<QWidget*>("ThumbTopPanel");
    for (QLabel* l : {lblThumbFolder, lblThumbView, ImgUpDown}) {
        if (!l) continue;
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    if (lblThumbFolder) {
        lblThumbFolder->setText(ThumbFormatsCaption());
        QStringList all;
        for (const std::string& ext : kivo::ReadableExtensions())
            all << "*" + QString::fromStdString(ext);
        lblThumbFolder->setToolTip(tr("보이는 사진 형식 (대소문자 구분 없음):\n") + all.join(", "));
        QFont fixed("Monospace");
        fixed.setStyleHint(QFont::TypeWriter);
        lblThumbFolder->setFont(fixed);
    }

    // The tree: folders only, from the file system's root, operated with the mouse alone.
    Folders = new QFileSystemModel(this);
    Folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    Folders->setRootPath("/");
    QTreeView* tree = form.PTShellTree;
    tree->setModel(Folders);
    // Only the name column stays visible.
    for (int c = 1; c < Folders->columnCount(); ++c) tree->hideColumn(c);
    tree->setHeaderHidden(true);
    tree->setIndentation(19);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setMouseTracking(true);
    tree->setStyleSheet(
        "QTreeView { background: white; }"
        "QTreeView::item:hover { color: blue; text-decoration: underline; }");
    tree->installEventFilter(this);
    // The viewport gets its own filter because wheel events go to it rather than to the tree.
    tree->viewport()->installEventFilter(this);
    // Start at the user's pictures folder (or home), opened but not chosen.
    QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (start.isEmpty() || !QFileInfo(start).isDir()) start = QDir::homePath();
    // The start folder and its ancestors are expanded without becoming current, so no listing
    // starts until the user picks a folder.
    for (QModelIndex i = Folders->index(start); i.isValid(); i = i.parent()) tree->expand(i);
    tree->scrollTo(Folders->index(start));
    // Every change of the current folder, whether by click or by FollowFile, refills the strip.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) PTShellTreeChange(Folders->filePath(current));
            });

    // The grid.
    Model = new TThumbModel(this);
    QListView* view = form.ThumbView;
    view->setModel(Model);
    view->setItemDelegate(new TThumbDelegate(view));
    view->setViewMode(QListView::IconMode);
    view->setFlow(QListView::LeftToRight);
    view->setWrapping(true);
    view->setResizeMode(QListView::Adjust);
    view->setMovement(QListView::Static);
    view->setSpacing(5);  // 10 between neighbouring cells
    view->setUniformItemSizes(true);
    // Batched layout, 500 items per batch, lays a large folder out in parts rather than all at
    // once.
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(500);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setDragEnabled(false);
    view->verticalScrollBar()->setSingleStep(20);
    view->viewport()->installEventFilter(this);

    // The button is optional; when present, it opens the chosen cell just as a double-click does.
    if (auto* upTo = form.findChild<QToolButton*>("ImgUpToScrollPaintBox")) {
        upTo->setEnabled(true);
        connect(upTo, &QToolButton::clicked, this, [this] { OpenSelectedThumbnail(); });
    }
}

TThumbStrip::~TThumbStrip() {
    // Cancelling first lets the runners stop after their current picture; waitForDone then holds
    // the strip until none of them can still use it.
    CancelJob();
    Pool.waitForDone();
}

void TThumbStrip::PTShellTreeChange(const QString& folder) {
    try {
        Form.FolderFileList.clear();
        Form.FolderFileList = ListFolderImages(folder);
        // An empty or unreadable folder clears FolderFileList but leaves the grid and caption
        // showing the previous folder.
        if (!Form.FolderFileList.isEmpty()) FillThumbnails(Form.FolderFileList);
    } catch (...) {
    }
}

void TThumbStrip::FillThumbnails(const QStringList& list) {
    QListView* view = Form.ThumbView;
    // Updates stay off across the reset and are turned on again even when something in between
    // throws.
    view->setUpdatesEnabled(false);
    try {
        if (lblThumbFolder && !list.isEmpty())
            lblThumbFolder->setText(tr("   선택한 사진(Image List) : ") +
                                    ReplaceAll(DirectoryPart(list.first()), "//", "/"));
        // The old job is cancelled before the model changes, so its runners stop posting results,
        // and any late result is dropped by Arrived's job check.
        CancelJob();
        Model->Reset(list);
        StartJob(Model->Files);
    } catch (...) {
    }
    view->setUpdatesEnabled(true);
    // The first cell becomes current after each fill.
    if (Model->rowCount() > 0) view->setCurrentIndex(Model->index(0));
}

void TThumbStrip::StartJob(const std::vector<std::string>& list) {
    // Each runner holds its own shared pointer to the job, so the job lives on after CancelJob's
    // reset until the last runner ends.
    auto job = std::make_shared<TThumbJob>(list);
    Job = job;
    if (list.empty()) return;
    // Example: a folder of 3 files gets 3 runners, and one of 40 files gets 10.
    const int runners = std::min<int>(Pool.maxThreadCount(), int(list.size()));
    for (int r = 0; r < runners; ++r) {
        Pool.start([this, job] {
            int row = 0;
            while (!job->Cancelled && job->TakeNext(&row)) {
                QImage image = MakeThumbnail(job->Paths[row]);
                // Checked again after decoding, so a picture from a folder already left is not
                // posted.
                if (job->Cancelled) return;
                // The call is queued to the strip's thread, so Arrived and the model run on the
                // interface thread; the lambda captures the image by copy.
                QMetaObject::invokeMethod(
                    this, [this, job, row, image] { Arrived(job, row, image); },
                    Qt::QueuedConnection);
            }
        });
    }
}

void TThumbStrip::CancelJob() {
    // The flag is set before the pointer is dropped, so runners that still hold the job see it.
    if (Job) Job->Cancelled = true;
    Job.reset();
}

void TThumbStrip::Want(int row) {
    // Out-of-range rows, and calls made when there is no job, are ignored.
    if (Job && row >= 0 && row < int(Job->Paths.size())) Job->Want(row);
}

void TThumbStrip::Arrived(const std::shared_ptr<TThumbJob>& job, int row, const QImage& image) {
    if (job != Job) return;  // a folder the user has left
    Model->SetThumbnail(row, image);
    // Each accepted row counts once, failed loads included, so the signal comes at most once per
    // job.
    if (++job->Arrived == int(job->Paths.size())) emit AllThumbnailsShown();
}

QString TThumbStrip::SelectedPath() const {
    const int row = Form.ThumbView->currentIndex().row();
    if (row < 0 || row >= Model->rowCount()) return {};
    // Two names that are not UTF-8 can show alike: the chosen one's bytes are the ones remembered.
    return RememberFileSystemPath(QByteArray::fromStdString(Model->Files[size_t(row)]));
}

void TThumbStrip::OpenSelectedThumbnail() {
    try {
        if (Form.Busy()) return;
        const QString path = SelectedPath();
        if (path.isEmpty()) return;
        // The path is set before ConfirmSaveChanges runs, and it is put back when the save is
        // refused or the open fails.
        const QString previous = Form.CurrentFilePath;
        Form.CurrentFilePath = path;
        // A cancelled or failed save cancels the open; a file that cannot be read leaves the
        // picture, its name and its edits as they were.
        bool discarded = false;
        if (!Form.ConfirmSaveChanges(&discarded)) {
            Form.CurrentFilePath = previous;
            return;
        }
        if (!Form.OpenImagePathTimed(path)) {
            Form.CurrentFilePath = previous;
            // Changes that were discarded for an open that then failed are marked unsaved again.
            if (discarded) Form.Modified = true;
        }
    } catch (...) {
    }
}

void TThumbStrip::ToggleThumbnailPanel() {
    QWidget* panel = Form.BottomThumbPanel;
    // Any height above the collapsed one counts as open, so the first click on a panel at an
    // in-between height collapses it.
    const bool collapse = panel->maximumHeight() > ThumbPanelCollapsed;
    panel->setFixedHeight(collapse ? ThumbPanelCollapsed : ThumbPanelExpanded);
    if (ImgUpDown) ImgUpDown->setText(collapse ? "▲" : "▼");
    Form.UpdateScrollRange();
    Form.RefreshWorkArea();
}

void TThumbStrip::FollowFile(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const QModelIndex index = Folders->index(folder);
    QTreeView* tree = Form.PTShellTree;
    // setCurrentIndex emits no change for the folder that is already current, and a folder the
    // model does not know gives an invalid index, so both of these cases refill the strip
    // directly.
    if (!index.isValid() || tree->currentIndex() == index) PTShellTreeChange(folder);
    if (index.isValid()) {
        for (QModelIndex i = index.parent(); i.isValid(); i = i.parent()) tree->expand(i);
        tree->setCurrentIndex(index);  // fills the strip with the folder when it is another one
        tree->scrollTo(index);
    }
    // The opened picture is the chosen cell, not the folder's first.
    const std::string bytes = FileSystemPath(path);
    const std::string name = bytes.substr(bytes.rfind('/') + 1);  // npos + 1: the whole path
    for (size_t row = 0; row < Model->Files.size(); ++row) {
        const std::string& file = Model->Files[row];
        // The byte before the name must be '/', so "a.jpg" does not match "/x/ba.jpg"; the first
        // match is the one chosen.
        if (file.size() > name.size() && file[file.size() - name.size() - 1] == '/' &&
            file.compare(file.size() - name.size(), name.size(), name) == 0) {
            Form.ThumbView->setCurrentIndex(Model->index(int(row)));
            Form.ThumbView->scrollTo(Model->index(int(row)));
            break;
        }
    }
}

std::unique_ptr<QMimeData> TThumbStrip::DragData() const {
    const QString path = SelectedPath();
    // With no selection, or with a file that no longer exists, there is no drag data.
    if (path.isEmpty() || ::access(FileSystemPath(path).c_str(), F_OK) != 0) return nullptr;
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls({QUrl::fromLocalFile(path)});
    return mime;
}

void TThumbStrip::StartDrag() {
    std::unique_ptr<QMimeData> mime = DragData();
    if (!mime) return;
    auto* drag = new QDrag(Form.ThumbView);
    const QPixmap thumb =
        Form.ThumbView->currentIndex().data(TThumbModel::ThumbRole).value<QPixmap>();
    // The drag image is the cell's thumbnail reduced to fit 64 × 64.
    if (!thumb.isNull()) drag->setPixmap(thumb.scaled(64, 64, Qt::KeepAspectRatio));
    drag->setMimeData(mime.release());
    // exec returns only when the drag ends.
    drag->exec(Qt::CopyAction);
}

int TThumbStrip::CellCount() const { return Model->rowCount(); }

int TThumbStrip::ThumbnailsShown() const {
    // Counts the rows that are done, including blank ones from failed loads.
    return int(std::count(Model->Done.begin(), Model->Done.end(), 1));
}

QImage TThumbStrip::CellThumbnail(int row) const {
    if (row < 0 || row >= Model->rowCount()) return {};
    // A row still waiting, or one whose load failed, gives a null image.
    return Model->Thumbs[size_t(row)].toImage();
}

QString TThumbStrip::CellTopText(int row) const {
    return Model->index(row).data(TThumbModel::TopTextRole).toString();
}

QString TThumbStrip::CellBottomText(int row) const { return Model->index(row).data().toString(); }

void TThumbStrip::HeaderHover(QLabel* label, bool inside) {
    const QString back =
        inside ? QToolTip::palette().color(QPalette::ToolTipBase).name() : HeaderColour.name();
    if (TreeTopPanel)
        TreeTopPanel->setStyleSheet(
            "background: " + back + "; font-weight: bold;" +
            (label == lblThumbView && inside ? " color: rgb(80,80,80);" : ""));
    if (ThumbTopPanel) ThumbTopPanel->setStyleSheet("#ThumbTopPanel { background: " + back + "; }");
    if (label == lblThumbFolder)
        lblThumbFolder->setStyleSheet(inside ? "color: rgb(80,80,80);" : "color: black;");
}

bool TThumbStrip::eventFilter(QObject* watched, QEvent* event) {
    QTreeView* tree = Form.PTShellTree;
    QListView* view = Form.ThumbView;
    const QEvent::Type type = event->type();
    // Returning true swallows the event, so the tree never gets keys and its viewport never gets
    // the wheel.
    if (watched == tree && (type == QEvent::KeyPress || type == QEvent::KeyRelease))
        return true;  // the tree is operated with the mouse only
    if (watched == tree->viewport() && type == QEvent::Wheel) return true;
    if (watched == lblThumbFolder || watched == lblThumbView || watched == ImgUpDown) {
        if (type == QEvent::MouseButtonRelease) {
            ToggleThumbnailPanel();
            return true;
        }
        // The arrow label toggles the panel like the others but has no hover effect.
        if (watched != ImgUpDown && (type == QEvent::Enter || type == QEvent::Leave))
            HeaderHover(static_cast<QLabel*>(watched), type == QEvent::Enter);
    }
    if (watched == view->viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view->indexAt(mouse->position().toPoint());
        // Only the left button selects and drags; other presses fall through to the view.
        const bool onCell = mouse->button() == Qt::LeftButton && index.isValid();
        if (onCell) view->setCurrentIndex(index);
        if (type == QEvent::MouseButtonDblClick) {
            // A double-click opens the cell, as a drop of it on the work area does.
            if (onCell) OpenSelectedThumbnail();
            // Every double-click on the grid is swallowed, whether or not it is on a cell.
            return true;
        }
        if (onCell) {
            // A press selects the cell and starts the drag at once.
            StartDrag();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
