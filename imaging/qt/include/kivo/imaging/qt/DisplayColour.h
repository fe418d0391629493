#pragma once

// Showing pictures in the screen's colours. A picture keeps its own values and profile
// (BitmapMetadata::Icc); what is drawn on the screen goes through a transform from that profile
// to the display's (ColourProfile.h). L_PaintDC does this for every picture it paints, on the
// pixels that land on the screen only; thumbnails and other images made for the screen call
// ShowInDisplayColours.

#include <memory>

#include <QColor>
#include <QImage>

#include "kivo/imaging/ColourProfile.h"
#include "kivo/imaging/Metadata.h"

namespace kivo {

// The profile of the screen pictures are shown on, read once on first use: the file named by
// $KIVO_DISPLAY_PROFILE when set (an unreadable file counts as sRGB), else the _ICC_PROFILE
// property of the X root window, which colour managers of X desktops set for the screen, else
// sRGB (empty).
std::shared_ptr<const IccProfile> DisplayProfile();
// Replaces it (empty = sRGB), for a screen whose profile changed.
void SetDisplayProfile(IccProfile icc);

// The _ICC_PROFILE property of the root window of the default screen of X display `display`
// (null: $DISPLAY); empty when there is no X server or no such property.
IccProfile ReadX11DisplayProfile(const char* display = nullptr);

// Converts an image made for the screen from the picture's profile to the display's, in place.
// Format_RGB32, Format_ARGB32 (alpha kept) and Format_BGR888 images are converted; false when
// nothing was done (no profile, a pair that needs nothing, another format).
bool ShowInDisplayColours(QImage& image, const BitmapMetadata* metadata);
// One colour of the picture as the screen shows it.
QColor DisplayColour(const QColor& colour, const BitmapMetadata* metadata);

}  // namespace kivo
