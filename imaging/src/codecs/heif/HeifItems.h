#pragma once

// A check of a HEIF file's item table made before libheif sees the file.
//
// libheif (1.15, Debian's) trusts the references between items once it has read them: an 'iden'
// or 'iovl' image whose 'dimg' reference names an item that is missing from 'iinf', or that is
// not an image, ends in `assert(imginfo)` inside heif_decode_image, which aborts the whole
// program instead of returning an error. Derivations that loop back on themselves recurse
// without end in its bit-depth lookup. So the reader walks the file's 'meta' box itself (only
// that box: 'pitm', 'iinf' with its 'infe' entries and 'iref') and turns such files away as
// damaged.

#include <cstddef>
#include <cstdint>

namespace kivo {

// False when the first 'meta' box of the file is cut short or inconsistent, or when its item
// references would reach a libheif assertion:
//  - the primary item ('pitm') is not an image item of 'iinf';
//  - a 'dimg' reference (the inputs of a derived image: 'iden', 'grid', 'iovl') comes from or
//    leads to an item that is not an image item, or the derivations form a cycle or nest
//    deeper than any real file does;
//  - a 'thmb' or 'auxl' reference (thumbnail, alpha or depth plane) leads to no image item;
//  - two 'infe' entries share an item id.
// True when nothing is wrong, or when there is no 'meta' box to check (libheif refuses such a
// file itself).
bool HeifItemsSound(const uint8_t* data, size_t size);

}  // namespace kivo
