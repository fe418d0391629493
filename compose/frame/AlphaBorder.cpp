#include "AlphaBorder.h"

#include "kivo/imaging/Combine.h"
#include "kivo/imaging/Geometry.h"

int BlendAlphaBorder(BitmapHandle* picture, const BitmapHandle& border, int sizeFlags) {
    if (!picture || !picture->Allocated() || !border.Allocated()) return ERROR_NO_BITMAP;
    BitmapHandle stretched(border);
    int status = L_SizeBitmap(&stretched, picture->Width, picture->Height, sizeFlags);
    if (status != SUCCESS) return status;
    BitmapHandle alpha;
    status = L_GetBitmapAlpha(&stretched, &alpha);
    if (status != SUCCESS) return status;
    return L_FeatherAlphaBlendBitmap(picture, 0, 0, stretched.Width, stretched.Height, &stretched,
                                     0, 0, &alpha);
}
