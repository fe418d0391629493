/*
 * Serialises a frame file. The header bytes come first, then the colour blob and the mask blob,
 * each preceded by its 4-byte little-endian length. WriteFrameFile encodes the picture as a 24-bit
 * PNG and the mask as an 8-bit PNG, then hands the bytes to ReplaceFileContents.
 */
#include "FrameWriter.h"

#include <algorithm>
#include <cstring>

#include "kivo/imaging/File.h"
#include "kivo/imaging/ReplaceFile.h"

void SetFrameName(TKivoFrameHeader& header, const std::string& nameBytes) {
    // Zeroing the whole field first pads a short name with zeros. A name of FrameNameSize bytes or
    // more is cut and has no terminating zero.
    std::memset(header.Name, 0, FrameNameSize);
    std::memcpy(header.Name, nameBytes.data(), std::min<size_t>(nameBytes.size(), FrameNameSize));
}

std::vector<uint8_t> EncodeFrameFile(const TKivoFrameHeader& header,
                                     const std::vector<uint8_t>& colourBlob,
                                     const std::vector<uint8_t>& maskBlob) {
    std::vector<uint8_t> out(FrameHeaderSize);
    header.Encode(out.data());
    for (const std::vector<uint8_t>* blob : {&colourBlob, &maskBlob}) {
        const uint32_t n = uint32_t(blob->size());
        // For example, a 300-byte blob is preceded by 2C 01 00 00.
        const uint8_t length[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        out.insert(out.end(), length, length + 4);
        out.insert(out.end(), blob->begin(), blob->end());
    }
    return out;
}

int WriteFrameFile(const std::string& path, const TKivoFrameHeader& header,
                   const BitmapHandle& picture, const BitmapHandle* mask) {
    std::vector<uint8_t> colourBlob, maskBlob;
    if (int status = L_SaveBitmapMemory(&colourBlob, &picture, FILE_PNG, 24); status != SUCCESS)
        return status;
    // Without a mask, maskBlob stays empty and is stored as length 0.
    if (mask) {
        if (int status = L_SaveBitmapMemory(&maskBlob, mask, FILE_PNG, 8); status != SUCCESS)
            return status;
    }
    const std::vector<uint8_t> bytes = EncodeFrameFile(header, colourBlob, maskBlob);
    // Nothing reaches path unless both PNG encodings succeeded.
    return kivo::ReplaceFileContents(path, bytes);
}
