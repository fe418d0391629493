// kivo-image adjust and kivo-image compress: what the colour dialogs' OK makes, through the same
// functions (ColourAdjust.h). The picture is read as the editor opens it and, like the dialogs'
// working picture, brought to 24 bits first; adjust writes the result as the editor saves, by
// the output's extension (SaveByExtension).

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "ColourAdjust.h"
#include "Commands.h"
#include "EffectArgs.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"

namespace {

// Printed by --help and after usage errors; it states the order in which the three groups are
// applied.
const char* const AdjustUsage =
    "usage: kivo-image adjust IN OUT [--brightness N] [--contrast N] [--gamma N]\n"
    "                                [--hue N] [--saturation N] [--red N] [--green N] [--blue N]\n"
    "  brightness, contrast, hue, saturation: -1000..1000 (0: unchanged; above 700 acts as 700)\n"
    "  gamma: 1..500 (100: unchanged); red, green, blue: -255..255 (0: unchanged)\n"
    "  each group is one dialog's OK, in this order: brightness/contrast/gamma, hue/saturation,\n"
    "  red/green/blue\n";
// Printed by --help and after usage errors.
const char* const CompressUsage =
    "usage: kivo-image compress IN OUT --factor N\n"
    "  N: quality factor 2 (best) .. 255 (smallest); OUT gets \".jpg\" unless it ends in .jpg\n";

// Same loading as the dialogs: pictures below 24 bits per pixel become 24-bit BGR, and others are
// left as they are.
int LoadAsEditor(const std::string& path, BitmapHandle* picture) {
    int status = L_LoadBitmap(path, picture, 0, 1);
    if (status == SUCCESS && picture->BitsPerPixel < 24)
        status = L_ColorResBitmap(picture, picture, 24, CRF_BYTEORDERBGR);
    return status;
}

// -1 when stat fails; the caller prints the value with %lld.
long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

}  // namespace

int RunAdjust(const Args& args) {
    if (WantsHelp(args, AdjustUsage)) return 0;
    // One entry per option; Given is meaningful only when Set is true, and Neutral is the value
    // used for an option not given.
    struct Value {
        const char* Option;
        int Minimum, Maximum, Neutral;
        int Given;
        bool Set = false;
    } values[] = {{"--brightness", -1000, 1000, 0, 0}, {"--contrast", -1000, 1000, 0, 0},
                  {"--gamma", 1, 500, 100, 0},          {"--hue", -1000, 1000, 0, 0},
                  {"--saturation", -1000, 1000, 0, 0},  {"--red", -255, 255, 0, 0},
                  {"--green", -255, 255, 0, 0},         {"--blue", -255, 255, 0, 0}};
    std::string in, out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        Value* option = nullptr;
        for (Value& v : values)
            if (a == v.Option) option = &v;
        if (option) {
            int n = 0;
            // A missing value, a non-number and an out-of-range number all give the same message
            // naming the range: "--gamma 0" reads "--gamma takes a whole number from 1 to 500".
            if (i + 1 >= args.size() || !ParseInt(args[i + 1], &n) || n < option->Minimum ||
                n > option->Maximum)
                return UsageError("adjust",
                                  a + " takes a whole number from " +
                                      std::to_string(option->Minimum) + " to " +
                                      std::to_string(option->Maximum),
                                  AdjustUsage);
            // Repeating an option overwrites the earlier value, so the last one wins.
            option->Given = n;
            option->Set = true;
            // Skips the value that was just consumed.
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError("adjust", "unknown option '" + a + "'", AdjustUsage);
        } else if (in.empty()) {
            in = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return UsageError("adjust", "unexpected argument '" + a + "'", AdjustUsage);
        }
    }
    if (in.empty() || out.empty()) return UsageError("adjust", "expected IN and OUT", AdjustUsage);
    // Unset members of a group take their neutral value: with only --contrast 200, the brightness
    // step gets 0, 200 and 100.
    const auto value = [&values](int i) { return values[i].Set ? values[i].Given : values[i].Neutral; };
    // A group runs when any of its options is given; the indices follow the order of the values
    // table.
    const bool brightness = values[0].Set || values[1].Set || values[2].Set;
    const bool hue = values[3].Set || values[4].Set;
    const bool rgb = values[5].Set || values[6].Set || values[7].Set;
    // Refused before loading, so an unreadable IN is not reported when there is nothing to do.
    if (!brightness && !hue && !rgb)
        return UsageError("adjust", "nothing to adjust: give at least one option", AdjustUsage);

    BitmapHandle picture;
    int status = LoadAsEditor(in, &picture);
    if (status != SUCCESS) return Fail(in, L_StatusText(status));
    // The groups always run in this fixed order, whatever the order on the command line, and each
    // later group runs only if the earlier ones succeeded.
    if (brightness)
        status = RunAdjustmentSteps(&picture, AdjustmentSteps(AdjustBrightness, value(0),
                                                              value(1), value(2)));
    if (status == SUCCESS && hue)
        status = RunAdjustmentSteps(&picture, AdjustmentSteps(AdjustHue, value(3), value(4), 0));
    if (status == SUCCESS && rgb) {
        // The RGB dialog works on a top-down copy and its result is the working picture, rows
        // top-down.
        BitmapHandle original;
        // The copy is the source and the picture the destination, so OffsetChannels reads from an
        // unchanged top-down original.
        status = L_CopyBitmap(&original, &picture);
        if (status == SUCCESS)
            status = L_ChangeBitmapViewPerspective(&original, &original, TOP_LEFT);
        if (status == SUCCESS)
            status = OffsetChannels(original, &picture, value(5), value(6), value(7));
        if (status == SUCCESS)
            status = L_ChangeBitmapViewPerspective(&picture, &picture, TOP_LEFT);
    }
    // Any failing step is reported against the input path, and nothing is written.
    if (status != SUCCESS) return Fail(in, L_StatusText(status));
    return SaveByExtension(picture, out);
}

int RunCompress(const Args& args) {
    if (WantsHelp(args, CompressUsage)) return 0;
    std::string in, out;
    // 0 marks that --factor was not given, since every valid factor lies in 2..255.
    int factor = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--factor") {
            if (i + 1 >= args.size() || !ParseInt(args[i + 1], &factor) || factor < 2 ||
                factor > 255)
                return UsageError("compress", "--factor takes a quality factor from 2 to 255",
                                  CompressUsage);
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError("compress", "unknown option '" + a + "'", CompressUsage);
        } else if (in.empty()) {
            in = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return UsageError("compress", "unexpected argument '" + a + "'", CompressUsage);
        }
    }
    if (in.empty() || out.empty()) return UsageError("compress", "expected IN and OUT", CompressUsage);
    // --factor is required; there is no default factor.
    if (!factor) return UsageError("compress", "expected --factor N", CompressUsage);

    BitmapHandle picture;
    int status = LoadAsEditor(in, &picture);
    if (status != SUCCESS) return Fail(in, L_StatusText(status));
    // The dialog's two sizes: the picture at factor 2, and at the chosen factor.
    const BitmapHandle noPreview;
    // The factor-2 encoding is made only for the size report.
    const TCompressResult original = EncodeCompressed(picture, noPreview, 2);
    const TCompressResult chosen =
        factor == 2 ? original : EncodeCompressed(picture, noPreview, factor);
    if (chosen.Status != SUCCESS) return Fail(in, L_StatusText(chosen.Status));
    // OK saves the picture read back from the chosen factor's file, at that factor again.
    BitmapHandle decoded;
    // The chosen factor's encoding is decoded again, so the saved picture carries the loss of that
    // factor before it is encoded at that factor once more.
    status = L_LoadBitmapMemory(chosen.File.data(), chosen.File.size(), &decoded, 0, 1);
    if (status != SUCCESS) return Fail(in, L_StatusText(status));
    // By the usage text, ".jpg" is appended unless OUT already ends in .jpg, and errors then name
    // this final path.
    const std::string target = CompressedFileName(QString::fromStdString(out)).toStdString();
    status = SaveCompressedPicture(target, decoded, factor);
    if (status != SUCCESS) return Fail(target, L_StatusText(status));
    // The written size is stat'd afresh from disk and shows -1 if the file cannot be stat'd.
    std::printf("original size: %zu bytes (factor 2)\ncompressed size: %zu bytes (factor %d)\n"
                "written: %s (%lld bytes)\n",
                original.File.size(), chosen.File.size(), factor, target.c_str(),
                FileSize(target));
    return 0;
}
