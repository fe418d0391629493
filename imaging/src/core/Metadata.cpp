#include "core/Metadata.h"

#include <webp/mux.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>

#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"

namespace kivo {
namespace {

void SetUpExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A damaged block is dropped quietly; exiv2 would otherwise print to stderr.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

// Tags of IFD0 that say how a TIFF stores its pixels. They belong to the file they came from,
// not to the photo: a JPEG must not carry them, and a TIFF writer writes its own.
constexpr const char* StorageTags[] = {
    "Exif.Image.NewSubfileType",  "Exif.Image.SubfileType",       "Exif.Image.ImageWidth",
    "Exif.Image.ImageLength",     "Exif.Image.BitsPerSample",     "Exif.Image.Compression",
    "Exif.Image.PhotometricInterpretation", "Exif.Image.FillOrder", "Exif.Image.StripOffsets",
    "Exif.Image.SamplesPerPixel", "Exif.Image.RowsPerStrip",      "Exif.Image.StripByteCounts",
    "Exif.Image.PlanarConfiguration", "Exif.Image.Predictor",     "Exif.Image.ColorMap",
    "Exif.Image.TileWidth",       "Exif.Image.TileLength",        "Exif.Image.TileOffsets",
    "Exif.Image.TileByteCounts",  "Exif.Image.ExtraSamples",      "Exif.Image.SampleFormat",
    "Exif.Image.SubIFDs",         "Exif.Image.JPEGTables",        "Exif.Image.PageNumber",
    "Exif.Image.InterColorProfile", "Exif.Image.XMLPacket",       "Exif.Image.ImageResources",
};

void EraseKey(Exiv2::ExifData& exif, const char* key) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    while (it != exif.end()) {
        exif.erase(it);
        it = exif.findKey(Exiv2::ExifKey(key));
    }
}

// Sets a tag only where the file already has it, keeping its type (SHORT or LONG).
void UpdateCount(Exiv2::ExifData& exif, const char* key, long value) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end()) return;
    if (it->typeId() == Exiv2::unsignedShort && value <= 65535)
        it->setValue(std::to_string(value));
    else
        exif[key] = uint32_t(value);
}

// The EXIF of the saved file: upright, its own size, no thumbnail of the old picture.
// order receives the block's byte order, which the new file keeps.
Exiv2::ExifData SavedExif(const BitmapMetadata& m, int width, int height,
                          Exiv2::ByteOrder* order) {
    Exiv2::ExifData exif;
    *order = Exiv2::littleEndian;
    if (m.Exif.empty()) return exif;
    if (Exiv2::ExifParser::decode(exif, m.Exif.data(), uint32_t(m.Exif.size())) ==
        Exiv2::bigEndian)
        *order = Exiv2::bigEndian;
    for (const char* key : StorageTags) EraseKey(exif, key);
    Exiv2::ExifThumb(exif).erase();
    if (exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end())
        exif["Exif.Image.Orientation"] = uint16_t(1);
    UpdateCount(exif, "Exif.Photo.PixelXDimension", width);
    UpdateCount(exif, "Exif.Photo.PixelYDimension", height);
    return exif;
}

void UpdateXmp(Exiv2::XmpData& xmp, const char* key, const std::string& value) {
    auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end()) it->setValue(value);
}

// The XMP packet of the saved file, with the same changes as its EXIF. A packet exiv2 cannot
// parse is written as it was.
std::string SavedXmp(const BitmapMetadata& m, int width, int height) {
    if (m.Xmp.empty()) return {};
    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, m.Xmp) != 0) return m.Xmp;
    UpdateXmp(xmp, "Xmp.tiff.Orientation", "1");
    UpdateXmp(xmp, "Xmp.tiff.ImageWidth", std::to_string(width));
    UpdateXmp(xmp, "Xmp.tiff.ImageLength", std::to_string(height));
    UpdateXmp(xmp, "Xmp.exif.PixelXDimension", std::to_string(width));
    UpdateXmp(xmp, "Xmp.exif.PixelYDimension", std::to_string(height));
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
        return m.Xmp;
    return packet;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

void AppendPngChunk(std::vector<uint8_t>& out, const char type[4],
                    const std::vector<uint8_t>& body) {
    PutBig32(out, uint32_t(body.size()));
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, uint32_t(crc32(0, out.data() + at, uInt(out.size() - at))));
}

// PNG: eXIf, iTXt "XML:com.adobe.xmp" and iCCP go right after IHDR (iCCP must come before PLTE
// and IDAT; readers look for the others there too).
bool EmbedPng(std::vector<uint8_t>& file, const Exiv2::ExifData& exif, Exiv2::ByteOrder order,
              const std::string& xmp, const std::vector<uint8_t>& icc) {
    constexpr size_t AfterIhdr = 8 + 8 + 13 + 4;
    if (file.size() < AfterIhdr || std::memcmp(file.data() + 12, "IHDR", 4) != 0) return false;
    std::vector<uint8_t> chunks;
    if (!icc.empty()) {
        std::vector<uint8_t> body = {'I', 'C', 'C', ' ', 'P', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
        uLongf packed = compressBound(uLong(icc.size()));
        const size_t head = body.size();
        body.resize(head + packed);
        if (compress2(body.data() + head, &packed, icc.data(), uLong(icc.size()), 9) != Z_OK)
            return false;
        body.resize(head + packed);
        AppendPngChunk(chunks, "iCCP", body);
    }
    if (!exif.empty()) {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, order, exif);
        AppendPngChunk(chunks, "eXIf", std::vector<uint8_t>(blob.begin(), blob.end()));
    }
    if (!xmp.empty()) {
        // The keyword and its 0, then uncompressed, no language, no translated keyword.
        const std::string text = std::string("XML:com.adobe.xmp") + std::string(5, '\0') + xmp;
        const std::vector<uint8_t> body(text.begin(), text.end());
        AppendPngChunk(chunks, "iTXt", body);
    }
    file.insert(file.begin() + AfterIhdr, chunks.begin(), chunks.end());
    return true;
}

// JPEG ICC profiles are APP2 "ICC_PROFILE" segments, numbered, at most 65519 bytes of profile
// each; they go after the APP0/APP1 segments that open the file.
bool EmbedJpegIcc(std::vector<uint8_t>& file, const std::vector<uint8_t>& icc) {
    constexpr size_t PerSegment = 65519;
    const size_t count = (icc.size() + PerSegment - 1) / PerSegment;
    if (count > 255 || file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF &&
           (file[at + 1] == 0xE0 || file[at + 1] == 0xE1))
        at += 2 + ((size_t(file[at + 2]) << 8) | file[at + 3]);
    if (at > file.size()) return false;
    std::vector<uint8_t> segments;
    for (size_t i = 0; i < count; ++i) {
        const size_t n = std::min(PerSegment, icc.size() - i * PerSegment);
        const size_t length = 2 + 12 + 2 + n;
        const uint8_t head[] = {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)};
        segments.insert(segments.end(), head, head + 4);
        const char tag[] = "ICC_PROFILE";
        segments.insert(segments.end(), tag, tag + sizeof tag);
        segments.push_back(uint8_t(i + 1));
        segments.push_back(uint8_t(count));
        segments.insert(segments.end(), icc.begin() + long(i * PerSegment),
                        icc.begin() + long(i * PerSegment + n));
    }
    file.insert(file.begin() + long(at), segments.begin(), segments.end());
    return true;
}

// WebP: ICCP, EXIF and "XMP " chunks through libwebpmux, which also writes the VP8X header that
// announces them (the exiv2 of this system writes a broken ICC chunk).
bool EmbedWebp(std::vector<uint8_t>& file, const Exiv2::ExifData& exif, Exiv2::ByteOrder order,
               const std::string& xmp, const std::vector<uint8_t>& icc) {
    const WebPData bitstream{file.data(), file.size()};
    std::unique_ptr<WebPMux, void (*)(WebPMux*)> mux(WebPMuxCreate(&bitstream, 0), WebPMuxDelete);
    if (!mux) return false;
    Exiv2::Blob blob;
    if (!exif.empty()) Exiv2::ExifParser::encode(blob, order, exif);
    const struct {
        const char* Id;
        const uint8_t* Data;
        size_t Size;
    } chunks[] = {{"ICCP", icc.data(), icc.size()},
                  {"EXIF", blob.data(), blob.size()},
                  {"XMP ", reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size()}};
    for (const auto& c : chunks) {
        if (c.Size == 0) continue;
        const WebPData chunk{c.Data, c.Size};
        if (WebPMuxSetChunk(mux.get(), c.Id, &chunk, 1) != WEBP_MUX_OK) return false;
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) return false;
    file.assign(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return true;
}

// JPEG (EXIF, XMP) and TIFF (EXIF, XMP, ICC) through exiv2 on the encoded bytes.
bool EmbedWithExiv2(std::vector<uint8_t>& file, const Exiv2::ExifData& exif,
                    Exiv2::ByteOrder order, const std::string& xmp,
                    const std::vector<uint8_t>& icc, bool withIcc) {
    auto image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    if (!image.get()) return false;
    image->readMetadata();
    image->setByteOrder(order);
    image->setExifData(exif);
    if (!xmp.empty()) image->setXmpPacket(xmp);
    if (withIcc && !icc.empty()) {
        Exiv2::DataBuf profile(icc.data(), long(icc.size()));
        image->setIccProfile(profile, false);
    }
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0) return false;
    const long size = io.size();
    std::vector<uint8_t> written(size_t(std::max(0L, size)));
    io.seek(0, Exiv2::BasicIo::beg);
    const long got = io.read(written.data(), size);
    io.close();
    if (got != size) return false;
    file = std::move(written);
    return true;
}

// exiv2's movie readers (QuickTime, also every ISO media file such as a CR3 while its BMFF
// reader is off; AVI, Matroska, ASF) find no photo metadata, and a crafted file of a few hundred
// bytes keeps the QuickTime one looping and allocating for minutes. Such files are not handed
// to them.
bool IsMovieReader(int imageType) {
    // Exiv2::ImageType::riff, mkv, qtime and asf; their headers (asfvideo.hpp, …) do not build
    // on their own in exiv2 0.27, hence the numbers.
    constexpr int Riff = 20, Matroska = 21, QuickTime = 22, Asf = 24;
    return imageType == Riff || imageType == Matroska || imageType == QuickTime ||
           imageType == Asf;
}

uint32_t Big32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// A quick look for the places metadata lives, so that files without any never wake exiv2 (its
// start costs more than decoding a small picture). TIFF files are always handed over.
bool MayCarryMetadata(const uint8_t* data, size_t size) {
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
        // JPEG: APP1 (EXIF, XMP) or APP2 (ICC) before the first scan.
        for (size_t at = 2; at + 4 <= size && data[at] == 0xFF;) {
            const uint8_t marker = data[at + 1];
            if (marker == 0xE1 || marker == 0xE2) return true;
            if (marker == 0xDA || marker == 0xD9) return false;
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            at += 2 + ((size_t(data[at + 2]) << 8) | data[at + 3]);
        }
        return false;
    }
    if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) {
        // PNG: eXIf, iCCP or a text chunk (XMP, or EXIF as a raw profile) before the pixels.
        for (size_t at = 8; at + 8 <= size;) {
            const uint32_t length = Big32(data + at);
            const uint8_t* type = data + at + 4;
            for (const char* name : {"eXIf", "iCCP", "iTXt", "zTXt", "tEXt"})
                if (std::memcmp(type, name, 4) == 0) return true;
            if (std::memcmp(type, "IDAT", 4) == 0 || length > size) return false;
            at += 12 + size_t(length);
        }
        return false;
    }
    if (size >= 21 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 12, "VP8X", 4) == 0)
        return (data[20] & 0x2C) != 0;  // VP8X flags: ICC, EXIF, XMP
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0) return false;  // a plain VP8 or VP8L
    return true;
}

}  // namespace

std::shared_ptr<const BitmapMetadata> ReadFileMetadata(const uint8_t* data, size_t size,
                                                       int* orientation) {
    *orientation = 1;
    if (!MayCarryMetadata(data, size)) return nullptr;
    try {
        SetUpExiv2();
        auto image = Exiv2::ImageFactory::open(data, long(size));
        if (!image.get() || IsMovieReader(image->imageType())) return nullptr;
        image->readMetadata();
        auto m = std::make_shared<BitmapMetadata>();
        Exiv2::ExifData& exif = image->exifData();
        if (!exif.empty()) {
            auto o = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            if (o != exif.end() && o->count() > 0) {
                const long value = o->toLong();
                if (value >= 1 && value <= 8) *orientation = int(value);
            }
            for (const char* key : StorageTags) EraseKey(exif, key);
            if (!exif.empty()) {
                Exiv2::Blob blob;
                const Exiv2::ByteOrder order = image->byteOrder() == Exiv2::bigEndian
                                                   ? Exiv2::bigEndian
                                                   : Exiv2::littleEndian;
                Exiv2::ExifParser::encode(blob, order, exif);
                m->Exif.assign(blob.begin(), blob.end());
            }
        }
        m->Xmp = image->xmpPacket();
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* icc = image->iccProfile();
            m->Icc.assign(icc->pData_, icc->pData_ + icc->size_);
        }
        if (m->Empty()) return nullptr;
        return m;
    } catch (...) {
        *orientation = 1;
        return nullptr;
    }
}

bool EmbedMetadata(std::vector<uint8_t>& file, int format, const BitmapMetadata& metadata,
                   int width, int height) {
    if (metadata.Empty()) return true;
    try {
        SetUpExiv2();
        Exiv2::ByteOrder order;
        const Exiv2::ExifData exif = SavedExif(metadata, width, height, &order);
        const std::string xmp = SavedXmp(metadata, width, height);
        switch (format) {
        case FILE_PNG:
            return EmbedPng(file, exif, order, xmp, metadata.Icc);
        case FILE_JPEG:
        case FILE_LEAD1JFIF: {
            std::vector<uint8_t> copy = file;
            if (!EmbedWithExiv2(copy, exif, order, xmp, metadata.Icc, false)) return false;
            if (!metadata.Icc.empty() && !EmbedJpegIcc(copy, metadata.Icc)) return false;
            file = std::move(copy);
            return true;
        }
        case FILE_TIF:
            return EmbedWithExiv2(file, exif, order, xmp, metadata.Icc, true);
        case FILE_WEBP:
            return EmbedWebp(file, exif, order, xmp, metadata.Icc);
        default:
            return true;
        }
    } catch (...) {
        return false;
    }
}

int TurnUpright(BitmapHandle& bmp, int orientation) {
    auto then = [](int status, int (*next)(BitmapHandle*), BitmapHandle& b) {
        return status == SUCCESS ? next(&b) : status;
    };
    switch (orientation) {
    case 2: return L_ReverseBitmap(&bmp);                         // mirrored left-right
    case 3: return L_RotateBitmap(&bmp, 18000, ROTATE_RESIZE);    // upside down
    case 4: return L_FlipBitmap(&bmp);                            // mirrored top-bottom
    case 5: return then(L_RotateBitmap(&bmp, 9000, ROTATE_RESIZE), L_ReverseBitmap, bmp);
    case 6: return L_RotateBitmap(&bmp, 9000, ROTATE_RESIZE);     // top row is the right side
    case 7: return then(L_RotateBitmap(&bmp, 9000, ROTATE_RESIZE), L_FlipBitmap, bmp);
    case 8: return L_RotateBitmap(&bmp, -9000, ROTATE_RESIZE);    // top row is the left side
    default: return SUCCESS;
    }
}

}  // namespace kivo
