#pragma once

// The colour menu's depth changes, numbered 1..8 in menu order: each is a fixed sequence of
// library calls with constant arguments, shared by the editor's colour commands and the gallery.
//
//   1 black and white   L_ColorResBitmap(w, w, 1, Floyd–Steinberg, palette black, white)
//   2 halftone          L_HalfToneBitmap(w, HT_VIEW, 0, 1)
//   3 16 greys          L_GrayScaleBitmap(w, 8); L_ColorResBitmap(w, w, 4, Floyd–Steinberg)
//   4 256 greys         L_GrayScaleBitmap(w, 8); L_ColorResBitmap(w, w, 8, no dithering)
//   5 16 colours        L_ColorResBitmap(w, w, 4, Floyd–Steinberg)
//   6 256 colours       L_ColorResBitmap(w, w, 8, Floyd–Steinberg)
//   7 high colour       L_ColorResBitmap(w, w, 16, BGR)
//   8 true colour       L_ColorResBitmap(w, w, 24, BGR)
//
// A recipe stops at the first call that fails and returns its status.

#include "kivo/imaging/Bitmap.h"

inline constexpr int FirstColorDepthRecipe = 1;
inline constexpr int LastColorDepthRecipe = 8;

// Runs recipe `number` on w. ERROR_INV_PARAMETER for a number outside 1..8 (w untouched),
// ERROR_NO_BITMAP when w is not allocated.
int ApplyColorDepthRecipe(BitmapHandle* w, int number);

// A short upper-case name for labels ("BW 1 BIT", …); null outside 1..8.
const char* ColorDepthRecipeName(int number);
