#include "codecs/heif/HeifItems.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace kivo {
namespace {

constexpr uint32_t Fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// Real files derive at most three levels deep (an 'iden' turning a 'grid' of coded tiles);
// libheif follows each level by recursion.
constexpr int MaxDerivationDepth = 16;

// One ISO-BMFF box: its four-character type and where its payload lies in the data.
struct Box {
    uint32_t Type = 0;
    size_t Body = 0;
    size_t End = 0;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : d(data), n(size) {}

    uint32_t U(size_t at, int bytes) const {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | d[at + size_t(i)];
        return v;
    }

    // The box that starts at `at` and must end by `end` (size 0: it runs to `end`; size 1: a
    // 64-bit size follows the type). False when its header or its body does not fit.
    bool BoxAt(size_t at, size_t end, Box& box) const {
        if (end > n || at > end || end - at < 8) return false;
        uint64_t size = U(at, 4);
        box.Type = U(at + 4, 4);
        size_t header = 8;
        if (size == 1) {
            if (end - at < 16) return false;
            size = uint64_t(U(at + 8, 4)) << 32 | U(at + 12, 4);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (box.Type == Fourcc("uuid")) header += 16;
        if (size < header || size > end - at) return false;
        box.Body = at + header;
        box.End = at + size_t(size);
        return true;
    }

    // The version byte of a full box, or -1 when the box is too short for its version and flags.
    static int Version(const Box& box, const uint8_t* d) {
        return box.End - box.Body < 4 ? -1 : d[box.Body];
    }

    const uint8_t* d;
    size_t n;
};

struct Items {
    // Item id → item type ('hvc1', 'grid', …; 0 for entries of versions 0 and 1, which carry none).
    std::unordered_map<uint32_t, uint32_t> Types;
    // 'dimg' references: derived item → its input items.
    std::unordered_map<uint32_t, std::vector<uint32_t>> Inputs;
    std::vector<uint32_t> ThumbnailAndAuxTargets;
    uint32_t Primary = 0;
    bool HasPrimary = false;
    bool HasItemTable = false;

    // The item types libheif 1.15 builds images for; references to any other item reach its
    // assertion.
    bool IsImage(uint32_t id) const {
        const auto it = Types.find(id);
        if (it == Types.end()) return false;
        for (uint32_t type :
             {Fourcc("hvc1"), Fourcc("av01"), Fourcc("grid"), Fourcc("iden"), Fourcc("iovl")})
            if (it->second == type) return true;
        return false;
    }
};

bool ReadItemTable(const Reader& r, const Box& iinf, Items& items) {
    const int version = Reader::Version(iinf, r.d);
    if (version < 0) return false;
    const int countBytes = version == 0 ? 2 : 4;
    size_t at = iinf.Body + 4;
    if (iinf.End - at < size_t(countBytes)) return false;
    uint32_t count = r.U(at, countBytes);
    at += size_t(countBytes);
    // libheif reads as many entries as the count says, and no more.
    Box infe;
    for (; count > 0 && at < iinf.End; --count, at = infe.End) {
        if (!r.BoxAt(at, iinf.End, infe)) return false;
        if (infe.Type != Fourcc("infe")) continue;
        const int v = Reader::Version(infe, r.d);
        if (v < 0) return false;
        const int idBytes = v == 3 ? 4 : 2;
        const size_t need = 4 + size_t(idBytes) + 2 + (v >= 2 ? 4 : 0);
        if (infe.End - infe.Body < need) return false;
        const uint32_t id = r.U(infe.Body + 4, idBytes);
        const uint32_t type = v >= 2 ? r.U(infe.Body + 4 + size_t(idBytes) + 2, 4) : 0;
        if (!items.Types.emplace(id, type).second) return false;
    }
    items.HasItemTable = true;
    return true;
}

// libheif reads the references one after another, each right behind the last identifier of the
// one before: the size in a reference's box header is read but not used to find the next one.
// So a file whose reference sizes disagree with their counts means, to libheif, whatever this
// sequential reading gives, and that is what is checked. Running out of bytes in the middle of a
// reference makes libheif refuse the file; so does this check.
bool ReadReferences(const Reader& r, const Box& iref, Items& items) {
    const int version = Reader::Version(iref, r.d);
    if (version < 0) return false;
    const size_t idBytes = version == 0 ? 2 : 4;
    size_t at = iref.Body + 4;
    const auto take = [&](size_t bytes, uint32_t& value) {
        if (iref.End - at < bytes) return false;
        value = r.U(at, int(bytes));
        at += bytes;
        return true;
    };
    while (at < iref.End) {
        uint32_t size = 0, type = 0, from = 0, count = 0, skip = 0;
        if (!take(4, size) || !take(4, type)) return false;
        if (size == 1 && (!take(4, skip) || !take(4, skip))) return false;
        if (type == Fourcc("uuid"))
            for (int i = 0; i < 4; ++i)
                if (!take(4, skip)) return false;
        if (!take(idBytes, from) || !take(2, count)) return false;
        for (uint32_t i = 0; i < count && at < iref.End; ++i) {
            uint32_t to = 0;
            if (!take(idBytes, to)) return false;
            if (type == Fourcc("dimg"))
                items.Inputs[from].push_back(to);
            else if (type == Fourcc("thmb") || type == Fourcc("auxl"))
                items.ThumbnailAndAuxTargets.push_back(to);
        }
    }
    return true;
}

// Whether the derivation below `id` is finite and at most `room` levels deep; `height` keeps
// the depth found for items already walked (-1 while an item's inputs are being walked, so that
// meeting it again means a cycle).
bool DerivationBounded(const Items& items, uint32_t id, int room,
                       std::unordered_map<uint32_t, int>& height) {
    if (room < 0) return false;
    const auto known = height.find(id);
    if (known != height.end()) return known->second >= 0 && known->second <= room;
    const auto inputs = items.Inputs.find(id);
    if (inputs == items.Inputs.end()) {
        height[id] = 0;
        return true;
    }
    height[id] = -1;
    int below = 0;
    for (uint32_t input : inputs->second) {
        if (!DerivationBounded(items, input, room - 1, height)) return false;
        below = std::max(below, height[input] + 1);
    }
    height[id] = below;
    return true;
}

bool ItemsConsistent(const Items& items) {
    if (!items.HasPrimary || !items.HasItemTable) return true;  // libheif reports these itself
    if (!items.IsImage(items.Primary)) return false;
    for (const auto& [from, inputs] : items.Inputs) {
        if (!items.IsImage(from)) return false;
        for (uint32_t input : inputs)
            if (!items.IsImage(input)) return false;
    }
    for (uint32_t target : items.ThumbnailAndAuxTargets)
        if (!items.IsImage(target)) return false;
    std::unordered_map<uint32_t, int> height;
    for (const auto& entry : items.Inputs)
        if (!DerivationBounded(items, entry.first, MaxDerivationDepth, height)) return false;
    return true;
}

bool MetaSound(const Reader& r, const Box& meta) {
    if (Reader::Version(meta, r.d) < 0) return false;
    Items items;
    bool seenItemTable = false, seenReferences = false;
    Box child;
    // Only the first box of each kind counts, as in libheif.
    for (size_t at = meta.Body + 4; at < meta.End; at = child.End) {
        if (!r.BoxAt(at, meta.End, child)) return false;
        if (child.Type == Fourcc("pitm") && !items.HasPrimary) {
            const int version = Reader::Version(child, r.d);
            const int idBytes = version == 0 ? 2 : 4;
            if (version < 0 || child.End - child.Body < 4 + size_t(idBytes)) return false;
            items.Primary = r.U(child.Body + 4, idBytes);
            items.HasPrimary = true;
        } else if (child.Type == Fourcc("iinf") && !seenItemTable) {
            seenItemTable = true;
            if (!ReadItemTable(r, child, items)) return false;
        } else if (child.Type == Fourcc("iref") && !seenReferences) {
            seenReferences = true;
            if (!ReadReferences(r, child, items)) return false;
        }
    }
    return ItemsConsistent(items);
}

}  // namespace

bool HeifItemsSound(const uint8_t* data, size_t size) {
    const Reader r(data, size);
    Box box;
    for (size_t at = 0; at < size; at = box.End) {
        if (!r.BoxAt(at, size, box)) {
            // A 'meta' box cut short is damage; other boxes that break off before one leave
            // libheif nothing to read, which it reports itself.
            return !(size - at >= 8 && r.U(at + 4, 4) == Fourcc("meta"));
        }
        if (box.Type == Fourcc("meta")) return MetaSound(r, box);
    }
    return true;
}

}  // namespace kivo
