// Every command of the command map that changes the picture keeps the photo's EXIF, XMP and ICC:
// a JPEG carrying all three is opened, the command runs through its entry with each dialog it
// shows taken with OK, and when the command took an undo copy (it changed the picture) the result
// still holds the photo's blocks and a JPEG saved from it carries them, as exiftool reads it.
// (Here, beside the advanced filters' tests, because the plug-in is copied beside these.)

#include <memory>
#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "CommandMap.h"
#include "FrmAccessorys.h"
#include "FrmControlRGBColor.h"
#include "FrmMain.h"
#include "kivo/imaging/File.h"
#include "support/EditorFixture.h"
#include "../../imaging/tests/support/IccProfile.h"

using namespace kivo::platform;

namespace {

// Commands that bring another picture or none (new, paste, captures, the camera), leave the
// editor, or send the picture out of it (print, upload, batch): not changes of the photo.
const std::set<QString> NotPictureChanges = {
    "actFileNew",           "actFileQuit",           "actEditPaste",
    "actHightClassPCCam",   "TBXItemImgCaptures",    "actResultFuncPrint",
    "TBXItemResultWebPrint", "actResultFuncWebTrans", "actHightClassApplyFolder",
    "TBXItemBatchProcess"};

struct Entry {
    QString Caption;
    QString Command;
    int Tag;
};

void Collect(const std::vector<CommandEntry>& entries, std::set<std::pair<QString, int>>& seen,
             std::vector<Entry>& out) {
    for (const CommandEntry& e : entries) {
        Collect(e.Children, seen, out);
        if (e.Type != CommandEntry::Kind::Item || e.Command.isEmpty() || !e.Enabled) continue;
        if (NotPictureChanges.count(e.Command) || !seen.insert({e.Command, e.Tag}).second) continue;
        out.push_back({e.Caption.simplified(), e.Command, e.Tag});
    }
}

// The map's entries, one per command and tag.
std::vector<Entry> PictureEntries() {
    const CommandMap& map = MainCommandMap();
    std::set<std::pair<QString, int>> seen;
    std::vector<Entry> entries;
    for (const auto* list : {&map.Menus, &map.Toolbar, &map.HighFunc, &map.ContentFunc,
                             &map.ResultFunc, &map.FilterFunc, &map.Popup})
        Collect(*list, seen, entries);
    return entries;
}

// A dialog's OK: the button named "btnOK", else the one captioned "확  인".
QAbstractButton* OkButton(QDialog& dialog) {
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        if (b->objectName() == "btnOK" || b->text().remove(' ') == "확인") return b;
    }
    return nullptr;
}

// What a user does in some dialogs for OK to make a result: a channel moved, the text applied.
void Prepare(QDialog& dialog) {
    if (auto* rgb = dynamic_cast<TRGBForm*>(&dialog)) {
        rgb->RedGaugeBar->setValue(20);
        // As a user's OK comes: after the full picture was made in the background.
        QVERIFY(QTest::qWaitFor([rgb] { return rgb->PictureUpToDate(); }, 10000));
    }
    if (auto* text = dynamic_cast<TAccessorysForm*>(&dialog))
        if (text->btnApply->isVisible()) text->btnApply->click();
}

// Takes every dialog the command shows with its OK (accept when it has none), for as long as it
// lives.
class OkToEveryDialog {
public:
    OkToEveryDialog() {
        Poll.setInterval(10);
        QObject::connect(&Poll, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            Prepare(*dialog);
            if (QAbstractButton* ok = OkButton(*dialog))
                ok->click();
            else
                dialog->accept();
        });
        Poll.start();
    }

private:
    QTimer Poll;
};

QString Exiftool(const QStringList& arguments) {
    QProcess p;
    p.start("exiftool", arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return "<exiftool failed>";
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

class PhotoDataKeptTest : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    QString Photo;
    std::shared_ptr<const BitmapMetadata> Blocks;

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        qputenv("KIVO_SYSTEM_DIR", Dir.filePath("system").toUtf8());
        Photo = Dir.filePath("photo.jpg");
        const BitmapHandle picture = kivo::test::TestPhoto(96, 64);
        QCOMPARE(L_SaveBitmap(Photo.toStdString(), &picture, FILE_JPEG, 24, 10), SUCCESS);
        const std::vector<uint8_t> icc = kivo::test::MakeIccProfile("Kivo test RGB");
        QFile profile(Dir.filePath("profile.icc"));
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write(reinterpret_cast<const char*>(icc.data()), qint64(icc.size()));
        profile.close();
        QCOMPARE(QProcess::execute("exiftool",
                                   {"-q", "-q", "-overwrite_original", "-Artist=Kim Minji",
                                    "-XMP-dc:Title=Busan", "-ICC_Profile<=" + profile.fileName(),
                                    Photo}),
                 0);
        BitmapHandle loaded;
        QCOMPARE(L_LoadBitmap(Photo.toStdString(), &loaded, 0, 1), SUCCESS);
        QVERIFY(loaded.Metadata && !loaded.Metadata->Exif.empty() &&
                !loaded.Metadata->Xmp.empty() && !loaded.Metadata->Icc.empty());
        Blocks = loaded.Metadata;
    }

    void EveryPictureChangeKeepsThePhotoData_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tag");
        for (const Entry& e : PictureEntries())
            QTest::newRow(qPrintable(e.Command + " " + QString::number(e.Tag) + " " + e.Caption))
                << e.Command << e.Tag;
    }
    void EveryPictureChangeKeepsThePhotoData() {
        QFETCH(QString, command);
        QFETCH(int, tag);
        kivo::test::EditorFixture f;
        f.Form->OpenImagePath(Photo);
        QVERIFY(f.Form->WorkBitmap.Metadata);
        {
            OkToEveryDialog ok;
            f.Form->RunCommand(command, tag);
        }
        if (!f.Form->UndoBitmap().Allocated() || !f.Form->WorkBitmap.Allocated())
            return;  // the picture was not changed
        const auto& kept = f.Form->WorkBitmap.Metadata;
        QVERIFY2(kept, "the result has no EXIF, XMP or ICC");
        QVERIFY(kept->Exif == Blocks->Exif);
        QVERIFY(kept->Xmp == Blocks->Xmp);
        QVERIFY(kept->Icc == Blocks->Icc);

        // Saved as JPEG, the file carries them.
        const QString saved = Dir.filePath("saved.jpg");
        QFile::remove(saved);
        f.Fakes.Pickers.SaveAnswers.push_back({true, saved, 1});
        f.Form->actFileSaveExecute();
        QVERIFY(QFile::exists(saved));
        QCOMPARE(Exiftool({"-s3", "-EXIF:Artist", "-XMP-dc:Title", "-ICC_Profile:ProfileDescription",
                           saved}),
                 QString("Kim Minji\nBusan\nKivo test RGB"));
    }
};

QTEST_MAIN(PhotoDataKeptTest)
#include "PhotoDataKeptTest.moc"
