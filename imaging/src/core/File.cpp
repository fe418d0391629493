#include "kivo/imaging/File.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "codecs/Codec.h"
#include "codecs/jpeg/Jpeg.h"
#include "codecs/pnm/Pnm.h"
#include "codecs/raw/CameraRaw.h"
#include "core/Metadata.h"
#include "core/ParallelRows.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/ColourProfile.h"
#include "kivo/imaging/ReplaceFile.h"

namespace {

// Read-only view of a whole file, mapped when possible.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (Fd < 0) return;
        struct stat st{};
        if (::fstat(Fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            Status = ERROR_FILE_OPEN;
            return;
        }
        Size = size_t(st.st_size);
        if (Size == 0) {
            Status = ERROR_FILE_FORMAT;
            return;
        }
        // Big files are read whole: filling the page table in one go spares a fault per few
        // pages.
        const int populate = Size >= (size_t(1) << 20) ? MAP_POPULATE : 0;
        void* p = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE | populate, Fd, 0);
        if (p == MAP_FAILED) {
            Status = ERROR_FILE_READ;
            return;
        }
        Map = static_cast<const uint8_t*>(p);
        ::madvise(p, Size, MADV_SEQUENTIAL);
        Status = SUCCESS;
    }
    ~MappedFile() {
        if (Map) ::munmap(const_cast<uint8_t*>(Map), Size);
        if (Fd >= 0) ::close(Fd);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    int Status = ERROR_FILE_OPEN;
    const uint8_t* Map = nullptr;
    size_t Size = 0;

private:
    int Fd = -1;
};

// Formats whose EXIF, XMP and ICC blocks exiv2 reads from the file. HEIF readers attach their
// own (the container's blocks are not exiv2's to read here).
bool CarriesMetadata(int format) {
    return format == FILE_JPEG || format == FILE_PNG || format == FILE_TIF || format == FILE_WEBP;
}

// Attaches the file's metadata and turns the picture upright by its EXIF orientation. TIFF and
// HEIF readers have already turned it by their own orientation.
int TakeMetadata(int format, const uint8_t* data, size_t size, BitmapHandle& out) {
    if (!CarriesMetadata(format)) return SUCCESS;
    int orientation = 1;
    out.Metadata = kivo::ReadFileMetadata(data, size, &orientation);
    if (format == FILE_TIF) return SUCCESS;
    return kivo::TurnUpright(out, orientation);
}

int LoadFromMemory(const uint8_t* data, size_t size, BitmapHandle* h, int bitsPerPixel,
                   FileInfo* info) {
    if (!h || (!data && size)) return ERROR_INV_PARAMETER;
    if (bitsPerPixel != 0 && bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 &&
        bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return ERROR_INV_BITSPERPIXEL;
    const kivo::CodecEntry* codec = kivo::CodecForData(data, size);
    if (!codec || !codec->Read) return ERROR_FILE_FORMAT;
    try {
        kivo::ByteReader reader(data, size);
        kivo::Progress progress(100);
        BitmapHandle out;
        int status = codec->Read(reader, out, progress);
        if (status != SUCCESS) return status;
        if (!out.Allocated()) return ERROR_INTERNAL;
        status = TakeMetadata(codec->LoadFormat, data, size, out);
        if (status != SUCCESS) return status;
        if (info) *info = FileInfo{codec->LoadFormat, out.Width, out.Height, out.BitsPerPixel};
        if (bitsPerPixel != 0 && bitsPerPixel != out.BitsPerPixel) {
            status = L_ColorResBitmap(&out, &out, bitsPerPixel, CRF_BYTEORDERBGR);
            if (status != SUCCESS) return status;
        }
        *h = std::move(out);
        return SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL;
    }
}

// A camera RAW file reduced: its embedded preview or a half-size decode when either is big
// enough (CameraRaw.h).
int LoadCameraRawScaled(const uint8_t* data, size_t size, BitmapHandle* h,
                        const ScaledLoadSize& needed, int flags, FileInfo* info) {
    try {
        kivo::Progress progress(100);
        BitmapHandle out;
        int width = 0, height = 0;
        const int status =
            kivo::ReadCameraRawScaled(data, size, out, progress, needed,
                                      (flags & LOAD_SCALED_EXIF_THUMBNAIL) != 0, &width, &height);
        if (status != SUCCESS) return status;
        if (info) *info = FileInfo{FILE_RAW, width, height, out.BitsPerPixel};
        *h = std::move(out);
        return SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL;
    }
}

bool IsGreyRamp(const ColorPalette& pal) {
    if (pal.size() < 2) return false;
    for (size_t i = 0; i < pal.size(); ++i) {
        const RgbQuad& q = pal[i];
        if (q.Red != q.Green || q.Green != q.Blue) return false;
        if (q.Red != uint8_t(i * 255 / (pal.size() - 1))) return false;
    }
    return true;
}

}  // namespace

int L_LoadBitmap(const std::string& path, BitmapHandle* h, int bitsPerPixel, int /*colorOrder*/,
                 const void* /*loadOptions*/, FileInfo* info) {
    if (!h || path.empty()) return ERROR_INV_PARAMETER;
    MappedFile file(path);
    if (file.Status != SUCCESS) return file.Status;
    return LoadFromMemory(file.Map, file.Size, h, bitsPerPixel, info);
}

int L_LoadBitmapScaled(const std::string& path, BitmapHandle* h, int minWidth, int minHeight,
                       int flags, FileInfo* info) {
    if (minWidth < 0 || minHeight < 0) return ERROR_INV_PARAMETER;
    return L_LoadBitmapScaled(
        path, h,
        [minWidth, minHeight](int, int, int* w, int* hgt) {
            *w = minWidth;
            *hgt = minHeight;
        },
        flags, info);
}

int L_LoadBitmapScaled(const std::string& path, BitmapHandle* h, const ScaledLoadSize& needed,
                       int flags, FileInfo* info) {
    if (!h || path.empty()) return ERROR_INV_PARAMETER;
    MappedFile file(path);
    if (file.Status != SUCCESS) return file.Status;
    const kivo::CodecEntry* codec = kivo::CodecForData(file.Map, file.Size);
    if (codec && codec->LoadFormat == FILE_RAW)
        return LoadCameraRawScaled(file.Map, file.Size, h, needed, flags, info);
    if (!codec || codec->LoadFormat != FILE_JPEG)
        return LoadFromMemory(file.Map, file.Size, h, 0, info);
    try {
        kivo::Progress progress(100);
        BitmapHandle out;
        int width = 0, height = 0;
        if (!kivo::JpegSize(file.Map, file.Size, &width, &height)) width = height = 0;
        // A photo stored sideways (EXIF orientation 5..8) is asked about, and comes, upright;
        // the sizes the decoder works with are the stored ones.
        int orientation = 1;
        const auto metadata = kivo::ReadFileMetadata(file.Map, file.Size, &orientation);
        const bool sideways = orientation >= 5;
        auto upright = [&](BitmapHandle& b) {
            b.Metadata = metadata;
            return kivo::TurnUpright(b, orientation);
        };
        int minWidth = 0, minHeight = 0;
        if (width > 0) {
            if (sideways)
                needed(height, width, &minHeight, &minWidth);
            else
                needed(width, height, &minWidth, &minHeight);
        }
        const uint8_t* thumb = nullptr;
        size_t thumbSize = 0;
        if ((flags & LOAD_SCALED_EXIF_THUMBNAIL) &&
            kivo::FindExifThumbnail(file.Map, file.Size, &thumb, &thumbSize)) {
            // A thumbnail of another shape than the photo's (black bars, a crop) is not used.
            BitmapHandle small;
            int tw = 0, th = 0;
            if (width > 0 &&
                kivo::ReadJpegScaled(thumb, thumbSize, small, progress, nullptr, nullptr, &tw,
                                     &th) == SUCCESS &&
                tw >= minWidth && th >= minHeight &&
                std::abs(int64_t(tw) * height - int64_t(th) * width) * 100 <=
                    3 * int64_t(th) * width) {
                // The thumbnail is stored as the photo is: the same turn makes it upright.
                const int status = upright(small);
                if (status != SUCCESS) return status;
                if (sideways) std::swap(width, height);
                if (info) *info = FileInfo{FILE_JPEG, width, height, small.BitsPerPixel};
                *h = std::move(small);
                return SUCCESS;
            }
        }
        struct Least {
            int Width, Height;
        } least{minWidth, minHeight};
        auto fixed = [](void* context, int, int, int* w, int* hgt) {
            *w = static_cast<Least*>(context)->Width;
            *hgt = static_cast<Least*>(context)->Height;
        };
        int status = kivo::ReadJpegScaled(file.Map, file.Size, out, progress, fixed, &least,
                                          &width, &height);
        if (status != SUCCESS) return status;
        status = upright(out);
        if (status != SUCCESS) return status;
        if (sideways) std::swap(width, height);
        if (info) *info = FileInfo{FILE_JPEG, width, height, out.BitsPerPixel};
        *h = std::move(out);
        return SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL;
    }
}

int L_LoadBitmapMemory(const uint8_t* data, size_t size, BitmapHandle* h, int bitsPerPixel,
                       int /*colorOrder*/, const void* /*loadOptions*/, FileInfo* info) {
    if (size == 0) return ERROR_FILE_FORMAT;
    return LoadFromMemory(data, size, h, bitsPerPixel, info);
}

namespace {

// Encodes the bitmap into `writer`. When `file` is given and nothing has to be patched into the
// finished file (no metadata to embed), the writer streams into it as the codec allows.
int EncodeBitmap(kivo::ByteWriter& writer, kivo::ReplacingFile* file, const BitmapHandle* h,
                 int format, int bitsPerPixel, int quality, int flags,
                 const std::atomic<bool>* cancel) {
    if (!h) return ERROR_INV_PARAMETER;
    if (!h->Allocated()) return ERROR_NO_BITMAP;
    const kivo::CodecEntry* codec = kivo::CodecForSaveFormat(format);
    if (!codec || !codec->Write) return ERROR_INV_FORMAT;
    const int bpp = bitsPerPixel == 0 ? h->BitsPerPixel : bitsPerPixel;
    if (std::find(codec->SaveDepths.begin(), codec->SaveDepths.end(), bpp) ==
        codec->SaveDepths.end())
        return ERROR_INV_BITSPERPIXEL;
    try {
        const bool embeds = h->Metadata && !(flags & SAVE_NO_METADATA) && !h->Metadata->Empty();
        const bool holdsMetadata = CarriesMetadata(format) || format == FILE_LEAD1JFIF;
        // Where the profile will not be in the file, readers take the values as sRGB: they are
        // converted to it, unless the caller reads the file back as the same picture.
        const kivo::IccProfile* icc = h->Metadata ? &h->Metadata->Icc : nullptr;
        const bool toSrgb = !(flags & SAVE_AS_STORED) && icc && !icc->empty() &&
                            kivo::NeedsTransform(icc, nullptr);
        // The picture as the codec takes it: in sRGB when asked, at the saved depth, top-down.
        const BitmapHandle* source = h;
        BitmapHandle converted;
        auto prepare = [&](bool inSrgb) {
            source = h;
            if (inSrgb) {
                const int status = kivo::ConvertToSrgb(*h, converted);
                if (status != SUCCESS) return status;
                source = &converted;
            }
            if (bpp != source->BitsPerPixel) {
                // Lowering the depth for a save uses the best palette we can make.
                // A 1-bit file is expected to be black and white, not two picked colours.
                const int crf = bpp == 1   ? CRF_FIXEDPALETTE | CRF_FLOYDSTEINDITHERING
                                : bpp <= 8 ? CRF_OPTIMIZEDPALETTE | CRF_FLOYDSTEINDITHERING
                                           : CRF_BYTEORDERBGR;
                const int status = L_ColorResBitmap(source, &converted, bpp, crf);
                if (status != SUCCESS) return status;
                source = &converted;
            }
            if (source->ViewPerspective != TOP_LEFT) {
                const int status = L_ChangeBitmapViewPerspective(&converted, source, TOP_LEFT);
                if (status != SUCCESS) return status;
                source = &converted;
            }
            return int(SUCCESS);
        };
        if (const int status = prepare(toSrgb && !(embeds && holdsMetadata)); status != SUCCESS)
            return status;
        if (file && !(embeds && holdsMetadata))
            writer.SetSink([file](const uint8_t* data, size_t size) {
                return file->Write(data, size);
            });
        kivo::SaveRequest request{format, bpp, std::clamp(quality, 2, 255), flags};
        kivo::Progress progress(100, cancel);
        int status = codec->Write(*source, request, writer, progress);
        if (status != SUCCESS) return status;
        // Metadata that cannot be written is left out rather than losing the picture; when the
        // profile was among it, the picture is written again in sRGB.
        if (embeds && holdsMetadata &&
            !kivo::EmbedMetadata(writer.Buffer(), format, *h->Metadata, h->Width, h->Height) &&
            toSrgb) {
            status = prepare(true);
            if (status != SUCCESS) return status;
            writer.Buffer().clear();
            writer.Seek(0);
            kivo::Progress again(100, cancel);
            status = codec->Write(*source, request, writer, again);
            if (status != SUCCESS) return status;
        }
        return SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL;
    }
}

}  // namespace

int L_SaveBitmapMemory(std::vector<uint8_t>* out, const BitmapHandle* h, int format,
                       int bitsPerPixel, int quality, int flags, const std::atomic<bool>* cancel) {
    if (!out || !h) return ERROR_INV_PARAMETER;
    kivo::ByteWriter writer;
    const int status =
        EncodeBitmap(writer, nullptr, h, format, bitsPerPixel, quality, flags, cancel);
    if (status == SUCCESS) *out = std::move(writer.Buffer());
    return status;
}

int L_SaveBitmap(const std::string& path, const BitmapHandle* h, int format, int bitsPerPixel,
                 int quality, int flags) {
    if (!h || path.empty()) return ERROR_INV_PARAMETER;
    try {
        // The target is checked before the picture is encoded: a read-only file or a missing
        // folder is known at once.
        const unsigned replace = flags & SAVE_OWNER_ONLY ? unsigned(kivo::REPLACE_OWNER_ONLY) : 0u;
        kivo::ReplacingFile file(path, replace);
        if (const int opened = file.Open(); opened != SUCCESS) return opened;
        kivo::ByteWriter writer;
        const int status =
            EncodeBitmap(writer, &file, h, format, bitsPerPixel, quality, flags, nullptr);
        if (file.Status() != SUCCESS) return file.Status();
        if (status != SUCCESS) return status;
        const std::vector<uint8_t>& rest = writer.Buffer();
        if (writer.Failed() || !file.Write(rest.data(), rest.size()))
            return file.Status() != SUCCESS ? file.Status() : ERROR_FILE_WRITE;
        return file.Commit();
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    }
}

namespace {

// Rows of a netpbm file read a few at a time into a small buffer that stays in the cache, as
// the JPEG encoder asks for them.
struct PnmRowStream {
    int Fd;
    kivo::PnmRows Layout;
    std::vector<uint8_t> Buffer;

    static const uint8_t* Next(void* context, int first, int n, size_t* stride) {
        auto* self = static_cast<PnmRowStream*>(context);
        const size_t bytes = self->Layout.Stride * size_t(n);
        if (self->Buffer.size() < bytes) self->Buffer.resize(bytes);
        off_t at = off_t(self->Layout.Offset + self->Layout.Stride * size_t(first));
        for (size_t done = 0; done < bytes;) {
            const ssize_t got = ::pread(self->Fd, self->Buffer.data() + done, bytes - done, at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return nullptr;
            done += size_t(got);
            at += got;
        }
        *stride = self->Layout.Stride;
        return self->Buffer.data();
    }
};

// A binary netpbm picture at its own depth written as JPEG, streamed: 1 done, 0 when the input
// is not such a picture (the caller then converts the usual way), else the failure.
int StreamPnmToJpeg(const std::string& in, const std::string& out, int format,
                    const std::function<int(int)>& depthFor, int quality, FileInfo* info) {
    if (format != FILE_JPEG && format != FILE_LEAD1JFIF) return 0;
    const int fd = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    uint8_t head[4096];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    PnmRowStream stream{fd, {}, {}};
    if (got <= 0 || !kivo::PnmRowLayout(head, size_t(got), uint64_t(st.st_size), &stream.Layout))
        return 0;
    const kivo::PnmRows& rows = stream.Layout;
    const int bpp = rows.Channels == 3 ? 24 : 8;
    const int wanted = depthFor(bpp);
    if (wanted != bpp && wanted != 0) return 0;
    if (info) *info = FileInfo{FILE_PNM, rows.Width, rows.Height, bpp};
    kivo::SaveRequest request{format, bpp, std::clamp(quality, 2, 255), 0};
    kivo::ByteWriter writer;
    kivo::Progress progress(100);
    const int status = kivo::WriteJpegRows(PnmRowStream::Next, &stream, rows.Width, rows.Height,
                                           rows.Channels, request, writer, progress);
    if (status != SUCCESS) return status;
    return kivo::ReplaceFileContents(out, writer.Buffer());
}

}  // namespace

int L_ConvertFile(const std::string& in, const std::string& out, int format,
                  const std::function<int(int)>& depthFor, int quality, FileInfo* info,
                  int flags) {
    if (in.empty() || out.empty() || !depthFor) return ERROR_INV_PARAMETER;
    try {
        if (const int streamed = StreamPnmToJpeg(in, out, format, depthFor, quality, info))
            return streamed;
        MappedFile file(in);
        if (file.Status != SUCCESS) return file.Status;
        BitmapHandle bitmap;
        FileInfo loaded;
        const int status = LoadFromMemory(file.Map, file.Size, &bitmap, 0, &loaded);
        if (status != SUCCESS) return status;
        if (info) *info = loaded;
        return L_SaveBitmap(out, &bitmap, format, depthFor(bitmap.BitsPerPixel), quality, flags);
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    }
}

int L_QualityFactorToJpegQuality(int qualityFactor) {
    const int factor = std::clamp(qualityFactor, 2, 255);
    return 100 - int(std::lround((factor - 2) * 99.0 / 253.0));
}

std::vector<int> L_FormatSaveDepths(int format) {
    const kivo::CodecEntry* codec = kivo::CodecForSaveFormat(format);
    return codec ? codec->SaveDepths : std::vector<int>{};
}

const char* L_FormatName(int format) {
    for (const kivo::CodecEntry& c : kivo::Codecs()) {
        if (c.LoadFormat == format) return c.Name;
        for (int f : c.SaveFormats)
            if (f == format) return c.Name;
    }
    return "";
}

namespace kivo {

bool IsGreyRampPalette(const ColorPalette& pal) { return IsGreyRamp(pal); }

int AllocateChecked(BitmapHandle& out, int64_t width, int64_t height, int bitsPerPixel,
                    size_t spareBytes) {
    if (width <= 0 || height <= 0) return ERROR_FILE_CORRUPT;
    if (width > (int64_t(1) << 24) || height > (int64_t(1) << 24) ||
        uint64_t(width) * uint64_t(height) > L_GetMaxPixels())
        return ERROR_IMAGE_TOO_LARGE;
    return out.Allocate(int(width), int(height), bitsPerPixel, spareBytes);
}

int ConvertRowsInBands(int height, Progress& progress, const std::function<void(int y)>& row) {
    constexpr int Band = 256;
    for (int y0 = 0; y0 < height; y0 += Band) {
        const int y1 = std::min(height, y0 + Band);
        ParallelRows(y1 - y0, [&](int first, int end) {
            for (int y = y0 + first; y < y0 + end; ++y) row(y);
        });
        if (!progress.Report(int64_t(y1) * 100 / height)) return ERROR_USER_ABORT;
    }
    return SUCCESS;
}

}  // namespace kivo
