#pragma once

// The folder batch without its window: which pictures take part and in what order, the naming
// and overwrite rules of the three runs (resize, recompress/convert, rename), and the run itself.
//
// A resize or convert run decodes, scales and encodes pictures on worker threads, but every
// output is committed (written, or the rename made) on the calling thread in list order, so
// names come out exactly as a one-by-one run gives them. No output of a run is ever written
// over another output of the same run: a later picture whose output name is taken by an
// earlier one gets the next free name ("a (2).JPG"). Resize never replaces a file that existed
// before the run; convert replaces an earlier run's output, never a picture of the list (files
// are told apart by their identity on the file system, not by how their paths are spelled). A
// run whose output folder is the folder of a picture of the list (a link back to it, say) is
// refused before anything is read. Outputs are written beside their target and moved onto it
// when complete. A picture that cannot be read or written is reported with the reason and the
// run goes on; a cancel stops after the picture in hand.
//
// Paths are the file system's bytes throughout, so names that are not valid UTF-8 work.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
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

// The name "a.JPG" numbered for the n-th picture to want it (n from 2): "a (2).JPG".
std::string NumberedName(const std::string& path, int n);

// Why a rename base name cannot be used, in the words the user sees; empty when it can. The
// base name must be a plain file name: not empty, no "/", no control characters, not "." or "..".
std::string RenameBaseNameProblem(const std::string& baseName);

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
    // Worker threads for resize and convert (rename works on the calling thread).
    int Threads = 2;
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
    std::string Reason;    // why it failed
    BitmapHandle Preview;  // the picture reduced to the preview box (when it was read)
};

struct BatchFailure {
    std::string Path;
    std::string Reason;
};

struct BatchResult {
    int Handled = 0;  // pictures whose turn came (done, failed or skipped)
    int Written = 0;  // outputs written or renames made
    bool Cancelled = false;
    std::vector<BatchFailure> Failures;
    // Why the run did not start at all (nothing was read, written or moved), in the words the
    // user sees; empty when it ran.
    std::string Refused;
};

struct BatchHooks {
    // After each picture, in list order.
    std::function<void(const BatchItem&)> ItemDone;
    // Called on the calling thread while it waits for the workers (keeps a window responsive).
    std::function<void()> Pump;
    // Set (from any thread, or from ItemDone / Pump) to stop after the picture in hand.
    const std::atomic<bool>* Cancel = nullptr;
};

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
