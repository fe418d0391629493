#include "codecs/png/PngStream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/PaletteIndex.h"
#include "core/ParallelRows.h"
#include "core/Swizzle.h"

namespace kivo {
namespace {

// Each band starts its own deflate, without the data before it as a dictionary: big bands
// keep that loss small (under 0.1 % on a photo), and progress still moves in small steps.
constexpr size_t BandBytes = size_t(4) << 20;      // filtered bytes per band, at most
constexpr size_t MinBandBytes = size_t(1) << 16;   // and at least, unless a row is longer
constexpr size_t RoundsWanted = 25;                // rounds of bands per picture, at least

void Chunk(ByteWriter& out, const char type[4], const uint8_t* data, size_t size) {
    out.U32BE(uint32_t(size));
    out.Write(type, 4);
    if (size) out.Write(data, size);
    uint32_t crc = libdeflate_crc32(0, type, 4);
    if (size) crc = libdeflate_crc32(crc, data, size);
    out.U32BE(crc);
}

// One row as the PNG stream holds it: the filter byte, then the samples in PNG order.
void FilterRow(const BitmapHandle& bmp, int y, const PngStreamLayout& layout, size_t rowBytes,
               uint8_t* __restrict raw, uint8_t* __restrict dst) {
    const uint8_t* src = bmp.Row(y);
    const int bpp = bmp.BitsPerPixel;
    const size_t width = size_t(bmp.Width);
    uint8_t* samples = layout.SubFilter ? raw : dst + 1;
    if (bpp == 24) {
        SwapRedBlue24(src, samples, width);
    } else if (bpp == 32) {
        for (size_t x = 0; x < width; ++x) {
            uint32_t v;
            std::memcpy(&v, src + 4 * x, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(samples + 4 * x, &v, 4);
        }
    } else {
        std::memcpy(samples, src, rowBytes);
        ClearTrailingBits(samples, bmp.Width, bpp);
    }
    if (!layout.SubFilter) {
        dst[0] = 0;
        return;
    }
    dst[0] = 1;
    const size_t step = size_t(std::max(1, bpp / 8));
    for (size_t i = 0; i < step && i < rowBytes; ++i) dst[1 + i] = raw[i];
    for (size_t i = step; i < rowBytes; ++i) dst[1 + i] = uint8_t(raw[i] - raw[i - step]);
}

// ---- joining raw deflate streams ----
//
// libdeflate compresses a whole buffer into one complete deflate stream: its last block is
// marked final, and the stream ends on a byte boundary. To join bands, every band but the last
// must lose that mark and end on a byte boundary where the next band's blocks begin. Neither
// place is known without reading the blocks, so the band's stream is walked block by block
// (codes decoded, no bytes produced); then the final mark is cleared and an empty stored block
// (a sync marker: three zero bits, padding, 00 00 FF FF) takes the stream to a byte boundary.

struct BitCursor {
    const uint8_t* Data;
    size_t Size;
    size_t Bit = 0;

    // At least 57 valid bits from the cursor on (zeros past the end).
    uint64_t Peek() const {
        const size_t at = Bit >> 3;
        uint64_t v = 0;
        if (at + 8 <= Size) {
            std::memcpy(&v, Data + at, 8);
        } else {
            for (size_t i = 0; at + i < Size && i < 8; ++i) v |= uint64_t(Data[at + i]) << (8 * i);
        }
        return v >> (Bit & 7);
    }
    uint32_t Take(int bits) {
        const uint32_t v = uint32_t(Peek() & ((uint64_t(1) << bits) - 1));
        Bit += size_t(bits);
        return v;
    }
    bool Past() const { return Bit > Size * 8; }
};

// A canonical Huffman code as a lookup table indexed by the next MaxBits bits of the stream
// (deflate packs codes first bit lowest): entry = symbol << 4 | code length; 0 = no code.
struct HuffmanTable {
    std::vector<uint16_t> Entry;
    int MaxBits = 0;

    bool Build(const uint8_t* lengths, int count) {
        int perLength[16] = {};
        MaxBits = 0;
        for (int s = 0; s < count; ++s) {
            ++perLength[lengths[s]];
            MaxBits = std::max(MaxBits, int(lengths[s]));
        }
        perLength[0] = 0;
        int next[16] = {};
        int left = 1;
        for (int l = 1; l < 16; ++l) {
            left = left * 2 - perLength[l];
            if (left < 0) return false;  // more codes than the lengths allow
            next[l] = (next[l - 1] + perLength[l - 1]) << 1;
        }
        if (MaxBits == 0) {  // no codes (a block of literals only has no distances)
            Entry.assign(1, 0);
            return true;
        }
        Entry.assign(size_t(1) << MaxBits, 0);
        for (int s = 0; s < count; ++s) {
            const int l = lengths[s];
            if (!l) continue;
            const unsigned code = unsigned(next[l]++);
            unsigned reversed = 0;
            for (int i = 0; i < l; ++i) reversed |= ((code >> i) & 1u) << (l - 1 - i);
            for (size_t r = reversed; r < Entry.size(); r += size_t(1) << l)
                Entry[r] = uint16_t(s << 4 | l);
        }
        return true;
    }
    // The next symbol, or -1 where the bits are no code.
    int Decode(BitCursor& in) const {
        const uint16_t e = Entry[size_t(in.Peek() & ((uint64_t(1) << MaxBits) - 1))];
        if (!(e & 15)) return -1;
        in.Bit += e & 15u;
        return e >> 4;
    }
};

constexpr uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

bool ReadDynamicCodes(BitCursor& in, HuffmanTable& literals, HuffmanTable& distances) {
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                      11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int nLiterals = int(in.Take(5)) + 257, nDistances = int(in.Take(5)) + 1;
    const int nCodeLengths = int(in.Take(4)) + 4;
    uint8_t codeLengths[19] = {};
    for (int i = 0; i < nCodeLengths; ++i) codeLengths[order[i]] = uint8_t(in.Take(3));
    HuffmanTable lengthCode;
    if (!lengthCode.Build(codeLengths, 19) || lengthCode.MaxBits == 0) return false;
    uint8_t lengths[288 + 32] = {};
    for (int i = 0; i < nLiterals + nDistances;) {
        const int sym = lengthCode.Decode(in);
        if (sym < 0 || in.Past()) return false;
        if (sym < 16) {
            lengths[i++] = uint8_t(sym);
            continue;
        }
        int repeat;
        uint8_t value = 0;
        if (sym == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + int(in.Take(2));
        } else if (sym == 17) {
            repeat = 3 + int(in.Take(3));
        } else {
            repeat = 11 + int(in.Take(7));
        }
        if (i + repeat > nLiterals + nDistances) return false;
        while (repeat--) lengths[i++] = value;
    }
    return literals.Build(lengths, nLiterals) && distances.Build(lengths + nLiterals, nDistances);
}

// Where the final block of a complete raw deflate stream starts and where the stream ends, in
// bits; false if the stream is not one this walk understands to the last byte.
bool FindFinalBlock(const uint8_t* data, size_t size, size_t* finalStart, size_t* end) {
    BitCursor in{data, size};
    HuffmanTable literals, distances;
    for (;;) {
        const size_t start = in.Bit;
        const bool final = in.Take(1) != 0;
        const uint32_t type = in.Take(2);
        if (type == 0) {
            in.Bit = (in.Bit + 7) & ~size_t(7);
            const uint32_t length = in.Take(16), check = in.Take(16);
            if ((length ^ 0xFFFFu) != check) return false;
            in.Bit += size_t(length) * 8;
        } else if (type == 1 || type == 2) {
            if (type == 1) {
                uint8_t lengths[288 + 32];
                std::memset(lengths, 8, 144);
                std::memset(lengths + 144, 9, 112);
                std::memset(lengths + 256, 7, 24);
                std::memset(lengths + 280, 8, 8);
                std::memset(lengths + 288, 5, 32);
                literals.Build(lengths, 288);
                distances.Build(lengths + 288, 32);
            } else if (!ReadDynamicCodes(in, literals, distances)) {
                return false;
            }
            for (;;) {
                const int sym = literals.Decode(in);
                if (sym < 0 || sym > 285 || in.Past()) return false;
                if (sym < 256) continue;
                if (sym == 256) break;
                in.Bit += LengthExtra[sym - 257];
                const int d = distances.Decode(in);
                if (d < 0 || d > 29) return false;
                in.Bit += size_t(d < 4 ? 0 : d / 2 - 1);
            }
        } else {
            return false;
        }
        if (in.Past()) return false;
        if (final) {
            *finalStart = start;
            *end = in.Bit;
            return (in.Bit + 7) / 8 == size;
        }
    }
}

// Makes a complete raw deflate stream one that the next band's blocks can follow.
void Unfinish(std::vector<uint8_t>& packed, size_t finalStart, size_t end) {
    packed[finalStart >> 3] = uint8_t(packed[finalStart >> 3] & ~(1u << (finalStart & 7)));
    const size_t bits = end & 7;
    packed.resize((end + 7) >> 3);
    // The empty stored block's three header bits go after the last code; its length field
    // starts on the next byte boundary.
    if (bits) packed.back() = uint8_t(packed.back() & ((1u << bits) - 1));
    if (bits == 0 || bits > 5) packed.push_back(0);
    packed.insert(packed.end(), {0x00, 0x00, 0xFF, 0xFF});
}

// The band's data as stored blocks, none final: where a band's stream could not be walked.
void StoreBlocks(const std::vector<uint8_t>& data, std::vector<uint8_t>& packed) {
    packed.clear();
    for (size_t at = 0; at < data.size();) {
        const size_t n = std::min<size_t>(65535, data.size() - at);
        packed.insert(packed.end(), {0x00, uint8_t(n), uint8_t(n >> 8), uint8_t(~n),
                                     uint8_t(~n >> 8)});
        packed.insert(packed.end(), data.begin() + long(at), data.begin() + long(at + n));
        at += n;
    }
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

struct Band {
    int FirstRow = 0, EndRow = 0;
    std::vector<uint8_t> Filtered;  // the band's part of the uncompressed stream
    std::vector<uint8_t> Packed;    // its raw deflate blocks
    uint32_t Adler = 1;
    bool Failed = false;
};

// Raw deflate of one band by libdeflate; every band but the last is left open for the next.
void Deflate(Band& band, libdeflate_compressor* compressor, bool last) {
    const size_t n = band.Filtered.size();
    band.Adler = libdeflate_adler32(1, band.Filtered.data(), n);
    band.Packed.resize(libdeflate_deflate_compress_bound(compressor, n) + 8);
    const size_t packed = libdeflate_deflate_compress(compressor, band.Filtered.data(), n,
                                                      band.Packed.data(), band.Packed.size());
    band.Failed = packed == 0;
    band.Packed.resize(packed);
    if (last || band.Failed) return;
    size_t finalStart = 0, end = 0;
    if (FindFinalBlock(band.Packed.data(), packed, &finalStart, &end))
        Unfinish(band.Packed, finalStart, end);
    else
        StoreBlocks(band.Filtered, band.Packed);
}

}  // namespace

int WritePngStream(const BitmapHandle& bmp, const PngStreamLayout& layout, ByteWriter& out,
                   Progress& progress) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.Write(signature, sizeof signature);
    uint8_t ihdr[13];
    const uint32_t w = uint32_t(bmp.Width), h = uint32_t(bmp.Height);
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = uint8_t(w >> (24 - 8 * i));
        ihdr[4 + i] = uint8_t(h >> (24 - 8 * i));
    }
    ihdr[8] = uint8_t(layout.BitDepth);
    ihdr[9] = uint8_t(layout.ColourType);
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    Chunk(out, "IHDR", ihdr, sizeof ihdr);
    if (layout.ColourType == 3)
        Chunk(out, "PLTE", layout.PaletteRgb, size_t(layout.PaletteSize) * 3);

    const int channels = layout.ColourType == 2 ? 3 : layout.ColourType == 6 ? 4 : 1;
    const size_t rowBytes = (size_t(bmp.Width) * size_t(channels * layout.BitDepth) + 7) / 8;
    const int threads = ParallelThreadCount();
    // Bands of a few megabytes at most, smaller where that leaves fewer than RoundsWanted
    // rounds, so that progress moves in small steps; never below 64 KB, since each band starts
    // a new deflate block (about a hundred bytes of code tables) without a dictionary.
    const size_t perRound = (size_t(bmp.Height) + size_t(threads) * RoundsWanted - 1) /
                            (size_t(threads) * RoundsWanted);
    const size_t rows = std::max(std::min(BandBytes, perRound * (rowBytes + 1)), MinBandBytes) /
                        (rowBytes + 1);
    const int rowsPerBand = int(std::clamp<size_t>(rows, 1, 1u << 20));

    // zlib header for a 32 KB window; the level bits only tell readers how hard we tried.
    const int levelBits = layout.ZlibLevel < 2 ? 0 : layout.ZlibLevel < 6 ? 1
                          : layout.ZlibLevel == 6 ? 2 : 3;
    uint8_t header[2] = {0x78, uint8_t(levelBits << 6)};
    header[1] = uint8_t(header[1] + (31 - (header[0] * 256 + header[1]) % 31));
    Chunk(out, "IDAT", header, 2);

    // zlib's levels 0..9 mean the same to libdeflate (0 stores); one compressor per thread.
    std::vector<Compressor> compressors;
    for (int t = 0; t < threads; ++t) {
        compressors.emplace_back(libdeflate_alloc_compressor(std::clamp(layout.ZlibLevel, 0, 9)));
        if (!compressors.back()) return ERROR_NO_MEMORY;
    }
    std::vector<Band> bands(static_cast<size_t>(threads));
    uLong adler = 1;
    std::vector<uint8_t> scratch(size_t(threads) * (rowBytes + 16));
    for (int first = 0; first < bmp.Height;) {
        int count = 0;
        for (; count < threads && first < bmp.Height; ++count) {
            Band& band = bands[size_t(count)];
            band.FirstRow = first;
            band.EndRow = std::min(bmp.Height, first + rowsPerBand);
            first = band.EndRow;
        }
        const bool lastRound = first >= bmp.Height;
        ParallelRows(count, [&](int b0, int b1) {
            for (int b = b0; b < b1; ++b) {
                Band& band = bands[size_t(b)];
                band.Filtered.resize(size_t(band.EndRow - band.FirstRow) * (rowBytes + 1));
                uint8_t* raw = scratch.data() + size_t(b) * (rowBytes + 16);
                for (int y = band.FirstRow; y < band.EndRow; ++y)
                    FilterRow(bmp, y, layout, rowBytes, raw,
                              band.Filtered.data() + size_t(y - band.FirstRow) * (rowBytes + 1));
                Deflate(band, compressors[size_t(b)].get(), lastRound && b == count - 1);
            }
        }, 1);
        for (int b = 0; b < count; ++b) {
            const Band& band = bands[size_t(b)];
            if (band.Failed) return ERROR_NO_MEMORY;
            if (!band.Packed.empty()) Chunk(out, "IDAT", band.Packed.data(), band.Packed.size());
            adler = adler32_combine(adler, band.Adler, z_off_t(band.Filtered.size()));
        }
        out.Spill();
        if (!progress.Report(int64_t(first) * 100 / bmp.Height)) return ERROR_USER_ABORT;
    }
    const uint8_t trailer[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8),
                                uint8_t(adler)};
    Chunk(out, "IDAT", trailer, 4);
    Chunk(out, "IEND", nullptr, 0);
    return SUCCESS;
}

}  // namespace kivo
