#include "FrmMain.h"
#include "StatusTextKo.h"
#include "ThumbStrip.h"

// The main window's document: the working image, open and save, undo, the clipboard.

#include <algorithm>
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
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "FrmAbout.h"
#include "Hourglass.h"
#include "GeometryCommands.h"
#include "WorkArea.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/SaveTable.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"
#include "FrmMainParts.h"

using namespace kivo::platform;
using namespace MainFormParts;

// ---------------------------------------------------------------------------------------------
// Document

namespace {

QString OpenStepName() { return QCoreApplication::translate("TMainForm", "열기"); }

}  // namespace

void TMainForm::PushUndo(const QString& name) {
    try {
        if (!WorkBitmap.Allocated()) return;
        QString step = !name.isEmpty() ? name : RunningStepName;
        if (step.isEmpty()) step = QCoreApplication::translate("TMainForm", "편집");
        History.Record(Document(), step);
        Modified = true;
        HistoryChanged();
    } catch (...) {
    }
}

BitmapHandle TMainForm::UndoBitmap() const {
    auto* self = const_cast<TMainForm*>(this);
    return History.UndoPicture(self->Document());
}

void TMainForm::RefreshStatusBar() {
    try {
        if (!WorkBitmap.Allocated()) return;
        SetStatusPanelText(2, StatusFileName);
        SetStatusPanelText(4, QString::number(ZoomPercent) + " %");
        SetStatusPanelText(5, DepthText(WorkBitmap));
    } catch (...) {
    }
}

void TMainForm::ClearStatusBar() {
    MousePosPanel->clear();
    for (int i = 0; i <= 5; ++i) SetStatusPanelText(i, QString());
}

void TMainForm::ResetImages() {
    // States of the history may still name the original (an open is undone to it).
    History.RetireOriginal(OriginalBitmap);
    for (BitmapHandle* h : {&WorkBitmap, &OriginalBitmap}) {
        if (h->Allocated()) L_FreeBitmap(h);
        L_InitBitmap(h, 0, 0, 0);
    }
}

void TMainForm::ReleaseImages() {
    History.Clear();
    for (BitmapHandle* h : {&WorkBitmap, &OriginalBitmap})
        if (h->Allocated()) L_FreeBitmap(h);
}

int TMainForm::LoadImageFile(const QString& path, BitmapHandle* bitmap) {
    try {
        if (("." + QFileInfo(path).suffix()).toUpper() == ".GIF" && path.contains('.')) {
            // GIF pictures come in through the clipboard as the platform's GIF class gives them:
            // its first frame.
            QImageReader reader(path);
            QImage first = reader.read();
            if (first.isNull())
                return reader.error() == QImageReader::FileNotFoundError ? ERROR_FILE_OPEN
                                                                          : ERROR_FILE_FORMAT;
            QGuiApplication::clipboard()->setImage(first);
            BitmapHandle taken;
            int status = L_CopyFromClipboard(nullptr, &taken);
            if (status > 0) *bitmap = std::move(taken);
            return status > 0 ? SUCCESS : status == 0 ? ERROR_NO_CLIPBOARD_DATA : status;
        }
        BitmapHandle loaded;
        int status = L_LoadBitmap(FileSystemPath(path), &loaded, 0, 1);
        if (status == SUCCESS) *bitmap = std::move(loaded);
        return status;
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL;
    }
}

bool TMainForm::ReadPictureFile(const QString& path, BitmapHandle* loaded, int64_t* elapsedMs) {
    int64_t start = Current().Clock->Ticks();
    int status = LoadImageFile(path, loaded);
    if (elapsedMs) *elapsedMs = Current().Clock->Ticks() - start;
    if (loaded->Allocated()) return true;
    if (Gauge) Gauge->hide();  // the read stopped short of the end the gauge waits for
    Current().Messages->Show(this,
                             tr("이미지를 열 수 없습니다.\r\n\r\n") + QString(tr("화일이름 : ")) + path +
                                 "\r\n" + tr("원인 : ") + QString::fromUtf8(StatusTextKo(status)),
                             MessageCaption, Icon::Warning, Buttons::Ok);
    return false;
}

void TMainForm::ShowLoadedPicture(BitmapHandle loaded, const QString& statusName,
                                  const QString& stepName) {
    NoticePanel->hide();
    // The picture before, with its original and its name, is the state the open is undone to.
    if (!stepName.isEmpty()) {
        UndoDocument doc = Document();
        History.RecordReplace(doc, stepName);
    }
    ResetImages();
    WorkBitmap = std::move(loaded);
    StatusFileName = statusName;
    SetStatusPanelText(2, StatusFileName);
    FinishLoad();
    History.NoteDocument(Document());
    if (!stepName.isEmpty()) History.MarkClean(Document(), CurrentFilePath);
    HistoryChanged();
}

void TMainForm::FinishLoad() {
    SetStatusPanelText(4, "100 %");
    SetStatusPanelText(5, DepthText(WorkBitmap));
    if (WorkBitmap.BitsPerPixel < 24) L_ColorResBitmap(&WorkBitmap, &WorkBitmap, 24, CRF_BYTEORDERBGR);
    L_ChangeBitmapViewPerspective(&WorkBitmap, &WorkBitmap, 0);
    L_CopyBitmap(&OriginalBitmap, &WorkBitmap);
    ResetZoom();
    RefreshWorkArea();
}

void TMainForm::AcceptPicture(BitmapHandle picture, const QString& statusName) {
    if (!picture.Allocated()) return;
    if (!ConfirmSaveChanges()) return;  // the edits stay; the capture goes
    ShowLoadedPicture(std::move(picture), statusName);
    RefreshStatusBar();
}

void TMainForm::actFileOpenExecute() {
    try {
        FileRequest request;
        request.Filter = OpenFilter;
        request.FilterIndex = 1;
        if (!CurrentFilePath.isEmpty()) request.InitialDir = QFileInfo(CurrentFilePath).absolutePath();
        FileAnswer answer = Current().Pickers->OpenFile(this, request);
        if (!answer.Accepted || answer.FileName.isEmpty()) return;
        OpenChosenFile(answer.FileName);
        if (ThumbStrip) ThumbStrip->FollowFile(answer.FileName);
    } catch (...) {
    }
}

void TMainForm::OpenChosenFile(const QString& path) {
    try {
        bool discarded = false;
        if (!ConfirmSaveChanges(&discarded)) return;
        // The file is read beside the working picture, which stays when the file cannot be read;
        // so do its edits, still unsaved when the user had chosen to give them up for this file.
        BitmapHandle loaded;
        int64_t elapsed = 0;
        if (!ReadPictureFile(path, &loaded, &elapsed)) {
            if (discarded) Modified = true;
            return;
        }
        CurrentFilePath = path;
        SetStatusPanelText(1, QString::number(elapsed) + "ms");
        ShowLoadedPicture(std::move(loaded), path, OpenStepName());
    } catch (...) {
    }
}

bool TMainForm::ConfirmSaveChanges(bool* discarded) {
    if (discarded) *discarded = false;
    if (!Modified || History.StateCount() < 2) return true;
    // 취소 (also Esc and the title bar's close) goes back to the picture: the caller stops.
    Answer answer = Current().Messages->Show(
        this, tr("이미지가 변경 되었습니다.\r\n\r\n변경된 이미지를 저장 하시겠습니까?."), MessageCaption,
        Icon::Information, Buttons::YesNoCancel);
    if (answer != Answer::Yes && answer != Answer::No) return false;
    if (answer == Answer::No) {
        Modified = false;
        if (discarded) *discarded = true;
        return true;
    }
    // A cancelled or failed save leaves the edits unsaved: the caller must not go on.
    if (!WorkBitmap.Allocated()) return true;
    try {
        return SaveImageAs();
    } catch (...) {
        return false;
    }
}

void TMainForm::OpenImagePath(const QString& path) {
    if (path.isEmpty()) return;
    try {
        BitmapHandle loaded;
        if (!ReadPictureFile(path, &loaded, nullptr)) return;
        CurrentFilePath = path;
        ShowLoadedPicture(std::move(loaded), path, OpenStepName());
    } catch (...) {
    }
}

bool TMainForm::OpenImagePathTimed(const QString& path) {
    try {
        BitmapHandle loaded;
        int64_t elapsed = 0;
        if (!ReadPictureFile(path, &loaded, &elapsed)) return false;
        SetStatusPanelText(1, QString::number(elapsed) + "ms");
        // Doubled separators collapse once, as the strip's paths always had them collapsed.
        ShowLoadedPicture(std::move(loaded), ReplaceAll(path, "//", "/"), OpenStepName());
        return true;
    } catch (...) {
        return false;
    }
}

FileAnswer AskSaveFile(QWidget* parent, FileRequest request,
                       const std::function<QString(const FileAnswer&)>& finalName) {
    for (;;) {
        FileAnswer answer = Current().Pickers->SaveFile(parent, request);
        if (!answer.Accepted || answer.FileName.isEmpty()) return FileAnswer{};
        if (finalName) answer.FileName = finalName(answer);
        const QFileInfo target(answer.FileName);
        if (!target.exists()) return answer;
        const Answer replace = Current().Messages->Show(
            parent,
            QCoreApplication::translate("TMainForm",
                                        "\"%1\" 파일이 이미 있습니다.\r\n\r\n바꾸시겠습니까?")
                .arg(target.fileName()),
            MessageCaption, Icon::Warning, Buttons::YesNoDefaultNo);
        if (replace == Answer::Yes) return answer;
        // As a desktop save dialog does: back to the dialog, on the name given.
        request.InitialDir = target.absolutePath();
        request.FileName = target.fileName();
        request.FilterIndex = answer.FilterIndex;
    }
}

bool TMainForm::SaveImageAs() {
    FileRequest request;
    request.Filter = SaveFilter;
    request.FilterIndex = 1;
    // The dialog starts in the picture's folder but names no file: offering the original's
    // name would make replacing it a key and a question away.
    if (!CurrentFilePath.isEmpty()) request.InitialDir = QFileInfo(CurrentFilePath).absolutePath();
    const FileAnswer answer = AskSaveFile(this, request, [](const FileAnswer& chosen) {
        const SaveTableRow& row = SaveRowForFilterIndex(chosen.FilterIndex);
        QString fileName = chosen.FileName;
        QString name = QFileInfo(fileName).fileName();
        qsizetype dot = name.lastIndexOf('.');
        QString extension = dot >= 0 ? name.mid(dot) : QString();
        if (extension.toUpper() != QString(row.Extension))
            fileName += QString(row.Extension).toLower();
        return fileName;
    });
    if (!answer.Accepted) return false;

    const int bpp = WorkBitmap.BitsPerPixel;
    const SaveTableRow& row = SaveRowForFilterIndex(answer.FilterIndex);
    const QString fileName = answer.FileName;

    int result;
    {
        THourglass wait;
        result = L_SaveBitmap(FileSystemPath(fileName), &WorkBitmap, row.Format,
                              row.DepthFor(bpp), 2, 0);
    }
    if (result > 0) {
        Modified = false;
        History.MarkClean(Document(), fileName);
        if (Arguments.size() >= 3 && !Arguments[1].isEmpty() && !Arguments[2].isEmpty()) {
            bool number = false;
            uint64_t host = Arguments[1].toULongLong(&number);
            NotifyHostWindow(number ? host : 0, fileName);
        }
    } else {
        Current().Messages->Show(this,
                                 tr("이미지를 저장할 수 없습니다.\r\n\r\n") + QString(tr("화일이름 : ")) +
                                     QFileInfo(fileName).fileName() + "\r\n" + tr("컬러비트 : ") +
                                     QString::number(bpp) + "\r\n" + tr("원인 : ") +
                                     QString::fromUtf8(StatusTextKo(result)),
                                 MessageCaption, Icon::Information, Buttons::Ok);
    }
    return result > 0;
}

void TMainForm::actFileSaveExecute() {
    if (WorkBitmap.Allocated()) {
        try {
            SaveImageAs();
        } catch (...) {
        }
    } else {
        Current().Messages->Show(this, tr("저장 할 이미지가 없습니다."), MessageCaption,
                                 Icon::Information, Buttons::Ok);
    }
}

void TMainForm::actFileNewExecute() {
    if (!WorkBitmap.Allocated()) {
        RefreshWorkArea();
        return;
    }
    // The edits go with the picture: they are saved or given up by the user's answer first.
    if (!ConfirmSaveChanges()) return;
    Modified = false;
    History.Clear();
    NoticePanel->show();
    ResetZoom();
    ClearStatusBar();
    ResetImages();
    CenterNoticePanel();
    RefreshWorkArea();
    HistoryChanged();
}

void TMainForm::actEditUndoExecute() { JumpToHistoryState(History.Current() - 1); }

void TMainForm::actEditRedoExecute() { JumpToHistoryState(History.Current() + 1); }

void TMainForm::JumpToHistoryState(int state) {
    // A running library call owns WorkBitmap: the walk waits for no one, it is refused.
    if (Busy()) {
        QApplication::beep();
        return;
    }
    try {
        if (state < 0 || state >= History.StateCount() || state == History.Current()) return;
        bool walked;
        {
            THourglass wait;
            walked = History.JumpTo(state, Document());
        }
        if (History.Current() != state && !walked) QApplication::beep();
        // Back at the state last opened or saved, the picture is as its file has it.
        Modified = !History.IsClean();
        CropRect = TRect{};
        RefreshStatusBar();
        RefreshWorkArea();
    } catch (...) {
    }
    HistoryChanged();
}

void TMainForm::TBXItemOriginalImgClick() {
    // Without an original there is nothing to go back to: freeing the working picture would
    // only lose it.
    if (OriginalBitmap.Allocated()) {
        // A step of its own, so that the edits it sets aside come back with undo.
        PushUndo(StepCaption("TBXItemOriginalImg", 0));
        Modified = false;
        if (WorkBitmap.Allocated()) L_FreeBitmap(&WorkBitmap);
        L_CopyBitmap(&WorkBitmap, &OriginalBitmap);
        History.MarkAlsoClean(Document());
    }
    RefreshStatusBar();
    RefreshWorkArea();
}

void TMainForm::actEditCopyExecute() {
    try {
        if (!WorkBitmap.Allocated()) return;
        THourglass wait;
        L_CopyToClipboardExt(this, &WorkBitmap, 14);
    } catch (...) {
    }
}

void TMainForm::actEditPasteExecute() {
    PushUndo();
    BitmapHandle temp;
    L_InitBitmap(&temp, 0, 0, 0);
    if (WorkBitmap.Allocated()) L_CopyBitmap(&temp, &WorkBitmap);
    if (WorkBitmap.Allocated()) L_FreeBitmap(&WorkBitmap);
    THourglass wait;
    Finally closing{[this, &temp] {
        if (WorkBitmap.Allocated()) L_ChangeBitmapViewPerspective(&WorkBitmap, &WorkBitmap, 0);
        History.RetireOriginal(OriginalBitmap);
        if (WorkBitmap.Allocated()) L_CopyBitmap(&OriginalBitmap, &WorkBitmap);
        L_FreeBitmap(&temp);
        RefreshWorkArea();
        RefreshStatusBar();
    }};
    try {
        if (L_CopyFromClipboard(this, &WorkBitmap) > 0) {
            NoticePanel->hide();
            ZoomPercent = 100;
            L_ColorResBitmap(&WorkBitmap, &WorkBitmap, 24, CRF_BYTEORDERBGR);
        } else {
            QApplication::restoreOverrideCursor();
            Current().Messages->Show(this, tr("\"붙여넣기\" 할 데이터가 없습니다."), MessageCaption,
                                     Icon::Information, Buttons::Ok);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (temp.Allocated()) L_CopyBitmap(&WorkBitmap, &temp);
        }
    } catch (...) {
    }
}
