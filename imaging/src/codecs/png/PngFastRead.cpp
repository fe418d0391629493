// The common PNG, read without libpng: 8-bit RGB or RGBA, not interlaced, no tRNS. All IDAT data
// is inflated in one call by libdeflate (about twice as fast as zlib's inflate) into the bitmap's
// own memory (by zlib, part by part, when joining the IDAT chunks for libdeflate would cost more
// than a byte a pixel), and the rows are unfiltered and swizzled into their places. Anything else,
// and any file this path finds fault with (a bad CRC, a short or long stream, an unknown filter),
// goes to the libpng reader, which reports it as it always has.

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/png/Png.h"
#include "core/Swizzle.h"
#include "kivo/imaging/File.h"

namespace kivo {
namespace {

uint32_t Big32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Inflates a zlib stream split over several parts into exactly `size` bytes at `out`; false for
// a damaged stream, one that ends early or late, or data after its end.
bool InflateParts(const std::vector<std::pair<const uint8_t*, size_t>>& parts, uint8_t* out,
                  size_t size) {
    if (size > UINT32_MAX) return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_out = out;
    z.avail_out = uInt(size);
    int status = Z_OK;
    for (size_t i = 0; i < parts.size() && status == Z_OK; ++i) {
        for (size_t done = 0; done < parts[i].second && status == Z_OK;) {
            const size_t chunk = std::min<size_t>(parts[i].second - done, 1u << 30);
            z.next_in = const_cast<Bytef*>(parts[i].first + done);
            z.avail_in = uInt(chunk);
            status = inflate(&z, Z_NO_FLUSH);
            done += chunk - z.avail_in;
            if (status == Z_STREAM_END && (done != parts[i].second || i + 1 != parts.size()))
                status = Z_DATA_ERROR;
            if (status == Z_OK && z.avail_in != 0) status = Z_BUF_ERROR;
        }
    }
    const bool whole = status == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    return whole;
}

// Undoes one row's filter: `in` the filtered samples, `prev` the row above unfiltered (null for
// the first row), `out` the row unfiltered.
template <int N>
bool Unfilter(int filter, const uint8_t* __restrict in, const uint8_t* __restrict prev,
              uint8_t* __restrict out, size_t bytes) {
    switch (filter) {
        case 0:
            std::memcpy(out, in, bytes);
            return true;
        case 1:
            for (size_t i = 0; i < N && i < bytes; ++i) out[i] = in[i];
            for (size_t i = N; i < bytes; ++i) out[i] = uint8_t(in[i] + out[i - N]);
            return true;
        case 2:
            if (prev)
                for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(in[i] + prev[i]);
            else
                std::memcpy(out, in, bytes);
            return true;
        case 3:
            for (size_t i = 0; i < bytes; ++i) {
                const int left = i >= N ? out[i - N] : 0, up = prev ? prev[i] : 0;
                out[i] = uint8_t(in[i] + ((left + up) >> 1));
            }
            return true;
        case 4:
            for (size_t i = 0; i < bytes; ++i) {
                const int left = i >= N ? out[i - N] : 0, up = prev ? prev[i] : 0;
                const int corner = i >= N && prev ? prev[i - N] : 0;
                out[i] = uint8_t(in[i] + Paeth(left, up, corner));
            }
            return true;
        default:
            return false;
    }
}

}  // namespace

int ReadPngFast(ByteReader& in, BitmapHandle& out, Progress& progress) {
    const uint8_t* data = in.Data();
    const size_t size = in.Length();
    if (size < 8 + 25 || std::memcmp(data + 12, "IHDR", 4) != 0 || Big32(data + 8) != 13) return 0;
    const uint8_t* ihdr = data + 16;
    const uint32_t width = Big32(ihdr), height = Big32(ihdr + 4);
    const int depth = ihdr[8], colourType = ihdr[9], interlace = ihdr[12];
    if (depth != 8 || (colourType != 2 && colourType != 6) || interlace != 0 || ihdr[10] != 0 ||
        ihdr[11] != 0 || width == 0 || height == 0 || width > (1u << 24) || height > (1u << 24))
        return 0;
    if (uint64_t(width) * height > L_GetMaxPixels()) return 0;  // libpng reports it

    // The IDAT chunks, each CRC-checked; a tRNS chunk (RGB transparency) is left to libpng.
    std::vector<std::pair<const uint8_t*, size_t>> parts;
    size_t compressed = 0;
    bool ended = false;
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = Big32(data + at);
        if (length > size - at - 12) return 0;
        const uint8_t* type = data + at + 4;
        const uint8_t* body = type + 4;
        if (std::memcmp(type, "tRNS", 4) == 0) return 0;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (libdeflate_crc32(0, type, size_t(length) + 4) != Big32(body + length)) return 0;
            parts.emplace_back(body, length);
            compressed += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            break;
        }
        at += 12 + size_t(length);
    }
    if (parts.empty() || !ended) return 0;
    // A stream split over several IDAT chunks is joined for libdeflate while the copy costs no
    // more than a byte a pixel; a larger one is inflated part by part with zlib instead, so the
    // reader never holds more than the picture and a byte a pixel.
    const bool joinable = parts.size() == 1 || compressed <= uint64_t(width) * height;
    std::vector<uint8_t> joined;
    const uint8_t* stream = parts.front().first;
    if (parts.size() > 1 && joinable) {
        joined.resize(compressed);
        size_t at = 0;
        for (const auto& [p, n] : parts) {
            std::memcpy(joined.data() + at, p, n);
            at += n;
        }
        stream = joined.data();
    }

    const int channels = colourType == 6 ? 4 : 3;
    const size_t rowBytes = size_t(width) * size_t(channels);
    const size_t stride = rowBytes + 1;
    const size_t bytesPerLine = size_t(BytesPerLineFor(int(width), channels * 8));
    // The stream is inflated into the bitmap's own memory, then each row is unfiltered and
    // turned to B, G, R in turn, top down, into its place: no second picture-sized buffer, and
    // so no second picture's worth of fresh pages to fault in. Rows of the stream are one byte
    // longer than the bitmap's when its rows need no padding: the spare bytes past the last row
    // make room. Where the bitmap's rows are longer, the stream goes at the end of the buffer.
    // Either way a row's place never reaches into a later row's data, which is still to read.
    const size_t spare = stride > bytesPerLine ? (stride - bytesPerLine) * height : 0;
    const size_t at = bytesPerLine > stride ? (bytesPerLine - stride) * height : 0;
    int status = AllocateChecked(out, width, height, channels * 8, spare);
    if (status != SUCCESS) return status;
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater) return ERROR_NO_MEMORY;
    uint8_t* raw = out.Data() + at;
    const bool inflated =
        joinable ? libdeflate_zlib_decompress(inflater.get(), stream, compressed, raw,
                                              stride * height, nullptr) == LIBDEFLATE_SUCCESS
                 : InflateParts(parts, raw, stride * height);
    if (!inflated) {
        out.Release();
        return 0;
    }
    // The row above and this row, unfiltered in PNG order, in two buffers that stay in the cache.
    std::vector<uint8_t> rows(2 * rowBytes);
    uint8_t* prev = nullptr;
    uint8_t* cur = rows.data();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = raw + stride * y;
        const bool ok = channels == 3 ? Unfilter<3>(row[0], row + 1, prev, cur, rowBytes)
                                      : Unfilter<4>(row[0], row + 1, prev, cur, rowBytes);
        if (!ok) {
            out.Release();
            return 0;
        }
        uint8_t* d = out.Row(int(y));
        if (channels == 3)
            SwapRedBlue24(cur, d, width);
        else
            SwapRedBlue32(cur, d, width);
        std::memset(out.Row(int(y)) + rowBytes, 0, bytesPerLine - rowBytes);
        prev = cur;
        cur = cur == rows.data() ? rows.data() + rowBytes : rows.data();
        if ((y & 63) == 63 && !progress.Report(int64_t(y + 1) * 100 / height)) {
            out.Release();
            return ERROR_USER_ABORT;
        }
    }
    return progress.Finish() ? SUCCESS : ERROR_USER_ABORT;
}

}  // namespace kivo
