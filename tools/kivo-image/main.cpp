// kivo-image: the imaging library on the command line, for scripts, benchmarks and tests.

#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"
#include "kivo/imaging/Bitmap.h"

namespace {

// Name is compared with argv[1]. Run gets the arguments after the command name. Usage is the line
// Usage() prints for it.
struct Command {
    const char* Name;
    int (*Run)(const Args&);
    const char* Usage;
};

// The order here is both the order of the usage listing and the order of matching; the first
// matching name runs.
const Command CommandTable[] = {
    {"info", RunInfo, "info FILE"},
    {"convert", RunConvert,
     "convert IN OUT [--format CODE] [--bpp N] [--quality Q] [--lossless] [--strip]"},
    {"apply", RunApply, "apply EFFECT[:ARG,...] IN OUT"},
    {"filter", RunFilter, "filter N IN OUT"},
    {"own", RunOwn, "own NAME[:ARG] IN OUT  (sepia bluetone wind diagonalwind lineframe:W tiles:N)"},
    {"gallery", RunGallery, "gallery IN OUT.png"},
    {"frame", RunFrame, "frame FRAME.kfrm IN OUT [--fit]  (--fit: the frame scaled to the picture)"},
    {"border", RunBorder, "border BORDER.png IN OUT"},
    {"exif", RunExif, "exif FILE"},
    {"gradient", RunGradient, "gradient STYLE|all W H OUT [--begin RRGGBB] [--end RRGGBB] [--rotation R]"},
    {"layers", RunLayers, "layers BASE OUT FILE@X,Y[:ALPHA][:FUNCTION] ...  (add subtract multiply min max pattern none)"},
    {"batch", RunBatchCommand, "batch resize|convert|rename FOLDER [options]  (kivo-image batch --help)"},
    {"adjust", RunAdjust, "adjust IN OUT [--brightness N] [--contrast N] [--gamma N] [--hue N] [--saturation N] [--red N] [--green N] [--blue N]"},
    {"compress", RunCompress, "compress IN OUT --factor N"},
    {"text", RunText, "text IN OUT --text TEXT [options]  (kivo-image text --help)"},
    {"watermark", RunWatermark, "watermark IN MARK.png OUT [--size PERCENT] [--position P | --at X,Y]"},
};

// Prints every usage line. It returns 2 when printing to stderr as an error and 0 when printing to
// stdout for help.
int Usage(FILE* out) {
    std::fprintf(out, "usage:\n");
    for (const Command& c : CommandTable) std::fprintf(out, "  kivo-image %s\n", c.Usage);
    return out == stderr ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // No command given: the usage list goes to stderr and the exit code is 2.
    if (argc < 2) return Usage(stderr);
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) return Usage(stdout);
    // Filters are loaded only once a command may run, after the help check.
    L_PreLoadFilters(5, 1, "BMP, TIF, GIF, JPG, PNG");
    // Drops the program and command names, so each handler sees its own arguments from index 0.
    Args args(argv + 2, argv + argc);
    for (const Command& c : CommandTable)
        if (!std::strcmp(argv[1], c.Name)) return c.Run(args);
    // An unknown command gets a message and the usage list, and exits with 2.
    std::fprintf(stderr, "kivo-image: unknown command '%s'\n", argv[1]);
    return Usage(stderr);
}
