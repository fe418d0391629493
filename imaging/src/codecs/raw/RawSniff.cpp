// Telling camera RAW files from other pictures by their content. Most RAW formats are TIFF
// files whose first directory holds a small preview, so a TIFF signature alone says nothing;
// the directories are walked (bounded, every offset checked) for what only a raw file has.

#include <cstring>

#include "codecs/raw/CameraRaw.h"

namespace kivo {
namespace {

constexpr uint16_t TagPhotometric = 262;
constexpr uint16_t TagSubIfds = 330;
constexpr uint16_t TagDngVersion = 50706;
constexpr uint16_t PhotometricCfa = 32803;
constexpr uint16_t PhotometricLinearRaw = 34892;

class TiffView {
public:
    TiffView(const uint8_t* data, size_t size) : Data(data), Size(size) {
        Little = size >= 2 && data[0] == 'I';
    }

    bool Has(size_t at, size_t n) const { return at <= Size && n <= Size - at; }
    uint16_t U16(size_t at) const {
        if (!Has(at, 2)) return 0;
        return Little ? uint16_t(Data[at] | Data[at + 1] << 8)
                      : uint16_t(Data[at] << 8 | Data[at + 1]);
    }
    uint32_t U32(size_t at) const {
        if (!Has(at, 4)) return 0;
        const uint32_t a = Data[at], b = Data[at + 1], c = Data[at + 2], d = Data[at + 3];
        return Little ? a | b << 8 | c << 16 | d << 24 : a << 24 | b << 16 | c << 8 | d;
    }

    // True when the directory at `offset`, or (at depth 0) one of its sub-directories, holds a
    // DNG version or a colour filter array / linear raw image. `next` receives the offset of
    // the following directory.
    bool RawDirectory(uint32_t offset, int depth, uint32_t* next) const {
        *next = 0;
        if (offset < 8 || !Has(offset, 2)) return false;
        const uint16_t count = U16(offset);
        if (count == 0 || count > 1024 || !Has(offset + 2, size_t(count) * 12 + 4)) return false;
        *next = U32(offset + 2 + size_t(count) * 12);
        uint32_t subs[8];
        int subCount = 0;
        for (size_t i = 0; i < count; ++i) {
            const size_t entry = offset + 2 + i * 12;
            const uint16_t tag = U16(entry);
            const uint16_t type = U16(entry + 2);
            const uint32_t n = U32(entry + 4);
            if (tag == TagDngVersion) return true;
            if (tag == TagPhotometric && n == 1) {
                const uint32_t value = type == 3 ? U16(entry + 8) : U32(entry + 8);
                if (value == PhotometricCfa || value == PhotometricLinearRaw) return true;
            }
            if (tag == TagSubIfds && depth == 0 && n > 0 && (type == 4 || type == 13)) {
                const uint32_t take = n < 8 ? n : 8;
                const size_t list = n == 1 ? entry + 8 : U32(entry + 8);
                for (uint32_t k = 0; k < take && Has(list + 4 * k, 4); ++k)
                    subs[subCount++] = U32(list + 4 * k);
            }
        }
        for (int k = 0; k < subCount; ++k) {
            uint32_t ignored = 0;
            if (subs[k] != offset && RawDirectory(subs[k], depth + 1, &ignored)) return true;
        }
        return false;
    }

private:
    const uint8_t* Data;
    size_t Size;
    bool Little = true;
};

bool TiffBasedRaw(const uint8_t* data, size_t size) {
    if (size < 16) return false;
    const bool little = std::memcmp(data, "II*\0", 4) == 0;
    const bool big = std::memcmp(data, "MM\0*", 4) == 0;
    if (!little && !big) return false;
    if (data[8] == 'C' && data[9] == 'R' && data[10] == 2) return true;  // Canon CR2
    const TiffView tiff(data, size);
    // The first few directories of the chain: some cameras keep the raw image after a preview.
    uint32_t offset = tiff.U32(4);
    for (int i = 0; i < 4 && offset != 0; ++i) {
        uint32_t next = 0;
        if (tiff.RawDirectory(offset, 0, &next)) return true;
        if (next == offset) break;
        offset = next;
    }
    return false;
}

}  // namespace

bool SniffCameraRaw(const uint8_t* data, size_t size) {
    if (size < 16) return false;
    if (std::memcmp(data, "FUJIFILMCCD-RAW", 15) == 0) return true;                 // RAF
    if (std::memcmp(data + 4, "ftypcrx ", 8) == 0) return true;                     // CR3
    for (const char* mark : {"IIRO", "IIRS", "MMOR"})                               // ORF
        if (std::memcmp(data, mark, 4) == 0) return true;
    if (std::memcmp(data, "IIU\0", 4) == 0) return true;                            // RW2
    return TiffBasedRaw(data, size);
}

}  // namespace kivo
