#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "codecs/webp/Webp.h"
#include "core/BackgroundPrefault.h"
#include "kivo/imaging/File.h"

namespace kivo {
namespace {

// The first frame of an animation as the canvas shows it: the frame at its offset on a
// transparent canvas (black, alpha 0), as libwebpdemux's animation decoder composes it. The first
// frame is always drawn on a cleared canvas, whatever its blend and dispose methods, so it is
// decoded straight into the bitmap's rows at its place: the picture is the only canvas-sized
// buffer (the animation decoder keeps two more, the canvas and the previous one).
int ReadFirstFrame(const uint8_t* data, size_t size, BitmapHandle& out) {
    WebPData webp{data, size};
    std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&webp), WebPDemuxDelete);
    if (!demux) return ERROR_FILE_CORRUPT;
    const uint32_t canvasWidth = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
    const uint32_t canvasHeight = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) return ERROR_FILE_CORRUPT;
    std::unique_ptr<WebPIterator, void (*)(WebPIterator*)> release(&frame,
                                                                   WebPDemuxReleaseIterator);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) != VP8_STATUS_OK)
        return ERROR_FILE_CORRUPT;
    // The frame must lie on the canvas and be as large as its header says.
    if (frame.x_offset < 0 || frame.y_offset < 0 || frame.width <= 0 || frame.height <= 0 ||
        features.width != frame.width || features.height != frame.height ||
        uint64_t(frame.x_offset) + uint64_t(frame.width) > canvasWidth ||
        uint64_t(frame.y_offset) + uint64_t(frame.height) > canvasHeight)
        return ERROR_FILE_CORRUPT;
    int status = AllocateChecked(out, canvasWidth, canvasHeight, 32);
    if (status != SUCCESS) return status;
    std::memset(out.Data(), 0, out.DataSize());
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return ERROR_INTERNAL;
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    WebPRGBABuffer& rgba = config.output.u.RGBA;
    rgba.rgba = out.Row(frame.y_offset) + size_t(frame.x_offset) * 4;
    rgba.stride = out.BytesPerLine;
    rgba.size = size_t(out.BytesPerLine) * size_t(frame.height - 1) + size_t(frame.width) * 4;
    const VP8StatusCode decoded = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
    WebPFreeDecBuffer(&config.output);
    if (decoded != VP8_STATUS_OK) return ERROR_FILE_CORRUPT;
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
    // The canvas is allocated at once: the limit comes first.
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
