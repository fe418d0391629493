// Screenshots of the editor in one language, for the eyes of whoever checks a translation: the
// main window with a photo (each page of its side panel), each menu of the menu bar and each
// submenu opened, and every window the commands open (dialogs, the desktop's message boxes, Qt's
// file and print dialogs, the screen captures), each page of a dialog's tabs apart. Saved as
// FOLDER/<language>-<name>.png from the screen, window frame included; the captions cut at
// their widget's edge, and in another language than Korean the Korean ones left, are listed on
// the standard output. scripts/dialog-shots runs it on an X server with a window manager.
// Usage: DialogShots FOLDER [ko|en] [NAME...]   (names: only the shots whose name starts so)

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <functional>

#include "Language.h"
#include "ShippedContent.h"
#include "support/EditorFixture.h"
#include "support/TextFit.h"

using namespace kivo::test;

namespace {

QString Folder, LanguageCode;
QStringList Only;
int Findings = 0;

bool Wanted(const QString& name) {
    if (Only.isEmpty()) return true;
    for (const QString& o : Only)
        if (name.startsWith(o)) return true;
    return false;
}

void Settle(int ms = 350) {
    QApplication::processEvents();
    QTest::qWait(ms);
}

// The window as the screen shows it, with the frame the window manager draws.
void Shoot(QWidget* window, const QString& name) {
    Settle();
    const QRect frame = window->frameGeometry();
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                             .toImage();
    const QString file = QDir(Folder).filePath(LanguageCode + "-" + name + ".png");
    image.save(file);
    std::printf("%s  %dx%d  \"%s\"\n", qPrintable(file), frame.width(), frame.height(),
                qPrintable(window->windowTitle()));
}

void Report(QWidget* window, const QString& name) {
    for (const QString& t : CutTexts(window)) {
        std::printf("  CUT %s: \"%s\"\n", qPrintable(name), qPrintable(t));
        ++Findings;
    }
    if (LanguageCode != "ko")
        for (const QString& t : KoreanTexts(window)) {
            std::printf("  KOREAN %s: \"%s\"\n", qPrintable(name), qPrintable(t));
            ++Findings;
        }
}

// The window, then each page of each of its tab controls.
void ShootPages(QWidget* window, const QString& name) {
    Report(window, name);
    const auto tabs = window->findChildren<QTabWidget*>();
    if (tabs.isEmpty()) {
        Shoot(window, name);
        return;
    }
    int page = 0;
    for (QTabWidget* t : tabs) {
        if (!t->isVisible()) continue;
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            Shoot(window, QString("%1-page%2").arg(name).arg(++page));
        }
    }
    if (!page) Shoot(window, name);
}

// A copy of the sample photograph with a camera's photo data, opened as the user would.
void OpenCameraPhoto(EditorFixture& f) {
    static QTemporaryDir folder;
    const QString shipped = ShippedContentFolder();
    const QString photo = folder.filePath("camera.jpg");
    QFile::remove(photo);
    for (const QString& sample : {shipped + "/sample.jpg", shipped + "/../sample.jpg"})
        if (QFile::copy(sample, photo)) break;
    QProcess::execute("exiftool", {"-q", "-q", "-overwrite_original", "-Make=Canon",
                                   "-Model=Canon EOS 5D Mark II", "-ExposureTime=1/125",
                                   "-FNumber=5.6", "-ISO=200", "-FocalLength=50",
                                   "-DateTimeOriginal=2024:05:04 10:30:00", "-Flash=16", photo});
    f.Form->OpenImagePath(photo);
}

struct Case {
    QString Name;
    QString Command;
    int Tag = 0;
    bool Picture = true;                                 // a photo open
    std::function<void(EditorFixture&)> Prepare = {};   // before the command
};

// Runs the command on a fresh main window and shoots what it opens: the modal window, or the
// new top-level windows when nothing modal came.
void RunCase(const Case& c) {
    if (!Wanted(c.Name)) return;
    EditorFixture f;
    // Real message boxes and pickers on the screen; the rest stays scripted.
    kivo::platform::ScopedServices real(kivo::platform::Services{
        &kivo::platform::RealMessageBoxes(), &kivo::platform::RealPickers(), &f.Fakes.Registry,
        &f.Fakes.Desktop, &f.Fakes.Host, &f.Fakes.Clock, &f.Fakes.Wallpaper});
    if (c.Picture) f.Load(TestPhoto(640, 480));
    if (c.Prepare) c.Prepare(f);
    const QWidgetList before = QApplication::topLevelWidgets();
    int shown = 0;
    const bool modal = Drive([&] { f.Form->RunCommand(c.Command, c.Tag); },
                             [&](QWidget* w) {
                                 QTest::qWaitForWindowExposed(w);
                                 ShootPages(w, c.Name + (shown++ ? QString::number(shown) : ""));
                                 w->close();
                             });
    if (!modal) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && w != f.Form.get()) {
                ShootPages(w, c.Name);
                w->close();
                ++shown;
            }
    }
    if (!shown) std::printf("(%s: nothing shown)\n", qPrintable(c.Name));
    Settle(100);
}

void MainWindowShots() {
    EditorFixture f;
    f.Form->resize(1280, 900);
    f.Load(TestPhoto(640, 480));
    if (Wanted("main")) {
        Report(f.Form.get(), "main");  // turns the side panel's pages too
        for (int i = 0; i < f.Form->PageControl->count(); ++i) {
            f.Form->PageControl->setCurrentIndex(i);
            Shoot(f.Form.get(), QString("main-page%1").arg(i + 1));
        }
    }
    if (!Wanted("menu")) return;
    // Each menu opened under its title; each submenu opened beside it.
    const QList<QAction*> titles = f.Form->menuBar()->actions();
    for (int i = 0; i < titles.size(); ++i) {
        QMenu* menu = titles[i]->menu();
        if (!menu) continue;
        f.Form->menuBar()->setActiveAction(titles[i]);
        Settle();
        const QString name = QString("menu%1").arg(i + 1, 2, 10, QChar('0'));
        Shoot(menu, name);
        int sub = 0;
        for (QAction* a : menu->actions()) {
            if (!a->menu() || !a->isVisible()) continue;
            const QRect at = menu->actionGeometry(a);
            a->menu()->popup(menu->mapToGlobal(at.topRight()));
            Shoot(a->menu(), QString("%1-sub%2").arg(name).arg(++sub));
            for (QAction* b : a->menu()->actions())
                if (b->menu() && b->isVisible()) {
                    b->menu()->popup(a->menu()->mapToGlobal(a->menu()->actionGeometry(b).topRight()));
                    Shoot(b->menu(), QString("%1-sub%2").arg(name).arg(++sub));
                    b->menu()->hide();
                }
            a->menu()->hide();
        }
        menu->hide();
        Settle(100);
    }
    f.Form->MainPopupMenu->popup(f.Form->mapToGlobal(QPoint(400, 300)));
    Shoot(f.Form->MainPopupMenu, "menu-popup");
    f.Form->MainPopupMenu->hide();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: DialogShots FOLDER [ko|en] [NAME...]\n");
        return 2;
    }
    Folder = QString::fromLocal8Bit(argv[1]);
    LanguageCode = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("en");
    for (int i = 3; i < argc; ++i) Only << QString::fromLocal8Bit(argv[i]);
    QDir().mkpath(Folder);
    if (!InstallLanguage(LanguageCode)) {
        std::fprintf(stderr, "DialogShots: no translation for %s\n", qPrintable(LanguageCode));
        return 1;
    }

    MainWindowShots();

    std::vector<Case> cases = {
        // File and view
        {"new-question", "actFileNew", 0, true,
         [](EditorFixture& f) { f.Form->RunCommand("actImageFlipV"); }},
        {"open", "actFileOpen"},
        {"save", "actFileSave"},
        {"exif", "TBXItemViewPhotoInfo", 0, false, OpenCameraPhoto},
        // Image
        {"resize", "actImageSizeControl"},
        {"capture-object", "TBXItemImgCaptures", 111},
        {"capture-rectangle", "TBXItemImgCaptures", 222},
        {"capture-desktop", "TBXItemImgCaptures", 333},
        // Colour and adjust
        {"compress", "TBXItemColorCompress"},
        {"rgb", "TBXItemColorChange3"},
        {"brightness", "TBXItemColorChange1", 1},
        {"hue", "TBXItemColorChange1", 2},
        // Filters
        {"rain", "actHightClassMotionBlur"},
        {"sepia", "TBXItemFilterSepia"},
        {"bluetone", "TBXItemFilterBlueTone"},
        {"wind", "TBXItemFilterWindKakusan"},
        {"wind-diagonal", "TBXItemFilterWindGizaGizaHart"},
        {"lineframe", "TBXItemFilterButtonize"},
        {"tiles", "TBXItemFilterTiles"},
        {"shear", "actViewShearImage"},
        // Effects
        {"layer", "actHightClassLayer"},
        {"mix", "actHightClassMix"},
        {"border", "actHightClassAlphaBorder"},
        {"camera", "actHightClassPCCam"},
        {"softglow", "actControlBBoshasy"},
        {"pixelblend", "actControlPixelCombine"},
        {"frame", "actHightClassInputFrame"},
        {"redeye", "actHightClassRedEye"},
        {"watermark", "actHightClassAccessory"},
        {"text", "actHightClassInputText"},
        {"comic", "actHightClassComicFilter"},
        {"batch-resize", "TBXItemBatchProcess", 1},
        {"batch-compress", "TBXItemBatchProcess", 2},
        {"batch-rename", "TBXItemBatchProcess", 3},
        {"batch-panel", "actHightClassApplyFolder"},
        // Share
        {"zip", "actResultFuncAddToZip"},
        {"web", "actResultFuncWebTrans"},
        {"mail", "actResultFuncMail", 0, true,
         [](EditorFixture& f) { f.Fakes.Desktop.Result = false; }},
        {"mail-no-picture", "actResultFuncMail", 0, false},
        {"phone-no-picture", "actResultFuncPhone", 0, false},
        {"print", "actResultFuncPrint"},
        // About
        {"about", "TBXItemAbout"},
    };
    // The advanced-filter plug-in's dialog, for each of its effects.
    for (int tag = 111; tag <= 123; ++tag) cases.push_back({QString("plugin-%1").arg(tag), "TBXItemMoreFilters", tag});
    for (const Case& c : cases) RunCase(c);
    std::printf("%d finding(s)\n", Findings);
    return 0;
}
