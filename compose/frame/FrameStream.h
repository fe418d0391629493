#pragma once

// The byte source a frame file is read from: a file or a block of memory. Every read says how
// many bytes it wants and fails, reading nothing, when fewer are left, so a length field is
// always checked against the bytes that are really there before anything is allocated for it.

#include <cstdint>
#include <cstdio>
#include <string>

class TFrameStream {
public:
    virtual ~TFrameStream() = default;
    // Reads exactly size bytes; false (and nothing consumed) when fewer are left.
    virtual bool Read(void* buffer, uint64_t size) = 0;
    virtual uint64_t Remaining() const = 0;
    // Moves on by size bytes; false (and nothing consumed) when fewer are left.
    virtual bool Skip(uint64_t size) = 0;
    // A little-endian signed 32-bit integer.
    bool ReadInt32(int32_t* value);
};

class TMemoryFrameStream : public TFrameStream {
public:
    TMemoryFrameStream(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    bool Read(void* buffer, uint64_t size) override;
    bool Skip(uint64_t size) override;
    uint64_t Remaining() const override { return Size - Position; }
    uint64_t Tell() const { return Position; }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Position = 0;
};

// A file opened read-only; Remaining() comes from the file's size at opening.
class TFileFrameStream : public TFrameStream {
public:
    explicit TFileFrameStream(const std::string& path);
    ~TFileFrameStream() override;
    TFileFrameStream(const TFileFrameStream&) = delete;
    TFileFrameStream& operator=(const TFileFrameStream&) = delete;

    bool IsOpen() const { return File != nullptr; }
    bool Read(void* buffer, uint64_t size) override;
    bool Skip(uint64_t size) override;
    uint64_t Remaining() const override { return Size - Position; }

private:
    std::FILE* File = nullptr;
    uint64_t Size = 0;
    uint64_t Position = 0;
};
