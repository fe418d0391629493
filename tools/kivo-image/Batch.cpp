// kivo-image batch resize|convert|rename FOLDER [options]: the batch dialog's three runs from the
// command line, through the same library (BatchRun.h) and so with the same rules: which pictures
// take part, the sizes, formats and quality factors, the output folders and names, what is
// replaced and what is kept. A file list (--files-from) makes a run handle part of a folder while
// naming its outputs as a run over the whole folder does, so parts of one folder run on many
// machines together make exactly what one run makes.

#include <sched.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "BatchRun.h"
#include "Commands.h"
#include "kivo/imaging/ReplaceFile.h"

using namespace kivo::batch;

namespace {

// Printed by --help and appended to every argument error.
const char* const BatchUsage =
    "usage: kivo-image batch resize|convert|rename FOLDER [options]\n"
    "  resize:  --percent P (150 140 130 120 110 90 80 70 60 50 40 30 20; default 90)\n"
    "           | --size WxH (at least 10x10)\n"
    "           [--filter normal|favorblack|resample|bicubic] (default bicubic)\n"
    "           writes into FOLDER/KIVO RESIZE IMAGES/\n"
    "  convert: [--format jpg|bmp|pcx|tif|gif|webp] (default jpg) [--quality Q] (2..255, default 2)\n"
    "           writes into FOLDER/KIVO COMPRESS IMAGES/\n"
    "  rename:  [--name BASE] (default \"Kivo Image Editor\") [--no-separator] [--first-number N]\n"
    "  all:     [--subfolders] [--jobs N] [--files-from FILE|-] [--report FILE.tsv]\n";

// Bad arguments: the reason and the usage on stderr, status 2.
int BadArguments(const std::string& reason) {
    // Status 2, the same status the other subcommands use for usage errors.
    std::fprintf(stderr, "kivo-image batch: %s\n%s", reason.c_str(), BatchUsage);
    return 2;
}

// The usual errno values get short plain wording; any other value is given strerror's text.
std::string SystemReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOSPC:
        case EDQUOT:
            return "no space left on the disk";
        case EROFS:
            return "read-only file system";
        case ENOENT:
            return "no such folder";
        default:
            return std::strerror(error);
    }
}

// A batch reason in English.
std::string ReasonText(const BatchReason& r) {
    switch (r.Kind) {
        case BatchReasonKind::None:
            return {};
        case BatchReasonKind::Missing:
            return "the file is gone";
        case BatchReasonKind::Read:
            return std::string("cannot read the picture (") + L_StatusText(r.Status) + ")";
        case BatchReasonKind::Convert:
            return std::string("cannot resize or encode the picture (") + L_StatusText(r.Status) +
                   ")";
        case BatchReasonKind::Write:
            // A library status other than SUCCESS takes precedence; otherwise the errno in Error
            // gives the reason.
            if (r.Status != 0 && r.Status != SUCCESS)
                return std::string("cannot write the output (") + L_StatusText(r.Status) + ")";
            // ENOENT while writing is worded as the output folder having disappeared.
            if (r.Error == ENOENT) return "the output folder is gone";
            return "cannot write the output (" + SystemReason(r.Error) + ")";
        case BatchReasonKind::NameTaken:
            return "a file of that name is there already and is kept";
        case BatchReasonKind::OverwritesOriginal:
            return "skipped: the output would replace a picture of the run";
        case BatchReasonKind::Rename:
            return "cannot rename (" + SystemReason(r.Error) + ")";
        case BatchReasonKind::NotListed:
            return "not one of the folder's pictures (check FOLDER and --subfolders)";
        case BatchReasonKind::NoOutputFolder:
            return "no output folder";
        case BatchReasonKind::OutputFolderCannotBeMade:
            return "cannot make the output folder " + r.Detail + " (" + SystemReason(r.Error) + ")";
        case BatchReasonKind::OutputFolderIsAFile:
            return "cannot make the output folder " + r.Detail + ": a file has its name";
        case BatchReasonKind::OutputFolderIsSource:
            return "the output folder " + r.Detail +
                   " is the folder of pictures of the run (a link?); nothing was changed";
        case BatchReasonKind::EmptyBaseName:
            return "the base name is empty";
        case BatchReasonKind::BadBaseName:
            return "'" + r.Detail +
                   "' cannot be a file name ('/', control characters, '.' and '..' are not)";
    }
    // Reached only for a Kind value outside the listed enumerators.
    return {};
}

// Ctrl+C and SIGTERM stop the run after the picture in hand; a second one ends the process at
// once (outputs are written to unnamed or temporary files and moved in place whole, so even
// then no half-written picture is left under an output's name).
std::atomic<bool> Interrupted = false;
// The signal handler stores into this flag, which is only sound for a lock-free atomic; the same
// flag is passed to the run as its cancel flag.
static_assert(std::atomic<bool>::is_always_lock_free);

// The default disposition is restored after the first signal, so a second Ctrl+C or SIGTERM ends
// the process at once.
extern "C" void OnInterrupt(int signal) {
    Interrupted = true;
    ::signal(signal, SIG_DFL);
}

void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

struct Options {
    BatchSettings Settings;
    std::string Folder;
    bool SubFolders = false;
    std::optional<std::string> FilesFrom;
    std::optional<std::string> Report;
    // Nonzero only with --files-from: that check uses the value, so "--first-number 0" alone is
    // accepted.
    int64_t FirstNumber = 0;
};

// Splits at the first 'x' or 'X', so both "800x600" and "800X600" parse; the size limits are
// checked by the caller.
bool ParseSize(const std::string& text, int* w, int* h) {
    const size_t x = text.find_first_of("xX");
    return x != std::string::npos && ParseInt(text.substr(0, x), w) &&
           ParseInt(text.substr(x + 1), h);
}

// The options, or the reason they cannot be used.
std::string ParseOptions(const Args& args, Options& o) {
    BatchSettings& s = o.Settings;
    // args is not empty here because the caller has checked it; the operation must come first,
    // before FOLDER.
    const std::string op = args[0];
    if (op == "resize")
        s.Operation = BatchOperation::Resize;
    else if (op == "convert")
        s.Operation = BatchOperation::Convert;
    else if (op == "rename")
        s.Operation = BatchOperation::Rename;
    else
        return "unknown operation '" + op + "' (resize, convert or rename)";
    s.BaseName = "Kivo Image Editor";
    s.ResampleFlags = ResampleChoiceFlags(DefaultResampleChoice);
    // As many workers as the cores this process may run on (a scheduler's task may have fewer
    // than the machine).
    cpu_set_t allowed;
    // If sched_getaffinity fails, cores is 0 and the hardware count is used instead, with a
    // minimum of 1 worker.
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                           : 0;
    s.Threads = cores > 0 ? cores : std::max(1, int(std::thread::hardware_concurrency()));
    bool percentGiven = false, sizeGiven = false;
    // Starts after the operation name.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument as the value by advancing the loop index; it returns false
        // when there is none.
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // An option of one operation given to another is a mistake worth naming.
        const auto only = [&](BatchOperation operation, const char* name) -> std::string {
            return s.Operation == operation ? std::string()
                                            : a + " is an option of " + name + ", not of " + op;
        };
        std::string v, problem;
        if (a == "--percent") {
            if (!(problem = only(BatchOperation::Resize, "resize")).empty()) return problem;
            int percent = 0;
            // PercentChoiceOf gives the index of the percentage among the listed choices, or a
            // negative number for others such as 100 or 95.
            if (!value(v) || !ParseInt(v, &percent) || PercentChoiceOf(percent) < 0)
                return "--percent takes one of 150 140 130 120 110 90 80 70 60 50 40 30 20";
            s.PercentIndex = PercentChoiceOf(percent);
            percentGiven = true;
        } else if (a == "--size") {
            if (!(problem = only(BatchOperation::Resize, "resize")).empty()) return problem;
            if (!value(v) || !ParseSize(v, &s.Width, &s.Height))
                return "--size takes WIDTHxHEIGHT in pixels, for example 800x600";
            if (EntrySizeTooSmall(s.Width, s.Height))
                return "--size " + v + " is too small: at least 10x10";
            // A fixed size switches off percentage mode.
            s.PercentMode = false;
            sizeGiven = true;
        } else if (a == "--filter") {
            if (!(problem = only(BatchOperation::Resize, "resize")).empty()) return problem;
            if (!value(v)) return "--filter takes normal, favorblack, resample or bicubic";
            int found = -1;
            for (int c = 0; c < ResampleChoiceCount; ++c)
                if (strcasecmp(v.c_str(), ResampleChoiceName(c)) == 0) found = c;
            if (found < 0) return "--filter takes normal, favorblack, resample or bicubic";
            s.ResampleFlags = ResampleChoiceFlags(found);
        } else if (a == "--format") {
            if (!(problem = only(BatchOperation::Convert, "convert")).empty()) return problem;
            if (!value(v) || !ConvertTargetNamed(v, &s.Target))
                return "--format takes jpg, bmp, pcx, tif, gif or webp";
        } else if (a == "--quality") {
            if (!(problem = only(BatchOperation::Convert, "convert")).empty()) return problem;
            if (!value(v) || !ParseInt(v, &s.Quality) || s.Quality < MinimumQuality ||
                s.Quality > MaximumQuality)
                return "--quality takes a quality factor from 2 (best) to 255 (smallest)";
        } else if (a == "--name") {
            if (!(problem = only(BatchOperation::Rename, "rename")).empty()) return problem;
            if (!value(v)) return "--name takes the base name";
            // A base name that RenameBaseNameProblem refuses is reported with the same wording the
            // run itself would use.
            if (const BatchReason r = RenameBaseNameProblem(v)) return ReasonText(r);
            s.BaseName = v;
        } else if (a == "--no-separator") {
            if (!(problem = only(BatchOperation::Rename, "rename")).empty()) return problem;
            s.Separator = false;
        } else if (a == "--first-number") {
            if (!(problem = only(BatchOperation::Rename, "rename")).empty()) return problem;
            int n = 0;
            // Negative numbers are refused; the upper bound is ParseInt's 2^30.
            if (!value(v) || !ParseInt(v, &n) || n < 0)
                return "--first-number takes a number from 0";
            o.FirstNumber = n;
        } else if (a == "--subfolders") {
            o.SubFolders = true;
        } else if (a == "--jobs") {
            // An explicit count replaces the one worked out from the usable cores.
            if (!value(v) || !ParseInt(v, &s.Threads) || s.Threads < 1 || s.Threads > 256)
                return "--jobs takes a number of worker threads from 1 to 256";
        } else if (a == "--files-from") {
            if (!value(v) || v.empty()) return "--files-from takes a file of paths, or - for stdin";
            o.FilesFrom = v;
        } else if (a == "--report") {
            if (!value(v) || v.empty()) return "--report takes the path of the TSV file to write";
            o.Report = v;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return "unknown option '" + a + "'";
        } else if (o.Folder.empty()) {
            o.Folder = a;
        } else {
            return "unexpected argument '" + a + "'";
        }
    }
    // Checked after the loop so that either order of the two options is refused.
    if (percentGiven && sizeGiven) return "--percent and --size exclude each other";
    if (o.FirstNumber && !o.FilesFrom)
        return "--first-number numbers a file list: give --files-from too";
    if (o.Folder.empty()) return "expected FOLDER";
    struct stat st {};
    // stat follows links, so a link to a folder is accepted as FOLDER.
    if (::stat(o.Folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "'" + o.Folder + "' is not a folder";
    return {};
}

// The lines of a file list (or of stdin for "-"), as bytes: one path a line, empty lines skipped.
std::optional<std::vector<std::string>> ReadFileList(const std::string& from) {
    // The whole input is read at once; lines are split on '\n' only, so a trailing '\r' and any
    // spaces stay part of the path.
    std::string text;
    if (from == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(from, std::ios::binary);
        if (!in) return std::nullopt;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> lines;
    std::istringstream lines_in(text);
    for (std::string line; std::getline(lines_in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

using FileId = std::pair<dev_t, ino_t>;

// Device and inode identify the file, so a path written differently (relative, or through a link)
// still matches the folder's own entry.
std::optional<FileId> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// A field of the TSV report: tabs, line breaks and backslashes written as \t, \n, \r and \\.
std::string TsvField(const std::string& text) {
    // Escaping keeps one record per line and two columns: "a<TAB>b" is written as the four
    // characters a, \, t, b.
    std::string out;
    for (char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

bool WriteReport(const std::string& path, const std::vector<BatchFailure>& failures) {
    std::string text = "path\treason\n";
    for (const BatchFailure& f : failures)
        text += TsvField(f.Path) + "\t" + TsvField(ReasonText(f.Reason)) + "\n";
    // The text goes through a ReplacingFile, so a report already at that path is replaced only
    // after Write and Commit both succeed.
    kivo::ReplacingFile file(path, 0);
    if (file.Write(text.data(), text.size())) file.Commit();
    // Status covers both the write and the commit; a failure is reported on stderr, and the run
    // then exits with 1.
    if (file.Status() == SUCCESS) return true;
    std::fprintf(stderr, "kivo-image batch: %s: cannot write the report (%s)\n", path.c_str(),
                 L_StatusText(file.Status()));
    return false;
}

// The progress: a bar redrawn in place on a terminal, one plain line a picture otherwise.
class Progress {
public:
    // The bar is drawn only when stdout is a terminal; otherwise each picture gets its own line.
    explicit Progress(size_t total) : Total(total), Terminal(::isatty(STDOUT_FILENO) == 1) {}

    void Done(const BatchItem& item) {
        ++Count;
        if (Terminal) {
            constexpr int Width = 30;
            // Bar length in 30 parts: after 7 of 20 pictures, 7 × 30 / 20 = 10 '#' marks; with a
            // total of 0, the bar is drawn full.
            const int filled = Total ? int(Count * Width / Total) : Width;
            // Takes the part after the last '/'; with no '/', npos + 1 wraps to 0 and the whole
            // path is kept.
            std::string name = item.Path.substr(item.Path.find_last_of('/') + 1);
            // Names longer than 40 characters are cut to 37 plus "...", so the line stays short;
            // "\x1b[K" then clears what was left from a longer previous line.
            if (name.size() > 40) name = name.substr(0, 37) + "...";
            std::printf("\r[%s%s] %zu/%zu %s\x1b[K", std::string(size_t(filled), '#').c_str(),
                        std::string(size_t(Width - filled), '.').c_str(), Count, Total,
                        name.c_str());
        } else if (item.Failed) {
            std::printf("%zu/%zu failed %s: %s\n", Count, Total, item.Path.c_str(),
                        ReasonText(item.Reason).c_str());
        } else if (item.Skipped) {
            std::printf("%zu/%zu kept %s (its output is there already)\n", Count, Total,
                        item.Path.c_str());
        } else {
            std::printf("%zu/%zu done %s -> %s\n", Count, Total, item.Path.c_str(),
                        item.Output.c_str());
        }
        std::fflush(stdout);
    }

    void Finish() {
        // Ends the bar's line only if a bar was drawn.
        if (Terminal && Count) std::printf("\n");
        std::fflush(stdout);
    }

private:
    size_t Total, Count = 0;
    bool Terminal;
};

}  // namespace

int RunBatchCommand(const Args& args) {
    // With no arguments at all, ParseOptions is never reached, since it reads args[0].
    if (args.empty()) return BadArguments("expected resize, convert or rename, and FOLDER");
    // Help is recognised only in first place; elsewhere "--help" is an unknown option.
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(BatchUsage, stdout);
        return 0;
    }
    Options o;
    if (const std::string problem = ParseOptions(args, o); !problem.empty())
        return BadArguments(problem);
    BatchSettings& s = o.Settings;

    // The pictures the run is named by: the folder's, as the dialog lists them.
    std::vector<std::string> plan;
    // Paths from the list that take no part in the run; they are added to the failures after it.
    std::vector<BatchFailure> unlisted;
    // A rename with a list runs exactly the listed pictures, in the list's order.
    if (s.Operation == BatchOperation::Rename && o.FilesFrom) {
        // A rename is numbered by the list itself (its order, from --first-number): renaming
        // changes the folder, so parts started at different times would list it differently.
        const auto lines = ReadFileList(*o.FilesFrom);
        if (!lines) return BadArguments("cannot read the file list '" + *o.FilesFrom + "'");
        // Lines that are not batch pictures are reported as not listed instead of being renamed.
        for (const std::string& line : *lines)
            if (IsBatchPictureFile(line))
                plan.push_back(line);
            else
                unlisted.push_back({line, ReasonOf(BatchReasonKind::NotListed)});
    } else {
        // Every other run is planned over the whole folder listing, so names and numbers match a
        // run over the whole folder; the list only selects entries.
        plan = CollectFolderFiles(o.Folder, o.SubFolders);
        if (o.FilesFrom) {
            const auto lines = ReadFileList(*o.FilesFrom);
            if (!lines) return BadArguments("cannot read the file list '" + *o.FilesFrom + "'");
            std::map<FileId, size_t> byIdentity;
            for (size_t i = 0; i < plan.size(); ++i)
                if (const auto id = IdentityOf(plan[i])) byIdentity.emplace(*id, i);
            // An empty Selected means all entries; once it is filled, only entries marked 1 are
            // handled.
            s.Selected.assign(plan.size(), 0);
            for (const std::string& line : *lines) {
                const auto id = IdentityOf(line);
                const auto found = id ? byIdentity.find(*id) : byIdentity.end();
                if (found != byIdentity.end())
                    s.Selected[found->second] = 1;
                else
                    unlisted.push_back(
                        {line, ReasonOf(id ? BatchReasonKind::NotListed : BatchReasonKind::Missing)});
            }
        }
    }
    // A rename has no output folder; the files are renamed where they are.
    if (s.Operation == BatchOperation::Resize)
        s.OutputFolder = OutputFolderFor(o.Folder, ResizeFolderName);
    else if (s.Operation == BatchOperation::Convert)
        s.OutputFolder = OutputFolderFor(o.Folder, CompressFolderName);
    s.FirstNumber = o.FirstNumber;
    s.PreviewWidth = s.PreviewHeight = 0;

    size_t total = 0;
    // Counts only the selected entries when there is a selection, otherwise every planned picture;
    // this is the total shown by the progress bar.
    for (size_t i = 0; i < plan.size(); ++i) total += s.Selected.empty() || s.Selected[i];
    Progress progress(total);
    // The handlers are installed only now, so an interrupt during parsing or listing still ends
    // the process at once.
    CatchInterrupts();
    BatchHooks hooks;
    hooks.Cancel = &Interrupted;
    hooks.ItemDone = [&progress](const BatchItem& item) { progress.Done(item); };
    BatchResult result = kivo::batch::RunBatch(plan, s, hooks);
    progress.Finish();

    // A refused run returns before the unlisted paths or a report are written.
    if (result.Refused) {
        std::fprintf(stderr, "kivo-image batch: %s\n", ReasonText(result.Refused).c_str());
        return 1;
    }
    // The unlisted paths come after the run's own failures in both the stderr lines and the
    // report.
    result.Failures.insert(result.Failures.end(), unlisted.begin(), unlisted.end());
    for (const BatchFailure& f : result.Failures)
        std::fprintf(stderr, "kivo-image: %s: %s\n", f.Path.c_str(), ReasonText(f.Reason).c_str());
    const bool reported = !o.Report || WriteReport(*o.Report, result.Failures);
    // Kept counts pictures that were handled but neither written nor failed: with 10 handled, 7
    // written and 1 run failure, 2 are kept; unlisted paths are left out of that subtraction.
    std::printf("%d written, %d kept, %zu failed, %zu of %zu pictures handled%s\n", result.Written,
                result.Handled - result.Written - int(result.Failures.size() - unlisted.size()),
                result.Failures.size(), size_t(result.Handled), total,
                result.Cancelled ? " (stopped)" : "");
    if (result.Cancelled) {
        std::fprintf(stderr, "kivo-image batch: stopped after %d of %zu pictures\n",
                     result.Handled, total);
        // 130 is the status of a process ended by SIGINT (128 + 2), used here for any stop by
        // interrupt.
        return 130;
    }
    // Success needs no failure, including no unlisted path, and a report that was written whenever
    // one was asked for.
    return result.Failures.empty() && reported ? 0 : 1;
}
