#pragma once

// Picture files by their names: which names the library's readers stand behind, and the order a
// file manager shows names in. Both work on the file system's bytes, so names that are not valid
// UTF-8 are listed and ordered like any other.

#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// The extensions of every format a registered reader opens, lower case with the dot (".jpg",
// ".jpeg", ".heic", …), one list for the whole library.
const std::vector<std::string>& ReadableExtensions();
// The extensions of one registered reader by its codec name ("JPEG"); empty for any other name.
std::vector<std::string> CodecExtensions(std::string_view codecName);

// The format code the library writes a file of that name in (FILE_JPEG for "a.jpeg"), or 0 when
// no registered writer handles its extension (".heic", ".txt").
int WritableFormatForName(std::string_view name);

// True when the name (or path) ends in one of ReadableExtensions(), in any letter case.
bool IsReadablePictureName(std::string_view name);

// Names in the order a file manager lists them: letters without regard to case (ASCII), runs of
// digits by their value ("IMG_2" before "IMG_10"), other bytes as they are. Names that differ only
// in case or leading zeros still have one fixed order, so the order is total.
int NaturalNameCompare(std::string_view a, std::string_view b);
inline bool NaturalNameLess(std::string_view a, std::string_view b) {
    return NaturalNameCompare(a, b) < 0;
}

}  // namespace kivo
