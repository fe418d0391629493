#pragma once

// Wide-gamut pictures for the colour tests: profiles made from primaries with lcms2 (an Adobe
// RGB (1998)-compatible and a Display P3-compatible one), damaged and unusable variants of
// them, a picture whose colours sweep the cube, and ImageMagick's view of it in sRGB.

#include <lcms2.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/ColourProfile.h"
#include "support/Peer.h"
#include "support/PnmWrite.h"

namespace kivo::test {

// Adobe RGB (1998): its primaries, D65 and gamma 563/256.
inline kivo::IccProfile AdobeRgbCompatibleProfile(const char* description) {
    return kivo::MakeRgbProfile(0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3290, 563.0 / 256,
                                description);
}
inline kivo::IccProfile AdobeRgbCompatibleProfile() {
    return AdobeRgbCompatibleProfile("Kivo Adobe RGB (1998) compatible");
}

// Display P3: the DCI-P3 primaries with D65 and the sRGB curve.
inline kivo::IccProfile DisplayP3CompatibleProfile() {
    return kivo::MakeRgbProfile(0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290, 0,
                                "Kivo Display P3 compatible");
}

// The Adobe-compatible profile with a description of `bytes` characters: the same colours.
inline kivo::IccProfile HugeProfile(size_t bytes) {
    const std::string description(bytes, 'k');
    return AdobeRgbCompatibleProfile(description.c_str());
}

// The profile's ICC bytes; the profile is closed.
inline kivo::IccProfile TakeProfileBytes(cmsHPROFILE p) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    kivo::IccProfile bytes(size);
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

// A grey (single channel) profile, as black-and-white photos carry.
inline kivo::IccProfile GreyProfile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return TakeProfileBytes(p);
}

// An sRGB-primaries profile whose curves are damaged in a way a parser accepts: black maps to
// black, but from mid-grey up the parametric curve (X ≥ 0.5: X^-1000) overflows to infinity.
inline kivo::IccProfile OverflowingCurveProfile() {
    const double params[5] = {-1000.0, 1.0, 0.0, 1.0, 0.5};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return TakeProfileBytes(p);
}

// The profile with its data colour space (header bytes 16..19) replaced, e.g. "CMYK".
inline kivo::IccProfile WithColourSpace(kivo::IccProfile p, const char space[4]) {
    std::memcpy(p.data() + 16, space, 4);
    return p;
}

// The profile whose tags all point past its end.
inline kivo::IccProfile TagTablePastTheEnd(kivo::IccProfile p) {
    const uint32_t past = uint32_t(p.size()) + 4096;
    const uint8_t bytes[4] = {uint8_t(past >> 24), uint8_t(past >> 16), uint8_t(past >> 8),
                              uint8_t(past)};
    const uint32_t count = uint32_t(p[128]) << 24 | uint32_t(p[129]) << 16 |
                           uint32_t(p[130]) << 8 | uint32_t(p[131]);
    // Each entry of the table: signature, offset, size.
    for (uint32_t i = 0; i < count && 132 + 12 * (i + 1) <= p.size(); ++i)
        std::memcpy(p.data() + 132 + 12 * i + 4, bytes, 4);
    return p;
}

// 48 × 40 colours: red across, green down, blue in steps, saturated corners, greys.
inline BitmapHandle ColourFixture() {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, 48, 40, 24);
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x)
            L_PutPixelColor(&b, x, y,
                            RGBColor(uint8_t(x * 255 / 47), uint8_t(y * 255 / 39),
                                     uint8_t((x / 8 + y / 8) * 255 / 9)));
    return b;
}

// The sRGB profile as lcms2 makes it, in a file ImageMagick converts to.
inline std::filesystem::path WriteSrgbProfile(const TempDir& dir) {
    const std::filesystem::path path = dir / "srgb.icc";
    WriteFileBytes(path, kivo::SrgbProfile());
    return path;
}

// The fixture written by ImageMagick as a JPEG (best quality, no chroma subsampling) or PNG
// that carries the profile; an empty path when ImageMagick failed.
inline std::filesystem::path WriteTaggedPicture(const TempDir& dir, const kivo::IccProfile& icc,
                                                const std::string& extension) {
    WritePnm(ColourFixture(), dir / "fixture.ppm");
    WriteFileBytes(dir / "picture.icc", icc);
    const std::filesystem::path out = dir / ("tagged." + extension);
    const CommandResult r =
        RunCommand(std::string(ImageMagickConvert) + " " +
                   ShellQuote((dir / "fixture.ppm").string()) + " -profile " +
                   ShellQuote((dir / "picture.icc").string()) +
                   " -quality 100 -sampling-factor 1x1 " + ShellQuote(out.string()));
    return r.ExitCode == 0 ? out : std::filesystem::path();
}

// The picture's colours converted from its profile to `target` (sRGB by default) by ImageMagick.
inline PnmImage PeerSrgb(const TempDir& dir, const std::filesystem::path& tagged,
                         const std::filesystem::path& target = {}) {
    const std::filesystem::path to = target.empty() ? WriteSrgbProfile(dir) : target;
    return PeerDecode(std::string(ImageMagickConvert) + " " + ShellQuote(tagged.string()) +
                      " -profile " + ShellQuote(to.string()) + " -depth 8 ppm:-");
}

}  // namespace kivo::test
