#pragma once

// TMainForm: the editor's one top-level window. It owns the working image (WorkBitmap, its
// original and its single undo copy), shows it in the work area, and starts every command from
// the menu bar, the toolbar, the side panel and the work area's popup menu (CommandMap).

#include <functional>
#include <map>
#include <vector>

#include <QLabel>
#include <QMainWindow>
#include <QPointer>

#include "CommandMap.h"
#include "UndoHistory.h"
#include "kivo/imaging/Bitmap.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

class QAbstractScrollArea;
class QDockWidget;
class QFrame;
class QListView;
class QMenu;
class QProgressBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeView;
class TScrollPaintBox;
class TThumbStrip;
class TPixelInfoBox;

// The Korean texts; message boxes and the window show them in the language installed.
inline const QString MessageCaption =
    QString::fromUtf8(QT_TRANSLATE_NOOP("MessageBox", "☆ 키보 앨범 이미지 편집 ☆"));
inline const QString MainCaption = QString::fromUtf8(
    QT_TRANSLATE_NOOP("TMainForm", "키보 이미지 에디터 ver 1.07 (개인 공개용 - Freeware)"));

// MulDiv: a × b / c in 64 bits, rounded to the nearest integer with halves away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The editor's subsystems (adjust/, compose/, capture/, …) bind their commands through one
// function, which the main window calls once while it is made. The program sets it to
// RegisterEditorModules (EditorModules.h); a test sets it to what it needs, or leaves it unset
// for the shell alone. The main window's own files include no subsystem header.
class TMainForm;
using EditorModulesFunction = void (*)(TMainForm&);
void SetEditorModules(EditorModulesFunction registerModules);

// The save dialog of request, then the name the file will have (finalName, when given, makes it
// from the answer: the extension of the chosen type added, say). When that file exists the user
// is asked before it is replaced (아니요 the default, and Esc); 아니요 opens the dialog again on
// that name. Accepted false when the dialog was cancelled.
kivo::platform::FileAnswer AskSaveFile(
    QWidget* parent, kivo::platform::FileRequest request,
    const std::function<QString(const kivo::platform::FileAnswer&)>& finalName = {});

// The application-wide flag of SuspendProgress / ResumeProgress.
extern bool ProgressSuspended;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // arguments as the program got them: [0] the program, [1] the host window handle in
    // decimal, [2] the picture to open.
    explicit TMainForm(const QStringList& arguments, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The one main window, for dialogs that work on WorkBitmap.
    static TMainForm* Instance();

    // Document (working image).
    BitmapHandle WorkBitmap;
    BitmapHandle OriginalBitmap;
    bool Modified = false;
    QString CurrentFilePath;
    QString StatusFileName;

    // View.
    int32_t ZoomPercent = 100;
    TRect CropRect{};
    int CropHandle = 0;
    bool CropDragging = false;
    TPoint DragPoint{};
    TPoint PixelInfoPoint{};

    QStringList FolderFileList;
    int InitialFormWidth = 0;

    // The picture one undo brings back; not allocated when there is nothing to undo.
    BitmapHandle UndoBitmap() const;
    // Every step taken on the picture, for undo, redo and the history list.
    TUndoHistory History;
    UndoDocument Document() { return {WorkBitmap, OriginalBitmap, StatusFileName, CurrentFilePath}; }
    // The name of a command's step: its menu caption (else its toolbar or panel caption).
    QString StepCaption(const QString& command, int tag) const;

    // Document operations. PushUndo takes a step named name, else after the running command.
    void PushUndo(const QString& name = {});
    void RefreshStatusBar();
    void ClearStatusBar();
    void ResetImages();
    void ReleaseImages();
    // Reads a picture file into bitmap (left as it was on failure); the library's status.
    int LoadImageFile(const QString& path, BitmapHandle* bitmap);
    void OpenImagePath(const QString& path);
    // The thumbnail strip's open, timed; false (the picture unchanged) when the file is unreadable.
    bool OpenImagePathTimed(const QString& path);
    // The open of the open dialog after the dialog: prompt, load with timing, finish. Files
    // dropped from the file manager take the same way.
    void OpenChosenFile(const QString& path);
    // Asks whether to save changed edits (예, 아니요, 취소) and saves on Yes. True when the caller
    // may go on (nothing changed, saved, or not to be saved); false on 취소 (Esc, the title bar's
    // close) and when the save was cancelled or failed.
    // discarded tells whether the user chose to give the edits up.
    bool ConfirmSaveChanges(bool* discarded = nullptr);
    // The save dialog and the save; true when the picture was written.
    bool SaveImageAs();

    // View operations.
    void ResetZoom();
    void CentringOffset(int32_t& ox, int32_t& oy) const;
    TRect ImageToScreen(const TRect& r) const;
    TRect ScreenToImage(const TRect& r) const;
    void UpdateScrollRange();
    void RefreshWorkArea();
    void ClampCropRect();

    // Dialog support.
    void CenterOnMainWindow(QWidget* dialog);
    void SuspendProgress();
    void ResumeProgress();
    static int ProgressCallback(int percent, void* userData);

    // Shows a hint (its Korean text: "title\r\ndescription") in the language installed; empty
    // shows the window's own.
    void UpdateHintPanel(const QString& hint);
    // Centres the start picture in the work area while it shows.
    void CenterNoticePanel();
    void ApplyMenuStyle(const QString& name);
    void NotifyHostWindow(uint64_t hostHandle, const QString& savedPath);

    // Binds a command name of the command map to its handler (the tag of the entry that ran it
    // is passed) and enables the entries that run it.
    void RegisterCommand(const QString& command, std::function<void(int tag)> handler);
    // Runs a command as its entry would; false when it has no handler.
    bool RunCommand(const QString& command, int tag = 0);
    bool HasCommand(const QString& command) const;

    // For the subsystems: the check mark and the enabled state of every entry of a command, and
    // its actions at one place ("menu", "toolbar", "panel", "popup"; empty: every place).
    void SetCommandChecked(const QString& command, bool checked);
    void SetCommandEnabled(const QString& command, bool enabled);
    std::vector<QAction*> CommandActionsAt(const QString& command, const QString& place = {}) const;

    // A picture that comes from outside a file (screen capture, camera) becomes the working
    // picture through the steps an opened file takes: 24 bits, top-down, the original copy,
    // 100 %, the status bar (panel 2 shows statusName) and the view; unsaved edits are asked
    // about first, as before an open (취소 keeps them and drops the picture).
    void AcceptPicture(BitmapHandle picture, const QString& statusName);

    // Busy while a library call started by a command works on WorkBitmap (the progress callback
    // processes events meanwhile): commands, drops and closing wait or are refused until it
    // ends. A close asked for meanwhile happens when the call is over.
    bool Busy() const { return BusyDepth > 0; }
    void BeginBusy() { ++BusyDepth; }
    void EndBusy();

    // Commands of the document, the view and the window.
    void actFileNewExecute();
    void actFileOpenExecute();
    void actFileSaveExecute();
    void actEditUndoExecute();
    void actEditRedoExecute();
    // Walks the history to state (0: the picture as first recorded); the history list's click.
    void JumpToHistoryState(int state);
    // Called whenever the history changes: the history list follows.
    void HistoryChanged();
    void actEditCopyExecute();
    void actEditPasteExecute();
    void TBXItemOriginalImgClick();
    void actViewZoomInExecute();
    void actViewZoomOutExecute();
    void actViewZoomActualExecute();
    void SetZoom(int32_t percent);
    void btnCropClick();
    void TBXItemImageCropClick();

    // Work-area events (client pixels).
    void ScrollPaintBoxPaint(QPainter& painter, const QRect& clip);
    void ScrollPaintBoxMouseDown(int x, int y);
    void ScrollPaintBoxMouseMove(int x, int y);
    void ScrollPaintBoxMouseUp(int x, int y);
    void ScrollPaintBoxDblClick();
    void pbxPixelInfoPaint(QPainter& painter);

    // Widgets the commands and the tests reach.
    TScrollPaintBox* ScrollPaintBox = nullptr;
    QWidget* NoticePanel = nullptr;
    QToolBar* SubTBXToolbar = nullptr;
    QDockWidget* TBXDockablePanel = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* BottomThumbPanel = nullptr;
    QWidget* BottomInfoPanel = nullptr;
    QWidget* DecoPanel2 = nullptr;
    QLabel* lblInfoItem = nullptr;
    QLabel* lblInfoItemHint = nullptr;
    QLabel* MousePosPanel = nullptr;
    TPixelInfoBox* pbxPixelInfo = nullptr;
    QProgressBar* Gauge = nullptr;
    QMenu* MainPopupMenu = nullptr;
    QAction* btnCrop = nullptr;
    QLabel* lblMenuPicPrint = nullptr;
    QLabel* lblMenuHandPhone = nullptr;
    QLabel* lblMenuP2P = nullptr;
    QLabel* ImgLogo1 = nullptr;
    QTreeView* PTShellTree = nullptr;
    QListView* ThumbView = nullptr;
    // The history list: the drop-down of the toolbar's undo button, one entry per state, the
    // current one checked. Rebuilt each time it opens.
    QMenu* HistoryMenu = nullptr;
    void RefreshHistoryMenu();
    // The folder tree and thumbnail grid above (ThumbStrip.h).
    TThumbStrip* ThumbStrip = nullptr;

    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString& text);
    QString CurrentMenuStyle() const { return MenuStyle; }

    // Every QAction made for an entry, with the entry it came from, in creation order.
    struct EntryAction {
        const CommandEntry* Entry;
        QAction* Action;
        QString Place;  // "menu", "toolbar", "panel", "popup"
    };
    const std::vector<EntryAction>& EntryActions() const { return Entries; }

    // The right-click menu of the toolbar and the dock: the view menu's own entries, so that the
    // side panel and the toolbar are shown and hidden in one place, with their check marks.
    QMenu* createPopupMenu() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList Arguments;
    QString MenuStyle;
    int BusyDepth = 0;
    QString RunningStepName;  // the caption of the command running, for PushUndo
    bool CloseWhenIdle = false;
    QLabel* StatusPanels[6] = {};
    std::map<QString, std::function<void(int)>> Handlers;
    std::vector<EntryAction> Entries;
    std::map<QString, QAction*> CommandActions;  // one per command, carrying its shortcut

    void BuildLayout();
    void BuildMenus();
    void BuildToolbar();
    void BuildSidePanel();
    void BuildPopup();
    void BuildStatusBar();
    void BuildHintPanel();
    // The start picture's art with its texts in the language installed.
    void PaintNotice();
    // Sets every caption, hint and title of the window again after a change of language.
    void RetranslateUi();
    void SetLanguageChecks();
    void RegisterOwnCommands();
    void AssignShortcuts();
    void RegisterExePath(bool* ok);
    void OpenCommandLineFile();
    QString CommandLineFile() const;
    void FinishLoad();
    // Reads path into loaded; on failure tells the user the file and the reason, and is false.
    bool ReadPictureFile(const QString& path, BitmapHandle* loaded, int64_t* elapsedMs);
    // Makes a picture just read the working picture, panel 2 showing statusName.
    // An open (stepName given) is a step of the history.
    void ShowLoadedPicture(BitmapHandle loaded, const QString& statusName,
                           const QString& stepName = {});
    void ResetPageScrollers();
    // Sizes the menu bar's logo to the room its menus and links leave, and its corner to match.
    void FitMenuBarCorner();
    void ToggleSidePanel(bool visible);
    QAction* MakeEntryAction(const CommandEntry& entry, const QString& place, QObject* owner);
    void PopulateMenu(QMenu* menu, const std::vector<CommandEntry>& entries);
    QWidget* MakeButtonGroup(const std::vector<CommandEntry>& entries, const QColor& colour,
                             const QString& title);
    void UpdateEnabled(QAction* action, const CommandEntry& entry);
    QAction* CommandAction(const QString& command);
    void UpdateCropDrag(const TRect& before);

    // The visible part of the picture, scaled once for the current zoom, scroll position and
    // area size: repaints from expose events and crop drags only copy from it. RefreshWorkArea
    // drops it, as every command that changes WorkBitmap ends with it.
    struct ViewKey {
        const uint8_t* Data = nullptr;
        int Width = 0, Height = 0, Bpp = 0, Zoom = 0, H = 0, V = 0;
        QSize Client;
        friend bool operator==(const ViewKey&, const ViewKey&) = default;
    };
    ViewKey CachedKey;
    QImage ViewCache;
    QRect ViewCacheRect;
    bool ViewCacheValid = false;
    void PaintPicture(QPainter& p, const QRect& dst, const QRect& clip, const QSize& client);
};
