// kivo-image text and kivo-image watermark: what the accessory and text dialog's OK makes,
// through the same drawing (Accessories.h, Watermark.h): the picture brought to 24 bits, the
// watermark scaled to the photo and blended, or the text written with the dialog's font, size,
// style, colours, anti-aliasing and shadow, composed as the dialog composes its result and taken
// back top-down. The result is written as the editor saves, by the output's extension.

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "Accessories.h"
#include "Commands.h"
#include "EffectArgs.h"
#include "Watermark.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/qt/Display.h"

namespace {

// Printed whole on stdout by --help, and after each usage error on stderr; the position names it
// lists must stay the same as PresetNames.
const char* const TextUsage =
    "usage: kivo-image text IN OUT --text TEXT [--font NAME] [--size POINTS] [--colour RRGGBB]\n"
    "         [--shadow-colour RRGGBB] [--style regular|bold|italic|bold-italic]\n"
    "         [--no-antialias] [--no-shadow] [--shadow-depth 1..5] [--position P | --at X,Y]\n"
    "  defaults: the dialog's (Comic Sans MS, 15, blue 0000FF, shadow black 000000 at 1, at 0,0)\n"
    "  P: 0..8 or top-left top-centre top-right middle-left centre middle-right bottom-left\n"
    "     bottom-centre bottom-right\n";
const char* const WatermarkUsage =
    "usage: kivo-image watermark IN MARK.png OUT [--size PERCENT] [--position P | --at X,Y]\n"
    "  PERCENT: 10..100 of the photo's shorter side that the mark's longer side takes (25)\n"
    "  P: 0..8 or top-left top-centre top-right middle-left centre middle-right bottom-left\n"
    "     bottom-centre bottom-right (default: at 0,0)\n";

// Index i is the preset number that ParsePreset yields and PresetPosition takes: rows of three
// from top to bottom, so "centre" is 4 and "bottom-right" is 8.
const char* const PresetNames[9] = {"top-left",    "top-centre", "top-right",
                                    "middle-left", "centre",     "middle-right",
                                    "bottom-left", "bottom-centre", "bottom-right"};

// A decimal number is tried first, and a number outside 0..8 fails at once without the names being
// tried; on that failure *index already holds the rejected number, but every caller stops on
// false.
bool ParsePreset(const std::string& text, int* index) {
    if (ParseInt(text, index)) return *index >= 0 && *index <= 8;
    for (int i = 0; i < 9; ++i)
        if (text == PresetNames[i]) {
            *index = i;
            return true;
        }
    return false;
}

// Splits at the first comma and needs both sides to be whole numbers, with no range check: "12,-5"
// gives x 12, y -5, while "12,5,3" fails because ParseInt rejects the trailing ",3".
bool ParsePoint(const std::string& text, int* x, int* y) {
    const size_t comma = text.find(',');
    return comma != std::string::npos && ParseInt(text.substr(0, comma), x) &&
           ParseInt(text.substr(comma + 1), y);
}

// Only exactly six hexadecimal digits without '#' pass; the '#' is added so QColor reads the
// "#RRGGBB" form, so "0000FF" gives pure blue.
bool ParseColour(const std::string& text, QColor* colour) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    *colour = QColor(QString::fromStdString("#" + text));
    return colour->isValid();
}

// Fonts need a GUI application; kivo-image has no screen, so it is the offscreen one.
std::unique_ptr<QGuiApplication> FontsApplication() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QGuiApplication keeps references to argc and argv for as long as it lives, so they are
    // statics that outlive the returned object rather than locals of this function.
    static int argc = 1;
    static char name[] = "kivo-image";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Pictures below 24 bits per pixel (palette or grey) are converted in place to 24-bit BGR;
// pictures of 24 bits or more pass unchanged; the first failing status is returned.
int LoadAsDialog(const std::string& path, BitmapHandle* picture) {
    int status = L_LoadBitmap(path, picture, 0, 1);
    if (status == SUCCESS && picture->BitsPerPixel < 24)
        status = L_ColorResBitmap(picture, picture, 24, CRF_BYTEORDERBGR);
    return status;
}

// OK's result: the composition taken back as a picture, rows top-down, with the photo data
// (EXIF, XMP, ICC) of the picture it was made from, as the editor's dialog commands keep it;
// then saved.
int FinishAndSave(const QImage& composed, const BitmapHandle& picture, const std::string& in,
                  const std::string& out) {
    BitmapHandle result;
    // The composed QImage becomes a library bitmap; any failure in this step or the next is
    // reported against the input path.
    int status = L_ConvertFromDDB(nullptr, &result, composed);
    // Makes the result's rows run top-down, so the saved file has the same orientation the
    // composition showed.
    if (status == SUCCESS) status = L_ChangeBitmapViewPerspective(&result, &result, TOP_LEFT);
    if (status != SUCCESS) return Fail(in, L_StatusText(status));
    // The conversion result is then given the source picture's metadata before saving.
    result.Metadata = picture.Metadata;
    return SaveByExtension(result, out);
}

// Where the object goes: a preset for its size on the picture, a point, or (0, 0).
struct Placement {
    // -1 means no --position was given; otherwise it is 0..8 and X, Y are filled from
    // PresetPosition once the object's size is known.
    int Preset = -1;
    int X = 0, Y = 0;
    // Set only by --at; it exists so that a later --position can be refused.
    bool At = false;
};

// Parses --position and --at; the reason they cannot be used, or empty.
std::string ParsePlacement(const std::string& option, const std::string& value, Placement& p) {
    // Each branch checks only the other option, so the same option given twice is accepted and the
    // last value wins; each order of --position and --at is refused, whichever came first.
    if (option == "--position") {
        if (p.At) return "--position and --at exclude each other";
        if (!ParsePreset(value, &p.Preset)) return "--position takes 0..8 or a position name";
    } else {
        if (p.Preset >= 0) return "--position and --at exclude each other";
        if (!ParsePoint(value, &p.X, &p.Y)) return "--at takes X,Y in pixels";
        p.At = true;
    }
    return {};
}

}  // namespace

int RunText(const Args& args) {
    // WantsHelp scans every argument, so help is printed and 0 returned before anything else is
    // parsed.
    if (WantsHelp(args, TextUsage)) return 0;
    std::string in, out;
    bool haveText = false;
    QString text;
    TextStyle style;
    Placement place;
    // Options and positionals may be mixed in any order; the first two positionals become IN and
    // OUT.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue = a == "--text" || a == "--font" || a == "--size" ||
                                a == "--colour" || a == "--shadow-colour" || a == "--style" ||
                                a == "--shadow-depth" || a == "--position" || a == "--at";
        // A value-taking option as the last argument has nothing to consume.
        if (takesValue && i + 1 >= args.size())
            return UsageError("text", a + " needs a value", TextUsage);
        // The value is consumed here by advancing i, so it is never looked at as an option or a
        // file.
        const std::string v = takesValue ? args[++i] : std::string();
        int n = 0;
        // The text is only stored here; an empty or repeated --text is judged after the loop,
        // where the last one given counts.
        if (a == "--text") {
            text = QString::fromStdString(v);
            haveText = true;
        } else if (a == "--font") {
            if (v.empty()) return UsageError("text", "--font takes a font name", TextUsage);
            style.FontName = QString::fromStdString(v);
        } else if (a == "--size") {
            if (!ParseInt(v, &n) || n < 1 || n > 1000)
                return UsageError("text", "--size takes points from 1 to 1000", TextUsage);
            style.Size = n;
        } else if (a == "--colour" || a == "--shadow-colour") {
            // One parser fills either colour; the pointer picks which member of the style receives
            // it.
            if (!ParseColour(v, a == "--colour" ? &style.Colour : &style.ShadowColour))
                return UsageError("text", a + " takes RRGGBB in hexadecimal", TextUsage);
        } else if (a == "--style") {
            const char* const styles[] = {"regular", "bold", "italic", "bold-italic"};
            // Set to -1 first so that a name matching none of the four leaves it negative and is
            // refused; a matching name sets it to its index 0..3.
            style.Style = -1;
            for (int s = 0; s < 4; ++s)
                if (v == styles[s]) style.Style = s;
            if (style.Style < 0)
                return UsageError("text", "--style takes regular, bold, italic or bold-italic",
                                  TextUsage);
        } else if (a == "--shadow-depth") {
            if (!ParseInt(v, &n) || n < 1 || n > 5)
                return UsageError("text", "--shadow-depth takes 1 to 5 pixels", TextUsage);
            style.ShadowDepth = n;
        } else if (a == "--no-antialias") {
            style.AntiAlias = false;
        } else if (a == "--no-shadow") {
            style.Shadow = false;
        } else if (a == "--position" || a == "--at") {
            // The problem string is empty when the placement was accepted.
            if (const std::string problem = ParsePlacement(a, v, place); !problem.empty())
                return UsageError("text", problem, TextUsage);
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError("text", "unknown option '" + a + "'", TextUsage);
        } else if (in.empty()) {
            in = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return UsageError("text", "unexpected argument '" + a + "'", TextUsage);
        }
    }
    // Both files are required; a third positional was already refused inside the loop.
    if (in.empty() || out.empty()) return UsageError("text", "expected IN and OUT", TextUsage);
    // Text made only of whitespace counts as nothing to write.
    if (!haveText || text.trimmed().isEmpty())
        return UsageError("text", "expected --text with something to write", TextUsage);

    // Created before any font work and held until the function returns, because MeasureText and
    // ComposeShown below both need fonts.
    const auto application = FontsApplication();
    BitmapHandle picture;
    const int status = LoadAsDialog(in, &picture);
    if (status != SUCCESS) return Fail(in, L_StatusText(status));
    // A preset is resolved against the measured text size: for example, on a 640 × 480 picture,
    // "bottom-right" gets its position from PresetPosition with those sizes.
    if (place.Preset >= 0) {
        const QSize size = MeasureText(text, style);
        const TPoint p = PresetPosition(place.Preset, picture.Width, picture.Height, size.width(),
                                        size.height());
        place.X = p.X;
        place.Y = p.Y;
    }
    // Without a preset or --at, the text is drawn at 0,0.
    return FinishAndSave(ComposeShown(picture, text, style, place.X, place.Y), picture, in, out);
}

int RunWatermark(const Args& args) {
    if (WantsHelp(args, WatermarkUsage)) return 0;
    std::vector<std::string> files;
    // Stays at the default unless --size is given; the range check below uses the same constants
    // as the dialog.
    int size = WatermarkSizeDefault;
    Placement place;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only these three options take a value; every other argument starting with '-' is
        // refused.
        if (a == "--size" || a == "--position" || a == "--at") {
            if (i + 1 >= args.size()) return UsageError("watermark", a + " needs a value", WatermarkUsage);
            const std::string& v = args[++i];
            if (a == "--size") {
                // ParseInt writes into size before the range check, but an out-of-range value ends
                // the run at once.
                if (!ParseInt(v, &size) || size < WatermarkSizeMinimum || size > WatermarkSizeMaximum)
                    return UsageError("watermark", "--size takes a percentage from 10 to 100",
                                      WatermarkUsage);
            } else if (const std::string problem = ParsePlacement(a, v, place); !problem.empty()) {
                return UsageError("watermark", problem, WatermarkUsage);
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return UsageError("watermark", "unknown option '" + a + "'", WatermarkUsage);
        } else if (files.size() < 3) {
            files.push_back(a);
        } else {
            return UsageError("watermark", "unexpected argument '" + a + "'", WatermarkUsage);
        }
    }
    // Fewer than three positionals is an error here: IN, MARK and OUT in that order.
    if (files.size() != 3) return UsageError("watermark", "expected IN MARK OUT", WatermarkUsage);
    const std::string &in = files[0], &markPath = files[1], &out = files[2];

    BitmapHandle picture, mark, scaled;
    int status = LoadAsDialog(in, &picture);
    if (status != SUCCESS) return Fail(in, L_StatusText(status));
    // The mark is loaded as it is, without the 24-bit conversion that the photo gets.
    status = L_LoadBitmap(markPath, &mark, 0, 1);
    // The mark's size follows from the photo's size and the percentage; by the usage text, the
    // default 25 makes the mark's longer side a quarter of the photo's shorter side.
    if (status == SUCCESS)
        status = ScaleWatermark(mark, picture.Width, picture.Height, size, &scaled);
    // Both a load failure and a scaling failure are reported against the mark's path.
    if (status != SUCCESS) return Fail(markPath, L_StatusText(status));
    // A preset is resolved against the scaled mark's size, not the mark file's own size.
    if (place.Preset >= 0) {
        const TPoint p =
            PresetPosition(place.Preset, picture.Width, picture.Height, scaled.Width, scaled.Height);
        place.X = p.X;
        place.Y = p.Y;
    }
    BlendAccessory(picture, scaled, place.X, place.Y);
    // Composed with empty text and a default TextStyle, through the same path the text command
    // uses, then saved with the photo's metadata.
    return FinishAndSave(ComposeShown(picture, QString(), TextStyle(), 0, 0), picture, in, out);
}
