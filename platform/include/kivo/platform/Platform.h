#pragma once

// Everything the editor asks of the desktop or of the user goes through these interfaces, so that
// tests can install scripted fakes (Fakes.h) and read back what was asked. The program uses the
// real implementations, which Current() creates on first use.

#include <cstdint>
#include <optional>
#include <vector>

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace kivo::platform {

enum class Icon { None, Information, Warning, Error, Question };
// YesNoDefaultNo: 예 and 아니요 with 아니요 as the default (Enter), for questions whose Yes cannot
// be taken back.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
enum class Answer { Ok, Cancel, Yes, No };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal message box; closing it without a button gives Cancel (No for Yes/No boxes).
    virtual Answer Show(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                        Buttons buttons) = 0;
};

// Filters are written as the program's dialogs always wrote them:
// "Description|*.a;*.b|Description|*.c|", and the filter index counts from 1.
struct FileRequest {
    QString Title;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString FileName;
};

struct FileAnswer {
    bool Accepted = false;
    QString FileName;
    int FilterIndex = 1;
};

class Pickers {
public:
    virtual ~Pickers() = default;
    virtual FileAnswer OpenFile(QWidget* parent, const FileRequest& request) = 0;
    // Never asks before overwriting an existing file (AskSaveFile of the main window does).
    virtual FileAnswer SaveFile(QWidget* parent, const FileRequest& request) = 0;
    // Empty when cancelled.
    virtual QString Folder(QWidget* parent, const QString& title, const QString& start) = 0;
    virtual std::optional<QColor> Colour(QWidget* parent, const QColor& initial) = 0;
    virtual std::optional<QFont> Font(QWidget* parent, const QFont& initial) = 0;
    virtual std::optional<QString> InputBox(QWidget* parent, const QString& caption,
                                            const QString& prompt, const QString& value) = 0;
};

inline const QString HKEY_LOCAL_MACHINE = QStringLiteral("HKEY_LOCAL_MACHINE");
inline const QString HKEY_CURRENT_USER = QStringLiteral("HKEY_CURRENT_USER");

// Keys are paths below a root ("SOFTWARE/MORVANE"; backslashes are accepted as separators).
class Registry {
public:
    virtual ~Registry() = default;
    // Creates the key when missing. On failure returns false and, when error is given, the
    // text a user is shown.
    virtual bool WriteString(const QString& root, const QString& key, const QString& name,
                             const QString& value, QString* error = nullptr) = 0;
    virtual std::optional<QString> ReadString(const QString& root, const QString& key,
                                              const QString& name) = 0;
    virtual bool DeleteValue(const QString& root, const QString& key, const QString& name) = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool OpenUrl(const QString& url) = 0;
    virtual bool OpenFolder(const QString& path) = 0;
    virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
    // Hands a message with one attachment to the user's mail program, started on its own (the
    // caller does not wait for it); true when it started. The mail program may read the
    // attachment at any time later, so the caller must leave the file in place.
    virtual bool SendMail(const QString& subject, const QString& attachment) = 0;
};

// Tells the program that started the editor (its window named on the command line) the path
// of a picture just saved.
class HostLink {
public:
    virtual ~HostLink() = default;
    // False when the window does not exist or the message could not be sent.
    virtual bool Notify(uint64_t hostWindow, const QString& savedPath) = 0;
};

// Why the last Apply of a Wallpaper returned false.
enum class WallpaperFailure {
    None,          // it did not fail, or the setter gives no reason
    NoSetter,      // no program that sets this desktop's wallpaper is installed
    SetterFailed,  // the setter ran and refused
};

// The desktop's wallpaper, as the Windows wallpaper call set it: style 0 centred, 1 tiled,
// 2 stretched; an empty file clears it. True when the desktop took the setting.
class Wallpaper {
public:
    virtual ~Wallpaper() = default;
    virtual bool Apply(const QString& file, int style) = 0;
    virtual WallpaperFailure LastFailure() const { return WallpaperFailure::None; }
};

// One program run of a desktop's own wallpaper setter.
struct WallpaperCommand {
    QString Program;
    QStringList Arguments;
    friend bool operator==(const WallpaperCommand&, const WallpaperCommand&) = default;
};

// The setter commands for a desktop ($XDG_CURRENT_DESKTOP, entries separated by ":"): gsettings
// on GNOME, MATE and Cinnamon, xfconf-query on Xfce (one per "…/last-image" property of
// xfceProperties, the output of "xfconf-query -c xfce4-desktop -l"), the wallpaper portal over
// D-Bus on other Wayland desktops, feh elsewhere.
std::vector<WallpaperCommand> WallpaperCommands(const QString& desktop, bool wayland,
                                                const QString& file, int style,
                                                const QStringList& xfceProperties = {});

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() = 0;
    // Milliseconds from an arbitrary start, never going back.
    virtual int64_t Ticks() = 0;
};

struct Services {
    ::kivo::platform::MessageBoxes* Messages = nullptr;
    ::kivo::platform::Pickers* Pickers = nullptr;
    ::kivo::platform::Registry* Registry = nullptr;
    ::kivo::platform::Desktop* Desktop = nullptr;
    ::kivo::platform::HostLink* Host = nullptr;
    ::kivo::platform::Clock* Clock = nullptr;
    ::kivo::platform::Wallpaper* Wallpaper = nullptr;
};

// The services in force. Members left null by an installer fall back to the real ones.
Services& Current();

// Installs services for its lifetime and restores the previous ones afterwards (tests).
class ScopedServices {
public:
    explicit ScopedServices(const Services& services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services Previous;
};

// How wide a window must be for the window manager to show its whole title: the title in a
// bold face of the application's font, and room for the frame's icon and buttons.
int WindowWidthForTitle(const QString& title);

// The real services, for callers that need one of them explicitly.
MessageBoxes& RealMessageBoxes();
Pickers& RealPickers();
Registry& RealRegistry();
Desktop& RealDesktop();
HostLink& RealHostLink();
Clock& RealClock();
Wallpaper& RealWallpaper();

// The file holding the registry: $XDG_CONFIG_HOME/kivo/registry.ini.
QString RegistryFilePath();

// "Desc|*.a;*.b|…" → Qt name filters "Desc (*.[aA] *.[bB])", one per pair. Patterns become
// case-insensitive because the pictures they were written for came from a file system that
// ignores case.
QStringList QtNameFilters(const QString& windowsFilter);

// The 1-based index in filters of the filter a file dialog reports as selected, whether it
// reports the whole filter or only its description; 1 when none matches.
int NameFilterIndex(const QStringList& filters, const QString& selected);

// The shared memory object and the X11 message type of the host link.
inline constexpr const char* HostSharedMemoryName = "/kivoImageEditor";
inline constexpr const char* HostMessageName = "KivoImageEditor.Exe";
inline constexpr size_t HostSharedMemoryMinSize = 260;

}  // namespace kivo::platform
