#pragma once

// Writing zip archives for the zip dialog, on libzip: a flat archive of listed files (bare names)
// and a folder archive (relative paths, folder entries, update mode). Entries whose suffix names
// an already packed format are stored; everything else is deflated at level 9. libzip writes the
// archive to a temporary file beside the target and renames it over the target only when it is
// complete, so a failed run leaves the earlier archive (or none) and never half an archive.

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

// The five kinds of progress the dialog shows, called on the caller's thread while the archive
// is written.
struct TZipEvents {
    std::function<void(int64_t bytes)> TotalSize;
    std::function<void(int count)> TotalFiles;
    std::function<void(const QString& name)> NewFile;
    std::function<void(int64_t bytes)> Update;  // bytes read since the last update
    std::function<void()> EndOfBatch;
};

// One entry to write: a file (Source set) or a folder entry (Name ending in "/").
struct TZipEntry {
    QString Source;
    QString Name;
};

struct TZipResult {
    bool Ok = false;
    QString Error;    // what went wrong, for the user
    int Written = 0;  // files packed in this run (folder entries not counted)
    int Skipped = 0;  // files an update left as they were
};

// The archive path for a name chosen in a save dialog: ".ZIP" appended unless the upper-cased
// extension already is ".ZIP" ("photos" → "photos.ZIP", "photos.Zip" stays).
QString ZipArchivePath(const QString& chosen);
// The archive of a folder zip: the folder without a trailing separator + ".ZIP".
QString FolderArchivePath(const QString& folder);
// True for the suffixes stored without compression (GIF, PNG, ZIP, GZ, RAR, ...), any case.
bool IsStoredSuffix(const QString& fileName);

// The entries of a file zip: bare file names in list order. An archive cannot hold one name
// twice without one file overwriting the other when it is unpacked, so a repeated name gets
// " (2)", " (3)", ... before its suffix.
std::vector<TZipEntry> FileListEntries(const QStringList& paths);
// The entries of a folder zip: every file and sub-folder below folder, recursively, names
// relative to it with "/" separators, a folder entry before its contents, in name order. Hidden
// files and folders are left out, and links to folders are not followed.
std::vector<TZipEntry> FolderEntries(const QString& folder);

struct TZipOptions {
    // Keep the archive's other entries and replace an entry only by a newer file; otherwise the
    // archive is written anew.
    bool Update = false;
};

// Writes entries into archivePath. Every source is checked to be readable before anything is
// written; the first that is not ends the run with its name in Error and the target untouched.
TZipResult WriteZipArchive(const QString& archivePath, const std::vector<TZipEntry>& entries,
                           const TZipOptions& options = {}, const TZipEvents& events = {});
