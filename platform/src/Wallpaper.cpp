// The desktop wallpaper through each desktop's own setter.

#include <QProcess>
#include <QUrl>

#include "kivo/platform/Platform.h"

namespace kivo::platform {

namespace {

// Compares whole entries without regard to case: "ubuntu:GNOME" matches GNOME, but "GNOME-Classic"
// does not.
bool Has(const QStringList& desktops, const char* name) {
    return desktops.contains(QString::fromLatin1(name), Qt::CaseInsensitive);
}

// gsettings: centred, tiled ("wallpaper"), stretched; "none" clears.
QString GnomeOption(int style) {
    switch (style) {
    case 1: return "wallpaper";
    case 2: return "stretched";
    default: return "centered";
    }
}

// ok: it ran and succeeded; started (when given): it could be started at all.
QString Run(const QString& program, const QStringList& arguments, bool* ok,
            bool* started = nullptr) {
    // Waits up to ten seconds for the program to start and another ten for it to finish. A program
    // that cannot start also leaves ok false, because waitForFinished fails.
    QProcess p;
    p.start(program, arguments);
    if (started) *started = p.waitForStarted(10000);
    const bool finished = p.waitForFinished(10000);
    *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // A program still running after the wait is killed; its output up to then is still returned.
    if (!finished) p.kill();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Remembers in Failure why the most recent Apply failed; each call resets it first.
class DesktopWallpaper final : public Wallpaper {
public:
    bool Apply(const QString& file, int style) override {
        const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
        // A compositor started without a session manager leaves $XDG_SESSION_TYPE unset; its
        // clients still find it through $WAYLAND_DISPLAY.
        const bool wayland =
            qEnvironmentVariable("XDG_SESSION_TYPE").compare("wayland", Qt::CaseInsensitive) == 0 ||
            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        QStringList xfce;
        Failure = WallpaperFailure::None;
        if (Has(desktop.split(':'), "XFCE")) {
            bool ok = false, started = false;
            // Here only whether xfconf-query could start matters. Its listing, one property per
            // line, is handed to WallpaperCommands.
            xfce = Run("xfconf-query", {"-c", "xfce4-desktop", "-l"}, &ok, &started).split('\n');
            if (!started) {
                Failure = WallpaperFailure::NoSetter;
                return false;
            }
        }
        const auto commands = WallpaperCommands(desktop, wayland, file, style, xfce);
        // An empty command list counts as SetterFailed. It is empty when clearing on a Wayland
        // portal or when Xfce lists no "/last-image" property.
        Failure = commands.empty() ? WallpaperFailure::SetterFailed : WallpaperFailure::None;
        // Every command runs even after one has failed. The first program that cannot start ends
        // the loop with NoSetter.
        for (const WallpaperCommand& c : commands) {
            bool ok = false, started = false;
            Run(c.Program, c.Arguments, &ok, &started);
            if (!started) {
                Failure = WallpaperFailure::NoSetter;
                return false;
            }
            if (!ok) Failure = WallpaperFailure::SetterFailed;
        }
        return Failure == WallpaperFailure::None;
    }
    WallpaperFailure LastFailure() const override { return Failure; }

private:
    WallpaperFailure Failure = WallpaperFailure::None;
};

}  // namespace

// Checks desktop families in a fixed order: GNOME/Unity/Budgie, MATE, Cinnamon, Xfce, then the
// Wayland portal, then the X11 tools. Only the first family that matches gets commands.
std::vector<WallpaperCommand> WallpaperCommands(const QString& desktop, bool wayland,
                                                const QString& file, int style,
                                                const QStringList& xfceProperties) {
    const QStringList desktops = desktop.split(':', Qt::SkipEmptyParts);
    const bool clear = file.isEmpty();
    const QString uri = clear ? QString() : QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
    const QString option = clear ? "none" : GnomeOption(style);
    std::vector<WallpaperCommand> commands;
    auto gsettings = [&](const QString& schema, const QString& key, const QString& value) {
        commands.push_back({"gsettings", {"set", schema, key, value}});
    };
    if (Has(desktops, "GNOME") || Has(desktops, "Unity") || Has(desktops, "Budgie")) {
        gsettings("org.gnome.desktop.background", "picture-uri", uri);
        // The dark-style key is set too, so the picture also shows when the desktop uses its dark
        // style.
        gsettings("org.gnome.desktop.background", "picture-uri-dark", uri);
        gsettings("org.gnome.desktop.background", "picture-options", option);
    } else if (Has(desktops, "MATE")) {
        // MATE's key takes the plain path rather than a URI.
        gsettings("org.mate.background", "picture-filename", file);
        gsettings("org.mate.background", "picture-options", option);
    } else if (Has(desktops, "X-Cinnamon") || Has(desktops, "Cinnamon")) {
        gsettings("org.cinnamon.desktop.background", "picture-uri", uri);
        gsettings("org.cinnamon.desktop.background", "picture-options", option);
    } else if (Has(desktops, "XFCE")) {
        // image-style: 0 none, 1 centred, 2 tiled, 3 stretched.
        const QString xfceStyle = QString::number(clear ? 0 : style + 1);
        for (const QString& line : xfceProperties) {
            const QString property = line.trimmed();
            if (!property.endsWith("/last-image")) continue;
            // "…/workspace0/last-image" gives "…/workspace0", whose "/image-style" is set next;
            // style 2 (stretched) is written as 3.
            const QString base = property.left(property.size() - int(strlen("/last-image")));
            // When clearing, only image-style 0 is written and the image property is left as it
            // was.
            if (!clear)
                commands.push_back({"xfconf-query", {"-c", "xfce4-desktop", "-p", property, "-s", file}});
            commands.push_back({"xfconf-query",
                                {"-c", "xfce4-desktop", "-p", base + "/image-style", "-s", xfceStyle}});
        }
    } else if (wayland) {
        // The portal has no centred or tiled style and nothing to clear with; it shows the
        // picture as the desktop does by default.
        if (!clear)
            commands.push_back({"gdbus",
                                {"call", "--session", "--dest", "org.freedesktop.portal.Desktop",
                                 "--object-path", "/org/freedesktop/portal/desktop", "--method",
                                 "org.freedesktop.portal.Wallpaper.SetWallpaperURI", "", uri,
                                 "{'show-preview': <false>, 'set-on': <'background'>}"}});
    } else if (clear) {
        // Without a desktop setter or Wayland, clearing paints the X root window solid black.
        commands.push_back({"xsetroot", {"-solid", "black"}});
    } else {
        const char* fehStyle[] = {"--bg-center", "--bg-tile", "--bg-scale"};
        // The clamp keeps out-of-range styles inside the array: -1 centres, 5 scales. --no-fehbg
        // keeps feh from writing its restore script.
        commands.push_back({"feh", {"--no-fehbg", fehStyle[std::clamp(style, 0, 2)], file}});
    }
    return commands;
}

Wallpaper& RealWallpaper() {
    static DesktopWallpaper instance;
    return instance;
}

}  // namespace kivo::platform
