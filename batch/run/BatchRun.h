#pragma once

// The folder batch without its window: which pictures take part and in what order, the naming
// and overwrite rules of the three runs (resize, recompress/convert, rename), and the run itself.
//
// A resize or convert run decodes, scales and encodes pictures on worker threads, but every
// output is committed (written, or the rename made) on the calling thread in list order. Output
// names come from the list alone (PlanOutputNames): the first picture to want a name gets it, a
// later one the next name no picture of the list wants ("a (2).JPG"), so a run over part of a
// list names its outputs exactly as a run over the whole list does. No output of a run is ever
// written over another output of the same run. Resize never replaces a file that existed before
// the run; convert replaces an earlier run's output, never a picture of the list (files are told
// apart by their identity on the file system, not by how their paths are spelled). A run whose
// output folder is the folder of a picture of the list (a link back to it, say) is refused
// before anything is read. Outputs are written beside their target and moved onto it when
// complete. A picture that cannot be read or written is reported with the reason and the run
// goes on; a cancel stops after the picture in hand.
//
// Paths are the file system's bytes throughout, so names that are not valid UTF-8 work.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/ReplaceFile.h"

namespace kivo::batch {

// The folders the runs write into, inside the chosen folder.
inline constexpr const char* ResizeFolderName = "KIVO RESIZE IMAGES";
inline constexpr const char* CompressFolderName = "KIVO COMPRESS IMAGES";

// Files of every format the editor opens, by extension in any letter case (kivo::
// IsReadablePictureName).
bool IsBatchPictureFile(const std::string& name);

// The pictures of a folder ("." and ".." skipped, hidden files included) in the order a file
// manager shows them (kivo::NaturalNameCompare); with subFolders, after them the pictures of
// each sub-folder in turn, sub-folders in the same order. Links to folders are not entered.
// Paths are folder + "/" + name. An empty folder path gives nothing.
std::vector<std::string> CollectFolderFiles(const std::string& folder, bool subFolders);

// The folder with a trailing "/" and the sub-folder name with its own "/".
std::string OutputFolderFor(const std::string& folder, const char* name);

// The percent choices as percentages (150 … 20), and the choice of a percentage (-1 when it is
// not one of them).
int PercentOfChoice(int index);
int PercentChoiceOf(int percent);

// The resampling choices of the resize page: their names and the flags passed to L_SizeBitmap.
inline constexpr int ResampleChoiceCount = 4;
inline constexpr int DefaultResampleChoice = 3;  // BICUBIC
const char* ResampleChoiceName(int index);
int ResampleChoiceFlags(int index);

// Entered sizes below this are refused in size-entry mode.
inline constexpr int MinimumEntrySize = 10;
inline bool EntrySizeTooSmall(int width, int height) {
    return width < MinimumEntrySize || height < MinimumEntrySize;
}

// The quality factors of the convert page.
inline constexpr int MinimumQuality = 2, MaximumQuality = 255;

// One dimension at percent choice `index` (0 = 150 % … 12 = 20 %): d + k × |d div 10|.
// Any other index leaves it unchanged.
int PercentStepSize(int dimension, int index);
inline constexpr int PercentChoiceCount = 13;

// The format code the resize run saves a picture in, from its extension; pictures of formats
// the library cannot write (HEIC, AVIF, …) are saved as JPEG.
int ResizeFormatFor(const std::string& path);
// The name of the resize output: the picture's own name, or for a picture saved as JPEG in place
// of its own format, the name with ".jpg" in place of its extension.
std::string ResizeOutputName(const std::string& path);

// The convert run's output formats, in the order of the dialog's radio buttons. WebP is lossy,
// its quality from the same quality factor as JPEG's (L_QualityFactorToJpegQuality).
enum class ConvertTarget { JPG, BMP, PCX, TIF, GIF, WEBP };
struct ConvertFormat {
    int Format;
    const char* Extension;  // upper case, with its dot
};
ConvertFormat ConvertFormatOf(ConvertTarget target);
// The depth a picture of `bitsPerPixel` is saved at for that target.
int ConvertDepth(ConvertTarget target, int bitsPerPixel);

// The convert run's output path: outputFolder + the file name without its extension + the
// target's extension.
std::string ConvertOutputPath(const std::string& outputFolder, const std::string& path,
                              ConvertTarget target);

// The convert target called by its extension (any letter case, without the dot): false when no
// target is.
bool ConvertTargetNamed(const std::string& name, ConvertTarget* target);

// The name "a.JPG" numbered for the n-th picture to want it (n from 2): "a (2).JPG".
std::string NumberedName(const std::string& path, int n);

// Why a picture could not be handled, or why a run did not start: what happened and the system's
// answer (errno) or the library's status. The library words nothing; each face (the dialog in
// Korean, kivo-image in English) words a reason its own way.
enum class BatchReasonKind {
    None,
    Missing,             // the picture is gone by its turn
    Read,                // it cannot be read: Status
    Convert,             // it cannot be scaled or encoded: Status
    Write,               // the output cannot be written: Error, Status
    NameTaken,           // the output or the new name is taken by a file that stays
    OverwritesOriginal,  // the output would be written over a picture of the list
    Rename,              // the rename failed: Error
    NotListed,           // the picture is not one of the folder's pictures
    // Why a run did not start (Detail: the folder, or the base name).
    NoOutputFolder,            // no output folder was given
    OutputFolderCannotBeMade,  // Error
    OutputFolderIsAFile,
    OutputFolderIsSource,  // the output folder is a picture's folder under another name
    EmptyBaseName,
    BadBaseName,  // a "/", a control character, "." or ".."
};
struct BatchReason {
    BatchReasonKind Kind = BatchReasonKind::None;
    int Status = 0;
    int Error = 0;
    std::string Detail;
    explicit operator bool() const { return Kind != BatchReasonKind::None; }
    friend bool operator==(const BatchReason&, const BatchReason&) = default;
};
inline BatchReason ReasonOf(BatchReasonKind kind, int status = 0, int error = 0,
                            std::string detail = {}) {
    return BatchReason{kind, status, error, std::move(detail)};
}

// Why a rename base name cannot be used; none when it can. The base name must be a plain file
// name: not empty, no "/", no control characters, not "." or "..".
BatchReason RenameBaseNameProblem(const std::string& baseName);

// The rename run's new path of the n-th picture (n from 0): the picture's own folder + base
// name + "_" (when separator) + n with at least seven digits + the old extension as it was.
std::string RenameTarget(const std::string& path, const std::string& baseName, bool separator,
                         int64_t n);

enum class BatchOperation { Resize, Convert, Rename };

struct BatchSettings {
    BatchOperation Operation = BatchOperation::Resize;
    std::string OutputFolder;  // resize, convert: with its trailing "/"
    // Resize.
    bool PercentMode = true;
    int PercentIndex = 5;
    int Width = 0, Height = 0;  // size-entry mode: every picture gets exactly this size
    int ResampleFlags = 4;
    // Convert.
    ConvertTarget Target = ConvertTarget::JPG;
    int Quality = 2;
    // Rename.
    std::string BaseName;
    bool Separator = true;
    int64_t FirstNumber = 0;  // the number of the list's first picture
    // Worker threads for resize and convert (rename works on the calling thread).
    int Threads = 2;
    // Which pictures of the list this run handles (one flag per picture; empty: all of them).
    // The names come from the whole list all the same, so runs over parts of one list, on one
    // machine or on many, together make exactly what one run over the list makes.
    std::vector<char> Selected;
    // Shown pictures are reduced to fit this box.
    int PreviewWidth = 182, PreviewHeight = 166;
};

// One picture handled, reported on the calling thread in list order.
struct BatchItem {
    int Index = 0;
    std::string Path;
    std::string Output;         // the file written or the new name; empty when none
    int Width = 0, Height = 0;  // resize: the new size
    bool Failed = false;
    bool Skipped = false;  // resize: its output was there before the run and is kept
    BatchReason Reason;    // why it failed
    BitmapHandle Preview;  // the picture reduced to the preview box (when it was read)
};

struct BatchFailure {
    std::string Path;
    BatchReason Reason;
};

struct BatchResult {
    int Handled = 0;  // pictures whose turn came (done, failed or skipped)
    int Written = 0;  // outputs written or renames made
    bool Cancelled = false;
    std::vector<BatchFailure> Failures;
    // Why the run did not start at all (nothing was read, written or moved); none when it ran.
    BatchReason Refused;
};

struct BatchHooks {
    // After each picture, in list order.
    std::function<void(const BatchItem&)> ItemDone;
    // Called on the calling thread while it waits for the workers (keeps a window responsive).
    std::function<void()> Pump;
    // Set (from any thread, or from ItemDone / Pump) to stop after the picture in hand.
    const std::atomic<bool>* Cancel = nullptr;
};

// The output path of each picture of the list for a resize or convert run into outputFolder: its
// own name in the output folder, or, when an earlier picture of the list wants that name, the
// first numbered name ("a (2).JPG") that no picture of the list wants and none has been given.
// A picture that lies in the output folder itself (an earlier run's output, listed again) keeps
// its plain name and takes no name from another.
std::vector<std::string> PlanOutputNames(const std::vector<std::string>& files,
                                         BatchOperation operation, ConvertTarget target,
                                         const std::string& outputFolder);

// Runs one operation over files (the pictures in list order). Resize and convert make the
// output folder when it is missing (its parent must exist) and refuse the run when it cannot be
// made or is the folder of a picture of the list; rename refuses a base name that is not a plain
// file name. Files that are gone by their turn are reported as failed.
BatchResult RunBatch(const std::vector<std::string>& files, const BatchSettings& settings,
                     const BatchHooks& hooks = {});

// The calls that put a finished file in place without replacing one (the library's, shared
// with every writer); tests replace them to stand for file systems that lack some.
using kivo::NoReplaceCalls;
inline NoReplaceCalls& FileSystemCalls() { return kivo::NoReplaceFileCalls(); }

// Moves a file to a name that must not exist: 0, EEXIST when it does, or the errno.
using kivo::MoveNoReplace;
// Writes the bytes to a new file: complete or not at all, never over an existing file (EEXIST).
// 0 or the errno.
int WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace kivo::batch
