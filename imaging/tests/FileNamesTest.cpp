// Picture names: every registered reader has its extensions, names are matched in any case, and
// names sort as a file manager shows them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/Codec.h"
#include "kivo/imaging/FileNames.h"

namespace {

// A reader registered without extensions would be left out of every folder list. Each reading
// codec's extensions must be found in the combined list, and the running count is compared with
// that list's size afterwards.
TEST(FileNames, EveryReaderHasItsExtensions) {
    const auto& all = kivo::ReadableExtensions();
    // A codec added to the registry without its names would be missing from every folder list.
    size_t listed = 0;
    for (const kivo::CodecEntry& codec : kivo::Codecs()) {
        // Codecs that only write are skipped, since only readable extensions are listed.
        if (!codec.Read) continue;
        const std::vector<std::string> own = kivo::CodecExtensions(codec.Name);
        EXPECT_FALSE(own.empty()) << codec.Name;
        for (const std::string& ext : own)
            EXPECT_NE(std::find(all.begin(), all.end(), ext), all.end()) << codec.Name << ext;
        listed += own.size();
    }
    // The loop below shows each entry of the combined list is unique, and each codec extension is
    // found in it, so equal counts mean no two readers share an extension and the list holds
    // nothing else.
    EXPECT_EQ(listed, all.size());
    // An unknown codec name gives an empty list rather than an error.
    EXPECT_TRUE(kivo::CodecExtensions("NO SUCH CODEC").empty());
    for (const char* ext : {".jpg", ".jpeg", ".png", ".tif", ".tiff", ".webp", ".heic", ".heif",
                            ".avif", ".bmp", ".gif", ".pcx", ".psd", ".tga"})
        EXPECT_NE(std::find(all.begin(), all.end(), ext), all.end()) << ext;
    for (const std::string& ext : all) {
        // Each extension keeps its leading dot, as in ".jpg".
        EXPECT_EQ(ext[0], '.');
        EXPECT_EQ(std::count(all.begin(), all.end(), ext), 1) << ext;
    }
}

TEST(FileNames, NamesMatchInAnyCase) {
    struct Case {
        const char* Name;
        bool Listed;
    };
    // Only the name's last extension counts: a dot in a folder name is ignored, and "a.jpg.txt", a
    // bare "jpg", a trailing dot and a path through a folder named like a picture are all
    // rejected.
    for (const Case& c : std::vector<Case>{{"a.jpg", true},
                                           {"A.JPEG", true},
                                           {"shot.Png", true},
                                           {"scan.TIFF", true},
                                           {"phone.HEIC", true},
                                           {"web.WebP", true},
                                           {"/folder.d/b.avif", true},
                                           {"\xff\xfe.jpg", true},
                                           {"notes.txt", false},
                                           {"jpg", false},
                                           {"a.jpg.txt", false},
                                           {"/x.jpg/readme", false},
                                           {"a.", false}})
        EXPECT_EQ(kivo::IsReadablePictureName(c.Name), c.Listed) << c.Name;
}

TEST(FileNames, NaturalOrder) {
    std::vector<std::string> names = {"IMG_10.jpg", "img_9.jpg", "IMG_0001.JPG", "b.jpg",
                                      "A.jpg",      "a.jpg",     "IMG_2.jpg",    "IMG_02.jpg",
                                      "제주.jpg",   "x\xff.jpg", "a10b2.jpg",    "a10b10.jpg",
                                      "a (2).jpg",  "a1.jpg"};
    std::sort(names.begin(), names.end(), kivo::NaturalNameLess);
    // Letters compare without case, digit runs by value (9 before 10, a10b2 before a10b10), and at
    // equal value the shorter run comes first (IMG_2 before IMG_02). A space sorts before a dot,
    // so "a (2).jpg" leads, and "A.jpg" precedes "a.jpg" as a tie-break.
    const std::vector<std::string> expected = {
        "a (2).jpg",  "A.jpg",      "a.jpg",        "a1.jpg",    "a10b2.jpg",
        "a10b10.jpg", "b.jpg",      "IMG_0001.JPG", "IMG_2.jpg", "IMG_02.jpg",
        "img_9.jpg",  "IMG_10.jpg", "x\xff.jpg",    "제주.jpg"};
    EXPECT_EQ(names, expected);
    // A total order: only the same name compares equal, and the comparison turns round.
    for (const std::string& a : names)
        for (const std::string& b : names) {
            // Only identical strings compare as 0, so names differing just in case or leading
            // zeros still get a fixed order.
            EXPECT_EQ(kivo::NaturalNameCompare(a, b) == 0, a == b) << a << " " << b;
            EXPECT_EQ(kivo::NaturalNameCompare(a, b), -kivo::NaturalNameCompare(b, a));
        }
}

}  // namespace
