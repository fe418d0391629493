// The file names of the registered readers. Each codec's usual extensions are kept here by the
// codec's name; only codecs present in the registry are listed, and the registry test checks that
// every reader has its names.

#include "kivo/imaging/FileNames.h"

#include <algorithm>
#include <string_view>

#include "codecs/Codec.h"

namespace kivo {
namespace {

struct CodecNames {
    std::string_view Codec;
    std::initializer_list<const char*> Extensions;
};

const CodecNames Names[] = {
    {"PNM", {".pnm", ".pbm", ".pgm", ".ppm"}},
    {"BMP", {".bmp", ".dib"}},
    {"JPEG", {".jpg", ".jpeg", ".jpe", ".jfif", ".jff", ".jtf"}},
    {"TIFF", {".tif", ".tiff"}},
    {"PSD", {".psd"}},
    {"PICT", {".pct", ".pict"}},
    {"WMF", {".wmf"}},
    {"EMF", {".emf"}},
    {"CALS", {".cal", ".cals"}},
    {"PCD", {".pcd"}},
    {"EPS", {".eps"}},
    {"WPG", {".wpg"}},
    {"PCX", {".pcx", ".dcx"}},
    {"TGA", {".tga"}},
    {"RAS", {".ras"}},
    {"XPM", {".xpm"}},
    {"IFF", {".iff", ".lbm", ".cat"}},
    {"MACPAINT", {".mac"}},
    {"MSP", {".msp"}},
    {"GEM", {".img"}},
    {"PNG", {".png"}},
    {"GIF", {".gif"}},
    {"WEBP", {".webp"}},
    {"HEIC", {".heic", ".heif"}},
    {"AVIF", {".avif"}},
    {"RAW", {".dng", ".cr2", ".cr3", ".nef", ".arw", ".raf", ".orf", ".rw2", ".pef"}},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The name's extension with its dot, in lower case; empty when the name has none.
std::string LowerExtension(std::string_view name) {
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return {};
    std::string ext(name.substr(dot));
    for (char& c : ext) c = Lower(c);
    return ext;
}

}  // namespace

std::vector<std::string> CodecExtensions(std::string_view codecName) {
    for (const CodecEntry& codec : Codecs()) {
        if (!codec.Read || codecName != codec.Name) continue;
        for (const CodecNames& n : Names)
            if (n.Codec == codecName) return {n.Extensions.begin(), n.Extensions.end()};
    }
    return {};
}

const std::vector<std::string>& ReadableExtensions() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const CodecEntry& codec : Codecs()) {
            const std::vector<std::string> own = CodecExtensions(codec.Name);
            out.insert(out.end(), own.begin(), own.end());
        }
        return out;
    }();
    return list;
}

bool IsReadablePictureName(std::string_view name) {
    const std::string ext = LowerExtension(name);
    if (ext.empty()) return false;
    const auto& list = ReadableExtensions();
    return std::find(list.begin(), list.end(), ext) != list.end();
}

int WritableFormatForName(std::string_view name) {
    const std::string ext = LowerExtension(name);
    if (ext.empty()) return 0;
    for (const CodecEntry& codec : Codecs()) {
        if (!codec.Write || codec.SaveFormats.empty()) continue;
        const std::vector<std::string> own = CodecExtensions(codec.Name);
        if (std::find(own.begin(), own.end(), ext) != own.end()) return codec.SaveFormats.front();
    }
    return 0;
}

int NaturalNameCompare(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    int tie = 0;  // the first difference of case or leading zeros, used when nothing else differs
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ai = i, bj = j;
            while (ai < a.size() && a[ai] == '0') ++ai;
            while (bj < b.size() && b[bj] == '0') ++bj;
            size_t ae = ai, be = bj;
            while (ae < a.size() && IsDigit(a[ae])) ++ae;
            while (be < b.size() && IsDigit(b[be])) ++be;
            // More significant digits is the bigger number; the same count compares digit by digit.
            if (ae - ai != be - bj) return ae - ai < be - bj ? -1 : 1;
            const int c = a.substr(ai, ae - ai).compare(b.substr(bj, be - bj));
            if (c != 0) return c < 0 ? -1 : 1;
            // The same value: fewer leading zeros first.
            if (!tie && ai - i != bj - j) tie = ai - i < bj - j ? -1 : 1;
            i = ae;
            j = be;
            continue;
        }
        const unsigned char ca = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(Lower(b[j]));
        if (ca != cb) return ca < cb ? -1 : 1;
        // Upper case before lower case where the names are otherwise the same.
        if (!tie && a[i] != b[j])
            tie = static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    return tie;
}

}  // namespace kivo
