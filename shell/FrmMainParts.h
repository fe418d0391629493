#pragma once

// What the files of the main window (FrmMain*.cpp) share and nobody else needs: the file
// dialog filters, the menu style sheets and a few small helpers.

#include <QColor>
#include <QString>

#include "CommandMap.h"
#include "kivo/imaging/Bitmap.h"
#include "uFunctions.h"

namespace MainFormParts {



inline const QString OpenFilter =
    "All image files |*.cal;*.img;*.png;*.gif;*.ica;*.jpg;*.jff;*.jtf;*.pct;*.mac;*.msp;*.pcd;"
    "*.pcx;*.dcx;*.psd;*.eps;*.ras;*.tga;*.tif;*.wmf;*.bmp;*.fxs;*.wpg;*.webp;*.avif;*.heic;*.heif;"
    "*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef|"
    "Windows & OS2 (*.bmp)|"
    "*.bmp;|Meta files (*.wmf)|*.wmf;|Pcx files (*.pcx;*.dcx)|*.pcx;*.dcx|Tif files (*.tif)|"
    "*.tif;|Gif files (*.gif)|*.gif;|Targa files (*.tga)|*.tga;|Jpeg files (*.jpg;*.jff;*.jtf)|"
    "*.jpg;*.jff;*.jtf;|Photoshop 3.0 (*.psd)|*.psd;|PhotoCD (*.pcd)|*.pcd;|CALS files (*.cal)|"
    "*.cal;|GEM files (*.img)|*.img;|Compuserve PNG (*.png)|*.png;|IBM IOCA (*.ica)|*.ica;|"
    "Macintosh PICTURE (*.pct)|*.pct;|MacPaint (*.mac)|*.mac;|Microsoft Paint (*.msp)|*.msp;|"
    "Postscript Raster (*.eps)|*.eps;|SUN Raster (*.ras)|*.ras;|WinFax (*.fxs)|*.fxs;|"
    "WordPerfect (*.wpg)|*.wpg;|WebP files (*.webp)|*.webp;|AVIF and HEIC files "
    "(*.avif;*.heic;*.heif)|*.avif;*.heic;*.heif;|Camera RAW files "
    "(*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef)|"
    "*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.pef;";

inline const QString SaveFilter =
    "Jpeg Files (*.jpg)|*.jpg;|Windows & OS2 (*.bmp)|*.bmp;|Pcx Files (*.pcx)|*.pcx;|Tif Files "
    "(*.tif)|*.tif;|CompuServe GIF Files (*.gif)|*.gif;|Windows Meta Files (*.wmf)|*.wmf;|Windows "
    "Enhanced Meta Files (*.emf)|*.emf;|XPicmap Files (*.xpm)|*.xpm|Interchange Files (*.cat)|"
    "*.cat|Adobe Photoshop 3.0 Files (*.psd)|*.psd|Portable Network Graphics Files (*.png)|*.png|"
    "TARGA Files (*.tga)|*.tga|Sun Raster Files (*.ras)|*.ras|MacPict Files (*.pct)|*.pct|"
    "WebP Files (*.webp)|*.webp|";

inline const QString DefaultHintText =
    QT_TRANSLATE_NOOP("TMainForm", "각 기능 버튼에 마우스를 올려 놓으면 도움말이 나타납니다.   ");

// Shows the translation of source (a text of the main window) on object, a menu action, label,
// button, toolbar or dock, and keeps source with it, so the text follows a change of language
// (ApplyText again).
inline constexpr const char* SourceTextProperty = "kivoText";
// Set on a menu entry's action: its text is a menu caption (MenuText), with its mnemonic.
inline constexpr const char* MenuTextProperty = "kivoMenuText";
void ApplyText(QObject* object);
template <class T>
T* WithText(T* object, const QString& source, bool menu = false) {
    object->setProperty(SourceTextProperty, source);
    if (menu) object->setProperty(MenuTextProperty, true);
    ApplyText(object);
    return object;
}

template <class F>
struct Finally {
    F Run;
    ~Finally() { Run(); }
};
template <class F>
Finally(F) -> Finally<F>;

inline QColor DelphiColour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

inline bool PtInRect(const TRect& r, const TPoint& p) {
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

inline QString DepthText(const BitmapHandle& b) {
    return QString("%1×%2×%3b").arg(b.Width).arg(b.Height).arg(b.BitsPerPixel);
}

// Delphi's Trim: blanks and control characters off both ends.
inline QString TrimControl(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && s[begin].unicode() <= ' ') ++begin;
    while (end > begin && s[end - 1].unicode() <= ' ') --end;
    return s.mid(begin, end - begin);
}

inline QString MenuTitle(const CommandEntry& e) {
    // "파일(F)" with Alt+F: the letter in the parentheses becomes the mnemonic. Translations
    // carry their own ("&File").
    QString title = MenuText(e.Caption);
    if (e.Shortcut.startsWith("Alt+") || (title.endsWith(')') && title.size() >= 3 &&
                                          title[title.size() - 3] == '(')) {
        qsizetype open = title.lastIndexOf('(');
        if (open >= 0 && open + 1 < title.size()) title.insert(open + 1, '&');
    }
    return title;
}

// Stripes of two colours across a widget, count of each, as a padded gradient with hard stops:
// a repeating gradient (spread:repeat) paints some widgets, the toolbar among them, black.
inline QString StripeGradient(bool horizontalStripes, int count, const char* first,
                              const char* second) {
    QString stops;
    for (int i = 0; i < count; ++i) {
        double begin = double(i) / count, middle = (i + 0.5) / count;
        double end = (i + 1.0) / count - 0.0001;
        stops += QString(", stop:%1 %2, stop:%3 %2, stop:%4 %5, stop:%6 %5")
                     .arg(begin, 0, 'f', 4)
                     .arg(first)
                     .arg(middle - 0.0001, 0, 'f', 4)
                     .arg(middle, 0, 'f', 4)
                     .arg(second)
                     .arg(end, 0, 'f', 4);
    }
    return QString("qlineargradient(spread:pad, x1:0, y1:0, x2:%1, y2:%2%3)")
        .arg(horizontalStripes ? 0 : 1)
        .arg(horizontalStripes ? 1 : 0)
        .arg(stops);
}

// The three menu styles. Each names the text colours of the entries it paints a background
// under, enabled and disabled, so captions stay readable and disabled entries look disabled.
inline QString MenuStyleSheet(const QString& name) {
    const QString captions =
        "QMenuBar::item { color: black; }"
        "QMenu::item { color: black; padding: 3px 24px 3px 28px; }"
        "QMenu::item:disabled { color: #a0a0a0; }"
        "QToolBar QToolButton { color: black; }"
        "QToolBar QToolButton:disabled { color: #a0a0a0; }";
    if (name == "OfficeXP")
        return captions +
               "QMenuBar { background: #f7f7f5; }"
               "QMenuBar::item:selected { background: #c1d2ee; border: 1px solid #316ac5; }"
               "QMenu { background: #fcfcf9; border: 1px solid #8a867a; }"
               "QMenu::item:selected { background: #c1d2ee; color: black; border: 1px solid #316ac5; }"
               "QToolBar { background: #f3f3ef; border: none; }"
               "QToolBar QToolButton:hover { background: #c1d2ee; border: 1px solid #316ac5; }"
               "QToolBar QToolButton:checked { background: #e1e6ee; border: 1px solid #316ac5; }";
    if (name == "Stripes")
        return captions +
               "QMenuBar { background: " + StripeGradient(true, 4, "#dfe7f1", "#eef2f8") + "; }"
               "QMenuBar::item { background: transparent; }"
               "QMenuBar::item:selected { background: #ffd27a; }"
               "QMenu { background: " + StripeGradient(false, 25, "#e6ecf5", "#f7f9fc") + ";"
               " border: 1px solid #7a8fb0; }"
               "QMenu::item:selected { background: #ffd27a; color: black; }"
               "QToolBar { background: " + StripeGradient(true, 10, "#dfe7f1", "#eef2f8") + ";"
               " border: none; }"
               "QToolBar QToolButton { background: transparent; border: none; }"
               "QToolBar QToolButton:hover { background: #ffd27a; }";
    return {};
}


}  // namespace MainFormParts
