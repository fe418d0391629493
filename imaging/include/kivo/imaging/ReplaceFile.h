#pragma once

// Writing a file so that it is either the old file or the complete new one, never something in
// between: every writer of the program that replaces a file goes through here.
//
// - The bytes go to an unnamed file in the target's folder (O_TMPFILE), given a name only when
//   complete, so a killed writer leaves nothing behind. Where the file system has no unnamed
//   files, a hidden ".kivo-save-XXXXXX" beside the target is used instead.
// - A symbolic link is written through: the file it points to is replaced, the link stays.
// - A file the user may not write, or one whose permission bits say it is read-only, is refused
//   (ERROR_FILE_READONLY) and stays as it is, even for root.
// - The new file keeps the permission bits, and where allowed the owner and group, of the file
//   it replaces; a new file gets the usual 0666 less the umask.
// - Failures name the system's reason (Status.h: ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ...).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kivo {

enum ReplaceFlags : unsigned {
    REPLACE_OWNER_ONLY = 1,     // the file is 0600 whatever it replaces (pictures handed on)
    REPLACE_KEEP_EXISTING = 2,  // an existing file is never replaced (ERROR_FILE_EXISTS)
};

class ReplacingFile {
public:
    explicit ReplacingFile(std::string path, unsigned flags = 0);
    // A file that was not committed is dropped; the target stays as it was.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Checks the target and makes the file to write; done by the first Write when not called.
    int Open();
    // False when the bytes could not be written; Status() and Error() then say why.
    bool Write(const void* data, size_t size);
    // Puts the complete file in place of the target: SUCCESS or the reason it failed.
    int Commit();

    int Status() const { return State; }  // SUCCESS until something failed
    int Error() const { return Errno; }   // the errno of the failure, 0 when none

private:
    bool Fail(int error, int status = 0);
    bool LinkInto(const std::string& name);
    void Drop();

    std::string Path;    // as the caller named it
    std::string Target;  // the file finally written: Path with its links followed
    unsigned Flags;
    int Fd = -1;
    bool Unnamed = false;  // Fd is an O_TMPFILE file with no name yet
    bool Existed = false;  // the target existed when the file was opened
    std::string Temp;      // the hidden name, when there is one
    int State = 1;         // SUCCESS
    int Errno = 0;
};

// The whole file at once.
int ReplaceFileContents(const std::string& path, const void* data, size_t size, unsigned flags = 0);
inline int ReplaceFileContents(const std::string& path, const std::vector<uint8_t>& bytes,
                               unsigned flags = 0) {
    return ReplaceFileContents(path, bytes.data(), bytes.size(), flags);
}

// What a replacing write of a path would write: the file its links name, and whether that file
// may be replaced. For writers that cannot write through ReplacingFile (a library that makes
// its own temporary file): resolve first, write to Path, then KeepReplacedAttributes.
struct ReplaceTarget {
    int Status = 1;      // SUCCESS, or the reason the file may not be replaced (as Open gives)
    int Error = 0;       // the errno of the failure, 0 when none
    std::string Path;    // the path with its links followed
    bool Exists = false;
    unsigned Mode = 0;   // the existing file's permission bits (07777)
    unsigned Owner = 0, Group = 0;
};
ReplaceTarget ResolveReplaceTarget(const std::string& path, unsigned flags = 0);

// Gives the file open as fd the owner (where allowed) and permission bits of the file it
// replaced: 0 or the errno.
int KeepReplacedAttributes(int fd, const ReplaceTarget& replaced);

// The calls that put a finished file in place where it must not replace one. NFS, sshfs,
// ntfs-3g and gvfs refuse renameat2's RENAME_NOREPLACE (EINVAL), FAT and gvfs refuse hard links
// (EPERM), and most of them have no unnamed files; the writes then fall back as MoveNoReplace
// says. Tests replace them to stand for such file systems. The calls return 0, or -1 with errno.
struct NoReplaceCalls {
    int (*RenameNoReplace)(const char* from, const char* to);
    int (*Link)(const char* from, const char* to);
    bool UnnamedFiles;  // O_TMPFILE is tried
};
NoReplaceCalls& NoReplaceFileCalls();

// Moves a file to a name that must not exist: 0, EEXIST when it does, or the errno. Without
// RENAME_NOREPLACE a hard link is made and the old name removed; without hard links either, the
// name is taken by an exclusive create and the file renamed over the empty file made.
int MoveNoReplace(const std::string& from, const std::string& to);

// The status code naming the reason behind an errno value of a file operation.
int StatusFromErrno(int error);

}  // namespace kivo
