/*
 * Drives the editor's main window through its public members and slots with the platform replaced
 * by fakes, checking opening, saving, undo, zoom, cropping, painting, menus, hints and status
 * text. Each case builds a Fixture, whose base takes the command-line arguments and owns Form and
 * Fakes. Answers for message boxes and file dialogs are queued in the fakes before the action
 * runs, and the questions and dialog requests they record are read back afterwards. Pictures are
 * written to a per-fixture temporary folder and compared pixel by pixel. Some cases run the
 * external identify and convert tools.
 */
#include <map>
#include <memory>

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QDockWidget>
#include <QMenu>
#include <QMimeData>
#include <QListView>
#include <QMenuBar>
#include <QProcess>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "FrmAbout.h"
#include "FrmMain.h"
#include "StatusTextKo.h"
#include "ThumbStrip.h"
#include "WorkArea.h"
#include "kivo/imaging/Blur.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/FileNames.h"
#include "kivo/platform/Fakes.h"
#include "support/DngWrite.h"
#include "support/EditorFixture.h"
#include "support/Peer.h"
#include "support/PhotoFixture.h"

using namespace kivo::platform;

namespace {

// A picture whose pixels all differ, so that a wrong crop or a lost edit shows.
BitmapHandle Photo(int w, int h, int bpp = 24) {
    // The bitmap is always created at 24 bits. Pixel (x, y) is (3x, 5y, x+y), each cast to uint8_t
    // so it wraps modulo 256; for example (199, 149) gives (597 % 256, 745 % 256, 348 % 256) =
    // (85, 233, 92).
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            L_PutPixelColor(&b, x, y, RGBColor(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x + y)));
    // For any other depth the 24-bit picture is reduced with L_ColorResBitmap, so 1-, 4- and 8-bit
    // photos come from the same pattern.
    if (bpp != 24) {
        BitmapHandle out;
        L_ColorResBitmap(&b, &out, bpp, 0);
        return out;
    }
    return b;
}

// Compares every pixel of a with b shifted by the offsets, so b must be at least a's size plus the
// offset; offsets (100, 70) check a crop taken from that point of b. It returns false at the first
// difference.
bool SamePixels(const BitmapHandle& a, const BitmapHandle& b, int offsetX = 0, int offsetY = 0) {
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            if (L_GetPixelColor(&a, x, y) != L_GetPixelColor(&b, x + offsetX, y + offsetY))
                return false;
    return true;
}

// Asks the external identify tool for format, width and height, for example "JPEG 40 30". A
// 20-second timeout or a non-zero exit gives a fixed text that matches no expected value, so the
// comparison fails and shows it.
QString Identify(const QString& path) {
    QProcess p;
    p.start("identify", {"-format", "%m %w %h", path});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return "<identify failed>";
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}


// How far the text drawn in band stands out from the band's background: the largest luma
// difference from the band's most common colour.
int TextContrast(const QImage& image, const QRect& band) {
    // Counts each colour in the band clipped to the image. The most frequent colour is taken as
    // background, and the result is the largest qGray difference between any counted colour and
    // it, from 0 to 255.
    std::map<QRgb, int> counts;
    QRect r = band.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    // On a tie the colour with the lowest QRgb value wins, because std::max_element keeps the
    // first largest and the map is ordered by key.
    QRgb background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                      })->first;
    int contrast = 0;
    for (const auto& [colour, count] : counts)
        contrast = std::max(contrast, std::abs(qGray(colour) - qGray(background)));
    return contrast;
}

// Adds a temporary folder, removed with the fixture, plus helpers that write pictures into it and
// read the picture area's size.
struct Fixture : kivo::test::EditorFixture {
    QTemporaryDir Dir;

    using EditorFixture::EditorFixture;
    // Saves b at the given format and depth into the folder and returns its path. It returns an
    // empty string when the library does not report SUCCESS, which callers check with isEmpty.
    QString Write(const QString& name, const BitmapHandle& b, int format, int bpp) {
        QString path = Dir.filePath(name);
        if (L_SaveBitmap(path.toStdString(), &b, format, bpp) != SUCCESS) return {};
        return path;
    }
    // Size of the scroll area's viewport, the area the picture and the notice panel are centred
    // in; the centring tests compute their expected positions from it.
    QSize Client() const { return Form->ScrollPaintBox->viewport()->size(); }
};

}  // namespace

// Each private slot is a Qt Test case, run in declaration order; a slot ending in _data supplies
// the rows for the case of the same name.
class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    // Keeps the application from quitting when a case closes the form, which the close cases do,
    // so the cases after them still run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // Runs before every case. The paste case needs an empty clipboard, and the crop-colour case
    // counts RandSeed from zero.
    void init() {
        QGuiApplication::clipboard()->clear();
        RandSeed = 0;
    }

    // With no arguments the form stores its executable path under the machine key and opens empty:
    // notice panel shown, main caption, 100 % zoom, OfficeXP menu style, and no question asked.
    void StartWritesProgramPathAndShowsEmptyState() {
        Fixture f;
        auto value = f.Fakes.Registry.ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE/MORVANE",
                                                 "Kivo Image Editor");
        QVERIFY(value.has_value());
        QCOMPARE(*value, QCoreApplication::applicationFilePath());
        QVERIFY(!f.Form->WorkBitmap.Allocated());
        QVERIFY(!f.Form->NoticePanel->isHidden());
        QCOMPARE(f.Form->windowTitle(), MainCaption);
        QCOMPARE(f.Form->ZoomPercent, 100);
        QCOMPARE(f.Form->CurrentMenuStyle(), QString("OfficeXP"));
        QVERIFY(f.Fakes.Messages.Asked.empty());
    }

    // When the registry write fails, the form shows one message naming the program and does not
    // load the picture on its command line, even though the file exists. FailWrites is set before
    // the form is built, since the write happens while it starts.
    void RegistryFailureShowsErrorAndSkipsCommandLineFile() {
        FakePlatform fakes;
        fakes.Registry.FailWrites = true;
        QTemporaryDir dir;
        BitmapHandle b = Photo(20, 10);
        QString path = dir.filePath("start.bmp");
        QCOMPARE(L_SaveBitmap(path.toStdString(), &b, FILE_BMP, 24), int(SUCCESS));
        TMainForm form({"kivoEditor", "42", path});
        QCOMPARE(fakes.Messages.Asked.size(), size_t(1));
        QVERIFY(fakes.Messages.Asked[0].Text.contains("Kivo Image Editor"));
        QVERIFY(!form.WorkBitmap.Allocated());
    }

    // Accepted command lines are the path alone, or a number followed by the path. A lone number,
    // a folder or a missing file leave the form empty.
    void CommandLineOpensTheHostFormAndTheFileManagerForm() {
        QTemporaryDir dir;
        BitmapHandle b = Photo(20, 10, 8);
        QString path = dir.filePath("start.bmp");
        QCOMPARE(L_SaveBitmap(path.toStdString(), &b, FILE_BMP, 8), int(SUCCESS));
        {
            // "kivoEditor %f" of the desktop entry: the picture alone.
            Fixture f({"kivoEditor", path});
            QVERIFY(f.Form->WorkBitmap.Allocated());
            QCOMPARE(f.Form->CurrentFilePath, path);
        }
        // Each of these must start with no picture; the joined arguments name the failing row.
        for (const QStringList& arguments : {QStringList{"kivoEditor", "42"},
                                             QStringList{"kivoEditor", dir.path()},
                                             QStringList{"kivoEditor", "42", dir.filePath("none.bmp")}}) {
            Fixture f(arguments);
            QVERIFY2(!f.Form->WorkBitmap.Allocated(), qPrintable(arguments.join(' ')));
        }
        // The status bar of an open through the dialog, to compare with.
        QStringList dialogPanels;
        {
            Fixture f;
            f.Fakes.Pickers.OpenAnswers.push_back({true, path, 1});
            f.Form->actFileOpenExecute();
            for (int panel = 0; panel <= 5; ++panel) dialogPanels << f.Form->StatusPanelText(panel);
        }
        QCOMPARE(dialogPanels[2], path);
        QCOMPARE(dialogPanels[1], QString("0ms"));  // the fixture's clock stands still
        {
            // With a number before the path, the form opens the same file and must show the same
            // six status panels, item for item, as the dialog open above.
            Fixture f({"kivoEditor", "42", path});
            QVERIFY(f.Form->WorkBitmap.Allocated());
            QCOMPARE(f.Form->CurrentFilePath, path);
            QVERIFY(f.Form->NoticePanel->isHidden());
            QStringList panels;
            for (int panel = 0; panel <= 5; ++panel) panels << f.Form->StatusPanelText(panel);
            QCOMPARE(panels, dialogPanels);
        }
    }

    // Every depth written as BMP, from 1 to 24 bits.
    void OpenShowsLoadedDepthThenPromotes_data() {
        QTest::addColumn<int>("bpp");
        QTest::newRow("1 bit") << 1;
        QTest::newRow("4 bits") << 4;
        QTest::newRow("8 bits") << 8;
        QTest::newRow("24 bits") << 24;
    }
    void OpenShowsLoadedDepthThenPromotes() {
        QFETCH(int, bpp);
        Fixture f;
        QString path = f.Write("deep.bmp", Photo(33, 17, bpp), FILE_BMP, bpp);
        QVERIFY(!path.isEmpty());
        f.Fakes.Pickers.OpenAnswers.push_back({true, path, 1});
        // Each clock reading advances 7 ms, so the load shows as "7ms" in panel 1.
        f.Fakes.Clock.TickStep = 7;
        f.Form->actFileOpenExecute();
        QCOMPARE(f.Fakes.Pickers.OpenRequests.size(), size_t(1));
        // The open dialog's filter starts with the combined "All image files" entry, followed by
        // per-format entries separated by '|'.
        QVERIFY(f.Fakes.Pickers.OpenRequests[0].Filter.startsWith(
            "All image files |*.cal;*.img;*.png;*.gif;"));
        QVERIFY(f.Fakes.Pickers.OpenRequests[0].Filter.contains("|WordPerfect (*.wpg)|*.wpg;|"));
        QVERIFY(f.Fakes.Pickers.OpenRequests[0].Filter.contains("|WebP files (*.webp)|*.webp;"));
        // Panel 5 reports the depth as loaded, while both bitmaps are already promoted to 24 bits.
        // Only RefreshStatusBar recomputes the panel from the working bitmap.
        QCOMPARE(f.Form->StatusPanelText(5), QString("33×17×%1b").arg(bpp));
        QCOMPARE(f.Form->StatusPanelText(4), QString("100 %"));
        QCOMPARE(f.Form->StatusPanelText(1), QString("7ms"));
        QCOMPARE(f.Form->StatusPanelText(2), path);
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);
        QCOMPARE(f.Form->OriginalBitmap.BitsPerPixel, 24);
        f.Form->RefreshStatusBar();
        QCOMPARE(f.Form->StatusPanelText(5), QString("33×17×24b"));
    }

    // A camera's DNG (a Bayer mosaic of a known scene, turned by its orientation) opens as the
    // scene through the open dialog, whose "All image files" lists every RAW name the library
    // reads, and from the command line.
    void CameraRawOpensThroughTheDialogAndTheCommandLine() {
        QTemporaryDir dir;
        // A 120 × 80 scene, blurred, is written as a mosaic DNG with orientation tag 6. The
        // expected shown size is the scene's own 120 × 80, so the editor must turn the image back.
        BitmapHandle scene = kivo::test::MakePhotoFixture(120, 80);
        QCOMPARE(L_GaussianFilterBitmap(&scene, 8), int(SUCCESS));
        kivo::test::DngOptions options;
        options.Orientation = 6;
        const QString path = dir.filePath("IMG_0001.DNG");
        QVERIFY(kivo::test::WriteDng(scene, path.toStdString(), options));
        // A shown picture must have a PSNR of at least 30 dB against the scene, since a picture
        // rebuilt from a mosaic cannot match it exactly.
        auto expectScene = [&](const BitmapHandle& shown) {
            QCOMPARE(shown.Width, 120);
            QCOMPARE(shown.Height, 80);
            const double psnr = kivo::test::Psnr(shown, scene);
            QVERIFY2(psnr >= 30, qPrintable(QString::number(psnr)));
        };
        {
            Fixture f;
            f.Fakes.Pickers.OpenAnswers.push_back({true, path, 1});
            f.Form->actFileOpenExecute();
            QCOMPARE(f.Fakes.Pickers.OpenRequests.size(), size_t(1));
            // section('|', 1, 1) is the text between the first and second '|', the pattern list of
            // the first filter entry. It is split on ';' into patterns such as "*.png".
            const QStringList all =
                f.Fakes.Pickers.OpenRequests[0].Filter.section('|', 1, 1).split(';');
            // Every extension the RAW codec reports must appear as a pattern in that list.
            const std::vector<std::string> raw = kivo::CodecExtensions("RAW");
            QVERIFY(!raw.empty());
            for (const std::string& ext : raw)
                QVERIFY2(all.contains("*" + QString::fromStdString(ext)), ext.c_str());
            QVERIFY(f.Fakes.Messages.Asked.empty());
            expectScene(f.Form->WorkBitmap);
            QCOMPARE(f.Form->CurrentFilePath, path);
            QCOMPARE(f.Form->StatusPanelText(2), path);
        }
        {
            // The same file, given alone on the command line, opens the same way.
            Fixture f({"kivoEditor", path});
            expectScene(f.Form->WorkBitmap);
            QCOMPARE(f.Form->CurrentFilePath, path);
        }
    }

    void ThumbnailOpenTimesAndCollapsesSeparators() {
        Fixture f;
        QString path = f.Write("thumb.bmp", Photo(9, 4, 8), FILE_BMP, 8);
        // The file is opened through a path with a doubled separator. The status file name and
        // panel 2 must come out with a single separator, equal to the path Write returned.
        QString doubled = f.Dir.path() + "//thumb.bmp";
        f.Fakes.Clock.TickStep = 12;
        f.Form->CurrentFilePath = doubled;  // set by the strip before it calls
        // With TickStep 12, panel 1 shows 12ms. Like a dialog open, panel 5 reports the loaded
        // depth of 8 while the working bitmap is 24 bits.
        f.Form->OpenImagePathTimed(doubled);
        QCOMPARE(f.Form->StatusPanelText(1), QString("12ms"));
        QCOMPARE(f.Form->StatusFileName, path);
        QCOMPARE(f.Form->StatusPanelText(2), path);
        QCOMPARE(f.Form->StatusPanelText(5), QString("9×4×8b"));
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);
    }

    // Each row is a file that fails to load: a JPEG cut to a third, a DNG cut in half, an empty
    // BMP, and plain text under PNG and GIF names. The whole JPEG and DNG are written to a folder
    // that lasts only while the rows are built; the rows carry the bytes.
    void DamagedFileKeepsTheCurrentPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        BitmapHandle photo = Photo(64, 48);
        QTemporaryDir dir;
        QString jpeg = dir.filePath("whole.jpg");
        QCOMPARE(L_SaveBitmap(jpeg.toStdString(), &photo, FILE_JPEG, 24), int(SUCCESS));
        QFile whole(jpeg);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QByteArray bytes = whole.readAll();
        QTest::newRow("truncated.jpg") << "truncated.jpg" << bytes.left(bytes.size() / 3);
        const QString dng = dir.filePath("whole.dng");
        QVERIFY(kivo::test::WriteDng(photo, dng.toStdString(), kivo::test::DngOptions{}));
        QFile camera(dng);
        QVERIFY(camera.open(QIODevice::ReadOnly));
        const QByteArray raw = camera.readAll();
        QTest::newRow("truncated.dng") << "truncated.dng" << raw.left(raw.size() / 2);
        QTest::newRow("empty.bmp") << "empty.bmp" << QByteArray();
        QTest::newRow("text-named.png") << "text-named.png" << QByteArray("not a picture at all");
        QTest::newRow("text-named.gif") << "text-named.gif" << QByteArray("GIF? no, text");
    }
    void DamagedFileKeepsTheCurrentPicture() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        Fixture f;
        QString before = f.Write("before.bmp", Photo(30, 20), FILE_BMP, 24);
        f.Fakes.Pickers.OpenAnswers.push_back({true, before, 1});
        f.Form->actFileOpenExecute();
        // Kept to compare with after the failed open.
        BitmapHandle shown = f.Form->WorkBitmap;
        f.Form->PushUndo();  // edited: the open asks first, answered No
        QStringList panels;
        // The status bar before the failed open, panel by panel.
        for (int panel = 0; panel <= 5; ++panel) panels << f.Form->StatusPanelText(panel);
        const QString title = f.Form->windowTitle();

        QString path = f.Dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        BitmapHandle probe;
        // The library's own error code for this file, so the message can be checked for the
        // matching reason text.
        int reason = L_LoadBitmap(path.toStdString(), &probe, 0, 1);
        // The second open, of the broken file; the save question comes first because of the undo
        // copy.
        f.Fakes.Pickers.OpenAnswers.push_back({true, path, 1});
        f.Form->actFileOpenExecute();

        // The picture, its original, the file name and the status bar stay; the user is told.
        QVERIFY(f.Form->WorkBitmap.Allocated());
        QVERIFY(kivo::test::SamePixels(shown, f.Form->WorkBitmap));
        QVERIFY(kivo::test::SamePixels(shown, f.Form->OriginalBitmap));
        QCOMPARE(f.Form->CurrentFilePath, before);
        QCOMPARE(f.Form->windowTitle(), title);
        QVERIFY(f.Form->NoticePanel->isHidden());
        for (int panel = 0; panel <= 5; ++panel)
            QCOMPARE(f.Form->StatusPanelText(panel), panels[panel]);
        // The progress gauge is hidden again after the failure.
        QVERIFY(!f.Form->Gauge->isVisibleTo(f.Form.get()));
        // The edits are still there and still unsaved.
        QVERIFY(f.Form->Modified);
        // Exactly two messages: the save question, then the load error naming the path.
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(2));
        QVERIFY(f.Fakes.Messages.Asked[0].ButtonsShown == Buttons::YesNoCancel);
        const QString text = f.Fakes.Messages.Asked[1].Text;
        QVERIFY2(text.contains(path), qPrintable(text));
        if (!name.endsWith(".gif"))  // GIF files are read by the platform's reader
            QVERIFY2(reason < 0 && text.contains(QString::fromUtf8(StatusTextKo(reason))), qPrintable(text));
        // Every load error carries the reason line, whatever reader was used.
        QVERIFY(text.contains("원인 : "));
    }

    void OpeningGifGoesThroughTheClipboard() {
        Fixture f;
        QString path = f.Dir.filePath("anim.gif");
        // Written by ImageMagick, read by the platform's GIF reader.
        QCOMPARE(QProcess::execute("convert", {"-size", "12x9", "xc:rgb(200,30,40)", path}), 0);
        // Text is put on the clipboard before the open, so a clipboard still holding it would show
        // the picture never went through.
        QGuiApplication::clipboard()->setText("before");
        f.Form->OpenImagePath(path);
        QVERIFY(f.Form->WorkBitmap.Allocated());
        QImage onClipboard = QGuiApplication::clipboard()->image();
        // The clipboard keeps the picture after the open, at its 12 × 9 size and solid colour, and
        // the working bitmap has the same colour.
        QCOMPARE(onClipboard.size(), QSize(12, 9));
        QCOMPARE(QColor(onClipboard.pixel(3, 3)), QColor(200, 30, 40));
        QCOMPARE(L_GetPixelColor(&f.Form->WorkBitmap, 5, 5), RGBColor(200, 30, 40));
    }

    void OpenKeepsUndoOfPreviousPicture() {
        Fixture f;
        // Opening does not clear undo. The slot still holds the 30 × 20 picture pushed before, so
        // undo brings it back even though the new picture is 8 × 8.
        f.Load(Photo(30, 20));
        f.Form->PushUndo();
        BitmapHandle first = f.Form->WorkBitmap;
        QString path = f.Write("second.bmp", Photo(8, 8), FILE_BMP, 24);
        f.Form->Modified = false;  // no prompt for this test
        f.Form->OpenChosenFile(path);
        QCOMPARE(f.Form->WorkBitmap.Width, 8);
        f.Form->actEditUndoExecute();
        QCOMPARE(f.Form->WorkBitmap.Width, 30);
        QVERIFY(SamePixels(first, f.Form->WorkBitmap));
    }

    // The save question is asked only when Modified is set and an undo copy exists; Modified alone
    // asks nothing.
    void ConfirmSaveChangesAsksOnlyWhenChangedWithUndo() {
        Fixture f;
        f.Load(Photo(10, 10));
        f.Form->Modified = true;  // changed, but nothing to undo: no question
        f.Form->ConfirmSaveChanges();
        QVERIFY(f.Fakes.Messages.Asked.empty());
        f.Form->PushUndo();
        // Answering No clears Modified without opening the save dialog.
        f.Fakes.Messages.Answers.push_back(Answer::No);
        f.Form->ConfirmSaveChanges();
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(f.Fakes.Messages.Asked[0].Text,
                 QString("이미지가 변경 되었습니다.\r\n\r\n변경된 이미지를 저장 하시겠습니까?."));
        QCOMPARE(f.Fakes.Messages.Asked[0].Caption, MessageCaption);
        QVERIFY(f.Fakes.Messages.Asked[0].ButtonsShown == Buttons::YesNoCancel);
        QVERIFY(!f.Form->Modified);
        QVERIFY(f.Fakes.Pickers.SaveRequests.empty());
        // Yes opens the save dialog; cancelling it keeps the edits and stops the caller.
        f.Form->PushUndo();
        f.Fakes.Messages.Answers.push_back(Answer::Yes);
        // No save answer is queued, so the save dialog comes back cancelled and ConfirmSaveChanges
        // returns false.
        QVERIFY(!f.Form->ConfirmSaveChanges());
        QCOMPARE(f.Fakes.Pickers.SaveRequests.size(), size_t(1));
        QVERIFY(f.Form->Modified);
    }

    // Yes to the question, then the save dialog cancelled or the save failing: the file asked
    // for is not opened and the edits are still there.
    void OpenAfterUnsavedYesKeepsTheEdits_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("save dialog cancelled") << true;
        QTest::newRow("save failed") << false;
    }
    void OpenAfterUnsavedYesKeepsTheEdits() {
        QFETCH(bool, cancel);
        Fixture f;
        f.Load(Photo(30, 20));
        f.Form->PushUndo();
        BitmapHandle edited = f.Form->WorkBitmap;
        QString other = f.Write("other.bmp", Photo(8, 8), FILE_BMP, 24);
        f.Fakes.Messages.Answers.push_back(Answer::Yes);
        // With no save answer queued the dialog is cancelled; with one, the save goes to a folder
        // that does not exist and fails.
        if (!cancel) f.Fakes.Pickers.SaveAnswers.push_back({true, "/nonexistent-folder/a.jpg", 1});
        f.Fakes.Pickers.OpenAnswers.push_back({true, other, 1});
        f.Form->actFileOpenExecute();
        // Either way there is one save dialog, and the 30 × 20 edited picture stays.
        QCOMPARE(f.Fakes.Pickers.SaveRequests.size(), size_t(1));
        QCOMPARE(f.Form->WorkBitmap.Width, 30);
        QVERIFY(kivo::test::SamePixels(edited, f.Form->WorkBitmap));
        QVERIFY(f.Form->Modified);
        // So the next open asks again.
        f.Fakes.Messages.Asked.clear();
        f.Fakes.Pickers.OpenAnswers.push_back({true, other, 1});
        f.Form->actFileOpenExecute();  // answered No
        // The second open asks again, and this time the 8 × 8 file replaces the picture.
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(f.Form->WorkBitmap.Width, 8);
    }

    // Closing the window (menu "종료" or the title bar) with unsaved edits asks first.
    void CloseAsksAboutUnsavedEdits_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveTo");  // empty: the save dialog is cancelled
        QTest::addColumn<bool>("closes");
        // Only No, or Yes followed by a save that succeeds, lets the window close.
        const int yes = int(Answer::Yes), no = int(Answer::No);
        QTest::newRow("menu, No closes") << true << no << QString() << true;
        QTest::newRow("menu, Yes then cancel stays") << true << yes << QString() << false;
        QTest::newRow("title bar, No closes") << false << no << QString() << true;
        QTest::newRow("title bar, Yes then cancel stays") << false << yes << QString() << false;
        QTest::newRow("title bar, Yes, failed save stays")
            << false << yes << QString("/nonexistent-folder/a.jpg") << false;
        QTest::newRow("title bar, Yes, saved closes") << false << yes << QString("saved.jpg") << true;
    }
    void CloseAsksAboutUnsavedEdits() {
        QFETCH(bool, fromMenu);
        QFETCH(int, answer);
        QFETCH(QString, saveTo);
        QFETCH(bool, closes);
        Fixture f;
        f.Load(Photo(30, 20));
        f.Form->PushUndo();
        f.Fakes.Messages.Answers.push_back(Answer(answer));
        // A relative target goes into the fixture's folder; a target starting with '/' is used as
        // given.
        if (!saveTo.isEmpty())
            f.Fakes.Pickers.SaveAnswers.push_back(
                {true, saveTo.startsWith('/') ? saveTo : f.Dir.filePath(saveTo), 1});
        if (fromMenu) {
            f.Click("menu", "종료");
        } else {
            // What the window manager's close button sends.
            QCloseEvent event;
            QCoreApplication::sendEvent(f.Form.get(), &event);
            if (event.isAccepted()) f.Form->hide();
        }
        // There is one message, the save question, unless Yes led to a save that failed, which
        // adds the error message.
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(answer == int(Answer::Yes) && !closes &&
                                                              !saveTo.isEmpty() ? 2 : 1));
        QCOMPARE(f.Fakes.Messages.Asked[0].Text,
                 QString("이미지가 변경 되었습니다.\r\n\r\n변경된 이미지를 저장 하시겠습니까?."));
        QCOMPARE(f.Form->isVisible(), !closes);
        // A closed form has freed its picture; a form that stays open keeps it.
        QCOMPARE(f.Form->WorkBitmap.Allocated(), !closes);
        // A successful save on close wrote the file into the folder.
        if (!saveTo.isEmpty() && closes) QVERIFY(QFileInfo::exists(f.Dir.filePath(saveTo)));
    }

    // 취소 on the save question (also what Esc and the question's title-bar close give) goes
    // back to the picture on every way that asks it: no close, no open, no save dialog.
    void CancelOnTheSaveQuestionChangesNothing_data() {
        QTest::addColumn<QString>("way");
        // One row for each way the form asks the save question before it replaces or drops the
        // picture.
        for (const char* way : {"menu 종료", "title-bar close", "open dialog", "drop",
                                "strip 사진 올리기", "새작업", "capture"})
            QTest::newRow(way) << QString(way);
    }
    void CancelOnTheSaveQuestionChangesNothing() {
        QFETCH(QString, way);
        Fixture f;
        const QString other = f.Write("other.bmp", Photo(8, 8), FILE_BMP, 24);
        // Points the thumbnail strip at the test folder, which holds other.bmp, so the strip
        // branch has a first thumbnail to load.
        f.Form->ThumbStrip->PTShellTreeChange(f.Dir.path());
        f.Load(Photo(30, 20));
        f.Form->CurrentFilePath = f.Dir.filePath("edited.jpg");
        f.Form->PushUndo();
        // A pixel is changed after the undo push, so the working picture and the undo copy differ
        // and a swap of the two would fail the checks below.
        L_PutPixelColor(&f.Form->WorkBitmap, 1, 1, RGBColor(1, 2, 3));
        const BitmapHandle edited = f.Form->WorkBitmap, undo = f.Form->UndoBitmap();
        f.Fakes.Messages.Answers.push_back(Answer::Cancel);
        if (way == "menu 종료") {
            f.Click("menu", "종료");
        } else if (way == "title-bar close") {
            QCloseEvent event;
            QCoreApplication::sendEvent(f.Form.get(), &event);
            // Cancel leaves the close event ignored, so the window stays open.
            QVERIFY(!event.isAccepted());
        } else if (way == "open dialog") {
            f.Fakes.Pickers.OpenAnswers.push_back({true, other, 1});
            f.Form->actFileOpenExecute();
        } else if (way == "drop") {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(other)});
            QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(f.Form->ScrollPaintBox->viewport(), &enter);
            QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(f.Form->ScrollPaintBox->viewport(), &drop);
        } else if (way == "새작업") {
            f.Click("menu", "새작업");
        } else if (way == "capture") {
            f.Form->AcceptPicture(Photo(9, 9), "capture");
        } else {
            // The strip branch selects the first thumbnail and presses the strip's load button.
            f.Form->ThumbView->setCurrentIndex(f.Form->ThumbView->model()->index(0, 0));
            f.Form->findChild<QToolButton*>("ImgUpToScrollPaintBox")->click();
        }
        // Whichever way the question was reached, it is asked exactly once and no save dialog
        // opens.
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
        QVERIFY(f.Fakes.Messages.Asked[0].ButtonsShown == Buttons::YesNoCancel);
        QVERIFY(f.Fakes.Pickers.SaveRequests.empty());
        QVERIFY(f.Form->isVisible());
        QVERIFY(f.Form->Modified);
        QVERIFY(SamePixels(f.Form->WorkBitmap, edited));
        QVERIFY(SamePixels(f.Form->UndoBitmap(), undo));
        QCOMPARE(f.Form->CurrentFilePath, f.Dir.filePath("edited.jpg"));
    }

    void CloseWithoutEditsDoesNotAsk() {
        Fixture f;
        f.Load(Photo(30, 20));
        // close() returns true with no question, because Load alone leaves no undo copy.
        QVERIFY(f.Form->close());
        QVERIFY(f.Fakes.Messages.Asked.empty());
    }

    // Rules by row, with filter 1 JPEG, 2 BMP and 10 PSD. A chosen extension that matches the
    // filter is kept in any case. Any other extension gets the filter's extension appended, and a
    // name without one gets it added. An unknown index saves JPEG with .jpg appended.
    void SaveNameRules_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("identified");
        QTest::newRow("photo.JPG keeps its name") << "photo.JPG" << 1 << "photo.JPG" << "JPEG";
        QTest::newRow("photo.jpeg gets .jpg") << "photo.jpeg" << 1 << "photo.jpeg.jpg" << "JPEG";
        QTest::newRow("BMP filter on photo.jpg") << "photo.jpg" << 2 << "photo.jpg.bmp" << "BMP3";
        QTest::newRow("no extension, PSD") << "photo" << 10 << "photo.psd" << "PSD";
        QTest::newRow("upper-case extension kept") << "PHOTO.PSD" << 10 << "PHOTO.PSD" << "PSD";
        QTest::newRow("unknown index saves JPEG") << "photo.xyz" << 99 << "photo.xyz.jpg" << "JPEG";
    }
    void SaveNameRules() {
        QFETCH(QString, chosen);
        QFETCH(int, filterIndex);
        QFETCH(QString, saved);
        QFETCH(QString, identified);
        Fixture f;
        f.Load(Photo(40, 30));
        f.Form->PushUndo();
        f.Fakes.Pickers.SaveAnswers.push_back({true, f.Dir.filePath(chosen), filterIndex});
        // PushUndo made the picture modified, and a successful save clears the flag.
        f.Form->actFileSaveExecute();
        QVERIFY(!f.Form->Modified);
        QVERIFY2(f.Fakes.Messages.Asked.empty(),
                 f.Fakes.Messages.Asked.empty() ? "" : qPrintable(f.Fakes.Messages.Asked[0].Text));
        QVERIFY(QFileInfo::exists(f.Dir.filePath(saved)));
        // identify must report the row's format at 40 × 30; BMP3 is the name it gives the written
        // BMP.
        QCOMPARE(Identify(f.Dir.filePath(saved)), identified + " 40 30");
        QVERIFY(f.Fakes.Host.Notified.empty());  // no host on the command line
    }

    // A file that is there already is replaced only after 예 to the question; 아니요 (the
    // default, and Esc) goes back to the save dialog on that name, which may then be cancelled
    // or given another name. The name asked about is the one the file would get.
    void SaveAsksBeforeReplacingAFile_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("then");  // the second dialog's name; empty: cancelled
        QTest::addColumn<QString>("written");
        const int yes = int(Answer::Yes), no = int(Answer::No);
        QTest::newRow("예 replaces") << "trip.jpg" << yes << QString() << "trip.jpg";
        QTest::newRow("아니요, then cancel") << "trip.jpg" << no << QString() << QString();
        QTest::newRow("아니요, then another name") << "trip.jpg" << no << "trip2.jpg" << "trip2.jpg";
        QTest::newRow("name without extension") << "trip" << no << QString() << QString();
    }
    void SaveAsksBeforeReplacingAFile() {
        QFETCH(QString, chosen);
        QFETCH(int, answer);
        QFETCH(QString, then);
        QFETCH(QString, written);
        Fixture f;
        // An existing trip.jpg of 294 KiB of 'x', whose size shows whether it was replaced.
        const QByteArray before(294 * 1024, 'x');
        QFile existing(f.Dir.filePath("trip.jpg"));
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write(before) == before.size());
        existing.close();
        f.Load(Photo(40, 30));
        f.Form->PushUndo();
        f.Fakes.Pickers.SaveAnswers.push_back({true, f.Dir.filePath(chosen), 1});
        if (!then.isEmpty()) f.Fakes.Pickers.SaveAnswers.push_back({true, f.Dir.filePath(then), 1});
        // The answer to the replace question. A second save dialog with no queued answer comes
        // back cancelled.
        f.Fakes.Messages.Answers.push_back(Answer(answer));
        f.Form->actFileSaveExecute();

        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(f.Fakes.Messages.Asked[0].Text,
                 QString("\"trip.jpg\" 파일이 이미 있습니다.\r\n\r\n바꾸시겠습니까?"));
        QVERIFY(f.Fakes.Messages.Asked[0].ButtonsShown == Buttons::YesNoDefaultNo);
        const bool replaced = written == "trip.jpg";
        // Replacing takes one dialog; No brings a second one.
        QCOMPARE(f.Fakes.Pickers.SaveRequests.size(), size_t(replaced ? 1 : 2));
        if (!replaced) {  // back in the dialog, on the name asked about
            QCOMPARE(f.Fakes.Pickers.SaveRequests[1].FileName, QString("trip.jpg"));
            QCOMPARE(f.Fakes.Pickers.SaveRequests[1].InitialDir, f.Dir.path());
        }
        QCOMPARE(QFileInfo(f.Dir.filePath("trip.jpg")).size() == before.size(), !replaced);
        if (!written.isEmpty()) QCOMPARE(Identify(f.Dir.filePath(written)), QString("JPEG 40 30"));
        // Modified stays set only when nothing was written.
        QCOMPARE(f.Form->Modified, written.isEmpty());
    }

    // The message names the file, its depth and the system's reason the save failed.
    void SaveFailureReportsNameDepthAndReasonAndDoesNotNotify_data() {
        QTest::addColumn<QString>("target");  // in the test's folder; "/..." as it is
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "/nonexistent-folder/out.jpg" << "폴더가 없습니다";
        QTest::newRow("read-only file") << "out.jpg" << "읽기 전용 파일입니다";
    }
    void SaveFailureReportsNameDepthAndReasonAndDoesNotNotify() {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        // A host number 4711 and a start file that does not exist: the form starts empty and must
        // still not notify the host when the save fails.
        Fixture f({"kivoEditor", "4711", "/nowhere/start.jpg"});
        f.Load(Photo(16, 16));
        f.Form->PushUndo();
        const QString path = target.startsWith('/') ? target : f.Dir.filePath(target);
        // For the read-only row, an existing file with known contents is made read-only, and its
        // contents must survive.
        if (!target.startsWith('/')) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("precious") == 8);
            old.close();
            QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        f.Fakes.Pickers.SaveAnswers.push_back({true, path, 1});
        const bool exists = QFileInfo::exists(path);
        // An existing file first brings the replace question, answered Yes, so the save is
        // actually tried.
        if (exists) f.Fakes.Messages.Answers.push_back(Answer::Yes);  // replace it
        f.Form->actFileSaveExecute();
        QVERIFY(f.Form->Modified);  // nothing was saved: the next open must still ask
        // The failure message comes last, after the replace question if there was one. It names
        // only the file's base name, the depth 24 and the reason.
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(exists ? 2 : 1));
        QCOMPARE(f.Fakes.Messages.Asked.back().Text,
                 "이미지를 저장할 수 없습니다.\r\n\r\n화일이름 : out.jpg\r\n컬러비트 : 24\r\n원인 : " +
                     reason);
        QVERIFY(f.Fakes.Host.Notified.empty());
        if (!target.startsWith('/')) {
            // The read-only file still holds its old contents.
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("precious"));
        }
    }

    void SuccessfulSaveNotifiesHostEvenWhenStartFileWasMissing() {
        // The start file is missing, yet the host number from the command line is kept.
        Fixture f({"kivoEditor", "4711", "/nowhere/start.jpg"});
        QVERIFY(!f.Form->WorkBitmap.Allocated());
        f.Load(Photo(16, 16));
        // A current path in the test folder gives the save dialog its starting folder.
        f.Form->CurrentFilePath = f.Dir.filePath("original.jpg");
        QString target = f.Dir.filePath("done.jpg");
        f.Fakes.Pickers.SaveAnswers.push_back({true, target, 1});
        f.Form->actFileSaveExecute();
        // Exactly one notification, carrying the host number and the saved path.
        QCOMPARE(f.Fakes.Host.Notified.size(), size_t(1));
        QCOMPARE(f.Fakes.Host.Notified[0].first, uint64_t(4711));
        // Without an overwrite question, the dialog must not offer the original's name.
        QCOMPARE(f.Fakes.Pickers.SaveRequests[0].FileName, QString());
        QCOMPARE(f.Fakes.Pickers.SaveRequests[0].InitialDir, f.Dir.path());
        QCOMPARE(f.Fakes.Host.Notified[0].second, target);
    }

    void SaveWithoutPicture() {
        Fixture f;
        f.Form->actFileSaveExecute();
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(f.Fakes.Messages.Asked[0].Text, QString("저장 할 이미지가 없습니다."));
        QVERIFY(f.Fakes.Pickers.SaveRequests.empty());
    }

    void UndoTwiceSecondDoesNothing() {
        Fixture f;
        f.Load(Photo(20, 20));
        BitmapHandle before = f.Form->WorkBitmap;
        // PushUndo stores the current picture and sets Modified.
        f.Form->PushUndo();
        QVERIFY(f.Form->Modified);
        L_FillBitmap(&f.Form->WorkBitmap, RGBColor(0, 0, 0));
        // Undo restores the stored picture and empties the slot, so there is a single undo level.
        f.Form->actEditUndoExecute();
        QVERIFY(SamePixels(before, f.Form->WorkBitmap));
        QVERIFY(!f.Form->UndoBitmap().Allocated());
        L_FillBitmap(&f.Form->WorkBitmap, RGBColor(9, 9, 9));
        // A second undo finds the slot empty and leaves the new fill in place.
        f.Form->actEditUndoExecute();
        QCOMPARE(L_GetPixelColor(&f.Form->WorkBitmap, 3, 3), RGBColor(9, 9, 9));
        QVERIFY(f.Form->Modified);  // undo leaves the flag alone
    }

    void RestoreOriginalKeepsUndo() {
        Fixture f;
        f.Load(Photo(20, 20));
        f.Form->PushUndo();
        L_FillBitmap(&f.Form->WorkBitmap, RGBColor(0, 0, 0));
        // Restoring copies the original over the working picture and clears Modified, but keeps
        // the undo copy.
        f.Form->TBXItemOriginalImgClick();
        QVERIFY(!f.Form->Modified);
        QVERIFY(SamePixels(f.Form->OriginalBitmap, f.Form->WorkBitmap));
        QVERIFY(f.Form->UndoBitmap().Allocated());
        // Without an original the working picture stays.
        L_FreeBitmap(&f.Form->OriginalBitmap);
        f.Form->Modified = true;
        f.Form->TBXItemOriginalImgClick();
        QVERIFY(f.Form->WorkBitmap.Allocated());
        QVERIFY(f.Form->Modified);
    }

    void PasteWithEmptyClipboard() {
        Fixture f;
        f.Load(Photo(20, 12));
        BitmapHandle before = f.Form->WorkBitmap;
        L_FillBitmap(&f.Form->OriginalBitmap, RGBColor(1, 1, 1));  // to see it replaced
        // init cleared the clipboard, so the paste finds nothing and an information message says
        // so.
        f.Form->actEditPasteExecute();
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(f.Fakes.Messages.Asked[0].Text, QString("\"붙여넣기\" 할 데이터가 없습니다."));
        QVERIFY(f.Fakes.Messages.Asked[0].IconShown == Icon::Information);
        // Even with nothing pasted, the undo copy and the original end up equal to the working
        // picture, and Modified is set.
        QVERIFY(SamePixels(before, f.Form->WorkBitmap));
        QVERIFY(SamePixels(before, f.Form->UndoBitmap()));
        QVERIFY(SamePixels(before, f.Form->OriginalBitmap));
        QVERIFY(f.Form->Modified);
    }

    void CopyThenPastePromotesAndResetsZoom() {
        Fixture f;
        f.Load(Photo(21, 13, 8));
        f.Form->SetZoom(50);
        // Copies the 8-bit picture at 50 % zoom, then empties the form.
        f.Form->actEditCopyExecute();
        f.Form->actFileNewExecute();
        QVERIFY(!f.Form->WorkBitmap.Allocated());
        // Pasting it back promotes it to 24 bits, resets zoom to 100 %, hides the notice panel and
        // makes it the new original.
        f.Form->actEditPasteExecute();
        QVERIFY(f.Fakes.Messages.Asked.empty());
        QCOMPARE(f.Form->WorkBitmap.Width, 21);
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);
        QCOMPARE(f.Form->ZoomPercent, 100);
        QVERIFY(f.Form->NoticePanel->isHidden());
        QVERIFY(SamePixels(f.Form->WorkBitmap, f.Form->OriginalBitmap));
    }

    // New frees the working, original and undo pictures, clears Modified, resets zoom and empties
    // all six status panels.
    void NewEmptiesEverything() {
        Fixture f;
        f.Load(Photo(20, 20));
        f.Form->PushUndo();
        f.Form->SetZoom(200);
        f.Form->actFileNewExecute();
        QVERIFY(!f.Form->WorkBitmap.Allocated());
        QVERIFY(!f.Form->OriginalBitmap.Allocated());
        QVERIFY(!f.Form->UndoBitmap().Allocated());
        QVERIFY(!f.Form->Modified);
        QCOMPARE(f.Form->ZoomPercent, 100);
        QVERIFY(!f.Form->NoticePanel->isHidden());
        for (int i = 0; i <= 5; ++i) QCOMPARE(f.Form->StatusPanelText(i), QString());
    }

    // In and out move by 10 within 20 to 300 percent: 295 + 10 caps at 300, 25 − 10 stops at 20,
    // and 33 moves to 23 or 43. The x2, x3, /2 and /3 entries multiply or divide, with 100 / 3
    // truncated to 33. Actual size sets 100.
    void ZoomSteps_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("in from 300 stays") << "actViewZoomIn" << 300 << 300;
        QTest::newRow("in from 295 caps") << "actViewZoomIn" << 295 << 300;
        QTest::newRow("out from 25 gives 20") << "actViewZoomOut" << 25 << 20;
        QTest::newRow("out from 33 gives 23") << "actViewZoomOut" << 33 << 23;
        QTest::newRow("in from 33 gives 43") << "actViewZoomIn" << 33 << 43;
        QTest::newRow("actual") << "actViewZoomActual" << 43 << 100;
        QTest::newRow("x2") << "TBXItemZoomInX2" << 100 << 200;
        QTest::newRow("x3") << "TBXItemZoomInX3" << 100 << 300;
        QTest::newRow("/2") << "TBXItemZoomOutX2" << 100 << 50;
        QTest::newRow("/3") << "TBXItemZoomOutX3" << 100 << 33;
    }
    void ZoomSteps() {
        QFETCH(QString, command);
        QFETCH(int, from);
        QFETCH(int, to);
        Fixture f;
        f.Load(Photo(50, 40));
        f.Form->ZoomPercent = from;
        // RunCommand must accept the command name; panel 4 then shows the new zoom.
        QVERIFY(f.Form->RunCommand(command));
        QCOMPARE(f.Form->ZoomPercent, to);
        QCOMPARE(f.Form->StatusPanelText(4), QString("%1 %").arg(to));
    }

    // Without a picture, neither zoom-in nor the x3 reduction moves the zoom from 100.
    void ZoomWithoutPictureChangesNothing() {
        Fixture f;
        f.Form->actViewZoomInExecute();
        f.Form->RunCommand("TBXItemZoomOutX3");
        QCOMPARE(f.Form->ZoomPercent, 100);
    }

    void CropBandMapsAtTheCentringOffset() {
        Fixture f;
        f.Load(Photo(200, 150));
        QSize client = f.Client();
        QVERIFY(client.width() > 200 && client.height() > 150);
        int32_t ox, oy;
        // When the picture is smaller than the viewport, CentringOffset is half the spare width
        // and height, rounded down.
        f.Form->CentringOffset(ox, oy);
        QCOMPARE(ox, (client.width() - 200) / 2);
        QCOMPARE(oy, (client.height() - 150) / 2);
        f.Form->TBXItemImageCropClick();
        QVERIFY(f.Form->btnCrop->isChecked());
        f.Form->ScrollPaintBoxMouseDown(ox + 10, oy + 10);
        // A press with no band yet hits no handle, so CropHandle is -1.
        QCOMPARE(f.Form->CropHandle, -1);
        f.Form->ScrollPaintBoxMouseMove(ox + 60, oy + 40);
        // While dragging, the readout shows the band's size: 60 − 10 by 40 − 10.
        QCOMPARE(f.Form->MousePosPanel->text(), QString("       W : 50, H : 30"));
        f.Form->ScrollPaintBoxMouseUp(ox + 60, oy + 40);
        // The band is stored in picture coordinates, without the centring offset, as left, top,
        // right, bottom.
        QCOMPARE(f.Form->CropRect, (TRect{10, 10, 60, 40}));
        QVERIFY(!f.Form->CropDragging);

        // Right to left and bottom to top: normalised on release.
        f.Form->ScrollPaintBoxMouseDown(ox + 150, oy + 100);
        f.Form->ScrollPaintBoxMouseMove(ox + 100, oy + 70);
        f.Form->ScrollPaintBoxMouseUp(ox + 100, oy + 70);
        QCOMPARE(f.Form->CropRect, (TRect{100, 70, 150, 100}));
    }

    void CropBandMapsAtZoomAndScroll() {
        Fixture f;
        f.Load(Photo(2000, 1500));
        f.Form->SetZoom(50);  // 1000 × 750, larger than the area: no centring
        // The scroll offsets of 40 and 20 are added to the client points before they are divided
        // by the zoom.
        f.Form->ScrollPaintBox->horizontalScrollBar()->setValue(40);
        f.Form->ScrollPaintBox->verticalScrollBar()->setValue(20);
        f.Form->TBXItemImageCropClick();
        f.Form->ScrollPaintBoxMouseDown(10, 10);
        f.Form->ScrollPaintBoxMouseMove(110, 60);
        f.Form->ScrollPaintBoxMouseUp(110, 60);
        // Client (10, 10) is zoomed (50, 30), image (100, 60); 100 × 50 client pixels are 200 × 100.
        QCOMPARE(f.Form->CropRect, (TRect{100, 60, 300, 160}));
        // ImageToScreen maps the stored band back to the client rectangle it was drawn from.
        QCOMPARE(f.Form->ImageToScreen(f.Form->CropRect), (TRect{10, 10, 110, 60}));
    }

    void DoubleClickCropsToPictureEdges() {
        Fixture f;
        BitmapHandle picture = Photo(120, 90);
        f.Load(picture);
        int32_t ox, oy;
        f.Form->CentringOffset(ox, oy);
        f.Form->TBXItemImageCropClick();
        f.Form->ScrollPaintBoxMouseDown(ox + 100, oy + 70);
        f.Form->ScrollPaintBoxMouseMove(ox + 200, oy + 150);  // past the picture
        // The band is clipped to the picture: (100, 70) to (200, 150) becomes (100, 70) to (120,
        // 90), 20 × 20.
        f.Form->ScrollPaintBoxMouseUp(ox + 200, oy + 150);
        f.Form->ScrollPaintBoxMouseDown(ox + 110, oy + 80);
        f.Form->ScrollPaintBoxMouseUp(ox + 110, oy + 80);
        // The press of the second click started a zero band; the double-click comes before it.
        f.Form->ScrollPaintBoxDblClick();
        QCOMPARE(f.Form->WorkBitmap.Width, 20);
        QCOMPARE(f.Form->WorkBitmap.Height, 20);
        // The crop holds the picture's pixels from (100, 70) on; the band is cleared, an undo copy
        // made, and panel 5 shows the new size.
        QVERIFY(SamePixels(f.Form->WorkBitmap, picture, 100, 70));
        QCOMPARE(f.Form->CropRect, TRect{});
        QVERIFY(f.Form->UndoBitmap().Allocated());
        QCOMPARE(f.Form->StatusPanelText(5), QString("20×20×24b"));
    }

    void SmallBandStillCrops() {
        Fixture f;
        BitmapHandle picture = Photo(120, 90);
        f.Load(picture);
        f.Form->btnCrop->setChecked(true);
        f.Form->CropRect = TRect{30, 30, 38, 38};  // 8 × 8: not drawn
        int32_t ox, oy;
        f.Form->CentringOffset(ox, oy);
        // Picture point (33, 33), inside the 8 × 8 band, so the double-click still crops to it.
        f.Form->DragPoint = TPoint{ox + 33, oy + 33};
        f.Form->ScrollPaintBoxDblClick();
        QCOMPARE(f.Form->WorkBitmap.Width, 8);
        QVERIFY(SamePixels(f.Form->WorkBitmap, picture, 30, 30));
    }

    // A double-click outside the band, or with no band, keeps the 120 × 90 picture and makes no
    // undo copy.
    void DoubleClickOutsideBandChangesNothing() {
        Fixture f;
        f.Load(Photo(120, 90));
        f.Form->CropRect = TRect{30, 30, 60, 60};
        f.Form->DragPoint = TPoint{2, 2};
        f.Form->ScrollPaintBoxDblClick();
        QCOMPARE(f.Form->WorkBitmap.Width, 120);
        QVERIFY(!f.Form->UndoBitmap().Allocated());
        f.Form->CropRect = TRect{};
        f.Form->ScrollPaintBoxDblClick();
        QCOMPARE(f.Form->WorkBitmap.Width, 120);
    }

    void BandOutsideASmallerPictureCropsNothing() {
        Fixture f;
        f.Load(Photo(50, 40));
        // This band lies wholly outside the 50 × 40 picture. A double-click inside it on screen
        // must crop nothing, and the picture stays allocated at its width.
        f.Form->CropRect = TRect{100, 100, 160, 150};  // left from a larger picture
        TRect screen = f.Form->ImageToScreen(f.Form->CropRect);
        f.Form->DragPoint = TPoint{screen.Left + 5, screen.Top + 5};
        f.Form->ScrollPaintBoxDblClick();
        QVERIFY(f.Form->WorkBitmap.Allocated());
        QCOMPARE(f.Form->WorkBitmap.Width, 50);
    }

    // Outside crop mode the readout shows the X and Y passed in. Entering crop mode clears it, and
    // once there is a band it shows the band's width and height wherever the pointer is.
    void PointerReadOutFollowsCropMode() {
        Fixture f;
        f.Load(Photo(60, 40));
        f.Form->ScrollPaintBoxMouseMove(17, 23);
        QCOMPARE(f.Form->MousePosPanel->text(), QString("       X : 17, Y : 23"));
        f.Form->TBXItemImageCropClick();
        QCOMPARE(f.Form->MousePosPanel->text(), QString());
        f.Form->CropRect = TRect{5, 6, 25, 36};
        f.Form->ScrollPaintBoxMouseMove(17, 23);
        QCOMPARE(f.Form->MousePosPanel->text(), QString("       W : 20, H : 30"));
        // Leaving crop mode drops the band.
        f.Form->TBXItemImageCropClick();
        QCOMPARE(f.Form->CropRect, TRect{});
    }

    // Crop mode cannot be entered on an empty form, so the button stays unchecked.
    void CropModeNeedsAPicture() {
        Fixture f;
        f.Form->TBXItemImageCropClick();
        QVERIFY(!f.Form->btnCrop->isChecked());
    }

    void PaintShowsPictureCentredInWhiteFrame() {
        Fixture f;
        f.Load(Photo(200, 150));
        // Grabs the viewport and checks the picture's corners against Photo's pattern at the
        // centring offset, with white around it.
        QImage shot = f.Form->ScrollPaintBox->viewport()->grab().toImage();
        int32_t ox, oy;
        f.Form->CentringOffset(ox, oy);
        QCOMPARE(QColor(shot.pixel(ox, oy)), QColor(0, 0, 0));
        QCOMPARE(QColor(shot.pixel(ox + 10, oy + 20)), QColor(30, 100, 30));  // x*3, y*5, x+y
        // Photo's pixel (199, 149), whose channels wrap modulo 256 through the uint8_t cast.
        QCOMPARE(QColor(shot.pixel(ox + 199, oy + 149)), QColor(597 % 256, 745 % 256, 348 % 256));
        QCOMPARE(QColor(shot.pixel(ox - 1, oy + 5)), QColor(Qt::white));  // the frame
        QCOMPARE(QColor(shot.pixel(2, 2)), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(ox + 200, oy + 150)), QColor(Qt::white));
    }

    void PixelInfoBoxShowsNeighbourhood() {
        Fixture f;
        f.Load(Photo(200, 150));
        int32_t ox, oy;
        f.Form->CentringOffset(ox, oy);
        // The pixel box draws the neighbourhood of the picture point under the pointer as cells 10
        // wide and 6 high, with the pointed pixel in cell (1, 1). Each sample below reads a point
        // inside a cell.
        f.Form->ScrollPaintBoxMouseMove(ox + 10, oy + 20);
        QImage box = f.Form->pbxPixelInfo->grab().toImage();
        QCOMPARE(QColor(box.pixel(10 * 1 + 5, 6 * 1 + 3)), QColor(30, 100, 30));  // centre cell
        // Picture point (11, 21) is (33, 105, 32) by Photo's pattern.
        QCOMPARE(QColor(box.pixel(10 * 2 + 5, 6 * 2 + 3)), QColor(33, 105, 32));  // (+1, +1)
        // (12, 6) lies on the top edge of the centre cell, where the black outline is drawn.
        QCOMPARE(QColor(box.pixel(10 * 1 + 2, 6 * 1)), QColor(Qt::black));       // centre outline
    }

    // Hints are split at the first CRLF: the trimmed part before it is the title, and the rest
    // gets the "☞ " prefix. Without a break, the whole text is used for both. An empty hint shows
    // the main caption and a fixed help line, and a blank title gives the main caption followed by
    // a space.
    void HintSplitting_data() {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("title and description") << "열기\r\n내 사진 폴더를 열어 새로운 사진을 불러 옵니다."
                                               << "열기" << "☞ 내 사진 폴더를 열어 새로운 사진을 불러 옵니다.";
        QTest::newRow("no line break") << "P2P 최강" << "P2P 최강" << "☞ P2P 최강";
        QTest::newRow("empty") << "" << MainCaption
                               << "☞ 각 기능 버튼에 마우스를 올려 놓으면 도움말이 나타납니다.   ";
        QTest::newRow("blank title falls back") << "  \r\nonly text" << MainCaption + " "
                                                << "☞ only text";
        QTest::newRow("title trimmed") << "서브메뉴 \r\n서브메뉴를 보이게 하거나 안보이게 합니다."
                                       << "서브메뉴" << "☞ 서브메뉴를 보이게 하거나 안보이게 합니다.";
    }
    void HintSplitting() {
        QFETCH(QString, hint);
        QFETCH(QString, title);
        QFETCH(QString, description);
        Fixture f;
        f.Form->UpdateHintPanel(hint);
        QCOMPARE(f.Form->lblInfoItem->text(), title);
        QCOMPARE(f.Form->lblInfoItemHint->text(), description);
    }

    void MenuStructureByCaptionAndTag() {
        Fixture f;
        QStringList titles;
        // Menu titles with the '&' accelerator marks removed, in menu-bar order.
        for (QAction* a : f.Form->menuBar()->actions()) titles << a->text().remove('&');
        QCOMPARE(titles, (QStringList{"파일(F)", "편집(E)", "보기(V)", "이미지(I)", "컬러(C)",
                                      "조정(B)", "필터(T)", "고급기능(S)", "결과활용(R)",
                                      "대하여(A)"}));
        QVERIFY(!f.Form->menuBar()->actions()[2]->font().bold());
        // Titles 3 to 8 are bold, while title 2 is not.
        for (int i = 3; i <= 8; ++i) QVERIFY(f.Form->menuBar()->actions()[i]->font().bold());

        // Returns the first entry at that place whose caption matches exactly, spaces included, or
        // nullptr.
        auto find = [&](const QString& place, const QString& caption) -> const TMainForm::EntryAction* {
            for (const auto& e : f.Form->EntryActions())
                if (e.Place == place && e.Entry->Caption == caption) return &e;
            return nullptr;
        };
        struct Row {
            const char* Place;
            const char* Caption;
            int Tag;
            bool Enabled;
        };
        // Tags are stored as action data. The same filter in the menu and the panel shares one
        // tag, the menu styles use 111 and 222, and plain commands have 0.
        const Row rows[] = {
            {"menu", "수묵화 (India ink) ", 2, true},
            {"menu", "유화 (Oilify)", 3, true},
            {"panel", "수    묵    화", 2, true},
            {"panel", "유           화", 3, true},
            {"menu", "XP Style", 111, true},
            {"menu", "Stripes", 222, true},
            {"menu", "트위스트 (Twist)", 123, true},  // every advanced filter is reachable
            {"menu", "업데이트", 0, false},
            {"menu", "새작업", 0, true},
            {"toolbar", "자르기", 0, true},
            {"popup", "확대 (+)", 0, true},
            {"panel", "달력만들기", 0, false},
            {"menu", "코믹 캐릭터 만들기", 0, true},
            {"menu", "다시 실행", 0, true},
            {"toolbar", "다시 실행", 0, true},
            {"popup", "다시 실행", 0, true},
        };
        for (const Row& r : rows) {
            const auto* e = find(r.Place, r.Caption);
            QVERIFY2(e, r.Caption);
            QCOMPARE(e->Action->data().toInt(), r.Tag);
            QCOMPARE(e->Action->isEnabled(), r.Enabled);
        }
        const auto* noise = find("menu", "노이즈 제거");
        // This entry exists but is both hidden and disabled.
        QVERIFY(noise && !noise->Action->isVisible() && !noise->Action->isEnabled());
        QVERIFY(find("menu", "XP Style")->Action->isChecked());
        // The same command carries a different hint at each place.
        QCOMPARE(find("toolbar", "확  대")->Action->property("kivoHint").toString(),
                 QString("확대\r\n마우스 왼쪽버튼을 누를 때마다 사진 크기가 확대 됩니다."));
        QCOMPARE(find("popup", "확대 (+)")->Action->property("kivoHint").toString(),
                 QString("확대\r\n사진의 크기를 증가 시킵니다."));
        QCOMPARE(find("menu", "압축하기")->Action->shortcut(), QKeySequence("Ctrl+A"));

        // Toolbar order.
        QStringList toolbar;
        for (const auto& e : f.Form->EntryActions())
            if (e.Place == "toolbar") toolbar << e.Entry->Caption;
        QCOMPARE(toolbar.size(), 19);
        QCOMPARE(toolbar.first(), QString("새작업"));
        QCOMPARE(toolbar[5], QString("취  소"));
        QCOMPARE(toolbar[6], QString("다시 실행"));
        QCOMPARE(toolbar[11], QString("자르기"));
        QCOMPARE(toolbar.last(), QString("비트맵"));

        // Popup: twelve entries with three separators (다시 실행 after 취소).
        QCOMPARE(f.Form->MainPopupMenu->actions().size(), 12);
        // The third popup action is a separator.
        QVERIFY(f.Form->MainPopupMenu->actions()[2]->isSeparator());
    }

    void ShortcutsReachTheirCommands() {
        Fixture f;
        // Commands are registered as form actions named "command:" plus the command; an unknown
        // name gives an empty sequence.
        auto shortcutOf = [&](const QString& command) {
            for (QAction* a : f.Form->actions())
                if (a->objectName() == "command:" + command) return a->shortcut();
            return QKeySequence();
        };
        QCOMPARE(shortcutOf("actFileOpen"), QKeySequence("Ctrl+O"));
        QCOMPARE(shortcutOf("actEditUndo"), QKeySequence("Ctrl+Z"));
        QCOMPARE(shortcutOf("actEditRedo"), QKeySequence("Ctrl+Y"));
        QCOMPARE(shortcutOf("actViewZoomIn"), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
        QCOMPARE(shortcutOf("actColorBW"), QKeySequence("Ctrl+1"));
        QCOMPARE(shortcutOf("actColorCT"), QKeySequence("Ctrl+8"));

        f.Load(Photo(50, 40));
        // Key shortcuts only reach the active window, so the form is activated first. Keypad plus
        // is one 10 % step, 100 to 110, and two minus steps give 90.
        f.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Form.get()));
        QTest::keyClick(f.Form.get(), Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(f.Form->ZoomPercent, 110);
        QTest::keyClick(f.Form.get(), Qt::Key_Minus, Qt::KeypadModifier);
        QTest::keyClick(f.Form.get(), Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(f.Form->ZoomPercent, 90);
        // No open answer is queued, so the dialog that Ctrl+O brings up is only counted.
        f.Fakes.Pickers.OpenAnswers.clear();
        QTest::keyClick(f.Form.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(f.Fakes.Pickers.OpenRequests.size(), size_t(1));
    }

    // In every menu style the captions of the toolbar and the menus stand out, and disabled
    // entries are visibly dimmer than enabled ones yet still readable.
    void MenuStylesKeepCaptionsReadable_data() {
        QTest::addColumn<int>("tag");
        QTest::newRow("Default") << 0;
        QTest::newRow("XP Style") << 111;
        QTest::newRow("Stripes") << 222;
    }
    void MenuStylesKeepCaptionsReadable() {
        QFETCH(int, tag);
        Fixture f;
        // Applies the style by tag, then disables Save, so each pair below has one enabled and one
        // disabled caption.
        f.Form->RunCommand("TBXItemMenuStyle", tag);
        f.Form->SetCommandEnabled("actFileSave", false);
        // Enabled captions need a contrast of at least 150. Disabled ones need at least 40 and at
        // most 60 below the enabled one; for example, enabled 200 allows disabled 40 to 140.
        auto check = [](const QString& what, int enabled, int disabled) {
            QVERIFY2(enabled >= 150, qPrintable(QString("%1: enabled %2").arg(what).arg(enabled)));
            QVERIFY2(disabled >= 40 && disabled <= enabled - 60,
                     qPrintable(QString("%1: disabled %2, enabled %3").arg(what).arg(disabled).arg(enabled)));
        };

        // The toolbar: the caption under the icon.
        auto buttonContrast = [&](const QString& command) {
            QAction* action = f.Form->CommandActionsAt(command, "toolbar").at(0);
            // The toolbar is grabbed whole: its background shows through the buttons.
            QRect button = f.Form->SubTBXToolbar->widgetForAction(action)->geometry();
            QImage image = f.Form->SubTBXToolbar->grab().toImage();
            // The caption band starts 4 pixels below the icon, is inset 2 pixels on each side, and
            // ends above the button's bottom edge.
            int captionTop = button.top() + f.Form->SubTBXToolbar->iconSize().height() + 4;
            return TextContrast(image, QRect(button.left() + 2, captionTop, button.width() - 4,
                                             button.bottom() - captionTop - 1));
        };
        check("toolbar", buttonContrast("actFileNew"), buttonContrast("actFileSave"));

        // The file menu: "새작업" enabled, "저장" disabled.
        QMenu* file = f.Form->menuBar()->actions()[0]->menu();
        // The menu must be shown and exposed before grab gives its drawn contents.
        file->popup(f.Form->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        QImage menuImage = file->grab().toImage();
        auto itemContrast = [&](const QString& command) {
            QAction* action = f.Form->CommandActionsAt(command, "menu").at(0);
            QRect item = file->actionGeometry(action);
            // The item's first 30 pixels and its top and bottom rows are left out of the measured
            // band.
            return TextContrast(menuImage, item.adjusted(30, 1, -2, -1));
        };
        check("menu", itemContrast("actFileNew"), itemContrast("actFileSave"));
        file->hide();
    }

    void ViewToggles() {
        Fixture f;
        QCOMPARE(f.Form->BottomThumbPanel->maximumHeight(), 22);
        // From the 22-pixel header the entry hides the panel completely, then shows it at 225.
        f.Form->RunCommand("TBXItemViewThumbnail");
        QCOMPARE(f.Form->BottomThumbPanel->maximumHeight(), 0);
        f.Form->RunCommand("TBXItemViewThumbnail");
        QCOMPARE(f.Form->BottomThumbPanel->maximumHeight(), 225);

        // Hiding the submenu dock narrows DecoPanel2 to 10, and showing it again restores 145.
        f.Form->RunCommand("TBXItemViewSubMenu");
        QVERIFY(f.Form->TBXDockablePanel->isHidden());
        QCOMPARE(f.Form->DecoPanel2->maximumWidth(), 10);
        f.Form->RunCommand("TBXItemViewSubMenu");
        QVERIFY(!f.Form->TBXDockablePanel->isHidden());
        QCOMPARE(f.Form->DecoPanel2->maximumWidth(), 145);

        f.Form->RunCommand("TBXItemViewHint");
        QVERIFY(f.Form->BottomInfoPanel->isHidden());
        f.Form->RunCommand("TBXItemViewToolbar");
        QVERIFY(f.Form->SubTBXToolbar->isHidden());

        f.Form->RunCommand("TBXItemMenuStyle", 222);
        QCOMPARE(f.Form->CurrentMenuStyle(), QString("Stripes"));
        f.Form->RunCommand("TBXItemMenuStyle", 5);  // any tag but 111 and 222
        QCOMPARE(f.Form->CurrentMenuStyle(), QString("Default"));
        // With tag 0, only the Default entry among the style entries is checked.
        f.Form->RunCommand("TBXItemMenuStyle", 0);
        for (const auto& e : f.Form->EntryActions())
            if (e.Entry->Command == "TBXItemMenuStyle")
                QCOMPARE(e.Action->isChecked(), e.Entry->Caption == "Default");
    }

    // The gauge shows while the percentage is below 99 and hides at 99 and 100.
    void ProgressGaugeAndSuspension_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("visible");
        QTest::newRow("98 shows") << 98 << true;
        QTest::newRow("99 hides") << 99 << false;
        QTest::newRow("100 hides") << 100 << false;
    }
    void ProgressGaugeAndSuspension() {
        QFETCH(int, percent);
        QFETCH(bool, visible);
        Fixture f;
        // The static callback returns 1 while progress is active and 0 once suspended.
        QCOMPARE(TMainForm::ProgressCallback(percent, nullptr), 1);
        QCOMPARE(f.Form->Gauge->isVisibleTo(f.Form.get()), visible);
        // Suspending unregisters the callback from the library and hides the gauge; resuming
        // registers it again.
        f.Form->SuspendProgress();
        QVERIFY(L_GetStatusCallBack() == nullptr);
        QCOMPARE(TMainForm::ProgressCallback(50, nullptr), 0);
        QVERIFY(!f.Form->Gauge->isVisibleTo(f.Form.get()));
        f.Form->ResumeProgress();
        QVERIFY(L_GetStatusCallBack() == &TMainForm::ProgressCallback);
    }

    void WebLinksOpenMakerPages() {
        Fixture f;
        // With the variable unset, the pages come from the built-in base address, in the order the
        // commands ran.
        qunsetenv("KIVO_WEB_BASE");
        f.Form->RunCommand("TBXItemImageQNA");
        f.Form->RunCommand("lblMenuHandPhone");
        f.Form->RunCommand("TBXItemImageDN");
        QCOMPARE(f.Fakes.Desktop.Urls,
                 (QStringList{"http://www.kivoalbum.example/Userboard.asp?tbname=kivoboard4",
                              "http://www.kivoalbum.example/QXMobileX.asp",
                              "http://www.kivoalbum.example/download.asp"}));
    }

    void CropLabelColourDrawsFromSharedSequence() {
        Fixture f;
        f.Load(Photo(200, 150));
        f.Form->CropRect = TRect{10, 10, 100, 80};
        // Reset just before the repaint, so only the repaint's draws count.
        RandSeed = 0;
        f.Form->ScrollPaintBox->viewport()->grab();
        // One repaint draws red, green and blue: three numbers of the sequence.
        QCOMPARE(RandSeed, 134775813u * 134775813u + 134775813u + 1u);
    }

    void DroppedFileOpensAfterThePrompt() {
        Fixture f;
        f.Load(Photo(30, 30));
        // The undo copy makes the drop go through the save question, counted below, before the
        // file opens.
        f.Form->PushUndo();
        QString path = f.Write("dropped.bmp", Photo(12, 7), FILE_BMP, 24);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        // As a real drag does: enter (which must be accepted for the drop to come), then drop.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.Form->ScrollPaintBox->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        // A file manager offers copy and move, proposing a move (here by Shift, as a file
        // manager does on one file system); taking the move would let it delete the file.
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                        Qt::ShiftModifier);
        QCOMPARE(drop.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(f.Form->ScrollPaintBox->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // The form accepts the drop but turns its action into a copy, so the source keeps its
        // file.
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));  // the save prompt
        QCOMPARE(f.Form->WorkBitmap.Width, 12);
        QCOMPARE(f.Form->CurrentFilePath, path);
        QCOMPARE(f.Form->StatusPanelText(5), QString("12×7×24b"));
    }

    void WheelScrollsAndCtrlWheelZooms() {
        Fixture f;
        // 3000 × 3000 is larger than the viewport, so the vertical scroll bar has room to move.
        f.Load(Photo(3000, 3000));
        auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
            QPointF at(40, 40);
            QWheelEvent event(at, f.Form->ScrollPaintBox->viewport()->mapToGlobal(at), QPoint(),
                              QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(f.Form->ScrollPaintBox->viewport(), &event);
        };
        // A plain wheel turn downwards scrolls without zooming.
        wheel(Qt::NoModifier, -120);
        QVERIFY(f.Form->ScrollPaintBox->verticalScrollBar()->value() > 0);
        QCOMPARE(f.Form->ZoomPercent, 100);
        // With Ctrl held, each 120 of delta is one 10 % step: +240 gives 120, then −120 gives 110.
        wheel(Qt::ControlModifier, 240);
        QCOMPARE(f.Form->ZoomPercent, 120);
        wheel(Qt::ControlModifier, -120);
        QCOMPARE(f.Form->ZoomPercent, 110);
    }

    void HoveringAnEntryShowsItsHint() {
        Fixture f;
        // Hovering the toolbar Save entry puts its hint, split into title and description, in the
        // info labels.
        for (const auto& e : f.Form->EntryActions())
            if (e.Place == "toolbar" && e.Entry->Command == "actFileSave") e.Action->hover();
        QCOMPARE(f.Form->lblInfoItem->text(), QString("저장"));
        QCOMPARE(f.Form->lblInfoItemHint->text(), QString("☞ 편집된 사진을 저장 합니다."));
    }

    void NoticePanelIsCentred() {
        Fixture f;
        QSize area = f.Client();
        // The 250 × 192 notice panel sits centred in the viewport, rounded down.
        QCOMPARE(f.Form->NoticePanel->pos(),
                 QPoint((area.width() - 250) / 2, (area.height() - 192) / 2));
        f.Form->resize(f.Form->width() + 60, f.Form->height() + 40);
        // The resize is handled by the event loop, after which the panel must be centred again.
        QApplication::processEvents();
        area = f.Client();
        QCOMPARE(f.Form->NoticePanel->pos(),
                 QPoint((area.width() - 250) / 2, (area.height() - 192) / 2));
    }

    void AboutShowsHistoryAndClosesWithOk() {
        Fixture f;
        QString text;
        QString caption;
        // The About box is modal, so this check is queued with singleShot to run inside its event
        // loop; it reads the memo and caption, then presses OK to end the dialog.
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
            if (!about) return;
            text = about->Memo->toPlainText();
            caption = about->windowTitle();
            about->btnOK->click();
        });
        f.Form->RunCommand("TBXItemAbout");
        QCOMPARE(caption, MainCaption);
        QVERIFY(text.contains("Kivo Image Editor 공개용(Freeware)"));
        // The history is listed newest first.
        QVERIFY(text.indexOf("2004. 02. 10. Kivo Image Editor ver 1.07") <
                text.indexOf("2003. 10. 08. Kivo Image Editor ver 1.00"));
        QVERIFY(text.contains("2003. 11. 16. Kivo Image Editor ver 1.02"));
    }

    void MulDivRoundsHalvesAwayFromZero() {
        // MulDiv multiplies, then divides, rounding halves away from zero, so 2.5 gives 3 and −2.5
        // gives −3. In the last row the product is 300 000 000, and 42 857 142.86 rounds up to 42
        // 857 143.
        QCOMPARE(MulDiv(5, 1, 2), 3);
        QCOMPARE(MulDiv(-5, 1, 2), -3);
        QCOMPARE(MulDiv(7, 33, 100), 2);    // 2.31
        QCOMPARE(MulDiv(50, 33, 100), 17);  // 16.5
        QCOMPARE(MulDiv(1000000, 300, 7), 42857143);
    }
};

// QTEST_MAIN creates the QApplication and runs every case; the moc include adds the meta-object
// code the slots need.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
