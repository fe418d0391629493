#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "codecs/webp/Webp.h"
#include "core/BackgroundPrefault.h"
#include "kivo/imaging/File.h"

namespace kivo {
namespace {

// The first frame of an animation, composed on the canvas.
int ReadFirstFrame(const uint8_t* data, size_t size, BitmapHandle& out) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return ERROR_INTERNAL;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    WebPData webp{data, size};
    std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(
        WebPAnimDecoderNew(&webp, &options), WebPAnimDecoderDelete);
    if (!decoder) return ERROR_FILE_CORRUPT;
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return ERROR_FILE_CORRUPT;
    int status = AllocateChecked(out, info.canvas_width, info.canvas_height, 32);
    if (status != SUCCESS) return status;
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) return ERROR_FILE_CORRUPT;
    for (int y = 0; y < out.Height; ++y)
        std::memcpy(out.Row(y), canvas + size_t(y) * size_t(out.Width) * 4, size_t(out.Width) * 4);
    return SUCCESS;
}

bool SniffWebp(const uint8_t* head, size_t size) {
    return size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
}

}  // namespace

int ReadWebp(ByteReader& in, BitmapHandle& out, Progress& progress) {
    const uint8_t* data = in.Data();
    const size_t size = in.Length();
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return ERROR_FILE_CORRUPT;
    // The animation decoder allocates its canvas at once: the limit comes first.
    if (features.width <= 0 || features.height <= 0) return ERROR_FILE_CORRUPT;
    if (uint64_t(features.width) * uint64_t(features.height) > L_GetMaxPixels())
        return ERROR_IMAGE_TOO_LARGE;
    if (features.has_animation) {
        const int status = ReadFirstFrame(data, size, out);
        if (status != SUCCESS) return status;
        return progress.Finish() ? SUCCESS : ERROR_USER_ABORT;
    }
    const bool alpha = features.has_alpha != 0;
    int status = AllocateChecked(out, features.width, features.height, alpha ? 32 : 24);
    if (status != SUCCESS) return status;
    // Rows go straight into the bitmap, padding included in the stride; libwebp decodes on this
    // core while the bitmap's pages are faulted in on another.
    const size_t bytes = out.DataSize();
    const uint8_t* done = nullptr;
    {
        BackgroundPrefault prefault;
        prefault.Start(out.Data(), bytes);
        done = alpha ? WebPDecodeBGRAInto(data, size, out.Data(), bytes, out.BytesPerLine)
                     : WebPDecodeBGRInto(data, size, out.Data(), bytes, out.BytesPerLine);
    }
    if (!done) return ERROR_FILE_CORRUPT;
    const size_t used = size_t(out.Width) * (alpha ? 4 : 3);
    if (used < size_t(out.BytesPerLine))
        for (int y = 0; y < out.Height; ++y)
            std::memset(out.Row(y) + used, 0, size_t(out.BytesPerLine) - used);
    return progress.Finish() ? SUCCESS : ERROR_USER_ABORT;
}

CodecEntry MakeWebpCodec() {
    return CodecEntry{"WEBP", FILE_WEBP, {FILE_WEBP}, {24, 32}, 10, SniffWebp, ReadWebp, WriteWebp};
}

}  // namespace kivo
