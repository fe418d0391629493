#include "ZipArchive.h"

#include <zip.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QStringList StoredSuffixes = {"GIF", "PNG", "Z",   "ZIP", "ZOO", "ARC", "LZH", "ARJ", "TAZ",
                                    "TGZ", "LHA", "RAR", "ACE", "CAB", "GZ",  "GZIP", "JAR"};

// A file read into the archive through our own source, so every read is counted for the
// progress bar and the dialog learns which file is being packed.
struct TCountingSource {
    QString Path;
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

zip_int64_t CountingSourceCallback(void* userdata, void* data, zip_uint64_t len,
                                   zip_source_cmd_t cmd) {
    auto* s = static_cast<TCountingSource*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->File = std::fopen(QFile::encodeName(s->Path).constData(), "rb");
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

void CollectFolder(const QDir& root, const QString& folder, std::vector<TZipEntry>& out) {
    const QFileInfoList items = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
    for (const QFileInfo& info : items) {
        const QString relative = root.relativeFilePath(info.absoluteFilePath());
        if (info.isDir()) {
            if (info.isSymLink()) continue;
            out.push_back({QString(), relative + '/'});
            CollectFolder(root, info.absoluteFilePath(), out);
        } else {
            out.push_back({info.absoluteFilePath(), relative});
        }
    }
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

std::vector<TZipEntry> FileListEntries(const QStringList& paths) {
    std::vector<TZipEntry> entries;
    std::set<QString> used;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        QString name = info.fileName();
        if (used.count(name)) {
            const QString base = info.completeBaseName();
            const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
            for (int n = 2;; ++n) {
                name = QString("%1 (%2)%3").arg(base).arg(n).arg(suffix);
                if (!used.count(name)) break;
            }
        }
        used.insert(name);
        entries.push_back({path, name});
    }
    return entries;
}

std::vector<TZipEntry> FolderEntries(const QString& folder) {
    std::vector<TZipEntry> entries;
    const QDir root(folder);
    CollectFolder(root, root.absolutePath(), entries);
    return entries;
}

TZipResult WriteZipArchive(const QString& archivePath, const std::vector<TZipEntry>& entries,
                           const TZipOptions& options, const TZipEvents& events) {
    TZipResult result;
    // Every file must be readable before the archive is touched.
    for (const TZipEntry& e : entries) {
        if (e.Source.isEmpty()) continue;
        QFile probe(e.Source);
        if (!probe.open(QIODevice::ReadOnly)) {
            result.Error = QString("화일을 읽을 수 없습니다: %1").arg(e.Source);
            return result;
        }
    }

    int error = 0;
    const int flags = ZIP_CREATE | (options.Update ? 0 : ZIP_TRUNCATE);
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), flags, &error));
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        result.Error = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return result;
    }
    zip_t* z = archive.get();

    // What this run packs: every file, or in update mode the new and the newer ones.
    struct Planned {
        const TZipEntry* Entry;
        QFileInfo Info;
        zip_int64_t Existing;
    };
    std::vector<Planned> plan;
    int64_t totalBytes = 0;
    const QString self = QFileInfo(archivePath).absoluteFilePath();
    for (const TZipEntry& e : entries) {
        // An archive chosen inside the folder it packs must not take itself in.
        if (!e.Source.isEmpty() && QFileInfo(e.Source).absoluteFilePath() == self) continue;
        const zip_int64_t existing = zip_name_locate(z, e.Name.toUtf8().constData(), 0);
        if (e.Source.isEmpty()) {
            if (existing < 0 && zip_dir_add(z, e.Name.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0) {
                result.Error = ArchiveError(z);
                return result;
            }
            continue;
        }
        QFileInfo info(e.Source);
        if (existing >= 0 && options.Update) {
            zip_stat_t st;
            // Entry times have a resolution of two seconds.
            if (zip_stat_index(z, zip_uint64_t(existing), 0, &st) == 0 &&
                (st.valid & ZIP_STAT_MTIME) &&
                info.lastModified().toSecsSinceEpoch() <= int64_t(st.mtime) + 1) {
                ++result.Skipped;
                continue;
            }
        }
        plan.push_back({&e, info, existing});
        totalBytes += info.size();
    }

    if (events.TotalSize) events.TotalSize(totalBytes);
    if (events.TotalFiles) events.TotalFiles(int(plan.size()));

    for (const Planned& p : plan) {
        auto* state = new TCountingSource;
        state->Path = p.Entry->Source;
        state->Name = p.Info.fileName();
        state->Size = p.Info.size();
        state->MTime = time_t(p.Info.lastModified().toSecsSinceEpoch());
        state->Events = &events;
        zip_source_t* source = zip_source_function(z, CountingSourceCallback, state);
        if (!source) {
            delete state;
            result.Error = ArchiveError(z);
            return result;
        }
        const QByteArray name = p.Entry->Name.toUtf8();
        zip_int64_t index = p.Existing;
        if (index >= 0) {
            if (zip_file_replace(z, zip_uint64_t(index), source, 0) < 0) index = -1;
        } else {
            index = zip_file_add(z, name.constData(), source, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0) {
            zip_source_free(source);
            result.Error = ArchiveError(z);
            return result;
        }
        const bool store = IsStoredSuffix(p.Entry->Name);
        zip_set_file_compression(z, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 store ? 0 : 9);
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
    if (events.EndOfBatch) events.EndOfBatch();
    result.Ok = true;
    return result;
}
