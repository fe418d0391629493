// The check of a HEIF file's item table made before libheif reads it (HeifItems.h), on
// hand-made box layouts: sound files pass; references that would end in a libheif assertion, and
// item tables cut short, do not. Real files of heif-enc and avifenc are in ModernFormatsTest; the
// fuzzers' crashing files are replayed from the corpus (fuzz_replay_heic).

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "codecs/heif/HeifItems.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Big-endian in `bytes` bytes; bytes above the eighth are zero (a 64-bit shift by 64 or more is
// undefined, and the sanitizer build stops on it).
Bytes Be(uint64_t v, int bytes) {
    Bytes b;
    for (int i = bytes - 1; i >= 0; --i) b.push_back(i < 8 ? uint8_t(v >> (8 * i)) : 0);
    return b;
}

Bytes Text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

Bytes Box(const char* type, const Bytes& body) {
    return Cat({Be(8 + body.size(), 4), Text(type), body});
}

// A box with a 64-bit size field (size 1 in the 32-bit one).
Bytes LargeBox(const char* type, const Bytes& body) {
    return Cat({Be(1, 4), Text(type), Be(16 + body.size(), 8), body});
}

Bytes FullBox(const char* type, int version, const Bytes& body) {
    return Box(type, Cat({Be(uint64_t(version) << 24, 4), body}));
}

Bytes Pitm(uint32_t id) {
    return FullBox("pitm", id > 0xffff ? 1 : 0, Be(id, id > 0xffff ? 4 : 2));
}

// An item entry; version 3 carries 32-bit ids, versions 0 and 1 no item type.
Bytes Infe(int version, uint32_t id, const char* type) {
    if (version < 2) return FullBox("infe", version, Cat({Be(id, 2), Be(0, 2), Text("name"), {0}}));
    return FullBox("infe", version,
                   Cat({Be(id, version == 3 ? 4 : 2), Be(0, 2), Text(type), Text("name"), {0}}));
}

Bytes Iinf(int version, uint32_t count, const Bytes& entries) {
    return FullBox("iinf", version, Cat({Be(count, version == 0 ? 2 : 4), entries}));
}

// One reference box of an 'iref' of the given version (0: 16-bit ids, 1: 32-bit).
Bytes Ref(int version, const char* type, uint32_t from, std::initializer_list<uint32_t> to) {
    const int idBytes = version == 0 ? 2 : 4;
    Bytes body = Cat({Be(from, idBytes), Be(to.size(), 2)});
    for (uint32_t id : to) body = Cat({body, Be(id, idBytes)});
    return Box(type, body);
}

Bytes Iref(int version, const Bytes& refs) { return FullBox("iref", version, refs); }

Bytes Meta(const Bytes& children) {
    const Bytes hdlr = FullBox("hdlr", 0, Cat({Be(0, 4), Text("pict"), Be(0, 12), {0}}));
    return FullBox("meta", 0, Cat({hdlr, children}));
}

Bytes File(const Bytes& meta) {
    const Bytes ftyp = Box("ftyp", Cat({Text("heic"), Be(0, 4), Text("mif1heic")}));
    return Cat({ftyp, meta, Box("mdat", Bytes(32, 0x55))});
}

// Items 1 and 2 coded tiles, 3 their grid, 4 a turned copy of the grid ('iden'), 5 an EXIF block.
Bytes GridItems(int iinfVersion = 0) {
    return Iinf(iinfVersion, 5,
                Cat({Infe(2, 1, "hvc1"), Infe(2, 2, "hvc1"), Infe(2, 3, "grid"), Infe(2, 4, "iden"),
                     Infe(2, 5, "Exif")}));
}

Bytes GridRefs() {
    return Iref(0,
                Cat({Ref(0, "dimg", 3, {1, 2}), Ref(0, "dimg", 4, {3}), Ref(0, "cdsc", 5, {4})}));
}

// A chain of `n` 'iden' items, each turning the next, ending in a coded picture.
Bytes IdenChain(uint32_t n) {
    Bytes entries, refs;
    for (uint32_t id = 1; id <= n; ++id) {
        entries = Cat({entries, Infe(2, id, "iden")});
        refs = Cat({refs, Ref(0, "dimg", id, {id + 1})});
    }
    entries = Cat({entries, Infe(2, n + 1, "hvc1")});
    return Meta(Cat({Pitm(1), Iinf(0, n + 1, entries), Iref(0, refs)}));
}

struct Case {
    const char* Name;
    Bytes Data;
    bool Sound;
};

TEST(HeifItems, ReferencesThatWouldReachALibheifAssertionAreRefused) {
    const Bytes sound = File(Meta(Cat({Pitm(4), GridItems(), GridRefs()})));
    const Case cases[] = {
        {"one coded picture", File(Meta(Cat({Pitm(1), Iinf(0, 1, Infe(2, 1, "av01"))}))), true},
        {"iden of a grid of tiles, with EXIF", sound, true},
        {"32-bit item ids (pitm v1, iinf v1, infe v3, iref v1)",
         File(Meta(
             Cat({Pitm(70000), Iinf(1, 2, Cat({Infe(3, 70000, "iden"), Infe(3, 70001, "hvc1")})),
                  Iref(1, Ref(1, "dimg", 70000, {70001}))}))),
         true},
        {"meta box with a 64-bit size",
         File(LargeBox("meta", Cat({Be(0, 4), Pitm(4), GridItems(), GridRefs()}))), true},
        {"thumbnail and alpha plane of the picture",
         File(Meta(
             Cat({Pitm(1),
                  Iinf(0, 3, Cat({Infe(2, 1, "hvc1"), Infe(2, 2, "hvc1"), Infe(2, 3, "hvc1")})),
                  Iref(0, Cat({Ref(0, "thmb", 2, {1}), Ref(0, "auxl", 3, {1})}))}))),
         true},
        {"16 derived items stacked", File(IdenChain(16)), true},
        {"no meta box (libheif refuses it itself)", File({}), true},

        {"iden input missing from iinf",
         File(
             Meta(Cat({Pitm(2), Iinf(0, 1, Infe(2, 2, "iden")), Iref(0, Ref(0, "dimg", 2, {1}))}))),
         false},
        {"iden input of an unknown item type (fuzz_heic)",
         File(Meta(Cat({Pitm(2), Iinf(0, 2, Cat({Infe(2, 1, "hvc2"), Infe(2, 2, "iden")})),
                        Iref(0, Ref(0, "dimg", 2, {1}))}))),
         false},
        {"iovl input without an item type (infe v1)",
         File(Meta(Cat({Pitm(2), Iinf(0, 2, Cat({Infe(1, 1, ""), Infe(2, 2, "iovl")})),
                        Iref(0, Ref(0, "dimg", 2, {1}))}))),
         false},
        {"grid tile is the EXIF block",
         File(Meta(Cat({Pitm(3), GridItems(), Iref(0, Ref(0, "dimg", 3, {1, 5}))}))), false},
        {"entry past iinf's count is not an item",
         File(Meta(Cat({Pitm(2), Iinf(0, 1, Cat({Infe(2, 2, "iden"), Infe(2, 1, "hvc1")})),
                        Iref(0, Ref(0, "dimg", 2, {1}))}))),
         false},
        {"primary item missing", File(Meta(Cat({Pitm(9), GridItems(), GridRefs()}))), false},
        {"primary item is the EXIF block", File(Meta(Cat({Pitm(5), GridItems(), GridRefs()}))),
         false},
        {"iden of itself",
         File(
             Meta(Cat({Pitm(1), Iinf(0, 1, Infe(2, 1, "iden")), Iref(0, Ref(0, "dimg", 1, {1}))}))),
         false},
        {"iden and grid deriving each other",
         File(Meta(Cat({Pitm(4), GridItems(),
                        Iref(0, Cat({Ref(0, "dimg", 3, {1, 4}), Ref(0, "dimg", 4, {3})}))}))),
         false},
        {"17 derived items stacked", File(IdenChain(17)), false},
        {"thumbnail of a missing picture",
         File(Meta(Cat({Pitm(1), Iinf(0, 2, Cat({Infe(2, 1, "hvc1"), Infe(2, 2, "hvc1")})),
                        Iref(0, Ref(0, "thmb", 2, {7}))}))),
         false},
        {"alpha plane of a missing picture",
         File(Meta(Cat({Pitm(1), Iinf(0, 2, Cat({Infe(2, 1, "hvc1"), Infe(2, 2, "hvc1")})),
                        Iref(0, Ref(0, "auxl", 2, {7}))}))),
         false},
        {"reference whose box size covers the next one (libheif reads on after the ids)",
         File(Meta(Cat({Pitm(2),
                        Iinf(0, 3,
                             Cat({Infe(2, 1, "hvc1"), Infe(2, 2, "iden"), Infe(2, 3, "Exif")})),
                        Iref(0, Cat({Be(8 + 6 + Ref(0, "dimg", 2, {3}).size(), 4), Text("cdsc"),
                                     Be(3, 2), Be(1, 2), Be(2, 2), Ref(0, "dimg", 2, {3})}))}))),
         false},
        {"two entries with one item id",
         File(Meta(Cat({Pitm(1), Iinf(0, 2, Cat({Infe(2, 1, "hvc1"), Infe(2, 1, "iden")}))}))),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(kivo::HeifItemsSound(c.Data.data(), c.Data.size()), c.Sound);
    }
}

TEST(HeifItems, ItemTablesCutShortAreRefused) {
    const Bytes ftyp = Box("ftyp", Cat({Text("heic"), Be(0, 4), Text("mif1heic")}));
    const Bytes sound = Meta(Cat({Pitm(4), GridItems(), GridRefs()}));
    // The meta box breaks off: every cut inside it, with nothing after it in the file.
    for (size_t cut = 8; cut < sound.size(); ++cut) {
        SCOPED_TRACE("meta cut to " + std::to_string(cut) + " bytes");
        const Bytes file = Cat({ftyp, Bytes(sound.begin(), sound.begin() + long(cut))});
        EXPECT_FALSE(kivo::HeifItemsSound(file.data(), file.size()));
    }
    // Boxes inside a whole meta box that claim more than their parent holds.
    const Case cases[] = {
        {"infe shorter than its item id and type",
         File(Meta(Cat({Pitm(1), Iinf(0, 1, FullBox("infe", 2, Be(1, 2)))}))), false},
        {"iref ending inside an item id",
         File(Meta(Cat({Pitm(1), Iinf(0, 2, Cat({Infe(2, 1, "hvc1"), Infe(2, 2, "hvc1")})),
                        Iref(0, Box("dimg", Cat({Be(1, 2), Be(40, 2), Be(2, 2), {0}})))}))),
         false},
        {"pitm without its item id", File(Meta(Cat({FullBox("pitm", 0, {0}), GridItems()}))),
         false},
        {"iinf child larger than iinf",
         File(Meta(Cat({Pitm(1), Iinf(0, 1, Cat({Be(400, 4), Text("infe"), Be(0x02000000, 4)}))}))),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(kivo::HeifItemsSound(c.Data.data(), c.Data.size()), c.Sound);
    }
}

}  // namespace
