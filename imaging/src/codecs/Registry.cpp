// The list of codecs. Formats with strong signatures are probed first; formats whose files carry
// no signature (TGA) come last.

#include <algorithm>
#include <string_view>

#include "codecs/Codec.h"
#include "codecs/bmp/Bmp.h"
#include "codecs/gif/Gif.h"
#include "codecs/jpeg/Jpeg.h"
#include "codecs/tiff/Tiff.h"
#include "codecs/png/Png.h"
#include "codecs/pnm/Pnm.h"
#include "codecs/psd/Psd.h"
#include "codecs/pict/Pict.h"
#include "codecs/wmf/Wmf.h"
#include "codecs/emf/Emf.h"
#include "codecs/pcx/Pcx.h"
#include "codecs/tga/Tga.h"
#include "codecs/ras/Ras.h"
#include "codecs/xpm/Xpm.h"
#include "codecs/iff/Iff.h"
#include "codecs/macpaint/MacPaint.h"
#include "codecs/msp/Msp.h"
#include "codecs/gem/Gem.h"
#include "codecs/cals/Cals.h"
#include "codecs/pcd/Pcd.h"
#include "codecs/eps/Eps.h"
#include "codecs/wpg/Wpg.h"
#include "codecs/webp/Webp.h"
#include "codecs/heif/Heif.h"
#include "codecs/raw/CameraRaw.h"

namespace kivo {

// Built once, on the first call, by a function-local static, so later calls get the same vector,
// and pointers to its entries handed out by the lookups below stay valid for the program's life.
// Its order is the order in which codecs are tried.
const std::vector<CodecEntry>& Codecs() {
    static const std::vector<CodecEntry> codecs = [] {
        std::vector<CodecEntry> list = {
            MakePnmCodec(),
            MakeBmpCodec(),
            MakeJpegCodec(),
            MakeTiffCodec(),
            MakePsdCodec(),
            MakePictCodec(),
            MakeWmfCodec(),
            MakeEmfCodec(),
            MakeCalsCodec(),
            MakePcdCodec(),
            MakeEpsCodec(),
            MakeWpgCodec(),
            MakePcxCodec(),
            MakeTgaCodec(),
            MakeRasCodec(),
            MakeXpmCodec(),
            MakeIffCodec(),
            MakeMacPaintCodec(),
            MakeMspCodec(),
            MakeGemCodec(),
            MakePngCodec(),
            MakeGifCodec(),
            MakeWebpCodec(),
            MakeHeicCodec(),
            MakeAvifCodec(),
            MakeCameraRawCodec(),
        };
        // stable_sort by ascending Priority: lower values are probed first, and codecs with equal
        // priority keep the order they are listed in above, so the listing breaks ties.
        std::stable_sort(list.begin(), list.end(),
                         [](const CodecEntry& a, const CodecEntry& b) {
                             return a.Priority < b.Priority;
                         });
        return list;
    }();
    return codecs;
}

// Returns the first codec, in probing order, whose SaveFormats contains `format`, or nullptr when
// none does.
const CodecEntry* CodecForSaveFormat(int format) {
    for (const CodecEntry& c : Codecs())
        if (std::find(c.SaveFormats.begin(), c.SaveFormats.end(), format) != c.SaveFormats.end())
            return &c;
    return nullptr;
}

// Null or empty data gets nullptr before any sniffer runs. Otherwise the first codec whose Sniff
// accepts the bytes wins, so a loose sniffer placed early could claim files meant for a later
// codec; codecs without a Sniff are skipped.
const CodecEntry* CodecForData(const uint8_t* data, size_t size) {
    if (!data || size == 0) return nullptr;
    for (const CodecEntry& c : Codecs())
        if (c.Sniff && c.Sniff(data, size)) return &c;
    return nullptr;
}

// Exact, case-sensitive match on the name; `name` must be a non-null, NUL-terminated string for
// the string_view comparison.
const CodecEntry* CodecByName(const char* name) {
    for (const CodecEntry& c : Codecs())
        if (std::string_view(c.Name) == name) return &c;
    return nullptr;
}

}  // namespace kivo
