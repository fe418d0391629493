// kivo-image-dialogs: the subcommands of kivo-image that make what the editor's dialogs make
// (adjust, compress, text, watermark). kivo-image runs this program for them; it takes the same
// arguments: the subcommand's name, then its own.

#include <cstdio>
#include <cstring>

#include "Commands.h"
#include "kivo/imaging/Bitmap.h"

int main(int argc, char** argv) {
    const struct {
        const char* Name;
        int (*Run)(const Args&);
    } commands[] = {{"adjust", RunAdjust},
                    {"compress", RunCompress},
                    {"text", RunText},
                    {"watermark", RunWatermark}};
    if (argc >= 2) {
        L_PreLoadFilters(5, 1, "BMP, TIF, GIF, JPG, PNG");
        const Args args(argv + 2, argv + argc);
        for (const auto& c : commands)
            if (!std::strcmp(argv[1], c.Name)) return c.Run(args);
    }
    std::fprintf(stderr, "usage: kivo-image adjust|compress|text|watermark ... (kivo-image --help)\n");
    return 2;
}
