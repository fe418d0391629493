// The history of the working picture through the main window's own commands: every step kind
// undone to the start and redone to the end, compared byte for byte at every state; the same
// with a memory budget so small that every step goes to files; Modified following the history;
// the history list (with the steps the budgets dropped); the spill files' mode and their removal
// after a killed run; a crop's cost; a failed spill tried again.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <set>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "CommandPatterns.h"
#include "FrmSizeControl.h"
#include "UndoHistory.h"
#include "kivo/imaging/File.h"
#include "support/EditorFixture.h"

using kivo::platform::Answer;
using kivo::test::EditorFixture;
using kivo::test::WhenModal;

namespace {

void Put(QByteArray& out, const void* data, size_t size) {
    out.append(static_cast<const char*>(data), qsizetype(size));
}

void PutPicture(QByteArray& out, const BitmapHandle& b) {
    const int32_t head[] = {b.Width, b.Height, b.BitsPerPixel, b.BytesPerLine,
                            int32_t(b.Flags), b.ViewPerspective, int32_t(b.Palette.size())};
    Put(out, head, sizeof head);
    for (const RgbQuad& q : b.Palette) Put(out, &q, sizeof q);
    if (b.Allocated()) Put(out, b.Data(), b.DataSize());
    if (b.Metadata) {
        out += "exif";
        Put(out, b.Metadata->Exif.data(), b.Metadata->Exif.size());
        out += "xmp";
        out += QByteArray::fromStdString(b.Metadata->Xmp);
        out += "icc";
        Put(out, b.Metadata->Icc.data(), b.Metadata->Icc.size());
    }
}

// Everything a state restores, as bytes: the picture (rows, depth, palette, metadata), the
// original, and the names shown.
QByteArray Print(TMainForm& form) {
    QByteArray out;
    PutPicture(out, form.WorkBitmap);
    out += "|original|";
    PutPicture(out, form.OriginalBitmap);
    out += "|" + form.StatusFileName.toUtf8() + "|" + form.CurrentFilePath.toUtf8() + "|";
    out += form.StatusPanelText(2).toUtf8();
    return out;
}

bool Run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Fixture : EditorFixture {
    QTemporaryDir Dir;
    QString PhotoPath, SecondPath;

    Fixture() {
        // A real photograph (ImageMagick's built-in rose) with EXIF written by exiftool.
        PhotoPath = Dir.filePath("rose.jpg");
        SecondPath = Dir.filePath("second.png");
        QVERIFY(Run("convert", {"rose:", "-resize", "280x184!", "-quality", "92", PhotoPath}));
        QVERIFY(Run("exiftool", {"-q", "-overwrite_original", "-Make=Kivo", "-Model=Undo",
                                 "-Artist=History", PhotoPath}));
        QVERIFY(Run("convert", {"rose:", "-flop", "-resize", "150x90!", SecondPath}));
    }
    void Paste(const QColor& colour, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        for (int x = 0; x < w; x += 3) image.setPixelColor(x, x % h, Qt::white);
        QGuiApplication::clipboard()->setImage(image);
        Form->RunCommand("actEditPaste");
    }
    void Crop(const TRect& rect) {
        Form->CropRect = rect;
        const TRect onScreen = Form->ImageToScreen(rect);
        Form->DragPoint = TPoint{(onScreen.Left + onScreen.Right) / 2,
                                 (onScreen.Top + onScreen.Bottom) / 2};
        Form->ScrollPaintBoxDblClick();
    }
};

}  // namespace

class UndoHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Cache = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CACHE_HOME", Cache->path().toUtf8());
    }

    void EveryStepKindUndoneAndRedoneByteForByte_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("walked while the worker packs") << 0;
        QTest::newRow("packed into bands and compressed") << 1;
        QTest::newRow("every step spilled to files") << 2;
    }
    void EveryStepKindUndoneAndRedoneByteForByte() {
        QFETCH(int, mode);
        Fixture f;
        if (mode == 2) f.Form->History.SetBudgets(1, uint64_t(1) << 40);
        f.Form->OpenChosenFile(f.PhotoPath);
        QVERIFY(f.Form->WorkBitmap.Metadata && !f.Form->WorkBitmap.Metadata->Exif.empty());

        std::vector<QByteArray> prints{Print(*f.Form)};
        std::vector<QString> names;
        const std::vector<std::pair<QString, std::function<void()>>> steps = {
            {"반전 (Invert)", [&] { f.Form->RunCommand("TBXItemApplyFilter", 8); }},
            {"오른쪽으로 90'", [&] { f.Form->RunCommand("actImageRotateR90"); }},
            {"자르기", [&] { f.Crop(TRect{7, 5, 150, 240}); }},
            {"256 컬러 (8Bit)", [&] { f.Form->RunCommand("actColorC256"); }},
            {"포스터 (Posterize)", [&] { f.Form->RunCommand("TBXItemApplyFilter", 5); }},
            {"트루 컬러 (24Bit)", [&] { f.Form->RunCommand("actColorCT"); }},
            {"세피아 (Sepia)", [&] { f.Form->RunCommand("TBXItemFilterSepia"); }},
            {"붙여넣기", [&] { f.Paste(QColor(20, 90, 160), 120, 70); }},
            {"좌우 뒤집기", [&] { f.Form->RunCommand("actImageFlipH"); }},
            {"열기", [&] { f.Form->OpenChosenFile(f.SecondPath); }},  // 아니요 to the question
            {"이미지 크기변경",
             [&] {
                 auto ran = WhenModal<TSizeCForm>([](TSizeCForm* d) {
                     d->btnRatio->setChecked(false);
                     d->edtSizeWidth->setText("173");
                     d->edtSizeHeight->setText("101");
                     d->btnOK->click();
                 });
                 f.Form->RunCommand("actImageSizeControl");
                 QVERIFY(*ran);
             }},
            {"원본이미지", [&] { f.Form->RunCommand("TBXItemOriginalImg"); }},
            {"흑백 (1Bit)", [&] { f.Form->RunCommand("actColorBW"); }},
            {"트루 컬러 (24Bit)", [&] { f.Form->RunCommand("actColorCT"); }},
            {"모자이크 (Mosaic)", [&] { f.Form->RunCommand("TBXItemApplyFilter", 1); }},
            {"180'", [&] { f.Form->RunCommand("actImageRotate180"); }},
            // A change over a few rows only: kept as a band of rows.
            {"편집",
             [&] {
                 RunPictureCommand(*f.Form, [](BitmapHandle& w) {
                     for (int y = 20; y < 26; ++y) std::memset(w.Row(y) + 9, 0x5A, 30);
                 });
             }},
            {"블루색상 (Blue Tone)", [&] { f.Form->RunCommand("TBXItemFilterBlueTone"); }},
            {"상하 뒤집기", [&] { f.Form->RunCommand("actImageFlipV"); }},
            {"빛노출 (Solarize)", [&] { f.Form->RunCommand("TBXItemApplyFilter", 6); }},
            {"자르기", [&] { f.Crop(TRect{3, 4, 120, 80}); }},
            {"16 그레이 (4Bit)", [&] { f.Form->RunCommand("actColorG16"); }},
            {"트루 컬러 (24Bit)", [&] { f.Form->RunCommand("actColorCT"); }},
            {"붙여넣기", [&] { f.Paste(QColor(200, 40, 10), 90, 64); }},
            {"날카롭게 (sharp)", [&] { f.Form->RunCommand("TBXItemApplyFilter", 10); }},
            {"원본 이미지로...", [&] { f.Form->RunCommand("TBXItemApplyFilter", 0); }},
            {"가장자리 효과 (the edge)", [&] { f.Form->RunCommand("TBXItemApplyFilter", 14); }},
            {"하이 컬러 (16Bit)", [&] { f.Form->RunCommand("actColorCH"); }},
            {"왼쪽으로 90'", [&] { f.Form->RunCommand("actImageRotateL90"); }},
            {"반전 (Invert)", [&] { f.Form->RunCommand("TBXItemApplyFilter", 8); }},
        };
        QCOMPARE(int(steps.size()), 30);
        for (const auto& [name, step] : steps) {
            step();
            prints.push_back(Print(*f.Form));
            QVERIFY2(prints.back() != prints[prints.size() - 2], qPrintable(name));
            names.push_back(name);
        }
        QCOMPARE(f.Form->History.StateCount(), 31);
        for (int i = 1; i <= 30; ++i) QCOMPARE(f.Form->History.StepName(i), names[size_t(i - 1)]);
        if (mode >= 1) f.Form->History.WaitIdle();
        if (mode == 2) {
            const TUndoHistory::Usage usage = f.Form->History.CurrentUsage();
            QVERIFY2(usage.SpilledSteps >= 28, qPrintable(QString::number(usage.SpilledSteps)));
            QCOMPARE(usage.DroppedSteps, 0);
        }

        // The states the files hold (opened, and both returns to the original) are not modified.
        const std::set<int> clean = {0, 10, 12, 26};
        for (int state = 29; state >= 0; --state) {
            f.Form->RunCommand("actEditUndo");
            QCOMPARE(f.Form->History.Current(), state);
            QVERIFY2(Print(*f.Form) == prints[size_t(state)], qPrintable(QString::number(state)));
            QCOMPARE(f.Form->Modified, !clean.count(state));
        }
        f.Form->RunCommand("actEditUndo");  // at the start: nothing more
        QVERIFY(Print(*f.Form) == prints[0]);
        for (int state = 1; state <= 30; ++state) {
            f.Form->RunCommand("actEditRedo");
            QVERIFY2(Print(*f.Form) == prints[size_t(state)], qPrintable(QString::number(state)));
            QCOMPARE(f.Form->Modified, !clean.count(state));
        }
        // Jumps across many steps at once, as the history list makes them.
        for (int state : {3, 27, 0, 30, 12}) {
            f.Form->JumpToHistoryState(state);
            QVERIFY2(Print(*f.Form) == prints[size_t(state)], qPrintable(QString::number(state)));
        }
        // A command after undo drops the steps ahead.
        f.Form->RunCommand("actImageFlipH");
        QCOMPARE(f.Form->History.StateCount(), 14);
        QVERIFY(!f.Form->History.CanRedo());
        f.Form->RunCommand("actEditUndo");
        QVERIFY(Print(*f.Form) == prints[12]);
    }

    void ModifiedFollowsTheHistoryAndTheQuestionWithIt() {
        Fixture f;
        f.Form->OpenChosenFile(f.PhotoPath);
        f.Form->RunCommand("TBXItemApplyFilter", 8);
        f.Form->RunCommand("actImageFlipH");
        QVERIFY(f.Form->Modified);
        // Saved over the file it came from (예 to replacing it).
        f.Fakes.Pickers.SaveAnswers.push_back({true, f.PhotoPath, 1});
        f.Fakes.Messages.Answers.push_back(Answer::Yes);
        f.Form->RunCommand("actEditUndo");
        QVERIFY(f.Form->Modified);
        f.Form->RunCommand("actEditUndo");
        QVERIFY(!f.Form->Modified);  // back at the picture as opened
        f.Form->RunCommand("actEditRedo");
        QVERIFY(f.Form->Modified);
        const QDateTime opened = QFileInfo(f.PhotoPath).lastModified();
        QTest::qWait(20);
        f.Form->RunCommand("actFileSave");  // the first step's state is the saved one now
        QVERIFY(QFileInfo(f.PhotoPath).lastModified() != opened);
        QVERIFY(!f.Form->Modified);
        f.Form->RunCommand("actEditRedo");
        QVERIFY(f.Form->Modified);
        f.Form->RunCommand("actEditUndo");
        QVERIFY(!f.Form->Modified);  // the saved state
        f.Form->RunCommand("actEditUndo");
        QVERIFY(f.Form->Modified);  // the opened picture differs from the file saved since

        // Back at the saved state, opening another picture asks nothing.
        f.Form->RunCommand("actEditRedo");
        f.Fakes.Messages.Asked.clear();
        f.Form->OpenChosenFile(f.SecondPath);
        QVERIFY(f.Fakes.Messages.Asked.empty());
        QCOMPARE(f.Form->WorkBitmap.Width, 150);
        // Edited, then undone to the opened state: New clears the history, unasked.
        f.Form->RunCommand("actImageFlipV");
        f.Form->RunCommand("actEditUndo");
        QVERIFY(!f.Form->Modified);
        f.Form->RunCommand("actFileNew");
        QVERIFY(f.Fakes.Messages.Asked.empty());
        QCOMPARE(f.Form->History.StateCount(), 0);
        QVERIFY(!f.Form->UndoBitmap().Allocated());
    }

    void HistoryListNamesTheStepsAndJumps() {
        Fixture f;
        f.Form->OpenChosenFile(f.PhotoPath);
        const BitmapHandle opened = f.Form->WorkBitmap;
        f.Form->RunCommand("TBXItemApplyFilter", 8);
        f.Form->RunCommand("actImageRotateR90");
        f.Form->RunCommand("actEditUndo");
        QMenu* menu = f.Form->HistoryMenu;
        QVERIFY(menu);
        auto* button = qobject_cast<QToolButton*>(f.Form->SubTBXToolbar->widgetForAction(
            f.Form->CommandActionsAt("actEditUndo", "toolbar").front()));
        QVERIFY(button && button->menu() == menu);
        f.Form->RefreshHistoryMenu();
        QStringList captions;
        for (QAction* a : menu->actions()) captions << a->text();
        QCOMPARE(captions, (QStringList{"0. 처음 이미지", "1. 반전 (Invert)", "2. 오른쪽으로 90'"}));
        QVERIFY(menu->actions()[1]->isChecked());
        QVERIFY(!menu->actions()[2]->isChecked() && menu->actions()[2]->font().italic());
        menu->actions()[0]->trigger();
        QCOMPARE(f.Form->History.Current(), 0);
        QVERIFY(kivo::test::SamePixels(f.Form->WorkBitmap, opened));
        menu->actions()[2]->trigger();
        QCOMPARE(f.Form->WorkBitmap.Width, opened.Height);
    }

    void BusyCommandRefusesUndoAndRedo() {
        Fixture f;
        f.Form->OpenChosenFile(f.PhotoPath);
        f.Form->RunCommand("TBXItemApplyFilter", 8);
        f.Form->RunCommand("actEditUndo");
        const QByteArray before = Print(*f.Form);
        {
            TBusyGuard busy(*f.Form);
            f.Form->actEditRedoExecute();
            f.Form->JumpToHistoryState(1);
            QVERIFY(!f.Form->RunCommand("actEditRedo"));
            QVERIFY(Print(*f.Form) == before);
            QCOMPARE(f.Form->History.Current(), 0);
        }
        QVERIFY(f.Form->RunCommand("actEditRedo"));
        QCOMPARE(f.Form->History.Current(), 1);
    }

    void SpillFilesAreOwnerOnlyAndGoWithTheSteps() {
        Fixture f;
        f.Form->History.SetBudgets(1, uint64_t(1) << 40);
        f.Form->OpenChosenFile(f.PhotoPath);
        for (int i = 0; i < 4; ++i) f.Form->RunCommand("TBXItemApplyFilter", 8 + (i % 2) * -7);
        f.Form->History.WaitIdle();
        const QDir cache(Cache->filePath("kivo"));
        const QStringList files = cache.entryList({"undo-*.z"}, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(cache.filePath(name)).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 0777), 0600);
        }
        QCOMPARE(QFileInfo(cache.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        f.Form->RunCommand("actFileNew");
        QVERIFY(cache.entryList({"undo-*.z"}, QDir::Files).isEmpty());
    }

    void LeftoverSpillFilesRemovedAtStart() {
        // A run that was killed left its files; the next editor alone removes them.
        QDir().mkpath(Cache->filePath("kivo"));
        const QString leftover = Cache->filePath("kivo/undo-99999-3.z");
        const QString other = Cache->filePath("kivo/keep.txt");
        for (const QString& path : {leftover, other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        Fixture f;
        QVERIFY(!QFile::exists(leftover));
        QVERIFY(QFile::exists(other));
    }

    void UnwritableCacheKeepsFewerStepsNeverThePicture_data() {
        QTest::addColumn<bool>("full");
        QTest::newRow("no cache folder can be made") << false;
        QTest::newRow("disk full") << true;
    }
    void UnwritableCacheKeepsFewerStepsNeverThePicture() {
        QFETCH(bool, full);
        if (!full) {
            // A file where the folder should be (this runs as root too, which a mode would not stop).
            QFile blocker(Cache->filePath("kivo"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        Fixture f;
        f.Form->OpenChosenFile(f.PhotoPath);
        const uint64_t picture = f.Form->WorkBitmap.DataSize();
        // Room for about two whole pictures in memory; every file write fails (a full disk is
        // a file size limit of one byte here, its signal ignored as the write fails all the same).
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        if (full) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit one{1, saved.rlim_max};
            setrlimit(RLIMIT_FSIZE, &one);
        }
        f.Form->History.SetBudgets(picture * 2, uint64_t(1) << 40);
        for (int i = 0; i < 8; ++i) f.Form->RunCommand("TBXItemApplyFilter", i % 2 ? 8 : 7);
        const QByteArray current = Print(*f.Form);
        f.Form->History.WaitIdle();
        if (full) setrlimit(RLIMIT_FSIZE, &saved);
        const TUndoHistory::Usage usage = f.Form->History.CurrentUsage();
        QVERIFY(usage.DroppedSteps > 0);
        QCOMPARE(usage.DiskBytes, uint64_t(0));
        QVERIFY(usage.MemoryBytes <= picture * 2);
        QVERIFY(Print(*f.Form) == current);
        QVERIFY(QDir(Cache->filePath("kivo")).entryList({"undo-*.z"}, QDir::Files).isEmpty());
        // The history list says how many steps went.
        f.Form->RefreshHistoryMenu();
        const QList<QAction*> entries = f.Form->HistoryMenu->actions();
        QVERIFY(entries.size() > 2);
        QCOMPARE(entries[0]->text(),
                 QString("오래된 작업 %1단계는 지워졌습니다.").arg(usage.DroppedSteps));
        QVERIFY(!entries[0]->isEnabled());
        QVERIFY(entries[1]->isSeparator());
        QVERIFY(entries[2]->text().startsWith("0. "));
        // What is left still walks.
        QVERIFY(f.Form->History.CanUndo());
        const int states = f.Form->History.StateCount();
        f.Form->JumpToHistoryState(0);
        QCOMPARE(f.Form->History.Current(), 0);
        f.Form->JumpToHistoryState(states - 1);
        QVERIFY(Print(*f.Form) == current);
    }

    // Steps that change part of the picture keep that part: a crop the bands it cut away (the
    // state before is rebuilt around the cropped one, the cropped one is cut from it), an edit
    // of a small patch (red-eye, a line of text) the patch's rectangle, not its rows.
    void PartialStepsKeepOnlyWhatChanged() {
        Fixture f;
        f.Form->OpenChosenFile(f.PhotoPath);
        const QByteArray opened = Print(*f.Form);
        const uint64_t picture = f.Form->WorkBitmap.DataSize();
        f.Crop(TRect{3, 2, 277, 181});
        QCOMPARE(f.Form->WorkBitmap.Width, 274);
        const QByteArray cropped = Print(*f.Form);
        // A patch of 20 × 20 pixels in the middle; a step after it, so that its sides are packed.
        RunPictureCommand(*f.Form, [](BitmapHandle& w) {
            for (int y = 60; y < 80; ++y) std::memset(w.Row(y) + 300, 0x11, 60);
        });
        const QByteArray edited = Print(*f.Form);
        RunPictureCommand(*f.Form, [](BitmapHandle& w) { w.Row(0)[0] ^= 0xFF; });
        f.Form->History.WaitIdle();
        const TUndoHistory::Usage usage = f.Form->History.CurrentUsage();
        // The bands cut away are 3 + 3 columns and 2 + 3 rows, the patch 2 × 1200 bytes: about
        // 6 % of the picture before compression. The patch's 20 rows alone would be 2 × 16 KB,
        // the picture compressed whole several times that.
        QVERIFY2(usage.MemoryBytes - usage.CopyBytes < picture / 16,
                 qPrintable(QString::number(usage.MemoryBytes - usage.CopyBytes)));
        for (const auto& [state, print] :
             std::vector<std::pair<int, QByteArray>>{{2, edited}, {1, cropped}, {0, opened},
                                                     {2, edited}, {0, opened}, {1, cropped}}) {
            f.Form->JumpToHistoryState(state);
            QVERIFY2(Print(*f.Form) == print, qPrintable(QString::number(state)));
        }
    }

    // A cache folder that could not take a file is tried again with the next step, not only
    // after 새작업: once it can, the steps go to files again and walk back byte for byte.
    void FailedSpillTriedAgainWithTheNextStep() {
        Fixture f;
        f.Form->OpenChosenFile(f.PhotoPath);
        const uint64_t picture = f.Form->WorkBitmap.DataSize();
        f.Form->History.SetBudgets(picture * 3, uint64_t(1) << 40);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, SIG_IGN);
        rlimit one{1, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &one);
        for (int i = 0; i < 6; ++i) f.Form->RunCommand("TBXItemApplyFilter", i % 2 ? 8 : 7);
        f.Form->History.WaitIdle();
        setrlimit(RLIMIT_FSIZE, &saved);
        const TUndoHistory::Usage failed = f.Form->History.CurrentUsage();
        QVERIFY(failed.FailedSpills > 0);
        QCOMPARE(failed.DiskBytes, uint64_t(0));
        QVERIFY(failed.MemoryBytes <= picture * 3);

        std::vector<QByteArray> prints{Print(*f.Form)};
        for (int i = 0; i < 6; ++i) {
            f.Form->RunCommand("TBXItemApplyFilter", i % 2 ? 8 : 7);
            prints.push_back(Print(*f.Form));
        }
        f.Form->History.WaitIdle();
        const TUndoHistory::Usage again = f.Form->History.CurrentUsage();
        QVERIFY2(again.SpilledSteps > 0, qPrintable(QString::number(again.SpilledSteps)));
        QVERIFY(again.DiskBytes > 0);
        QVERIFY(again.MemoryBytes <= picture * 3);
        QCOMPARE(again.DroppedSteps, failed.DroppedSteps);  // nothing more dropped
        for (int i = 5; i >= 0; --i) {
            f.Form->RunCommand("actEditUndo");
            QVERIFY2(Print(*f.Form) == prints[size_t(i)], qPrintable(QString::number(i)));
        }
    }

private:
    std::unique_ptr<QTemporaryDir> Cache;
};

QTEST_MAIN(UndoHistoryTest)
#include "UndoHistoryTest.moc"
