#pragma once

// A small but complete display profile (ICC v2) for tests that need a photo carrying one: the
// header and one 'desc' tag, enough for exiftool to list its header fields and
// ProfileDescription.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kivo::test {

inline std::vector<uint8_t> MakeIccProfile(const std::string& description) {
    const auto putBig32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    std::vector<uint8_t> desc = {'d', 'e', 's', 'c', 0, 0, 0, 0, 0, 0, 0, 0};
    putBig32(desc, 8, uint32_t(description.size() + 1));
    desc.insert(desc.end(), description.begin(), description.end());
    desc.push_back(0);
    desc.resize(desc.size() + 4 + 4 + 2 + 1 + 67, 0);  // no Unicode, no ScriptCode text
    const size_t descAt = 128 + 4 + 12;
    std::vector<uint8_t> icc((descAt + desc.size() + 3) / 4 * 4, 0);
    std::copy(desc.begin(), desc.end(), icc.begin() + long(descAt));
    putBig32(icc, 0, uint32_t(icc.size()));
    putBig32(icc, 8, 0x02100000);
    std::copy_n("mntrRGB XYZ ", 12, icc.begin() + 12);
    std::copy_n("acsp", 4, icc.begin() + 36);
    putBig32(icc, 68, 0x0000F6D6);  // D50 in s15.16
    putBig32(icc, 72, 0x00010000);
    putBig32(icc, 76, 0x0000D32D);
    putBig32(icc, 128, 1);
    std::copy_n("desc", 4, icc.begin() + 132);
    putBig32(icc, 136, uint32_t(descAt));
    putBig32(icc, 140, uint32_t(desc.size()));
    return icc;
}

}  // namespace kivo::test
