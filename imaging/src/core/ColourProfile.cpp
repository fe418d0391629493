#include "kivo/imaging/ColourProfile.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <tuple>

#include "core/ParallelRows.h"
#include "kivo/imaging/ColorRes.h"

namespace kivo {

namespace {

struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// lcms2 reports damaged profiles through a global handler; its default one says nothing, which
// is what a picture with a broken profile should get (it is shown as sRGB).
void Quiet(cmsContext, cmsUInt32Number, const char*) {}

bool IsEmpty(const IccProfile* p) { return !p || p->empty(); }

// Opens a profile that pictures can be converted from or to: RGB data, of a class a transform
// can start or end in. sRGB for empty data.
Profile OpenRgb(const uint8_t* data, size_t size) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { cmsSetLogErrorHandler(Quiet); });
    if (!data || size == 0) return Profile(cmsCreate_sRGBProfile());
    if (size > uint64_t(UINT32_MAX)) return nullptr;
    Profile p(cmsOpenProfileFromMem(data, cmsUInt32Number(size)));
    if (!p) return nullptr;
    const cmsProfileClassSignature cls = cmsGetDeviceClass(p.get());
    if (cmsGetColorSpace(p.get()) != cmsSigRgbData || cls == cmsSigLinkClass ||
        cls == cmsSigAbstractClass || cls == cmsSigNamedColorClass)
        return nullptr;
    return p;
}

Profile OpenRgb(const IccProfile* icc) {
    return IsEmpty(icc) ? OpenRgb(nullptr, 0) : OpenRgb(icc->data(), icc->size());
}


cmsUInt32Number LcmsFormat(ColourLayout layout) {
    return layout == ColourLayout::Bgra ? TYPE_BGRA_8 : TYPE_BGR_8;
}

// A transform whose result differs from its input by at most one level on a grid through the
// whole cube changes nothing anyone can see; converting with it would only cost time.
bool NearIdentity(void* transform, ColourLayout layout) {
    constexpr int Steps = 18;  // 0, 15, 30, ... 255
    const int channels = layout == ColourLayout::Bgra ? 4 : 3;
    std::vector<uint8_t> in(size_t(Steps * Steps * Steps * channels));
    size_t i = 0;
    for (int b = 0; b < Steps; ++b)
        for (int g = 0; g < Steps; ++g)
            for (int r = 0; r < Steps; ++r) {
                in[i++] = uint8_t(b * 15);
                in[i++] = uint8_t(g * 15);
                in[i++] = uint8_t(r * 15);
                if (channels == 4) in[i++] = 255;
            }
    std::vector<uint8_t> out(in.size());
    cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(Steps * Steps * Steps));
    for (size_t k = 0; k < in.size(); ++k)
        if (std::abs(int(in[k]) - int(out[k])) > 1) return false;
    return true;
}

// `v` clamped to [0, 1], with NaN taken as 0: converting NaN to an integer is undefined, and a
// table index made from it reads anywhere.
inline float Unit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Between two matrix-shaper profiles (most camera and display profiles: three curves and a
// matrix), a colour is the source curves, one 3 × 3 matrix (source colorants into the PCS, then
// out of it by the inverse of the target's) and the target's inverted curves. lcms2 computes
// the same in fixed point through a pixel-at-a-time pipeline; this loop does it in a few
// table look-ups and multiplications, several times faster, and is checked against lcms2.
struct MatrixShaper {
    // Output curves are sampled at the steps lcms2's own 8-bit matrix-shaper uses (1/16384).
    static constexpr int OutSteps = 16384;
    float In[3][256];  // R, G, B: 8-bit value → linear
    float M[3][3];     // linear source RGB → linear target RGB
    uint8_t Out[3][OutSteps + 1];

    void Run(uint8_t* pixels, int width, int height, ptrdiff_t stride, int step) const {
        for (int y = 0; y < height; ++y) {
            uint8_t* p = pixels + ptrdiff_t(y) * stride;
            for (int x = 0; x < width; ++x, p += step) {
                const float r = In[0][p[2]], g = In[1][p[1]], b = In[2][p[0]];
                const float lin[3] = {M[0][0] * r + M[0][1] * g + M[0][2] * b,
                                      M[1][0] * r + M[1][1] * g + M[1][2] * b,
                                      M[2][0] * r + M[2][1] * g + M[2][2] * b};
                int at[3];
                for (int c = 0; c < 3; ++c)
                    at[c] = int(Unit(lin[c]) * float(OutSteps) + 0.5f);
                p[2] = Out[0][at[0]];
                p[1] = Out[1][at[1]];
                p[0] = Out[2][at[2]];
            }
        }
    }
};

// A transform as kept: lcms2's, and the matrix-shaper loop when the pair allows it.
struct CachedTransform {
    Transform Lcms;
    std::unique_ptr<MatrixShaper> Fast;
};

// Runs the transform over the rows, in place, split over the cores. lcms2 reads each pixel
// before it writes it, and input and output share a layout.
void TransformRows(const CachedTransform& transform, uint8_t* pixels, int width, int height,
                   ptrdiff_t stride, ColourLayout layout, bool exact) {
    const int step = layout == ColourLayout::Bgra ? 4 : 3;
    ParallelRows(
        height,
        [&](int first, int end) {
            uint8_t* rows = pixels + ptrdiff_t(first) * stride;
            if (transform.Fast && !exact)
                transform.Fast->Run(rows, width, end - first, stride, step);
            else
                cmsDoTransformLineStride(transform.Lcms.get(), rows, rows,
                                         cmsUInt32Number(width), cmsUInt32Number(end - first),
                                         cmsUInt32Number(stride), cmsUInt32Number(stride), 0, 0);
        },
        8);
}

// Transforms are kept by the profiles' contents (hash and size of each) and the layout. A null
// entry records a pair that needs nothing (or cannot be converted), so a damaged profile is
// parsed once, not at every repaint.
using TransformKey = std::tuple<size_t, size_t, size_t, size_t, int>;

struct TransformCache {
    std::mutex Lock;
    std::map<TransformKey, std::shared_ptr<const CachedTransform>> Entries;
};

TransformCache& Cache() {
    static TransformCache cache;
    return cache;
}

size_t Hash(const IccProfile* p) {
    if (IsEmpty(p)) return 0;
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(p->data()), p->size()));
}

// The colorant matrix (columns: red, green, blue in PCS XYZ) and curves of a matrix-shaper
// profile that lcms2 uses as such for the perceptual intent, with black at zero (so that black
// point compensation, which lcms2 applies to version 4 profiles, changes nothing).
struct Shaper {
    double Matrix[3][3];
    const cmsToneCurve* Curves[3];
};

bool ReadShaper(cmsHPROFILE p, cmsUInt32Number direction, Shaper& out) {
    if (!cmsIsMatrixShaper(p) || cmsIsCLUT(p, INTENT_PERCEPTUAL, direction)) return false;
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                          cmsSigBlueColorantTag};
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, colorants[c]));
        out.Curves[c] = static_cast<const cmsToneCurve*>(cmsReadTag(p, curves[c]));
        if (!xyz || !out.Curves[c]) return false;
        if (std::abs(cmsEvalToneCurveFloat(out.Curves[c], 0.0f)) > 1e-6f) return false;
        out.Matrix[0][c] = xyz->X;
        out.Matrix[1][c] = xyz->Y;
        out.Matrix[2][c] = xyz->Z;
    }
    return true;
}

bool Invert(const double m[3][3], double out[3][3]) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::abs(det) < 1e-9) return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            out[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    return true;
}

std::unique_ptr<MatrixShaper> MakeMatrixShaper(cmsHPROFILE from, cmsHPROFILE to) {
    Shaper in, out;
    double inverse[3][3];
    if (!ReadShaper(from, LCMS_USED_AS_INPUT, in) || !ReadShaper(to, LCMS_USED_AS_OUTPUT, out) ||
        !Invert(out.Matrix, inverse))
        return nullptr;
    auto fast = std::make_unique<MatrixShaper>();
    // Curves of real profiles map 0..1 into 0..1. A damaged one may overflow (a parametric curve
    // with a huge negative exponent gives infinity, and infinity less infinity in the matrix is
    // NaN); such a pair is left to lcms2, which clips as it goes.
    constexpr float Sane = 64.0f;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) {
            const float linear = cmsEvalToneCurveFloat(in.Curves[c], float(v) / 255.0f);
            if (!(std::abs(linear) <= Sane)) return nullptr;
            fast->In[c][v] = linear;
        }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += inverse[r][k] * in.Matrix[k][c];
            if (!(std::abs(sum) <= 1e6)) return nullptr;
            fast->M[r][c] = float(sum);
        }
    for (int c = 0; c < 3; ++c) {
        cmsToneCurve* reversed = cmsReverseToneCurveEx(4096, out.Curves[c]);
        if (!reversed) return nullptr;
        for (int i = 0; i <= MatrixShaper::OutSteps; ++i) {
            const float v = cmsEvalToneCurveFloat(reversed, float(i) / MatrixShaper::OutSteps);
            fast->Out[c][i] = uint8_t(Unit(v) * 255.0f + 0.5f);
        }
        cmsFreeToneCurve(reversed);
    }
    return fast;
}

std::shared_ptr<const CachedTransform> MakeTransform(const IccProfile* from,
                                                     const IccProfile* to, ColourLayout layout) {
    Profile source = OpenRgb(from);
    Profile target = OpenRgb(to);
    if (!source || !target) return nullptr;
    const cmsUInt32Number format = LcmsFormat(layout);
    // No one-pixel cache: the transform is shared by the threads that split the rows.
    cmsUInt32Number flags = cmsFLAGS_NOCACHE;
    if (layout == ColourLayout::Bgra) flags |= cmsFLAGS_COPY_ALPHA;
    void* t = cmsCreateTransform(source.get(), format, target.get(), format,
                                 INTENT_PERCEPTUAL, flags);
    if (!t) return nullptr;
    auto transform = std::make_shared<CachedTransform>();
    transform->Lcms.reset(t);
    if (NearIdentity(t, layout)) return nullptr;
    transform->Fast = MakeMatrixShaper(source.get(), target.get());
    return transform;
}

// The transform for the pair, or null when the pair needs no conversion or has none.
std::shared_ptr<const CachedTransform> FindTransform(const IccProfile* from, const IccProfile* to,
                                    ColourLayout layout) {
    if (IsEmpty(from) && IsEmpty(to)) return nullptr;
    if (!IsEmpty(from) && !IsEmpty(to) && *from == *to) return nullptr;
    const TransformKey key{Hash(from), IsEmpty(from) ? 0 : from->size(), Hash(to),
                           IsEmpty(to) ? 0 : to->size(), int(layout)};
    TransformCache& cache = Cache();
    {
        std::lock_guard lock(cache.Lock);
        auto it = cache.Entries.find(key);
        if (it != cache.Entries.end()) return it->second;
    }
    // Made outside the lock: a large profile takes a while to read, and thumbnails of other
    // pictures need not wait for it. Two threads may make the same one; either is kept.
    std::shared_ptr<const CachedTransform> transform = MakeTransform(from, to, layout);
    std::lock_guard lock(cache.Lock);
    // Pictures from many sources in one session: forget them all now and then rather than
    // growing without end.
    if (cache.Entries.size() >= 32) cache.Entries.clear();
    return cache.Entries.emplace(key, std::move(transform)).first->second;
}

// Converts colours of a palette (RgbQuad is B, G, R and an unused byte).
void TransformPalette(const CachedTransform& transform, ColorPalette& palette) {
    if (palette.empty()) return;
    cmsDoTransform(transform.Lcms.get(), palette.data(), palette.data(),
                   cmsUInt32Number(palette.size()));
}

}  // namespace

bool IsUsableRgbProfile(const uint8_t* data, size_t size) {
    if (!data || size == 0) return false;
    try {
        Profile p = OpenRgb(data, size);
        if (!p) return false;
        Profile srgb(cmsCreate_sRGBProfile());
        Transform t(cmsCreateTransform(p.get(), TYPE_BGR_8, srgb.get(), TYPE_BGR_8,
                                       INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
        return t != nullptr;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool NeedsTransform(const IccProfile* from, const IccProfile* to) {
    try {
        return FindTransform(from, to, ColourLayout::Bgr) != nullptr;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TransformPixels(const IccProfile* from, const IccProfile* to, uint8_t* pixels, int width,
                     int height, ptrdiff_t stride, ColourLayout layout, bool exact) {
    if (!pixels || width <= 0 || height <= 0) return false;
    std::shared_ptr<const CachedTransform> transform;
    try {
        transform = FindTransform(from, to, layout);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!transform) return false;
    TransformRows(*transform, pixels, width, height, stride, layout, exact);
    return true;
}

int ConvertToSrgb(const BitmapHandle& h, BitmapHandle& out) {
    if (!h.Allocated()) return ERROR_NO_BITMAP;
    try {
        const IccProfile* icc = h.Metadata ? &h.Metadata->Icc : nullptr;
        // Palette entries and 32-bit pixels are B, G, R and a fourth byte that stays.
        const ColourLayout layout = h.BitsPerPixel == 32 || h.BitsPerPixel <= 8
                                        ? ColourLayout::Bgra
                                        : ColourLayout::Bgr;
        std::shared_ptr<const CachedTransform> transform =
            IsEmpty(icc) ? nullptr : FindTransform(icc, nullptr, layout);
        if (!transform) {
            if (&out != &h) out = h;
            return SUCCESS;
        }
        BitmapHandle copy;
        if (h.BitsPerPixel == 16) {
            const int status = L_ColorResBitmap(&h, &copy, 24, CRF_BYTEORDERBGR);
            if (status != SUCCESS) return status;
        } else {
            copy = h;
        }
        if (copy.BitsPerPixel <= 8)
            TransformPalette(*transform, copy.Palette);
        else
            TransformRows(*transform, copy.Row(0), copy.Width, copy.Height, copy.BytesPerLine,
                          copy.BitsPerPixel == 32 ? ColourLayout::Bgra : ColourLayout::Bgr,
                          false);
        auto metadata = std::make_shared<BitmapMetadata>(*h.Metadata);
        metadata->Icc.clear();
        copy.Metadata = metadata->Empty() ? nullptr : std::move(metadata);
        out = std::move(copy);
        return SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    }
}

IccProfile MakeRgbProfile(double redX, double redY, double greenX, double greenY, double blueX,
                          double blueY, double whiteX, double whiteY, double gamma,
                          const char* description) {
    const cmsCIExyY white{whiteX, whiteY, 1.0};
    const cmsCIExyYTRIPLE primaries{{redX, redY, 1.0}, {greenX, greenY, 1.0}, {blueX, blueY, 1.0}};
    // gamma 0 or less: the sRGB curve (IEC 61966-2.1, parametric type 4), as Display P3 has.
    const cmsFloat64Number srgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = gamma > 0 ? cmsBuildGamma(nullptr, gamma)
                                    : cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    if (!curve) return {};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile p(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    if (!p) return {};
    if (description) {
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(mlu, "en", "US", description);
        cmsWriteTag(p.get(), cmsSigProfileDescriptionTag, mlu);
        cmsMLUfree(mlu);
    }
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(p.get(), nullptr, &size) || size == 0) return {};
    IccProfile bytes(size);
    if (!cmsSaveProfileToMem(p.get(), bytes.data(), &size)) return {};
    bytes.resize(size);
    // lcms2 stamps the time of saving (header bytes 24..35: year, month, day, hours, minutes,
    // seconds, 16 bits each); a fixed one makes the same primaries the same bytes.
    const uint8_t date[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    std::copy(date, date + 12, bytes.begin() + 24);
    return bytes;
}

IccProfile SrgbProfile() {
    Profile p(cmsCreate_sRGBProfile());
    cmsUInt32Number size = 0;
    if (!p || !cmsSaveProfileToMem(p.get(), nullptr, &size) || size == 0) return {};
    IccProfile bytes(size);
    if (!cmsSaveProfileToMem(p.get(), bytes.data(), &size)) return {};
    bytes.resize(size);
    return bytes;
}

}  // namespace kivo
