// Feeds arbitrary bytes through the photo information path: the JPEG segment scan, exiv2's
// decoding of the EXIF block, the viewer's rows and the camera summary. The same bytes are also
// decoded as a bare EXIF payload, so inputs that are not JPEGs still reach exiv2's IFD parsing.

#include <cstdint>
#include <cstdlib>

#include "kivo/exif/ExifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kivo::exif;
    PictureFacts facts;
    facts.FileName = "fuzz.jpg";
    facts.FileSize = int64_t(size);
    facts.WorkingWidth = 640;
    facts.WorkingHeight = 480;
    const ExifBlock block = ReadExifBlock(data, size);
    const auto rows = ExifListRows(block, facts);
    if (rows.empty() && !block.Present) std::abort();  // the no-block rows are always there
    for (const ExifRow& row : rows)
        if (row.Name.empty()) std::abort();  // empty names are never listed
    (void)ExifSummary(block, "12:00:00");
    (void)DecodeExifPayload(data, size);
    return 0;
}
