/*
 * Encodes a 24- or 32-bit bitmap as WebP with libwebp and streams the result into a ByteWriter.
 * WriteWebp checks depth and size, builds a lossy or lossless WebPConfig and imports the rows into
 * a WebPPicture. It then hands libwebp a Sink through custom_ptr, so WriteChunk appends each
 * encoded chunk to the writer and ReportProgress forwards percentages to the caller's Progress.
 * After encoding, the Sink's Failed flag and the picture's error code decide which error is
 * returned.
 */
#include <webp/encode.h>

#include "codecs/webp/Webp.h"
#include "kivo/imaging/File.h"

namespace kivo {
namespace {

struct Sink {
    ByteWriter* Out;
    Progress* Report;
    bool Failed = false;
};

// Returning 0 makes libwebp stop encoding. An exception from the writer is caught here so it never
// crosses libwebp's C frames, and Failed records it for WriteWebp.
int WriteChunk(const uint8_t* data, size_t size, const WebPPicture* picture) {
    auto* sink = static_cast<Sink*>(picture->custom_ptr);
    try {
        sink->Out->Write(data, size);
        return 1;
    } catch (...) {
        sink->Failed = true;
        return 0;
    }
}

// A false answer from Report becomes 0, which makes libwebp abort the encode.
int ReportProgress(int percent, const WebPPicture* picture) {
    auto* sink = static_cast<Sink*>(picture->custom_ptr);
    return sink->Report->Report(percent) ? 1 : 0;
}

}  // namespace

int WriteWebp(const BitmapHandle& bmp, const SaveRequest& request, ByteWriter& out,
              Progress& progress) {
    if (bmp.BitsPerPixel != 24 && bmp.BitsPerPixel != 32) return ERROR_INV_BITSPERPIXEL;
    if (bmp.Width > WEBP_MAX_DIMENSION || bmp.Height > WEBP_MAX_DIMENSION)
        return ERROR_IMAGE_TOO_LARGE;
    const bool lossless = (request.Flags & SAVE_LOSSLESS) != 0;
    WebPConfig config;
    // In lossless mode the JPEG-style mapping is skipped, and 75 is libwebp's lossless effort
    // setting.
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT,
                          lossless ? 75.0f : float(L_QualityFactorToJpegQuality(request.Quality))))
        return ERROR_INTERNAL;
    config.lossless = lossless ? 1 : 0;
    config.method = 4;
    config.thread_level = 1;
    config.exact = lossless ? 1 : 0;  // keep the colour under transparent pixels
    if (!WebPValidateConfig(&config)) return ERROR_INTERNAL;

    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return ERROR_INTERNAL;
    struct Freed {
        WebPPicture* P;
        ~Freed() { WebPPictureFree(P); }
    } freed{&picture};
    // Lossless encoding works on ARGB and lossy on YUV, so this flag must be set before the import
    // fills the picture.
    picture.use_argb = lossless ? 1 : 0;
    picture.width = bmp.Width;
    picture.height = bmp.Height;
    const int imported = bmp.BitsPerPixel == 32
                             ? WebPPictureImportBGRA(&picture, bmp.Data(), bmp.BytesPerLine)
                             : WebPPictureImportBGR(&picture, bmp.Data(), bmp.BytesPerLine);
    if (!imported) return ERROR_NO_MEMORY;
    Sink sink{&out, &progress};
    picture.writer = WriteChunk;
    picture.custom_ptr = &sink;
    picture.progress_hook = ReportProgress;
    if (!WebPEncode(&config, &picture)) {
        // The abort is tested first, because a refused progress report also makes WebPEncode fail.
        if (progress.Aborted() || picture.error_code == VP8_ENC_ERROR_USER_ABORT)
            return ERROR_USER_ABORT;
        if (sink.Failed || picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY)
            return ERROR_NO_MEMORY;
        return ERROR_FILE_WRITE;
    }
    return progress.Finish() ? SUCCESS : ERROR_USER_ABORT;
}

}  // namespace kivo
