/*
 * Reads BMP pictures into TFastBMP, a 24-bit buffer of blue-green-red rows, and writes that buffer
 * back as a plain bottom-up 24-bit BMP. Input may be 1, 4, 8, 16, 24 or 32 bits, uncompressed,
 * RLE8, RLE4 or bit-field masked. CreateFromFile reads the whole file and hands it to
 * CreateFromMemory, which runs ReadHeader, finds the pixel offset, reads the palette and then
 * fills a zero-filled picture through either DecodeRle or DecodeRows. Every row is reached through
 * RowTable[y], RowStride bytes apart, with y = 0 the top row; the constructor relies on BuildRows
 * to set stride, size and table together. Malformed input ends in EFastBMPError, thrown through
 * Fail.
 */
#include "FastBMP.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "kivo/imaging/ReplaceFile.h"
#include "kivo/imaging/Status.h"

namespace kivo::morefilters {

namespace {

// Compression values as stored at offset 16 of the info header; any value not listed here is
// turned away by the depth switch in ReadHeader.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

// The file header holds 'BM', the file size, reserved words and the pixel offset at byte 10; the
// info header starts right after it.
constexpr size_t FileHeaderSize = 14;

// BMP stores every field little-endian; I32 reads the same bytes as signed, so 0xFFFFFF9C gives
// -100 for a top-down height.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return int32_t(U32(p)); }

// Little-endian writers; only the low 16 or 32 bits of v are stored.
void PutU16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}

// The fields follow the byte order of a palette entry and of a 24-bit BMP pixel, blue first.
struct TColour {
    uint8_t B = 0, G = 0, R = 0;
};

// One channel of a 16- or 32-bit pixel described by a bit mask, widened to 8 bits by repeating
// its bits from the top (5 bits abcde become abcdeabc), so full scale stays 255 and zero stays 0.
struct TMaskChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    // Shift is the position of the lowest set bit and Bits the count of set bits; 0x03E0 gives
    // Shift 5 and Bits 5. A zero mask leaves Bits 0, so Get returns 0 for that channel.
    explicit TMaskChannel(uint32_t mask) : Mask(mask) {
        if (mask == 0) return;
        Shift = std::countr_zero(mask);
        Bits = std::min(std::popcount(mask >> Shift), 32);
    }
    uint8_t Get(uint32_t pixel) const {
        if (Bits == 0) return 0;
        const uint32_t v = (pixel & Mask) >> Shift;
        // Wider channels keep their top 8 bits, so a 10-bit 0x3FF gives 0xFF.
        if (Bits >= 8) return uint8_t(v >> (Bits - 8));
        uint32_t out = 0;
        // For 5 bits the loop runs twice, giving 10 bits, and total is 10; v = 16 (10000) becomes
        // 1000010000, and the shift right by 2 leaves 132.
        for (int filled = 0; filled < 8; filled += Bits) out = (out << Bits) | v;
        const int total = ((8 + Bits - 1) / Bits) * Bits;
        return uint8_t(out >> (total - 8));
    }
};

// Values ReadHeader gathers from either header form; a negative Height survives here and is only
// turned into a row count by CreateFromMemory.
struct THeader {
    int64_t Width = 0;
    int64_t Height = 0;  // negative: top-down rows
    uint32_t BitCount = 0;
    uint32_t Compression = BI_RGB;
    uint32_t ColoursUsed = 0;
    uint32_t Masks[3] = {0, 0, 0};  // red, green, blue
    bool HasMasks = false;
    size_t PaletteEntrySize = 4;
    size_t PaletteOffset = 0;  // file offset of the colour table
};

[[noreturn]] void Fail(const char* what) { throw EFastBMPError(what); }

// The buffer needs at least 26 bytes, the 14-byte file header plus the smallest 12-byte info
// header, so the header size and the core fields can always be read. The pixel offset and the
// pixel data are left to CreateFromMemory.
THeader ReadHeader(const uint8_t* data, size_t size) {
    if (size < FileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') Fail("not a BMP file");
    THeader h;
    const uint8_t* ih = data + FileHeaderSize;
    const uint32_t headerSize = U32(ih);
    // The whole declared info header must lie inside the buffer before any field past its first 12
    // bytes is read.
    if (headerSize < 12 || FileHeaderSize + headerSize > size) Fail("truncated BMP header");
    if (headerSize == 12) {
        // OS/2 1.x / Windows 2 core header: 16-bit sizes, 3-byte palette entries.
        h.Width = U16(ih + 4);
        h.Height = U16(ih + 6);
        h.BitCount = U16(ih + 10);
        h.PaletteEntrySize = 3;
    } else {
        if (headerSize < 16) Fail("bad BMP header size");
        h.Width = I32(ih + 4);
        h.Height = I32(ih + 8);
        h.BitCount = U16(ih + 14);
        if (headerSize >= 20) h.Compression = U32(ih + 16);
        if (headerSize >= 36) h.ColoursUsed = U32(ih + 32);
        // Sizes 16, 64 and 41 to 51 are taken as OS/2 2.x headers, which get no masks here and
        // allow only compressions 0 to 2. Other headers of 52 bytes or more carry the red, green
        // and blue masks at offsets 40, 44 and 48.
        const bool os2v2 =
            headerSize == 16 || headerSize == 64 || (headerSize > 40 && headerSize < 52);
        if (os2v2 && h.Compression > BI_RLE4) Fail("unsupported OS/2 BMP compression");
        if (!os2v2 && headerSize >= 52) {
            h.Masks[0] = U32(ih + 40);
            h.Masks[1] = U32(ih + 44);
            h.Masks[2] = U32(ih + 48);
            // Masks in a longer header only count when the compression asks for bit fields;
            // otherwise DecodeRows falls back to its default layout.
            h.HasMasks = h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS;
        } else if (headerSize == 40 &&
                   (h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS)) {
            // The masks follow a plain 40-byte header.
            const size_t maskBytes = h.Compression == BI_ALPHABITFIELDS ? 16 : 12;
            if (FileHeaderSize + 40 + maskBytes > size) Fail("truncated BMP bit fields");
            for (int i = 0; i < 3; ++i) h.Masks[i] = U32(ih + 40 + 4 * i);
            h.HasMasks = true;
            h.PaletteOffset = FileHeaderSize + 40 + maskBytes;
        }
    }
    // Unless bit-field masks already moved it, the colour table starts straight after the info
    // header.
    if (h.PaletteOffset == 0) h.PaletteOffset = FileHeaderSize + headerSize;

    // Width must be positive and height nonzero of either sign; the lowest int32 height is refused
    // because its magnitude has no positive int32 value.
    if (h.Width <= 0 || h.Height == 0 || h.Height == std::numeric_limits<int32_t>::min())
        Fail("bad BMP size");
    // Each depth allows only what its decoder handles: RLE8 only at 8 bits, RLE4 only at 4, masks
    // only at 16 or 32, and 24 bits only uncompressed. Any other depth fails.
    switch (h.BitCount) {
        case 1:
        case 4:
        case 8:
            if (!(h.Compression == BI_RGB || (h.Compression == BI_RLE8 && h.BitCount == 8) ||
                  (h.Compression == BI_RLE4 && h.BitCount == 4)))
                Fail("unsupported BMP compression");
            break;
        case 16:
        case 32:
            if (h.Compression != BI_RGB && !h.HasMasks) Fail("unsupported BMP compression");
            break;
        case 24:
            if (h.Compression != BI_RGB) Fail("unsupported BMP compression");
            break;
        default:
            Fail("unsupported BMP depth");
    }
    return h;
}

// Above 8 bits the palette is empty. Otherwise it always has 2^BitCount entries, so every index
// the decoders take from pixel data is in range; an 8-bit file with ColoursUsed 16 fills entries 0
// to 15 and leaves the rest black.
std::vector<TColour> ReadPalette(const THeader& h, const uint8_t* data, size_t pixelOffset) {
    std::vector<TColour> palette;
    if (h.BitCount > 8) return palette;
    const size_t maxEntries = size_t(1) << h.BitCount;
    size_t count = h.ColoursUsed == 0 ? maxEntries : std::min<size_t>(h.ColoursUsed, maxEntries);
    // A palette never reaches into the pixel data.
    if (pixelOffset < h.PaletteOffset) count = 0;
    // When pixelOffset is below PaletteOffset the unsigned difference wraps, but count is already
    // 0 and min keeps it 0. Otherwise this caps the entries to what fits before the pixels, e.g.
    // 64 bytes of 4-byte entries give 16.
    count = std::min(count, (pixelOffset - h.PaletteOffset) / h.PaletteEntrySize);
    palette.resize(maxEntries);  // missing entries stay black
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + h.PaletteOffset + i * h.PaletteEntrySize;
        palette[i] = TColour{e[0], e[1], e[2]};
    }
    return palette;
}

// Decodes an RLE8 or RLE4 stream. Rows arrive bottom-first for a bottom-up file.
void DecodeRle(const THeader& h, const uint8_t* p, const uint8_t* end,
               const std::vector<TColour>& palette, TFastBMP& bmp) {
    const bool rle4 = h.Compression == BI_RLE4;
    const bool bottomUp = h.Height > 0;
    int64_t x = 0;
    int64_t line = 0;  // lines in file order
    // put clips to the picture but always advances x, so pixels past the right edge are consumed
    // and dropped. Pixels the stream skips keep the picture's zero fill, which is black.
    auto put = [&](uint32_t index) {
        if (x < bmp.Width && line < bmp.Height) {
            const int y = bottomUp ? int(bmp.Height - 1 - line) : int(line);
            const TColour& c = palette[index];
            uint8_t* px = bmp.Pixel(int(x), y);
            px[0] = c.B;
            px[1] = c.G;
            px[2] = c.R;
        }
        ++x;
    };
    // Each pass reads one two-byte pair. A nonzero count is an encoded run; a zero count is an
    // escape, where 0 ends the line, 1 ends the picture, 2 is a delta and 3 or more an absolute
    // run. Decoding also stops on a truncated pair or once every line has been passed.
    while (p + 2 <= end && line < bmp.Height) {
        const uint8_t count = p[0];
        const uint8_t value = p[1];
        p += 2;
        if (count > 0) {
            // In RLE4 the run alternates the high and the low nibble of value, so 5 times 0x12
            // gives indices 1, 2, 1, 2, 1.
            for (unsigned i = 0; i < count; ++i)
                put(rle4 ? ((i & 1) ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++line;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // A delta moves right by p[0] and on by p[1] lines in file order without writing; a
            // pair missing its two delta bytes ends decoding.
            if (p + 2 > end) break;
            x += p[0];
            line += p[1];
            p += 2;
        } else {
            // An absolute run of value pixels takes value bytes in RLE8 and half of that, rounded
            // up, in RLE4. Five RLE4 pixels read 3 bytes and advance 4 because of the padding. A
            // run longer than the rest of the stream ends decoding.
            const size_t bytes = rle4 ? (size_t(value) + 1) / 2 : value;
            if (size_t(end - p) < bytes) break;
            for (unsigned i = 0; i < value; ++i)
                put(rle4 ? ((i & 1) ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i]);
            p += bytes + (bytes & 1);  // absolute runs are padded to 16 bits
        }
    }
}

// Before this is called, CreateFromMemory has checked that Height rows of srcStride bytes fit
// after pixels. Each source row is padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4
// = 12 bytes.
void DecodeRows(const THeader& h, const uint8_t* pixels, const std::vector<TColour>& palette,
                TFastBMP& bmp) {
    const uint64_t srcStride = ((uint64_t(bmp.Width) * h.BitCount + 31) / 32) * 4;
    const bool bottomUp = h.Height > 0;
    uint32_t masks[3] = {h.Masks[0], h.Masks[1], h.Masks[2]};
    // Without masks, 16 bits means 5-5-5 with the top bit unused, and 32 bits means 8-8-8 in the
    // low three bytes.
    if (!h.HasMasks) {
        if (h.BitCount == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
        }
    }
    const TMaskChannel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int line = 0; line < bmp.Height; ++line) {
        const uint8_t* src = pixels + srcStride * uint64_t(line);
        uint8_t* dst = bmp.RowTable[size_t(bottomUp ? bmp.Height - 1 - line : line)];
        switch (h.BitCount) {
            case 1:
            case 4:
            case 8: {
                const unsigned bits = h.BitCount;
                const unsigned perByte = 8 / bits;
                const unsigned mask = (1u << bits) - 1;
                for (int x = 0; x < bmp.Width; ++x) {
                    // The leftmost pixel sits in the high bits. At 1 bit, x = 0 reads bit 7 and x
                    // = 7 reads bit 0; at 4 bits, x = 1 gets shift 0, the low nibble.
                    const unsigned shift = 8 - bits * (1 + unsigned(x) % perByte);
                    const TColour& c = palette[(src[x / perByte] >> shift) & mask];
                    dst[3 * x] = c.B;
                    dst[3 * x + 1] = c.G;
                    dst[3 * x + 2] = c.R;
                }
                break;
            }
            case 16:
            case 32:
                for (int x = 0; x < bmp.Width; ++x) {
                    const uint32_t v = h.BitCount == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
                    dst[3 * x] = blue.Get(v);
                    dst[3 * x + 1] = green.Get(v);
                    dst[3 * x + 2] = red.Get(v);
                }
                break;
            case 24:
                // 24-bit BMP pixels are already blue-green-red, so a row copies straight across;
                // the source padding is not copied.
                std::memcpy(dst, src, 3 * size_t(bmp.Width));
                break;
        }
    }
}

}  // namespace

// Width % 4 padding bytes bring 3 * Width up to a multiple of 4 (width 5: 15 + 1 = 16), the same
// stride BuildRows derives. Sizes below 1 x 1 are refused, and so is a block that would exceed
// INT32_MAX bytes.
TFastBMP::TFastBMP(int width, int height) {
    if (width < 1 || height < 1) throw EFastBMPError("picture size must be at least 1 x 1");
    const int64_t stride = 3 * int64_t(width) + width % 4;
    if (stride * height > std::numeric_limits<int32_t>::max())
        throw EFastBMPError("picture too large");
    Width = width;
    Height = height;
    Storage = std::make_unique<uint8_t[]>(size_t(stride * height));  // zero-filled
    PixelData = Storage.get();
    BuildRows();
}

TFastBMP::~TFastBMP() = default;

// Derives padding, stride, DataSize and every row pointer from Width, Height and PixelData, so it
// must run after all three are set, as the constructor does.
void TFastBMP::BuildRows() {
    RowPadding = Width % 4;
    RowStride = RowPadding + 3 * Width;
    DataSize = RowStride * Height;
    RowTable.resize(size_t(Height));
    for (int y = 0; y < Height; ++y) RowTable[size_t(y)] = PixelData + size_t(y) * RowStride;
}

// The copy has the same size and so the same DataSize, which lets one memcpy take every row
// including its padding.
std::unique_ptr<TFastBMP> TFastBMP::CreateCopy(const TFastBMP& other) {
    auto copy = std::make_unique<TFastBMP>(other.Width, other.Height);
    std::memcpy(copy->PixelData, other.PixelData, size_t(other.DataSize));
    return copy;
}

// Reads the header first, then the pixel offset from bytes 10 to 13, then a palette bounded by
// that offset, then runs the decoder that the compression selects. A negative height only flips
// the row order; its magnitude sizes the picture.
std::unique_ptr<TFastBMP> TFastBMP::CreateFromMemory(const uint8_t* data, size_t size) {
    const THeader h = ReadHeader(data, size);
    const int64_t height = h.Height < 0 ? -h.Height : h.Height;
    if (h.Width > std::numeric_limits<int32_t>::max() ||
        height > std::numeric_limits<int32_t>::max())
        Fail("bad BMP size");
    size_t pixelOffset = U32(data + 10);
    if (pixelOffset == 0) {
        // Some writers leave the offset empty; the pixels then follow a full colour table.
        pixelOffset = h.PaletteOffset;
        // For 8 bits with 4-byte entries after a 40-byte header this gives 54 + 256 * 4 = 1078.
        if (h.BitCount <= 8) pixelOffset += (size_t(1) << h.BitCount) * h.PaletteEntrySize;
    }
    // From here on pixelOffset is at most size, so size - pixelOffset below cannot wrap, and the
    // palette read stays inside the buffer.
    if (pixelOffset > size) Fail("BMP pixel offset beyond the file");
    const std::vector<TColour> palette = ReadPalette(h, data, pixelOffset);

    if (h.Compression != BI_RLE8 && h.Compression != BI_RLE4) {
        // Checked before allocating, so a short file cannot ask for a large block.
        const uint64_t srcStride = ((uint64_t(h.Width) * h.BitCount + 31) / 32) * 4;
        // For example, 100 x 100 at 24 bits needs 300 bytes per row and 30000 in all after
        // pixelOffset. RLE streams skip this check; DecodeRle bounds each of its reads by end
        // instead.
        if (srcStride * uint64_t(height) > size - pixelOffset) Fail("truncated BMP pixel data");
    }
    auto bmp = std::make_unique<TFastBMP>(int(h.Width), int(height));
    if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4)
        DecodeRle(h, data + pixelOffset, data + size, palette, *bmp);
    else
        DecodeRows(h, data + pixelOffset, palette, *bmp);
    return bmp;
}

std::unique_ptr<TFastBMP> TFastBMP::CreateFromFile(const std::string& path) {
    // The file is opened at its end so tellg gives its size, and it is read whole before parsing;
    // an empty file then fails as not a BMP file.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw EFastBMPError("cannot open " + path);
    const std::streamoff size = in.tellg();
    if (size < 0) throw EFastBMPError("cannot read " + path);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw EFastBMPError("cannot read " + path);
    return CreateFromMemory(bytes.data(), bytes.size());
}

// Writes a 54-byte header, the 14-byte file header and a 40-byte info header with 1 plane, 24 bits
// and compression 0 from the zeroed array, followed by the rows from the bottom one up. Returns
// false when a write or the commit fails.
bool TFastBMP::SaveToFile(const std::string& path) const {
    constexpr uint32_t headersSize = FileHeaderSize + 40;
    uint8_t header[headersSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    // The file size counts headers plus pixel bytes: a 5 x 2 picture gives 54 + 16 * 2 = 86.
    PutU32(header + 2, headersSize + uint32_t(DataSize));
    PutU32(header + 10, headersSize);
    PutU32(header + 14, 40);
    PutU32(header + 18, uint32_t(Width));
    PutU32(header + 22, uint32_t(Height));  // positive: bottom-up rows, the usual form
    PutU16(header + 26, 1);
    PutU16(header + 28, 24);
    PutU32(header + 34, uint32_t(DataSize));

    // Over the editor's exchange file: its owner-only bits stay.
    kivo::ReplacingFile out(path);
    bool ok = out.Write(header, headersSize);
    std::vector<uint8_t> row(size_t(RowStride), 0);  // padding bytes are written as zeros
    // A failed write ends the loop, and the && below then skips Commit.
    for (int y = Height - 1; ok && y >= 0; --y) {
        std::memcpy(row.data(), RowTable[size_t(y)], 3 * size_t(Width));
        ok = out.Write(row.data(), row.size());
    }
    ok = ok && out.Commit() == SUCCESS;
    return ok;
}

}  // namespace kivo::morefilters
