#pragma once

// The plain work of the colour dialogs, shared by their previews and their OK, so the preview
// shows exactly what OK does: the library calls of each adjustment mode, the JPEG round trip of
// the compress mode, the channel offsets of the RGB dialog and the small rules around them.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "kivo/imaging/Bitmap.h"

// The adjustment dialog's modes.
enum TAdjustMode : int { AdjustCompress = 0, AdjustBrightness = 1, AdjustHue = 2 };

// Values above 700 are passed as 700: the top of the ±1000 sliders acts as 700.
inline int ClampAdjustValue(int value) { return value > 700 ? 700 : value; }

// One library call of an adjustment: which function and the value passed.
struct TAdjustStep {
    enum Kind { Intensity, Contrast, Gamma, Hue, Saturation } Function;
    int Value;
    friend bool operator==(const TAdjustStep&, const TAdjustStep&) = default;
};

// The calls of a mode for the three slider values, in order: mode 1 intensity, contrast and
// gamma; mode 2 hue and saturation (value3 plays no part); mode 0 none.
std::vector<TAdjustStep> AdjustmentSteps(int mode, int value1, int value2, int value3);

// Runs the steps on bitmap; the first failing status, or SUCCESS.
int RunAdjustmentSteps(BitmapHandle* bitmap, const std::vector<TAdjustStep>& steps);

// target := a copy of source with the mode's calls applied (the preview's repaint).
int ApplyAdjustments(const BitmapHandle& source, BitmapHandle* target, int mode, int value1,
                     int value2, int value3);

// A copy of picture scaled to fit maxWidth × maxHeight (never enlarged, at least 1 × 1), as the
// dialogs' previews are made.
int MakeFittedCopy(const BitmapHandle& picture, BitmapHandle* copy, int maxWidth, int maxHeight);

// The compress mode's work at one quality factor: the full picture encoded as JPEG (its size is
// the file's size) and the preview after a JPEG round trip at the same factor. The encoder
// reads the picture's B, G, R rows as they are and writes into memory. When *cancel turns true
// the encode stops within a few rows and Status is ERROR_USER_ABORT.
struct TCompressResult {
    int Factor = 0;
    uint64_t Sequence = 0;  // order of the request, to tell a stale result
    int Status = 0;         // of encoding the full picture
    std::vector<uint8_t> File;
    int PreviewStatus = 0;
    BitmapHandle Preview;
};
TCompressResult EncodeCompressed(const BitmapHandle& full, const BitmapHandle& previewSource,
                                 int factor, const std::atomic<bool>* cancel = nullptr);

// The depth the compressed picture is saved at: its own, or 24 when it has 8 bits or fewer (a
// JPEG holds no palette).
inline int CompressedDepth(int bitsPerPixel) { return bitsPerPixel <= 8 ? 24 : bitsPerPixel; }

// Saves the compressed picture as OK does: JPEG at its CompressedDepth and the chosen factor.
int SaveCompressedPicture(const std::string& path, const BitmapHandle& picture, int factor);

// The file name the compressed picture is saved to: the chosen name, with ".jpg" appended unless
// its extension in upper case is ".JPG".
QString CompressedFileName(const QString& chosen);

// "원본크기는 : 12345 Byte" and the like.
QString SizeLabelText(const QString& prefix, int64_t bytes);

// One channel value moved by an offset: min(255, c + d) for d > 0, else max(0, c + d).
inline uint8_t OffsetChannel(int c, int d) {
    const int v = c + d;
    return uint8_t(d > 0 ? (v > 255 ? 255 : v) : (v < 0 ? 0 : v));
}

// target := source (24 bits) with the offsets added to red, green and blue, row by row.
int OffsetChannels(const BitmapHandle& source, BitmapHandle* target, int red, int green, int blue);
