#include "kivo/imaging/ReplaceFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kivo/imaging/Status.h"

namespace kivo {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path finally names: its symbolic links followed one by one, so a link to a file
// that does not exist yet names the file to create. Links in the folders above stay, as renames
// within the folder need nothing else.
int FollowLinks(const std::string& path, std::string* target) {
    std::string at = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hops == 40) return ELOOP;
        char buffer[4096];
        const ssize_t n = ::readlink(at.c_str(), buffer, sizeof buffer);
        if (n < 0) return errno;
        if (size_t(n) == sizeof buffer) return ENAMETOOLONG;
        const std::string link(buffer, size_t(n));
        at = link.front() == '/' ? link : FolderOf(at) + "/" + link;
    }
    *target = at;
    return 0;
}

// A name for a hidden file beside the target; six random letters, as mkstemp makes.
std::string HiddenName(const std::string& folder) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        static unsigned counter = 0;
        const unsigned seed = unsigned(::getpid()) * 2654435761u + counter++;
        for (size_t i = 0; i < sizeof random; ++i) random[i] = uint8_t(seed >> (i * 5));
    }
    std::string name = folder + "/.kivo-save-";
    for (unsigned char c : random) name += letters[c % (sizeof letters - 1)];
    return name;
}

std::string ProcFdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An unnamed file is named through its /proc/self/fd link. The folder alone says too little
// (an empty one may stand over it), so a descriptor of our own must show there.
bool ProcFdAvailable() {
    static const bool available = [] {
        const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool shown = ::access(ProcFdPath(fd).c_str(), F_OK) == 0;
        ::close(fd);
        return shown;
    }();
    return available;
}

int RenameNoReplaceCall(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// The errors of a file system that lacks a call, as opposed to a refusal of this one move.
bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool LinkUnsupported(int error) {
    return Unsupported(error) || error == EPERM || error == EMLINK || error == EXDEV;
}

}  // namespace

NoReplaceCalls& NoReplaceFileCalls() {
    static NoReplaceCalls calls{RenameNoReplaceCall, ::link, true};
    return calls;
}

int MoveNoReplace(const std::string& from, const std::string& to) {
    const NoReplaceCalls& calls = NoReplaceFileCalls();
    if (calls.RenameNoReplace(from.c_str(), to.c_str()) == 0) return 0;
    if (!Unsupported(errno)) return errno;
    // A hard link fails when the name is taken.
    if (calls.Link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (!LinkUnsupported(errno)) return errno;
    // Neither: an exclusive create takes the name only if nothing had it, and the rename then
    // replaces nothing but that empty file.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    const int error = errno;
    ::unlink(to.c_str());
    return error;
}

int StatusFromErrno(int error) {
    switch (error) {
        case 0: return SUCCESS;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case EACCES:
        case EPERM: return ERROR_ACCESS_DENIED;
        case EROFS: return ERROR_READONLY_DISK;
        case ENOENT:
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EEXIST: return ERROR_FILE_EXISTS;
        case ENOMEM: return ERROR_NO_MEMORY;
        default: return ERROR_FILE_WRITE;
    }
}

ReplacingFile::ReplacingFile(std::string path, unsigned flags)
    : Path(std::move(path)), Flags(flags) {}

ReplacingFile::~ReplacingFile() { Drop(); }

void ReplacingFile::Drop() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
    if (!Temp.empty()) ::unlink(Temp.c_str());
    Temp.clear();
}

bool ReplacingFile::Fail(int error, int status) {
    if (State == SUCCESS) {
        Errno = error;
        State = status ? status : StatusFromErrno(error);
    }
    Drop();
    return false;
}

ReplaceTarget ResolveReplaceTarget(const std::string& path, unsigned flags) {
    ReplaceTarget t;
    const auto fail = [&t](int error, int status = 0) {
        t.Error = error;
        t.Status = status ? status : StatusFromErrno(error);
        return t;
    };
    if (path.empty()) return fail(ENOENT);
    if (const int error = FollowLinks(path, &t.Path)) return fail(error);
    struct stat old {};
    t.Exists = ::stat(t.Path.c_str(), &old) == 0;
    if (!t.Exists) return t;
    t.Mode = old.st_mode & 07777;
    t.Owner = old.st_uid;
    t.Group = old.st_gid;
    if (S_ISDIR(old.st_mode)) return fail(EISDIR);
    if (!S_ISREG(old.st_mode)) return fail(EINVAL);
    if (flags & REPLACE_KEEP_EXISTING) return fail(EEXIST);
    // Replacing needs only the folder's permission: the file's own is asked here. A file with
    // no write bit is read-only for root too, as editors treat it.
    if ((old.st_mode & 0222) == 0) return fail(EACCES, ERROR_FILE_READONLY);
    if (::faccessat(AT_FDCWD, t.Path.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(errno, errno == EACCES ? ERROR_FILE_READONLY : 0);
    return t;
}

int KeepReplacedAttributes(int fd, const ReplaceTarget& replaced) {
    if (!replaced.Exists) return 0;
    // The owner where allowed (only root may give a file away); the bits after it, as a change
    // of owner clears the set-id bits.
    if (::fchown(fd, replaced.Owner, replaced.Group) != 0 && errno != EPERM) return errno;
    if (::fchmod(fd, replaced.Mode) != 0) return errno;
    return 0;
}

int ReplacingFile::Open() {
    if (Fd >= 0 || State != SUCCESS) return State;
    const ReplaceTarget target = ResolveReplaceTarget(Path, Flags);
    if (target.Status != SUCCESS) return Fail(target.Error, target.Status), State;
    Target = target.Path;
    Existed = target.Exists;

    const std::string folder = FolderOf(Target);
    // The kernel applies the umask to a new file's 0666; the others are set below.
    const mode_t createMode = (Flags & REPLACE_OWNER_ONLY) || Existed ? 0600 : 0666;
    if (NoReplaceFileCalls().UnnamedFiles && ProcFdAvailable()) {
        Fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
        if (Fd >= 0)
            Unnamed = true;
        else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Fail(errno), State;
    }
    for (int attempt = 0; Fd < 0; ++attempt) {
        Temp = HiddenName(folder);
        Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (Fd >= 0) break;
        const int error = errno;
        Temp.clear();
        if (error != EEXIST || attempt == 100) return Fail(error), State;
    }

    if (Flags & REPLACE_OWNER_ONLY) {
        ::fchmod(Fd, 0600);
    } else if (const int error = KeepReplacedAttributes(Fd, target)) {
        return Fail(error), State;
    }
    return SUCCESS;
}

bool ReplacingFile::Write(const void* data, size_t size) {
    if (Fd < 0 && Open() != SUCCESS) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(Fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(n < 0 ? errno : EIO);
        done += size_t(n);
    }
    return true;
}

// Gives the unnamed file `name`; false with errno set when it cannot.
bool ReplacingFile::LinkInto(const std::string& name) {
    return ::linkat(AT_FDCWD, ProcFdPath(Fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
           0;
}

int ReplacingFile::Commit() {
    if (Fd < 0 && Open() != SUCCESS) return State;
    const bool keep = Flags & REPLACE_KEEP_EXISTING;
    if (Unnamed) {
        // A target that did not exist is made complete in one step; one made meanwhile is
        // replaced through a hidden name as usual, or kept.
        if (!Existed || keep) {
            if (LinkInto(Target)) {
                const int fd = Fd;
                Fd = -1;
                if (::close(fd) == 0) return SUCCESS;
                const int error = errno;
                ::unlink(Target.c_str());
                return Fail(error), State;
            }
            if (errno != EEXIST || keep) return Fail(errno), State;
        }
        for (int attempt = 0;; ++attempt) {
            Temp = HiddenName(FolderOf(Target));
            if (LinkInto(Temp)) break;
            const int error = errno;
            Temp.clear();
            if (error != EEXIST || attempt == 100) return Fail(error), State;
        }
    }
    const int fd = Fd;
    Fd = -1;
    if (::close(fd) != 0) return Fail(errno), State;
    const int moved = keep ? MoveNoReplace(Temp, Target)
                           : ::rename(Temp.c_str(), Target.c_str()) == 0 ? 0 : errno;
    if (moved != 0) return Fail(moved), State;
    Temp.clear();
    return SUCCESS;
}

int ReplaceFileContents(const std::string& path, const void* data, size_t size, unsigned flags) {
    ReplacingFile file(path, flags);
    if (!file.Write(data, size)) return file.Status();
    return file.Commit();
}

}  // namespace kivo
