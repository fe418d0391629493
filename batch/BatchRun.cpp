/*
 * Carries out the folder batch: collecting picture files, preparing each picture in memory, and
 * committing outputs. For resize and convert, RunBatch starts worker threads that take indices in
 * order from a shared counter and run PrepareResize or PrepareConvert, which decode, scale or
 * re-encode a picture and park the result in that index's slot. The calling thread takes the slots
 * in list order, writes each output with WriteOutput and reports through the hooks. One mutex and
 * condition variable guard the counter, the commit count, the stop flag and the slots, and workers
 * never run more than a fixed window ahead of the commits. Rename runs wholly on the calling
 * thread.
 */
#include "BatchRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"
#include "StatusTextKo.h"

namespace kivo::batch {
namespace {

std::string Upper(std::string s) {
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string FileNameOf(const std::string& path) {
    // Everything after the last '/', or the whole path when there is none: "a/b.jpg" gives
    // "b.jpg".
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    // The trailing '/' is kept so a name can be appended directly; a bare name gives an empty
    // folder, which makes any path built from it relative.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The extension with its dot, as written ("" when the name has none).
std::string ExtensionOf(const std::string& path) {
    // Only the file name is searched, so a dot in a folder name ("x.d/file") is not taken for an
    // extension.
    const std::string name = FileNameOf(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithSlash(const std::string& folder) {
    // An empty folder stays empty rather than becoming "/".
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Walks depth-first, adding entries in readdir's order, and enters each sub-folder the moment it
// is listed; folder must end in '/'. A folder that cannot be opened contributes nothing.
void Collect(const std::string& folder, bool subFolders, std::vector<std::string>& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + name;
        struct stat st {};
        // lstat looks at a link itself, and an entry that vanishes between readdir and lstat is
        // skipped.
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // Links to folders are not followed, so a link back up cannot make the walk endless.
            if (subFolders) Collect(path + "/", true, out);
            continue;
        }
        // A link is resolved with stat: dangling links and links to folders are dropped, while a
        // link to a file is kept under the link's own path.
        if (S_ISLNK(st.st_mode) && (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)))
            continue;
        if (IsBatchPictureFile(name)) out.push_back(path);
    }
    ::closedir(dir);
}

bool Exists(const std::string& path) {
    struct stat st {};
    // Because lstat is used, a dangling link counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

// Writes the bytes beside the target and renames them onto it when complete. With replace
// false an existing target is kept (EEXIST).
int WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes, bool replace) {
    // The temporary file sits in the target's own folder, so the final rename stays on one file
    // system; the leading dot hides it from listings.
    std::string tmpl = FolderOf(path) + ".kivo-batch-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    // mkstemp rewrites the XXXXXX in place, which is why the name is a writable, NUL-terminated
    // copy.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    // The umask can only be read by setting it, so it is set to 0 and then restored. mkstemp
    // creates the file as 0600, and the fchmod gives it the permissions an ordinary create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    size_t done = 0;
    int error = 0;
    // Short writes are continued and EINTR is retried; a zero return counts as EIO so the loop
    // cannot spin.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += size_t(n);
    }
    // close can report a delayed write failure, but it is recorded only when nothing failed
    // earlier.
    if (::close(fd) != 0 && !error) error = errno;
    if (!error) {
        // With replace true, rename overwrites the target; otherwise RENAME_NOREPLACE makes the
        // call fail with EEXIST when the target exists.
        const int r =
            replace ? ::rename(name.data(), path.c_str())
                    : ::renameat2(AT_FDCWD, name.data(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        if (r != 0) error = errno;
    }
    // On any failure the temporary file is removed and the target is left as it was.
    if (error) ::unlink(name.data());
    return error;
}

// A rename that never replaces a file (rename(2) would, silently).
int RenameNoReplace(const std::string& from, const std::string& to) {
    // renameat2 gives EINVAL when the file system does not support the flag and ENOSYS when the
    // kernel lacks the call; only those two fall through to the link path.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without RENAME_NOREPLACE: a hard link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

std::string ReadReason(int status) {
    return std::string("사진을 읽을 수 없습니다 (") + StatusTextKo(status) + ")";
}

std::string WriteReason(int error) {
    // EEXIST gets its own sentence; any other errno is shown as strerror's text.
    if (error == EEXIST) return "같은 이름의 파일이 이미 있습니다";
    return std::string("파일을 쓸 수 없습니다 (") + std::strerror(error) + ")";
}

const char* MissingReason = "파일이 없습니다";

// What a worker hands to the committing thread.
struct Prepared {
    bool Failed = false;
    bool Skip = false;  // resize: the output exists already
    std::string Reason;
    std::string Output;
    std::vector<uint8_t> Bytes;
    int Width = 0, Height = 0;
    BitmapHandle Preview;
};

void MakePreview(const BitmapHandle& picture, const BatchSettings& s, BitmapHandle& preview) {
    // A non-positive box size or an unallocated picture leaves the preview empty.
    if (s.PreviewWidth <= 0 || s.PreviewHeight <= 0 || !picture.Allocated()) return;
    int w = picture.Width, h = picture.Height;
    if (w > s.PreviewWidth || h > s.PreviewHeight) {
        // The picture is only ever shrunk, keeping its aspect: 364×200 into 182×166 gives scale
        // min(0.5, 0.83) = 0.5, so 182×100.
        const double scale = std::min(double(s.PreviewWidth) / w, double(s.PreviewHeight) / h);
        w = std::max(1, int(w * scale));
        h = std::max(1, int(h * scale));
    }
    L_CopyBitmap(&preview, &picture);
    if (w != picture.Width || h != picture.Height) L_SizeBitmap(&preview, w, h, SIZE_RESAMPLE);
}

Prepared PrepareResize(const std::string& path, const BatchSettings& s) {
    Prepared p;
    // The output keeps the source's file name, so same-named pictures from different sub-folders
    // map to one output.
    p.Output = s.OutputFolder + FileNameOf(path);
    if (!Exists(path)) {
        p.Failed = true;
        p.Reason = MissingReason;
        return p;
    }
    // An existing output is a skip, not a failure, and it is found before any decoding.
    if (Exists(p.Output)) {
        p.Skip = true;
        return p;
    }
    // Percent mode sizes each dimension through PercentStepSize; otherwise every picture gets
    // Width×Height regardless of its aspect.
    auto target = [&s](int w, int h) {
        return s.PercentMode ? std::pair{PercentStepSize(w, s.PercentIndex),
                                         PercentStepSize(h, s.PercentIndex)}
                             : std::pair{s.Width, s.Height};
    };
    BitmapHandle picture;
    FileInfo info;
    // A JPEG being made smaller is decoded at the smallest DCT scale that is still at least
    // twice the new size, so the resampling filter keeps the detail it works from.
    int status = L_LoadBitmapScaled(
        path, &picture,
        [&target](int w, int h, int* minW, int* minH) {
            // Asks for a decode of at least twice the target, capped at the full size. For
            // 4000×3000 at index 12 the target is 800×600, so the minimum is 1600×1200; at index 5
            // the target is 3600×2700, so the decode is full size.
            auto [tw, th] = target(w, h);
            *minW = std::min(w, 2 * std::max(tw, 1));
            *minH = std::min(h, 2 * std::max(th, 1));
        },
        0, &info);
    if (status != SUCCESS) {
        p.Failed = true;
        p.Reason = ReadReason(status);
        return p;
    }
    MakePreview(picture, s, p.Preview);
    // The size rule works on the picture's own size, not on the reduced decode.
    auto [w, h] = target(info.Width, info.Height);
    p.Width = w;
    p.Height = h;
    // Resampling is skipped when the decode already has the target size.
    if (w != picture.Width || h != picture.Height)
        status = L_SizeBitmap(&picture, w, h, s.ResampleFlags);
    if (status == SUCCESS)
        status =
            L_SaveBitmapMemory(&p.Bytes, &picture, ResizeFormatFor(path), picture.BitsPerPixel, 2);
    if (status != SUCCESS) {
        p.Failed = true;
        p.Reason = std::string("사진을 바꿀 수 없습니다 (") + StatusTextKo(status) + ")";
    }
    return p;
}

Prepared PrepareConvert(const std::string& path, const BatchSettings& s,
                        const std::set<std::string>& inputs) {
    Prepared p;
    // The output swaps in the target's extension, so "a.jpg" and "a.bmp" both map to "a.JPG", and
    // at commit the later one replaces the earlier.
    p.Output = ConvertOutputPath(s.OutputFolder, path, s.Target);
    if (!Exists(path)) {
        p.Failed = true;
        p.Reason = MissingReason;
        return p;
    }
    // A picture of an earlier run's output folder, listed again, would be written over a
    // picture of this run (itself, or another one) before that one was read.
    if (inputs.count(p.Output)) {
        p.Failed = true;
        p.Reason = "원본 사진을 덮어쓰게 되어 건너뜁니다";
        return p;
    }
    BitmapHandle picture;
    int status = L_LoadBitmap(path, &picture);
    if (status != SUCCESS) {
        p.Failed = true;
        p.Reason = ReadReason(status);
        return p;
    }
    p.Width = picture.Width;
    p.Height = picture.Height;
    const ConvertFormat format = ConvertFormatOf(s.Target);
    status = L_SaveBitmapMemory(&p.Bytes, &picture, format.Format,
                                ConvertDepth(s.Target, picture.BitsPerPixel), s.Quality);
    if (status != SUCCESS) {
        p.Failed = true;
        p.Reason = std::string("사진을 바꿀 수 없습니다 (") + StatusTextKo(status) + ")";
    }
    // A preview is made whenever the picture was read, even if encoding failed.
    MakePreview(picture, s, p.Preview);
    return p;
}

BatchResult RunRename(const std::vector<std::string>& files, const BatchSettings& s,
                      const BatchHooks& hooks) {
    BatchResult result;
    // Numbers follow the list index, so a failed rename still uses up its number and later names
    // do not shift.
    for (size_t i = 0; i < files.size(); ++i) {
        // Cancel is checked before each file, so the file in hand always finishes.
        if (hooks.Cancel && hooks.Cancel->load()) {
            result.Cancelled = true;
            break;
        }
        if (hooks.Pump) hooks.Pump();
        BatchItem item;
        item.Index = int(i);
        item.Path = files[i];
        const std::string target = RenameTarget(files[i], s.BaseName, s.Separator, int64_t(i));
        // A source that is gone by its turn is reported as ENOENT without any rename attempt.
        int error = Exists(files[i]) ? RenameNoReplace(files[i], target) : ENOENT;
        if (error == 0) {
            item.Output = target;
            ++result.Written;
        } else {
            item.Failed = true;
            item.Reason = error == ENOENT ? MissingReason : WriteReason(error);
            result.Failures.push_back({files[i], item.Reason});
        }
        ++result.Handled;
        if (hooks.ItemDone) hooks.ItemDone(item);
    }
    return result;
}

}  // namespace

BatchResult RunBatch(const std::vector<std::string>& files, const BatchSettings& settings,
                     const BatchHooks& hooks) {
    if (settings.Operation == BatchOperation::Rename) return RunRename(files, settings, hooks);

    const bool resize = settings.Operation == BatchOperation::Resize;
    // The set feeds PrepareConvert's check against writing onto a listed picture.
    const std::set<std::string> inputs(files.begin(), files.end());
    const int count = int(files.size());
    // Thread count is clamped between 1 and the number of files: Threads 2 with one file gives 1,
    // and an empty list still gives 1.
    const int threads = std::clamp(settings.Threads, 1, std::max(1, count));
    // Workers run at most this far ahead of the commits, so few decoded pictures wait at once.
    const int ahead = threads + 1;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<Prepared>> slots(static_cast<size_t>(count));
    int next = 0, committed = 0;
    bool stop = false;

    auto work = [&] {
        for (;;) {
            int index;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock,
                             [&] { return stop || next >= count || next < committed + ahead; });
                if (stop || next >= count) return;
                index = next++;
            }
            // An index taken after a cancel leaves its slot empty; the commit loop sees the cancel
            // and stops instead of waiting for it.
            if (hooks.Cancel && hooks.Cancel->load()) return;
            Prepared prepared;
            try {
                prepared = resize ? PrepareResize(files[size_t(index)], settings)
                                  : PrepareConvert(files[size_t(index)], settings, inputs);
            } catch (const std::bad_alloc&) {
                prepared.Failed = true;
                prepared.Reason = ReadReason(ERROR_NO_MEMORY);
            }
            std::lock_guard lock(mutex);
            slots[size_t(index)] = std::move(prepared);
            // notify_all wakes the commit thread waiting on this slot as well as any idle workers.
            changed.notify_all();
        }
    };
    // Each jthread joins on destruction, which happens at workers.clear() once stop is set.
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);

    BatchResult result;
    for (int i = 0; i < count; ++i) {
        std::optional<Prepared> prepared;
        for (;;) {
            if (hooks.Cancel && hooks.Cancel->load()) break;
            std::unique_lock lock(mutex);
            // The wait runs in 15 ms slices so Cancel is noticed and Pump runs; the lock is
            // released before Pump so workers can deliver.
            if (changed.wait_for(lock, std::chrono::milliseconds(15),
                                 [&] { return slots[size_t(i)].has_value(); })) {
                prepared = std::move(slots[size_t(i)]);
                // A moved-from optional still has a value, so the slot is reset to free it.
                slots[size_t(i)].reset();
                break;
            }
            lock.unlock();
            if (hooks.Pump) hooks.Pump();
        }
        // No prepared value means the wait loop ended on cancel.
        if (!prepared) {
            result.Cancelled = true;
            break;
        }
        BatchItem item;
        item.Index = i;
        item.Path = files[size_t(i)];
        item.Width = prepared->Width;
        item.Height = prepared->Height;
        item.Preview = std::move(prepared->Preview);
        if (prepared->Failed) {
            item.Failed = true;
            item.Reason = prepared->Reason;
        } else if (!prepared->Skip) {
            // Resize keeps what an earlier picture of the run (or an earlier run) wrote there;
            // convert replaces it.
            const int error = WriteOutput(prepared->Output, prepared->Bytes, !resize);
            if (error == 0) {
                item.Output = prepared->Output;
                ++result.Written;
            } else if (!(resize && error == EEXIST)) {
                item.Failed = true;
                item.Reason = WriteReason(error);
            }
        }
        if (item.Failed) result.Failures.push_back({item.Path, item.Reason});
        ++result.Handled;
        {
            std::lock_guard lock(mutex);
            // Advancing committed widens the workers' window, and the notify lets a blocked worker
            // take its next index.
            committed = i + 1;
            changed.notify_all();
        }
        if (hooks.ItemDone) hooks.ItemDone(item);
        if (hooks.Pump) hooks.Pump();
    }
    {
        std::lock_guard lock(mutex);
        // The stop is set after every exit from the loop, cancel included, so waiting workers
        // return; a worker mid-picture finishes it before the join.
        stop = true;
        changed.notify_all();
    }
    workers.clear();
    return result;
}

bool IsBatchPictureFile(const std::string& name) {
    static const char* const extensions[] = {".BMP", ".JPG", ".PCX", ".TIF"};
    // Only these four extensions match, in any letter case: "X.Jpg" matches, ".jpeg" does not.
    const std::string ext = Upper(ExtensionOf(name));
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&ext](const char* e) { return ext == e; });
}

std::vector<std::string> CollectFolderFiles(const std::string& folder, bool subFolders) {
    std::vector<std::string> out;
    if (folder.empty()) return out;
    Collect(WithSlash(folder), subFolders, out);
    return out;
}

std::string OutputFolderFor(const std::string& folder, const char* name) {
    // "/pics" and "/pics/" both give "/pics/" + name + "/".
    return WithSlash(folder) + name + "/";
}

int PercentStepSize(int dimension, int index) {
    static const int steps[PercentChoiceCount] = {5, 4, 3, 2, 1, -1, -2, -3, -4, -5, -6, -7, -8};
    if (index < 0 || index >= PercentChoiceCount) return dimension;
    // The tenth comes from integer division: for 1234, index 0 (+5) gives 1234 + 615 = 1849, and
    // index 12 (−8) gives 1234 − 984 = 250. Any dimension under 10 stays unchanged.
    const int tenth = std::abs(dimension / 10);
    return dimension + steps[index] * tenth;
}

int ResizeFormatFor(const std::string& path) {
    const std::string ext = Upper(ExtensionOf(path));
    if (ext == ".BMP") return FILE_BMP;
    if (ext == ".JPG") return FILE_JPEG;
    if (ext == ".TIF") return FILE_TIF;
    if (ext == ".PCX") return FILE_PCX;
    // Extensions outside the four give 0.
    return 0;
}

ConvertFormat ConvertFormatOf(ConvertTarget target) {
    switch (target) {
        case ConvertTarget::JPG:
            return {FILE_JPEG, ".JPG"};
        case ConvertTarget::BMP:
            return {FILE_BMP, ".BMP"};
        case ConvertTarget::PCX:
            return {FILE_PCX, ".PCX"};
        case ConvertTarget::TIF:
            return {FILE_TIF, ".TIF"};
        case ConvertTarget::GIF:
            return {FILE_GIF, ".GIF"};
        case ConvertTarget::WEBP:
            return {FILE_WEBP, ".WEBP"};
    }
    // A value outside the enum falls back to JPEG.
    return {FILE_JPEG, ".JPG"};
}

int ConvertDepth(ConvertTarget target, int bitsPerPixel) {
    // Paletted or grey pictures go to JPG at 24 bits, GIF always gets 8, and other targets keep
    // the source depth.
    if (target == ConvertTarget::JPG && bitsPerPixel <= 8) return 24;
    if (target == ConvertTarget::GIF) return 8;
    // WebP holds 24-bit colour, or 32 with alpha.
    if (target == ConvertTarget::WEBP) return bitsPerPixel == 32 ? 32 : 24;
    return bitsPerPixel;
}

std::string ConvertOutputPath(const std::string& outputFolder, const std::string& path,
                              ConvertTarget target) {
    std::string name = FileNameOf(path);
    const size_t dot = name.find_last_of('.');
    // Only the last extension is stripped: "a.tar.bmp" becomes "a.tar" plus the target's
    // extension.
    if (dot != std::string::npos) name.resize(dot);
    return outputFolder + name + ConvertFormatOf(target).Extension;
}

std::string RenameTarget(const std::string& path, const std::string& baseName, bool separator,
                         int64_t n) {
    char number[32];
    // Precision 7 zero-pads to at least seven digits: n = 42 with base "trip" and separator turns
    // "/p/x.jpg" into "/p/trip_0000042.jpg", keeping the old extension's case.
    std::snprintf(number, sizeof number, "%.07lld", static_cast<long long>(n));
    return FolderOf(path) + baseName + (separator ? "_" : "") + number + ExtensionOf(path);
}

}  // namespace kivo::batch
