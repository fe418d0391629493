/*
 * Finds the display's ICC profile and converts Qt images from a picture's embedded profile to it.
 * The profile comes from the file named by KIVO_DISPLAY_PROFILE, or else from the X root window's
 * _ICC_PROFILE property. DisplayProfile looks it up once, under a mutex, and caches it in shared
 * state. SetDisplayProfile replaces the cache and marks it as read, so no lookup follows. A
 * profile that fails IsUsableRgbProfile is stored as empty, and ShowInDisplayColours hands the
 * picture's profile and the cached one to TransformPixels.
 */
#include "kivo/imaging/qt/DisplayColour.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include <xcb/xcb.h>

namespace kivo {

namespace {

std::mutex DisplayLock;
std::shared_ptr<const IccProfile> Display;
// False until the first DisplayProfile or SetDisplayProfile call; once true, the environment and
// the X server are not consulted again.
bool DisplayRead = false;

IccProfile ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty profile, the same as having none.
    if (!in) return {};
    return IccProfile(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

IccProfile ReadX11DisplayProfile(const char* display) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display, &screenNumber);
    // Owned from here, so every early return below disconnects, including when xcb_connect
    // reported an error.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(c, &xcb_disconnect);
    if (!c || xcb_connection_has_error(c)) return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // screenNumber comes from the display string, so ":0.1" selects the second root; a number past
    // the last screen leaves rem at zero.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return {};
    const xcb_window_t root = screens.data->root;
    static const char name[] = "_ICC_PROFILE";
    // With only_if_exists set to 1, an atom nobody has interned comes back as XCB_ATOM_NONE and is
    // not created.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return {};
    // Display profiles are a few kilobytes; 64 MB (in 4-byte units) is past any real one.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 16u << 20),
            nullptr),
        &std::free);
    // Only 8-bit data is taken; its bytes are the profile itself.
    if (!property || property->format != 8) return {};
    const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(property.get()));
    const int length = xcb_get_property_value_length(property.get());
    if (!data || length <= 0) return {};
    return IccProfile(data, data + length);
}

std::shared_ptr<const IccProfile> DisplayProfile() {
    std::lock_guard lock(DisplayLock);
    if (!DisplayRead) {
        // Set before reading, so a failed lookup is cached as well and not retried.
        DisplayRead = true;
        IccProfile icc;
        if (const char* path = std::getenv("KIVO_DISPLAY_PROFILE"); path && *path)
            icc = ReadFile(path);
        else
            icc = ReadX11DisplayProfile();
        // A screen profile that cannot be converted to is no better than none.
        if (!icc.empty() && !IsUsableRgbProfile(icc.data(), icc.size())) icc.clear();
        // Shared ownership keeps a caller's copy valid after SetDisplayProfile swaps the cache.
        Display = std::make_shared<const IccProfile>(std::move(icc));
    }
    return Display;
}

void SetDisplayProfile(IccProfile icc) {
    // Validation runs outside the lock; only the swap below needs it.
    if (!icc.empty() && !IsUsableRgbProfile(icc.data(), icc.size())) icc.clear();
    std::lock_guard lock(DisplayLock);
    DisplayRead = true;
    Display = std::make_shared<const IccProfile>(std::move(icc));
}

bool ShowInDisplayColours(QImage& image, const BitmapMetadata* metadata) {
    // False means the image is untouched: no embedded profile, a null image, or a format not
    // handled below.
    if (!metadata || metadata->Icc.empty() || image.isNull()) return false;
    ColourLayout layout;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: layout = ColourLayout::Bgra; break;
    case QImage::Format_BGR888: layout = ColourLayout::Bgr; break;
    default: return false;
    }
    // May point to an empty profile when no usable display profile was found.
    const std::shared_ptr<const IccProfile> display = DisplayProfile();
    return TransformPixels(&metadata->Icc, display.get(), image.bits(), image.width(),
                           image.height(), image.bytesPerLine(), layout);
}

QColor DisplayColour(const QColor& colour, const BitmapMetadata* metadata) {
    // Wraps the colour in a 1×1 image; if no conversion applies it comes back unchanged, made
    // opaque by rgb().
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.setPixel(0, 0, colour.rgb());
    ShowInDisplayColours(pixel, metadata);
    return QColor(pixel.pixel(0, 0));
}

}  // namespace kivo
