/*
 * A dialog that builds zip archives in one of two ways: from a list of files the user drops or
 * picks, or from a whole chosen folder. Both ways end in RunZip. RunZip sets Running, shows the
 * progress panel and calls WriteZipArchive in the GUI thread with callbacks from ProgressEvents.
 * Those callbacks update the labels and bar and pump the event loop through LetUiBreathe. While
 * Running is set, new runs, drops and closing are refused. ZipFileList and the rows of ZipListView
 * are appended and removed together, so a row's index is its path's index in the list.
 */
#include "FrmAddToZip.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include "FrmMain.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

using namespace kivo::platform;

namespace {

// These texts are looked up on each call, so they follow whatever translator is installed at that
// time.
QString DuplicateMessage() { return QCoreApplication::translate("TAddToZipForm", "동일한 화일이 이미 추가되어 있습니다."); }
QString RunningCaption() { return QCoreApplication::translate("TAddToZipForm", "화일을 압축 하고 있습니다..."); }
QString DoneCaption() { return QCoreApplication::translate("TAddToZipForm", "압축 하기"); }

// Every notice has only an OK button and carries MessageCaption as its title.
void Notice(QWidget* parent, const QString& text, Icon icon = Icon::Information) {
    Current().Messages->Show(parent, text, MessageCaption, icon, Buttons::Ok);
}

// A style sheet is set only when a colour or bold is asked for, so plain labels keep the style
// they inherit.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                  const QString& colour = {}, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    QString style;
    if (!colour.isEmpty()) style += "color:" + colour + ";";
    if (bold) style += "font-weight:bold;";
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

// The path of a dropped file as the file system's bytes: a name that is not UTF-8 arrives
// percent-encoded, which QUrl::toLocalFile cannot turn into a QString without losing it.
QString DroppedPath(const QUrl& url) {
    // FullyEncoded leaves every non-ASCII byte as %XX, so toLatin1 loses nothing, and
    // fromPercentEncoding then gives back the raw bytes: %E9 becomes the single byte 0xE9.
    return RememberFileSystemPath(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

}  // namespace

TAddToZipForm::TAddToZipForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AddToZipForm");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(tr("압축 하기 "));
    // The fixed size keeps the absolute geometries below in place.
    setFixedSize(442, 351);

    MakeLabel(this, "lblFileZip", tr("☞ 화일 추가해서 압축하기   "), {10, 8, 220, 18}, "navy", true);
    ZipListView = new QTreeWidget(this);
    ZipListView->setObjectName("ZipListView");
    ZipListView->setGeometry(10, 30, 212, 230);
    ZipListView->setColumnCount(2);
    ZipListView->setHeaderLabels({tr("화일명"), tr("크기")});
    ZipListView->setColumnWidth(0, 130);
    ZipListView->setColumnWidth(1, 62);
    ZipListView->setRootIsDecorated(false);
    ZipListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ZipListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ZipListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drag events are delivered to the viewport, not to the tree itself, so the filter is
    // installed there and eventFilter handles them.
    ZipListView->setAcceptDrops(true);
    ZipListView->viewport()->setAcceptDrops(true);
    ZipListView->viewport()->installEventFilter(this);

    lblDescription0 = MakeLabel(this, "lblDescription0", tr("드래그 && 드롭 또는 ->  "),
                                {10, 266, 140, 22});
    // With plain text the single & shows as written; the text given at construction is replaced
    // here.
    lblDescription0->setTextFormat(Qt::PlainText);
    lblDescription0->setText(tr("드래그 & 드롭 또는 ->  "));
    btnAddFile = new QToolButton(this);
    btnAddFile->setObjectName("btnAddFile");
    btnAddFile->setText("+");
    btnAddFile->setToolTip(tr("화일 추가"));
    btnAddFile->setGeometry(166, 265, 26, 24);
    btnSubFile = new QToolButton(this);
    btnSubFile->setObjectName("btnSubFile");
    btnSubFile->setText("−");
    btnSubFile->setToolTip(tr("화일 빼기"));
    btnSubFile->setGeometry(196, 265, 26, 24);
    btnFileToZip = new QPushButton(tr("화일 압축하기"), this);
    btnFileToZip->setObjectName("btnFileToZip");
    btnFileToZip->setGeometry(10, 296, 212, 30);

    MakeLabel(this, "lblFolderZip", tr("☞ 폴더 선택해서 압축하기   "), {236, 8, 200, 18}, "navy", true);
    MakeLabel(this, "lblDescription1", tr("폴더 압축버튼 클릭 -> "), {246, 50, 180, 20});
    MakeLabel(this, "lblDescription2", tr("압축할 폴더 선택 -> "), {246, 80, 180, 20});
    MakeLabel(this, "lblDescription4", tr("압축시작 "), {246, 110, 180, 20});
    btnFolderToZip = new QPushButton(tr("폴더 압축하기"), this);
    btnFolderToZip->setObjectName("btnFolderToZip");
    btnFolderToZip->setGeometry(236, 296, 196, 30);

    btnCANCEL = new QPushButton(tr("닫 기"), this);
    btnCANCEL->setObjectName("btnCANCEL");
    btnCANCEL->setGeometry(352, 328, 80, 20);

    // The panel covers the lower part of the dialog, from y 200 to 326. The background fill keeps
    // the list and buttons beneath it from showing through.
    ZipProgressPanel = new QWidget(this);
    ZipProgressPanel->setObjectName("ZipProgressPanel");
    ZipProgressPanel->setGeometry(0, 200, 442, 126);
    ZipProgressPanel->setAutoFillBackground(true);
    lblTotFileSize = MakeLabel(ZipProgressPanel, "lblTotFileSize", "...", {12, 8, 200, 20}, "maroon");
    lblProgress = MakeLabel(ZipProgressPanel, "lblProgress", "...", {12, 32, 200, 20}, "purple");
    lblZipFName = MakeLabel(ZipProgressPanel, "lblZipFName", "...", {220, 32, 210, 20}, "navy");
    lblZipFName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FileProgressBar = new QProgressBar(ZipProgressPanel);
    FileProgressBar->setObjectName("FileProgressBar");
    FileProgressBar->setGeometry(12, 64, 418, 22);
    // The bar counts 10000 steps offset by 1, so Update maps half of the bytes to 5001 and all of
    // them to 10001.
    FileProgressBar->setRange(1, 10001);
    FileProgressBar->setTextVisible(false);
    ZipProgressPanel->hide();

    connect(btnAddFile, &QToolButton::clicked, this, [this] { btnAddFileClick(); });
    connect(btnSubFile, &QToolButton::clicked, this, [this] { btnSubFileClick(); });
    connect(btnFileToZip, &QPushButton::clicked, this, [this] { btnFileToZipClick(); });
    connect(btnFolderToZip, &QPushButton::clicked, this, [this] { btnFolderToZipClick(); });
    connect(btnCANCEL, &QPushButton::clicked, this, [this] { btnCANCELClick(); });
}

// Returning true for drag and drop events keeps them from the tree's own handling. Any other
// watched object or event type goes to QDialog.
bool TAddToZipForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ZipListView->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            // A drag is refused while a run is in progress, so no drop can add rows under it.
            if (drag->mimeData()->hasUrls() && !Running) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            QStringList paths;
            // URLs that are not local files are skipped. A drop carrying only such URLs is still
            // accepted and adds nothing.
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile()) paths << DroppedPath(url);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            DropFileTargetDrop(paths);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The path is appended to ZipFileList at the same time as the row, which keeps the row index equal
// to the list index that btnSubFileClick relies on.
void TAddToZipForm::AddRow(const QString& path) {
    auto* row = new QTreeWidgetItem(ZipListView);
    row->setText(0, QFileInfo(path).fileName());
    row->setToolTip(0, path);  // a long name is cut in its column; the tip shows it whole
    int32_t size = GetFileSizeBytes(path);
    // A negative size is retried through stat on the file system bytes. That size is clamped, so a
    // 3 GiB file is shown as 2147483647 bytes.
    struct stat info {};
    if (size < 0 && ::stat(FileSystemPath(path).c_str(), &info) == 0)  // a name that is not UTF-8
        size = int32_t(std::min<int64_t>(info.st_size, INT32_MAX));
    row->setText(1, FormatFileSize(size));
    ZipFileList << path;
}

// The first duplicate stops the drop. Dropping a, b, c when b is already listed adds a, shows the
// notice and leaves out c. The comparison is case-sensitive, so A.jpg and a.jpg can both be
// listed. Blank paths are skipped silently.
void TAddToZipForm::DropFileTargetDrop(const QStringList& paths) {
    for (const QString& path : paths) {
        if (ZipFileList.contains(path, Qt::CaseSensitive)) {
            Notice(this, DuplicateMessage());
            return;
        }
        if (!path.trimmed().isEmpty()) AddRow(path);
    }
}

void TAddToZipForm::btnAddFileClick() {
    // Anything thrown by the picker or by AddRow is swallowed here, so it never leaves the click
    // handler.
    try {
        FileRequest request;
        request.Title = tr("압축리스트에 추가할 화일 선택");
        request.Filter = "All Files (*.*)|*.*";
        const FileAnswer answer = Current().Pickers->OpenFile(this, request);
        if (!answer.Accepted) return;
        if (ZipFileList.contains(answer.FileName, Qt::CaseSensitive))
            Notice(this, DuplicateMessage());
        else
            AddRow(answer.FileName);
    } catch (...) {
    }
}

void TAddToZipForm::btnSubFileClick() {
    QTreeWidgetItem* row = ZipListView->currentItem();
    // Only a current row that is also selected is removed. The bounds check guards against a row
    // and the list getting out of step.
    if (!row || !row->isSelected()) return;
    const int index = ZipListView->indexOfTopLevelItem(row);
    if (index < 0 || index >= ZipFileList.size()) return;
    ZipFileList.removeAt(index);
    // takeTopLevelItem hands the row back to the caller, so it has to be deleted here.
    delete ZipListView->takeTopLevelItem(index);
}

void TAddToZipForm::btnFileToZipClick() {
    if (ZipFileList.isEmpty() || Running) return;
    FileRequest request;
    request.Title = tr("압축 화일 이름");
    request.Filter = "Zip File|*.zip";
    const FileAnswer answer = Current().Pickers->SaveFile(this, request);
    if (!answer.Accepted || answer.FileName.isEmpty()) return;
    // The archive is always written anew: the earlier one is replaced when the new one is done.
    RunZip(ZipArchivePath(answer.FileName), FileListEntries(ZipFileList), false);
}

// Update stays true only when no archive exists at the folder's path, or when the user answers No
// and then cancels the name dialog. Answering Yes overwrites; No followed by a name writes a new
// archive there.
void TAddToZipForm::btnFolderToZipClick() {
    if (Running) return;
    const QString folder = Current().Pickers->Folder(this, tr("압축 폴더 선택하기"), QString());
    if (folder.isEmpty()) return;
    QString archive = FolderArchivePath(folder);
    bool update = true;
    if (QFileInfo::exists(archive)) {
        const QString question =
            tr("폴더안에 같은 화일의 이름 [") + QFileInfo(archive).fileName() + tr("] 이 존재 합니다.\r\n") +
            "\r\n" + tr("덮어 씌우실려면 \"예(Y)\"\r\n") + tr("새로운 이름으로 압축 하시려면 \"아니오(N)\"");
        const Answer a = Current().Messages->Show(this, question, MessageCaption,
                                                  Icon::Information, Buttons::YesNo);
        if (a == Answer::Yes) {
            update = false;
        } else {
            FileRequest request;
            request.Title = tr("압축 화일 이름");
            request.Filter = "Zip File|*.zip";
            const FileAnswer answer = Current().Pickers->SaveFile(this, request);
            if (answer.Accepted && !answer.FileName.isEmpty()) {
                archive = ZipArchivePath(answer.FileName);
                update = false;
            }
            // Cancelled: the existing archive is brought up to date in place.
        }
    }
    const TFolderListing listing = ListFolder(folder);
    QStringList notes;
    // Links that ListFolder left out are reported after the run, together with the engine's own
    // notes.
    if (!listing.LeftOut.isEmpty())
        notes << tr("폴더 밖을 가리키거나 대상이 없는 링크는 넣지 않았습니다: ") +
                     listing.LeftOut.join(", ");
    RunZip(archive, listing.Entries, update, notes);
}

void TAddToZipForm::btnCANCELClick() { reject(); }

void TAddToZipForm::reject() {
    // The archive is written inside the handler that runs the engine; closing under it would
    // leave the run without its window.
    if (Running) return;
    QDialog::reject();
}

// When always is true, it yields 1 ms and pumps events at file and batch boundaries. Otherwise it
// pumps events at most every 30 ms. The first call, with the timer not yet started, always pumps.
void TAddToZipForm::LetUiBreathe(bool always) {
    // Byte updates come many per file: repaint every 30 ms rather than sleeping for each.
    if (!always && SinceRepaint.isValid() && SinceRepaint.elapsed() < 30) return;
    if (always) QThread::msleep(1);
    QApplication::processEvents();
    SinceRepaint.restart();
}

TZipEvents TAddToZipForm::ProgressEvents() {
    TZipEvents events;
    // The size is shown in whole MB, rounded down: 5500000 bytes shows as 5 MB. The bar and both
    // byte counters restart here.
    events.TotalSize = [this](int64_t size) {
        lblTotFileSize->setText(QString(tr("전체 크기 : %1 MB")).arg(size / 1048576));
        FileProgressBar->setRange(1, 10001);
        FileProgressBar->setValue(1);
        ExpectedTotal = size;
        DoneTotal = 0;
        LetUiBreathe(true);
    };
    events.TotalFiles = [this](int count) {
        lblProgress->setText(QString(tr("%1 개 파일")).arg(count));
        LetUiBreathe(true);
    };
    events.NewFile = [this](const QString& name) {
        lblZipFName->setText(QFileInfo(name).fileName());
        LetUiBreathe(true);
    };
    events.Update = [this](int64_t bytes) {
        DoneTotal += bytes;
        // With nothing expected, the bar goes full rather than dividing by zero. With 500000 of
        // 2000000 bytes done, the value is 2500 + 1 = 2501.
        if (ExpectedTotal == 0)
            FileProgressBar->setValue(10001);
        else
            FileProgressBar->setValue(
                int(std::lround(double(DoneTotal) * 10000.0 / double(ExpectedTotal))) + 1);
        LetUiBreathe(false);
    };
    events.EndOfBatch = [this] {
        lblZipFName->clear();
        FileProgressBar->setValue(1);
        LetUiBreathe(true);
    };
    return events;
}

// The archive is written synchronously in the GUI thread. Events are handled only through
// LetUiBreathe, which is why Running guards the handlers.
void TAddToZipForm::RunZip(const QString& archivePath, const std::vector<TZipEntry>& entries,
                           bool update, const QStringList& notes) {
    Running = true;
    ZipProgressPanel->show();
    ZipProgressPanel->raise();
    setWindowTitle(RunningCaption());
    ExpectedTotal = 0;
    DoneTotal = 0;
    // The result is cleared first so a failure does not report an earlier run. If the engine
    // throws, the cleared result is marked failed and the generic error message is shown.
    LastResult = {};
    try {
        TZipOptions options;
        options.Update = update;
        LastResult = WriteZipArchive(archivePath, entries, options, ProgressEvents());
    } catch (...) {
        LastResult.Ok = false;
    }
    // Running is cleared before the notice is shown, so the dialog can be closed once the run has
    // ended.
    Running = false;
    // The caller's notes come first, then the engine's.
    LastResult.Notes = notes + LastResult.Notes;
    if (LastResult.Ok && LastResult.Notes.isEmpty())
        Notice(this, tr("압축 완료"));
    else if (LastResult.Ok)
        Notice(this, tr("압축 완료\r\n\r\n") + LastResult.Notes.join("\r\n"));
    else if (LastResult.Error.isEmpty())
        Notice(this, tr("압축하지 못했습니다."), Icon::Error);
    else
        Notice(this, tr("압축하지 못했습니다.\r\n") + LastResult.Error, Icon::Error);
    // The title and progress panel are restored only after the notice has been dismissed.
    setWindowTitle(DoneCaption());
    ZipProgressPanel->hide();
}
