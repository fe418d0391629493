// kivo-image frame FRAME.kfrm IN OUT [--fit] and kivo-image border BORDER.png IN OUT: a photo
// frame or an alpha border applied as the editor's frame and border dialogs apply them on OK
// (the picture first brought to 24 bits), so a folder can be framed from a script.

#include <string>

#include "AlphaBorder.h"
#include "Commands.h"
#include "EffectArgs.h"
#include "KivoFrame.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"

namespace {

// The picture as the dialogs work on it: below 24 bits it is promoted first.
int LoadPicture(const std::string& path, BitmapHandle* picture) {
    int status = L_LoadBitmap(path, picture);
    if (status == SUCCESS && picture->BitsPerPixel < 24)
        status = L_ColorResBitmap(picture, picture, 24, CRF_BYTEORDERBGR);
    return status;
}

}  // namespace

int RunFrame(const Args& allArgs) {
    // --fit: the frame's pieces scaled to the picture's size, as the dialog's check box does.
    Args args;
    bool fit = false;
    for (const std::string& a : allArgs) {
        if (a == "--fit")
            fit = true;
        else
            args.push_back(a);
    }
    if (args.size() != 3) return Fail("frame", "expected FRAME.kfrm IN OUT [--fit]");
    TKivoFrame frame;
    int status = frame.LoadFromFile(args[0]);
    if (status == SUCCESS && !frame.Image.IsLoaded()) status = ERROR_FILE_FORMAT;
    if (status != SUCCESS) return Fail(args[0], L_StatusText(status));
    BitmapHandle picture;
    if ((status = LoadPicture(args[1], &picture)) != SUCCESS) return Fail(args[1], L_StatusText(status));
    if ((status = FramePicture(frame, &picture, fit)) != SUCCESS) return Fail("frame", L_StatusText(status));
    return SaveByExtension(picture, args[2]);
}

int RunBorder(const Args& args) {
    if (args.size() != 3) return Fail("border", "expected BORDER.png IN OUT");
    BitmapHandle picture;
    int status = LoadPicture(args[1], &picture);
    if (status != SUCCESS) return Fail(args[1], L_StatusText(status));
    // A portrait picture takes the border's portrait version when there is one.
    BitmapHandle border;
    if ((status = L_LoadBitmap(BorderFileFor(args[0], picture.Width, picture.Height), &border)) != SUCCESS)
        return Fail(args[0], L_StatusText(status));
    if ((status = BlendAlphaBorder(&picture, border, SIZE_BICUBIC)) != SUCCESS)
        return Fail("border", L_StatusText(status));
    return SaveByExtension(picture, args[2]);
}
