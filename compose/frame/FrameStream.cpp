/*
 * Byte sources for frame files, backed by memory or by an open file. Read and Skip check the
 * request against Remaining() before consuming anything, so a length field from the file cannot
 * move past its end. A file's size is taken once with fstat at opening.
 */
#include "FrameStream.h"

#include <cstring>
#include <sys/stat.h>

bool TFrameStream::ReadInt32(int32_t* value) {
    uint8_t b[4];
    // Assembles the bytes little-endian: 01 02 00 00 gives 513.
    if (!Read(b, 4)) return false;
    *value = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                     (uint32_t(b[3]) << 24));
    return true;
}

bool TMemoryFrameStream::Read(void* buffer, uint64_t size) {
    if (size > Remaining()) return false;
    if (size) std::memcpy(buffer, Data + Position, size_t(size));
    Position += size_t(size);
    return true;
}

bool TMemoryFrameStream::Skip(uint64_t size) {
    if (size > Remaining()) return false;
    Position += size_t(size);
    return true;
}

TFileFrameStream::TFileFrameStream(const std::string& path) {
    File = std::fopen(path.c_str(), "rb");
    if (!File) return;
    struct stat st {};
    // Only regular files are kept, so st_size is a real byte count and Remaining() can be trusted.
    if (fstat(fileno(File), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(File);
        File = nullptr;
        return;
    }
    Size = uint64_t(st.st_size);
}

TFileFrameStream::~TFileFrameStream() {
    if (File) std::fclose(File);
}

bool TFileFrameStream::Read(void* buffer, uint64_t size) {
    if (!File || size > Remaining()) return false;
    if (size && std::fread(buffer, 1, size_t(size), File) != size_t(size)) {
        // The file shrank under us: nothing more can be trusted.
        Position = Size;
        return false;
    }
    Position += size;
    return true;
}

bool TFileFrameStream::Skip(uint64_t size) {
    if (!File || size > Remaining()) return false;
    // Seeks to the absolute offset Position + size.
    if (std::fseek(File, long(Position + size), SEEK_SET) != 0) return false;
    Position += size;
    return true;
}
