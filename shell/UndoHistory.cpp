#include "UndoHistory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include <QFile>
#include <QRegularExpression>

#include <libdeflate.h>

#include "uFunctions.h"

// Rows of one side of a step, compressed; in memory (Data) or, beyond the memory budget, in a
// file of its own (Path), which goes with the blob.
struct TUndoHistory::Blob {
    std::vector<uint8_t> Data;
    size_t RawSize = 0;
    std::string Path;
    uint64_t FileSize = 0;
    ~Blob() {
        if (!Path.empty()) ::unlink(Path.c_str());
    }
};

// A whole picture as copied when a step was taken. Full: its rows compressed, shared by the
// two steps beside its state when neither can keep a band.
struct TUndoHistory::Snapshot {
    BitmapHandle Picture;
    std::shared_ptr<Blob> Full;
};

namespace {

// Everything of a picture but its rows.
std::shared_ptr<const BitmapHandle> HeaderOf(const BitmapHandle& b) {
    auto h = std::make_shared<BitmapHandle>();
    h->Width = b.Width;
    h->Height = b.Height;
    h->BitsPerPixel = b.BitsPerPixel;
    h->BytesPerLine = b.BytesPerLine;
    h->Flags = b.Flags;
    h->ViewPerspective = b.ViewPerspective;
    h->Palette = b.Palette;
    if (b.Region) h->Region = std::make_unique<BitmapRegion>(*b.Region);
    h->Metadata = b.Metadata;
    return h;
}

bool SameGeometry(const BitmapHandle& a, const BitmapHandle& b) {
    return a.Width == b.Width && a.Height == b.Height && a.BitsPerPixel == b.BitsPerPixel &&
           a.BytesPerLine == b.BytesPerLine;
}

void ApplyHeader(BitmapHandle& b, const BitmapHandle& h) {
    b.Flags = h.Flags;
    b.ViewPerspective = h.ViewPerspective;
    b.Palette = h.Palette;
    b.Region = h.Region ? std::make_unique<BitmapRegion>(*h.Region) : nullptr;
    b.Metadata = h.Metadata;
}

std::vector<uint8_t> Compress(libdeflate_compressor* c, const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    if (size == 0) return out;
    out.resize(libdeflate_deflate_compress_bound(c, size));
    const size_t n = libdeflate_deflate_compress(c, data, size, out.data(), out.size());
    out.resize(n);
    out.shrink_to_fit();
    return out;
}

bool Decompress(const std::vector<uint8_t>& packed, uint8_t* out, size_t size) {
    if (size == 0) return true;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return false;
    size_t actual = 0;
    const bool ok = libdeflate_deflate_decompress(d, packed.data(), packed.size(), out, size,
                                                  &actual) == LIBDEFLATE_SUCCESS &&
                    actual == size;
    libdeflate_free_decompressor(d);
    return ok;
}

uint64_t EnvironmentBytes(const char* name, uint64_t fallback) {
    bool ok = false;
    const qulonglong v = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? uint64_t(v) : fallback;
}

}  // namespace

TUndoHistory::TUndoHistory(QString folder)
    : Folder(folder.isEmpty() ? CacheFolderPath() : folder),
      MemoryBudget(DefaultMemoryBudget()),
      DiskBudget(DefaultDiskBudget()) {
    if (!Folder.isEmpty() && !Folder.endsWith('/')) Folder += '/';
    if (!Folder.isEmpty()) FolderLock.emplace(Folder, IsSpillFileName);
    Worker = std::thread([this] { Run(); });
}

TUndoHistory::~TUndoHistory() {
    {
        std::lock_guard<std::mutex> guard(Lock);
        Stopping = true;
    }
    Wake.notify_all();
    Worker.join();
    Clear();
}

uint64_t TUndoHistory::DefaultMemoryBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    uint64_t quarter = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) / 4
                                                 : uint64_t(512) << 20;
    return EnvironmentBytes("KIVO_UNDO_MEMORY", std::min<uint64_t>(quarter, uint64_t(2) << 30));
}

uint64_t TUndoHistory::DefaultDiskBudget() {
    return EnvironmentBytes("KIVO_UNDO_DISK", uint64_t(4) << 30);
}

void TUndoHistory::SetBudgets(uint64_t memoryBytes, uint64_t diskBytes) {
    {
        std::lock_guard<std::mutex> guard(Lock);
        MemoryBudget = memoryBytes;
        DiskBudget = diskBytes;
    }
    Wake.notify_all();
}

bool TUndoHistory::IsSpillFileName(const QString& name) {
    static const QRegularExpression spill(QStringLiteral("^undo-[0-9]+-[0-9]+\\.z$"));
    return spill.match(name).hasMatch();
}

void TUndoHistory::SetChangedCallback(std::function<void()> callback) {
    std::lock_guard<std::mutex> guard(Lock);
    Changed = std::move(callback);
}

// ---------------------------------------------------------------------------------------------
// Taking steps

void TUndoHistory::Leave(State& state, const UndoDocument& doc) const {
    state.OriginalId = LiveOriginalId;
    state.StatusFileName = doc.StatusFileName;
}

TUndoHistory::State& TUndoHistory::EnsureState(const UndoDocument& doc) {
    if (States.empty())
        States.push_back(State{NextId++, LiveOriginalId, doc.StatusFileName, doc.CurrentFilePath});
    return States[size_t(CurrentState)];
}

void TUndoHistory::NoteDocument(const UndoDocument& doc) {
    State& state = EnsureState(doc);
    state.OriginalId = LiveOriginalId;
    state.StatusFileName = doc.StatusFileName;
    state.CurrentFilePath = doc.CurrentFilePath;
}

void TUndoHistory::Record(const UndoDocument& doc, const QString& name) {
    if (!doc.Work.Allocated()) return;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->Picture = doc.Work;  // the one copy a step costs here
    TakeStep(doc, std::move(snapshot), name);
}

void TUndoHistory::RecordReplace(UndoDocument& doc, const QString& name) {
    if (!doc.Work.Allocated()) return;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->Picture = std::move(doc.Work);
    TakeStep(doc, std::move(snapshot), name);
    RetireOriginal(doc.Original);
    doc.Original = BitmapHandle();
}

void TUndoHistory::TakeStep(const UndoDocument& doc, std::shared_ptr<Snapshot> snapshot,
                            const QString& name) {
    TruncateAfterCurrent();
    Leave(EnsureState(doc), doc);

    Side side;
    side.Header = HeaderOf(snapshot->Picture);
    side.Raw = std::move(snapshot);
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (CurrentState > 0) Steps[size_t(CurrentState - 1)].After = side;
        Step step;
        step.Id = NextId++;
        step.Name = name;
        step.Before = side;
        Steps.push_back(std::move(step));
        if (CurrentState > 0) Queue(Steps[size_t(CurrentState - 1)]);
    }
    States.push_back(State{NextId++, LiveOriginalId, doc.StatusFileName, doc.CurrentFilePath});
    ++CurrentState;
    Wake.notify_all();
    Trim();
}

void TUndoHistory::RetireOriginal(BitmapHandle& original) {
    const bool named = std::any_of(States.begin(), States.end(), [this](const State& s) {
        return s.OriginalId == LiveOriginalId;
    });
    if (named && original.Allocated()) {
        std::lock_guard<std::mutex> guard(Lock);
        Originals[LiveOriginalId] = std::make_shared<BitmapHandle>(std::move(original));
    }
    original = BitmapHandle();
    LiveOriginalId = NextId++;
    if (!States.empty()) States[size_t(CurrentState)].OriginalId = LiveOriginalId;
}

void TUndoHistory::Detach(const UndoDocument& doc) {
    TruncateAfterCurrent();
    if (CurrentState == 0 || !doc.Work.Allocated()) return;
    std::lock_guard<std::mutex> guard(Lock);
    Step& step = Steps[size_t(CurrentState - 1)];
    if (step.After.Live()) return;
    if (step.Before.Packed && !step.Before.Raw && step.Before.Bottom - step.Before.Top <
                                                       step.Before.Header->Height) {
        // A band over the current rows: the state before becomes a whole picture of its own.
        auto snapshot = std::make_shared<Snapshot>();
        snapshot->Picture = doc.Work;
        if (!Materialize(step.Before, snapshot->Picture)) {
            DropBefore(CurrentState);  // the states before can no longer be rebuilt
            return;
        }
        step.Before.Raw = std::move(snapshot);
        step.Before.Packed.reset();
    }
    step.After = Side{};
}

void TUndoHistory::Clear() {
    std::lock_guard<std::mutex> guard(Lock);
    Jobs.clear();
    Steps.clear();
    States.clear();
    Originals.clear();
    CleanStates.clear();
    CurrentState = 0;
    SpillBroken = false;  // a new picture tries the folder again
}

void TUndoHistory::TruncateAfterCurrent() {
    std::lock_guard<std::mutex> guard(Lock);
    while (int(Steps.size()) > CurrentState) Steps.pop_back();
    if (!States.empty()) States.resize(size_t(CurrentState) + 1);
    ForgetUnusedOriginals();
}

// Drops the steps before state first (they can no longer be reached). Lock held.
void TUndoHistory::DropBefore(int first) {
    for (int i = 0; i < first && !Steps.empty(); ++i) {
        Steps.pop_front();
        States.erase(States.begin());
        --CurrentState;
        ++Dropped;
    }
    ForgetUnusedOriginals();
}

void TUndoHistory::ForgetUnusedOriginals() {
    for (auto it = Originals.begin(); it != Originals.end();) {
        const uint64_t id = it->first;
        const bool used = std::any_of(States.begin(), States.end(),
                                      [id](const State& s) { return s.OriginalId == id; });
        it = used ? std::next(it) : Originals.erase(it);
    }
}

// ---------------------------------------------------------------------------------------------
// Walking

bool TUndoHistory::Materialize(const Side& side, BitmapHandle& base) const {
    const BitmapHandle& h = *side.Header;
    if (side.Raw) {
        base = side.Raw->Picture;
        return true;
    }
    if (!side.Packed) return false;
    const size_t bpl = size_t(h.BytesPerLine);
    const size_t rows = size_t(side.Bottom - side.Top);
    std::vector<uint8_t> packed;
    if (!side.Packed->Path.empty()) {
        packed.resize(side.Packed->FileSize);
        const int fd = ::open(side.Packed->Path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const ssize_t n = ::pread(fd, packed.data(), packed.size(), 0);
        ::close(fd);
        if (n != ssize_t(packed.size())) return false;
    }
    const std::vector<uint8_t>& data = side.Packed->Path.empty() ? side.Packed->Data : packed;
    const bool whole = side.Top == 0 && side.Bottom == h.Height;
    if (whole) {
        BitmapHandle out;
        if (out.Allocate(h.Width, h.Height, h.BitsPerPixel) != SUCCESS) return false;
        if (out.BytesPerLine != h.BytesPerLine || !Decompress(data, out.Data(), out.DataSize()))
            return false;
        ApplyHeader(out, h);
        base = std::move(out);
        return true;
    }
    // A band: the other rows are the base's, which has the same geometry.
    if (!base.Allocated() || !SameGeometry(base, h)) return false;
    std::vector<uint8_t> band(rows * bpl);
    if (!Decompress(data, band.data(), band.size())) return false;
    if (rows > 0) std::memcpy(base.Row(side.Top), band.data(), band.size());
    ApplyHeader(base, h);
    return true;
}

bool TUndoHistory::JumpTo(int target, const UndoDocument& doc) {
    if (target < 0 || target >= StateCount() || target == CurrentState) return false;
    while (CurrentState != target) {
        const bool back = target < CurrentState;
        const int stepIndex = back ? CurrentState - 1 : CurrentState;
        BitmapHandle next;
        {
            std::lock_guard<std::mutex> guard(Lock);
            Step& step = Steps[size_t(stepIndex)];
            Side& from = back ? step.After : step.Before;
            const Side& to = back ? step.Before : step.After;
            Leave(States[size_t(CurrentState)], doc);
            if (from.Live()) {
                // The current picture becomes the far side of the step (no copy).
                from.Header = HeaderOf(doc.Work);
                from.Raw = std::make_shared<Snapshot>();
                from.Raw->Picture = std::move(doc.Work);
                doc.Work = BitmapHandle();
            }
            const bool band = !to.Raw && to.Bottom - to.Top < to.Header->Height;
            if (band) {
                // Over the current rows; read into the working picture only when whole.
                if (from.Raw) next = from.Raw->Picture;
                else next = std::move(doc.Work);
                if (!Materialize(to, next)) {
                    if (!from.Raw) doc.Work = std::move(next);  // untouched: the band failed first
                    return false;
                }
            } else if (!Materialize(to, next)) {
                if (!doc.Work.Allocated() && from.Raw) doc.Work = from.Raw->Picture;
                return false;
            }
            Queue(step);
        }
        doc.Work = std::move(next);
        CurrentState = back ? CurrentState - 1 : CurrentState + 1;
        RestoreState(States[size_t(CurrentState)], doc);
    }
    Wake.notify_all();
    return true;
}

void TUndoHistory::RestoreState(const State& state, const UndoDocument& doc) {
    doc.StatusFileName = state.StatusFileName;
    doc.CurrentFilePath = state.CurrentFilePath;
    if (state.OriginalId == LiveOriginalId) return;
    std::lock_guard<std::mutex> guard(Lock);
    const uint64_t live = LiveOriginalId;
    const bool named = std::any_of(States.begin(), States.end(),
                                   [live](const State& s) { return s.OriginalId == live; });
    if (named && doc.Original.Allocated())
        Originals[live] = std::make_shared<BitmapHandle>(std::move(doc.Original));
    doc.Original = BitmapHandle();
    if (auto it = Originals.find(state.OriginalId); it != Originals.end()) {
        doc.Original = std::move(*it->second);
        Originals.erase(it);
    }
    LiveOriginalId = state.OriginalId;
}

QString TUndoHistory::StepName(int state) const {
    if (state < 1 || state > int(Steps.size())) return {};
    return Steps[size_t(state - 1)].Name;
}

BitmapHandle TUndoHistory::UndoPicture(const UndoDocument& doc) const {
    BitmapHandle picture;
    if (!CanUndo()) return picture;
    std::lock_guard<std::mutex> guard(Lock);
    const Side& before = Steps[size_t(CurrentState - 1)].Before;
    picture = doc.Work;
    if (!Materialize(before, picture)) return BitmapHandle();
    return picture;
}

void TUndoHistory::MarkClean(const UndoDocument& doc, const QString& file) {
    std::erase_if(CleanStates, [&file](const auto& clean) { return clean.second == file; });
    CleanStates[EnsureState(doc).Id] = file;
}

void TUndoHistory::MarkAlsoClean(const UndoDocument& doc) {
    CleanStates.emplace(EnsureState(doc).Id, doc.CurrentFilePath);
}

bool TUndoHistory::IsClean() const {
    return !States.empty() && CleanStates.count(States[size_t(CurrentState)].Id) > 0;
}

// ---------------------------------------------------------------------------------------------
// The worker: packing steps, spilling them, the budgets

TUndoHistory::Step* TUndoHistory::FindStep(uint64_t id) {
    for (Step& s : Steps)
        if (s.Id == id) return &s;
    return nullptr;
}

void TUndoHistory::Queue(Step& step) {
    if (step.Packing || step.Before.Live() || step.After.Live()) return;
    if (!step.Before.Raw && !step.After.Raw) return;
    step.Packing = true;
    Jobs.push_back(step.Id);
}

uint64_t TUndoHistory::MemoryInUseLocked() const {
    std::set<const void*> seen;
    uint64_t bytes = 0;
    auto add = [&](const Side& s) {
        if (s.Raw && seen.insert(s.Raw.get()).second) bytes += s.Raw->Picture.DataSize();
        if (s.Packed && seen.insert(s.Packed.get()).second) bytes += s.Packed->Data.size();
    };
    for (const Step& s : Steps) {
        add(s.Before);
        add(s.After);
    }
    for (const auto& [id, original] : Originals) bytes += original->DataSize();
    return bytes;
}

TUndoHistory::Usage TUndoHistory::CurrentUsage() const {
    std::lock_guard<std::mutex> guard(Lock);
    Usage usage;
    usage.MemoryBytes = MemoryInUseLocked();
    std::set<const void*> seen;
    for (const Step& s : Steps) {
        bool spilled = false;
        for (const Side* side : {&s.Before, &s.After})
            if (side->Packed && !side->Packed->Path.empty()) {
                spilled = true;
                if (seen.insert(side->Packed.get()).second) usage.DiskBytes += side->Packed->FileSize;
            }
        usage.SpilledSteps += spilled;
    }
    usage.DroppedSteps = Dropped;
    return usage;
}

void TUndoHistory::Run() {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    std::unique_lock<std::mutex> lock(Lock);
    for (;;) {
        Wake.wait(lock, [this] { return Stopping || !Jobs.empty() || WantSpill(); });
        if (Stopping) break;
        Busy = true;
        if (!Jobs.empty()) {
            const uint64_t id = Jobs.front();
            Jobs.pop_front();
            PackStep(id, compressor, lock);
        } else {
            SpillOldest(lock);
        }
        Busy = false;
        if (Jobs.empty() && !WantSpill()) Idle.notify_all();
    }
    libdeflate_free_compressor(compressor);
}

bool TUndoHistory::WantSpill() const {
    if (SpillBroken || Folder.isEmpty() || MemoryInUseLocked() <= MemoryBudget) return false;
    for (const Step& s : Steps)
        for (const Side* side : {&s.Before, &s.After})
            if (side->Packed && side->Packed->Path.empty() && !side->Packed->Data.empty())
                return true;
    return false;
}

void TUndoHistory::PackStep(uint64_t id, libdeflate_compressor* compressor,
                            std::unique_lock<std::mutex>& lock) {
    Step* step = FindStep(id);
    if (!step) return;
    step->Packing = false;
    if (step->Before.Live() || step->After.Live()) return;
    const Side before = step->Before, after = step->After;
    lock.unlock();

    Side newBefore = before, newAfter = after;
    auto full = [&](Side& side) {
        if (!side.Raw) return;
        std::shared_ptr<Blob> blob;
        {
            std::lock_guard<std::mutex> guard(Lock);
            blob = side.Raw->Full;
        }
        if (!blob) {
            blob = std::make_shared<Blob>();
            const BitmapHandle& p = side.Raw->Picture;
            blob->RawSize = p.DataSize();
            blob->Data = Compress(compressor, p.Data(), p.DataSize());
            std::lock_guard<std::mutex> guard(Lock);
            if (!side.Raw->Full) side.Raw->Full = blob;
            blob = side.Raw->Full;
        }
        side.Packed = blob;
        side.Top = 0;
        side.Bottom = side.Header->Height;
        side.Raw.reset();
    };
    auto bandOf = [&](Side& side, int top, int bottom) {
        const BitmapHandle& p = side.Raw->Picture;
        auto blob = std::make_shared<Blob>();
        blob->RawSize = size_t(bottom - top) * size_t(p.BytesPerLine);
        if (bottom > top) blob->Data = Compress(compressor, p.Row(top), blob->RawSize);
        side.Packed = blob;
        side.Top = top;
        side.Bottom = bottom;
        side.Raw.reset();
    };
    auto isBand = [](const Side& s) { return s.Packed && s.Bottom - s.Top < s.Header->Height; };

    if (before.Raw && after.Raw) {
        const BitmapHandle& a = before.Raw->Picture;
        const BitmapHandle& b = after.Raw->Picture;
        int top = 0, bottom = 0;
        bool band = SameGeometry(a, b);
        if (band) {
            const size_t bpl = size_t(a.BytesPerLine);
            top = 0;
            while (top < a.Height && std::memcmp(a.Row(top), b.Row(top), bpl) == 0) ++top;
            bottom = a.Height;
            while (bottom > top && std::memcmp(a.Row(bottom - 1), b.Row(bottom - 1), bpl) == 0)
                --bottom;
            // A change over most of the picture is kept whole, shared with the next step.
            band = int64_t(bottom - top) * 2 < int64_t(a.Height);
        }
        if (band) {
            bandOf(newBefore, top, bottom);
            bandOf(newAfter, top, bottom);
        } else {
            full(newBefore);
            full(newAfter);
        }
    } else if (before.Raw) {
        if (isBand(after)) bandOf(newBefore, after.Top, after.Bottom);
        else full(newBefore);
    } else if (after.Raw) {
        if (isBand(before)) bandOf(newAfter, before.Top, before.Bottom);
        else full(newAfter);
    }

    lock.lock();
    step = FindStep(id);
    // Taken only when the step still holds what was packed (a walk or a new step may have
    // changed it meanwhile).
    if (!step || step->Before.Raw != before.Raw || step->After.Raw != after.Raw ||
        step->Before.Packed != before.Packed || step->After.Packed != after.Packed)
        return;
    step->Before = newBefore;
    step->After = newAfter;
}

void TUndoHistory::SpillOldest(std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<Blob> blob;
    for (const Step& s : Steps) {
        for (const Side* side : {&s.Before, &s.After})
            if (side->Packed && side->Packed->Path.empty() && !side->Packed->Data.empty()) {
                blob = side->Packed;
                break;
            }
        if (blob) break;
    }
    if (!blob) return;
    const std::string path = (Folder + QString("undo-%1-%2.z").arg(::getpid()).arg(++SpillSerial))
                                 .toStdString();
    const std::vector<uint8_t>& data = blob->Data;  // only this thread changes it
    lock.unlock();
    bool ok = false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ok = done == data.size();
        ok = ::close(fd) == 0 && ok;
        if (!ok) ::unlink(path.c_str());
    }
    lock.lock();
    std::function<void()> changed;
    if (ok) {
        blob->Path = path;
        blob->FileSize = data.size();
        blob->Data = std::vector<uint8_t>();
        uint64_t disk = 0;
        std::set<const void*> seen;
        for (const Step& s : Steps)
            for (const Side* side : {&s.Before, &s.After})
                if (side->Packed && !side->Packed->Path.empty() &&
                    seen.insert(side->Packed.get()).second)
                    disk += side->Packed->FileSize;
        if (disk > DiskBudget) changed = Changed;
    } else {
        // A folder that cannot take the file (read-only, full): fewer steps, in memory.
        SpillBroken = true;
        changed = Changed;
    }
    if (changed) {
        lock.unlock();
        changed();
        lock.lock();
    }
}

void TUndoHistory::Trim() {
    std::lock_guard<std::mutex> guard(Lock);
    auto over = [this] {
        const Usage usage = [this] {
            Usage u;
            u.MemoryBytes = MemoryInUseLocked();
            std::set<const void*> seen;
            for (const Step& s : Steps)
                for (const Side* side : {&s.Before, &s.After})
                    if (side->Packed && !side->Packed->Path.empty() &&
                        seen.insert(side->Packed.get()).second)
                        u.DiskBytes += side->Packed->FileSize;
            return u;
        }();
        if (usage.DiskBytes > DiskBudget) return true;
        // Memory beyond the budget is moved to files; without files, steps go.
        return (SpillBroken || Folder.isEmpty()) && usage.MemoryBytes > MemoryBudget;
    };
    while (CurrentState > 0 && over()) DropBefore(1);
}

void TUndoHistory::WaitIdle() {
    {
        std::unique_lock<std::mutex> lock(Lock);
        Idle.wait(lock, [this] { return Jobs.empty() && !Busy && !WantSpill(); });
    }
    Trim();
}
