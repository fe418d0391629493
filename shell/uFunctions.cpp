/*
 * Shared helpers of the editor shell: folders taken from environment variables with fallbacks
 * under the user's data and cache homes, a lock file that clears leftover exchange files when no
 * other holder has it, file sizes and their text, text replacement, the rectangle arithmetic of a
 * selection band with eight numbered handles, and a seeded pseudo-random generator. The handle
 * numbers are shared: HandleRect places them, HitTestHandles asks HandleRect for each in turn, and
 * MoveRectEdges moves the edges a number names. Paths whose bytes are not valid UTF-8 live in one
 * process-wide map, filled by RememberFileSystemPath and read by FileSystemPath. The web base and
 * picture names come from the current platform's registry and clock, and pages open through its
 * desktop.
 */
#include "uFunctions.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>

#include <map>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "Language.h"
#include "kivo/platform/Platform.h"

namespace {

// Adds a trailing slash only when missing and never to an empty path, so an empty result stays
// empty.
QString WithSlash(QString path) {
    if (!path.isEmpty() && !path.endsWith('/')) path += '/';
    return path;
}

// XDG_DATA_HOME when set and not empty, otherwise ~/.local/share.
QString DataHome() {
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty()) return xdg;
    return QDir::homePath() + "/.local/share";
}

// Paths whose bytes are not valid UTF-8, by the form shown to the user.
std::map<QString, QByteArray>& RawPaths() {
    // One map for the whole process; it is only added to, never cleared.
    static std::map<QString, QByteArray> paths;
    return paths;
}

}  // namespace

// The state of Random: every call advances it, and setting it restarts the sequence.
uint32_t RandSeed = 0;

// Keeps the raw bytes only when decoding and encoding again would not give them back, so ordinary
// names leave the map alone; the decoded form is what callers show and later hand to
// FileSystemPath.
QString RememberFileSystemPath(const QByteArray& bytes) {
    const QString shown = QFile::decodeName(bytes);
    if (QFile::encodeName(shown) != bytes) RawPaths()[shown] = bytes;
    return shown;
}

std::string FileSystemPath(const QString& path) {
    // The path itself before a file beside another remembered one: two such names may share
    // their folder.
    if (const auto exact = RawPaths().find(path); exact != RawPaths().end())
        return exact->second.toStdString();
    // Map order is by shown path, and the first remembered path in the same folder decides; the
    // slash must sit past index 0, so names directly under / are not matched this way.
    for (const auto& [shown, bytes] : RawPaths()) {
        // A file beside it: the folder's own bytes, the new name's UTF-8.
        const qsizetype slash = shown.lastIndexOf('/');
        // The last test keeps the asked-for name inside that folder: there is no slash after the
        // folder's part.
        if (slash > 0 && path.startsWith(shown.left(slash + 1)) && path.indexOf('/', slash + 1) < 0) {
            const qsizetype rawSlash = bytes.lastIndexOf('/');
            return (bytes.left(rawSlash + 1) + QFile::encodeName(path.mid(slash + 1))).toStdString();
        }
    }
    // Neither remembered nor beside a remembered path: the ordinary encoding of the name.
    return QFile::encodeName(path).toStdString();
}

// A linear congruential step modulo 2^32 (multiplier 134775813, increment 1), then the top 32 bits
// of seed × n, which for positive n lie in 0..n−1; from seed 0 the seed becomes 1 and (1 × 100) >>
// 32 gives 0.
int32_t Random(int32_t n) {
    RandSeed = RandSeed * 134775813u + 1u;
    return int32_t((uint64_t(RandSeed) * uint64_t(uint32_t(n))) >> 32);
}

QString SystemFolderPath() {
    QString folder = qEnvironmentVariable("KIVO_SYSTEM_DIR");
    if (folder.isEmpty()) folder = DataHome() + "/kivo/system";
    // cleanPath drops a trailing slash, and WithSlash adds exactly one back.
    folder = WithSlash(QDir::cleanPath(folder));
    QFileInfo info(folder);
    // An existing folder keeps whatever mode it has; only a folder made here is set owner-only,
    // and only its last component.
    if (!info.isDir()) {
        // mkpath fails when a file stands in the path; the empty result tells callers there is no
        // folder.
        if (!QDir().mkpath(folder)) return {};
        // Exchange files may hold the user's pictures: only the user reads them.
        chmod(QFile::encodeName(folder).constData(), 0700);
    }
    return folder;
}

bool IsExchangeFileName(const QString& name) {
    // Besides the fixed names, upper-case PIC, digits, an underscore, digits and .JPG, the shape
    // MakePictureFileName gives, such as PIC20261231_235959999.JPG; PIC_notes.JPG and photo.jpg do
    // not match.
    static const QRegularExpression picture(QStringLiteral("^PIC[0-9]+_[0-9]+\\.JPG$"));
    return name == LayerTempFileName || name == GradientFileName ||
           name == PluginOriginalFileName || name == PluginPreviewFileName ||
           picture.match(name).hasMatch();
}

// folder must end in a slash, as the folder helpers return it, since the lock file's name is
// appended directly. The exclusive try succeeds only with no other holder; the shared lock taken
// after it waits while another holder scans, and then keeps later holders from clearing this one's
// files until the descriptor is closed.
TFolderLock::TFolderLock(const QString& folder, bool (*leftover)(const QString& name)) {
    if (folder.isEmpty()) return;
    // flock locks belong to the open file, so two objects in one process compete just as two
    // editors do.
    Fd = ::open(QFile::encodeName(folder + ".kivoEditor.lock").constData(),
                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (Fd < 0) return;
    // Alone: what is there is left from an earlier run. Another editor's files are its own.
    if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) {
        // Hidden and system files are listed too; which names go is left to the leftover callback,
        // and only successful removals are counted.
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names)
            if (leftover(name) && QFile::remove(folder + name)) ++RemovedFiles;
    }
    ::flock(Fd, LOCK_SH);
}

// Closing the descriptor releases the lock, so the next holder alone clears what is left.
TFolderLock::~TFolderLock() {
    if (Fd >= 0) ::close(Fd);
}

// Same pattern as the system folder, under XDG_CACHE_HOME or ~/.cache: owner-only when created
// here, empty when it cannot be made.
QString CacheFolderPath() {
    QString home = qEnvironmentVariable("XDG_CACHE_HOME");
    if (home.isEmpty()) home = QDir::homePath() + "/.cache";
    const QString folder = WithSlash(QDir::cleanPath(home + "/kivo"));
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) return {};
        chmod(QFile::encodeName(folder).constData(), 0700);
    }
    return folder;
}

// Unlike the system folder, this one is never created.
QString ProgramFilesPath() {
    QString folder = qEnvironmentVariable("KIVO_PROGRAM_FILES");
    if (folder.isEmpty()) folder = DataHome();
    return WithSlash(QDir::cleanPath(folder));
}

QString ContentFolderPath() { return ProgramFilesPath() + "KIVO Image Editor/"; }

QString WebServerBase() {
    QString base;
    // The platform may have no registry; then only the variable and the default count.
    if (auto* registry = kivo::platform::Current().Registry) {
        if (auto value = registry->ReadString(kivo::platform::HKEY_LOCAL_MACHINE,
                                              "SOFTWARE/MORVANE", "WebBase"))
            base = *value;
    }
    if (base.isEmpty()) base = qEnvironmentVariable("KIVO_WEB_BASE");
    if (base.isEmpty()) base = "http://www.kivoalbum.example";
    while (base.endsWith('/')) base.chop(1);
    return base;
}

// Each field is printed without zero padding: 23:59:59.999 on 2026-12-31 gives
// PIC20261231_235959999.JPG.
QString MakePictureFileName() {
    QDateTime now = kivo::platform::Current().Clock->Now();
    QDate d = now.date();
    QTime t = now.time();
    return QString("PIC%1%2%3_%4%5%6%7.JPG")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second())
        .arg(t.msec());
}

// A relative path is resolved against the current folder; only its last component may hold * or ?,
// and then the first match in case-insensitive name order, hidden files included, is measured.
int32_t GetFileSizeBytes(const QString& path) {
    if (path.isEmpty()) return -1;
    QFileInfo full(QDir::current().absoluteFilePath(path));
    QString name = full.fileName();
    QFileInfo match;
    if (name.contains('*') || name.contains('?')) {
        QDir dir(full.absolutePath());
        dir.setNameFilters({name});
        dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        dir.setSorting(QDir::Name | QDir::IgnoreCase);
        QFileInfoList list = dir.entryInfoList();
        if (list.isEmpty()) return -1;
        match = list.first();
    } else {
        if (!full.exists()) return -1;
        match = full;
    }
    // A folder counts as zero bytes.
    if (match.isDir()) return 0;
    qint64 size = match.size();
    // Sizes beyond int32 are clamped to INT32_MAX instead of wrapping to a negative value, which
    // would read as unknown.
    return size > INT32_MAX ? INT32_MAX : int32_t(size);
}

// Thresholds are decimal but divisors binary: 1000 bytes gives 0 KB, 999999 gives 976 KB, and
// 1000000 gives 0.954, printed 1.0 MB.
QString FormatFileSize(int32_t n) {
    if (n < 0) return "-";  // not known: the file is gone or cannot be read
    if (n >= 0 && n <= 999) return QString("%1 Byte").arg(n);
    if (n >= 1000 && n <= 999999) return QString("%1 KB").arg(n / 1024);
    return QString::asprintf("%.1f MB", double(n) / 1024.0 / 1024.0);
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement) {
    // An empty string is found at every position without the scan advancing, so an empty find
    // returns the text unchanged.
    if (find.isEmpty()) return text;
    QString result;
    qsizetype from = 0;
    for (;;) {
        qsizetype at = text.indexOf(find, from);
        if (at < 0) break;
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        // The scan resumes after the match in the original text, so the replacement is never
        // searched again: aXa with a → aa gives aaXaa.
        from = at + find.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

// Absolute extents, so reversed rectangles measure the same; the signed forms keep the direction.
int32_t RectWidth(const TRect& r) { return std::abs(r.Right - r.Left); }
int32_t RectHeight(const TRect& r) { return std::abs(r.Bottom - r.Top); }
int32_t SignedRectWidth(const TRect& r) { return r.Right - r.Left; }
int32_t SignedRectHeight(const TRect& r) { return r.Bottom - r.Top; }

// Shrinks only; Left and Top stay and Right and Bottom are set from them, so a reversed rectangle
// comes out the right way round. 400x300 into 198x199: ratios 0.495 and 0.663, the smaller gives
// 198 and 148.5, which rounds to 148.
void FitRect(TRect& rect, int32_t maxW, int32_t maxH) {
    int32_t w = RectWidth(rect);
    int32_t h = RectHeight(rect);
    if (maxW >= w && maxH >= h) return;
    // A zero extent scales to zero; dividing by it would give infinity and then NaN.
    double sx = w > 0 ? double(maxW) / w : INFINITY;
    double sy = h > 0 ? double(maxH) / h : INFINITY;
    // The smaller ratio, so both limits hold at once.
    double s = sx >= sy ? sy : sx;
    // std::rint rounds halves to even under the default rounding mode.
    rect.Right = rect.Left + int32_t(std::rint(w * s));
    rect.Bottom = rect.Top + int32_t(std::rint(h * s));
}

// Keeps the size as absolute extents and places it by the bounds' own extents; division truncates
// toward zero, so a 15-wide rectangle in 10-wide bounds starts at −2.
void CenterRect(TRect& rect, const TRect& bounds) {
    int32_t w = RectWidth(rect);
    int32_t h = RectHeight(rect);
    rect.Left = bounds.Left + (bounds.Right - bounds.Left - w) / 2;
    rect.Top = bounds.Top + (bounds.Bottom - bounds.Top - h) / 2;
    rect.Right = rect.Left + w;
    rect.Bottom = rect.Top + h;
}

void NormalizeRect(TRect& rect) {
    if (rect.Right < rect.Left) std::swap(rect.Left, rect.Right);
    if (rect.Bottom < rect.Top) std::swap(rect.Top, rect.Bottom);
}

// Handles 1 to 8 run clockwise from the top-left corner of the normalised rectangle, each a 10x10
// square centred on its point; for a band 20..100 by 10..50, handle 2 centres on (60, 10) and
// spans 55..65 by 5..15. Other numbers give TRect{}.
TRect HandleRect(const TRect& rect, int handle) {
    TRect r = rect;
    NormalizeRect(r);
    int32_t midX = r.Left + (r.Right - r.Left) / 2;
    int32_t midY = r.Top + (r.Bottom - r.Top) / 2;
    TPoint p;
    switch (handle) {
    case 1: p = {r.Left, r.Top}; break;
    case 2: p = {midX, r.Top}; break;
    case 3: p = {r.Right, r.Top}; break;
    case 4: p = {r.Right, midY}; break;
    case 5: p = {r.Right, r.Bottom}; break;
    case 6: p = {midX, r.Bottom}; break;
    case 7: p = {r.Left, r.Bottom}; break;
    case 8: p = {r.Left, midY}; break;
    default: return TRect{};
    }
    return TRect{p.X - 5, p.Y - 5, p.X + 5, p.Y + 5};
}

// Squares are half-open, left and top inside, right and bottom outside; where squares overlap, as
// in a band narrower than 10 pixels, the lowest number wins. 0 means no handle.
int HitTestHandles(const TRect& rect, const TPoint& point) {
    for (int handle = 1; handle <= 8; ++handle) {
        TRect h = HandleRect(rect, handle);
        if (point.X >= h.Left && point.X < h.Right && point.Y >= h.Top && point.Y < h.Bottom)
            return handle;
    }
    return 0;
}

// Same numbering as HandleRect; nothing is normalised, so dragging an edge past its opposite gives
// a reversed rectangle, which the helpers above measure by absolute extents.
void MoveRectEdges(TRect& rect, const TPoint& delta, int handle) {
    switch (handle) {
    case 1: rect.Left += delta.X; rect.Top += delta.Y; break;
    case 2: rect.Top += delta.Y; break;
    case 3: rect.Right += delta.X; rect.Top += delta.Y; break;
    case 4: rect.Right += delta.X; break;
    case 5: rect.Right += delta.X; rect.Bottom += delta.Y; break;
    case 6: rect.Bottom += delta.Y; break;
    case 7: rect.Left += delta.X; rect.Bottom += delta.Y; break;
    case 8: rect.Left += delta.X; break;
    default: break;
    }
}

// With no desktop service nothing opens; any exception from it is swallowed, so a failed open does
// not reach the caller.
void OpenWebPage(const QString& url) {
    try {
        if (auto* desktop = kivo::platform::Current().Desktop) desktop->OpenUrl(url);
    } catch (...) {
    }
}

QString BannerFile() { return ContentFolderPath() + "kivomagic.gif"; }

// An empty language means the current one; Korean has the plain name and every other code a
// suffix, as in Banner/kivobanner_en.png.
QString DefaultBannerName(const QString& language) {
    const QString code = language.isEmpty() ? CurrentLanguage() : language;
    return code == "ko" ? QStringLiteral("Banner/kivobanner.png")
                        : QStringLiteral("Banner/kivobanner_%1.png").arg(code);
}

QString DefaultBannerFile(const QString& language) {
    return ContentFolderPath() + DefaultBannerName(language);
}

// Installs the Korean language and returns what InstallLanguage reports.
bool InstallQtTranslations() { return InstallLanguage("ko"); }
