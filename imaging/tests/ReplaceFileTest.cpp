#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kivo/imaging/File.h"
#include "kivo/imaging/ReplaceFile.h"
#include "kivo/imaging/Status.h"
#include "support/Peer.h"
#include "support/PhotoFixture.h"

namespace fs = std::filesystem;
using kivo::test::Bytes;
using kivo::test::ReadFileBytes;
using kivo::test::RunCommand;
using kivo::test::TempDir;
using kivo::test::WriteFileBytes;

namespace {

std::string Q(const fs::path& p) { return kivo::test::ShellQuote(p.string()); }

const std::string Tool = KIVO_IMAGE_TOOL;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Names in the folder (and below) that a save left behind: its hidden files.
std::vector<std::string> Leftovers(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().filename().string().starts_with(".kivo-save-"))
            found.push_back(e.path().string());
    return found;
}

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

bool IsPicture(const fs::path& p) {
    BitmapHandle b;
    return L_LoadBitmap(p.string(), &b) == SUCCESS;
}

// A picture of noise as a binary PPM, so that no encoder makes it small.
void WriteNoisePpm(const fs::path& path, int width, int height) {
    const std::string head =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes bytes(head.begin(), head.end());
    std::mt19937 random(7);
    for (size_t i = 0, n = size_t(width) * height * 3; i < n; ++i)
        bytes.push_back(uint8_t(random()));
    WriteFileBytes(path, bytes);
}

// The target of a save as the library sees it: one case a row.
struct LibraryCase {
    const char* Name;
    std::function<fs::path(const fs::path& dir)> Prepare;  // returns the path saved to
    int Flags;
    int Status;
    std::function<void(const fs::path& dir)> Check;
};

TEST(ReplaceFile, SavesHonourTheTarget) {
    const BitmapHandle photo = kivo::test::MakePhotoFixture(8, 6);
    const std::vector<LibraryCase> cases = {
        {"read-only file",
         [](const fs::path& d) {
             WriteFileBytes(d / "x.bmp", Text("precious"));
             ::chmod((d / "x.bmp").c_str(), 0444);
             return d / "x.bmp";
         },
         0, ERROR_FILE_READONLY,
         [](const fs::path& d) {
             EXPECT_EQ(ReadFileBytes(d / "x.bmp"), Text("precious"));
             EXPECT_EQ(ModeOf(d / "x.bmp") & 07777, 0444u);
         }},
        {"link to a file in another folder",
         [](const fs::path& d) {
             fs::create_directories(d / "real");
             WriteFileBytes(d / "real" / "x.bmp", Text("old"));
             fs::create_symlink("real/x.bmp", d / "link.bmp");
             return d / "link.bmp";
         },
         0, SUCCESS,
         [](const fs::path& d) {
             EXPECT_TRUE(S_ISLNK(ModeOf(d / "link.bmp")));
             EXPECT_EQ(fs::read_symlink(d / "link.bmp"), "real/x.bmp");
             EXPECT_TRUE(IsPicture(d / "real" / "x.bmp"));
         }},
        {"link to a link to a file not there yet",
         [](const fs::path& d) {
             fs::create_symlink(d / "new.bmp", d / "one.bmp");
             fs::create_symlink("one.bmp", d / "two.bmp");
             return d / "two.bmp";
         },
         0, SUCCESS,
         [](const fs::path& d) {
             EXPECT_TRUE(S_ISLNK(ModeOf(d / "two.bmp")));
             EXPECT_TRUE(S_ISLNK(ModeOf(d / "one.bmp")));
             EXPECT_TRUE(S_ISREG(ModeOf(d / "new.bmp")));
             EXPECT_TRUE(IsPicture(d / "new.bmp"));
         }},
        {"link to a read-only file",
         [](const fs::path& d) {
             WriteFileBytes(d / "x.bmp", Text("precious"));
             ::chmod((d / "x.bmp").c_str(), 0400);
             fs::create_symlink("x.bmp", d / "link.bmp");
             return d / "link.bmp";
         },
         0, ERROR_FILE_READONLY,
         [](const fs::path& d) { EXPECT_EQ(ReadFileBytes(d / "x.bmp"), Text("precious")); }},
        {"unusual permission bits",
         [](const fs::path& d) {
             WriteFileBytes(d / "x.bmp", Text("old"));
             ::chmod((d / "x.bmp").c_str(), 0604);
             return d / "x.bmp";
         },
         0, SUCCESS,
         [](const fs::path& d) {
             EXPECT_EQ(ModeOf(d / "x.bmp") & 07777, 0604u);
             EXPECT_TRUE(IsPicture(d / "x.bmp"));
         }},
        {"owner-only over a readable file",
         [](const fs::path& d) {
             WriteFileBytes(d / "x.bmp", Text("old"));
             ::chmod((d / "x.bmp").c_str(), 0644);
             return d / "x.bmp";
         },
         SAVE_OWNER_ONLY, SUCCESS,
         [](const fs::path& d) { EXPECT_EQ(ModeOf(d / "x.bmp") & 07777, 0600u); }},
        {"owner-only new file", [](const fs::path& d) { return d / "x.bmp"; }, SAVE_OWNER_ONLY,
         SUCCESS, [](const fs::path& d) { EXPECT_EQ(ModeOf(d / "x.bmp") & 07777, 0600u); }},
        {"missing folder", [](const fs::path& d) { return d / "none" / "x.bmp"; }, 0,
         ERROR_PATH_NOT_FOUND, [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "none")); }},
        {"a file where a folder should be",
         [](const fs::path& d) {
             WriteFileBytes(d / "plain", Text("plain"));
             return d / "plain" / "x.bmp";
         },
         0, ERROR_PATH_NOT_FOUND,
         [](const fs::path& d) { EXPECT_EQ(ReadFileBytes(d / "plain"), Text("plain")); }},
        {"a folder as the target",
         [](const fs::path& d) {
             fs::create_directories(d / "x.bmp");
             return d / "x.bmp";
         },
         0, ERROR_FILE_WRITE,
         [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "x.bmp")); }},
    };
    for (const LibraryCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const fs::path target = c.Prepare(dir.Path());
        EXPECT_EQ(L_SaveBitmap(target.string(), &photo, FILE_BMP, 24, 2, c.Flags), c.Status)
            << L_StatusText(c.Status);
        c.Check(dir.Path());
        EXPECT_TRUE(Leftovers(dir.Path()).empty());
    }
}

// Root may give a file away: the replaced file keeps its owner, group and set-group-id bit.
TEST(ReplaceFile, AReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file owned by someone else";
    TempDir dir;
    const fs::path target = dir / "x.bmp";
    WriteFileBytes(target, Text("old"));
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(target.c_str(), 02664), 0);
    const BitmapHandle photo = kivo::test::MakePhotoFixture(8, 6);
    ASSERT_EQ(L_SaveBitmap(target.string(), &photo, FILE_BMP, 24), SUCCESS);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 02664u);
    EXPECT_TRUE(IsPicture(target));
}

// While a file is written it has no name: the folder shows only what was there before.
TEST(ReplaceFile, TheFileBeingWrittenHasNoName) {
    TempDir dir;
    WriteFileBytes(dir / "x.bin", Text("old"));
    {
        kivo::ReplacingFile file((dir / "x.bin").string());
        ASSERT_TRUE(file.Write("new bytes", 9));
        std::vector<fs::path> names;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<fs::path>{"x.bin"});
        // Dropped without a commit: the old file stays.
    }
    EXPECT_EQ(ReadFileBytes(dir / "x.bin"), Text("old"));
    ASSERT_EQ(kivo::ReplaceFileContents((dir / "x.bin").string(), Text("new")), SUCCESS);
    EXPECT_EQ(ReadFileBytes(dir / "x.bin"), Text("new"));
}

TEST(ReplaceFile, KeepExistingNeverReplaces) {
    TempDir dir;
    WriteFileBytes(dir / "x.bin", Text("old"));
    kivo::ReplacingFile taken((dir / "x.bin").string(), kivo::REPLACE_KEEP_EXISTING);
    EXPECT_FALSE(taken.Write("new", 3));
    EXPECT_EQ(taken.Status(), ERROR_FILE_EXISTS);
    EXPECT_EQ(taken.Error(), EEXIST);
    // A name taken between the open and the commit is kept too.
    kivo::ReplacingFile late((dir / "late.bin").string(), kivo::REPLACE_KEEP_EXISTING);
    ASSERT_TRUE(late.Write("new", 3));
    WriteFileBytes(dir / "late.bin", Text("first"));
    EXPECT_EQ(late.Commit(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadFileBytes(dir / "late.bin"), Text("first"));
    EXPECT_EQ(kivo::ReplaceFileContents((dir / "free.bin").string(), Text("new"),
                                        kivo::REPLACE_KEEP_EXISTING),
              SUCCESS);
    EXPECT_EQ(ReadFileBytes(dir / "free.bin"), Text("new"));
    EXPECT_TRUE(Leftovers(dir.Path()).empty());
}

// Runs the command in a new mount namespace (`unshare -m`; for a user other than root, in a new
// user namespace too), where a test may mount a small or read-only file system of its own; false
// when the system allows none.
std::string Unshare() { return ::geteuid() == 0 ? "unshare -m" : "unshare -rm"; }

bool NamespacesAvailable() {
    static const bool available = RunCommand(Unshare() + " true 2>/dev/null").ExitCode == 0;
    return available;
}

std::string InNamespace(const std::string& script) {
    return Unshare() + " sh -c " + kivo::test::ShellQuote(script) + " 2>&1";
}

std::string Output(const kivo::test::CommandResult& r) {
    return std::string(r.Output.begin(), r.Output.end());
}

// Through the real kivo-image: each attack on a save's target, and what the user is told.
struct ToolCase {
    const char* Name;
    // The command line to run, from the folder it may prepare; an empty one skips the case.
    std::function<std::string(const fs::path& dir, const fs::path& in)> Command;
    bool Succeeds;
    std::string Message;  // in the output, when it fails
    std::function<void(const fs::path& dir)> Check;
};

TEST(ReplaceFile, KivoImageHonoursTheTarget) {
    TempDir dir;
    const fs::path in = dir / "in.ppm";
    WriteNoisePpm(in, 160, 160);  // 75 KB as BMP: more than the small disk below holds
    const std::string convert = Tool + " convert " + Q(in) + " ";
    const std::vector<ToolCase> cases = {
        {"read-only file",
         [&](const fs::path& d, const fs::path&) {
             WriteFileBytes(d / "x.jpg", Text("precious"));
             ::chmod((d / "x.jpg").c_str(), 0444);
             return convert + Q(d / "x.jpg") + " 2>&1";
         },
         false, "x.jpg: the file is read-only",
         [](const fs::path& d) {
             EXPECT_EQ(ReadFileBytes(d / "x.jpg"), Text("precious"));
             EXPECT_EQ(ModeOf(d / "x.jpg") & 07777, 0444u);
         }},
        {"symbolic link",
         [&](const fs::path& d, const fs::path&) {
             WriteFileBytes(d / "real.jpg", Text("old"));
             fs::create_symlink("real.jpg", d / "link.jpg");
             return convert + Q(d / "link.jpg") + " 2>&1";
         },
         true, "",
         [](const fs::path& d) {
             EXPECT_TRUE(S_ISLNK(ModeOf(d / "link.jpg")));
             EXPECT_TRUE(IsPicture(d / "real.jpg"));
         }},
        {"permission bits",
         [&](const fs::path& d, const fs::path&) {
             WriteFileBytes(d / "x.jpg", Text("old"));
             ::chmod((d / "x.jpg").c_str(), 0640);
             return convert + Q(d / "x.jpg") + " 2>&1";
         },
         true, "",
         [](const fs::path& d) {
             EXPECT_EQ(ModeOf(d / "x.jpg") & 07777, 0640u);
             EXPECT_TRUE(IsPicture(d / "x.jpg"));
         }},
        {"missing folder",
         [&](const fs::path& d, const fs::path&) {
             return convert + Q(d / "none" / "x.jpg") + " 2>&1";
         },
         false, "the folder does not exist", [](const fs::path&) {}},
        {"read-only folder",
         [&](const fs::path& d, const fs::path&) {
             fs::create_directories(d / "locked");
             ::chmod((d / "locked").c_str(), 0555);
             // Root writes anywhere; without its override of file permissions it is refused
             // as any user is.
             const std::string asUser = ::geteuid() == 0
                                            ? "setpriv --inh-caps=-dac_override,-dac_read_search "
                                              "--bounding-set=-dac_override,-dac_read_search -- "
                                            : "";
             return asUser + convert + Q(d / "locked" / "x.jpg") + " 2>&1";
         },
         false, "locked/x.jpg: permission denied",
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_empty(d / "locked"));
             ::chmod((d / "locked").c_str(), 0755);
         }},
        {"read-only disk",
         [&](const fs::path& d, const fs::path&) {
             if (!NamespacesAvailable()) return std::string();
             fs::create_directories(d / "disk");
             const std::string disk = Q(d / "disk");
             return InNamespace("mount --bind " + disk + " " + disk +
                                " && mount -o remount,bind,ro " + disk + " " + disk + " && exec " +
                                convert + Q(d / "disk" / "x.bmp"));
         },
         false, "x.bmp: the disk is read-only",
         [](const fs::path& d) { EXPECT_TRUE(fs::is_empty(d / "disk")); }},
        {"full disk",
         [&](const fs::path& d, const fs::path&) {
             if (!NamespacesAvailable()) return std::string();
             fs::create_directories(d / "disk");
             const std::string disk = Q(d / "disk");
             // What is left on the small disk is listed before it goes with the namespace.
             return InNamespace("mount -t tmpfs -o size=64k none " + disk + " && { " + convert +
                                disk + "/x.bmp; status=$?; ls -A " + disk + "; exit $status; }");
         },
         false, "x.bmp: no space left on the disk", [](const fs::path&) {}},
        {"exif of a folder",
         [&](const fs::path& d, const fs::path&) { return Tool + " exif " + Q(d) + " 2>&1"; },
         false, ": the file cannot be opened", [](const fs::path&) {}},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir caseDir;
        const std::string command = c.Command(caseDir.Path(), in);
        if (command.empty()) {
            // Namespaces are there wherever the tests run as root (as in CI).
            EXPECT_NE(::geteuid(), 0u) << "no namespace for a small file system";
            std::fprintf(stderr, "skipped (no user namespaces): %s\n", c.Name);
            continue;
        }
        const kivo::test::CommandResult r = RunCommand(command);
        const std::string output = Output(r);
        if (c.Succeeds) {
            EXPECT_EQ(r.ExitCode, 0) << output;
        } else {
            EXPECT_NE(r.ExitCode, 0) << output;
            // One line with the reason, and nothing else: no rows, no hidden files listed.
            EXPECT_TRUE(output.starts_with("kivo-image: ")) << output;
            EXPECT_TRUE(output.ends_with(c.Message + "\n")) << output;
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        }
        c.Check(caseDir.Path());
        EXPECT_TRUE(Leftovers(caseDir.Path()).empty());
    }
}

// Where the file system has no unnamed files (or /proc is not there to name one), the save
// goes through a hidden name as before, and still honours the target.
// Without /proc, or with an empty folder over its descriptors, no unnamed file can be named:
// the hidden-name fallback writes the file.
TEST(ReplaceFile, KivoImageWithoutUnnamedFiles) {
    if (!NamespacesAvailable()) {
        EXPECT_NE(::geteuid(), 0u) << "no namespace to hide /proc in";
        GTEST_SKIP() << "no user namespaces";
    }
    struct Case {
        const char* Name;
        const char* Hide;
    };
    const Case cases[] = {
        {"no /proc", "mount -t tmpfs none /proc"},
        // The shell's own descriptors: exec keeps its process, and so its /proc entry.
        {"empty descriptor folder", "mount -t tmpfs none /proc/$$/fd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer runtime reads its options and its leak check's threads from /proc.
        if (std::string(c.Name) == "no /proc") continue;
#endif
        TempDir dir;
        const fs::path in = dir / "in.ppm";
        WriteNoisePpm(in, 64, 48);
        WriteFileBytes(dir / "real.png", Text("old"));
        ::chmod((dir / "real.png").c_str(), 0604);
        fs::create_symlink("real.png", dir / "link.png");
        const kivo::test::CommandResult r =
            RunCommand(InNamespace(std::string(c.Hide) + " && exec " + Tool + " convert " + Q(in) +
                                   " " + Q(dir / "link.png")));
        EXPECT_EQ(r.ExitCode, 0) << Output(r);
        EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link.png")));
        EXPECT_EQ(ModeOf(dir / "real.png") & 07777, 0604u);
        EXPECT_TRUE(IsPicture(dir / "real.png"));
        EXPECT_TRUE(Leftovers(dir.Path()).empty());
    }
}

pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// kivo-image killed at many points of a large save: the folder holds the old file or the
// complete new one, and never a hidden part-written file.
TEST(ReplaceFile, AKilledSaveLeavesNothingBehind) {
    TempDir dir;
    const fs::path in = dir / "big.ppm";
    WriteNoisePpm(in, 2400, 2400);  // 17 MB of noise: a PNG of about the same size
    fs::create_directories(dir / "out");
    const fs::path out = dir / "out" / "x.png";
    const std::vector<std::string> args = {Tool, "convert", in.string(), out.string()};

    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(Spawn(args), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto whole = std::chrono::steady_clock::now() - start;

    int killedMidway = 0;
    constexpr int Points = 12;
    for (int k = 1; k <= Points; ++k) {
        SCOPED_TRACE(k);
        // Every other run replaces an old file, the rest make a new one.
        const bool replacing = k % 2 == 0;
        fs::remove(out);
        if (replacing) WriteFileBytes(out, Text("old"));
        const pid_t pid = Spawn(args);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(whole * k / (Points + 1));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++killedMidway;
        EXPECT_TRUE(Leftovers(dir / "out").empty()) << "killed after " << k << "/" << Points + 1;
        if (fs::exists(out) && !(replacing && ReadFileBytes(out) == Text("old"))) {
            EXPECT_TRUE(IsPicture(out)) << "a part-written target";
        }
    }
    // The kills must have met the save while it ran for the test to say anything.
    EXPECT_GE(killedMidway, Points / 2);
}

}  // namespace
