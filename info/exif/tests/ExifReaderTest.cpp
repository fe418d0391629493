// The EXIF reader against exiftool: JPEGs made here get their tags from exiftool, and the rows
// and the summary are checked against what exiftool says the files hold. Damaged blocks are made
// by cutting and patching those files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kivo/exif/ExifReader.h"
#include "kivo/imaging/File.h"
#include "support/DngWrite.h"
#include "support/PhotoFixture.h"

using namespace kivo::exif;
namespace fs = std::filesystem;

namespace {

// Wraps the text in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s' and a Korean tag value or a path with blanks stays
// one argument.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Returns everything the command wrote to standard output, or an empty string when popen fails.
// The exit status is dropped, so callers compare output and use std::system when the status
// matters.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose also waits for the child, so the command has finished before its output is compared.
    pclose(pipe);
    return out;
}

// The whole file byte for byte; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The unnamed stream is closed at the end of the statement, so the bytes are on disk before the
// next ReadExifFile opens the path.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
}

class ExifReaderTest : public ::testing::Test {
protected:
    fs::path Folder;

    // A failed ASSERT in SetUp stops the test before its body, so a missing exiftool reports this
    // message instead of a long list of tag mismatches.
    void SetUp() override {
        ASSERT_EQ(std::system("exiftool -ver >/dev/null 2>&1"), 0)
            << "exiftool (libimage-exiftool-perl) is needed";
        // The process id and the test name keep concurrent runs and different tests from sharing a
        // folder; TearDown removes it again.
        Folder = fs::temp_directory_path() / ("kivo-exif-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    // A 64 x 48 picture saved by the imaging library in the given format.
    fs::path Picture(const std::string& name, int format) {
        // EXPECT rather than ASSERT: gtest's ASSERT only works in functions returning void, and
        // this one returns the path.
        BitmapHandle bitmap;
        EXPECT_EQ(L_CreateBitmap(&bitmap, 1, 64, 48, 24), SUCCESS);
        L_FillBitmap(&bitmap, RGBColor(40, 120, 200));
        const fs::path path = Folder / name;
        EXPECT_EQ(L_SaveBitmap(path.string(), &bitmap, format, 24), SUCCESS);
        return path;
    }
    // A JPEG whose tags exiftool writes (numeric values, -n).
    fs::path Photo(const std::string& name, const std::vector<std::string>& tags) {
        const fs::path path = Picture(name, FILE_JPEG);
        // With -n exiftool takes the values as raw numbers, so 0.004 below is an exposure of 0.004
        // s. -overwrite_original keeps it from leaving a backup copy next to the picture.
        std::string command = "exiftool -q -n -overwrite_original";
        // Each argument is quoted with its leading dash so "-EXIF:Model= PowerShot A80 " keeps its
        // blanks.
        for (const std::string& t : tags) command += " " + Quote("-" + t);
        command += " " + Quote(path.string());
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }
};

// Numeric values, as Photo passes -n: ExposureTime 0.004 is 1/250 s, which exiv2 prints as "1/250
// s"; FNumber 2.8 prints as F2.8 and FormatValue rewrites it to "f/2.8".
const std::vector<std::string> CameraTags = {
    "EXIF:ImageDescription=서울",
    "EXIF:Make=Canon",
    "EXIF:Model=Canon EOS 5D",
    "EXIF:ModifyDate=2024:05:01 10:20:30",
    "EXIF:DateTimeOriginal=2024:05:01 10:20:30",
    "EXIF:CreateDate=2024:05:01 10:20:30",
    "EXIF:XResolution=72",
    "EXIF:YResolution=72",
    "EXIF:ResolutionUnit=2",
    "EXIF:ExposureTime=0.004",
    "EXIF:FNumber=2.8",
    "EXIF:ExposureProgram=3",
    "EXIF:ISO=200",
    "EXIF:ShutterSpeedValue=0.004",
    "EXIF:MaxApertureValue=2.8",
    "EXIF:MeteringMode=5",
    "EXIF:LightSource=1",
    "EXIF:Flash=16",
    "EXIF:FocalLength=35",
    "EXIF:FocalLengthIn35mmFormat=50",
    "EXIF:CompressedBitsPerPixel=2",
    "EXIF:UserComment=가족 여행",
    "EXIF:ExifImageWidth=64",
    "EXIF:ExifImageHeight=48",
    "EXIF:InteropIndex=R98",
    "EXIF:GPSLatitudeRef=N",
    "EXIF:GPSLatitude=37.5665",
    "EXIF:GPSLongitudeRef=E",
    "EXIF:GPSLongitude=126.978",
};

// A later row with the same name overwrites an earlier one. That is why the first test also
// compares the number of rows with the number of listed entries.
std::map<std::string, std::string> RowMap(const std::vector<ExifRow>& rows) {
    std::map<std::string, std::string> m;
    for (const ExifRow& r : rows) m[r.Name] = r.Value;
    return m;
}

// (group, tag) of every tag exiftool finds in IFD0, the Exif IFD, the GPS IFD and the
// interoperability IFD, in exiv2's group names.
std::set<std::pair<std::string, int>> ExiftoolTags(const fs::path& path) {
    // -G1 prints each line's group in brackets and -D its decimal tag number, which is the first
    // two fields read below; -a keeps duplicate tags.
    const std::string out = Output("exiftool -a -G1 -D -s -n -IFD0:all -ExifIFD:all -GPS:all "
                                "-InteropIFD:all " + Quote(path.string()));
    // exiftool's group names mapped to the ones exiv2 gives ExifEntry::Group, so both sides
    // compare as (group, tag).
    const std::map<std::string, std::string> groups = {
        {"IFD0", "Image"}, {"ExifIFD", "Photo"}, {"GPS", "GPSInfo"}, {"InteropIFD", "Iop"}};
    std::set<std::pair<std::string, int>> tags;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string group;
        int tag = -1;
        fields >> group >> tag;
        // Drops the brackets around the group: "[IFD0]" becomes "IFD0".
        group = group.substr(1, group.size() - 2);
        if (groups.count(group) && tag >= 0) tags.insert({groups.at(group), tag});
    }
    return tags;
}

TEST_F(ExifReaderTest, CameraPhotoListsEveryTagWithTheViewersNames) {
    const fs::path photo = Photo("camera.jpg", CameraTags);
    const ExifBlock block = ReadExifFile(photo.string());
    ASSERT_TRUE(block.Present);

    // Every tag exiftool finds is an entry, in its group.
    const auto expected = ExiftoolTags(photo);
    // The set must hold nearly every tag written, so an exiftool run that wrote nothing fails here
    // instead of letting the loop below pass with nothing to check.
    ASSERT_GE(expected.size(), CameraTags.size() - 3u);
    std::set<std::pair<std::string, int>> read;
    for (const ExifEntry& e : block.Entries) read.insert({e.Group, e.Tag});
    // Only one direction is checked: entries exiv2 reads beyond exiftool's list are allowed.
    for (const auto& [group, tag] : expected)
        EXPECT_TRUE(read.count({group, tag})) << group << " tag " << tag;

    // Each entry is a row under its display name unless it is never listed.
    const auto rows = ExifListRows(block, FileFacts(photo.string()));
    const auto byName = RowMap(rows);
    size_t listed = 0;
    // A block with entries takes the per-entry branch of ExifListRows, so every entry that is not
    // never-listed gives exactly one row and nothing else is added.
    for (const ExifEntry& e : block.Entries)
        if (!NeverListed(DisplayName(e.StoredName))) {
            ++listed;
            EXPECT_TRUE(byName.count(DisplayName(e.StoredName))) << e.StoredName;
        }
    EXPECT_EQ(rows.size(), listed);

    // "사용자  Comment" has two blanks: DisplayName inserts one before 'C' because the stored name's
    // preceding blank is not a capital. "초점 거리" is "35 mm" because FormatValue cuts ".0 mm" to "
    // mm".
    const std::map<std::string, std::string> korean = {
        {"이미지 설명", "서울"},
        {"카메라 제조사", "Canon"},
        {"카메라 모델명", "Canon EOS 5D"},
        {"촬영 시간", "2024:05:01 10:20:30"},
        {"셔터 속도", "1/250 s"},
        {"조리개 값", "f/2.8"},
        {"촬영모드", "Aperture priority"},
        {"ISO 값", "200"},
        {"Exif 버전", "2.32"},
        {"셔터속도", "1/250 s"},
        {"조리개값", "f/2.8"},
        {"측광 모드", "Multi-segment"},
        {"광원", "Daylight"},
        {"플레쉬 사용", "No, compulsory"},
        {"초점 거리", "35 mm"},
        {"사용자  Comment", "가족 여행"},
        {"이미지 폭", "64"},
        {"이미지 넓이", "48"},
        {"Focal Length In35mm Film", "50 mm"},
    };
    for (const auto& [name, value] : korean) {
        ASSERT_TRUE(byName.count(name)) << name;
        EXPECT_EQ(byName.at(name), value) << name;
    }
    // 37.5665° is 37° plus 0.5665 × 60 = 33.99 minutes, so exiv2's degree text starts "37° 33'"
    // once FormatValue swaps "deg " for "° ". "GPSLatitude" gets no blank because every capital in
    // it follows another capital.
    EXPECT_NE(byName.at("GPSLatitude").find("37° 33'"), std::string::npos)
        << byName.at("GPSLatitude");
    EXPECT_EQ(byName.at("GPSLongitude Ref"), "East");

    // Make and DateTime are absent under these names because they are stored under their Korean
    // names. "Exif Tag" and "GPSTag" are the IFD pointers that DecodeExifPayload drops.
    for (const char* never : {"XResolution", "YResolution", "Resolution Unit",
                              "Date Time Original", "Date Time Digitized",
                              "Compressed Bits Per Pixel", "Interoperability Index",
                              "Interoperability Version", "Interoperability Offset", "Make",
                              "Date Time", "Exif Tag", "GPSTag"})
        EXPECT_FALSE(byName.count(never)) << never;

    // Rows keep the block's order: IFD0 first.
    EXPECT_EQ(rows.front().Name, "이미지 설명");

    // Model, then " [" + "1/250 s" + ", " + "f/2.8" + ", " + "ISO 200]", read from the entries
    // named 카메라 모델명, 셔터 속도, 조리개 값 and ISO 값.
    EXPECT_EQ(ExifSummary(block, "10:00:00"), "Canon EOS 5D [1/250 s, f/2.8, ISO 200]");
}

// A camera's RAW file: its directories are its EXIF block, read as a JPEG's (the tags that
// describe how the file stores its pixels are not the photo's and are not listed). A plain TIFF
// with the same tags is still a file without a block.
TEST_F(ExifReaderTest, CameraRawFilesListTheirTagsAsJpegsDo) {
    const BitmapHandle scene = kivo::test::MakePhotoFixture(64, 48);
    const BitmapHandle preview = kivo::test::MakePhotoFixture(32, 24);
    kivo::test::DngOptions options;
    options.Preview = &preview;
    options.Orientation = 6;
    const fs::path dng = Folder / "IMG_0001.dng";
    ASSERT_TRUE(kivo::test::WriteDng(scene, dng.string(), options));
    const fs::path tiff = Picture("plain.tif", FILE_TIF);
    // Both files get the same tags, so the difference at the end comes only from which file counts
    // as a camera RAW file.
    for (const fs::path& file : {dng, tiff}) {
        const std::string command = "exiftool -q -n -overwrite_original -EXIF:ExposureTime=0.004 "
                                    "-EXIF:FNumber=2.8 -EXIF:ISO=200 -EXIF:Make=Kivo " +
                                    Quote(file.string());
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const ExifBlock block = ReadExifFile(dng.string());
    ASSERT_TRUE(block.Present);
    const auto byName = RowMap(ExifListRows(block, FileFacts(dng.string())));
    // The model and date are not written by the exiftool command, so they come from what WriteDng
    // put in the file.
    const std::map<std::string, std::string> expected = {
        {"카메라 제조사", "Kivo"}, {"카메라 모델명", "Fixture One"},
        {"촬영 시간", "2024:05:17 10:30:00"}, {"셔터 속도", "1/250 s"},
        {"조리개 값", "f/2.8"}, {"ISO 값", "200"},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(byName.count(name)) << name;
        EXPECT_EQ(byName.at(name), value) << name;
    }
    for (const char* storage : {"Image Width", "Image Length", "Bits Per Sample",
                                "Strip Offsets", "Strip Byte Counts", "Compression"})
        EXPECT_FALSE(byName.count(storage)) << storage;
    EXPECT_EQ(ExifSummary(block, "10:00:00"), "Fixture One [1/250 s, f/2.8, ISO 200]");
    // The plain TIFF has no JPEG Exif segment and is not taken as camera RAW, so ReadExifBlock
    // leaves Present false despite its EXIF tags.
    EXPECT_FALSE(ReadExifFile(tiff.string()).Present);
}

TEST(ExifNames, DisplayNameRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"DateTimeOriginal", "Date Time Original"},
        {"XResolution", "XResolution"},
        {"FocalLengthin35mmFilm", "Focal Lengthin35mm Film"},
        {"사용자 Comment", "사용자  Comment"},
        {"ISO 값", "ISO 값"},
        {"GPSLatitudeRef", "GPSLatitude Ref"},
        {"", ""},
    };
    // "ISO 값" stays unchanged: S and O follow capitals, and the Korean bytes are not A-Z.
    for (const auto& [stored, shown] : cases) EXPECT_EQ(DisplayName(stored), shown) << stored;
    EXPECT_TRUE(NeverListed("  Date Time Original "));
    // Blanks alone trim to an empty name, which is never listed.
    EXPECT_TRUE(NeverListed("   "));
    // Only the original and digitised dates are in the never-listed names, not "Date Time".
    EXPECT_FALSE(NeverListed("Date Time"));
}

TEST_F(ExifReaderTest, OnlyTheModelSummarisesToTheModel) {
    // exiftool writes the model with its surrounding blanks; ExifSummary trims them.
    const ExifBlock block = ReadExifFile(Photo("model.jpg", {"EXIF:Model= PowerShot A80 "}).string());
    ASSERT_TRUE(block.Present);
    // Without exposure, aperture and ISO entries those parts are empty, so no " [" follows the
    // model.
    EXPECT_EQ(ExifSummary(block, "10:00:00"), "PowerShot A80");
}

TEST_F(ExifReaderTest, FilesWithoutABlockGiveNameSizeAndTheWorkingResolution) {
    for (const auto& [name, format] : {std::pair{"plain.bmp", int(FILE_BMP)},
                                       std::pair{"plain.png", int(FILE_PNG)},
                                       std::pair{"plain.jpg", int(FILE_JPEG)}}) {
        SCOPED_TRACE(name);
        const fs::path path = Picture(name, format);
        const ExifBlock block = ReadExifFile(path.string());
        EXPECT_FALSE(block.Present);
        PictureFacts facts = FileFacts(path.string());
        // A size that differs from the file's 64 x 48 shows that the resolution row takes the
        // working size from facts, not from the file.
        facts.WorkingWidth = 32;  // the working picture was resized after the load
        facts.WorkingHeight = 24;
        const auto size = int64_t(fs::file_size(path));
        EXPECT_EQ(ExifListRows(block, facts),
                  (std::vector<ExifRow>{{"파일이름", name},
                                        {"파일크기", FormatFileSize(size)},
                                        {"해상도", "32x24"}}));
        // Without a block the summary is the now text as given.
        EXPECT_EQ(ExifSummary(block, "10:11:12"), "10:11:12");
    }
    EXPECT_EQ(FormatFileSize(999), "999 Byte");
    // 1000 falls in the KB range, and 1000 / 1024 truncates to 0.
    EXPECT_EQ(FormatFileSize(1000), "0 KB");
    // 999999 / 1024 = 976 in integer division.
    EXPECT_EQ(FormatFileSize(999999), "976 KB");
    // 1048576 / 1024 / 1024 = 1.0, printed with one decimal.
    EXPECT_EQ(FormatFileSize(1048576), "1.0 MB");
}

// A JPEG's bytes with an APP1 "Exif" segment holding payload inserted after SOI.
std::vector<uint8_t> WithExifSegment(const std::vector<uint8_t>& jpeg,
                                     const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    // A JPEG segment length counts its own two length bytes: 2 + 6 for "Exif\0\0" + the payload
    // gives payload.size() + 8.
    const size_t length = payload.size() + 8;
    // The length is written high byte first, as JPEG requires.
    out.insert(out.end(), {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST_F(ExifReaderTest, BlockWithoutEntriesGivesTheSummaryLines) {
    const auto plain = ReadBytes(Picture("plain.jpg", FILE_JPEG));
    // Big-endian TIFF header, IFD0 at 8 with no entries and no next IFD.
    const auto bytes = WithExifSegment(plain, {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0});
    const fs::path path = Folder / "empty-exif.jpg";
    WriteBytes(path, bytes);
    const ExifBlock block = ReadExifFile(path.string());
    ASSERT_TRUE(block.Present);
    EXPECT_TRUE(block.Entries.empty());
    PictureFacts facts = FileFacts(path.string());
    facts.WorkingWidth = 1024;
    facts.WorkingHeight = 768;
    const auto rows = ExifListRows(block, facts);
    // Present with no entries selects the six summary lines, not the no-block branch's three.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (ExifRow{"파일 이름", "empty-exif.jpg"}));
    // This branch prints the size as bytes / 1024 with "k", not through FormatFileSize.
    EXPECT_EQ(rows[1], (ExifRow{"파일 크기", std::to_string(bytes.size() / 1024) + "k"}));
    EXPECT_EQ(rows[2].Name, "파일 날짜");
    EXPECT_EQ(rows[2].Value, facts.FileDate);
    EXPECT_EQ(rows[3].Name, "사진 날짜");
    EXPECT_EQ(rows[4].Name, "모델 (Model)");
    EXPECT_EQ(rows[5], (ExifRow{"해상도", "1024x768"}));
    EXPECT_EQ(ExifSummary(block, "10:11:12"), "10:11:12");
}

// Reads the TIFF structure of an EXIF payload far enough to patch it: the offset of each IFD's
// entries by (group, tag).
struct TiffMap {
    bool Little = false;
    size_t Base = 0;  // offset of the TIFF header in the file
    std::map<std::pair<std::string, int>, size_t> EntryAt;  // file offset of the 12-byte entry

    // Builds an n-byte value in the payload's byte order. For big-endian, i = 0 reads the last
    // byte, so the bytes 00 2A give 42.
    uint32_t Get(const std::vector<uint8_t>& b, size_t at, int n) const {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint32_t(b[at + (Little ? i : n - 1 - i)]) << (8 * i);
        return v;
    }
    // The inverse of Get: writes v's low bytes in the same order, so patched values stay in the
    // file's byte order.
    void Put(std::vector<uint8_t>& b, size_t at, int n, uint32_t v) const {
        for (int i = 0; i < n; ++i) b[at + (Little ? i : n - 1 - i)] = uint8_t(v >> (8 * i));
    }
    // Each IFD is a 2-byte entry count followed by 12-byte entries (tag, type, count, value or
    // offset). Offsets are relative to the TIFF header, hence Base + ifd.
    void Walk(const std::vector<uint8_t>& b, uint32_t ifd, const std::string& group) {
        const size_t at = Base + ifd;
        const int count = int(Get(b, at, 2));
        for (int i = 0; i < count; ++i) {
            const size_t entry = at + 2 + 12 * size_t(i);
            const int tag = int(Get(b, entry, 2));
            EntryAt[{group, tag}] = entry;
            // Follows the Exif IFD and GPS pointers; the interoperability IFD is not mapped
            // because no case patches it.
            if (group == "Image" && tag == 0x8769) Walk(b, Get(b, entry + 8, 4), "Photo");
            if (group == "Image" && tag == 0x8825) Walk(b, Get(b, entry + 8, 4), "GPSInfo");
        }
    }
    explicit TiffMap(const std::vector<uint8_t>& b) {
        const auto payload = FindExifSegment(b.data(), b.size());
        // Base is where the payload starts inside the file, just after "Exif\0\0". The test files
        // always have the segment, so the optional is dereferenced unchecked.
        Base = size_t(reinterpret_cast<const uint8_t*>(payload->data()) - b.data());
        // "II" marks little-endian; anything else is taken as "MM".
        Little = b[Base] == 'I';
        // The IFD0 offset is the 4 bytes after the byte-order mark and the magic 42.
        Walk(b, Get(b, Base + 4, 4), "Image");
    }
};

TEST_F(ExifReaderTest, DamagedBlocksShowWhatCanBeRead) {
    const auto good = ReadBytes(Photo("camera.jpg", CameraTags));
    const TiffMap map(good);
    const size_t make = map.EntryAt.at({"Image", 0x010F});
    const size_t model = map.EntryAt.at({"Image", 0x0110});
    const size_t exifPointer = map.EntryAt.at({"Image", 0x8769});
    const size_t exposure = map.EntryAt.at({"Photo", 0x829A});
    const size_t comment = map.EntryAt.at({"Photo", 0x9286});

    struct Case {
        const char* Name;
        std::function<void(std::vector<uint8_t>&)> Damage;
        // Readable rows must survive the damage and Gone rows must not appear, so exiv2 neither
        // loses the undamaged rest nor fills in values it could not read.
        std::vector<std::string> Readable;  // rows that must still be there
        std::vector<std::string> Gone;      // rows that must not be invented
    };
    // An entry's count is at +4 and its value or offset at +8. Each case rewrites one of them, the
    // segment length, or the file's end.
    const Case cases[] = {
        {"exposure value offset beyond the block",
         [&](auto& b) { map.Put(b, exposure + 8, 4, 0x7FFFFFF0u); },
         {"카메라 모델명", "ISO 값", "조리개 값"}, {"셔터 속도"}},
        {"comment count past the end",
         [&](auto& b) { map.Put(b, comment + 4, 4, 0x40000000u); },
         {"카메라 모델명", "셔터 속도"}, {"사용자  Comment"}},
        {"exif IFD pointer beyond the block",
         [&](auto& b) { map.Put(b, exifPointer + 8, 4, 0x00FFFFF0u); },
         {"카메라 제조사", "카메라 모델명"}, {"셔터 속도", "ISO 값"}},
        {"exif IFD pointing back at IFD0",
         [&](auto& b) { map.Put(b, exifPointer + 8, 4, map.Get(b, map.Base + 4, 4)); },
         {"카메라 모델명"}, {}},
        {"make with a huge count",
         [&](auto& b) { map.Put(b, make + 4, 4, 0xFFFFFFFFu); },
         {"카메라 모델명"}, {}},
        {"block cut after IFD0",
         [&](auto& b) {
             // The segment keeps its length but the file ends inside it, right after the
             // model's entry.
             b.resize(model + 12);
         },
         {}, {"셔터 속도"}},
        {"segment length shorter than IFD0", [&](auto& b) { b[map.Base - 8] = 0; b[map.Base - 7] = 20; },
         {}, {"카메라 모델명"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> bytes = good;
        c.Damage(bytes);
        // The bytes go through ReadExifBlock directly: no file is written, and the whole damaged
        // file is scanned.
        const ExifBlock block = ReadExifBlock(bytes.data(), bytes.size());
        // Every case keeps the Exif header findable, so the block stays present even when nothing
        // in it can be read.
        EXPECT_TRUE(block.Present);
        PictureFacts facts;
        facts.FileName = "damaged.jpg";
        const auto byName = RowMap(ExifListRows(block, facts));
        for (const std::string& name : c.Readable) EXPECT_TRUE(byName.count(name)) << name;
        for (const std::string& name : c.Gone) EXPECT_FALSE(byName.count(name)) << name;
        (void)ExifSummary(block, "now");
    }
}

// kivo-image exif prints the viewer's rows, "name<TAB>value" one a line, with the file's own
// size standing for the working picture's.
TEST_F(ExifReaderTest, KivoImageExifPrintsTheRows) {
    const fs::path photo = Photo("camera.jpg", CameraTags);
    const fs::path bmp = Picture("plain.bmp", FILE_BMP);
    for (const fs::path& path : {photo, bmp}) {
        SCOPED_TRACE(path.string());
        PictureFacts facts = FileFacts(path.string());
        // 64 x 48 is the size Picture saves, so the expected rows agree with the file's own
        // dimensions.
        facts.WorkingWidth = 64;
        facts.WorkingHeight = 48;
        std::string expected;
        for (const ExifRow& row : ExifListRows(ReadExifFile(path.string()), facts))
            expected += row.Name + "\t" + row.Value + "\n";
        // The whole output must equal the rows joined as name, tab, value and newline, in order.
        EXPECT_EQ(Output(std::string(KIVO_IMAGE_PATH) + " exif " + Quote(path.string())), expected);
    }
    EXPECT_NE(Output(std::string(KIVO_IMAGE_PATH) + " exif " + Quote(photo.string())).find("셔터 속도\t1/250 s\n"),
              std::string::npos);
    // A path that cannot be read must give a non-zero exit status; its message is discarded.
    EXPECT_NE(std::system((std::string(KIVO_IMAGE_PATH) + " exif /nonexistent/x.jpg 2>/dev/null").c_str()), 0);
}

TEST(ExifSegment, NotJpegOrNoSegment) {
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    // PNG bytes do not start with FF D8, so there is no JPEG to scan.
    EXPECT_FALSE(FindExifSegment(png.data(), png.size()));
    const std::vector<uint8_t> onlySoi = {0xFF, 0xD8};
    // Two bytes are fewer than the four the scan needs for SOI and one marker.
    EXPECT_FALSE(FindExifSegment(onlySoi.data(), onlySoi.size()));
    // An APP1 XMP segment before the EXIF one is skipped.
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1, 0, 6, 'h', 't', 't', 'p',
                                 0xFF, 0xE1, 0, 10, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M',
                                 0xFF, 0xD9};
    // The first APP1 has length 6, so its 4 body bytes are too short for the Exif header and it is
    // skipped to offset 10. The second has length 10, and its 8 body bytes are "Exif\0\0" plus
    // "MM".
    const auto payload = FindExifSegment(jpeg.data(), jpeg.size());
    ASSERT_TRUE(payload);
    EXPECT_EQ(*payload, "MM");
    // A segment running past the end gives what is there.
    jpeg.resize(21);
    // After the cut, the second segment's body starts at 14 with 7 bytes left. min(8, 7) − 6
    // leaves one payload byte, "M".
    EXPECT_EQ(*FindExifSegment(jpeg.data(), jpeg.size()), "M");
    // The JPEG bytes themselves do not begin with a TIFF header, so exiv2 decodes no entries from
    // them.
    EXPECT_TRUE(DecodeExifPayload(jpeg.data(), jpeg.size()).empty());
}

}  // namespace
