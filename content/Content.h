#pragma once

// The parts of the content generator.

#include <string>

#include "kivo/imaging/Bitmap.h"

// The frame files into folder ("…/KIVO Frames").
int MakeFrames(const std::string& folder);
// The borders ("KIVO Borders/<category>/") and the watermarks ("WaterMark Files/") below the
// content folder, whose sub-folders must exist.
int MakeBordersAndWatermarks(const std::string& contentFolder);
// Every frame and border of the content folder around photo, on one sheet.
int MakeContactSheet(const std::string& contentFolder, const std::string& photo,
                     const std::string& out);
