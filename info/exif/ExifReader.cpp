#include "kivo/exif/ExifReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include <exiv2/exiv2.hpp>

#include "kivo/imaging/CameraRaw.h"

// The row names are marked for the translations (lupdate); the photo information window shows
// them in the language installed. This library has no Qt: the mark is the text itself.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace kivo::exif {

namespace {

// Korean names the viewer gives the common camera tags of IFD0 and the Exif IFD.
struct KoreanName {
    uint16_t Tag;
    const char* Name;
};
constexpr std::array<KoreanName, 19> KoreanNames{{
    {0x010E, QT_TRANSLATE_NOOP("TEXIFForm", "이미지 설명")},
    {0x010F, QT_TRANSLATE_NOOP("TEXIFForm", "카메라 제조사")},
    {0x0110, QT_TRANSLATE_NOOP("TEXIFForm", "카메라 모델명")},
    {0x0132, QT_TRANSLATE_NOOP("TEXIFForm", "촬영 시간")},
    {0x829A, QT_TRANSLATE_NOOP("TEXIFForm", "셔터 속도")},
    {0x829D, QT_TRANSLATE_NOOP("TEXIFForm", "조리개 값")},
    {0x8822, QT_TRANSLATE_NOOP("TEXIFForm", "촬영모드")},
    {0x8827, QT_TRANSLATE_NOOP("TEXIFForm", "ISO 값")},
    {0x9000, QT_TRANSLATE_NOOP("TEXIFForm", "Exif 버전")},
    {0x9201, QT_TRANSLATE_NOOP("TEXIFForm", "셔터속도")},
    {0x9205, QT_TRANSLATE_NOOP("TEXIFForm", "조리개값")},
    {0x9207, QT_TRANSLATE_NOOP("TEXIFForm", "측광 모드")},
    {0x9208, QT_TRANSLATE_NOOP("TEXIFForm", "광원")},
    {0x9209, QT_TRANSLATE_NOOP("TEXIFForm", "플레쉬 사용")},
    {0x920A, QT_TRANSLATE_NOOP("TEXIFForm", "초점 거리")},
    {0x927C, QT_TRANSLATE_NOOP("TEXIFForm", "노트")},
    {0x9286, QT_TRANSLATE_NOOP("TEXIFForm", "사용자 Comment")},
    {0xA002, QT_TRANSLATE_NOOP("TEXIFForm", "이미지 폭")},
    {0xA003, QT_TRANSLATE_NOOP("TEXIFForm", "이미지 넓이")},
}};

constexpr std::array<std::string_view, 9> NeverListedNames{
    "XResolution",          "YResolution",
    "Resolution Unit",      "Date Time Original",
    "Compressed Bits Per Pixel", "Date Time Digitized",
    "Interoperability Index", "Interoperability Version",
    "Interoperability Offset",
};

// Undefined values longer than this (maker notes, embedded tables) are shown by their length.
constexpr long LongestBinaryValue = 64;

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

void ReplaceEvery(std::string& text, std::string_view find, std::string_view by) {
    for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + by.size()))
        text.replace(at, find.size(), by);
}

// Tabs, line breaks and other control bytes would break the one-line rows.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return Trim(text);
}

// exiv2's interpretation of a value, written the way photographers read it: f-numbers as
// "f/2.8", whole focal lengths without ".0", degrees with the sign, a user comment without its
// character-set prefix, long binary blocks by their size.
std::string FormatValue(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& all) {
    const Exiv2::Value& value = datum.value();
    if (datum.tag() == 0x9286 && datum.groupName() == "Photo") {
        if (const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&value))
            return OneLine(comment->comment());
    }
    if (value.typeId() == Exiv2::undefined && value.size() > LongestBinaryValue)
        return std::to_string(value.size()) + " bytes";
    std::string text = datum.print(&all);
    const std::string& name = datum.tagName();
    if ((name == "FNumber" || name == "ApertureValue" || name == "MaxApertureValue") &&
        text.size() > 1 && text[0] == 'F' && (text[1] >= '0' && text[1] <= '9'))
        text = "f/" + text.substr(1);
    if (name == "FocalLength" || name == "FocalLengthIn35mmFilm") {
        if (text.size() > 5 && text.compare(text.size() - 5, 5, ".0 mm") == 0)
            text.replace(text.size() - 5, 5, " mm");
    }
    if (datum.groupName() == "GPSInfo") ReplaceEvery(text, "deg ", "° ");
    return OneLine(std::move(text));
}

bool ListedGroup(const std::string& group) {
    return group == "Image" || group == "Photo" || group == "GPSInfo" || group == "Iop";
}

bool IfdPointer(uint16_t tag, const std::string& group) {
    return group == "Image" && (tag == 0x8769 || tag == 0x8825 || tag == 0xA005);
}

void MuteLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

uint16_t ReadBigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

std::string LocalTimeText(time_t t) {
    std::tm parts{};
    if (!localtime_r(&t, &parts)) return {};
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

const ExifEntry* FindEntry(const ExifBlock& block, std::string_view displayName) {
    for (const ExifEntry& e : block.Entries)
        if (Trim(DisplayName(e.StoredName)) == displayName) return &e;
    return nullptr;
}

std::string WorkingResolution(const PictureFacts& facts) {
    if (!facts.WorkingWidth || !facts.WorkingHeight) return {};
    return std::to_string(*facts.WorkingWidth) + "x" + std::to_string(*facts.WorkingHeight);
}

}  // namespace

std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    return std::string(text.substr(begin, end - begin));
}

std::optional<std::string_view> FindExifSegment(const uint8_t* data, size_t size) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return std::nullopt;  // not a marker: the stream is damaged
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;  // markers without a length
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data or the end
        const size_t length = ReadBigEndian16(data + at + 2);
        if (length < 2) return std::nullopt;
        const size_t body = at + 4;
        const size_t bodyLength = std::min(length - 2, size - body);
        static constexpr uint8_t ExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
        if (marker == 0xE1 && bodyLength >= 6 && std::equal(ExifHeader, ExifHeader + 6, data + body))
            return std::string_view(reinterpret_cast<const char*>(data + body + 6), bodyLength - 6);
        at = body + (length - 2);
    }
    return std::nullopt;
}

std::vector<ExifEntry> DecodeExifPayload(const uint8_t* data, size_t size) {
    MuteLibraryMessages();
    std::vector<ExifEntry> entries;
    if (!data || size < 8) return entries;
    Exiv2::ExifData exifData;
    try {
        Exiv2::ExifParser::decode(exifData, data, static_cast<uint32_t>(
                                                      std::min<size_t>(size, UINT32_MAX)));
    } catch (...) {
        // exiv2 gives up on some damage by throwing; whatever it decoded before stays.
    }
    for (const Exiv2::Exifdatum& datum : exifData) {
        try {
            const std::string group = datum.groupName();
            if (!ListedGroup(group) || IfdPointer(datum.tag(), group)) continue;
            // exiv2 keeps an entry whose value lay outside the block, without a value: nothing
            // of it can be read.
            if (datum.count() == 0) continue;
            ExifEntry entry;
            entry.Tag = datum.tag();
            entry.Group = group;
            entry.StoredName = StoredName(entry.Tag, group, datum.tagName());
            entry.Value = FormatValue(datum, exifData);
            entries.push_back(std::move(entry));
        } catch (...) {
        }
    }
    return entries;
}

ExifBlock ReadExifBlock(const uint8_t* data, size_t size) {
    ExifBlock block;
    if (const auto payload = FindExifSegment(data, size)) {
        block.Present = true;
        block.Entries = DecodeExifPayload(reinterpret_cast<const uint8_t*>(payload->data()),
                                          payload->size());
    } else if (IsCameraRaw(data, size)) {
        // A camera's RAW file is a TIFF-like structure whose directories are its EXIF block.
        const std::vector<uint8_t> exif = CameraRawExif(data, size);
        block.Present = true;
        block.Entries = DecodeExifPayload(exif.data(), exif.size());
    }
    return block;
}

ExifBlock ReadExifFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // The EXIF segment comes before the image data and is at most 64 KB; the header segments
    // before it are small too, so the first megabyte is plenty.
    std::vector<uint8_t> head(1 << 20);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    if (!FindExifSegment(head.data(), head.size()) && IsCameraRaw(head.data(), head.size())) {
        // A RAW file's directories may lie anywhere in it: it is read whole.
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (!error && size > head.size() && size <= (uintmax_t(1) << 31)) {
            const size_t had = head.size();
            head.resize(size_t(size));
            in.read(reinterpret_cast<char*>(head.data() + had), std::streamsize(size - had));
            head.resize(had + size_t(in.gcount()));
        }
    }
    return ReadExifBlock(head.data(), head.size());
}

std::string StoredName(uint16_t tag, std::string_view group, std::string_view standardName) {
    if (group == "Image" || group == "Photo") {
        for (const KoreanName& k : KoreanNames)
            if (k.Tag == tag) return k.Name;
        if (tag == 0xA005) return "InteroperabilityOffset";
    }
    return std::string(standardName);
}

std::string DisplayName(std::string_view stored) {
    std::string out;
    out.reserve(stored.size() + 8);
    for (size_t i = 0; i < stored.size(); ++i) {
        if (i > 0 && IsCapital(stored[i]) && !IsCapital(stored[i - 1])) out += ' ';
        out += stored[i];
    }
    return out;
}

bool NeverListed(std::string_view displayName) {
    const std::string name = Trim(displayName);
    if (name.empty()) return true;
    return std::find(NeverListedNames.begin(), NeverListedNames.end(), name) !=
           NeverListedNames.end();
}

PictureFacts FileFacts(const std::string& path) {
    PictureFacts facts;
    const size_t slash = path.find_last_of('/');
    facts.FileName = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        facts.FileSize = st.st_size;
        facts.FileDate = LocalTimeText(st.st_mtime);
    }
    return facts;
}

std::vector<ExifRow> ExifListRows(const ExifBlock& block, const PictureFacts& facts) {
    std::vector<ExifRow> rows;
    if (block.Present && !block.Entries.empty()) {
        for (const ExifEntry& e : block.Entries) {
            std::string name = DisplayName(e.StoredName);
            if (NeverListed(name)) continue;
            rows.push_back({std::move(name), e.Value});
        }
    } else if (block.Present) {
        // A block without entries: the reader's summary lines. The picture date, make and model
        // come from entries, so they are empty here; the resolution is the working picture's.
        rows.push_back({QT_TRANSLATE_NOOP("TEXIFForm", "파일 이름"), facts.FileName});
        rows.push_back({QT_TRANSLATE_NOOP("TEXIFForm", "파일 크기"), std::to_string(facts.FileSize / 1024) + "k"});
        rows.push_back({QT_TRANSLATE_NOOP("TEXIFForm", "파일 날짜"), facts.FileDate});
        rows.push_back({QT_TRANSLATE_NOOP("TEXIFForm", "사진 날짜"), ""});
        rows.push_back({QT_TRANSLATE_NOOP("TEXIFForm", "모델 (Model)"), " ()"});
        rows.push_back({QT_TRANSLATE_NOOP("TEXIFForm", "해상도"), WorkingResolution(facts)});
    } else {
        rows.push_back({QT_TRANSLATE_NOOP("TEXIFForm", "파일이름"), facts.FileName});
        rows.push_back({QT_TRANSLATE_NOOP("TEXIFForm", "파일크기"), FormatFileSize(facts.FileSize)});
        rows.push_back({QT_TRANSLATE_NOOP("TEXIFForm", "해상도"), WorkingResolution(facts)});
    }
    return rows;
}

std::string ExifSummary(const ExifBlock& block, const std::string& now) {
    if (!block.Present || block.Entries.empty()) return now;
    std::string model, exposure, aperture, iso;
    if (const ExifEntry* e = FindEntry(block, "카메라 모델명")) model = Trim(e->Value);
    if (const ExifEntry* e = FindEntry(block, "셔터 속도")) exposure = " [" + Trim(e->Value) + ", ";
    if (const ExifEntry* e = FindEntry(block, "조리개 값")) aperture = Trim(e->Value) + ", ";
    if (const ExifEntry* e = FindEntry(block, "ISO 값")) iso = "ISO " + Trim(e->Value) + "]";
    return model + exposure + aperture + iso;
}

std::string FormatFileSize(int64_t n) {
    if (n >= 0 && n <= 999) return std::to_string(n) + " Byte";
    if (n >= 1000 && n <= 999999) return std::to_string(n / 1024) + " KB";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.1f MB", double(n) / 1024.0 / 1024.0);
    return buffer;
}

}  // namespace kivo::exif
