#include <sys/stat.h>

#include <cstdio>

#include "Commands.h"
#include "kivo/exif/ExifReader.h"
#include "kivo/imaging/File.h"

// The photo information viewer's rows, "name<TAB>value" one a line. The file read as a picture
// stands for the working picture, whose size the rows without camera data show.
int RunExif(const Args& args) {
    if (args.size() != 1) return Fail("exif", "expected exactly one FILE");
    const std::string& path = args[0];
    // A folder opens for reading too: only a regular file (or a link to one) is a photo.
    struct stat st{};
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    const bool regular = probe && ::fstat(::fileno(probe), &st) == 0 && S_ISREG(st.st_mode);
    if (probe) std::fclose(probe);
    if (!regular) return Fail(path, L_StatusText(ERROR_FILE_OPEN));
    kivo::exif::PictureFacts facts = kivo::exif::FileFacts(path);
    FileInfo info;
    BitmapHandle bitmap;
    if (L_LoadBitmap(path, &bitmap, 0, 1, nullptr, &info) == SUCCESS) {
        facts.WorkingWidth = info.Width;
        facts.WorkingHeight = info.Height;
    }
    const kivo::exif::ExifBlock block = kivo::exif::ReadExifFile(path);
    for (const kivo::exif::ExifRow& row : kivo::exif::ExifListRows(block, facts))
        std::printf("%s\t%s\n", row.Name.c_str(), row.Value.c_str());
    return 0;
}
