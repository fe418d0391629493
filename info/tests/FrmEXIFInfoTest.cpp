/*
 * Tests the EXIF viewer that the menu command opens. Each test makes a picture with the imaging
 * library and may tag it with exiftool, then opens it in an editor fixture. RunViewer reads the
 * modal dialog's table from a zero-delay timer, which fires inside the dialog's own event loop,
 * and then closes the dialog with its OK button. The checks cover the window's flags, size and
 * columns, the rows shown for JPEG and BMP files, that viewing never creates an undo copy or marks
 * the picture modified, the cases with no picture or no file, and the static ExifSummary text.
 */
#include <QApplication>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>

#include "FrmEXIFInfo.h"
#include "FrmMain.h"
#include "kivo/imaging/File.h"
#include "support/EditorFixture.h"

using kivo::test::EditorFixture;

namespace {

// Makes a w×h, 24-bit bitmap filled with one colour and saves it in the given format. It returns
// an empty string when saving fails, so callers test the result with isEmpty().
QString SavePicture(const QString& path, int format, int w = 64, int h = 48) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    L_FillBitmap(&b, RGBColor(200, 120, 40));
    if (L_SaveBitmap(path.toStdString(), &b, format, 24) != SUCCESS) return {};
    return path;
}

// exiftool writes the tags (numeric values).
bool WriteTags(const QString& path, const QStringList& tags) {
    // The "-n" switch makes exiftool read values as numbers, so ExposureTime=0.004 is stored as
    // 0.004 s. The "-overwrite_original" switch keeps exiftool from leaving a backup copy beside
    // the file.
    QStringList args{"-q", "-n", "-overwrite_original"};
    for (const QString& t : tags) args << "-" + t;
    args << path;
    // QProcess::execute returns -2 when exiftool cannot be started and -1 when it crashes, so a
    // missing tool also gives false.
    return QProcess::execute("exiftool", args) == 0;
}

// A snapshot of the dialog, taken while it is open. Opened stays false when no TEXIFForm was the
// active modal widget. ByName keeps the last value when two rows share a name.
struct Shown {
    bool Opened = false;
    QString Title;
    Qt::WindowFlags Flags;
    QSize Size;
    QStringList Headers;
    int Width0 = 0, Width1 = 0;
    std::vector<std::pair<QString, QString>> Rows;
    std::map<QString, QString> ByName;
};

// Runs the command and reads the viewer while it is shown, then closes it with "닫기".
Shown RunViewer(EditorFixture& f) {
    Shown shown;
    // The timer is queued before the click. If the command opens the dialog, the timer runs inside
    // its modal loop, where activeModalWidget() is that dialog; otherwise it finds no dialog and
    // leaves Opened false.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<TEXIFForm*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown.Opened = true;
        shown.Title = dialog->windowTitle();
        shown.Flags = dialog->windowFlags();
        shown.Size = dialog->size();
        for (int c = 0; c < dialog->ListView->columnCount(); ++c)
            shown.Headers << dialog->ListView->horizontalHeaderItem(c)->text();
        shown.Width0 = dialog->ListView->columnWidth(0);
        shown.Width1 = dialog->ListView->columnWidth(1);
        for (int r = 0; r < dialog->ListView->rowCount(); ++r) {
            shown.Rows.emplace_back(dialog->ListView->item(r, 0)->text(),
                                    dialog->ListView->item(r, 1)->text());
            shown.ByName[shown.Rows.back().first] = shown.Rows.back().second;
        }
        // Closing the dialog ends its modal loop, which lets f.Click() below return.
        dialog->btnOK->click();
    });
    f.Click("menu", "사진 (EXIF) 정보 보기");
    // When no dialog opened, the pending timer runs here, so it cannot fire later in another test.
    QApplication::processEvents();
    return shown;
}

}  // namespace

class FrmEXIFInfoTest : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;

    // Returns a JPEG carrying camera, exposure, comment and GPS tags, or an empty path when saving
    // or tagging fails.
    QString CameraPhoto() {
        const QString path = SavePicture(Dir.filePath("camera.jpg"), FILE_JPEG);
        if (!WriteTags(path, {"EXIF:Make=Canon", "EXIF:Model=Canon EOS 5D",
                              "EXIF:DateTimeOriginal=2024:05:01 10:20:30",
                              "EXIF:ModifyDate=2024:05:01 10:20:30", "EXIF:XResolution=72",
                              "EXIF:ExposureTime=0.004", "EXIF:FNumber=2.8", "EXIF:ISO=200",
                              "EXIF:FocalLength=35", "EXIF:UserComment=가족 여행",
                              "EXIF:GPSLatitudeRef=N", "EXIF:GPSLatitude=37.5665"}))
            return {};
        return path;
    }

private slots:
    // The exposure time of 0.004 s is shown as 1/250 s, because 1/0.004 = 250. Known tags appear
    // under the dialog's labels, while GPSLatitude appears under its tag name. XResolution, and
    // the raw or spaced tag names, must not appear as rows.
    void CameraPhotoIsListedWithItsNames() {
        const QString photo = CameraPhoto();
        QVERIFY(!photo.isEmpty());
        EditorFixture f;
        f.Form->OpenImagePath(photo);
        QVERIFY(f.Form->WorkBitmap.Allocated());
        const Shown shown = RunViewer(f);
        QVERIFY(shown.Opened);
        QCOMPARE(shown.Title, QStringLiteral("디지털 사진 EXIF 정보"));
        QVERIFY(shown.Flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(shown.Flags & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(shown.Size, QSize(368, 372));
        QCOMPARE(shown.Headers, QStringList({"항 목", "정 보"}));
        QCOMPARE(shown.Width0, 150);
        QCOMPARE(shown.Width1, 200);
        QCOMPARE(shown.ByName.at("카메라 제조사"), QStringLiteral("Canon"));
        QCOMPARE(shown.ByName.at("카메라 모델명"), QStringLiteral("Canon EOS 5D"));
        QCOMPARE(shown.ByName.at("촬영 시간"), QStringLiteral("2024:05:01 10:20:30"));
        QCOMPARE(shown.ByName.at("셔터 속도"), QStringLiteral("1/250 s"));
        QCOMPARE(shown.ByName.at("조리개 값"), QStringLiteral("f/2.8"));
        QCOMPARE(shown.ByName.at("ISO 값"), QStringLiteral("200"));
        QCOMPARE(shown.ByName.at("초점 거리"), QStringLiteral("35 mm"));
        QCOMPARE(shown.ByName.at("사용자  Comment"), QStringLiteral("가족 여행"));
        QVERIFY(shown.ByName.count("GPSLatitude"));
        for (const char* never : {"XResolution", "Date Time Original", "Resolution Unit"})
            QVERIFY2(!shown.ByName.count(never), never);
        // Looking changes nothing: no undo copy, not modified.
        QVERIFY(!f.Form->UndoBitmap().Allocated());
        QVERIFY(!f.Form->Modified);
    }

    // The resolution row is the working picture's, so after a resize it differs from the file.
    void BmpShowsNameSizeAndTheWorkingResolution() {
        // The file is 64×48 but the working bitmap is replaced with a 40×30 one, so the resolution
        // row must read 40x30. A BMP gives exactly these three rows, in this order.
        const QString bmp = SavePicture(Dir.filePath("plain.bmp"), FILE_BMP);
        EditorFixture f;
        f.Form->OpenImagePath(bmp);
        BitmapHandle smaller;
        L_CreateBitmap(&smaller, 1, 40, 30, 24);
        f.Form->WorkBitmap = std::move(smaller);
        const Shown shown = RunViewer(f);
        QVERIFY(shown.Opened);
        const std::vector<std::pair<QString, QString>> expected = {
            {"파일이름", "plain.bmp"},
            {"파일크기", FormatFileSize(GetFileSizeBytes(bmp))},
            {"해상도", "40x30"}};
        QCOMPARE(shown.Rows, expected);
    }

    // The viewer must not open without a working picture, or when the opened file has been deleted
    // since. Neither case may show a message box.
    void NothingWithoutAPictureOrItsFile() {
        EditorFixture f;
        QVERIFY(!RunViewer(f).Opened);
        const QString path = SavePicture(Dir.filePath("gone.bmp"), FILE_BMP);
        f.Form->OpenImagePath(path);
        QVERIFY(f.Form->WorkBitmap.Allocated());
        QVERIFY(QFile::remove(path));
        QVERIFY(!RunViewer(f).Opened);
        QVERIFY(f.Fakes.Messages.Asked.empty());
    }

    // A captured picture has no file of its own: the last opened file is shown.
    void CapturedPictureShowsTheLastOpenedFile() {
        const QString photo = CameraPhoto();
        EditorFixture f;
        f.Form->OpenImagePath(photo);
        BitmapHandle captured;
        L_CreateBitmap(&captured, 1, 20, 10, 24);
        // The captured 20×10 bitmap replaces the working picture, yet the viewer still reads the
        // camera photo's tags.
        f.Form->AcceptPicture(std::move(captured), "capture");
        const Shown shown = RunViewer(f);
        QVERIFY(shown.Opened);
        QCOMPARE(shown.ByName.at("카메라 모델명"), QStringLiteral("Canon EOS 5D"));
    }

    void SummaryIsTheCameraOrTheTime() {
        EditorFixture f;
        // The model is followed by exposure, aperture and ISO in brackets. A PNG without EXIF, or
        // a missing file, gives the fixture clock's time instead.
        QCOMPARE(TEXIFForm::ExifSummary(CameraPhoto()), QStringLiteral("Canon EOS 5D [1/250 s, f/2.8, ISO 200]"));
        // The fixture's clock stands at 9:05:03.
        QCOMPARE(TEXIFForm::ExifSummary(SavePicture(Dir.filePath("plain.png"), FILE_PNG)),
                 QStringLiteral("09:05:03"));
        QCOMPARE(TEXIFForm::ExifSummary(Dir.filePath("missing.jpg")), QStringLiteral("09:05:03"));
    }
};

QTEST_MAIN(FrmEXIFInfoTest)
#include "FrmEXIFInfoTest.moc"
