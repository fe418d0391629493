#pragma once

// A camera RAW file made in code: a picture written as a minimal but complete DNG, the way a
// camera with a Bayer sensor would have recorded it. The picture (8-bit sRGB) is turned back to
// linear light, each pixel keeps only the colour of its filter (R G / G B), and every channel is
// scaled by the camera's response to white (the as-shot neutral), in 14-bit samples. The colour
// matrix maps XYZ to these camera values, so a decoder that applies the white balance, the
// matrix and the sRGB curve gets the picture back (up to the demosaicing).

#include <string>

#include "kivo/imaging/Bitmap.h"

namespace kivo::test {

struct DngOptions {
    int Orientation = 1;  // the EXIF orientation declared: the picture is stored turned back
    double Neutral[3] = {0.55, 1.0, 0.7};  // the camera's R, G, B response to white
    // An 8-bit RGB preview in IFD0 (upright, stored turned back like the picture), the raw
    // picture then in a sub-directory, as cameras write DNG; null: the raw picture is IFD0.
    const BitmapHandle* Preview = nullptr;
    const char* Make = "Kivo";
    const char* Model = "Fixture One";
    const char* DateTime = "2024:05:17 10:30:00";
};

// Writes `upright` (24 bits) as a DNG file; false when libtiff could not write it.
bool WriteDng(const BitmapHandle& upright, const std::string& path, const DngOptions& options);

}  // namespace kivo::test
