#pragma once

// Alpha borders: a picture with an alpha channel, transparent where the photo shows through,
// stretched to the photo's size and blended over it. Unlike a frame, a border keeps the
// photo's size.

#include "kivo/imaging/Bitmap.h"

// Stretches border to picture's size by the L_SizeBitmap method sizeFlags and blends
// it over picture through the border's alpha channel (a border without one covers the picture).
// The dialog's preview uses SIZE_NORMAL, applying uses SIZE_BICUBIC.
int BlendAlphaBorder(BitmapHandle* picture, const BitmapHandle& border, int sizeFlags);
