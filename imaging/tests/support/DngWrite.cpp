/*
 * Writes a test picture as a DNG raw file through libtiff: the upright 24-bit picture is stored
 * turned back by its EXIF orientation, reduced to a 14-bit R G / G B mosaic in linear light, and
 * tagged with a colour matrix and as-shot neutral. WriteDng drives the steps: CommonTags first,
 * then, with a preview, an RGB IFD0 whose sub-directory is the mosaic, otherwise the mosaic alone.
 * StoredSize and StoredPixel give both writers the same turned-back layout. WriteStrips writes
 * each directory before its strips.
 */
#include "support/DngWrite.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace kivo::test {
namespace {

// The largest 14-bit sample (2^14 − 1); full white on a channel whose neutral is 1 reaches it
// exactly.
constexpr uint32_t WhiteLevel = 16383;

// The stored size of an upright picture declared with this orientation.
void StoredSize(const BitmapHandle& upright, int orientation, int* width, int* height) {
    // EXIF orientations 5 to 8 turn the picture by a quarter, so the stored width and height swap;
    // 1 to 4 keep them.
    const bool sideways = orientation >= 5;
    *width = sideways ? upright.Height : upright.Width;
    *height = sideways ? upright.Width : upright.Height;
}

// The upright pixel that lands at stored (x, y) once the orientation is applied; B, G, R.
const uint8_t* StoredPixel(const BitmapHandle& upright, int orientation, int x, int y) {
    const int w = upright.Width, h = upright.Height;
    int ux = x, uy = y;
    // Example for orientation 6: an upright 4 × 3 picture is stored 3 × 4, and stored (0, 0) takes
    // upright (3, 0), its top-right corner. Orientation 1 and any unknown value copy straight
    // through.
    switch (orientation) {
        case 2: ux = w - 1 - x; break;
        case 3: ux = w - 1 - x; uy = h - 1 - y; break;
        case 4: uy = h - 1 - y; break;
        case 5: ux = y; uy = x; break;
        case 6: ux = w - 1 - y; uy = x; break;
        case 7: ux = w - 1 - y; uy = h - 1 - x; break;
        case 8: ux = y; uy = h - 1 - x; break;
        default: break;
    }
    // Rows hold three bytes per pixel, so the result points at the blue byte, with green and red
    // after it.
    return upright.Row(uy) + size_t(ux) * 3;
}

double Linear(uint8_t v) {
    const double c = v / 255.0;
    // Undoes the sRGB curve: 0 gives 0.0 and 255 gives 1.0, with the straight segment below
    // 0.04045.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// The directory is written before its pixels, as cameras write their files, so a file cut
// short loses pixels, not the directories that say what the file is.
void DirectoryFirst(TIFF* tif) { TIFFCheckpointDirectory(tif); }

// Writes h rows of rowBytes each, made by fill(y, row), in strips of rowsPerStrip rows, after
// the directory (DirectoryFirst).
bool WriteStrips(TIFF* tif, size_t rowBytes, int h, int rowsPerStrip,
                 const std::function<void(int, uint8_t*)>& fill) {
    DirectoryFirst(tif);
    std::vector<uint8_t> strip(rowBytes * size_t(rowsPerStrip));
    // The last strip may be shorter: 10 rows in strips of 4 are written as 4, 4 and 2, and only
    // the rows filled are passed to libtiff.
    for (int first = 0, index = 0; first < h; first += rowsPerStrip, ++index) {
        const int rows = std::min(rowsPerStrip, h - first);
        for (int y = 0; y < rows; ++y) fill(first + y, strip.data() + rowBytes * size_t(y));
        if (TIFFWriteEncodedStrip(tif, uint32_t(index), strip.data(),
                                  tmsize_t(rowBytes * size_t(rows))) < 0)
            return false;
    }
    return true;
}

void CommonTags(TIFF* tif, const DngOptions& o) {
    static const uint8_t version[4] = {1, 4, 0, 0};
    static const uint8_t backward[4] = {1, 1, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, backward);
    TIFFSetField(tif, TIFFTAG_MAKE, o.Make);
    TIFFSetField(tif, TIFFTAG_MODEL, o.Model);
    TIFFSetField(tif, TIFFTAG_DATETIME, o.DateTime);
    const std::string unique = std::string(o.Make) + " " + o.Model;
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, unique.c_str());
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(o.Orientation));
    // XYZ (D65) to camera: XYZ to linear sRGB, then each channel by the camera's response.
    static const double XyzToSrgb[9] = {3.2404542, -1.5371385, -0.4985314, -0.9692660, 1.8760108,
                                        0.0415560, 0.0556434,  -0.2040259, 1.0572252};
    float matrix[9];
    // Row i / 3 of the matrix is scaled by that channel's neutral, so white in XYZ maps to the
    // camera values the mosaic stores for white.
    for (int i = 0; i < 9; ++i) matrix[i] = float(XyzToSrgb[i] * o.Neutral[i / 3]);
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, uint16_t(21));  // D65
    float neutral[3] = {float(o.Neutral[0]), float(o.Neutral[1]), float(o.Neutral[2])};
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
}

bool WritePreview(TIFF* tif, const BitmapHandle& preview, int orientation) {
    int w = 0, h = 0;
    StoredSize(preview, orientation, &w, &h);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    // The whole preview is one strip of h rows.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    return WriteStrips(tif, size_t(w) * 3, h, h, [&](int y, uint8_t* row) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = StoredPixel(preview, orientation, x, y);
            // The bitmap holds B, G, R while TIFF RGB wants R, G, B, so the bytes are written
            // reversed.
            row[size_t(x) * 3] = p[2];
            row[size_t(x) * 3 + 1] = p[1];
            row[size_t(x) * 3 + 2] = p[0];
        }
    });
}

bool WriteMosaic(TIFF* tif, const BitmapHandle& upright, const DngOptions& o) {
    int w = 0, h = 0;
    StoredSize(upright, o.Orientation, &w, &h);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(0));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(32803));  // colour filter array
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    // Strips of about 1 MiB: a stored width of 1600 gives 1048576 / 3200 = 327 rows; a row wider
    // than 1 MiB still gets a strip of one row.
    const int rowsPerStrip = std::max(1, (1 << 20) / (w * 2));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
    static const uint16_t dim[2] = {2, 2};
    static const uint8_t pattern[4] = {0, 1, 1, 2};  // R G / G B
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dim);
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    TIFFSetField(tif, TIFFTAG_CFALAYOUT, uint16_t(1));
    float black = 0;
    TIFFSetField(tif, TIFFTAG_BLACKLEVEL, 1, &black);
    uint32_t white = WhiteLevel;
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &white);
    double linear[256];
    for (int v = 0; v < 256; ++v) linear[v] = Linear(uint8_t(v));
    return WriteStrips(tif, size_t(w) * 2, h, rowsPerStrip, [&](int y, uint8_t* bytes) {
        uint16_t* row = reinterpret_cast<uint16_t*>(bytes);
        for (int x = 0; x < w; ++x) {
            // Even rows and even columns give 0 (red) and odd rows with odd columns give 2 (blue),
            // which matches the R G / G B pattern tagged above.
            const int c = (y & 1) + (x & 1);  // 0 red, 1 green, 2 blue
            const uint8_t* p = StoredPixel(upright, o.Orientation, x, y);
            // p[2 − c] picks R, G or B from the B, G, R bytes. White at a red site: 1.0 × 0.55 ×
            // 16383 ≈ 9011.
            const double value = linear[p[2 - c]] * o.Neutral[c] * WhiteLevel;
            // A neutral above 1 could pass the white level, so the value is clamped before
            // rounding.
            row[x] = uint16_t(std::lround(std::min<double>(value, WhiteLevel)));
        }
    });
}

}  // namespace

bool WriteDng(const BitmapHandle& upright, const std::string& path, const DngOptions& o) {
    if (!upright.Allocated() || upright.BitsPerPixel != 24) return false;
    // The handle closes the file on every return path, including each early failure below.
    std::unique_ptr<TIFF, TiffClose> tif(TIFFOpen(path.c_str(), "w"));
    if (!tif) return false;
    // With a preview these tags go to IFD0 only, because writing that directory starts a new one
    // for the mosaic.
    CommonTags(tif.get(), o);
    if (o.Preview) {
        uint64_t subIfd = 0;
        // Declares one sub-directory, so libtiff makes the next directory it writes (the mosaic) a
        // SubIFD of this one and fills in its offset.
        TIFFSetField(tif.get(), TIFFTAG_SUBIFD, uint16_t(1), &subIfd);
        if (!WritePreview(tif.get(), *o.Preview, o.Orientation)) return false;
        if (!TIFFWriteDirectory(tif.get())) return false;
    }
    if (!WriteMosaic(tif.get(), upright, o)) return false;
    return TIFFWriteDirectory(tif.get()) != 0;
}

}  // namespace kivo::test
