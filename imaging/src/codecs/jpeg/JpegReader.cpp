#include <algorithm>
#include <cstring>

#include "codecs/jpeg/Jpeg.h"
#include "codecs/jpeg/JpegError.h"
#include "core/BackgroundPrefault.h"
#include "kivo/imaging/File.h"

namespace kivo {
namespace {

// Legitimate progressive files have about ten scans; thousands of tiny scans only make the
// decoder spin.
constexpr int MaxScans = 1000;
constexpr int RowsPerCall = 16;

struct ScanLimit {
    jpeg_progress_mgr Pub;
};

void CheckScanCount(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MaxScans) ERREXIT(cinfo, JERR_BAD_SCAN_SCRIPT);
}

// Everything the decoder needs, as plain data: it is what survives a longjmp.
struct DecodeJob {
    const uint8_t* Data;
    size_t Size;
    BitmapHandle* Out;
    Progress* Report;
    bool Grey;
    // When set: given the file's size, the least size wanted, for the DCT scaling.
    JpegMinimumSize Needed = nullptr;
    void* NeededContext = nullptr;
    int FullWidth = 0;  // the file's own geometry
    int FullHeight = 0;
    BackgroundPrefault* Prefault = nullptr;  // started once the picture is allocated
};

// The largest of 1/8, 1/4, 1/2 (or 1/1) whose output still covers min × min; libjpeg rounds
// the scaled sizes up.
unsigned ScaleDenominator(unsigned width, unsigned height, int minWidth, int minHeight) {
    for (unsigned d : {8u, 4u, 2u})
        if ((width + d - 1) / d >= unsigned(std::max(minWidth, 1)) &&
            (height + d - 1) / d >= unsigned(std::max(minHeight, 1)))
            return d;
    return 1;
}

inline uint8_t Div255(unsigned v) { return uint8_t((v + 127) / 255); }

// CMYK rows → B, G, R (see Jpeg.h for the two conversions).
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        bgr[0] = Div255(y * k);
        bgr[1] = Div255(m * k);
        bgr[2] = Div255(c * k);
    }
}

// The caller holds the C++ objects; this function holds only plain data and libjpeg's structs.
int Decode(DecodeJob* job) {
    jpeg_decompress_struct cinfo;
    jpeg::ErrorManager errors;
    ScanLimit limit;
    cinfo.err = jpeg::InstallErrorManager(&errors, ERROR_FILE_CORRUPT);
    if (setjmp(errors.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        return errors.Status;
    }
    jpeg_create_decompress(&cinfo);
    limit.Pub.progress_monitor = CheckScanCount;
    cinfo.progress = &limit.Pub;
    jpeg_mem_src(&cinfo, job->Data, static_cast<unsigned long>(job->Size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) ERREXIT(&cinfo, JERR_NO_IMAGE);

    int status = SUCCESS;
    bool cmyk = false;
    switch (cinfo.num_components) {
        case 1:
            cinfo.out_color_space = JCS_GRAYSCALE;
            break;
        case 3:
            if (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB)
                status = ERROR_FEATURE_NOT_SUPPORTED;
            cinfo.out_color_space = JCS_EXT_BGR;
            break;
        case 4:
            if (cinfo.jpeg_color_space != JCS_CMYK && cinfo.jpeg_color_space != JCS_YCCK)
                status = ERROR_FEATURE_NOT_SUPPORTED;
            cinfo.out_color_space = JCS_CMYK;
            cmyk = true;
            break;
        default:
            status = ERROR_FEATURE_NOT_SUPPORTED;
    }
    job->FullWidth = int(cinfo.image_width);
    job->FullHeight = int(cinfo.image_height);
    cinfo.scale_num = 1;
    if (job->Needed) {
        int minWidth = 0, minHeight = 0;
        job->Needed(job->NeededContext, job->FullWidth, job->FullHeight, &minWidth, &minHeight);
        cinfo.scale_denom =
            ScaleDenominator(cinfo.image_width, cinfo.image_height, minWidth, minHeight);
    }
    if (status == SUCCESS) {
        // The size check is on the file's own geometry, before the reduced one is asked for.
        if (uint64_t(cinfo.image_width) * cinfo.image_height > L_GetMaxPixels())
            status = ERROR_IMAGE_TOO_LARGE;
        jpeg_calc_output_dimensions(&cinfo);
    }
    if (status == SUCCESS)
        status = AllocateChecked(*job->Out, cinfo.output_width, cinfo.output_height,
                                 cinfo.num_components == 1 ? 8 : 24);
    if (status != SUCCESS) {
        jpeg_destroy_decompress(&cinfo);
        return status;
    }
    job->Grey = cinfo.num_components == 1;

    // libjpeg decodes on this core; the picture's pages are faulted in on another meanwhile.
    job->Prefault->Start(job->Out->Data(), job->Out->DataSize());
    jpeg_start_decompress(&cinfo);
    const int width = int(cinfo.output_width), height = int(cinfo.output_height);
    if (width != job->Out->Width || height != job->Out->Height) status = ERROR_INTERNAL;
    JSAMPARRAY cmykRows = nullptr;
    if (cmyk && status == SUCCESS)
        cmykRows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              JDIMENSION(width) * 4, RowsPerCall);
    JSAMPROW rows[RowsPerCall];
    while (status == SUCCESS && cinfo.output_scanline < cinfo.output_height) {
        const int first = int(cinfo.output_scanline);
        const int n = std::min(RowsPerCall, height - first);
        for (int i = 0; i < n; ++i) rows[i] = cmyk ? cmykRows[i] : job->Out->Row(first + i);
        const int got = int(jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)));
        if (errors.MissingData || got <= 0) {
            status = ERROR_FILE_CORRUPT;
            break;
        }
        if (cmyk)
            for (int i = 0; i < got; ++i)
                CmykToBgr(cmykRows[i], job->Out->Row(first + i), width, cinfo.saw_Adobe_marker);
        if (!job->Report->Report(int64_t(first + got) * 100 / height)) status = ERROR_USER_ABORT;
    }
    // All rows are in: what follows the last scan (trailing markers, a missing EOI) does not
    // change the picture, so it is not read.
    jpeg_destroy_decompress(&cinfo);
    return status;
}

}  // namespace

int ReadJpeg(ByteReader& in, BitmapHandle& out, Progress& progress) {
    int width = 0, height = 0;
    return ReadJpegScaled(in.Data(), in.Length(), out, progress, nullptr, nullptr, &width, &height);
}

int ReadJpegScaled(const uint8_t* data, size_t size, BitmapHandle& out, Progress& progress,
                   JpegMinimumSize needed, void* context, int* fullWidth, int* fullHeight) {
    // Joined before this returns, so never outlives `out`'s pixels.
    BackgroundPrefault prefault;
    DecodeJob job{data, size, &out, &progress, false};
    job.Prefault = &prefault;
    job.Needed = needed;
    job.NeededContext = context;
    const int status = Decode(&job);
    *fullWidth = job.FullWidth;
    *fullHeight = job.FullHeight;
    if (status != SUCCESS) return status;
    if (job.Grey) {
        out.Palette.resize(256);
        for (int i = 0; i < 256; ++i)
            out.Palette[i] = RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    return SUCCESS;
}

namespace {

uint32_t ReadU16(const uint8_t* p, bool le) { return le ? p[0] | p[1] << 8 : p[0] << 8 | p[1]; }
uint32_t ReadU32(const uint8_t* p, bool le) {
    return le ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
              : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

bool JpegSize(const uint8_t* data, size_t size, int* width, int* height) {
    size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size) return false;
        // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            if (length < 7) return false;
            *height = int(ReadU16(data + at + 5, false));
            *width = int(ReadU16(data + at + 7, false));
            return *width > 0 && *height > 0;
        }
        if (marker == 0xDA || marker == 0xD9) return false;
        at += 2 + length;
    }
    return false;
}

bool FindExifThumbnail(const uint8_t* data, size_t size, const uint8_t** thumb, size_t* thumbSize) {
    // Markers after SOI, up to the first scan; APP1 "Exif\0\0" holds a TIFF structure whose
    // second IFD names the thumbnail's offset (0x0201) and length (0x0202).
    size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const uint8_t marker = data[at + 1];
        if (marker == 0xDA || marker == 0xD9) break;
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size) break;
        const uint8_t* seg = data + at + 4;
        const size_t segSize = length - 2;
        if (marker == 0xE1 && segSize > 14 && std::memcmp(seg, "Exif\0\0", 6) == 0) {
            const uint8_t* tiff = seg + 6;
            const size_t tiffSize = segSize - 6;
            const bool le = tiff[0] == 'I';
            if ((tiff[0] != 'I' && tiff[0] != 'M') || tiff[1] != tiff[0]) return false;
            uint32_t ifd = ReadU32(tiff + 4, le);
            if (ifd < 8 || size_t(ifd) + 2 > tiffSize) return false;
            const uint32_t count0 = ReadU16(tiff + ifd, le);
            const size_t next = size_t(ifd) + 2 + size_t(count0) * 12;
            if (next + 4 > tiffSize) return false;
            const uint32_t ifd1 = ReadU32(tiff + next, le);
            if (ifd1 < 8 || size_t(ifd1) + 2 > tiffSize) return false;
            const uint32_t count1 = ReadU16(tiff + ifd1, le);
            uint32_t offset = 0, bytes = 0;
            for (uint32_t i = 0; i < count1; ++i) {
                const size_t e = size_t(ifd1) + 2 + size_t(i) * 12;
                if (e + 12 > tiffSize) return false;
                const uint32_t tag = ReadU16(tiff + e, le);
                const uint32_t type = ReadU16(tiff + e + 2, le);
                const uint32_t value =
                    type == 3 ? ReadU16(tiff + e + 8, le) : ReadU32(tiff + e + 8, le);
                if (tag == 0x0201) offset = value;
                if (tag == 0x0202) bytes = value;
            }
            if (offset == 0 || bytes < 4 || size_t(offset) + bytes > tiffSize) return false;
            *thumb = tiff + offset;
            *thumbSize = bytes;
            return true;
        }
        at += 2 + length;
    }
    return false;
}

}  // namespace kivo

namespace kivo {
namespace {

// Every JPEG stream starts with SOI followed by another marker.
bool SniffJpeg(const uint8_t* head, size_t size) {
    return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

}  // namespace

CodecEntry MakeJpegCodec() {
    return CodecEntry{"JPEG",          FILE_JPEG, {FILE_JPEG, FILE_LEAD1JFIF},
                      {8, 16, 24, 32}, 10,        SniffJpeg,
                      ReadJpeg,        WriteJpeg};
}

}  // namespace kivo
