#pragma once

// The two ways a command changes the working picture, written once.
//
// A picture command: nothing without a picture (or a message saying so), the undo copy, the
// hourglass, the library call on WorkBitmap, then the cursor back, the status bar and the view
// refreshed however the call ended. The main window is busy while the call runs (TBusyGuard).
//
// A dialog command: nothing without a picture (a message), steps the dialog needs first (a 24-bit
// promotion, not undoable), the progress callback suspended, the dialog made with the main window
// as owner, centred and shown modally; on OK the undo copy and the apply; then the refreshes and
// the progress callback resumed, on every path. A cancelled dialog leaves the picture, its undo
// copy and Modified as they were.
//
// Both keep the photo's own data: whatever the call or the apply leaves in WorkBitmap (often a
// result made from a QImage or read back from a file, which carry none) still describes the same
// photo and gets its EXIF, XMP and ICC back.
//
//     RegisterDialogCommand<TColorCForm>(form, "actColorBright",
//         [](TMainForm& f) { return std::make_unique<TColorCForm>(f, 1); },
//         [](TMainForm& f, TColorCForm& d) { d.ApplyTo(f.WorkBitmap); });

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "FrmMain.h"

// The empty-picture message most commands give (its Korean text: shown through CommandText).
inline const QString NoPictureMessage =
    QString::fromUtf8(QT_TRANSLATE_NOOP("TMainForm", "이미지가 없습니다."));

// While alive: the main window is busy (a second command, a drop, a paste, New, Undo and closing
// wait or are refused). Nested guards count.
class TBusyGuard {
public:
    explicit TBusyGuard(TMainForm& form) : Form(form) { Form.BeginBusy(); }
    ~TBusyGuard() { Form.EndBusy(); }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    TMainForm& Form;
};

// SuspendProgress for as long as it lives.
class TProgressSuspension {
public:
    explicit TProgressSuspension(TMainForm& form) : Form(form) { Form.SuspendProgress(); }
    ~TProgressSuspension() { Form.ResumeProgress(); }
    TProgressSuspension(const TProgressSuspension&) = delete;
    TProgressSuspension& operator=(const TProgressSuspension&) = delete;

private:
    TMainForm& Form;
};

// RefreshStatusBar and RefreshWorkArea when it goes.
class TPictureRefresh {
public:
    explicit TPictureRefresh(TMainForm& form) : Form(form) {}
    ~TPictureRefresh();
    TPictureRefresh(const TPictureRefresh&) = delete;
    TPictureRefresh& operator=(const TPictureRefresh&) = delete;

private:
    TMainForm& Form;
};

// While alive: what replaces WorkBitmap inherits the EXIF, XMP and ICC the picture had.
class TPhotoDataKeeper {
public:
    explicit TPhotoDataKeeper(TMainForm& form) : Form(form), Kept(form.WorkBitmap.Metadata) {}
    ~TPhotoDataKeeper() {
        if (Form.WorkBitmap.Allocated()) Form.WorkBitmap.Metadata = Kept;
    }
    TPhotoDataKeeper(const TPhotoDataKeeper&) = delete;
    TPhotoDataKeeper& operator=(const TPhotoDataKeeper&) = delete;

private:
    TMainForm& Form;
    std::shared_ptr<const BitmapMetadata> Kept;
};

// A result made beside the working picture (by a dialog of another program, say) replaces it:
// the undo copy of the picture first, then the result, which keeps the photo's EXIF, XMP and
// ICC. Nothing without a result.
void ReplacePicture(TMainForm& form, BitmapHandle result);

struct PictureCommandOptions {
    // Shown when there is no picture; empty: return without a word.
    QString EmptyMessage;
    bool PushUndo = true;
};

// The picture pattern around one call on WorkBitmap. False when there was no picture or the
// window was busy. Exceptions of the call are swallowed, as commands do.
bool RunPictureCommand(TMainForm& form, const std::function<void(BitmapHandle& work)>& call,
                       const PictureCommandOptions& options = {});

struct DialogCommandOptions {
    QString EmptyMessage = NoPictureMessage;  // empty: return without a word
    bool RequirePicture = true;
    bool PushUndoOnOk = true;
    // Runs before the dialog is made (e.g. the 24-bit promotion); not undoable.
    std::function<void(TMainForm&)> Before;
    // Runs after OK, before the undo copy: false ends the command with nothing changed (a value
    // the dialog could not read, say).
    std::function<bool(TMainForm&, QDialog&)> CheckOnOk;
    // The result is another picture (a camera's still), not the photo changed: it does not
    // inherit the photo's EXIF, XMP and ICC.
    bool NewPicture = false;
};

// The dialog pattern: make returns the dialog (owner: the main window); apply runs on OK after
// the undo copy. True when the dialog ended with OK.
bool RunDialogCommand(TMainForm& form, const std::function<std::unique_ptr<QDialog>(TMainForm&)>& make,
                      const std::function<void(TMainForm&, QDialog&)>& apply,
                      const DialogCommandOptions& options = {});

template <class Dialog>
bool RunDialogCommand(TMainForm& form, std::function<std::unique_ptr<Dialog>(TMainForm&)> make,
                      std::function<void(TMainForm&, Dialog&)> apply,
                      const DialogCommandOptions& options = {}) {
    return RunDialogCommand(
        form, [make](TMainForm& f) -> std::unique_ptr<QDialog> { return make(f); },
        [apply](TMainForm& f, QDialog& d) {
            if (apply) apply(f, static_cast<Dialog&>(d));
        },
        options);
}

// Binds a dialog command to its name in the command map.
template <class Dialog>
void RegisterDialogCommand(TMainForm& form, const QString& command,
                           std::function<std::unique_ptr<Dialog>(TMainForm&)> make,
                           std::function<void(TMainForm&, Dialog&)> apply,
                           DialogCommandOptions options = {}) {
    form.RegisterCommand(command, [&form, make, apply, options](int) {
        RunDialogCommand<Dialog>(form, make, apply, options);
    });
}
