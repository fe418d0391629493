/*
 * Holds the work that the colour dialogs share. AdjustmentSteps turns a mode and its slider values
 * into an ordered list of library calls, and RunAdjustmentSteps performs that list.
 * ApplyAdjustments does both on a fresh copy, so the preview and OK go through one path.
 * MakeFittedCopy builds the scaled preview source, EncodeCompressed makes the JPEG bytes and a
 * round-tripped preview, and OffsetChannels shifts channels through lookup tables.
 */
#include "ColourAdjust.h"

#include <algorithm>
#include <array>

#include <QFileInfo>

#include "kivo/imaging/Colour.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"
#include "uFunctions.h"

// Each value passes through ClampAdjustValue, which only cuts the top: 1000 becomes 700, while
// -1000 stays -1000. Mode 0 and any unknown mode give an empty list.
std::vector<TAdjustStep> AdjustmentSteps(int mode, int value1, int value2, int value3) {
    switch (mode) {
    case AdjustBrightness:
        return {{TAdjustStep::Intensity, ClampAdjustValue(value1)},
                {TAdjustStep::Contrast, ClampAdjustValue(value2)},
                {TAdjustStep::Gamma, ClampAdjustValue(value3)}};
    case AdjustHue:
        return {{TAdjustStep::Hue, ClampAdjustValue(value1)},
                {TAdjustStep::Saturation, ClampAdjustValue(value2)}};
    default:
        return {};
    }
}

// Steps run in list order on the same bitmap, so each step sees the previous step's result. After
// a failure, the steps already run stay applied. An empty list returns SUCCESS and leaves the
// bitmap untouched.
int RunAdjustmentSteps(BitmapHandle* bitmap, const std::vector<TAdjustStep>& steps) {
    for (const TAdjustStep& step : steps) {
        int status = SUCCESS;
        switch (step.Function) {
        case TAdjustStep::Intensity: status = L_ChangeBitmapIntensity(bitmap, step.Value); break;
        case TAdjustStep::Contrast: status = L_ChangeBitmapContrast(bitmap, step.Value); break;
        case TAdjustStep::Gamma: status = L_GammaCorrectBitmap(bitmap, step.Value); break;
        case TAdjustStep::Hue: status = L_ChangeBitmapHue(bitmap, step.Value); break;
        case TAdjustStep::Saturation: status = L_ChangeBitmapSaturation(bitmap, step.Value); break;
        }
        if (status != SUCCESS) return status;
    }
    return SUCCESS;
}

int ApplyAdjustments(const BitmapHandle& source, BitmapHandle* target, int mode, int value1,
                     int value2, int value3) {
    // target is refilled from source first, so repeated previews never stack adjustments on each
    // other. With mode 0 the result is a plain copy.
    const int status = L_CopyBitmap(target, &source);
    if (status != SUCCESS) return status;
    return RunAdjustmentSteps(target, AdjustmentSteps(mode, value1, value2, value3));
}

int MakeFittedCopy(const BitmapHandle& picture, BitmapHandle* copy, int maxWidth, int maxHeight) {
    int status = L_CopyBitmap(copy, &picture);
    if (status != SUCCESS) return status;
    TRect r{0, 0, picture.Width, picture.Height};
    FitRect(r, maxWidth, maxHeight);
    // A very long, thin picture would fit into zero rows or columns.
    const int w = std::max(1, RectWidth(r)), h = std::max(1, RectHeight(r));
    // When the fitted size equals the picture's own size, the copy is returned as it is and no
    // resize runs.
    if (w == picture.Width && h == picture.Height) return SUCCESS;
    return L_SizeBitmap(copy, w, h, SIZE_NORMAL);
}

TCompressResult EncodeCompressed(const BitmapHandle& full, const BitmapHandle& previewSource,
                                 int factor, const std::atomic<bool>* cancel) {
    TCompressResult r;
    r.Factor = factor;
    // The full picture is encoded at its own BitsPerPixel here, while SaveCompressedPicture passes
    // CompressedDepth.
    r.Status = L_SaveBitmapMemory(&r.File, &full, FILE_JPEG, full.BitsPerPixel, factor, 0, cancel);
    // An aborted full encode skips the preview entirely and leaves Preview and PreviewStatus
    // untouched. Any other failure still goes on to the preview.
    if (r.Status == ERROR_USER_ABORT) return r;
    std::vector<uint8_t> preview;
    r.PreviewStatus = L_SaveBitmapMemory(&preview, &previewSource, FILE_JPEG,
                                         previewSource.BitsPerPixel, factor, 0, cancel);
    // Decoding the encoded bytes back gives a preview with the same JPEG losses as a file at this
    // factor. If the preview encode fails, no decode is tried.
    if (r.PreviewStatus == SUCCESS)
        r.PreviewStatus = L_LoadBitmapMemory(preview.data(), preview.size(), &r.Preview, 0, 1);
    return r;
}

int SaveCompressedPicture(const std::string& path, const BitmapHandle& picture, int factor) {
    return L_SaveBitmap(path, &picture, FILE_JPEG, CompressedDepth(picture.BitsPerPixel), factor);
}

QString CompressedFileName(const QString& chosen) {
    const QString suffix = QFileInfo(chosen).suffix();
    // The suffix check ignores case. "a.jpg" and "a.JPG" stay as they are, "a.jpeg" becomes
    // "a.jpeg.jpg" and "a" becomes "a.jpg".
    if (!suffix.isEmpty() && ("." + suffix).toUpper() == ".JPG") return chosen;
    return chosen + ".jpg";
}

QString SizeLabelText(const QString& prefix, int64_t bytes) {
    return prefix + QString::number(bytes) + " Byte";
}

int OffsetChannels(const BitmapHandle& source, BitmapHandle* target, int red, int green,
                   int blue) {
    // Only 24-bit sources are handled. A target that is the source itself is worked on in place.
    // Any other target is reallocated unless its size and depth already match.
    if (!source.Allocated() || source.BitsPerPixel != 24) return ERROR_INV_PARAMETER;
    if (target != &source && (!target->Allocated() || target->Width != source.Width ||
                              target->Height != source.Height || target->BitsPerPixel != 24)) {
        const int status = target->Allocate(source.Width, source.Height, 24);
        if (status != SUCCESS) return status;
    }
    // One table per channel: rows are B, G, R.
    std::array<std::array<uint8_t, 256>, 3> table;
    // Blue comes first because each pixel's bytes are stored B, G, R, which matches the table
    // rows.
    const int offsets[3] = {blue, green, red};
    // The 768 entries are computed once, so the pixel loop does lookups instead of clamping. With
    // red +30, a red byte of 240 maps to 255 and 200 maps to 230.
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) table[size_t(c)][size_t(v)] = OffsetChannel(v, offsets[c]);
    const size_t bytes = size_t(source.Width) * 3;
    for (int y = 0; y < source.Height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = target->Row(y);
        // Each byte is read before it is written at the same index, so the in-place case gives the
        // same result as a separate target.
        for (size_t i = 0; i < bytes; i += 3) {
            out[i] = table[0][in[i]];
            out[i + 1] = table[1][in[i + 1]];
            out[i + 2] = table[2][in[i + 2]];
        }
    }
    return SUCCESS;
}
