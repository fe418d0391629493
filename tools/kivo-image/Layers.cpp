// kivo-image gradient and kivo-image layers: the layer dialog's gradient painter and its
// flattening on the command line.
//
//   gradient STYLE W H OUT [--begin RRGGBB] [--end RRGGBB] [--rotation R]
//       one of the 24 styles (0..23) at W x H; STYLE "all" makes a contact sheet of every style
//       at W x H each, labelled with its number and what it shows.
//   layers BASE OUT FILE@X,Y[:ALPHA][:FUNCTION] ...
//       the pictures laid over BASE with their top-left corner at (X, Y), in order (the last on
//       top), each blended with master alpha ALPHA (0..255, default 255) or, with FUNCTION (none,
//       add, subtract, multiply, min, max, pattern), combined per pixel; flattened at BASE's size.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Commands.h"
#include "EffectArgs.h"
#include "Gradient.h"
#include "LayerModel.h"
#include "SheetText.h"
#include "kivo/imaging/File.h"

namespace {

// Indexed by style number, so entry N captions tile N on the contact sheet, where it is drawn
// after the number as "N CAPTION".
const char* const StyleCaptions[GradientStyleCount] = {
    "RANDOM", "RADIAL CENTRE", "RADIAL TOP", "RADIAL BOTTOM", "RADIAL LEFT", "RADIAL RIGHT",
    "RADIAL TOP-LEFT", "RADIAL TOP-RIGHT", "RADIAL BOTTOM-LEFT", "RADIAL BOTTOM-RIGHT",
    "LINEAR HORIZONTAL", "LINEAR VERTICAL", "REFLECTED HORIZONTAL", "REFLECTED VERTICAL",
    "DIAGONAL FORWARD", "DIAGONAL BACKWARD", "DIAGONAL FORWARD 2", "DIAGONAL BACKWARD 2",
    "ARROW LEFT", "ARROW RIGHT", "ARROW UP", "ARROW DOWN", "DIAMOND", "BUTTERFLY"};

// Accepts exactly six characters read as one base-16 number, so "FF8000" stores 0xFF8000. Anything
// strtoul stops on before the end, such as "FF80ZZ", is rejected and leaves *colour unchanged.
bool ParseHexColour(const std::string& text, uint32_t* colour) {
    if (text.size() != 6) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0') return false;
    *colour = uint32_t(v);
    return true;
}

// Takes settings by value because each tile overwrites Style. The layout is 6 columns and ceil(24
// / 6) = 4 rows. With w = 100 and h = 50 the sheet is 8 + 6 * 108 = 656 pixels wide and 8 + 4 *
// (50 + 22 + 8) = 328 pixels high.
int SaveGradientSheet(TGradientSettings settings, int w, int h, const std::string& out) {
    constexpr int Columns = 6, Gap = 8, LabelHeight = 22;
    const int rows = (GradientStyleCount + Columns - 1) / Columns;
    BitmapHandle sheet;
    // The sheet is 24-bit, 3 bytes per pixel, which the copy loop below relies on.
    int status = L_CreateBitmap(&sheet, 1, Gap + Columns * (w + Gap), Gap + rows * (h + LabelHeight + Gap), 24);
    if (status != SUCCESS) return Fail("gradient", L_StatusText(status));
    L_FillBitmap(&sheet, RGBColor(255, 255, 255));
    for (int style = 0; style < GradientStyleCount; ++style) {
        settings.Style = style;
        TBitmap32 tile;
        tile.SetSize(w, h);
        PaintGradient(tile, settings);
        // Each cell is a tile plus a label band of 22 pixels, with gaps around it. For style 7
        // with w = 100 and h = 50 the tile sits in column 1 and row 1, at x = 8 + 108 = 116 and y
        // = 8 + 80 = 88.
        const int x = Gap + (style % Columns) * (w + Gap), y = Gap + (style / Columns) * (h + LabelHeight + Gap);
        for (int row = 0; row < h; ++row) {
            uint8_t* d = sheet.Row(y + row) + size_t(x) * 3;
            for (int col = 0; col < w; ++col, d += 3) {
                const uint32_t p = tile.Row(row)[col];
                // Copies the three low bytes of each 32-bit tile pixel in the same order and drops
                // the top byte.
                d[0] = uint8_t(p), d[1] = uint8_t(p >> 8), d[2] = uint8_t(p >> 16);
            }
        }
        const std::string caption = std::to_string(style) + " " + StyleCaptions[style];
        // The caption goes 6 pixels below its tile. It uses scale 2 when 12 pixels per character
        // fits the tile width, otherwise scale 1. "0 RANDOM" is 8 characters, 96 pixels, so it
        // fits at scale 2 when w = 100.
        DrawSheetText(sheet, x, y + h + 6, caption, int(caption.size()) * 12 <= w ? 2 : 1);
    }
    return SaveByExtension(sheet, out);
}

// Matches names exactly and case-sensitively. On an unknown name it returns false and does not
// touch *f.
bool ParseFunction(const std::string& name, CombineFunction* f) {
    static const struct {
        const char* Name;
        CombineFunction Function;
    } names[] = {{"none", CombineFunction::None}, {"add", CombineFunction::Add},
                 {"subtract", CombineFunction::Subtract}, {"multiply", CombineFunction::Multiply},
                 {"min", CombineFunction::Minimum}, {"max", CombineFunction::Maximum},
                 {"pattern", CombineFunction::Pattern}};
    for (const auto& n : names)
        if (name == n.Name) {
            *f = n.Function;
            return true;
        }
    return false;
}

}  // namespace

// args[0] is STYLE, args[1] and args[2] are the size, args[3] is OUT, and options follow in pairs.
// The size is checked before STYLE, so the "all" sheet is checked too.
int RunGradient(const Args& args) {
    if (args.size() < 4) return Fail("gradient", "expected STYLE|all W H OUT [--begin RRGGBB] [--end RRGGBB] [--rotation R]");
    TGradientSettings settings;
    int w = 0, h = 0;
    if (!ParseInt(args[1], &w) || !ParseInt(args[2], &h) || w < 1 || h < 1 || w > 16384 || h > 16384)
        return Fail("gradient", "W and H must be 1..16384");
    // An option with no value after it fails. A repeated option overwrites the earlier value.
    for (size_t i = 4; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Fail(args[i], "needs a value");
        const std::string& v = args[i + 1];
        bool ok = false;
        if (args[i] == "--begin") ok = ParseHexColour(v, &settings.BeginColour);
        else if (args[i] == "--end") ok = ParseHexColour(v, &settings.EndColour);
        else if (args[i] == "--rotation") ok = ParseInt(v, &settings.Rotation) && settings.Rotation >= -100 && settings.Rotation <= 100;
        else return Fail(args[i], "unknown option");
        if (!ok) return Fail(args[i], "bad value '" + v + "'");
    }
    // "all" is tested before STYLE is parsed as a number, and the colours and rotation apply to
    // every tile.
    if (args[0] == "all") return SaveGradientSheet(settings, w, h, args[3]);
    if (!ParseInt(args[0], &settings.Style) || settings.Style < 0 || settings.Style >= GradientStyleCount)
        return Fail("gradient", "STYLE must be 0..23 or all");
    TBitmap32 picture;
    picture.SetSize(w, h);
    PaintGradient(picture, settings);
    BitmapHandle out;
    int status = Bitmap32ToHandle(picture, out);
    if (status != SUCCESS) return Fail("gradient", L_StatusText(status));
    return SaveByExtension(out, args[3]);
}

// args[0] is BASE, args[1] is OUT, and every later argument is one layer. With only two arguments
// the base is flattened with nothing on it and saved.
int RunLayers(const Args& args) {
    if (args.size() < 2) return Fail("layers", "expected BASE OUT FILE@X,Y[:ALPHA][:FUNCTION] ...");
    TLayerCollection view;
    int status = LoadBitmap32(args[0], view.Base);
    if (status != SUCCESS) return Fail(args[0], L_StatusText(status));
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& spec = args[i];
        // Splits at the last '@', so a file name that contains '@' still loads.
        const size_t at = spec.rfind('@');
        if (at == std::string::npos) return Fail(spec, "expected FILE@X,Y[:ALPHA][:FUNCTION]");
        const std::string file = spec.substr(0, at);
        std::string rest = spec.substr(at + 1);
        std::vector<std::string> parts;
        // Always yields at least one part. Empty parts are kept, so a trailing ':' makes an empty
        // part that fails both parses below.
        for (size_t start = 0;;) {
            const size_t colon = rest.find(':', start);
            parts.push_back(rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        int x = 0, y = 0, alpha = 255;
        const size_t comma = parts[0].find(',');
        if (comma == std::string::npos || !ParseInt(parts[0].substr(0, comma), &x) ||
            !ParseInt(parts[0].substr(comma + 1), &y))
            return Fail(spec, "bad position");
        TBitmap32 picture;
        if ((status = LoadBitmap32(file, picture)) != SUCCESS) return Fail(file, L_StatusText(status));
        const double w = picture.Width, h = picture.Height;
        // The layer keeps the picture's own size. A 200 x 100 picture at 10,20 covers {10, 20,
        // 210, 120}. Width and height are read before the move.
        TLayer* layer = view.AddPicture(std::move(picture), {double(x), double(y), x + w, y + h});
        // Each extra part is tried first as an alpha, then as a function name. A number outside
        // 0..255, such as 300, fails both and ends the run. A later alpha or function replaces an
        // earlier one.
        for (size_t p = 1; p < parts.size(); ++p) {
            CombineFunction f;
            if (ParseInt(parts[p], &alpha) && alpha >= 0 && alpha <= 255) {
                layer->MasterAlpha = alpha;
            } else if (ParseFunction(parts[p], &f)) {
                layer->DrawMode = LayerDrawMode::Custom;
                layer->Combine = f;
            } else {
                return Fail(spec, "bad alpha or function '" + parts[p] + "'");
            }
        }
    }
    BitmapHandle out;
    // Flattening must happen before the conversion, because only view.Base is written out.
    view.FlattenIntoBase();
    if ((status = Bitmap32ToHandle(view.Base, out)) != SUCCESS) return Fail("layers", L_StatusText(status));
    return SaveByExtension(out, args[1]);
}
