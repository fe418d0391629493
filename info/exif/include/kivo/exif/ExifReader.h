#pragma once

// The camera information of a photograph, without Qt: the tags of a JPEG's EXIF block read
// through exiv2, the rows the photo information viewer lists (display names, the Korean names of
// the common tags, the entries never listed, the branches for a block without entries and for a
// file without a block) and the one-line camera summary the text tool starts from.
//
// Everything here works on untrusted bytes: a damaged block (truncated, offsets pointing outside)
// gives the entries that can be read and never throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::exif {

// One tag as read: its number, the exiv2 group it came from ("Image" for IFD0, "Photo" for the
// Exif IFD, "GPSInfo", "Iop"), its stored name and its value as a photographer reads it.
struct ExifEntry {
    uint16_t Tag = 0;
    std::string Group;
    std::string StoredName;
    std::string Value;
};

struct ExifBlock {
    bool Present = false;  // the file has an EXIF block (a JPEG APP1 "Exif" segment)
    std::vector<ExifEntry> Entries;  // in the order of the block
};

// One row of the viewer: the caption (first column) and the information (second column).
struct ExifRow {
    std::string Name;
    std::string Value;
    friend bool operator==(const ExifRow&, const ExifRow&) = default;
};

// What the no-EXIF rows and the summary lines need about the file and the working picture.
struct PictureFacts {
    std::string FileName;       // the file's name without its folder
    int64_t FileSize = 0;       // bytes
    std::string FileDate;       // modification time, "YYYY-MM-DD hh:mm:ss" local time
    std::optional<int> WorkingWidth;   // the working picture (it may differ from the file)
    std::optional<int> WorkingHeight;
};

// The payload of the first APP1 "Exif\0\0" segment of a JPEG (the TIFF header onwards), or
// nothing when the bytes are not a JPEG or it has no such segment. A segment cut short by the
// end of the data gives the bytes that are there.
std::optional<std::string_view> FindExifSegment(const uint8_t* data, size_t size);

// Decodes an EXIF payload (TIFF header and IFDs). Tags of the thumbnail IFD, the maker note's
// own directories and the IFD pointers are structure, not information, and are left out.
std::vector<ExifEntry> DecodeExifPayload(const uint8_t* data, size_t size);

// The EXIF block of a whole file's bytes: a JPEG's APP1 segment, or the directories of a camera
// RAW file (DNG, CR2, NEF, …), whose tags are read as a JPEG's are.
ExifBlock ReadExifBlock(const uint8_t* data, size_t size);
// The same for a file; a file that cannot be read has no block.
ExifBlock ReadExifFile(const std::string& path);

// The stored name of a tag: the Korean names of the viewer's table for the common camera tags,
// otherwise the standard EXIF name (exiv2's; the interoperability pointer keeps its old name
// "InteroperabilityOffset").
std::string StoredName(uint16_t tag, std::string_view group, std::string_view standardName);

// The display name: the first character kept, a blank inserted before every later capital A-Z
// whose preceding character is not a capital A-Z ("DateTimeOriginal" → "Date Time Original",
// "XResolution" unchanged, "FocalLengthin35mmFilm" → "Focal Lengthin35mm Film").
std::string DisplayName(std::string_view stored);

// True for the entries the viewer never lists (resolution, digitised and original dates,
// compressed bits per pixel, the interoperability entries, empty names), compared after trimming.
bool NeverListed(std::string_view displayName);

// The facts of a file on disk (name, size, modification time); the working size is left unset.
PictureFacts FileFacts(const std::string& path);

// The viewer's rows for a file: one per listed entry of a block with entries; the summary lines
// for a block without entries; "파일이름", "파일크기", "해상도" for a file without a block. The
// resolution rows show the working picture's size ("1024x768"), empty when it is not known.
std::vector<ExifRow> ExifListRows(const ExifBlock& block, const PictureFacts& facts);

// The camera summary: model, then " [" exposure ", " aperture ", " "ISO " value "]", each part
// empty when its entry is missing; now (the current time as text) when the block is missing or
// has no entries.
std::string ExifSummary(const ExifBlock& block, const std::string& now);

// 0..999 "n Byte"; 1000..999999 "n div 1024 KB"; otherwise "%.1f MB" of n / 1024 / 1024.
std::string FormatFileSize(int64_t n);

// Trims blanks and control characters at both ends.
std::string Trim(std::string_view text);

}  // namespace kivo::exif
