#pragma once

// The gradient painter of the layer dialog's background panel: 24 styles between a begin and an
// end colour, with a shift of the colours' midpoint and a rotation that cycles the colours
// through the pattern (the dialog animates it every 50 ms).
//
// Each style gives every pixel a position t in 0..1 (0 at the style's origin); the shift moves
// where t reaches the halfway colour; the rotation adds rotation / 100 to t, and the colours run
// begin -> end -> begin along it, so a rotation sweeps the bands across the picture and back.

#include <array>
#include <cstdint>

#include "LayerModel.h"

inline constexpr int GradientStyleCount = 24;
// The style list's captions, by style value (UTF-8).
extern const std::array<const char*, GradientStyleCount> GradientStyleNames;

struct TGradientSettings {
    int Style = 1;                      // 0 .. 23, the style list's index
    uint32_t BeginColour = 0xFFFFFF;    // 0xRRGGBB
    uint32_t EndColour = 0x000000;
    int Shift = 0;                      // -100 .. 100
    int Rotation = 0;                   // -100 .. 100
};

// Paints the whole picture (opaque) in the style; the picture keeps its size.
void PaintGradient(TBitmap32& picture, const TGradientSettings& settings);

// One step of the animation: the direction turns at -100 and 100, then the rotation moves by it.
void StepGradientRotation(int& rotation, int& direction);
