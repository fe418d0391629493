#include "KivoImage.h"

#include <vector>

#include "kivo/imaging/File.h"

namespace {

// One length-prefixed blob into h at the given depth. *more is false when the length said
// there is no blob.
bool LoadBlob(TFrameStream& stream, BitmapHandle* h, int bitsPerPixel, bool* more) {
    int32_t length = 0;
    if (!stream.ReadInt32(&length)) return false;
    *more = length > 0;
    if (length <= 0) return true;
    if (uint64_t(length) > stream.Remaining()) return false;
    std::vector<uint8_t> buffer(static_cast<size_t>(length));
    if (!stream.Read(buffer.data(), buffer.size())) return false;
    if (L_LoadBitmapMemory(buffer.data(), buffer.size(), h, bitsPerPixel, 1) == SUCCESS)
        L_ChangeBitmapViewPerspective(h, h, 0);
    else
        L_FreeBitmap(h);
    return true;
}

}  // namespace

void TKivoImage::Clear() {
    if (Bitmap.Allocated()) L_FreeBitmap(&Bitmap);
    if (Mask.Allocated()) L_FreeBitmap(&Mask);
}

bool TKivoImage::LoadFromStream(TFrameStream& stream) {
    bool more = false;
    if (!LoadBlob(stream, &Bitmap, 24, &more)) return false;
    return LoadBlob(stream, &Mask, 8, &more);
}
