#pragma once

// The folder batch without its window: which pictures take part, the naming and overwrite rules
// of the three runs (resize, recompress/convert, rename), and the run itself.
//
// A resize or convert run decodes, scales and encodes pictures on worker threads, but every
// output is committed (written, or the rename made) on the calling thread in list order, so
// names and overwrites come out exactly as a one-by-one run gives them: resize keeps the first
// picture written to an output name, convert lets a later one replace it. Outputs are written
// beside their target and renamed over it when complete; resize and rename never replace a file
// that exists. A picture that cannot be read or written is reported with the reason and the run
// goes on; a cancel stops after the picture in hand.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kivo/imaging/Bitmap.h"

namespace kivo::batch {

// The folders the runs write into, inside the chosen folder.
inline constexpr const char* ResizeFolderName = "KIVO RESIZE IMAGES";
inline constexpr const char* CompressFolderName = "KIVO COMPRESS IMAGES";

// Files whose upper-cased extension is ".BMP", ".JPG", ".PCX" or ".TIF".
bool IsBatchPictureFile(const std::string& name);

// The pictures of a folder in the order the file system lists them ("." and ".." skipped,
// hidden files included), each sub-folder entered where it is met when subFolders is set.
// Paths are folder + "/" + name. An empty folder path gives nothing.
std::vector<std::string> CollectFolderFiles(const std::string& folder, bool subFolders);

// The folder with a trailing "/" and the sub-folder name with its own "/".
std::string OutputFolderFor(const std::string& folder, const char* name);

// One dimension at percent choice `index` (0 = 150 % … 12 = 20 %): d + k × |d div 10|.
// Any other index leaves it unchanged.
int PercentStepSize(int dimension, int index);
inline constexpr int PercentChoiceCount = 13;

// The format code the resize run saves a picture in, from its upper-cased extension (0: none).
int ResizeFormatFor(const std::string& path);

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
};

struct BatchHooks {
    // After each picture, in list order.
    std::function<void(const BatchItem&)> ItemDone;
    // Called on the calling thread while it waits for the workers (keeps a window responsive).
    std::function<void()> Pump;
    // Set (from any thread, or from ItemDone / Pump) to stop after the picture in hand.
    const std::atomic<bool>* Cancel = nullptr;
};

// Runs one operation over files (the pictures in list order). The output folder must exist
// for resize and convert; files that are gone by their turn are reported as failed.
BatchResult RunBatch(const std::vector<std::string>& files, const BatchSettings& settings,
                     const BatchHooks& hooks = {});

}  // namespace kivo::batch
