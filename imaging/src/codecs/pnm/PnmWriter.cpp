/*
 * Writes a bitmap as binary PBM when its 1-bit palette holds only black and white, as PGM when
 * every palette entry is grey, and as PPM otherwise. Each row is converted into a line buffer and
 * appended straight to the writer's buffer. That buffer is spilled once it reaches spillBytes.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "codecs/pnm/Pnm.h"
#include "core/HugePages.h"
#include "core/PixelRows.h"
#include "core/Swizzle.h"

namespace kivo {
namespace {

bool IsBlackOrWhite(const RgbQuad& c) {
    return (c.Red == 0 && c.Green == 0 && c.Blue == 0) ||
           (c.Red == 255 && c.Green == 255 && c.Blue == 255);
}

}  // namespace

int WritePnm(const BitmapHandle& bmp, const SaveRequest& /*request*/, ByteWriter& out,
             Progress& progress) {
    const int bpp = bmp.BitsPerPixel, width = bmp.Width, height = bmp.Height;
    const std::array<RgbQuad, 256> palette = PaddedPalette(bmp.Palette);
    const int entries = bpp <= 8 ? 1 << bpp : 0;
    bool grey = bpp <= 8, blackWhite = bpp == 1;
    for (int i = 0; i < entries; ++i) {
        const RgbQuad& c = palette[size_t(i)];
        grey = grey && c.Red == c.Green && c.Green == c.Blue;
        blackWhite = blackWhite && IsBlackOrWhite(c);
    }
    // A 1-bit palette of two greys, such as 0 and 128, gives PGM. A coloured palette entry, or
    // more than 8 bits per pixel, gives PPM.
    const int kind = blackWhite ? 4 : grey ? 5 : 6;
    const size_t rowBytes = kind == 4 ? size_t(width + 7) / 8
                                      : size_t(width) * (kind == 5 ? 1 : 3);
    char header[64];
    // P4 has no maxval line; a 640x480 grey bitmap gets P5, then 640 480, then 255, each on its
    // own line.
    const int headerSize = std::snprintf(header, sizeof header, kind == 4 ? "P%d\n%d %d\n" : "P%d\n%d %d\n255\n", kind, width, height);
    out.SeekEnd();
    // Written to a file as it goes, a megabyte at a time; else held whole.
    const size_t spillBytes = std::max(size_t(1) << 20, rowBytes);
    const size_t fileBytes = size_t(headerSize) + rowBytes * size_t(height);
    // When streaming, the buffer never holds more than spillBytes plus one row before it spills,
    // so only that much is reserved; otherwise the whole file is reserved.
    out.Buffer().reserve(out.Buffer().size() +
                         (out.Streaming() ? std::min(fileBytes, spillBytes + rowBytes) : fileBytes));
    AdviseHugePages(out.Buffer().data() + out.Buffer().size(),
                    out.Buffer().capacity() - out.Buffer().size());
    out.Write(header, size_t(headerSize));

    std::vector<uint8_t> line(rowBytes);
    std::vector<uint8_t> bgr(kind == 6 && bpp != 24 ? size_t(width) * 3 : 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bmp.Row(y);
        if (kind == 4) {
            // A set bit is black, whichever index holds black.
            const bool black0 = palette[0].Red == 0, black1 = palette[1].Red == 0;
            // If both entries are black, every bit is set; if both are white, every bit is
            // cleared. Otherwise bits are copied when index 1 is black and inverted when index 0
            // is.
            for (size_t i = 0; i < rowBytes; ++i)
                line[i] = black0 == black1 ? (black0 ? 0xFF : 0x00)
                                           : uint8_t(black1 ? row[i] : ~row[i]);
            if (width % 8) line[rowBytes - 1] &= uint8_t(0xFF << (8 - width % 8));
        } else if (kind == 5) {
            for (int x = 0; x < width; ++x) {
                // Four-bit pixels take the high nibble first and one-bit pixels the most
                // significant bit first; the grey level written is the entry's red.
                int index = bpp == 8   ? row[x]
                            : bpp == 4 ? (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15
                                       : (row[x >> 3] >> (7 - (x & 7))) & 1;
                line[size_t(x)] = palette[size_t(index)].Red;
            }
        } else {
            const uint8_t* p = row;
            if (bpp != 24) {
                ExpandRow<3>(row, bpp, width, palette, bgr.data());
                p = bgr.data();
            }
            SwapRedBlue24(p, line.data(), size_t(width));
        }
        // Appending to the reserved buffer copies once; ByteWriter::Write would zero-fill first.
        std::vector<uint8_t>& buffer = out.Buffer();
        buffer.insert(buffer.end(), line.begin(), line.end());
        // Puts the writer's position back at the end after the direct insert.
        out.SeekEnd();
        if (buffer.size() >= spillBytes) out.Spill();
        // Progress is reported once every 64 rows.
        if ((y & 63) == 63 && !progress.Report(int64_t(y + 1) * 100 / height))
            return ERROR_USER_ABORT;
    }
    return SUCCESS;
}

}  // namespace kivo
