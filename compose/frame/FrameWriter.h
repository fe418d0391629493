#pragma once

// Writing frame files: the reference writer the content generator and the tests use. The
// program itself only reads frame files.

#include <cstdint>
#include <string>
#include <vector>

#include "KivoFrame.h"

// The name's bytes into the header (cut at 64; shorter names are ended by zeros).
void SetFrameName(TKivoFrameHeader& header, const std::string& nameBytes);

// The file's bytes: the header, then each blob after its length (an empty blob is stored as
// length 0 and nothing after it).
std::vector<uint8_t> EncodeFrameFile(const TKivoFrameHeader& header,
                                     const std::vector<uint8_t>& colourBlob,
                                     const std::vector<uint8_t>& maskBlob);

// A frame file from a 24-bit picture and an optional mask (null: no mask blob), both stored
// as PNG blobs.
int WriteFrameFile(const std::string& path, const TKivoFrameHeader& header,
                   const BitmapHandle& picture, const BitmapHandle* mask);
