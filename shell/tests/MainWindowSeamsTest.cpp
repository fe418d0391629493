// What the main window offers the subsystems and the desktop: the toolbar's right-click menu
// showing and hiding the side panel in one place, a picture accepted from outside a file, and the
// shipped content copied into missing content folders.

#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "ShippedContent.h"
#include "kivo/imaging/File.h"
#include "uFunctions.h"
#include "support/EditorFixture.h"

using kivo::test::EditorFixture;

namespace {

bool Checked(const TMainForm& form, const QString& command) {
    for (QAction* a : form.CommandActionsAt(command, "menu"))
        if (!a->isChecked()) return false;
    return !form.CommandActionsAt(command, "menu").empty();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class MainWindowSeamsTest : public QObject {
    Q_OBJECT
private slots:
    void toolbarMenuHidesThePanelThroughTheViewCommand() {
        EditorFixture editor;
        TMainForm& form = *editor.Form;
        QVERIFY(!form.TBXDockablePanel->isHidden());
        QVERIFY(Checked(form, "TBXItemViewSubMenu"));

        std::unique_ptr<QMenu> menu(form.createPopupMenu());
        QVERIFY(menu);
        QAction* subMenu = nullptr;
        for (QAction* a : menu->actions()) {
            QVERIFY(a != form.TBXDockablePanel->toggleViewAction());
            if (form.CommandActionsAt("TBXItemViewSubMenu", "menu").front() == a) subMenu = a;
        }
        QVERIFY(subMenu);
        subMenu->trigger();
        QVERIFY(form.TBXDockablePanel->isHidden());
        QVERIFY(!Checked(form, "TBXItemViewSubMenu"));
        QCOMPARE(form.DecoPanel2->width(), 10);

        subMenu->trigger();
        QVERIFY(!form.TBXDockablePanel->isHidden());
        QVERIFY(Checked(form, "TBXItemViewSubMenu"));

        // The dock's own close button takes the same way.
        form.TBXDockablePanel->close();
        QVERIFY(form.TBXDockablePanel->isHidden());
        QVERIFY(!Checked(form, "TBXItemViewSubMenu"));
        QCOMPARE(form.DecoPanel2->width(), 10);
    }

    void acceptedPictureTakesTheStepsOfALoad() {
        EditorFixture editor;
        TMainForm& form = *editor.Form;
        BitmapHandle grey;
        L_CreateBitmap(&grey, 1, 30, 20, 8);
        form.ZoomPercent = 300;
        form.AcceptPicture(std::move(grey), "화면 캡처");
        QVERIFY(form.WorkBitmap.Allocated());
        QCOMPARE(form.WorkBitmap.BitsPerPixel, 24);
        QVERIFY(form.OriginalBitmap.Allocated());
        QVERIFY(kivo::test::SamePixels(form.WorkBitmap, form.OriginalBitmap));
        QCOMPARE(form.ZoomPercent, 100);
        QVERIFY(form.NoticePanel->isHidden());
        QCOMPARE(form.StatusPanelText(2), QString("화면 캡처"));
        QCOMPARE(form.StatusPanelText(5), QString("30×20×24b"));
    }

    // A name that is not valid UTF-8, given as bytes on the command line, opens, and the picture
    // saves back over it and beside it.
    void fileNameThatIsNotUtf8OpensAndSaves() {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray raw = folder + "/photo\xff\xfe.bmp";
        BitmapHandle picture;
        L_CreateBitmap(&picture, 1, 24, 16, 24);
        L_FillBitmap(&picture, 0x00336699);
        QCOMPARE(L_SaveBitmap(raw.toStdString(), &picture, FILE_BMP, 24), int(SUCCESS));

        const QString shown = RememberFileSystemPath(raw);
        QVERIFY(QFile::encodeName(shown) != raw);  // the QString alone could not reach the file
        kivo::test::EditorFixture editor({"kivoEditor", shown});
        TMainForm& form = *editor.Form;
        QVERIFY(form.WorkBitmap.Allocated());
        QCOMPARE(form.WorkBitmap.Width, 24);

        const QString beside = shown.left(shown.lastIndexOf('/') + 1) + "copy.bmp";
        editor.Fakes.Pickers.SaveAnswers.push_back({true, beside, 2});  // "Windows & OS2 (*.bmp)"
        form.actFileSaveExecute();
        BitmapHandle saved;
        QCOMPARE(L_LoadBitmap((folder + "/copy.bmp").toStdString(), &saved), int(SUCCESS));
        QVERIFY(kivo::test::SamePixels(saved, form.WorkBitmap));
    }

    void shippedContentFillsOnlyMissingFolders() {
        QTemporaryDir shipped, user;
        QDir(shipped.path()).mkpath("KIVO Frames");
        QDir(shipped.path()).mkpath("KIVO Borders/X-MAS");
        QDir(shipped.path()).mkpath("WaterMark Files");
        WriteFile(shipped.filePath("KIVO Frames/wood.kfrm"), "frame");
        WriteFile(shipped.filePath("KIVO Borders/X-MAS/star.png"), "star");
        WriteFile(shipped.filePath("WaterMark Files/logo.png"), "shipped logo");
        WriteFile(shipped.filePath("sample.jpg"), "not a folder");
        // The user already has a watermark folder of their own: it stays as it is.
        QDir(user.path()).mkpath("WaterMark Files");
        WriteFile(user.filePath("WaterMark Files/mine.png"), "mine");

        const QStringList copied = CopyMissingContentFolders(shipped.path(), user.path());
        QCOMPARE(copied, (QStringList{"KIVO Borders", "KIVO Frames"}));
        QVERIFY(QFile::exists(user.filePath("KIVO Frames/wood.kfrm")));
        QVERIFY(QFile::exists(user.filePath("KIVO Borders/X-MAS/star.png")));
        QVERIFY(!QFile::exists(user.filePath("WaterMark Files/logo.png")));
        QVERIFY(QFile::exists(user.filePath("WaterMark Files/mine.png")));
        QVERIFY(!QFile::exists(user.filePath("sample.jpg")));
        // The copies are the user's to change.
        QVERIFY(QFileInfo(user.filePath("KIVO Frames/wood.kfrm")).permissions() & QFile::WriteOwner);
        // A second start copies nothing.
        QVERIFY(CopyMissingContentFolders(shipped.path(), user.path()).isEmpty());
    }
};

QTEST_MAIN(MainWindowSeamsTest)
#include "MainWindowSeamsTest.moc"
