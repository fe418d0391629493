#include <dlfcn.h>
#include <libraw/libraw.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "codecs/jpeg/Jpeg.h"
#include "codecs/raw/CameraRaw.h"
#include "core/Metadata.h"
#include "core/Swizzle.h"
#include "kivo/imaging/CameraRaw.h"

namespace kivo {
namespace {

// What libraw's callbacks report back to the read.
struct Session {
    Progress* Reporter = nullptr;
    std::thread::id Thread = std::this_thread::get_id();
    int DataErrors = 0;
};

// libraw names its stages by single bits, in processing order; the percentage is the stage's
// place among them. Stages reported from libraw's worker threads are not passed on: the
// status callback belongs to the thread that started the read.
int OnProgress(void* context, LibRaw_progress stage, int, int) {
    auto* s = static_cast<Session*>(context);
    if (!s->Reporter || std::this_thread::get_id() != s->Thread) return 0;
    int bit = 0;
    while (bit < 20 && (unsigned(stage) >> bit) > 1) ++bit;
    return s->Reporter->Report(int64_t(bit) * 5) ? 0 : 1;
}

// A short read or damaged data: libraw goes on with what it has (and prints a line unless
// told otherwise); the read counts it and fails.
void OnDataError(void* context, const char*, int) { ++static_cast<Session*>(context)->DataErrors; }
void OnMemoryError(void*, const char*, const char*) {}

int StatusOf(int e) {
    switch (e) {
        case LIBRAW_SUCCESS:
            return SUCCESS;
        case LIBRAW_FILE_UNSUPPORTED:
        case LIBRAW_REQUEST_FOR_NONEXISTENT_IMAGE:
        case LIBRAW_NOT_IMPLEMENTED:
            return ERROR_FEATURE_NOT_SUPPORTED;
        case LIBRAW_UNSUFFICIENT_MEMORY:
            return ERROR_NO_MEMORY;
        case LIBRAW_TOO_BIG:
        case LIBRAW_MEMPOOL_OVERFLOW:
            return ERROR_IMAGE_TOO_LARGE;
        case LIBRAW_CANCELLED_BY_CALLBACK:
            return ERROR_USER_ABORT;
        default:
            return ERROR_FILE_CORRUPT;
    }
}

// libraw's flip code (dcraw's: 4 transpose, 2 upside down, 1 mirrored) as the EXIF orientation
// that turns a picture stored that way upright.
int OrientationOfFlip(int flip) {
    static constexpr int ByFlip[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return ByFlip[flip & 7];
}

// libraw demosaics on OpenMP threads. Their start and their barriers cost more than a small
// picture's whole decoding (tens of milliseconds on a busy machine against one or two), so
// pictures below a few megapixels are decoded on the calling thread alone. The setting belongs
// to the calling thread; libgomp comes with libraw and is looked up, not linked.
void UseDemosaicThreads(uint64_t pixels) {
    using SetThreads = void (*)(int);
    static const auto set = reinterpret_cast<SetThreads>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (!set) return;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    set(pixels < (uint64_t(4) << 20) ? 1 : int(cores));
}

class RawDecoder {
public:
    RawDecoder(const uint8_t* data, size_t size, Progress& progress) : Data(data), Size(size) {
        Lib = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK |
                                       LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
        State.Reporter = &progress;
        Lib->set_progress_handler(OnProgress, &State);
        Lib->set_dataerror_handler(OnDataError, &State);
        Lib->set_memerror_handler(OnMemoryError, nullptr);
        libraw_output_params_t& p = Lib->imgdata.params;
        p.output_bps = 8;
        p.output_color = 1;     // sRGB primaries
        p.gamm[0] = 1 / 2.4;    // the sRGB tone curve
        p.gamm[1] = 12.92;
        p.use_camera_wb = 1;    // the white balance the camera recorded
        p.use_camera_matrix = 1;
        p.no_auto_bright = 1;   // the photo's own exposure
        p.user_flip = -1;       // the camera's orientation
        // Mosaic and working buffers of a picture at the pixel limit, and no more: 8 bytes a
        // pixel (four 16-bit channels), with room for the margins around the picture.
        const uint64_t mb = L_GetMaxPixels() * 8 * 2 / (1u << 20);
        p.max_raw_memory_mb = unsigned(std::clamp<uint64_t>(mb, 16, 1u << 20));
    }

    // Reads the file's header. SUCCESS when libraw knows the camera and the picture and its
    // mosaic fit the pixel limit.
    int Open() {
        int status = StatusOf(Lib->open_buffer(const_cast<uint8_t*>(Data), Size));
        if (status != SUCCESS) return status;
        const libraw_image_sizes_t& s = Lib->imgdata.sizes;
        if (s.width == 0 || s.height == 0 || s.raw_width == 0 || s.raw_height == 0)
            return ERROR_FILE_CORRUPT;
        const uint64_t limit = L_GetMaxPixels();
        if (uint64_t(s.width) * s.height > limit) return ERROR_IMAGE_TOO_LARGE;
        if (uint64_t(s.raw_width) * s.raw_height > 2 * limit) return ERROR_IMAGE_TOO_LARGE;
        return SUCCESS;
    }

    // The photo's size once it is turned upright.
    void UprightSize(int* width, int* height) const {
        const libraw_image_sizes_t& s = Lib->imgdata.sizes;
        const bool sideways = s.flip & 4;
        *width = sideways ? s.height : s.width;
        *height = sideways ? s.width : s.height;
    }

    // Demosaics (or, with half, takes each 2 × 2 block as one pixel) into 24-bit BGR, upright.
    int Decode(BitmapHandle& out, bool half) {
        Lib->imgdata.params.half_size = half ? 1 : 0;
        const libraw_image_sizes_t& s = Lib->imgdata.sizes;
        UseDemosaicThreads(uint64_t(s.width) * s.height / (half ? 4 : 1));
        State.DataErrors = 0;  // a damaged preview tried before does not count here
        int status = StatusOf(Lib->unpack());
        if (status == SUCCESS && State.DataErrors) status = ERROR_FILE_CORRUPT;
        if (status != SUCCESS) return status;
        status = StatusOf(Lib->dcraw_process());
        if (status == SUCCESS && State.DataErrors) status = ERROR_FILE_CORRUPT;
        if (status != SUCCESS) return status;
        int width = 0, height = 0, colors = 0, bps = 0;
        Lib->get_mem_image_format(&width, &height, &colors, &bps);
        if (bps != 8 || (colors != 1 && colors != 3)) return ERROR_FEATURE_NOT_SUPPORTED;
        status = AllocateChecked(out, width, height, 24);
        if (status != SUCCESS) return status;
        if (colors == 3) {
            status = StatusOf(Lib->copy_mem_image(out.Data(), int(out.BytesPerLine), 1));
        } else {
            // A monochrome camera: one sample a pixel, widened to grey BGR in place from the
            // right end of each row.
            status = StatusOf(Lib->copy_mem_image(out.Data(), int(out.BytesPerLine), 0));
            for (int y = 0; status == SUCCESS && y < height; ++y) {
                uint8_t* row = out.Row(y);
                for (int x = width - 1; x >= 0; --x)
                    row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = row[x];
            }
        }
        return status;
    }

    // The camera's embedded preview, upright, when it is a JPEG or an 8-bit RGB picture whose
    // bytes all lie in the file.
    int Preview(BitmapHandle& out, Progress& progress) {
        const libraw_thumbnail_t& t = Lib->imgdata.thumbnail;
        // The preview's kind is known once it is unpacked; its size and length before.
        if (t.tlength == 0 || t.tlength > Size) return ERROR_FEATURE_NOT_SUPPORTED;
        if (uint64_t(t.twidth) * t.theight > L_GetMaxPixels()) return ERROR_IMAGE_TOO_LARGE;
        int status = StatusOf(Lib->unpack_thumb());
        if (status == SUCCESS && State.DataErrors) status = ERROR_FILE_CORRUPT;
        if (status != SUCCESS) return status;
        if (t.tformat != LIBRAW_THUMBNAIL_JPEG && t.tformat != LIBRAW_THUMBNAIL_BITMAP)
            return ERROR_FEATURE_NOT_SUPPORTED;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(t.thumb);
        if (!bytes) return ERROR_FILE_CORRUPT;
        if (t.tformat == LIBRAW_THUMBNAIL_JPEG) {
            int w = 0, h = 0;
            status = ReadJpegScaled(bytes, t.tlength, out, progress, nullptr, nullptr, &w, &h);
        } else {
            if (t.tcolors != 3 || uint64_t(t.tlength) < uint64_t(t.twidth) * t.theight * 3)
                return ERROR_FEATURE_NOT_SUPPORTED;
            status = AllocateChecked(out, t.twidth, t.theight, 24);
            for (int y = 0; status == SUCCESS && y < t.theight; ++y)
                SwapRedBlue24(bytes + size_t(y) * t.twidth * 3, out.Row(y), t.twidth);
        }
        if (status != SUCCESS) return status;
        // Previews are stored as the sensor is, like the raw picture.
        return TurnUpright(out, OrientationOfFlip(Lib->imgdata.sizes.flip));
    }

private:
    const uint8_t* Data;
    size_t Size;
    Session State;
    std::unique_ptr<LibRaw> Lib;
};

// The file's EXIF and XMP (exiv2 reads the RAW formats): the picture is already upright, so
// the orientation they hold is not applied again.
void AttachMetadata(const uint8_t* data, size_t size, BitmapHandle& out) {
    int orientation = 1;
    out.Metadata = ReadFileMetadata(data, size, &orientation);
}

}  // namespace

int ReadCameraRaw(ByteReader& in, BitmapHandle& out, Progress& progress) {
    RawDecoder decoder(in.Data(), in.Length(), progress);
    int status = decoder.Open();
    if (status == SUCCESS) status = decoder.Decode(out, false);
    if (status != SUCCESS) return status;
    AttachMetadata(in.Data(), in.Length(), out);
    return SUCCESS;
}

int ReadCameraRawScaled(const uint8_t* data, size_t size, BitmapHandle& out, Progress& progress,
                        const ScaledLoadSize& needed, bool preview, int* fullWidth,
                        int* fullHeight) {
    RawDecoder decoder(data, size, progress);
    int status = decoder.Open();
    if (status != SUCCESS) return status;
    int width = 0, height = 0, minWidth = 0, minHeight = 0;
    decoder.UprightSize(&width, &height);
    if (needed) needed(width, height, &minWidth, &minHeight);
    *fullWidth = width;
    *fullHeight = height;
    bool done = false;
    if (preview) {
        // A preview of another shape than the photo's (black bars, a crop) is not used.
        BitmapHandle small;
        if (decoder.Preview(small, progress) == SUCCESS && small.Width >= minWidth &&
            small.Height >= minHeight &&
            std::abs(int64_t(small.Width) * height - int64_t(small.Height) * width) * 100 <=
                3 * int64_t(small.Height) * width) {
            out = std::move(small);
            done = true;
        }
    }
    if (!done) {
        const bool half = width / 2 >= minWidth && height / 2 >= minHeight;
        status = decoder.Decode(out, half);
        if (status != SUCCESS) return status;
    }
    AttachMetadata(data, size, out);
    return SUCCESS;
}

bool IsCameraRaw(const uint8_t* data, size_t size) {
    return data && SniffCameraRaw(data, size);
}

std::vector<uint8_t> CameraRawExif(const uint8_t* data, size_t size) {
    if (!IsCameraRaw(data, size)) return {};
    int orientation = 1;
    const auto metadata = ReadFileMetadata(data, size, &orientation);
    return metadata ? metadata->Exif : std::vector<uint8_t>{};
}

CodecEntry MakeCameraRawCodec() {
    // Probed before TIFF: most RAW files are TIFF files too.
    return CodecEntry{"RAW", FILE_RAW, {}, {}, 5, SniffCameraRaw, ReadCameraRaw, nullptr};
}

}  // namespace kivo
