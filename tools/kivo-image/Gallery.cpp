// kivo-image gallery IN OUT.png: a contact sheet of the editor's one-click filters (1..14), the
// colour menu's depths, its own pixel filters, and every registered effect at its default
// arguments, each tile labelled with the filter's number and name or the effect's name and
// arguments, so anyone can check at a glance that each looks like its name.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "EffectArgs.h"
#include "KivoFilters.h"
#include "SheetText.h"
#include "kivo/imaging/ColorDepthRecipes.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Effects.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/FilterRecipes.h"
#include "kivo/imaging/Geometry.h"

namespace {

constexpr int Cell = 240;  // a tile's largest side
constexpr int LabelHeight = 30;
constexpr int Gap = 8;
constexpr int Columns = 6;

// Scales a picture down (never up) so its larger side is at most `side`.
int FitInto(BitmapHandle* b, int side) {
    if (b->Width <= side && b->Height <= side) return SUCCESS;
    const double f = double(side) / std::max(b->Width, b->Height);
    return L_SizeBitmap(b, std::max(1, int(b->Width * f + 0.5)),
                        std::max(1, int(b->Height * f + 0.5)), SIZE_BICUBIC);
}

void Paste(BitmapHandle& sheet, const BitmapHandle& tile, int x, int y) {
    for (int row = 0; row < tile.Height; ++row)
        std::memcpy(sheet.Row(y + row) + size_t(x) * 3, tile.Row(row), size_t(tile.Width) * 3);
}

// The editor's own filters as kivo-image own names them, with the arguments shown.
struct OwnTile {
    const char* Name;
    int Argument;
    bool HasArgument;
};
constexpr OwnTile OwnTiles[] = {{"sepia", 0, false},       {"bluetone", 0, false},
                                {"wind", 0, false},        {"diagonalwind", 0, false},
                                {"lineframe", 10, true},   {"tiles", 3, true}};
constexpr int OwnCount = int(sizeof OwnTiles / sizeof OwnTiles[0]);

std::string ArgsText(const std::vector<int>& args) {
    std::string s;
    for (int v : args) s += (s.empty() ? "" : ",") + std::to_string(v);
    return s;
}

}  // namespace

int RunGallery(const Args& args) {
    if (args.size() != 2) return Fail("gallery", "expected IN OUT.png");
    BitmapHandle photo;
    int status = L_LoadBitmap(args[0], &photo);
    if (status == SUCCESS) status = L_ColorResBitmap(&photo, &photo, 24, CRF_BYTEORDERBGR);
    if (status == SUCCESS) status = FitInto(&photo, Cell);
    if (status != SUCCESS) return Fail(args[0], L_StatusText(status));

    const auto effects = EffectRegistry();
    const int filterRecipes = LastFilterRecipe - FirstFilterRecipe + 1;
    const int depths = LastColorDepthRecipe - FirstColorDepthRecipe + 1;
    // The colour menu's depths count with the filter recipes: tiles after them shift along.
    const int recipes = filterRecipes + depths;
    const int tiles = 1 + recipes + OwnCount + int(effects.size());
    const int rows = (tiles + Columns - 1) / Columns;
    const int pitchX = Cell + Gap, pitchY = Cell + LabelHeight + Gap;
    BitmapHandle sheet;
    status = L_CreateBitmap(&sheet, 1, Columns * pitchX + Gap, rows * pitchY + Gap, 24);
    if (status == SUCCESS) status = L_FillBitmap(&sheet, RGBColor(255, 255, 255));
    if (status != SUCCESS) return Fail("gallery", L_StatusText(status));

    int failures = 0;
    for (int i = 0; i < tiles; ++i) {
        BitmapHandle tile = photo;
        std::string name = "ORIGINAL", argText;
        if (i > 0 && i <= filterRecipes) {
            const int number = FirstFilterRecipe + i - 1;
            name = "FILTER " + std::to_string(number) + " " + FilterRecipeName(number);
            status = ApplyFilterRecipe(&tile, number);
        } else if (i > filterRecipes && i <= recipes) {
            const int number = FirstColorDepthRecipe + i - 1 - filterRecipes;
            name = std::string("DEPTH ") + ColorDepthRecipeName(number);
            status = ApplyColorDepthRecipe(&tile, number);
        } else if (i > recipes && i <= recipes + OwnCount) {
            const OwnTile& own = OwnTiles[i - 1 - recipes];
            uint32_t seed = 0;
            std::string reason;
            name = std::string("OWN ") + own.Name;
            if (own.HasArgument) argText = std::to_string(own.Argument);
            status = ApplyOwnFilter(tile, own.Name, own.Argument, own.HasArgument, seed, &reason)
                         ? SUCCESS
                         : ERROR_INV_PARAMETER;
        } else if (i > recipes) {
            const EffectInfo& e = *effects[size_t(i - 1 - recipes - OwnCount)];
            std::vector<int> values;
            PrepareEffectArgs(e, &values);
            name = e.Name;
            argText = ArgsText(values);
            status = e.Apply(&tile, values);
        }
        if (i > 0) {
            if (status == SUCCESS) status = L_ColorResBitmap(&tile, &tile, 24, CRF_BYTEORDERBGR);
            if (status == SUCCESS) status = FitInto(&tile, Cell);
            if (status != SUCCESS) {
                Fail(name, L_StatusText(status));
                ++failures;
                continue;
            }
        }
        const int x = Gap + (i % Columns) * pitchX, y = Gap + (i / Columns) * pitchY;
        Paste(sheet, tile, x + (Cell - tile.Width) / 2, y + (Cell - tile.Height) / 2);
        DrawSheetText(sheet, x, y + Cell + 4, name, 2);
        DrawSheetText(sheet, x, y + Cell + 21, argText, 1);
    }
    if (int rc = SaveByExtension(sheet, args[1]); rc != 0) return rc;
    return failures ? 1 : 0;
}
