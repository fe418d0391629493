#include "AlphaBorder.h"

#include "kivo/imaging/Combine.h"

int BlendAlphaBorder(BitmapHandle* picture, const BitmapHandle& border, int sizeFlags) {
    if (!picture || !picture->Allocated() || !border.Allocated()) return ERROR_NO_BITMAP;
    return L_StretchAlphaBlendBitmap(picture, &border, sizeFlags);
}
