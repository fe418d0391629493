#include "UndoHistory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include <QFile>
#include <QRegularExpression>

#include <zstd.h>

#include "uFunctions.h"

namespace {

// Bytes with pages of their own when large: returned to the system when freed, whatever the
// heap keeps (the editor keeps freed pictures in its heap for the next one).
class PageBuffer {
public:
    PageBuffer() = default;
    PageBuffer(PageBuffer&& other) noexcept { *this = std::move(other); }
    PageBuffer& operator=(PageBuffer&& other) noexcept {
        if (this != &other) {
            Release();
            std::swap(Small, other.Small);
            std::swap(Mapped, other.Mapped);
            std::swap(Size, other.Size);
        }
        return *this;
    }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    ~PageBuffer() { Release(); }

    // False when the memory is not there (the buffer is then empty).
    bool Allocate(size_t size) {
        Release();
        if (size >= MapFrom) {
            void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) return false;
            Mapped = static_cast<uint8_t*>(p);
        } else {
            try {
                Small.resize(size);
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        Size = size;
        return true;
    }
    void Release() {
        if (Mapped) ::munmap(Mapped, Size);
        Mapped = nullptr;
        Small = std::vector<uint8_t>();
        Size = 0;
    }
    uint8_t* Data() { return Mapped ? Mapped : Small.data(); }
    const uint8_t* Data() const { return Mapped ? Mapped : Small.data(); }
    size_t Bytes() const { return Size; }

private:
    static constexpr size_t MapFrom = size_t(256) << 10;
    std::vector<uint8_t> Small;
    uint8_t* Mapped = nullptr;
    size_t Size = 0;
};

// Rows are compressed in pieces of this many bytes, each its own zstd frame: the worker's
// buffer for one piece is all it holds besides the result.
constexpr size_t PieceBytes = size_t(4) << 20;

}  // namespace

// Rows of one side of a step, compressed; in memory (Pieces) or, beyond the memory budget, in a
// file of its own (Path), which goes with the blob.
struct TUndoHistory::Blob {
    std::vector<PageBuffer> Pieces;  // empty once in the file
    std::vector<uint32_t> Sizes;     // each piece's compressed size
    size_t RawSize = 0;
    std::string Path;
    uint64_t FileSize = 0;
    ~Blob() {
        if (!Path.empty()) ::unlink(Path.c_str());
    }
    uint64_t MemoryBytes() const {
        uint64_t n = 0;
        for (const PageBuffer& p : Pieces) n += p.Bytes();
        return n;
    }
    bool Spillable() const { return Path.empty() && MemoryBytes() > 0; }

    // The rows into out (RawSize bytes); false when a piece is missing, unreadable or damaged.
    bool Read(uint8_t* out) const {
        if (RawSize == 0) return true;
        if (Sizes.size() != (RawSize + PieceBytes - 1) / PieceBytes) return false;
        ZSTD_DCtx* d = ZSTD_createDCtx();
        if (!d) return false;
        int fd = -1;
        if (!Path.empty()) fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
        PageBuffer read;
        bool ok = Path.empty() ? Pieces.size() == Sizes.size() : fd >= 0;
        uint64_t offset = 0;
        for (size_t i = 0; ok && i < Sizes.size(); ++i) {
            const size_t n = std::min(PieceBytes, RawSize - i * PieceBytes);
            const uint8_t* piece = nullptr;
            if (Path.empty()) {
                piece = Pieces[i].Data();
            } else {
                if (read.Bytes() < Sizes[i] && !read.Allocate(Sizes[i])) {
                    ok = false;
                    break;
                }
                ok = ::pread(fd, read.Data(), Sizes[i], off_t(offset)) == ssize_t(Sizes[i]);
                piece = read.Data();
            }
            ok = ok && ZSTD_decompressDCtx(d, out + i * PieceBytes, n, piece, Sizes[i]) == n;
            offset += Sizes[i];
        }
        if (fd >= 0) ::close(fd);
        ZSTD_freeDCtx(d);
        return ok;
    }
};

// A whole picture as copied when a step was taken (or the current picture when a walk left
// it). Full: its rows compressed, shared by the two steps beside its state when neither can
// keep less. Its buffer (Capacity bytes, perhaps more than the picture needs) goes back to the
// history's spares when it dies.
struct TUndoHistory::Snapshot {
    TUndoHistory* Home = nullptr;
    BitmapHandle Picture;
    size_t Capacity = 0;
    std::shared_ptr<Blob> Full;
    ~Snapshot() {
        if (Home) Home->GiveSpare(std::move(Picture), Capacity);
    }
};

// The worker's compressor and its buffer for one piece. Between pieces it runs Between: the
// worker readies a spare there, so that a step taken while it packs a whole picture finds one.
struct TUndoHistory::Packer {
    ZSTD_CCtx* Compressor = ZSTD_createCCtx();
    PageBuffer Scratch;
    std::function<void()> Between;
    ~Packer() { ZSTD_freeCCtx(Compressor); }

    // The bytes compressed piece by piece; null when memory ran out.
    std::shared_ptr<Blob> Compress(const uint8_t* data, size_t size) {
        auto blob = std::make_shared<Blob>();
        blob->RawSize = size;
        if (size == 0) return blob;
        if (!Compressor) return nullptr;
        const size_t bound = ZSTD_compressBound(PieceBytes);
        if (Scratch.Bytes() < bound && !Scratch.Allocate(bound)) return nullptr;
        for (size_t done = 0; done < size; done += PieceBytes) {
            const size_t n = std::min(PieceBytes, size - done);
            // Level 1: about three times the speed of deflate's fastest, for a little more size.
            const size_t packed = ZSTD_compressCCtx(Compressor, Scratch.Data(), Scratch.Bytes(),
                                                    data + done, n, 1);
            if (ZSTD_isError(packed)) return nullptr;
            PageBuffer piece;
            if (packed == 0 || !piece.Allocate(packed)) return nullptr;
            std::memcpy(piece.Data(), Scratch.Data(), packed);
            blob->Pieces.push_back(std::move(piece));
            blob->Sizes.push_back(uint32_t(packed));
            if (Between) Between();
        }
        return blob;
    }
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

// Rows for a picture of this geometry in small pages. The library asks for huge pages, which
// spare a big picture's first touch most of its page faults, but when memory is fragmented the
// kernel compacts it to find them, inside that first touch: a step's copy then took 300 ms.
bool AllocateSmallPages(BitmapHandle& b, int width, int height, int bits) {
    if (b.Allocate(width, height, bits) != SUCCESS) return false;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(b.Data()) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(b.Data()) + b.DataSize()) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_NOHUGEPAGE);
    return true;
}

// The picture's rows of bytes as they stand at left (in pixels), width pixels wide; false for
// depths below a byte per pixel, whose rectangles need not start on a byte.
bool ByteColumns(const BitmapHandle& b, int left, int width, size_t& from, size_t& bytes) {
    if (b.BitsPerPixel < 8) return false;
    const size_t pixel = size_t(b.BitsPerPixel) / 8;
    from = size_t(left) * pixel;
    bytes = size_t(width) * pixel;
    return true;
}

// Whether inner is the rectangle of outer at left, top, to the byte (its row padding zero).
bool IsCropOf(const BitmapHandle& inner, const BitmapHandle& outer, int left, int top) {
    if (inner.BitsPerPixel != outer.BitsPerPixel || inner.Palette != outer.Palette) return false;
    if (left < 0 || top < 0 || inner.Width + left > outer.Width || inner.Height + top > outer.Height)
        return false;
    size_t from = 0, bytes = 0;
    if (!ByteColumns(outer, left, inner.Width, from, bytes)) return false;
    const size_t padding = size_t(inner.BytesPerLine) - bytes;
    for (int y = 0; y < inner.Height; ++y) {
        const uint8_t* row = inner.Row(y);
        if (std::memcmp(row, outer.Row(top + y) + from, bytes) != 0) return false;
        for (size_t i = 0; i < padding; ++i)
            if (row[bytes + i] != 0) return false;
    }
    return true;
}

// The bytes of outer around the rectangle at left, top of width × height: the rows above, then
// for each row of the rectangle what lies left and right of it, then the rows below.
size_t AroundBytes(const BitmapHandle& outer, int width, int height) {
    const size_t bpl = size_t(outer.BytesPerLine);
    const size_t inner = size_t(width) * size_t(outer.BitsPerPixel / 8);
    return size_t(outer.Height - height) * bpl + size_t(height) * (bpl - inner);
}

template <typename Visit>
void WalkAround(int outerHeight, size_t bpl, size_t from, size_t bytes, int top, int height,
                Visit visit) {
    if (top > 0) visit(0, size_t(top) * bpl);
    for (int y = top; y < top + height; ++y) {
        const size_t row = size_t(y) * bpl;
        if (from > 0) visit(row, from);
        if (from + bytes < bpl) visit(row + from + bytes, bpl - from - bytes);
    }
    if (top + height < outerHeight)
        visit(size_t(top + height) * bpl, size_t(outerHeight - top - height) * bpl);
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
      DiskBudget(DefaultDiskBudget()),
      DefaultFolder(folder.isEmpty()) {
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
    Progress.notify_all();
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
// Spare buffers

void TUndoHistory::GiveSpare(BitmapHandle picture, size_t capacity) {
    // Small pictures cost little to allocate; two spares cover a step and its neighbour.
    if (!picture.Allocated() || capacity < (size_t(1) << 20)) return;
    Spare dropped;
    {
        std::lock_guard<std::mutex> guard(SpareLock);
        Spares.push_back(Spare{std::move(picture), capacity});
        if (Spares.size() > 2) {
            auto smallest = std::min_element(Spares.begin(), Spares.end(),
                                             [](const Spare& a, const Spare& b) {
                                                 return a.Capacity < b.Capacity;
                                             });
            dropped = std::move(*smallest);
            Spares.erase(smallest);
        }
    }
}

bool TUndoHistory::TakeSpare(size_t bytes, Spare& spare) {
    std::lock_guard<std::mutex> guard(SpareLock);
    auto best = Spares.end();
    for (auto it = Spares.begin(); it != Spares.end(); ++it)
        if (it->Capacity >= bytes && (best == Spares.end() || it->Capacity < best->Capacity)) best = it;
    if (best == Spares.end()) return false;
    spare = std::move(*best);
    Spares.erase(best);
    return true;
}

uint64_t TUndoHistory::SpareBytes() const {
    std::lock_guard<std::mutex> guard(SpareLock);
    uint64_t n = 0;
    for (const Spare& s : Spares) n += s.Capacity;
    return n;
}

void TUndoHistory::ClearSpares() {
    std::vector<Spare> gone;
    std::lock_guard<std::mutex> guard(SpareLock);
    gone.swap(Spares);
}

std::shared_ptr<TUndoHistory::Snapshot> TUndoHistory::CopyOf(const BitmapHandle& picture) {
    auto snapshot = std::make_shared<Snapshot>();
    Spare spare;
    if (TakeSpare(picture.DataSize(), spare)) {
        // Into a buffer whose pages are in memory already: a memcpy, no page faults.
        BitmapHandle& p = spare.Picture;
        p.Width = picture.Width;
        p.Height = picture.Height;
        p.BitsPerPixel = picture.BitsPerPixel;
        p.BytesPerLine = picture.BytesPerLine;
        ApplyHeader(p, picture);
        std::memcpy(p.Data(), picture.Data(), picture.DataSize());
        snapshot->Picture = std::move(p);
        snapshot->Capacity = spare.Capacity;
    } else if (AllocateSmallPages(snapshot->Picture, picture.Width, picture.Height,
                                  picture.BitsPerPixel)) {
        ApplyHeader(snapshot->Picture, picture);
        std::memcpy(snapshot->Picture.Data(), picture.Data(), picture.DataSize());
        snapshot->Capacity = picture.DataSize();
    } else {
        snapshot->Picture = picture;  // throws bad_alloc as any copy of a picture does
        snapshot->Capacity = picture.DataSize();
    }
    snapshot->Home = this;
    return snapshot;
}

std::shared_ptr<TUndoHistory::Snapshot> TUndoHistory::Adopt(BitmapHandle picture) {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->Capacity = picture.DataSize();
    snapshot->Picture = std::move(picture);
    snapshot->Home = this;
    return snapshot;
}

void TUndoHistory::NoteWarm(const BitmapHandle& picture) {
    {
        std::lock_guard<std::mutex> guard(Lock);
        WarmWidth = picture.Allocated() ? picture.Width : 0;
        WarmHeight = picture.Height;
        WarmBits = picture.BitsPerPixel;
    }
    Wake.notify_all();
}

// Lock held.
bool TUndoHistory::WantWarm() const {
    if (WarmWidth <= 0 || Stopping) return false;
    const size_t bytes = size_t(BytesPerLineFor(WarmWidth, WarmBits)) * size_t(WarmHeight);
    if (bytes < (size_t(1) << 20)) return false;
    const uint64_t used = MemoryInUseLocked();
    // Two: steps that come faster than a spare is made still find one each.
    std::lock_guard<std::mutex> guard(SpareLock);
    uint64_t spares = 0;
    int fitting = 0;
    for (const Spare& s : Spares) {
        spares += s.Capacity;
        fitting += s.Capacity >= bytes;
    }
    return fitting < 2 && used + spares + bytes <= MemoryBudget;
}

void TUndoHistory::Warm(std::unique_lock<std::mutex>& lock) {
    const int width = WarmWidth, height = WarmHeight, bits = WarmBits;
    lock.unlock();
    BitmapHandle buffer;
    const bool made = AllocateSmallPages(buffer, width, height, bits);
    if (made) {
        std::memset(buffer.Data(), 0, buffer.DataSize());  // every page touched here, not later
        const size_t capacity = buffer.DataSize();
        GiveSpare(std::move(buffer), capacity);
    }
    lock.lock();
    // No memory for it: not tried again before the next step.
    if (!made && WarmWidth == width && WarmHeight == height && WarmBits == bits) WarmWidth = 0;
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
    NoteWarm(doc.Work);
}

void TUndoHistory::Record(const UndoDocument& doc, const QString& name) {
    if (!doc.Work.Allocated()) return;
    {
        // Steps the worker has not packed yet fill the budget: wait for it to make room. The
        // room kept is the copy and two pictures more, the working one and the one a command
        // makes from it, which the process holds beside the history.
        std::unique_lock<std::mutex> lock(Lock);
        const uint64_t bytes = doc.Work.DataSize();
        Progress.wait(lock, [&] {
            return MemoryInUseLocked() + SpareBytes() + 3 * bytes <= MemoryBudget || WorkerIdle();
        });
    }
    TakeStep(doc, CopyOf(doc.Work), name);  // the one copy a step costs here
    NoteWarm(doc.Work);
}

void TUndoHistory::HintCrop(int left, int top) {
    std::lock_guard<std::mutex> guard(Lock);
    if (Steps.empty() || CurrentState != int(Steps.size())) return;
    Step& step = Steps.back();
    step.CropHinted = true;
    step.CropLeft = left;
    step.CropTop = top;
}

void TUndoHistory::RecordReplace(UndoDocument& doc, const QString& name) {
    if (!doc.Work.Allocated()) return;
    TakeStep(doc, Adopt(std::move(doc.Work)), name);
    doc.Work = BitmapHandle();
    RetireOriginal(doc.Original);
    doc.Original = BitmapHandle();
}

void TUndoHistory::TryFolderAgain() {
    std::lock_guard<std::mutex> guard(Lock);
    SpillBroken = false;
    if (Folder.isEmpty() && DefaultFolder) {
        // The cache folder could not be made before (a file in its place, no room): try again.
        Folder = CacheFolderPath();
        if (!Folder.isEmpty()) FolderLock.emplace(Folder, IsSpillFileName);
    }
}

void TUndoHistory::TakeStep(const UndoDocument& doc, std::shared_ptr<Snapshot> snapshot,
                            const QString& name) {
    TruncateAfterCurrent();
    Leave(EnsureState(doc), doc);
    TryFolderAgain();  // a folder that failed is tried again with every new step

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
    if (step.Before.Leans()) {
        // Rebuilt over the current picture: the state before becomes a whole picture of its own.
        BitmapHandle before;
        bool ok;
        if (step.Before.Shape == Form::Rows) {
            before = doc.Work;
            ok = Materialize(step.Before, before);
        } else {
            ok = Reframe(step.Before, doc.Work, before);
        }
        if (!ok) {
            DropBefore(CurrentState);  // the states before can no longer be rebuilt
            return;
        }
        step.Before.Raw = Adopt(std::move(before));
        step.Before.Packed.reset();
        step.Before.Shape = Form::Rows;
    }
    step.After = Side{};
}

void TUndoHistory::Clear() {
    {
        std::lock_guard<std::mutex> guard(Lock);
        Jobs.clear();
        Steps.clear();
        States.clear();
        Originals.clear();
        CleanStates.clear();
        CurrentState = 0;
        DroppedBefore = Dropped;
        SpillBroken = false;  // a new picture tries the folder again
        WarmWidth = 0;
    }
    ClearSpares();
    Progress.notify_all();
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
    if (side.Shape != Form::Rows) {
        BitmapHandle out;
        if (!Reframe(side, base, out)) return false;
        base = std::move(out);
        return true;
    }
    const size_t bpl = size_t(h.BytesPerLine);
    const size_t rows = size_t(side.Bottom - side.Top), bytes = size_t(side.Right - side.Left);
    if (side.Packed->RawSize != rows * bytes) return false;
    if (side.Whole()) {
        BitmapHandle out;
        if (out.Allocate(h.Width, h.Height, h.BitsPerPixel) != SUCCESS) return false;
        if (out.BytesPerLine != h.BytesPerLine || !side.Packed->Read(out.Data())) return false;
        ApplyHeader(out, h);
        base = std::move(out);
        return true;
    }
    // A rectangle: the other bytes are the base's, which has the same geometry.
    if (!base.Allocated() || !SameGeometry(base, h)) return false;
    PageBuffer band;
    if (!band.Allocate(rows * bytes) || !side.Packed->Read(band.Data())) return false;
    if (bytes == bpl) {
        if (rows > 0) std::memcpy(base.Row(side.Top), band.Data(), rows * bpl);
    } else {
        for (size_t y = 0; y < rows; ++y)
            std::memcpy(base.Row(side.Top + int(y)) + side.Left, band.Data() + y * bytes, bytes);
    }
    ApplyHeader(base, h);
    return true;
}

bool TUndoHistory::Reframe(const Side& side, const BitmapHandle& other, BitmapHandle& out) const {
    const BitmapHandle& h = *side.Header;
    if (!side.Packed || !other.Allocated() || other.BitsPerPixel != h.BitsPerPixel) return false;
    BitmapHandle result;
    if (result.Allocate(h.Width, h.Height, h.BitsPerPixel) != SUCCESS ||
        result.BytesPerLine != h.BytesPerLine)
        return false;
    const bool inner = side.Shape == Form::Inner;
    const BitmapHandle& outer = inner ? other : result;
    const BitmapHandle& small = inner ? result : other;
    size_t from = 0, bytes = 0;
    if (!ByteColumns(outer, side.Left, small.Width, from, bytes) || side.Left < 0 || side.Top < 0 ||
        small.Width + side.Left > outer.Width || small.Height + side.Top > outer.Height)
        return false;
    if (inner) {
        const size_t padding = size_t(result.BytesPerLine) - bytes;
        for (int y = 0; y < result.Height; ++y) {
            std::memcpy(result.Row(y), other.Row(side.Top + y) + from, bytes);
            std::memset(result.Row(y) + bytes, 0, padding);
        }
    } else {
        const size_t bpl = size_t(result.BytesPerLine);
        if (side.Packed->RawSize != AroundBytes(result, small.Width, small.Height)) return false;
        PageBuffer around;
        if (!around.Allocate(side.Packed->RawSize) || !side.Packed->Read(around.Data()))
            return false;
        size_t at = 0;
        WalkAround(result.Height, bpl, from, bytes, side.Top, small.Height,
                   [&](size_t offset, size_t n) {
                       std::memcpy(result.Data() + offset, around.Data() + at, n);
                       at += n;
                   });
        for (int y = 0; y < small.Height; ++y)
            std::memcpy(result.Row(side.Top + y) + from, other.Row(y), bytes);
    }
    ApplyHeader(result, h);
    out = std::move(result);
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
                from.Raw = Adopt(std::move(doc.Work));
                doc.Work = BitmapHandle();
            }
            bool ok;
            if (to.Leans() && to.Shape != Form::Rows) {
                ok = Reframe(to, from.Raw ? from.Raw->Picture : doc.Work, next);
            } else if (to.Leans()) {
                // Over the current rows; read into the working picture only when whole.
                if (from.Raw) next = from.Raw->Picture;
                else next = std::move(doc.Work);
                ok = Materialize(to, next);
                if (!ok && !from.Raw) doc.Work = std::move(next);  // untouched: the band failed first
            } else {
                ok = Materialize(to, next);
            }
            if (!ok) {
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
    NoteWarm(doc.Work);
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

int TUndoHistory::DroppedSinceClear() const {
    std::lock_guard<std::mutex> guard(Lock);
    return Dropped - DroppedBefore;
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
        if (s.Raw && seen.insert(s.Raw.get()).second) bytes += s.Raw->Capacity;
        if (s.Packed && seen.insert(s.Packed.get()).second) bytes += s.Packed->MemoryBytes();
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
    for (const Step& s : Steps)
        for (const Side* side : {&s.Before, &s.After})
            if (side->Raw && seen.insert(side->Raw.get()).second) usage.CopyBytes += side->Raw->Capacity;
    seen.clear();
    for (const Step& s : Steps) {
        bool spilled = false;
        for (const Side* side : {&s.Before, &s.After})
            if (side->Packed && !side->Packed->Path.empty()) {
                spilled = true;
                if (seen.insert(side->Packed.get()).second) usage.DiskBytes += side->Packed->FileSize;
            }
        usage.SpilledSteps += spilled;
    }
    usage.SpareBytes = SpareBytes();
    usage.DroppedSteps = Dropped;
    usage.FailedSpills = FailedSpills;
    return usage;
}

// Lock held.
bool TUndoHistory::WorkerIdle() const { return Jobs.empty() && !Busy && !WantSpill(); }

void TUndoHistory::Run() {
    Packer packer;
    packer.Between = [this] {
        std::unique_lock<std::mutex> lock(Lock);
        if (WantWarm()) Warm(lock);
    };
    std::unique_lock<std::mutex> lock(Lock);
    for (;;) {
        Wake.wait(lock, [this] { return Stopping || !Jobs.empty() || WantSpill() || WantWarm(); });
        if (Stopping) break;
        Busy = true;
        // A spare first: it takes a memset, and the next step's copy waits on no page fault.
        if (WantWarm()) Warm(lock);
        else if (!Jobs.empty()) {
            const uint64_t id = Jobs.front();
            Jobs.pop_front();
            PackStep(id, packer, lock);
        } else if (WantSpill()) {
            SpillOldest(lock);
        }
        Busy = false;
        Progress.notify_all();
    }
}

bool TUndoHistory::WantSpill() const {
    if (SpillBroken || Folder.isEmpty() || MemoryInUseLocked() + SpareBytes() <= MemoryBudget)
        return false;
    for (const Step& s : Steps)
        for (const Side* side : {&s.Before, &s.After})
            if (side->Packed && side->Packed->Spillable()) return true;
    return false;
}

void TUndoHistory::PackStep(uint64_t id, Packer& packer, std::unique_lock<std::mutex>& lock) {
    Step* step = FindStep(id);
    if (!step) return;
    step->Packing = false;
    if (step->Before.Live() || step->After.Live()) return;
    const Side before = step->Before, after = step->After;
    const bool hinted = step->CropHinted;
    const int cropLeft = step->CropLeft, cropTop = step->CropTop;
    lock.unlock();

    bool ok = true;
    Side newBefore = before, newAfter = after;
    auto full = [&](Side& side) {
        if (!side.Raw) return;
        std::shared_ptr<Blob> blob;
        {
            std::lock_guard<std::mutex> guard(Lock);
            blob = side.Raw->Full;
        }
        if (!blob) {
            const BitmapHandle& p = side.Raw->Picture;
            blob = packer.Compress(p.Data(), p.DataSize());
            if (!blob) {
                ok = false;
                return;
            }
            std::lock_guard<std::mutex> guard(Lock);
            if (!side.Raw->Full) side.Raw->Full = blob;
            blob = side.Raw->Full;
        }
        side.Packed = blob;
        side.Shape = Form::Rows;
        side.Top = 0;
        side.Bottom = side.Header->Height;
        side.Left = 0;
        side.Right = side.Header->BytesPerLine;
        side.Raw.reset();
    };
    // Bytes [left, right) of rows [top, bottom).
    auto bandOf = [&](Side& side, int top, int bottom, int left, int right) {
        const BitmapHandle& p = side.Raw->Picture;
        const size_t rows = size_t(bottom - top), bytes = size_t(right - left);
        std::shared_ptr<Blob> blob;
        if (bytes == size_t(p.BytesPerLine) || rows == 0) {
            blob = packer.Compress(rows > 0 ? p.Row(top) : nullptr, rows * bytes);
        } else {
            PageBuffer rect;
            if (rect.Allocate(rows * bytes)) {
                for (size_t y = 0; y < rows; ++y)
                    std::memcpy(rect.Data() + y * bytes, p.Row(top + int(y)) + left, bytes);
                blob = packer.Compress(rect.Data(), rect.Bytes());
            }
        }
        if (!blob) {
            ok = false;
            return;
        }
        side.Packed = blob;
        side.Shape = Form::Rows;
        side.Top = top;
        side.Bottom = bottom;
        side.Left = left;
        side.Right = right;
        side.Raw.reset();
    };
    // The cropped side: nothing stored.
    auto innerOf = [&](Side& side, int left, int top) {
        side.Packed = std::make_shared<Blob>();
        side.Shape = Form::Inner;
        side.Left = left;
        side.Top = top;
        side.Raw.reset();
    };
    // The side cropped from: the bands around the rectangle at left, top of width × height.
    auto outerOf = [&](Side& side, int left, int top, int width, int height) {
        const BitmapHandle& p = side.Raw->Picture;
        size_t from = 0, bytes = 0;
        PageBuffer around;
        if (!ByteColumns(p, left, width, from, bytes) ||
            !around.Allocate(AroundBytes(p, width, height))) {
            full(side);
            return;
        }
        size_t at = 0;
        WalkAround(p.Height, size_t(p.BytesPerLine), from, bytes, top, height,
                   [&](size_t offset, size_t n) {
                       std::memcpy(around.Data() + at, p.Data() + offset, n);
                       at += n;
                   });
        auto blob = packer.Compress(around.Data(), around.Bytes());
        if (!blob) {
            ok = false;
            return;
        }
        side.Packed = blob;
        side.Shape = Form::Outer;
        side.Left = left;
        side.Top = top;
        side.Raw.reset();
    };
    auto isBand = [](const Side& s) { return s.Packed && s.Shape == Form::Rows && !s.Whole(); };
    // Raw side beside a packed one: as little as the packed one allows.
    auto besidePacked = [&](Side& raw, const Side& packed) {
        if (isBand(packed)) bandOf(raw, packed.Top, packed.Bottom, packed.Left, packed.Right);
        else if (packed.Shape == Form::Inner)
            outerOf(raw, packed.Left, packed.Top, packed.Header->Width, packed.Header->Height);
        else if (packed.Shape == Form::Outer) innerOf(raw, packed.Left, packed.Top);
        else full(raw);
    };

    if (before.Raw && after.Raw) {
        const BitmapHandle& a = before.Raw->Picture;
        const BitmapHandle& b = after.Raw->Picture;
        int top = 0, bottom = 0, left = 0, right = 0;
        bool band = SameGeometry(a, b);
        if (band) {
            // The rows that differ, then the bytes within them (red-eye, a line of text).
            const int bpl = a.BytesPerLine;
            while (top < a.Height && std::memcmp(a.Row(top), b.Row(top), size_t(bpl)) == 0) ++top;
            bottom = a.Height;
            while (bottom > top &&
                   std::memcmp(a.Row(bottom - 1), b.Row(bottom - 1), size_t(bpl)) == 0)
                --bottom;
            left = bpl;
            right = 0;
            for (int y = top; y < bottom; ++y) {
                const uint8_t* ra = a.Row(y);
                const uint8_t* rb = b.Row(y);
                int l = 0;
                while (l < left && ra[l] == rb[l]) ++l;
                left = l;
                int r = bpl;
                while (r > right && ra[r - 1] == rb[r - 1]) --r;
                right = r;
            }
            if (right <= left) left = right = 0;  // nothing changed
            // A change over most of the picture is kept whole, shared with the next step.
            band = int64_t(bottom - top) * (right - left) * 2 < int64_t(a.Height) * bpl;
        }
        if (band) {
            bandOf(newBefore, top, bottom, left, right);
            if (ok) bandOf(newAfter, top, bottom, left, right);
        } else if (hinted && IsCropOf(b, a, cropLeft, cropTop)) {
            outerOf(newBefore, cropLeft, cropTop, b.Width, b.Height);
            if (ok) innerOf(newAfter, cropLeft, cropTop);
        } else {
            full(newBefore);
            if (ok) full(newAfter);
        }
    } else if (before.Raw) {
        besidePacked(newBefore, after);
    } else if (after.Raw) {
        besidePacked(newAfter, before);
    }

    lock.lock();
    step = FindStep(id);
    // Taken only when the step still holds what was packed (a walk or a new step may have
    // changed it meanwhile); memory that ran out leaves the step as it was.
    if (!ok || !step || step->Before.Raw != before.Raw || step->After.Raw != after.Raw ||
        step->Before.Packed != before.Packed || step->After.Packed != after.Packed)
        return;
    step->Before = newBefore;
    step->After = newAfter;
}

void TUndoHistory::SpillOldest(std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<Blob> blob;
    for (const Step& s : Steps) {
        for (const Side* side : {&s.Before, &s.After})
            if (side->Packed && side->Packed->Spillable()) {
                blob = side->Packed;
                break;
            }
        if (blob) break;
    }
    if (!blob) return;
    const std::string path = (Folder + QString("undo-%1-%2.z").arg(::getpid()).arg(++SpillSerial))
                                 .toStdString();
    lock.unlock();
    // Only this thread changes the pieces; the window's thread may read them meanwhile.
    bool ok = false;
    uint64_t written = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ok = true;
        for (size_t i = 0; ok && i < blob->Pieces.size(); ++i) {
            const uint8_t* data = blob->Pieces[i].Data();
            const size_t size = blob->Sizes[i];
            size_t done = 0;
            while (done < size) {
                const ssize_t n = ::write(fd, data + done, size - done);
                if (n <= 0) break;
                done += size_t(n);
            }
            ok = done == size;
            written += done;
        }
        ok = ::close(fd) == 0 && ok;
        if (!ok) ::unlink(path.c_str());
    }
    lock.lock();
    std::function<void()> changed;
    if (ok) {
        blob->Path = path;
        blob->FileSize = written;
        blob->Pieces.clear();
        uint64_t disk = 0;
        std::set<const void*> seen;
        for (const Step& s : Steps)
            for (const Side* side : {&s.Before, &s.After})
                if (side->Packed && !side->Packed->Path.empty() &&
                    seen.insert(side->Packed.get()).second)
                    disk += side->Packed->FileSize;
        if (disk > DiskBudget) changed = Changed;
    } else {
        // A folder that cannot take the file (read-only, full): the step stays in memory, and
        // the oldest steps go while memory passes the budget, until a new step tries again.
        SpillBroken = true;
        ++FailedSpills;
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
        Progress.wait(lock, [this] { return WorkerIdle() && !WantWarm(); });
    }
    Trim();
}
