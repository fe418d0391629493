#pragma once

// The contact sheets' captions: a 5 x 7 font of capitals, digits and a little punctuation
// (other characters leave a space).

#include <string>

#include "kivo/imaging/Bitmap.h"

// Draws text in black on a 24-bit sheet, each font pixel a scale x scale square.
void DrawSheetText(BitmapHandle& sheet, int x, int y, const std::string& text, int scale);
