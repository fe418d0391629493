#pragma once

// Writing zip archives for the zip dialog, on libzip: a flat archive of listed files (bare names)
// and a folder archive (relative paths, folder entries, update mode). Entries whose suffix names
// an already packed format are stored; everything else is deflated at level 9. libzip writes the
// archive to a temporary file beside the target and renames it over the target only when it is
// complete, so a failed run leaves the earlier archive (or none) and never half an archive. An
// archive reached through a link is written where the link points (the link stays), a read-only
// one is refused, and a replaced archive keeps its permission bits and, where allowed, its owner.

#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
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

// One entry to write: a file (Source set), a symbolic link (LinkTarget set: the link's own text,
// stored as a link the way unzip recreates one) or a folder entry (Name ending in "/"). Paths
// and names are the file system's bytes, which need not be valid UTF-8: a name that is valid
// UTF-8 is marked so in the archive, any other is stored as its bytes without the mark (as
// Info-ZIP's zip does on Linux), so that unzip gives back the same name.
struct TZipEntry {
    QByteArray Source;
    QByteArray Name;
    QByteArray LinkTarget;
    // Source is read only if it is still no link (a folder zip: a file that became a link to
    // somewhere else after the folder was listed ends the run instead of being followed).
    bool NoLinks = false;
};

struct TZipResult {
    bool Ok = false;
    QString Error;    // what went wrong, for the user
    int Written = 0;  // files and links packed in this run (folder entries not counted)
    int Skipped = 0;  // files an update left as they were
    // What the user is told beside "done": links left out, names changed, damaged entries
    // replaced. One line each.
    QStringList Notes;
};

// The archive path for a name chosen in a save dialog: ".ZIP" appended unless the upper-cased
// extension already is ".ZIP" ("photos" → "photos.ZIP", "photos.Zip" stays).
QString ZipArchivePath(const QString& chosen);
// The archive of a folder zip: the folder without a trailing separator + ".ZIP".
QString FolderArchivePath(const QString& folder);
// True for the suffixes stored without compression (GIF, PNG, ZIP, GZ, RAR, ...), any case.
bool IsStoredSuffix(const QString& fileName);

// A name's "\" becomes "_": unpackers on Windows take "\" for a folder separator.
QByteArray PortableEntryName(const QByteArray& name);

// The entries of a file zip: bare file names in list order. An archive cannot hold one name
// twice without one file overwriting the other when it is unpacked, so a repeated name gets
// " (2)", " (3)", ... before its suffix. Paths are the file system's bytes (FileSystemPath of the path shown).
std::vector<TZipEntry> FileListEntries(const QStringList& paths);

// The entries of a folder zip: every file and sub-folder below folder, recursively, names
// relative to it with "/" separators, a folder entry before its contents, in name order. Hidden
// files and folders are left out. A symbolic link whose target lies inside the folder is stored
// as a link (its text made relative to its own folder); one that leads out of the folder or to
// nothing is left out and named in leftOut, so the archive never carries a file from outside
// the folder. Names are read as the file system's bytes.
struct TFolderListing {
    std::vector<TZipEntry> Entries;
    QStringList LeftOut;  // the links left out, relative to the folder, as shown to the user
};
TFolderListing ListFolder(const QString& folder);
std::vector<TZipEntry> FolderEntries(const QString& folder);

struct TZipOptions {
    // Keep the archive's other entries and replace an entry only by a newer file; otherwise the
    // archive is written anew.
    bool Update = false;
};

// Writes entries into archivePath. Every source is checked to be readable before anything is
// written; the first that is not ends the run with its name in Error and the target untouched.
// Entries of the given names are stored under PortableEntryName (and made unique again); each
// changed name is told in Notes. An update reads every entry it keeps first: an entry whose data
// fails its check (CRC, a broken stream) is replaced when this run has a file for it (told in
// Notes) and otherwise ends the run with the entry's name in Error, the archive untouched.
TZipResult WriteZipArchive(const QString& archivePath, const std::vector<TZipEntry>& entries,
                           const TZipOptions& options = {}, const TZipEvents& events = {});
