/*
 * Converts a bitmap in place to one of eight numbered colour depths and gives each number its menu
 * name. One table pairs each name with its conversion, in numbering order. The two public
 * functions index it by number minus FirstColorDepthRecipe after checking the range.
 */
#include "kivo/imaging/ColorDepthRecipes.h"

#include <iterator>

#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Colour.h"

namespace {

// The flags the colour menu passes as given: 0x10000 asks for Floyd–Steinberg dithering, 0x80
// for the nearest colour (a grey picture going to 8 bits gets the exact grey ramp anyway), 4 the
// BGR order the library always keeps.
constexpr int Dithered = 0x10000;
constexpr int Nearest = 0x80;
constexpr int Bgr = 4;

int BlackWhite(BitmapHandle* w) {
    // Index 0 is black and 1 is white; the picture is dithered down to these two entries.
    const RgbQuad palette[2] = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
    return L_ColorResBitmap(w, w, 1, Dithered, palette, 2);
}
int Halftone(BitmapHandle* w) { return L_HalfToneBitmap(w, HT_VIEW, 0, 1); }
int Grey16(BitmapHandle* w) {
    // The grey step runs first; if it fails, its status is returned and the depth change is
    // skipped.
    const int status = L_GrayScaleBitmap(w, 8);
    return status == SUCCESS ? L_ColorResBitmap(w, w, 4, Dithered) : status;
}
int Grey256(BitmapHandle* w) {
    const int status = L_GrayScaleBitmap(w, 8);
    return status == SUCCESS ? L_ColorResBitmap(w, w, 8, Nearest) : status;
}
int Colour16(BitmapHandle* w) { return L_ColorResBitmap(w, w, 4, Dithered); }
int Colour256(BitmapHandle* w) { return L_ColorResBitmap(w, w, 8, Dithered); }
int HighColour(BitmapHandle* w) { return L_ColorResBitmap(w, w, 16, Bgr); }
int TrueColour(BitmapHandle* w) { return L_ColorResBitmap(w, w, 24, Bgr); }

struct Recipe {
    const char* Name;
    int (*Run)(BitmapHandle*);
};

const Recipe Recipes[] = {
    {"BW 1 BIT", BlackWhite},    {"HALFTONE", Halftone},     {"16 GREYS", Grey16},
    {"256 GREYS", Grey256},      {"16 COLOURS", Colour16},   {"256 COLOURS", Colour256},
    {"HIGH COLOUR 16", HighColour}, {"TRUE COLOUR 24", TrueColour},
};
// Entries must stay in numbering order, one per recipe; a missing or extra entry fails to compile.
static_assert(std::size(Recipes) == LastColorDepthRecipe - FirstColorDepthRecipe + 1);

}  // namespace

int ApplyColorDepthRecipe(BitmapHandle* w, int number) {
    if (!w || number < FirstColorDepthRecipe || number > LastColorDepthRecipe)
        return ERROR_INV_PARAMETER;
    // Checked only after the null test, since it dereferences w.
    if (!w->Allocated()) return ERROR_NO_BITMAP;
    // For example, FirstColorDepthRecipe + 2 selects entry 2, Grey16.
    return Recipes[number - FirstColorDepthRecipe].Run(w);
}

const char* ColorDepthRecipeName(int number) {
    if (number < FirstColorDepthRecipe || number > LastColorDepthRecipe) return nullptr;
    return Recipes[number - FirstColorDepthRecipe].Name;
}
