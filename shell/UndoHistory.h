#pragma once

// The working picture's history: the state before every step a command took, and the states
// undone since, so that undo and redo walk it both ways and a click jumps to any state.
//
// States are held between neighbours: step i joins state i (before it) and state i + 1 (after
// it). Taking a step costs one copy of the picture on the caller's thread, into a spare buffer
// the worker thread keeps ready (its pages already in memory); the worker then keeps of each step
// only what differs between its two states, compressed: the band of rows that changed, for a crop
// the bands cut away (the cropped state is then a rectangle of the other), else the whole
// picture. It moves the oldest steps into owner-only files of the cache folder when the memory
// budget is passed. Beyond the disk budget, or while no file can be written (tried again with
// every new step), the oldest steps are dropped: the current picture is never touched by any of
// this. Walking a step writes the stored part over the current picture.
//
// The memory a step holds until the worker has packed it counts against the budget, as do the
// spares: a step taken while the steps waiting for the worker fill the budget waits for it.
//
// No widget code: the main window binds it to its fields (TMainForm::History), tests drive it
// directly. Every member is called from one thread (the window's), except the change callback.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QString>

#include "kivo/imaging/Bitmap.h"
#include "uFunctions.h"

// The parts of the document a state restores: the main window's own fields.
struct UndoDocument {
    BitmapHandle& Work;
    BitmapHandle& Original;
    QString& StatusFileName;
    QString& CurrentFilePath;
};

class TUndoHistory {
public:
    // folder: where steps are moved beyond the memory budget (empty: CacheFolderPath()).
    explicit TUndoHistory(QString folder = {});
    ~TUndoHistory();
    TUndoHistory(const TUndoHistory&) = delete;
    TUndoHistory& operator=(const TUndoHistory&) = delete;

    // A quarter of the machine's memory, at most 2 GiB; $KIVO_UNDO_MEMORY (bytes) when set.
    static uint64_t DefaultMemoryBudget();
    // 4 GiB; $KIVO_UNDO_DISK (bytes) when set.
    static uint64_t DefaultDiskBudget();
    void SetBudgets(uint64_t memoryBytes, uint64_t diskBytes);

    // Before a command changes doc.Work: the picture as it is becomes the start of a step named
    // name (one copy). The steps undone before it are dropped. Nothing without a picture.
    void Record(const UndoDocument& doc, const QString& name);
    // The newest step crops: the picture after it is the rectangle at left, top of the picture
    // before it (checked by the worker; a step that turns out otherwise is kept whole).
    void HintCrop(int left, int top);
    // Before the document is replaced by another picture (an open): the picture and its
    // original move into the step, leaving doc.Work and doc.Original empty for the new one.
    void RecordReplace(UndoDocument& doc, const QString& name);
    // The document's names after a load: those of the current state.
    void NoteDocument(const UndoDocument& doc);
    // The original is about to be replaced (ResetImages, a paste): states that name it keep it.
    void RetireOriginal(BitmapHandle& original);
    // The picture is about to change outside any step (a promotion before a dialog): the steps
    // ahead are dropped and the states beside it stop leaning on its rows.
    void Detach(const UndoDocument& doc);
    // Forgets every step (New).
    void Clear();

    bool CanUndo() const { return CurrentState > 0; }
    bool CanRedo() const { return CurrentState < StateCount() - 1; }
    bool Undo(const UndoDocument& doc) { return JumpTo(CurrentState - 1, doc); }
    bool Redo(const UndoDocument& doc) { return JumpTo(CurrentState + 1, doc); }
    // Walks to state (0 .. StateCount() - 1); false when there is no such state or it cannot
    // be read back, the document then as it was.
    bool JumpTo(int state, const UndoDocument& doc);

    int StateCount() const { return int(States.size()); }
    // Steps dropped from the start of the history since the last Clear (the budgets).
    int DroppedSinceClear() const;
    int Current() const { return CurrentState; }
    // The name of the step that led to state (state ≥ 1).
    QString StepName(int state) const;

    // The current state is as file has it (just opened from it or saved into it): the states
    // that file held before are no longer. MarkAlsoClean: as its own file has it (원본이미지).
    // IsClean: the current state is as some file has it.
    void MarkClean(const UndoDocument& doc, const QString& file);
    void MarkAlsoClean(const UndoDocument& doc);
    bool IsClean() const;

    // The picture one undo would bring back (not allocated when there is none).
    BitmapHandle UndoPicture(const UndoDocument& doc) const;

    // Waits until the worker has nothing left to do (tests, benchmarks), then Trim.
    void WaitIdle();
    // Drops the oldest steps while the files pass the disk budget, or the memory budget is
    // passed and no file can be written. The change callback asks for it.
    void Trim();

    struct Usage {
        uint64_t MemoryBytes = 0;  // pictures and compressed rows held in memory
        uint64_t CopyBytes = 0;    // of which whole copies not packed (yet): the newest step's
        uint64_t DiskBytes = 0;    // in files of the cache folder
        uint64_t SpareBytes = 0;   // buffers kept ready for the next step's copy
        int SpilledSteps = 0;
        int DroppedSteps = 0;      // since the start, for the budgets
        int FailedSpills = 0;      // files that could not be written, since the start
    };
    Usage CurrentUsage() const;
    QString SpillFolder() const { return Folder; }

    // Called when the worker dropped steps (from the worker's thread).
    void SetChangedCallback(std::function<void()> callback);

    // The file names the history writes, for the leftover removal at start-up.
    static bool IsSpillFileName(const QString& name);

private:
    struct Blob;
    struct Snapshot;
    // How a packed side rebuilds its state: Rows, bytes [Left, Right) of rows [Top, Bottom) over
    // the other side's picture (all of them: the side alone); Inner, the rectangle of the other
    // side's picture at Left, Top (pixels; no data); Outer, the other side's picture placed at
    // Left, Top with the bands around it from Packed.
    enum class Form : uint8_t { Rows, Inner, Outer };
    struct Side {
        // The state's header: geometry, palette, region, metadata (no rows).
        std::shared_ptr<const BitmapHandle> Header;
        std::shared_ptr<Snapshot> Raw;  // the whole picture, as copied
        std::shared_ptr<Blob> Packed;   // compressed, when Raw is gone
        Form Shape = Form::Rows;
        int Left = 0, Right = 0, Top = 0, Bottom = 0;
        bool Live() const { return !Raw && !Packed; }  // the current picture itself
        bool Whole() const {
            return Top == 0 && Bottom == Header->Height && Left == 0 && Right == Header->BytesPerLine;
        }
        // Rebuilt over the other side's picture, not alone.
        bool Leans() const { return !Raw && Packed && (Shape != Form::Rows || !Whole()); }
    };
    struct Step {
        uint64_t Id = 0;
        QString Name;
        Side Before, After;
        bool Packing = false;  // queued for the worker
        bool CropHinted = false;
        int CropLeft = 0, CropTop = 0;
    };
    struct Spare {
        BitmapHandle Picture;
        size_t Capacity = 0;
    };
    struct State {
        uint64_t Id = 0;
        uint64_t OriginalId = 0;
        QString StatusFileName, CurrentFilePath;
    };

    QString Folder;
    uint64_t MemoryBudget, DiskBudget;
    std::vector<State> States;  // StateCount() == Steps.size() + 1 once a picture is recorded
    std::deque<Step> Steps;
    int CurrentState = 0;
    uint64_t NextId = 1;
    uint64_t LiveOriginalId = 0;
    std::map<uint64_t, std::shared_ptr<BitmapHandle>> Originals;
    std::map<uint64_t, QString> CleanStates;  // state id → the file it is as
    int Dropped = 0, DroppedBefore = 0;  // since the start; at the last Clear
    int FailedSpills = 0;
    uint64_t SpillSerial = 0;
    bool SpillBroken = false;
    bool DefaultFolder = false;
    // The picture the next step will most likely copy: the worker keeps a spare that fits.
    int WarmWidth = 0, WarmHeight = 0, WarmBits = 0;

    mutable std::mutex Lock;  // Steps' sides and blobs, between this thread and the worker
    std::condition_variable Wake, Progress;
    std::deque<uint64_t> Jobs;  // steps to pack
    bool Busy = false, Stopping = false;
    std::function<void()> Changed;
    std::thread Worker;

    std::optional<TFolderLock> FolderLock;

    // Spare buffers for the copies: taken by Record, given back by the snapshots that die (on
    // either thread, Lock held or not: a lock of their own, never held while taking Lock).
    mutable std::mutex SpareLock;
    std::vector<Spare> Spares;
    void GiveSpare(BitmapHandle picture, size_t capacity);
    bool TakeSpare(size_t bytes, Spare& spare);
    uint64_t SpareBytes() const;
    void ClearSpares();
    std::shared_ptr<Snapshot> CopyOf(const BitmapHandle& picture);
    std::shared_ptr<Snapshot> Adopt(BitmapHandle picture);
    void NoteWarm(const BitmapHandle& picture);
    bool WantWarm() const;
    void Warm(std::unique_lock<std::mutex>& lock);
    bool WorkerIdle() const;
    void TryFolderAgain();

    // The state being left: its shown name and original as they are now (its file path is the
    // one it was made with: an open names the new file before the picture before is recorded).
    void Leave(State& state, const UndoDocument& doc) const;
    State& EnsureState(const UndoDocument& doc);
    void TakeStep(const UndoDocument& doc, std::shared_ptr<Snapshot> snapshot, const QString& name);
    void RestoreState(const State& state, const UndoDocument& doc);
    void TruncateAfterCurrent();
    void DropBefore(int first);
    void Queue(Step& step);
    void Run();
    bool WantSpill() const;
    struct Packer;
    void PackStep(uint64_t id, Packer& packer, std::unique_lock<std::mutex>& lock);
    void SpillOldest(std::unique_lock<std::mutex>& lock);
    Step* FindStep(uint64_t id);
    void ForgetUnusedOriginals();
    // Rebuilds side's picture over base (the picture of the other side); false when unreadable.
    bool Materialize(const Side& side, BitmapHandle& base) const;
    // An Inner or Outer side's picture from the other side's, into out.
    bool Reframe(const Side& side, const BitmapHandle& other, BitmapHandle& out) const;
    uint64_t MemoryInUseLocked() const;
};
