// The batch dialog on the real main window: its entries open it on their page, its messages,
// its controls following each other, a run through the dialog with its caption, gauge and
// failure list, runs the library refuses and why, names that are not UTF-8, and a cancel or
// close in the middle of a run.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "FrmApplyFolder.h"
#include "FrmSizeControl.h"
#include "kivo/imaging/File.h"
#include "support/EditorFixture.h"
#include "support/RawNamesDir.h"

using namespace kivo::test;
namespace fs = std::filesystem;

namespace {

void SavePicture(const std::string& path, int w, int h, int format) {
    fs::create_directories(fs::path(path).parent_path());
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            L_PutPixelColor(&b, x, y, RGBColor(uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y)));
    QCOMPARE(L_SaveBitmap(path, &b, format, 24), SUCCESS);
}

// Runs `inside` on the batch dialog once it shows, then closes it.
void WithDialog(const std::function<void(TApplyFolderForm&)>& inside) {
    QTimer::singleShot(0, [inside] {
        auto* dialog = qobject_cast<TApplyFolderForm*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        inside(*dialog);
        dialog->close();
    });
}

}  // namespace

class ApplyFolderFormTest : public QObject {
    Q_OBJECT

private slots:
    void entriesOpenTheirPage_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("page");
        QTest::newRow("resize") << "menu"
                                << "크기변경 (Width * Height)" << 0;
        QTest::newRow("compress") << "menu"
                                  << "사이즈/확장자 변경 (Compress)" << 1;
        QTest::newRow("rename") << "menu"
                                << "파일이름변경 (ReName)" << 2;
        QTest::newRow("panel button") << "panel"
                                      << "일괄바꾸기" << 0;
    }
    void entriesOpenTheirPage() {
        QFETCH(QString, place);
        QFETCH(QString, caption);
        QFETCH(int, page);
        EditorFixture f;
        int shown = -1;
        bool ratioPanel = false;
        QString title;
        WithDialog([&](TApplyFolderForm& d) {
            shown = d.ApplyPageControl->currentIndex();
            ratioPanel = !d.SizeRatioBPanel->isHidden() && d.SizeInsertBPanel->isHidden();
            title = d.windowTitle();
        });
        f.Click(place, caption);
        QCOMPARE(shown, page);
        QVERIFY(ratioPanel);
        QCOMPARE(title, QString("일괄적용 (한꺼번에 바꾸기)"));
        // The batch needs no picture and leaves the working picture alone.
        QVERIFY(!f.Form->WorkBitmap.Allocated());
        QVERIFY(f.Fakes.Messages.Asked.empty());
    }

    void messagesBeforeARun() {
        EditorFixture f;
        QTemporaryDir dir;
        SavePicture(dir.path().toStdString() + "/a.jpg", 40, 30, FILE_JPEG);
        TApplyFolderForm d(f.Form.get());
        auto& asked = f.Fakes.Messages.Asked;

        d.btnApplyWHSizeClick();
        d.btnCompressClick();
        d.btnRenameClick();
        QCOMPARE(int(asked.size()), 3);
        for (const auto& a : asked) {
            QCOMPARE(a.Text, QString("적용 폴더를 선택하세요."));
            QCOMPARE(a.Caption, MessageCaption);
            QVERIFY(a.IconShown == kivo::platform::Icon::Information);
        }

        f.Fakes.Pickers.Folders.push_back(dir.path());
        d.btnSelectFolderClick();
        QCOMPARE(d.edtFolder->text(), dir.path());
        QCOMPARE(d.lblFileCount->text(), QString("적용할 파일의 갯수는 -> 1"));

        // Size-entry mode: too small, and not a number; nothing is made.
        d.chkInsertORRatio->click();
        QVERIFY(d.SizeInsertBPanel->isVisibleTo(&d));
        d.edtSizeWidth->setText("9");
        d.edtSizeHeight->setText("500");
        d.btnApplyWHSizeClick();
        QCOMPARE(asked.back().Text,
                 QString("변경하실 폭과 높이의 크기가 너무 작습니다. 최소 10x10  "));
        const QString out = dir.path() + "/KIVO RESIZE IMAGES";
        QVERIFY(!QFileInfo::exists(out));
        d.edtSizeWidth->clear();
        d.btnApplyWHSizeClick();
        QCOMPARE(asked.back().Text, QString("'' is not a valid integer value"));
        QVERIFY(!QFileInfo::exists(out));

        d.edtReName->clear();
        d.btnRenameClick();
        QCOMPARE(asked.back().Text, QString("이름을 지정해 주세요."));
        QVERIFY(QFileInfo::exists(dir.path() + "/a.jpg"));
    }

    void controlsFollowEachOther() {
        EditorFixture f;
        TApplyFolderForm d(f.Form.get());
        d.show();
        QCOMPARE(d.lblWHInfo->text(),
                 QString("BICUBIC - \n\n변환 속도는 느리지만지,\n품질이 아주 높다."));
        d.cbxReSampleFilter->setCurrentIndex(0);
        QCOMPARE(d.lblWHInfo->text(),
                 QString("Normal -\n\n변환 속도는 빠르지만,\n품질이 조금 낮다."));

        d.CompressGauge->setValue(100);
        QCOMPARE(d.UpDownCompress->Position(), 100);
        QCOMPARE(d.edtCompress->text(), QString("100"));
        d.UpDownCompress->ClickUp();
        QCOMPARE(d.CompressGauge->value(), 101);

        d.PeriodCheckBox->click();
        QCOMPARE(d.lblSampleRename->text(), QString("EX) Kivo Image Editor0000000.jpg"));
        d.edtReName->setFocus();
        QTest::keyClicks(d.edtReName, "X");
        QCOMPARE(d.lblSampleRename->text(), QString("EX) Kivo Image EditorX0000000.jpg"));

        // The size edits take digits and control keys only.
        d.chkInsertORRatio->click();
        d.edtSizeWidth->clear();
        QTest::keyClicks(d.edtSizeWidth, "1a2-3.4");
        QCOMPARE(d.edtSizeWidth->text(), QString("1234"));
        QTest::keyClick(d.edtSizeWidth, Qt::Key_Backspace);
        QCOMPARE(d.edtSizeWidth->text(), QString("123"));

        d.edtResultFolder->setText("  ");
        d.edtResultFolderClick();
        QVERIFY(f.Fakes.Desktop.Folders.isEmpty());
        d.edtResultFolder->setText("/tmp");
        QTest::mouseClick(d.edtResultFolder, Qt::LeftButton);
        QCOMPARE(f.Fakes.Desktop.Folders, QStringList{"/tmp"});
    }

    // A convert run through the dialog: the caption ends with the completion text, the gauge is
    // hidden again, the unreadable picture is named in the closing message.
    void convertRunWithFailureList() {
        EditorFixture f;
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        SavePicture(root + "/a.bmp", 60, 40, FILE_BMP);
        SavePicture(root + "/sub/b.jpg", 60, 40, FILE_JPEG);
        std::ofstream(root + "/empty.JPG").close();
        TApplyFolderForm d(f.Form.get());
        d.show();
        f.Fakes.Pickers.Folders.push_back(dir.path());
        d.btnSelectFolderClick();
        d.FolderCheckBox->setChecked(true);
        d.PCXRadioButton->setChecked(true);
        bool gaugeSeen = false;
        QTimer::singleShot(
            0, [&] { gaugeSeen = d.pnlGaugeBar->isVisible() && !d.btnCompress->isEnabled(); });
        d.btnCompressClick();
        QCOMPARE(d.windowTitle(), QString("변경 완료"));
        QVERIFY(!d.pnlGaugeBar->isVisible());
        QVERIFY(d.btnCompress->isEnabled());
        QCOMPARE(d.Gauge->maximum(), 3);
        QCOMPARE(d.LastResult.Written, 2);
        const QString out = dir.path() + "/KIVO COMPRESS IMAGES/";
        QCOMPARE(d.edtResultFolder->text(), out);
        QVERIFY(QFileInfo::exists(out + "a.PCX"));
        QVERIFY(QFileInfo::exists(out + "b.PCX"));
        QVERIFY(!QFileInfo::exists(out + "empty.PCX"));
        QVERIFY(d.PreviewBitmap.Allocated());
        const auto& last = f.Fakes.Messages.Asked.back();
        QVERIFY(last.Text.contains("empty.JPG"));
        QVERIFY(last.IconShown == kivo::platform::Icon::Warning);
        QVERIFY(gaugeSeen);
    }

    // Runs the library refuses, through the dialog's buttons: the reason is shown once as a
    // warning and nothing in the folder changes.
    void refusedRunsSayWhy_data() {
        QTest::addColumn<QString>("attack");
        QTest::addColumn<QString>("reason");
        QTest::newRow("output folder linked to the source")
            << "link"
            << "결과 폴더가 원본 사진이 있는 폴더와 같은 곳";
        QTest::newRow("a file where the output folder goes")
            << "file"
            << "같은 이름의 파일이 있어 결과 폴더를 만들 수 없습니다";
        QTest::newRow("rename base name leaving the folder")
            << "../moved"
            << "파일이름으로 쓸 수 없는 이름입니다";
        QTest::newRow("rename base name into a missing folder")
            << "nowhere/x"
            << "파일이름으로 쓸 수 없는 이름입니다";
    }
    void refusedRunsSayWhy() {
        QFETCH(QString, attack);
        QFETCH(QString, reason);
        EditorFixture f;
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString() + "/sl";
        SavePicture(root + "/a.JPG", 40, 30, FILE_JPEG);
        SavePicture(root + "/b.bmp", 40, 30, FILE_BMP);
        if (attack == "link") fs::create_directory_symlink(".", root + "/KIVO COMPRESS IMAGES");
        if (attack == "file") std::ofstream(root + "/KIVO COMPRESS IMAGES").close();
        const auto snapshot = [&dir] {
            std::map<std::string, long long> files;  // every entry with its modification time
            for (const auto& e : fs::recursive_directory_iterator(dir.path().toStdString()))
                files[e.path().string()] =
                    e.is_regular_file() ? e.last_write_time().time_since_epoch().count() : 0;
            return files;
        };
        const auto before = snapshot();
        TApplyFolderForm d(f.Form.get());
        d.show();
        f.Fakes.Pickers.Folders.push_back(QString::fromStdString(root));
        d.btnSelectFolderClick();
        const size_t asked = f.Fakes.Messages.Asked.size();
        if (attack == "link" || attack == "file") {
            d.btnCompressClick();
        } else {
            d.edtReName->setText(attack);
            d.btnRenameClick();
        }
        QCOMPARE(f.Fakes.Messages.Asked.size(), asked + 1);
        const auto& shown = f.Fakes.Messages.Asked.back();
        QVERIFY2(shown.Text.contains(reason), qPrintable(shown.Text));
        QVERIFY(shown.IconShown == kivo::platform::Icon::Warning);
        QCOMPARE(d.LastResult.Written, 0);
        QCOMPARE(snapshot(), before);
    }

    // A folder whose names are not valid UTF-8: each picture is converted and renamed like any
    // other, and none is reported missing.
    void namesThatAreNotUtf8() {
        EditorFixture f;
        RawNamesDir dir;
        const std::string root = dir.path().toStdString();
        SavePicture(root + "/photo\xff\xfe.jpg", 40, 30, FILE_JPEG);
        SavePicture(root + "/\xc0\xafother.bmp", 40, 30, FILE_BMP);
        TApplyFolderForm d(f.Form.get());
        d.show();
        f.Fakes.Pickers.Folders.push_back(dir.path());
        d.btnSelectFolderClick();
        QCOMPARE(d.lblFileCount->text(), QString("적용할 파일의 갯수는 -> 2"));
        d.btnCompressClick();
        QVERIFY(d.LastResult.Failures.empty());
        QCOMPARE(d.LastResult.Written, 2);
        const std::string out = root + "/KIVO COMPRESS IMAGES/";
        QVERIFY(fs::exists(out + "photo\xff\xfe.JPG"));
        QVERIFY(fs::exists(out + "\xc0\xafother.JPG"));

        d.edtReName->setText("trip");
        d.btnRenameClick();
        QVERIFY(d.LastResult.Failures.empty());
        QCOMPARE(d.LastResult.Written, 2);
        QVERIFY(fs::exists(root + "/trip_0000000.jpg"));  // "p" sorts before the byte 0xC0
        QVERIFY(fs::exists(root + "/trip_0000001.bmp"));
    }

    // Rename through the dialog numbers the pictures in the order a file manager shows them:
    // IMG_0001 becomes the first number whatever order the files were made in.
    void renameFollowsTheNameOrder() {
        EditorFixture f;
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        // Made in neither the name order nor its reverse; widths tell the pictures apart.
        for (int i : {7, 1, 12, 3, 10, 5, 2, 11, 4, 9, 6, 8}) {
            char name[32];
            std::snprintf(name, sizeof name, i % 2 ? "/IMG_%04d.jpg" : "/img_%d.JPG", i);
            SavePicture(root + name, 10 + i, 10, FILE_JPEG);
        }
        TApplyFolderForm d(f.Form.get());
        d.show();
        f.Fakes.Pickers.Folders.push_back(dir.path());
        d.btnSelectFolderClick();
        d.edtReName->setText("제주여행");
        d.btnRenameClick();
        QCOMPARE(d.LastResult.Written, 12);
        for (int i = 1; i <= 12; ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "/제주여행_%07d.%s", i - 1, i % 2 ? "jpg" : "JPG");
            BitmapHandle b;
            QCOMPARE(L_LoadBitmap(root + name, &b), SUCCESS);
            QCOMPARE(b.Width, 10 + i);
        }
    }

    // Cancel during a run stops it after the picture in hand; closing during a run waits for it.
    void cancelAndCloseDuringARun() {
        EditorFixture f;
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (int i = 0; i < 40; ++i)
            SavePicture(root + "/p" + std::to_string(i) + ".jpg", 300, 200, FILE_JPEG);
        TApplyFolderForm d(f.Form.get());
        d.show();
        f.Fakes.Pickers.Folders.push_back(dir.path());
        d.btnSelectFolderClick();
        bool tabsLocked = false;
        QTimer::singleShot(0, [&] {
            tabsLocked = !d.btnRename->isEnabled() && !d.btnApplyWHSize->isEnabled();
            d.btnCancel->click();
        });
        d.btnApplyWHSizeClick();
        QVERIFY(tabsLocked);
        QVERIFY(d.LastResult.Cancelled);
        QVERIFY(d.LastResult.Handled < 40);
        QCOMPARE(d.windowTitle(), QString("적용 완료"));
        QVERIFY(d.btnApplyWHSize->isEnabled());

        QTimer::singleShot(0, [&] { d.close(); });
        d.btnRenameClick();
        QVERIFY(d.LastResult.Cancelled);
        QVERIFY(!d.isVisible());
        // Whatever was renamed before the close kept its number; nothing was lost.
        QCOMPARE(int(QDir(dir.path()).entryList(QDir::Files).size()), 40);
    }
};

QTEST_MAIN(ApplyFolderFormTest)
#include "ApplyFolderFormTest.moc"
