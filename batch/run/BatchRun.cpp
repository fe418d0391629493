/*
 * Plans, prepares and commits the folder batch: Collect walks a folder into a naturally sorted
 * list, PlanOutputNames fixes every output name from the whole list, and RunBatch either renames
 * on the calling thread (RunRename) or hands pictures to worker threads. The workers decode, scale
 * or re-encode each picture into memory (PrepareResize, PrepareConvert) and put it in a slot per
 * selected picture. The calling thread takes the slots in list order and writes each through
 * CommitOutput, which checks the file identities that FactsOf gathers up front, so no picture of
 * the list and no earlier output of the same run is written over. PrepareOutputFolder must succeed
 * before any of this starts. The small helpers below turn dialog choices into sizes, formats,
 * depths and names.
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
#include "kivo/imaging/FileNames.h"
#include "kivo/imaging/Geometry.h"

namespace kivo::batch {
namespace {

// The part after the last '/', or the whole path when it has none: "a/b/c.jpg" gives "c.jpg".
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Everything up to and including the last '/', so FolderOf and FileNameOf joined give the path
// back; a bare name gives "".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The extension with its dot, as written ("" when the name has none).
std::string ExtensionOf(const std::string& path) {
    const std::string name = FileNameOf(path);
    // Searching the name alone keeps a dot in a folder ("v1.2/a") from counting; a name whose only
    // dot comes first ("x/.cfg") gives ".cfg".
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithSlash(const std::string& folder) {
    // An empty folder stays empty rather than becoming "/", which would name the root.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Appends the pictures of folder (which must end in '/') to out, then recurses into its
// sub-folders; an entry that cannot be stat'ed, gone between readdir and lstat say, is skipped.
void Collect(const std::string& folder, bool subFolders, std::vector<std::string>& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> pictures, folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + name;
        struct stat st {};
        // lstat, not stat, so a link is seen here as a link and not as what it names.
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // Links to folders are not followed, so a link back up cannot make the walk endless.
            if (subFolders) folders.push_back(name);
            continue;
        }
        // A link is kept only when what it names exists and is not a folder; a dangling link or a
        // link to a folder is dropped.
        if (S_ISLNK(st.st_mode) && (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)))
            continue;
        if (IsBatchPictureFile(name)) pictures.push_back(name);
    }
    ::closedir(dir);
    // Sorting after the whole read makes the order independent of readdir's; a folder's pictures
    // come before anything in its sub-folders.
    std::sort(pictures.begin(), pictures.end(), NaturalNameLess);
    std::sort(folders.begin(), folders.end(), NaturalNameLess);
    for (const std::string& name : pictures) out.push_back(folder + name);
    // Deeper levels are always entered: subFolders only governs the first level, and the recursion
    // passes true.
    for (const std::string& name : folders) Collect(folder + name + "/", true, out);
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat, so a dangling link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

// A file's identity on the file system: two paths with the same one are the same file.
using FileId = std::pair<dev_t, ino_t>;

// With followLinks false this is the identity of a link itself; nullopt when the path cannot be
// stat'ed, including a dangling link when links are followed.
std::optional<FileId> IdentityOf(const std::string& path, bool followLinks = true) {
    struct stat st {};
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// Writes the bytes through the shared ReplacingFile: 0, or the errno with the library's status
// (ERROR_FILE_READONLY, ...) in `status`.
int WriteThrough(const std::string& path, const std::vector<uint8_t>& bytes, unsigned flags,
                 int& status) {
    // Commit is called only when the whole write succeeded; status and error are read either way,
    // so a failed write still reports why.
    ReplacingFile file(path, flags);
    if (file.Write(bytes.data(), bytes.size())) file.Commit();
    status = file.Status();
    return file.Error();
}

// What a worker hands to the committing thread.
struct Prepared {
    bool Failed = false;
    bool Skip = false;  // resize: the output exists already
    // Set only together with Failed.
    BatchReason Reason;
    std::string Output;
    std::vector<uint8_t> Bytes;
    // The new size for resize, the decoded size for convert.
    int Width = 0, Height = 0;
    // Filled only when the picture was decoded and the preview box is not empty.
    BitmapHandle Preview;
};

// The depth a picture of bpp bits is saved at in a format: its own when the writer takes it,
// else the smallest the writer takes above it, else the largest the writer takes.
int SaveDepth(int format, int bpp) {
    // Example: a writer taking 1, 8 and 24 bits saves a 4-bit picture at 8, a 24-bit one at 24 and
    // a 32-bit one at 24; an empty list keeps bpp.
    std::vector<int> depths = L_FormatSaveDepths(format);
    std::sort(depths.begin(), depths.end());
    if (depths.empty()) return bpp;
    for (int d : depths)
        if (d >= bpp) return d;
    return depths.back();
}

void MakePreview(const BitmapHandle& picture, const BatchSettings& s, BitmapHandle& preview) {
    // No preview when either side of the box is zero or negative or nothing was decoded; preview
    // is then left untouched.
    if (s.PreviewWidth <= 0 || s.PreviewHeight <= 0 || !picture.Allocated()) return;
    int w = picture.Width, h = picture.Height;
    if (w > s.PreviewWidth || h > s.PreviewHeight) {
        // The smaller ratio keeps the aspect: 1000 x 500 into 182 x 166 scales by 0.182 to 182 x
        // 91; pictures already inside the box keep their size.
        const double scale = std::min(double(s.PreviewWidth) / w, double(s.PreviewHeight) / h);
        // Truncation can reach 0 for a very thin picture, so each side is kept at 1 or more.
        w = std::max(1, int(w * scale));
        h = std::max(1, int(h * scale));
    }
    L_CopyBitmap(&preview, &picture);
    // The copy is resampled only when the size changed, so a small picture's preview is an exact
    // copy.
    if (w != picture.Width || h != picture.Height) L_SizeBitmap(&preview, w, h, SIZE_RESAMPLE);
}

// What the run knows before it starts: the identities of its pictures (and of the links among
// them), each picture's output name, and for resize which of those were taken before the run.
struct RunFacts {
    // Identities of every listed file, selected or not, both followed and as the link itself.
    std::set<FileId> Inputs;
    // Indexed like the whole list, from PlanOutputNames.
    std::vector<std::string> Outputs;
    // Sized to the list only for resize and set only at selected indices; 0 elsewhere.
    std::vector<char> OutputExisted;
};

Prepared PrepareResize(const std::string& path, const BatchSettings& s, const std::string& output,
                       bool outputExisted) {
    Prepared p;
    p.Output = output;
    // Checked first so a picture gone by its turn is reported Missing rather than as a read
    // failure.
    if (!Exists(path)) {
        p.Failed = true;
        p.Reason = ReasonOf(BatchReasonKind::Missing);
        return p;
    }
    // The existence was taken in FactsOf before any worker started, so an output this run writes
    // later never turns a picture into a skip.
    if (outputExisted) {
        p.Skip = true;
        return p;
    }
    // Percent mode scales each side on its own by PercentStepSize; size-entry mode gives every
    // picture s.Width x s.Height.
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
            // Example: a 4000 x 3000 picture going to 500 x 400 asks for a decode of at least 1000
            // x 800; min with the full size keeps enlargements at full size, and max(…, 1) keeps a
            // zero target from asking for 0.
            auto [tw, th] = target(w, h);
            *minW = std::min(w, 2 * std::max(tw, 1));
            *minH = std::min(h, 2 * std::max(th, 1));
        },
        0, &info);
    if (status != SUCCESS) {
        p.Failed = true;
        p.Reason = ReasonOf(BatchReasonKind::Read, status);
        return p;
    }
    MakePreview(picture, s, p.Preview);
    // The size rule works on the picture's own size, not on the reduced decode.
    auto [w, h] = target(info.Width, info.Height);
    p.Width = w;
    p.Height = h;
    // Resampling is skipped when the decode already has the target size; status then still holds
    // the load's SUCCESS for the next test.
    if (w != picture.Width || h != picture.Height)
        status = L_SizeBitmap(&picture, w, h, s.ResampleFlags);
    // Encoded to memory only, in the format of the input's extension at a depth its writer takes;
    // nothing reaches the disk until the calling thread commits.
    if (status == SUCCESS)
        status = L_SaveBitmapMemory(&p.Bytes, &picture, ResizeFormatFor(path),
                                    SaveDepth(ResizeFormatFor(path), picture.BitsPerPixel), 2);
    // A scaling failure skips the encode, and both kinds of failure are reported here as Convert.
    if (status != SUCCESS) {
        p.Failed = true;
        p.Reason = ReasonOf(BatchReasonKind::Convert, status);
    }
    return p;
}

Prepared PrepareConvert(const std::string& path, const BatchSettings& s, const std::string& output,
                        const RunFacts& facts) {
    Prepared p;
    p.Output = output;
    if (!Exists(path)) {
        p.Failed = true;
        p.Reason = ReasonOf(BatchReasonKind::Missing);
        return p;
    }
    // A picture of an earlier run's output folder, listed again, would be written over a
    // picture of this run (itself, or another one) before that one was read.
    const std::optional<FileId> existing = IdentityOf(p.Output);
    // Refused before decoding; CommitOutput checks again at write time because the name can change
    // hands meanwhile.
    if (existing && facts.Inputs.count(*existing)) {
        p.Failed = true;
        p.Reason = ReasonOf(BatchReasonKind::OverwritesOriginal);
        return p;
    }
    BitmapHandle picture;
    int status = L_LoadBitmap(path, &picture);
    if (status != SUCCESS) {
        p.Failed = true;
        p.Reason = ReasonOf(BatchReasonKind::Read, status);
        return p;
    }
    // Convert keeps the picture's size, so these are the decoded width and height.
    p.Width = picture.Width;
    p.Height = picture.Height;
    const ConvertFormat format = ConvertFormatOf(s.Target);
    // ConvertDepth picks the saved depth, and the user's quality factor is passed through
    // unchanged.
    status = L_SaveBitmapMemory(&p.Bytes, &picture, format.Format,
                                ConvertDepth(s.Target, picture.BitsPerPixel), s.Quality);
    if (status != SUCCESS) {
        p.Failed = true;
        p.Reason = ReasonOf(BatchReasonKind::Convert, status);
    }
    // Made even when the encode failed, so a failed picture can still be shown.
    MakePreview(picture, s, p.Preview);
    return p;
}

// The pictures a run handles, by their place in the list.
std::vector<size_t> SelectedIndices(size_t count, const BatchSettings& s) {
    std::vector<size_t> out;
    for (size_t i = 0; i < count; ++i)
        if (s.Selected.empty() || (i < s.Selected.size() && s.Selected[i])) out.push_back(i);
    return out;
}

BatchResult RunRename(const std::vector<std::string>& files, const BatchSettings& s,
                      const BatchHooks& hooks) {
    BatchResult result;
    // A base name with a "/" would move the pictures to another folder: nothing moves.
    result.Refused = RenameBaseNameProblem(s.BaseName);
    if (result.Refused) return result;
    // Rename runs on the calling thread, one picture at a time, checking Cancel and calling Pump
    // before each.
    for (const size_t i : SelectedIndices(files.size(), s)) {
        if (hooks.Cancel && hooks.Cancel->load()) {
            result.Cancelled = true;
            break;
        }
        if (hooks.Pump) hooks.Pump();
        BatchItem item;
        item.Index = int(i);
        item.Path = files[i];
        // The number comes from the picture's place in the whole list, not among the selected
        // ones, so a part run numbers as a full run does: FirstNumber 1 and index 4 give 5.
        const std::string target = RenameTarget(files[i], s.BaseName, s.Separator,
                                                s.FirstNumber + int64_t(i));
        // MoveNoReplace answers EEXIST instead of replacing an existing target; a missing source
        // gets ENOENT without a call.
        const int error = Exists(files[i]) ? MoveNoReplace(files[i], target) : ENOENT;
        if (error == 0) {
            item.Output = target;
            ++result.Written;
        } else {
            item.Failed = true;
            // The reason is chosen in this order: gone (checked again, since the move may have
            // failed because the file went), name taken, then any other errno.
            item.Reason = !Exists(files[i]) ? ReasonOf(BatchReasonKind::Missing)
                          : error == EEXIST ? ReasonOf(BatchReasonKind::NameTaken)
                                            : ReasonOf(BatchReasonKind::Rename, 0, error);
            result.Failures.push_back({files[i], item.Reason});
        }
        ++result.Handled;
        if (hooks.ItemDone) hooks.ItemDone(item);
    }
    return result;
}

// Makes the output folder when it is missing and checks it is not the folder of a picture of the
// list: the reason the run cannot start, or none.
BatchReason PrepareOutputFolder(const std::string& folder, const std::vector<std::string>& files) {
    std::string plain = folder;
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    if (plain.empty()) return ReasonOf(BatchReasonKind::NoOutputFolder);
    struct stat st {};
    if (::stat(plain.c_str(), &st) != 0) {
        // mkdir makes only the last level; EEXIST is let through because the folder may appear
        // between stat and mkdir, and the second stat then reads what is there.
        if (::mkdir(plain.c_str(), 0777) != 0 && errno != EEXIST)
            return ReasonOf(BatchReasonKind::OutputFolderCannotBeMade, 0, errno, plain);
        if (::stat(plain.c_str(), &st) != 0)
            return ReasonOf(BatchReasonKind::OutputFolderCannotBeMade, 0, errno, plain);
    }
    if (!S_ISDIR(st.st_mode)) return ReasonOf(BatchReasonKind::OutputFolderIsAFile, 0, 0, plain);
    // The output folder's identity, compared below with each picture's folder so another spelling
    // or a link to it is caught.
    const FileId output{st.st_dev, st.st_ino};
    std::set<std::string> seen;
    for (const std::string& file : files) {
        // A bare name lies in the working folder, stat'ed as "./".
        const std::string parent = FolderOf(file).empty() ? "./" : FolderOf(file);
        // The output folder's own files, listed again by a run with sub-folders, are kept by
        // the per-picture rules; the same folder under another name is refused.
        if (parent == WithSlash(folder) || !seen.insert(parent).second) continue;
        // Each distinct parent spelling is stat'ed once; a parent that cannot be stat'ed gives
        // nullopt, which never equals output.
        if (IdentityOf(parent) == output)
            return ReasonOf(BatchReasonKind::OutputFolderIsSource, 0, 0, plain);
    }
    return {};
}

RunFacts FactsOf(const std::vector<std::string>& files, const std::vector<size_t>& selected,
                 const BatchSettings& s, bool resize) {
    RunFacts facts;
    // Names for the whole list, not only the selected pictures, so part runs agree with a full
    // run.
    facts.Outputs = PlanOutputNames(files, s.Operation, s.Target, s.OutputFolder);
    for (const std::string& file : files) {
        // The file a link names, and the link itself: neither may be written over.
        for (bool follow : {true, false})
            if (const auto id = IdentityOf(file, follow)) facts.Inputs.insert(*id);
    }
    if (resize) {
        facts.OutputExisted.resize(files.size());
        // Taken once before the run, so outputs this run writes later are not mistaken for ones
        // that were already there.
        for (const size_t i : selected) facts.OutputExisted[i] = Exists(facts.Outputs[i]);
    }
    return facts;
}

// Commits one prepared output on the calling thread under its planned name: 0, or the error with
// the reason it was not written.
int CommitOutput(const Prepared& p, bool resize, const RunFacts& facts,
                 std::set<FileId>& writtenThisRun, BatchReason& reason) {
    int error = 0, status = SUCCESS;
    if (resize) {
        // Never over an existing file: the name was free before the run (or the picture was
        // skipped), so something else took it meanwhile.
        error = WriteNewFile(p.Output, p.Bytes);
    } else {
        // Checked at commit time as well as in PrepareConvert, since the name may have become
        // another name of a listed file after the worker looked.
        if (const auto id = IdentityOf(p.Output)) {
            if (facts.Inputs.count(*id)) {
                reason = ReasonOf(BatchReasonKind::OverwritesOriginal);
                return EEXIST;
            }
            // Two names of one file (a file system that ignores letter case, a link).
            if (writtenThisRun.count(*id)) error = EEXIST;
        }
        // An earlier run's output is replaced as the user left it: through a link, with its
        // permission bits, and not at all when it is read-only.
        if (!error) error = WriteThrough(p.Output, p.Bytes, 0, status);
    }
    if (error) {
        // EEXIST from either branch reports NameTaken; other errno values carry the library status
        // too.
        reason = error == EEXIST ? ReasonOf(BatchReasonKind::NameTaken)
                                 : ReasonOf(BatchReasonKind::Write, status, error);
        return error;
    }
    // The written file's identity is recorded so a later output whose name reaches the same file
    // is refused instead of replacing it.
    if (const auto id = IdentityOf(p.Output)) writtenThisRun.insert(*id);
    return 0;
}

}  // namespace

std::vector<std::string> PlanOutputNames(const std::vector<std::string>& files,
                                         BatchOperation operation, ConvertTarget target,
                                         const std::string& outputFolder) {
    // wanted holds the plain name of every picture outside the output folder; given holds the
    // names handed out so far.
    std::vector<std::string> plain(files.size()), planned(files.size());
    std::set<std::string> wanted, given;
    std::vector<char> inOutputFolder(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        plain[i] = operation == BatchOperation::Convert
                       ? ConvertOutputPath(outputFolder, files[i], target)
                       : outputFolder + ResizeOutputName(files[i]);
        // Compared by spelling, so outputFolder must carry its trailing '/' to match FolderOf.
        inOutputFolder[i] = FolderOf(files[i]) == outputFolder;
        if (!inOutputFolder[i]) wanted.insert(plain[i]);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (inOutputFolder[i]) {
            planned[i] = plain[i];
            continue;
        }
        std::string name = plain[i];
        // Trace: three pictures want "o/a.JPG" and a fourth wants "o/a (2).JPG". The first gets
        // "o/a.JPG"; the second skips "(2)", which the fourth wants, and takes "o/a (3).JPG"; the
        // third takes "o/a (4).JPG"; the fourth keeps "o/a (2).JPG".
        for (int n = 2; given.count(name); ++n) {
            name = NumberedName(plain[i], n);
            if (wanted.count(name)) name = plain[i];  // keep looking
        }
        given.insert(name);
        planned[i] = name;
    }
    return planned;
}

BatchResult RunBatch(const std::vector<std::string>& files, const BatchSettings& settings,
                     const BatchHooks& hooks) {
    // Rename needs no output folder or worker threads and returns here.
    if (settings.Operation == BatchOperation::Rename) return RunRename(files, settings, hooks);

    const bool resize = settings.Operation == BatchOperation::Resize;
    BatchResult result;
    // The refusal comes before any file is read or any name is planned.
    result.Refused = PrepareOutputFolder(settings.OutputFolder, files);
    if (result.Refused) return result;
    const std::vector<size_t> selected = SelectedIndices(files.size(), settings);
    const RunFacts facts = FactsOf(files, selected, settings, resize);
    std::set<FileId> writtenThisRun;
    const int count = int(selected.size());
    // Between 1 and the number of selected pictures, since more threads than pictures would only
    // wait; with no pictures the one thread returns at once.
    const int threads = std::clamp(settings.Threads, 1, std::max(1, count));
    // Workers run at most this far ahead of the commits, so few decoded pictures wait at once.
    const int ahead = threads + 1;

    std::mutex mutex;
    std::condition_variable changed;
    // One slot per selected picture, filled by whichever worker claimed it and emptied by the
    // calling thread in order; slots and the counters below are touched only under mutex.
    std::vector<std::optional<Prepared>> slots(static_cast<size_t>(count));
    // next is the next slot to claim; committed counts the slots the calling thread has finished.
    int next = 0, committed = 0;
    bool stop = false;

    auto work = [&] {
        for (;;) {
            int slot;
            {
                std::unique_lock lock(mutex);
                // A worker waits while it is a full window ahead: with 2 threads (ahead 3) and
                // nothing committed, slots 0 to 2 can be claimed and slot 3 waits until picture 0
                // is committed.
                changed.wait(lock,
                             [&] { return stop || next >= count || next < committed + ahead; });
                if (stop || next >= count) return;
                slot = next++;
            }
            // A cancelled worker leaves its claimed slot empty; the calling thread, which checks
            // Cancel before each wait, then reports the run cancelled.
            if (hooks.Cancel && hooks.Cancel->load()) return;
            Prepared prepared;
            try {
                const size_t index = selected[size_t(slot)];
                const std::string& file = files[index];
                prepared = resize ? PrepareResize(file, settings, facts.Outputs[index],
                                                  facts.OutputExisted[index] != 0)
                                  : PrepareConvert(file, settings, facts.Outputs[index], facts);
            } catch (const std::bad_alloc&) {
                // Running out of memory while decoding or encoding fails this picture alone; the
                // run goes on.
                prepared.Failed = true;
                prepared.Reason = ReasonOf(BatchReasonKind::Read, ERROR_NO_MEMORY);
            }
            std::lock_guard lock(mutex);
            // Stored and announced under the lock, waking the calling thread and any worker
            // waiting for room.
            slots[size_t(slot)] = std::move(prepared);
            changed.notify_all();
        }
    };
    // jthread joins on destruction, so clearing workers below waits for every worker to end.
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);

    for (int i = 0; i < count; ++i) {
        std::optional<Prepared> prepared;
        for (;;) {
            if (hooks.Cancel && hooks.Cancel->load()) break;
            std::unique_lock lock(mutex);
            // Waits in 15 ms slices so Pump runs regularly and Cancel is seen even while a slow
            // picture is being prepared.
            if (changed.wait_for(lock, std::chrono::milliseconds(15),
                                 [&] { return slots[size_t(i)].has_value(); })) {
                prepared = std::move(slots[size_t(i)]);
                // reset leaves the slot empty after the move.
                slots[size_t(i)].reset();
                break;
            }
            lock.unlock();
            if (hooks.Pump) hooks.Pump();
        }
        // No value means the loop left on Cancel; the pictures after this one are neither handled
        // nor counted.
        if (!prepared) {
            result.Cancelled = true;
            break;
        }
        BatchItem item;
        item.Index = int(selected[size_t(i)]);
        item.Path = files[selected[size_t(i)]];
        item.Width = prepared->Width;
        item.Height = prepared->Height;
        item.Preview = std::move(prepared->Preview);
        if (prepared->Failed) {
            item.Failed = true;
            item.Reason = prepared->Reason;
        } else if (prepared->Skip) {
            item.Skipped = true;
        } else if (CommitOutput(*prepared, resize, facts, writtenThisRun, item.Reason) == 0) {
            item.Output = prepared->Output;
            ++result.Written;
        } else {
            item.Failed = true;
        }
        if (item.Failed) result.Failures.push_back({item.Path, item.Reason});
        ++result.Handled;
        {
            std::lock_guard lock(mutex);
            // Raising committed makes room for one more claim; the notify wakes workers held back
            // by the window.
            committed = i + 1;
            changed.notify_all();
        }
        if (hooks.ItemDone) hooks.ItemDone(item);
        if (hooks.Pump) hooks.Pump();
    }
    {
        std::lock_guard lock(mutex);
        // stop releases workers still waiting for room, as happens after a cancel.
        stop = true;
        changed.notify_all();
    }
    // All workers are joined before returning, since they refer to this function's locals.
    workers.clear();
    return result;
}

int WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    int status = SUCCESS;
    // REPLACE_KEEP_EXISTING makes the write fail with EEXIST instead of replacing; the library
    // status is not passed on.
    return WriteThrough(path, bytes, REPLACE_KEEP_EXISTING, status);
}

bool IsBatchPictureFile(const std::string& name) { return IsReadablePictureName(name); }

std::vector<std::string> CollectFolderFiles(const std::string& folder, bool subFolders) {
    std::vector<std::string> out;
    // An empty path gives no pictures without touching the disk.
    if (folder.empty()) return out;
    Collect(WithSlash(folder), subFolders, out);
    return out;
}

std::string OutputFolderFor(const std::string& folder, const char* name) {
    // Example: "/p" and "X" give "/p/X/".
    return WithSlash(folder) + name + "/";
}

int PercentOfChoice(int index) {
    static const int percents[PercentChoiceCount] = {150, 140, 130, 120, 110, 90, 80,
                                                     70,  60,  50,  40,  30,  20};
    // Index 5 is 90 %, the settings' default; any index outside 0 to 12 gives 100, which means no
    // change.
    return index >= 0 && index < PercentChoiceCount ? percents[index] : 100;
}

int PercentChoiceOf(int percent) {
    for (int i = 0; i < PercentChoiceCount; ++i)
        if (PercentOfChoice(i) == percent) return i;
    // Searches through PercentOfChoice; a percentage not in the table, 100 among them, gives -1.
    return -1;
}

const char* ResampleChoiceName(int index) {
    static const char* const names[ResampleChoiceCount] = {"Normal", "FAVORBLACK", "RESAMPLE",
                                                           "BICUBIC"};
    // An index outside the table gives "" rather than a null pointer.
    return index >= 0 && index < ResampleChoiceCount ? names[index] : "";
}

int ResampleChoiceFlags(int index) {
    static const int flags[ResampleChoiceCount] = {0, 1, 2, 4};
    // Unlike the name, an index out of range is clamped: -1 gives the first entry's flags and 9
    // the last's.
    return flags[std::clamp(index, 0, ResampleChoiceCount - 1)];
}

bool ConvertTargetNamed(const std::string& name, ConvertTarget* target) {
    // The dot is added and the whole string upper-cased to match the table's extensions: "webp"
    // becomes ".WEBP" and finds WEBP.
    std::string upper = "." + name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (ConvertTarget t : {ConvertTarget::JPG, ConvertTarget::BMP, ConvertTarget::PCX,
                            ConvertTarget::TIF, ConvertTarget::GIF, ConvertTarget::WEBP})
        if (upper == ConvertFormatOf(t).Extension) {
            *target = t;
            return true;
        }
    return false;
}

int PercentStepSize(int dimension, int index) {
    static const int steps[PercentChoiceCount] = {5, 4, 3, 2, 1, -1, -2, -3, -4, -5, -6, -7, -8};
    if (index < 0 || index >= PercentChoiceCount) return dimension;
    // tenth is the size divided by 10 with the fraction cut off, made non-negative. Example: 1234
    // at index 0 (step 5) gives 1234 + 5 × 123 = 1849, and at index 5 (step -1) gives 1111.
    const int tenth = std::abs(dimension / 10);
    return dimension + steps[index] * tenth;
}

int ResizeFormatFor(const std::string& path) {
    const int format = WritableFormatForName(FileNameOf(path));
    // A name no writer claims (format 0) is saved as JPEG, matching the ".jpg" ResizeOutputName
    // gives it.
    return format ? format : FILE_JPEG;
}

std::string ResizeOutputName(const std::string& path) {
    std::string name = FileNameOf(path);
    // A writable name is kept as it is; otherwise the last extension is replaced: "x.abc" becomes
    // "x.jpg", and "x" becomes "x.jpg".
    if (WritableFormatForName(name)) return name;
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name + ".jpg";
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
    // Reached only for a value outside the enumeration, which falls back to JPEG.
    return {FILE_JPEG, ".JPG"};
}

int ConvertDepth(ConvertTarget target, int bitsPerPixel) {
    // For JPEG, 8 bits or fewer go to 24; GIF is always saved at 8; BMP, PCX and TIF keep the
    // picture's own depth.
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
    // Only the last extension is dropped: "a.tar.png" converted to JPG gives "a.tar.JPG".
    if (dot != std::string::npos) name.resize(dot);
    return outputFolder + name + ConvertFormatOf(target).Extension;
}

std::string NumberedName(const std::string& path, int n) {
    const std::string folder = FolderOf(path), name = FileNameOf(path);
    const size_t dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    // Example: "o/a.JPG" and 2 give "o/a (2).JPG"; a name without a dot gets the number at its
    // end.
    return folder + stem + " (" + std::to_string(n) + ")" + ext;
}

BatchReason RenameBaseNameProblem(const std::string& baseName) {
    if (baseName.empty()) return ReasonOf(BatchReasonKind::EmptyBaseName);
    const bool control = std::any_of(baseName.begin(), baseName.end(), [](char c) {
        // Bytes 0 to 31 and 127 count as control; bytes of 128 and above are cast to unsigned
        // first and so pass, which keeps UTF-8 names.
        return static_cast<unsigned char>(c) < 32 || c == 127;
    });
    if (baseName.find('/') != std::string::npos || control || baseName == "." || baseName == "..")
        return ReasonOf(BatchReasonKind::BadBaseName, 0, 0, baseName);
    return {};
}

std::string RenameTarget(const std::string& path, const std::string& baseName, bool separator,
                         int64_t n) {
    char number[32];
    // Precision 7 pads with zeros to at least seven digits: 42 gives "0000042", and 12345678 keeps
    // all eight.
    std::snprintf(number, sizeof number, "%.07lld", static_cast<long long>(n));
    // Example: "/p/x.png", base "trip", separator on and n 42 give "/p/trip_0000042.png"; the
    // extension keeps its letter case.
    return FolderOf(path) + baseName + (separator ? "_" : "") + number + ExtensionOf(path);
}

}  // namespace kivo::batch
