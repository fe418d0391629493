#include <dlfcn.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "codecs/heif/Heif.h"
#include "codecs/heif/HeifItems.h"
#include "core/Swizzle.h"
#include "kivo/imaging/ColourProfile.h"
#include "kivo/imaging/File.h"

namespace kivo {
namespace {

// The brands of an ISO-BMFF file's leading ftyp box: 0 not such a file, 1 HEIF (HEVC or any
// other coding), 2 AVIF.
int HeifKind(const uint8_t* head, size_t size) {
    if (size < 16 || std::memcmp(head + 4, "ftyp", 4) != 0) return 0;
    const size_t box = std::min<size_t>(
        size, (size_t(head[0]) << 24) | (size_t(head[1]) << 16) | (size_t(head[2]) << 8) | head[3]);
    auto brand = [&](size_t at, const char* name) { return std::memcmp(head + at, name, 4) == 0; };
    bool heif = false;
    for (size_t at = 8; at + 4 <= box; at += at == 8 ? 8 : 4) {
        if (brand(at, "avif") || brand(at, "avis")) return 2;
        for (const char* name : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"})
            if (brand(at, name)) heif = true;
    }
    return heif ? 1 : 0;
}

bool SniffHeic(const uint8_t* head, size_t size) { return HeifKind(head, size) == 1; }
bool SniffAvif(const uint8_t* head, size_t size) { return HeifKind(head, size) == 2; }

// libheif is opened when the first HEIF or AVIF file is read, not when the program starts: it
// brings the HEVC and AV1 codecs with it, whose loading would cost every start of the program
// (kivo-image, the editor) several milliseconds.
#define KIVO_HEIF_FUNCTIONS(X)                     \
    X(context_alloc)                               \
    X(context_free)                                \
    X(context_get_primary_image_handle)            \
    X(context_read_from_memory_without_copy)       \
    X(context_set_maximum_image_size_limit)        \
    X(decode_image)                                \
    X(decoding_options_alloc)                      \
    X(decoding_options_free)                       \
    X(image_get_height)                            \
    X(image_get_plane_readonly)                    \
    X(image_get_width)                             \
    X(image_handle_get_color_profile_type)         \
    X(image_handle_get_height)                     \
    X(image_handle_get_list_of_metadata_block_IDs) \
    X(image_handle_get_metadata)                   \
    X(image_handle_get_metadata_content_type)      \
    X(image_handle_get_metadata_size)              \
    X(image_handle_get_metadata_type)              \
    X(image_handle_get_nclx_color_profile)         \
    X(image_handle_get_raw_color_profile)          \
    X(image_handle_get_raw_color_profile_size)     \
    X(image_handle_get_width)                      \
    X(image_handle_has_alpha_channel)              \
    X(image_handle_release)                        \
    X(image_release)                               \
    X(nclx_color_profile_free)

struct HeifLibrary {
#define KIVO_HEIF_POINTER(name) decltype(&::heif_##name) name = nullptr;
    KIVO_HEIF_FUNCTIONS(KIVO_HEIF_POINTER)
#undef KIVO_HEIF_POINTER
    bool Loaded = false;
};

HeifLibrary OpenHeif() {
    HeifLibrary lib;
    void* so = ::dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!so) return lib;
    bool all = true;
#define KIVO_HEIF_RESOLVE(name)                                                        \
    lib.name = reinterpret_cast<decltype(&::heif_##name)>(::dlsym(so, "heif_" #name)); \
    all = all && lib.name;
    KIVO_HEIF_FUNCTIONS(KIVO_HEIF_RESOLVE)
#undef KIVO_HEIF_RESOLVE
    lib.Loaded = all;  // the library stays open for the rest of the process
    return lib;
}

const HeifLibrary& Lib() {
    static const HeifLibrary lib = OpenHeif();
    return lib;
}

struct HeifFree {
    void operator()(heif_context* p) const { Lib().context_free(p); }
    void operator()(heif_image_handle* p) const { Lib().image_handle_release(p); }
    void operator()(heif_image* p) const { Lib().image_release(p); }
    void operator()(heif_decoding_options* p) const { Lib().decoding_options_free(p); }
};
using Context = std::unique_ptr<heif_context, HeifFree>;
using Handle = std::unique_ptr<heif_image_handle, HeifFree>;
using Image = std::unique_ptr<heif_image, HeifFree>;
using Options = std::unique_ptr<heif_decoding_options, HeifFree>;

int StatusOf(const heif_error& e) {
    switch (e.code) {
        case heif_error_Ok:
            return SUCCESS;
        case heif_error_Memory_allocation_error:
            return e.subcode == heif_suberror_Security_limit_exceeded ? ERROR_IMAGE_TOO_LARGE
                                                                      : ERROR_NO_MEMORY;
        case heif_error_Unsupported_feature:
        case heif_error_Unsupported_filetype:
            return ERROR_FEATURE_NOT_SUPPORTED;
        case heif_error_Decoder_plugin_error:
            return e.subcode == heif_suberror_Unsupported_codec ? ERROR_FEATURE_NOT_SUPPORTED
                                                                : ERROR_FILE_CORRUPT;
        default:
            return ERROR_FILE_CORRUPT;
    }
}

// Phones that store their wide-gamut photos without an ICC profile describe the colours by
// code points (ITU-T H.273) in an nclx box. Primaries other than sRGB's with the sRGB curve
// (Display P3 photos say 12 and 13) become the matching profile; other curves (video, HDR) are
// not ones a profile of this kind describes, and such pictures are taken as sRGB.
std::vector<uint8_t> NclxProfile(const heif_image_handle* handle) {
    heif_color_profile_nclx* nclx = nullptr;
    const heif_error error = Lib().image_handle_get_nclx_color_profile(handle, &nclx);
    // libheif hands out the description even when it reports code points it does not know.
    std::unique_ptr<heif_color_profile_nclx, decltype(Lib().nclx_color_profile_free)> guard(
        nclx, Lib().nclx_color_profile_free);
    if (error.code != heif_error_Ok || !nclx) return {};
    const heif_transfer_characteristics curve = nclx->transfer_characteristics;
    const bool srgbCurve = curve == heif_transfer_characteristic_IEC_61966_2_1 ||
                           curve == heif_transfer_characteristic_unspecified;
    if (!srgbCurve || nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
        nclx->color_primaries == heif_color_primaries_unspecified)
        return {};
    const float xy[8] = {nclx->color_primary_red_x,   nclx->color_primary_red_y,
                         nclx->color_primary_green_x, nclx->color_primary_green_y,
                         nclx->color_primary_blue_x,  nclx->color_primary_blue_y,
                         nclx->color_primary_white_x, nclx->color_primary_white_y};
    for (float v : xy)
        if (!(v > 0.0f && v < 1.0f)) return {};
    return MakeRgbProfile(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], xy[6], xy[7], 0,
                          "RGB (HEIF colour description)");
}

// The EXIF (without its 4-byte offset to the TIFF header), XMP and ICC blocks of the image.
std::shared_ptr<const BitmapMetadata> ReadBlocks(const heif_image_handle* handle) {
    auto m = std::make_shared<BitmapMetadata>();
    heif_item_id ids[16];
    const int count = Lib().image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids, 16);
    for (int i = 0; i < count; ++i) {
        const std::string type = Lib().image_handle_get_metadata_type(handle, ids[i]);
        const std::string content = Lib().image_handle_get_metadata_content_type(handle, ids[i]);
        const size_t size = Lib().image_handle_get_metadata_size(handle, ids[i]);
        if (size == 0 || size > (size_t(64) << 20)) continue;
        std::vector<uint8_t> block(size);
        if (Lib().image_handle_get_metadata(handle, ids[i], block.data()).code != heif_error_Ok)
            continue;
        if (type == "Exif" && size > 4 && m->Exif.empty()) {
            const size_t skip = (size_t(block[0]) << 24) | (size_t(block[1]) << 16) |
                                (size_t(block[2]) << 8) | block[3];
            if (skip < size - 4) m->Exif.assign(block.begin() + long(4 + skip), block.end());
        } else if (type == "mime" && content == "application/rdf+xml" && m->Xmp.empty()) {
            m->Xmp.assign(block.begin(), block.end());
        }
    }
    const heif_color_profile_type profile = Lib().image_handle_get_color_profile_type(handle);
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        const size_t size = Lib().image_handle_get_raw_color_profile_size(handle);
        if (size > 0 && size < (size_t(64) << 20)) {
            m->Icc.resize(size);
            if (Lib().image_handle_get_raw_color_profile(handle, m->Icc.data()).code !=
                heif_error_Ok)
                m->Icc.clear();
        }
    }
    if (m->Icc.empty()) m->Icc = NclxProfile(handle);
    if (m->Empty()) return nullptr;
    return m;
}

}  // namespace

int ReadHeif(ByteReader& in, BitmapHandle& out, Progress& progress) {
    if (!Lib().Loaded) return ERROR_FEATURE_NOT_SUPPORTED;
    if (!HeifItemsSound(in.Data(), in.Length())) return ERROR_FILE_CORRUPT;
    Context context(Lib().context_alloc());
    if (!context) return ERROR_NO_MEMORY;
    // libheif checks each side of every image it builds (a grid's canvas, a tile, the picture)
    // against this limit before it allocates. Twice the side of the largest square picture we
    // hold is libheif's own 32768 by default and keeps panoramas.
    const uint64_t largestSquareSide = uint64_t(std::sqrt(double(L_GetMaxPixels())));
    const int sideLimit = int(std::min<uint64_t>(2 * largestSquareSide, uint64_t(1) << 15));
    Lib().context_set_maximum_image_size_limit(context.get(), sideLimit);
    heif_error e =
        Lib().context_read_from_memory_without_copy(context.get(), in.Data(), in.Length(), nullptr);
    if (e.code != heif_error_Ok) return StatusOf(e);
    heif_image_handle* raw = nullptr;
    e = Lib().context_get_primary_image_handle(context.get(), &raw);
    if (e.code != heif_error_Ok) return StatusOf(e);
    Handle handle(raw);
    const int width = Lib().image_handle_get_width(handle.get());
    const int height = Lib().image_handle_get_height(handle.get());
    const bool alpha = Lib().image_handle_has_alpha_channel(handle.get()) != 0;
    // Checked before decoding: the decoder allocates its planes at once.
    if (width <= 0 || height <= 0) return ERROR_FILE_CORRUPT;
    if (uint64_t(width) * uint64_t(height) > L_GetMaxPixels()) return ERROR_IMAGE_TOO_LARGE;
    // A grid's canvas size is stored apart from the size the file declares for the picture, and
    // a damaged file can pair a thumbnail-sized declaration with a canvas of gigapixels that
    // libheif would fill before handing it back. The canvas may exceed the declared size only
    // by coding padding and the crop around it.
    Lib().context_set_maximum_image_size_limit(context.get(),
                                               std::min(sideLimit, std::max(width, height) + 128));

    Options options(Lib().decoding_options_alloc());
    if (!options) return ERROR_NO_MEMORY;
    options->ignore_transformations = 0;
    const int bpp = alpha ? 32 : 24;
    const int channels = alpha ? 4 : 3;
    // The picture is allocated once libheif has decoded and let go of its coded planes: the
    // decoder's own frames and the bitmap are never held together.
    heif_image* decoded = nullptr;
    e = Lib().decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                           alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                           options.get());
    if (e.code != heif_error_Ok) return StatusOf(e);
    Image image(decoded);
    const int w = Lib().image_get_width(image.get(), heif_channel_interleaved);
    const int h = Lib().image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane =
        Lib().image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || w <= 0 || h <= 0) return ERROR_FILE_CORRUPT;
    int status = AllocateChecked(out, w, h, bpp);
    if (status != SUCCESS) return status;
    if (stride < w * channels) return ERROR_FILE_CORRUPT;
    auto copyRow = [&](int y) {
        const uint8_t* s = plane + size_t(y) * size_t(stride);
        uint8_t* d = out.Row(y);
        if (alpha)
            SwapRedBlue32(s, d, size_t(w));
        else
            SwapRedBlue24(s, d, size_t(w));
        std::memset(d + size_t(w) * channels, 0, size_t(out.BytesPerLine) - size_t(w) * channels);
    };
    status = ConvertRowsInBands(h, progress, copyRow);
    if (status != SUCCESS) return status;
    out.Metadata = ReadBlocks(handle.get());
    return SUCCESS;
}

CodecEntry MakeHeicCodec() {
    return CodecEntry{"HEIC", FILE_HEIC, {}, {}, 10, SniffHeic, ReadHeif, nullptr};
}

CodecEntry MakeAvifCodec() {
    return CodecEntry{"AVIF", FILE_AVIF, {}, {}, 10, SniffAvif, ReadHeif, nullptr};
}

}  // namespace kivo
