#include "ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "StatusTextKo.h"
#include "kivo/imaging/ReplaceFile.h"
#include "kivo/imaging/Status.h"
#include "uFunctions.h"

namespace {

namespace fs = std::filesystem;

const QStringList StoredSuffixes = {"GIF", "PNG", "Z",   "ZIP", "ZOO", "ARC", "LZH", "ARJ", "TAZ",
                                    "TGZ", "LHA", "RAR", "ACE", "CAB", "GZ",  "GZIP", "JAR"};

// A file read into the archive through our own source, so every read is counted for the
// progress bar and the dialog learns which file is being packed.
struct TCountingSource {
    QByteArray Path;
    bool NoLinks = false;
    QString Name;
    int64_t Size = 0;
    time_t MTime = 0;
    const TZipEvents* Events = nullptr;
    std::FILE* File = nullptr;
    int64_t ReadSoFar = 0;  // in the current opening; taken back if libzip reads the file again
    zip_error_t Error;

    TCountingSource() { zip_error_init(&Error); }
    ~TCountingSource() {
        if (File) std::fclose(File);
        zip_error_fini(&Error);
    }
};

std::FILE* OpenSource(const QByteArray& path, bool noLinks) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | (noLinks ? O_NOFOLLOW : 0));
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

zip_int64_t CountingSourceCallback(void* userdata, void* data, zip_uint64_t len,
                                   zip_source_cmd_t cmd) {
    auto* s = static_cast<TCountingSource*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->File = OpenSource(s->Path, s->NoLinks);
        if (!s->File) {
            zip_error_set(&s->Error, ZIP_ER_OPEN, errno);
            return -1;
        }
        if (s->ReadSoFar && s->Events->Update) s->Events->Update(-s->ReadSoFar);
        s->ReadSoFar = 0;
        if (s->Events->NewFile) s->Events->NewFile(s->Name);
        if (s->Events->Update) s->Events->Update(0);
        return 0;
    case ZIP_SOURCE_READ: {
        const size_t n = std::fread(data, 1, size_t(len), s->File);
        if (n == 0 && std::ferror(s->File)) {
            zip_error_set(&s->Error, ZIP_ER_READ, errno);
            return -1;
        }
        s->ReadSoFar += int64_t(n);
        if (n && s->Events->Update) s->Events->Update(int64_t(n));
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        if (s->File) std::fclose(s->File);
        s->File = nullptr;
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(s->Size);
        st->mtime = s->MTime;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&s->Error, data, len);
    case ZIP_SOURCE_FREE: delete s; return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default: zip_error_set(&s->Error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

QString ArchiveError(zip_t* z) { return QString::fromLocal8Bit(zip_strerror(z)); }

QString Shown(const QByteArray& bytes) { return QFile::decodeName(bytes); }

QByteArray Bytes(const fs::path& p) { return QByteArray::fromStdString(p.native()); }

bool IsUtf8(const QByteArray& name) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(name);  // decoding happens here
    return !decoder.hasError();
}

// The flag a name is added with: marked UTF-8 when it is, its bytes as they are otherwise.
zip_flags_t NameEncoding(const QByteArray& name) {
    return IsUtf8(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
}

bool Inside(const fs::path& root, const fs::path& p) {
    const std::string& r = root.native();
    const std::string& s = p.native();
    return s == r || (s.size() > r.size() && s.compare(0, r.size(), r) == 0 && s[r.size()] == '/');
}

// folder is a real folder (no link on its way below root); prefix its name in the archive.
void CollectFolder(const fs::path& root, const fs::path& folder, const QByteArray& prefix,
                   TFolderListing& out) {
    std::vector<fs::directory_entry> items;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        items.push_back(*it);
    // Name order, files before folders; a folder reached through a link counts as a link.
    auto isFolder = [](const fs::directory_entry& e) {
        std::error_code ec;
        return e.is_directory(ec) && !e.is_symlink(ec);
    };
    std::sort(items.begin(), items.end(), [&](const fs::directory_entry& a, const fs::directory_entry& b) {
        const bool da = isFolder(a), db = isFolder(b);
        if (da != db) return db;
        const QByteArray na = Bytes(a.path().filename()), nb = Bytes(b.path().filename());
        const int byText = Shown(na).compare(Shown(nb));
        return byText != 0 ? byText < 0 : na < nb;
    });
    for (const fs::directory_entry& item : items) {
        const QByteArray name = Bytes(item.path().filename());
        if (name.startsWith('.')) continue;
        const QByteArray relative = prefix + name;
        std::error_code ec;
        if (item.is_symlink(ec)) {
            const fs::path target = fs::canonical(item.path(), ec);
            if (ec || !Inside(root, target)) {
                out.LeftOut << Shown(relative);
                continue;
            }
            out.Entries.push_back({QByteArray(), relative, Bytes(target.lexically_relative(folder))});
        } else if (item.is_directory(ec)) {
            out.Entries.push_back({QByteArray(), relative + '/', QByteArray()});
            CollectFolder(root, item.path(), relative + '/', out);
        } else if (item.is_regular_file(ec)) {
            out.Entries.push_back({Bytes(item.path()), relative, QByteArray(), true});
        }
        // Sockets, pipes and devices are no files to pack.
    }
}

// " (2)", " (3)", ... before the suffix until the name is not in used.
QByteArray UniqueName(const QByteArray& name, const std::set<QByteArray>& used) {
    if (!used.count(name)) return name;
    const qsizetype slash = name.lastIndexOf('/');
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype cut = dot > slash ? dot : name.size();
    for (int n = 2;; ++n) {
        const QByteArray candidate = name.left(cut) + " (" + QByteArray::number(n) + ")" + name.mid(cut);
        if (!used.count(candidate)) return candidate;
    }
}

// Reads an entry through to its end, which checks its CRC; false when its data is damaged.
bool EntryIsSound(zip_t* z, zip_uint64_t index) {
    zip_file_t* f = zip_fopen_index(z, index, 0);
    if (!f) return false;
    std::vector<char> buffer(1 << 16);
    zip_int64_t n = 0;
    while ((n = zip_fread(f, buffer.data(), buffer.size())) > 0) {
    }
    zip_fclose(f);
    return n == 0;
}

}  // namespace

QString ZipArchivePath(const QString& chosen) {
    const QString suffix = QFileInfo(chosen).suffix();
    if (suffix.toUpper() == "ZIP" && chosen.endsWith("." + suffix)) return chosen;
    return chosen + ".ZIP";
}

QString FolderArchivePath(const QString& folder) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return path + ".ZIP";
}

bool IsStoredSuffix(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf('.');
    if (dot < 0) return false;
    return StoredSuffixes.contains(fileName.mid(dot + 1).toUpper());
}

QByteArray PortableEntryName(const QByteArray& name) {
    QByteArray portable = name;
    portable.replace('\\', '_');
    return portable;
}

std::vector<TZipEntry> FileListEntries(const QStringList& paths) {
    std::vector<TZipEntry> entries;
    std::set<QByteArray> used;
    for (const QString& path : paths) {
        const QByteArray source = QByteArray::fromStdString(FileSystemPath(path));
        const QByteArray name = UniqueName(source.mid(source.lastIndexOf('/') + 1), used);
        used.insert(name);
        entries.push_back({source, name, QByteArray()});
    }
    return entries;
}

TFolderListing ListFolder(const QString& folder) {
    TFolderListing listing;
    std::error_code error;
    const fs::path root = fs::canonical(fs::path(FileSystemPath(folder)), error);
    if (!error) CollectFolder(root, root, QByteArray(), listing);
    return listing;
}

std::vector<TZipEntry> FolderEntries(const QString& folder) { return ListFolder(folder).Entries; }

TZipResult WriteZipArchive(const QString& archivePath, const std::vector<TZipEntry>& entries,
                           const TZipOptions& options, const TZipEvents& events) {
    TZipResult result;
    // libzip renames its finished temporary file over the path it opened: it is given the file
    // the path's links name, so a link stays a link, and an archive that may not be replaced
    // is refused before anything is read.
    const kivo::ReplaceTarget replaced =
        kivo::ResolveReplaceTarget(FileSystemPath(archivePath));
    if (replaced.Status != SUCCESS) {
        result.Error = QString(QCoreApplication::translate("ZipArchive", "압축 화일을 쓸 수 없습니다 (%1): %2"))
                           .arg(QString::fromUtf8(StatusTextKo(replaced.Status)), archivePath);
        return result;
    }

    // Every file must be readable before the archive is touched.
    for (const TZipEntry& e : entries) {
        if (e.Source.isEmpty()) continue;
        std::FILE* probe = OpenSource(e.Source, e.NoLinks);
        if (!probe) {
            result.Error = QString(QCoreApplication::translate("ZipArchive", "화일을 읽을 수 없습니다: %1")).arg(Shown(e.Source));
            return result;
        }
        std::fclose(probe);
    }

    // The names as stored: "\" replaced, and a replaced name that meets another made unique.
    std::vector<QByteArray> names(entries.size());
    {
        std::set<QByteArray> used;
        for (const TZipEntry& e : entries)
            if (PortableEntryName(e.Name) == e.Name) used.insert(e.Name);
        for (size_t i = 0; i < entries.size(); ++i) {
            const QByteArray& name = entries[i].Name;
            names[i] = PortableEntryName(name);
            if (names[i] == name) continue;
            if (!name.endsWith('/')) names[i] = UniqueName(names[i], used);
            used.insert(names[i]);
            result.Notes << QString(QCoreApplication::translate("ZipArchive", "이름의 \\ 를 _ 로 바꾸었습니다: %1 → %2"))
                                .arg(Shown(name), Shown(names[i]));
        }
    }

    const QByteArray target = QByteArray::fromStdString(replaced.Path);
    int error = 0;
    const int flags = ZIP_CREATE | (options.Update ? 0 : ZIP_TRUNCATE);
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(target.constData(), flags, &error));
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        result.Error = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return result;
    }
    zip_t* z = archive.get();

    // An update copies the entries it keeps as they are, without looking at their data: read
    // each first, so that a damaged one is not passed on as sound.
    // The archive's entries by their names' bytes (libzip's own lookup does not find a name
    // that is not UTF-8).
    std::set<zip_int64_t> damaged;
    std::map<QByteArray, zip_int64_t> byName;
    if (options.Update) {
        const zip_int64_t count = zip_get_num_entries(z, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            if (const char* name = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW)) byName[name] = i;
            if (!EntryIsSound(z, zip_uint64_t(i))) damaged.insert(i);
        }
    }

    // What this run packs: every file, or in update mode the new and the newer ones.
    struct Planned {
        const TZipEntry* Entry;
        QByteArray Name;
        struct stat Info;
        zip_int64_t Existing;
    };
    std::vector<Planned> plan;
    int64_t totalBytes = 0;
    struct stat self {};
    const bool haveSelf = ::stat(target.constData(), &self) == 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TZipEntry& e = entries[i];
        const QByteArray& name = names[i];
        struct stat info {};
        if (!e.Source.isEmpty() && ::stat(e.Source.constData(), &info) != 0) {
            result.Error = QString(QCoreApplication::translate("ZipArchive", "화일을 읽을 수 없습니다: %1")).arg(Shown(e.Source));
            return result;
        }
        // An archive chosen inside the folder it packs must not take itself in.
        if (!e.Source.isEmpty() && haveSelf && info.st_dev == self.st_dev && info.st_ino == self.st_ino)
            continue;
        const auto found = byName.find(name);
        const zip_int64_t existing = found == byName.end() ? -1 : found->second;
        const bool wasDamaged = existing >= 0 && damaged.erase(existing) > 0;
        if (wasDamaged)
            result.Notes << QString(QCoreApplication::translate("ZipArchive", "손상된 항목을 다시 넣었습니다: %1")).arg(Shown(name));
        if (e.Source.isEmpty() && e.LinkTarget.isEmpty()) {
            if (existing < 0 && zip_dir_add(z, name.constData(), NameEncoding(name)) < 0) {
                result.Error = ArchiveError(z);
                return result;
            }
            continue;
        }
        if (existing >= 0 && options.Update && !wasDamaged && e.LinkTarget.isEmpty()) {
            zip_stat_t st;
            // Entry times have a resolution of two seconds.
            if (zip_stat_index(z, zip_uint64_t(existing), 0, &st) == 0 &&
                (st.valid & ZIP_STAT_MTIME) && int64_t(info.st_mtime) <= int64_t(st.mtime) + 1) {
                ++result.Skipped;
                continue;
            }
        }
        plan.push_back({&e, name, info, existing});
        if (e.LinkTarget.isEmpty()) totalBytes += int64_t(info.st_size);
    }
    if (!damaged.empty()) {
        QStringList broken;
        for (zip_int64_t i : damaged) broken << Shown(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW));
        result.Error = QString(QCoreApplication::translate("ZipArchive", "압축 화일 [%1] 의 항목이 손상되어 있습니다: %2\r\n"
                               "덮어 씌워 새로 압축하세요."))
                           .arg(QFileInfo(archivePath).fileName(), broken.join(", "));
        return result;  // the guard discards the changes; the archive stays as it was
    }

    if (events.TotalSize) events.TotalSize(totalBytes);
    if (events.TotalFiles) events.TotalFiles(int(plan.size()));

    for (const Planned& p : plan) {
        const bool link = !p.Entry->LinkTarget.isEmpty();
        zip_source_t* source = nullptr;
        if (link) {
            source = zip_source_buffer(z, p.Entry->LinkTarget.constData(),
                                       zip_uint64_t(p.Entry->LinkTarget.size()), 0);
        } else {
            auto* state = new TCountingSource;
            state->Path = p.Entry->Source;
            state->NoLinks = p.Entry->NoLinks;
            state->Name = Shown(p.Entry->Source.mid(p.Entry->Source.lastIndexOf('/') + 1));
            state->Size = int64_t(p.Info.st_size);
            state->MTime = p.Info.st_mtime;
            state->Events = &events;
            source = zip_source_function(z, CountingSourceCallback, state);
            if (!source) delete state;
        }
        if (!source) {
            result.Error = ArchiveError(z);
            return result;
        }
        zip_int64_t index = p.Existing;
        if (index >= 0) {
            if (zip_file_replace(z, zip_uint64_t(index), source, 0) < 0) index = -1;
        } else {
            index = zip_file_add(z, p.Name.constData(), source, NameEncoding(p.Name));
        }
        if (index < 0) {
            zip_source_free(source);
            result.Error = ArchiveError(z);
            return result;
        }
        const bool store = link || IsStoredSuffix(Shown(p.Name));
        zip_set_file_compression(z, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 store ? 0 : 9);
        // A link is its text with the link's file type in the entry's Unix mode, as unzip
        // recreates it.
        if (link)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        ++result.Written;
    }

    // The whole archive is written here, into a temporary file renamed over the target at the end.
    if (zip_close(z) != 0) {
        result.Error = ArchiveError(z);
        result.Written = 0;
        if (events.EndOfBatch) events.EndOfBatch();
        return result;  // the guard discards the archive; the temporary file is gone
    }
    archive.release();
    // The new file has libzip's permission bits: the replaced archive's are put back, and its
    // owner where allowed.
    if (replaced.Exists) {
        const int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || kivo::KeepReplacedAttributes(fd, replaced) != 0)
            result.Notes << QString(QCoreApplication::translate("ZipArchive", "압축 화일의 권한을 예전대로 되돌리지 못했습니다: %1")).arg(archivePath);
        if (fd >= 0) ::close(fd);
    }
    if (events.EndOfBatch) events.EndOfBatch();
    result.Ok = true;
    return result;
}
