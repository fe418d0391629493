#pragma once

// Alpha borders: a picture with an alpha channel, transparent where the photo shows through,
// stretched to the photo's size and blended over it. Unlike a frame, a border keeps the
// photo's size.

#include <string>

#include "kivo/imaging/Bitmap.h"

// Stretches border to picture's size by the L_SizeBitmap method sizeFlags and blends
// it over picture through the border's alpha channel (a border without one covers the picture).
// The dialog's preview uses SIZE_NORMAL, applying uses SIZE_BICUBIC.
int BlendAlphaBorder(BitmapHandle* picture, const BitmapHandle& border, int sizeFlags);

// Resizes a picture with an alpha channel (32 bits) to width × height by the L_SizeBitmap method
// flags, its colours weighed by their alpha while they are filtered, so clear pixels (often
// black) do not darken a soft rim. Other depths are resized as L_SizeBitmap does.
int ResizeKeepingAlpha(BitmapHandle* picture, int width, int height, int flags);

// A border may have a version drawn for portrait pictures beside it: "<name>.portrait.png" next
// to "<name>.png" (the extension in any case, kept as it is).
std::string PortraitBorderPath(const std::string& borderPath);
// Whether path is such a portrait version, its border beside it: it is not a border of its own.
bool IsPortraitBorderVersion(const std::string& path);
// The file to stretch over a width × height picture: the border's portrait version for a picture
// taller than wide when it has one, otherwise the border itself.
std::string BorderFileFor(const std::string& borderPath, int width, int height);
