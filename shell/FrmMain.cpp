/*
 * Runs the main window: it builds the layout, registers command handlers by name, and dispatches
 * commands from menus, toolbars, the side panel and link labels through RunCommand. Handlers live
 * in a name-keyed map. Each entry binds an action to a command and tag at a place, and is looked
 * up by command to check, enable or caption it. The form is reached through Instance, which the
 * library's static progress callback uses to drive the gauge. While Busy() holds, commands beep
 * and a close is put off until EndBusy brings the depth to zero. Changes to the undo history are
 * posted back to the window's thread and refresh the history menu.
 */
#include "FrmMain.h"

#include <algorithm>
#include <filesystem>
#include <cstdlib>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QListView>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ScreenFit.h"
#include "FrmAbout.h"
#include "Language.h"
#include "Hourglass.h"
#include "GeometryCommands.h"
#include "WorkArea.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/SaveTable.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"
#include "FrmMainParts.h"
#include "ThumbStrip.h"

using namespace kivo::platform;
using namespace MainFormParts;

// Set while progress is suspended. ProgressCallback then hides the gauge and returns 0 instead of
// 1.
bool ProgressSuspended = false;

namespace {

// The form most recently constructed, cleared by its own destructor. It is read by Instance, and
// through it by the static progress callback.
TMainForm* TheMainForm = nullptr;
// Must be set before the form is built, since the constructor's RegisterOwnCommands calls it once.
EditorModulesFunction EditorModules = nullptr;

}  // namespace


// Returns a*b/c rounded to the nearest integer, halves away from zero, through a 64-bit product so
// that a*b cannot overflow; c of zero gives -1. Example: MulDiv(7, 3, 2) gives p=21, (21+1)/2 =
// 11; MulDiv(-7, 3, 2) has the same magnitude with the sign restored, giving -11.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t p = int64_t(a) * int64_t(b);
    int64_t q = c;
    bool negative = (p < 0) != (q < 0);
    uint64_t ap = uint64_t(p < 0 ? -p : p);
    uint64_t aq = uint64_t(q < 0 ? -q : q);
    int64_t r = int64_t((ap + aq / 2) / aq);
    return int32_t(negative ? -r : r);
}

// Null before a form is built and after it is destroyed.
TMainForm* TMainForm::Instance() { return TheMainForm; }

void SetEditorModules(EditorModulesFunction registerModules) { EditorModules = registerModules; }

TMainForm::TMainForm(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), Arguments(arguments) {
    // Set before anything below can call back through Instance, such as the progress callback.
    TheMainForm = this;
    setObjectName("MainForm");
    setWindowTitle(CommandText(MainCaption));
    resize(919, 693);
    // RegisterCommand only updates entries and actions that already exist, so the layout is built
    // before the commands are registered.
    BuildLayout();
    RegisterOwnCommands();

    // Window creation, in the order the program has always followed.
    Modified = false;
    CropDragging = false;
    ZoomPercent = 100;
    ApplyMenuStyle("OfficeXP");
    ResetImages();
    History.Clear();
    // The worker's budget trims come back to this thread.
    History.SetChangedCallback([this] {
        // Queued with the form as context, so the call is dropped if the form is destroyed before
        // it runs; Trim and the menu refresh then happen on the form's thread.
        QMetaObject::invokeMethod(this, [this] {
            History.Trim();
            HistoryChanged();
        }, Qt::QueuedConnection);
    });
    FolderFileList.clear();
    // The callback ignores the pointer passed here and finds the form through Instance instead.
    L_SetStatusCallBack(&TMainForm::ProgressCallback, this);
    ThumbView->setStyleSheet("QListView { background: white; }");
    lblInfoItem->setText(windowTitle());
    PageControl->setCurrentIndex(0);
    ResetPageScrollers();
    AssignShortcuts();
    setWindowState(windowState() | Qt::WindowMaximized);
    // FitMenuBarCorner grows the logo by how far the width has moved past this one; at this width
    // the logo wants 60.
    InitialFormWidth = width();
    bool registered = false;
    RegisterExePath(&registered);
    // The command-line picture opens only if the registry write succeeded; a failure shows the
    // error instead.
    if (registered) OpenCommandLineFile();
    // An empty source shows the window title and the default hint.
    UpdateHintPanel(QString());
}

TMainForm::~TMainForm() {
    History.SetChangedCallback({});  // the worker may not post to a window going away
    // The strip filters events of widgets that outlive this body (QWidget's destructor still
    // sends them): it goes first, while the form is still whole.
    delete ThumbStrip;
    ThumbStrip = nullptr;
    // The library gets no more progress calls into this form.
    L_SetStatusCallBack(nullptr, nullptr);
    // The pointer is cleared only if no newer form has taken it over.
    if (TheMainForm == this) TheMainForm = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TMainForm::HasCommand(const QString& command) const { return Handlers.count(command) > 0; }

// Replaces any handler already held under the name. Each entry of the command then re-evaluates
// its enabled state, and the command's own action is enabled.
void TMainForm::RegisterCommand(const QString& command, std::function<void(int)> handler) {
    Handlers[command] = std::move(handler);
    for (const EntryAction& e : Entries)
        if (e.Entry->Command == command) UpdateEnabled(e.Action, *e.Entry);
    if (auto it = CommandActions.find(command); it != CommandActions.end())
        it->second->setEnabled(true);
}

// Returns false for an unknown command or while busy, and true once the handler has run.
bool TMainForm::RunCommand(const QString& command, int tag) {
    auto it = Handlers.find(command);
    if (it == Handlers.end()) return false;
    // A command asked for while another's library call runs would work on WorkBitmap under it.
    if (Busy()) {
        QApplication::beep();
        return false;
    }
    // The handler may be replaced while it runs; run a copy. Its step is named after it.
    auto handler = it->second;
    const QString outer = RunningStepName;
    // The outer step name is restored when named leaves scope, even through an exception. A
    // command run inside another's handler names its own step, and the outer name comes back
    // afterwards.
    RunningStepName = StepCaption(command, tag);
    Finally named{[this, outer] { RunningStepName = outer; }};
    handler(tag);
    return true;
}

// Places are searched in the order menu, toolbar, popup, panel, so a menu caption wins over the
// same command's others. The result is empty if no entry matches both command and tag.
QString TMainForm::StepCaption(const QString& command, int tag) const {
    // The side panel's filter buttons run the menu's filters under another name.
    const QString wanted = command == "ImgApplyFilter" ? QString("TBXItemApplyFilter") : command;
    for (const char* place : {"menu", "toolbar", "popup", "panel"})
        for (const EntryAction& e : Entries)
            if (e.Place == place && e.Entry->Command == wanted && e.Entry->Tag == tag) {
                QString caption = e.Action->text();
                // "열기     (Ctrl+O)": the caption without the keys it shows.
                const qsizetype keys = caption.indexOf("   ");
                if (keys > 0) caption = caption.left(keys);
                // The panel spreads its captions over the button ("세    피    아").
                return e.Place == QLatin1String("panel") ? caption.remove(' ')
                                                         : caption.simplified();
            }
    return {};
}

// Every entry bound to the command is set, in every place.
void TMainForm::SetCommandChecked(const QString& command, bool checked) {
    for (const EntryAction& e : Entries)
        if (e.Entry->Command == command) e.Action->setChecked(checked);
}

// Unlike RegisterCommand, this can also disable the command's separate action.
void TMainForm::SetCommandEnabled(const QString& command, bool enabled) {
    for (const EntryAction& e : Entries)
        if (e.Entry->Command == command) e.Action->setEnabled(enabled);
    if (auto it = CommandActions.find(command); it != CommandActions.end())
        it->second->setEnabled(enabled);
}

// An empty place matches every place; the order follows Entries.
std::vector<QAction*> TMainForm::CommandActionsAt(const QString& command,
                                                  const QString& place) const {
    std::vector<QAction*> actions;
    for (const EntryAction& e : Entries)
        if (e.Entry->Command == command && (place.isEmpty() || e.Place == place))
            actions.push_back(e.Action);
    return actions;
}

// The window's context menu offers only the menu's toolbar and side-panel toggles. It shares their
// actions, so the check marks stay in step.
QMenu* TMainForm::createPopupMenu() {
    auto* menu = new QMenu(this);
    for (const QString& command : {QStringLiteral("TBXItemViewToolbar"), QStringLiteral("TBXItemViewSubMenu")})
        for (QAction* action : CommandActionsAt(command, "menu")) menu->addAction(action);
    return menu;
}

void TMainForm::EndBusy() {
    // Extra calls at depth zero change nothing.
    if (BusyDepth > 0) --BusyDepth;
    if (BusyDepth == 0 && CloseWhenIdle) {
        CloseWhenIdle = false;
        // Queued rather than called, so the close put off by closeEvent runs after the current
        // call unwinds.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TMainForm::RegisterOwnCommands() {
    // Adapts a member function with no arguments into a handler that ignores the tag.
    auto plain = [this](const QString& name, void (TMainForm::*method)()) {
        RegisterCommand(name, [this, method](int) { (this->*method)(); });
    };
    // Geometry and editor-module commands are registered first, so a same-named command registered
    // below replaces theirs.
    RegisterGeometryCommands(*this);
    if (EditorModules) EditorModules(*this);
    plain("actFileNew", &TMainForm::actFileNewExecute);
    plain("actFileOpen", &TMainForm::actFileOpenExecute);
    plain("actFileSave", &TMainForm::actFileSaveExecute);
    RegisterCommand("actFileQuit", [this](int) { close(); });
    plain("actEditUndo", &TMainForm::actEditUndoExecute);
    plain("actEditRedo", &TMainForm::actEditRedoExecute);
    plain("actEditCopy", &TMainForm::actEditCopyExecute);
    plain("actEditPaste", &TMainForm::actEditPasteExecute);
    plain("TBXItemOriginalImg", &TMainForm::TBXItemOriginalImgClick);
    plain("actViewZoomIn", &TMainForm::actViewZoomInExecute);
    plain("actViewZoomOut", &TMainForm::actViewZoomOutExecute);
    plain("actViewZoomActual", &TMainForm::actViewZoomActualExecute);
    RegisterCommand("TBXItemZoomInX2", [this](int) { SetZoom(200); });
    RegisterCommand("TBXItemZoomInX3", [this](int) { SetZoom(300); });
    RegisterCommand("TBXItemZoomOutX2", [this](int) { SetZoom(50); });
    RegisterCommand("TBXItemZoomOutX3", [this](int) { SetZoom(33); });
    plain("btnCrop", &TMainForm::btnCropClick);
    plain("TBXItemImageCrop", &TMainForm::TBXItemImageCropClick);

    RegisterCommand("TBXItemMenuStyle", [this](int tag) {
        try {
            // Tag 111 selects OfficeXP, 222 Stripes, and any other Default. An exception from
            // applying the style is swallowed, and the check marks still move to the chosen tag.
            ApplyMenuStyle(tag == 111 ? "OfficeXP" : tag == 222 ? "Stripes" : "Default");
        } catch (...) {
        }
        for (const EntryAction& e : Entries)
            if (e.Entry->Command == "TBXItemMenuStyle") e.Action->setChecked(e.Entry->Tag == tag);
    });
    auto setChecked = [this](const QString& command, bool checked) {
        for (const EntryAction& e : Entries)
            if (e.Entry->Command == command) e.Action->setChecked(checked);
    };
    RegisterCommand("TBXItemViewToolbar", [this, setChecked](int) {
        // Shown if it was hidden and hidden if shown; the check mark follows.
        bool show = SubTBXToolbar->isHidden();
        SubTBXToolbar->setVisible(show);
        setChecked("TBXItemViewToolbar", show);
        ScrollPaintBox->viewport()->update();
    });
    RegisterCommand("TBXItemViewSubMenu", [this](int) {
        ToggleSidePanel(TBXDockablePanel->isHidden());
    });
    RegisterCommand("TBXItemViewThumbnail", [this, setChecked](int) {
        // The thumbnail panel is closed by a maximum height of 0, not by hiding it. Any positive
        // height counts as shown, so a panel folded to 22 by ImgUpDown closes here.
        bool show = BottomThumbPanel->maximumHeight() <= 0;
        BottomThumbPanel->setFixedHeight(show ? 225 : 0);
        setChecked("TBXItemViewThumbnail", show);
        ScrollPaintBox->viewport()->update();
    });
    RegisterCommand("TBXItemViewHint", [this, setChecked](int) {
        bool show = BottomInfoPanel->isHidden();
        BottomInfoPanel->setVisible(show);
        setChecked("TBXItemViewHint", show);
        UpdateScrollRange();
        ScrollPaintBox->viewport()->update();
    });

    // 0 Korean, 1 English: installed at once (the window follows through its language change
    // event) and kept for the next start.
    RegisterCommand("TBXItemLanguage", [this](int tag) {
        const QStringList languages = AvailableLanguages();
        // Tags outside the list of available languages are ignored.
        if (tag < 0 || tag >= languages.size()) return;
        RememberLanguage(languages[tag]);
        InstallLanguage(languages[tag]);
        SetLanguageChecks();
    });
    // Sets the language check marks once at start-up, before any language command has run.
    SetLanguageChecks();

    RegisterCommand("TBXItemAbout", [this](int) {
        // Modal; exec returns once the dialog is accepted or closed.
        TAboutForm about(this);
        CenterOnMainWindow(&about);
        about.exec();
    });
    // Each link opens a path under WebServerBase.
    auto page = [](const QString& path) { OpenWebPage(WebServerBase() + path); };
    RegisterCommand("TBXItemImageHomePage", [page](int) { page("/"); });
    RegisterCommand("TBXItemImageCooperation", [page](int) { page("/"); });
    RegisterCommand("TBXItemImageQNA", [page](int) { page("/Userboard.asp?tbname=kivoboard4"); });
    RegisterCommand("TBXItemImageDN", [page](int) { page("/download.asp"); });
    RegisterCommand("lblMenuHandPhone", [page](int) { page("/QXMobileX.asp"); });
    RegisterCommand("lblMenuP2P", [page](int) { page("/"); });
}

void TMainForm::HistoryChanged() {
    // The menu is rebuilt only while it is showing.
    if (HistoryMenu && HistoryMenu->isVisible()) RefreshHistoryMenu();
}

// Lists states 0 to count-1, where state 0 is the first picture; fewer than two states means
// nothing has been done. The action group is exclusive, so only the current state is checked.
void TMainForm::RefreshHistoryMenu() {
    HistoryMenu->clear();
    const int count = History.StateCount();
    if (count < 2) {
        QAction* none = HistoryMenu->addAction(tr("작업 내역이 없습니다."));
        none->setEnabled(false);
        return;
    }
    // Steps the budgets dropped are gone from the list: it says so at its top.
    if (const int dropped = History.DroppedSinceClear(); dropped > 0) {
        QAction* gone = HistoryMenu->addAction(tr("오래된 작업 %1단계는 지워졌습니다.").arg(dropped));
        gone->setEnabled(false);
        HistoryMenu->addSeparator();
    }
    auto* group = new QActionGroup(HistoryMenu);
    for (int state = 0; state < count; ++state) {
        const QString name = state == 0 ? tr("처음 이미지") : History.StepName(state);
        QAction* entry = HistoryMenu->addAction(QString("%1. %2").arg(state).arg(name));
        entry->setCheckable(true);
        entry->setChecked(state == History.Current());
        entry->setData(state);
        group->addAction(entry);
        // The steps undone, which redo brings back, in italics.
        if (state > History.Current()) {
            QFont f = entry->font();
            f.setItalic(true);
            entry->setFont(f);
        }
        connect(entry, &QAction::triggered, this, [this, state] {
            // Picking a state while busy does nothing, just as commands do.
            if (!Busy()) JumpToHistoryState(state);
        });
    }
}

void TMainForm::ToggleSidePanel(bool visible) {
    TBXDockablePanel->setVisible(visible);
    // The decoration panel is 145 wide while the side panel shows and 10 while it is hidden.
    DecoPanel2->setFixedWidth(visible ? 145 : 10);
    for (const EntryAction& e : Entries)
        if (e.Entry->Command == "TBXItemViewSubMenu") e.Action->setChecked(visible);
    UpdateScrollRange();
    // The filter page (tab 1) goes back to its top.
    if (auto* filter = qobject_cast<QScrollArea*>(PageControl->widget(1)))
        filter->verticalScrollBar()->setValue(0);
    ScrollPaintBox->viewport()->update();
}

void TMainForm::ResetPageScrollers() {
    for (int i = 0; i < PageControl->count(); ++i)
        if (auto* page = qobject_cast<QScrollArea*>(PageControl->widget(i)))
            page->verticalScrollBar()->setValue(0);
}

// ---------------------------------------------------------------------------------------------
// Start-up, hints, progress, host

void TMainForm::RegisterExePath(bool* ok) {
    // Writes the executable's path to the registry under the local-machine key. ok reports whether
    // the write succeeded, and a failure shows the error text.
    QString error;
    *ok = Current().Registry->WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\MORVANE",
                                          "Kivo Image Editor",
                                          QCoreApplication::applicationFilePath(), &error);
    if (!*ok) Current().Messages->Show(this, error, MessageCaption, Icon::Error, Buttons::Ok);
}

// Arguments[0] is the program. With three or more arguments the third is taken whenever the second
// and third are non-empty, e.g. "prog 12345 a.png" gives a.png. With exactly two, the second is
// used only if it names a regular file.
QString TMainForm::CommandLineFile() const {
    // The host's form: a window handle in decimal, then the picture.
    if (Arguments.size() >= 3 && !Arguments[1].isEmpty() && !Arguments[2].isEmpty())
        return Arguments[2];
    // A file manager's form ("kivoEditor %f"): the picture alone.
    std::error_code ignored;
    // With the error_code overload, a failed check yields false and never throws.
    if (Arguments.size() == 2 && std::filesystem::is_regular_file(FileSystemPath(Arguments[1]), ignored))
        return Arguments[1];
    return {};
}

void TMainForm::OpenCommandLineFile() {
    const QString file = CommandLineFile();
    std::error_code ignored;
    // Checked again, because the three-argument form is returned without any check.
    if (file.isEmpty() || !std::filesystem::exists(FileSystemPath(file), ignored)) return;
    // Opened as the open dialog opens a file: the status bar shows its path and load time.
    OpenChosenFile(file);
}

// A hint is split at its first carriage return. "Open\r\nopens a file" gives the title "Open\r"
// and the description "opens a file", skipping the character after the \r. A hint without a \r
// uses the whole text for both. The title then goes through TrimControl, and if that leaves it
// empty the window title is shown.
void TMainForm::UpdateHintPanel(const QString& source) {
    // Hints travel as their Korean texts: shown in the language installed.
    const QString hint = CommandText(source);
    QString title, description;
    try {
        if (hint.isEmpty()) {
            title = windowTitle() + "  ";
            description = CommandText(DefaultHintText);
        } else {
            qsizetype p = hint.indexOf('\r');
            if (p >= 0) {
                title = hint.left(p + 1);
                description = hint.mid(p + 2);
            } else {
                title = hint;
                description = hint;
            }
        }
    } catch (...) {
    }
    QString shown = TrimControl(title);
    if (shown.isEmpty()) shown = windowTitle() + " ";
    lblInfoItem->setText(shown);
    lblInfoItemHint->setText("☞ " + description);
}

void TMainForm::ApplyMenuStyle(const QString& name) {
    // Unknown names fall back to Default, so MenuStyle is always one of three names.
    MenuStyle = name == "OfficeXP" || name == "Stripes" ? name : QString("Default");
    setStyleSheet(MenuStyleSheet(MenuStyle));
}

void TMainForm::CenterOnMainWindow(QWidget* dialog) {
    // The dialog is fitted to the screen first so that its size is final before it is centred.
    FitOnScreen(*dialog, screen());
    int x = (width() - dialog->width()) / 2;
    int y = (height() - dialog->height()) / 2;
    // Centred in this window's coordinates, mapped to global ones, then kept on the screen.
    dialog->move(KeptOnScreen(*dialog, screen(), mapToGlobal(QPoint(x, y))));
}

void TMainForm::SuspendProgress() {
    // ResumeProgress reverses both steps, clearing the flag before it sets the callback again.
    L_SetStatusCallBack(nullptr, nullptr);
    ProgressSuspended = true;
}

void TMainForm::ResumeProgress() {
    ProgressSuspended = false;
    L_SetStatusCallBack(&TMainForm::ProgressCallback, this);
}

int TMainForm::ProgressCallback(int percent, void*) {
    // Events run on every report so the window keeps responding during a long library call.
    // Commands and closes that arrive here are what the Busy checks stop.
    QCoreApplication::processEvents();
    TMainForm* form = Instance();
    if (form && form->Gauge) {
        form->Gauge->setValue(percent);
        // The gauge is shown below 99 percent and hidden from 99 up.
        form->Gauge->setVisible(percent < 99);
    }
    if (ProgressSuspended) {
        if (form && form->Gauge) form->Gauge->hide();
        return 0;
    }
    return 1;
}

void TMainForm::NotifyHostWindow(uint64_t hostHandle, const QString& savedPath) {
    try {
        // Any exception from the host notice is swallowed and never reaches the caller.
        Current().Host->Notify(hostHandle, savedPath);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// Window events

void TMainForm::SetLanguageChecks() {
    // The tag checked is the current language's index in the list; a language missing from the
    // list gives -1 and clears every check.
    const int current = int(AvailableLanguages().indexOf(CurrentLanguage()));
    for (const EntryAction& e : Entries)
        if (e.Entry->Command == "TBXItemLanguage") e.Action->setChecked(e.Entry->Tag == current);
}

void TMainForm::changeEvent(QEvent* event) {
    // Skipped while lblInfoItem is not yet built.
    if (event->type() == QEvent::LanguageChange && lblInfoItem) RetranslateUi();
    QMainWindow::changeEvent(event);
}

void TMainForm::RetranslateUi() {
    setWindowTitle(CommandText(MainCaption));
    // Each object that carries a source-text property is re-captioned by ApplyText.
    for (QObject* object : findChildren<QObject*>())
        if (object->property(SourceTextProperty).isValid()) ApplyText(object);
    // The menu bar's titles carry their mnemonics.
    const QList<QAction*> titles = menuBar()->actions();
    const auto& menus = MainCommandMap().Menus;
    // Menu titles pair with the command map's menus by position, up to the shorter of the two
    // lists.
    for (qsizetype i = 0; i < titles.size() && i < qsizetype(menus.size()); ++i)
        titles[i]->setText(MenuTitle(menus[size_t(i)]));
    for (int i = 0; i < PageControl->count(); ++i)
        PageControl->setTabText(i, CommandText(PageControl->tabBar()->tabData(i).toString()));
    // New titles change their widths, so the logo is refitted.
    FitMenuBarCorner();
    PaintNotice();
    UpdateHintPanel(QString());
    // The status bar is refreshed only while a picture is loaded.
    if (WorkBitmap.Allocated()) RefreshStatusBar();
    SetLanguageChecks();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (Busy()) {
        // Freeing the pictures now would pull WorkBitmap from under the running call.
        CloseWhenIdle = true;
        event->ignore();
        return;
    }
    // Changed edits are saved or given up by the user's answer, never lost without a word.
    if (!ConfirmSaveChanges()) {
        event->ignore();
        return;
    }
    // Cleanup runs only once the close is accepted: first the file list, then the pictures, then
    // the progress callback.
    FolderFileList.clear();
    ReleaseImages();
    L_SetStatusCallBack(nullptr, nullptr);
    event->accept();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Skipped until the logo exists, since resizes arrive while the layout is still being built.
    if (!ImgLogo1) return;
    ResetPageScrollers();
    FitMenuBarCorner();
    CenterNoticePanel();
    ScrollPaintBox->viewport()->update();
}

namespace {

// The width the menu bar's titles take laid out in one row, as the menu bar measures them: the
// titles hidden behind its extension button count too (their geometry is then empty).
int MenuTitlesWidth(QMenuBar* bar) {
    // Counts the margins on both sides, then for each visible title the style's item size for its
    // text plus the item spacing.
    QStyle* style = bar->style();
    const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar);
    const int margins = 2 * (style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, bar) +
                             style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar));
    int width = margins;
    for (QAction* a : bar->actions()) {
        if (!a->isVisible()) continue;
        QStyleOptionMenuItem option;
        option.initFrom(bar);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.text = a->text();
        option.font = a->font();
        const QFontMetrics metrics(a->font());
        // Measured with mnemonics shown, so a title such as "&File" is sized as the menu bar draws
        // it.
        const QSize text = metrics.boundingRect(QRect(), Qt::TextShowMnemonic, a->text()).size();
        width += style->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, bar).width() +
                 spacing;
    }
    return width;
}

}  // namespace

void TMainForm::FitMenuBarCorner() {
    // The logo stretches with the window so that the link labels stay at the right end; it
    // never takes more than the room the menus leave.
    int wanted = std::max(0, width() - InitialFormWidth + 60);
    int labels = 0;
    for (QLabel* l : {lblMenuPicPrint, lblMenuHandPhone, lblMenuP2P}) labels += l->sizeHint().width() + 6;
    // Each label counts its hint width plus 6, and 12 more is kept spare; room never goes below 0.
    int room = std::max(0, menuBar()->width() - MenuTitlesWidth(menuBar()) - labels - 12);
    // E.g. wanted 360 with room 200 gives 200.
    ImgLogo1->setFixedWidth(std::min(wanted, room));
    // The menu bar laid out its titles and placed the corner by the corner's former size (it
    // may have been resized before this window): lay them out again for the new one, or the
    // labels squeeze over each other or the titles go behind the extension button.
    QResizeEvent again(menuBar()->size(), menuBar()->size());
    QApplication::sendEvent(menuBar(), &again);
}

// Handles hover hints, red hovers on link labels, clicks on link labels and two images, and the
// side panel's close. Clicks it acts on are consumed; every other event goes on to the base
// filter.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return QMainWindow::eventFilter(watched, event);
    const QString name = widget->objectName();
    switch (event->type()) {
    case QEvent::Enter:
        // A widget carrying a hint property shows that hint on entry.
        if (widget->property("kivoHint").isValid())
            UpdateHintPanel(widget->property("kivoHint").toString());
        if (name.startsWith("lblMenu")) widget->setStyleSheet("color: red;");
        break;
    case QEvent::Leave:
        // Tool buttons clear the hint when the pointer leaves, even without a hint property of
        // their own.
        if (widget->property("kivoHint").isValid() || qobject_cast<QToolButton*>(widget))
            UpdateHintPanel(QString());
        // Leaving any link label restores all three labels to their stored colours.
        if (name.startsWith("lblMenu"))
            for (QLabel* l : {lblMenuPicPrint, lblMenuHandPhone, lblMenuP2P})
                l->setStyleSheet("color: " + l->property("kivoColour").toString() + ";");
        break;
    case QEvent::MouseButtonRelease:
        if (name.startsWith("lblMenu")) {
            // The label's command runs with tag 0.
            RunCommand(widget->property("kivoCommand").toString(), 0);
            return true;
        }
        if (name == "ImgHintShowHide") {
            BottomInfoPanel->hide();
            for (const EntryAction& e : Entries)
                if (e.Entry->Command == "TBXItemViewHint") e.Action->setChecked(false);
            UpdateScrollRange();
            return true;
        }
        if (name == "ImgUpDown") {
            // Switches between folded at 22 and open at 225; a panel closed at 0 opens to 225.
            BottomThumbPanel->setFixedHeight(BottomThumbPanel->maximumHeight() > 22 ? 22 : 225);
            return true;
        }
        break;
    case QEvent::Close:
        // Closing the dockable panel goes through ToggleSidePanel, so the decoration width and the
        // check marks follow.
        if (watched == TBXDockablePanel) ToggleSidePanel(false);
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TMainForm::StatusPanelText(int panel) const {
    // Panels 0 to 5; an index out of range or a missing panel gives empty text.
    if (panel < 0 || panel > 5 || !StatusPanels[panel]) return {};
    return StatusPanels[panel]->text();
}

void TMainForm::SetStatusPanelText(int panel, const QString& text) {
    if (panel >= 0 && panel <= 5 && StatusPanels[panel]) StatusPanels[panel]->setText(text);
}

void TMainForm::CenterNoticePanel() {
    if (!NoticePanel || !NoticePanel->isVisibleTo(ScrollPaintBox)) return;
    QSize area = ScrollPaintBox->viewport()->size();
    // Centres the panel in the viewport; a panel larger than the viewport gets negative offsets.
    NoticePanel->move((area.width() - NoticePanel->width()) / 2,
                      (area.height() - NoticePanel->height()) / 2);
}
