#pragma once

// Colour profiles: converting pixels from the profile a picture carries (BitmapMetadata::Icc) to
// another one, through lcms2.
//
// A profile is the bytes of an ICC profile; an empty one (and a missing one) means sRGB, as a
// picture without a profile is taken to be. A profile lcms2 cannot read, or one that does not
// describe RGB pictures (grey, CMYK, a device link, an abstract or a named-colour profile), is
// treated as sRGB too: the picture is then shown and saved with its values as they are.
//
// Transforms use the perceptual intent and are made once per pair of profiles and pixel layout
// and kept (a small cache shared by all threads). A pair whose transform changes no colour by
// more than one level (sRGB tagged as such, the same profile twice) is not converted at all.
// Rows are split over the cores (ParallelRows).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kivo/imaging/Bitmap.h"

namespace kivo {

using IccProfile = std::vector<uint8_t>;

// The byte order of the pixels a transform works on. Bgra keeps the fourth byte as it is (the
// alpha of a 32-bit bitmap, or the unused byte of Qt's RGB32 on little-endian machines).
enum class ColourLayout { Bgr, Bgra };

// Whether the profile can be converted from: lcms2 reads it, it describes RGB colours and a
// transform from it to sRGB can be made. Empty data is sRGB: false (nothing to convert).
bool IsUsableRgbProfile(const uint8_t* data, size_t size);

// Converts width × height pixels at `pixels` (rows `stride` bytes apart) in place from profile
// `from` to profile `to` (null or empty = sRGB). False, pixels unchanged, when nothing is to be
// done: the pair needs no conversion, or either profile is not a usable RGB profile. Between
// two matrix-shaper profiles our own loop does the work; `exact` makes lcms2 do it instead,
// the reference that loop is checked against.
bool TransformPixels(const IccProfile* from, const IccProfile* to, uint8_t* pixels, int width,
                     int height, ptrdiff_t stride, ColourLayout layout, bool exact = false);

// Whether TransformPixels would change colours for this pair (false for the cases above).
bool NeedsTransform(const IccProfile* from, const IccProfile* to);

// A copy of h whose values are sRGB: pixels of 24 and 32 bits and palettes of 1, 4 and 8 bits
// are converted, 16-bit pictures become 24 bits. The copy keeps the EXIF and XMP but not the
// ICC profile. When h carries no usable profile the copy is h as it is. For saving to a format
// that cannot hold the profile: other programs read such files as sRGB.
int ConvertToSrgb(const BitmapHandle& h, BitmapHandle& out);

// An ICC profile for the given primaries and white point (CIE xy) with a pure power curve; the
// tests' and benchmarks' way to make the profiles of wide-gamut pictures. Empty on failure.
IccProfile MakeRgbProfile(double redX, double redY, double greenX, double greenY, double blueX,
                          double blueY, double whiteX, double whiteY, double gamma,
                          const char* description);

// The sRGB profile as lcms2 makes it (IEC 61966-2.1 primaries and curve).
IccProfile SrgbProfile();

}  // namespace kivo
