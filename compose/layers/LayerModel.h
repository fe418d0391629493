#pragma once

// The layer dialog's picture model, without Qt: a base picture, picture layers placed at
// floating-point rectangles in base-picture coordinates, a magnifier lens, and the compositor
// that draws them into a view buffer at the view's scale (only the part of the buffer asked for)
// or flattens them at the base's size.
//
// Pixels are 32-bit 0xAARRGGBB words (B, G, R, A in memory, as the imaging library's 32-bit
// bitmaps and Qt's ARGB32 store them), not premultiplied. A picture layer is drawn in one of two
// modes: blend (its alpha scaled by the master alpha 0..255, then "over" the pixels beneath) or
// custom (one of the combine functions below applied to the four channels of the layer pixel F
// and the pixel B beneath, the result replacing B). Scaled layers are stretched nearest-neighbour.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kivo/imaging/Bitmap.h"

// Leaves the elements a resize adds uninitialised: a pixel buffer is written in full right after
// it is sized, and zeroing hundreds of megabytes first costs as much as the work itself.
template <class T>
struct TNoInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TNoInitAllocator<U>;
    };
    TNoInitAllocator() = default;
    template <class U>
    TNoInitAllocator(const TNoInitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A 32-bit ARGB picture, rows top-down without padding.
struct TBitmap32 {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t, TNoInitAllocator<uint32_t>> Bits;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    void SetSize(int width, int height, uint32_t fill = 0);
    uint32_t* Row(int y) { return Bits.data() + size_t(y) * size_t(Width); }
    const uint32_t* Row(int y) const { return Bits.data() + size_t(y) * size_t(Width); }
    uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
};

// h (any depth) as a 32-bit picture; palette and 16-bit pictures through their colours, alpha
// 255 below 32 bits. ERROR_NO_BITMAP when h is not allocated.
int Bitmap32FromHandle(const BitmapHandle& h, TBitmap32& out);
// The picture as a 24-bit bitmap (alpha dropped: what the view shows) or a 32-bit one.
int Bitmap32ToHandle(const TBitmap32& picture, BitmapHandle& out, int bitsPerPixel = 24);
// Reads any picture file the imaging library reads; out is left as it was on failure.
int LoadBitmap32(const std::string& path, TBitmap32& out);

struct TFloatRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
    bool Contains(double x, double y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

// Rounds each edge to the nearest whole pixel (halves away from zero).
BitmapRect RoundRect(const TFloatRect& r);

enum class LayerDrawMode { Blend, Custom };

// The combine labels' tags.
enum class CombineFunction {
    None = 1,      // the layer's pixels drawn unchanged: B := F
    Add = 2,       // B := min(F + B, 255) per channel
    Subtract = 3,  // B := max(F - B, 0) per channel
    Multiply = 4,  // B := (F * B) div 256 per channel
    Minimum = 5,   // B := min(F, B) per channel
    Maximum = 6,   // B := max(F, B) per channel
    Pattern = 7,   // every second combined pixel takes F, the others keep B (see PatternToggle)
};

// One of the per-channel functions (None .. Maximum) on a pixel pair; Pattern is not a function
// of the pair alone and gives B.
uint32_t CombinePixel(CombineFunction f, uint32_t F, uint32_t B);
// F over B with F's alpha scaled by masterAlpha; the result's alpha is that of "over".
uint32_t BlendPixel(uint32_t F, uint32_t B, int masterAlpha);

enum class LayerKind { Picture, Magnifier };

struct TLayer {
    LayerKind Kind = LayerKind::Picture;
    TBitmap32 Bitmap;         // picture layers only
    TFloatRect Location;      // base-picture coordinates
    LayerDrawMode DrawMode = LayerDrawMode::Blend;
    int MasterAlpha = 255;
    CombineFunction Combine = CombineFunction::None;
    bool Cropped = false;     // shown only inside the base picture's area
    bool Visible = true;
};

// Where the base picture lands in a view buffer: buffer = base * Scale + Offset.
struct TViewMapping {
    double Scale = 1;
    double OffsetX = 0;
    double OffsetY = 0;
};

// The magnifier's power: 10^0.2, about 1.585.
inline constexpr double MagnifierPower = 1.5848931924611136;
// The view's background: 8 x 8 squares, grey (176) where (x div 8 + y div 8) is even.
inline constexpr uint32_t CheckerGrey = 0xFFB0B0B0u;
inline constexpr uint32_t CheckerWhite = 0xFFFFFFFFu;

class TLayerCollection {
public:
    TBitmap32 Base;
    // Stacking order: a higher index is drawn later, on top.
    std::vector<std::unique_ptr<TLayer>> Layers;
    // The alternate combine function's state, shared by the whole dialog: false = the next
    // combined pixel keeps B, true = it takes F. It flips at every combined pixel and carries
    // over from row to row, layer to layer and one drawing to the next.
    bool PatternToggle = false;

    TLayer* AddPicture(TBitmap32 bitmap, const TFloatRect& location);
    TLayer* AddMagnifier(const TFloatRect& location);
    void Remove(const TLayer* layer);
    void Clear() { Layers.clear(); }
    int IndexOf(const TLayer* layer) const;
    // One place down (towards the bottom) or up; false at the end of the stack or when absent.
    bool MoveDown(const TLayer* layer);
    bool MoveUp(const TLayer* layer);
    // The topmost visible layer whose location holds the base-picture point, or null.
    TLayer* HitTest(double x, double y) const;

    // Draws the base picture and the visible layers, in order, into buffer through mapping,
    // touching only the pixels inside clip (buffer coordinates; the whole buffer when empty).
    // Only the source pixels that land there are read. A magnifier samples what lies beneath it
    // in the buffer, so clip should cover the lens.
    void Paint(TBitmap32& buffer, const TViewMapping& mapping, BitmapRect clip = {});
    // The base and the visible layers at scale 1 over the base's area: the dialog's result.
    TBitmap32 Flatten();
    // The same, drawn onto the base itself; the layers go (OK's flattening).
    void FlattenIntoBase();

private:
    void PaintLayers(TBitmap32& buffer, const TViewMapping& mapping, BitmapRect clip, bool withBase);
};

// Fills the clip (the whole buffer when empty) with the view's checkerboard.
void PaintCheckerboard(TBitmap32& buffer, BitmapRect clip = {});
