/*
 * Checks the shell's free-standing helpers one data table or scenario at a time: file size text,
 * text replacement, the rectangle arithmetic behind a selection band and its eight handles,
 * picture file names, file sizes by path or pattern, folder paths read from environment variables,
 * the removal of leftover exchange files at start, the web address and the random sequence. Tests
 * that need the clock, registry or desktop build a FakePlatform first, and the helpers then answer
 * from those fakes. Environment variables, the current folder and RandSeed are process-wide, so
 * the tests that change them put them back at their end for the tests after them.
 */
#include <sys/stat.h>

#include <memory>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "kivo/platform/Fakes.h"
#include "uFunctions.h"

using namespace kivo::platform;

// The data tables below carry TRect in their columns, which needs the type registered with Qt's
// meta-type system.
Q_DECLARE_METATYPE(TRect)

namespace {
// Builds a rectangle from left, top, right and bottom, in that order, to keep the table rows
// short.
TRect R(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
}  // namespace

class uFunctionsTest : public QObject {
    Q_OBJECT

private slots:
    // From 1000 to 999999 bytes the count is divided by 1024 and truncated, so 1000 gives 0 and
    // 999999 gives 976; from a million on it is megabytes of 1048576 bytes with one decimal, so
    // 1000000 gives 0.954, printed 1.0, and 1572864 gives exactly 1.5.
    void FormatFileSize_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0 Byte";
        QTest::newRow("999") << 999 << "999 Byte";
        QTest::newRow("1000 shows 0 KB") << 1000 << "0 KB";
        QTest::newRow("1024") << 1024 << "1 KB";
        QTest::newRow("999999") << 999999 << "976 KB";
        QTest::newRow("one million") << 1000000 << "1.0 MB";
        QTest::newRow("1.5 MiB") << 1572864 << "1.5 MB";
        // A size that is not known (a file that is gone or cannot be read) is a dash in the
        // zip list's size column and the upload dialog's size label, never "-0.0 MB".
        QTest::newRow("unknown (-1)") << -1 << "-";
        QTest::newRow("unknown (most negative)") << int(INT32_MIN) << "-";
    }
    void FormatFileSize() {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(::FormatFileSize(n), text);
    }

    void ReplaceAll_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        // In C++ source each doubled backslash is one character, so this row turns every pair of
        // backslashes into one.
        QTest::newRow("doubled backslashes collapse once")
            << "C:\\\\photo\\\\a.jpg" << "\\\\" << "\\" << "C:\\photo\\a.jpg";
        // Three backslashes in a row: the first two become one and the scan resumes after them, so
        // the third is kept and two remain.
        QTest::newRow("triple becomes double") << "a\\\\\\b" << "\\\\" << "\\" << "a\\\\b";
        QTest::newRow("empty replacement deletes") << "a-b-c" << "-" << "" << "abc";
        // Each a becomes aa, and the search resumes past the found a in the original text, so an
        // inserted a is never replaced again.
        QTest::newRow("inserted text is not rescanned") << "aXa" << "a" << "aa" << "aaXaa";
        QTest::newRow("no occurrence") << "abc" << "z" << "y" << "abc";
        // An empty find returns the text unchanged rather than inserting the replacement anywhere.
        QTest::newRow("empty find") << "abc" << "" << "y" << "abc";
    }
    void ReplaceAll() {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QCOMPARE(::ReplaceAll(text, find, replacement), result);
    }

    // Only a rectangle too big for a limit is scaled, by the smaller of the two ratios, and its
    // left and top stay where they were.
    void FitRect_data() {
        QTest::addColumn<TRect>("rect");
        QTest::addColumn<int>("maxW");
        QTest::addColumn<int>("maxH");
        QTest::addColumn<TRect>("fitted");
        // s = 0.495; 148.5 rounds to the even 148.
        QTest::newRow("400x300 into 198x199") << R(0, 0, 400, 300) << 198 << 199 << R(0, 0, 198, 148);
        QTest::newRow("smaller stays") << R(5, 5, 50, 40) << 198 << 199 << R(5, 5, 50, 40);
        QTest::newRow("never enlarges") << R(0, 0, 198, 199) << 198 << 199 << R(0, 0, 198, 199);
        // 500x250 into 250x200: ratios 0.5 and 0.8, the smaller gives 250x125 placed from (10,
        // 20).
        QTest::newRow("offset keeps left and top") << R(10, 20, 510, 270) << 250 << 200
                                                   << R(10, 20, 260, 145);
        // 300x900 into 250x200: the height ratio 0.222 is smaller, and 300 × 0.222 = 66.7 rounds
        // to 67.
        QTest::newRow("tall picture") << R(0, 0, 300, 900) << 250 << 200 << R(0, 0, 67, 200);
        // Width 500 exceeds 250, so the rectangle is scaled; the zero height's ratio counts as
        // infinite, the width's 0.5 is used, and the height stays 0.
        QTest::newRow("zero height") << R(0, 0, 500, 0) << 250 << 200 << R(0, 0, 250, 0);
    }
    void FitRect() {
        QFETCH(TRect, rect);
        QFETCH(int, maxW);
        QFETCH(int, maxH);
        QFETCH(TRect, fitted);
        ::FitRect(rect, maxW, maxH);
        QCOMPARE(rect, fitted);
    }

    void CenterRect_data() {
        QTest::addColumn<TRect>("rect");
        QTest::addColumn<TRect>("bounds");
        QTest::addColumn<TRect>("centred");
        // (250 − 198) / 2 = 26 and (200 − 148) / 2 = 26 are added to the bounds' left and top; the
        // size 198x148 is kept.
        QTest::newRow("odd slack truncates") << R(0, 0, 198, 148) << R(0, 0, 250, 200)
                                             << R(26, 26, 224, 174);
        // The 10x10 rectangle's own position is ignored: (21 − 10) / 2 = 5 is added to the bounds'
        // corner (100, 50).
        QTest::newRow("bounds offset") << R(3, 3, 13, 13) << R(100, 50, 121, 71)
                                       << R(105, 55, 115, 65);
        // (10 − 15) div 2 is −2, truncated toward zero.
        QTest::newRow("larger than bounds") << R(0, 0, 15, 15) << R(0, 0, 10, 10)
                                            << R(-2, -2, 13, 13);
        // A reversed 20x20 rectangle is measured by absolute extents and comes out with left below
        // right: (40 − 20) / 2 = 10.
        QTest::newRow("reversed rect keeps its size") << R(20, 20, 0, 0) << R(0, 0, 40, 40)
                                                      << R(10, 10, 30, 30);
    }
    void CenterRect() {
        QFETCH(TRect, rect);
        QFETCH(TRect, bounds);
        QFETCH(TRect, centred);
        ::CenterRect(rect, bounds);
        QCOMPARE(rect, centred);
    }

    // Each handle is a 10-pixel square centred on its point of the normalised band, numbered
    // clockwise from the top-left corner; the middle of 20..100 is 60 and of 10..50 is 30.
    void HandleRectsSitOnCornersAndMiddles() {
        TRect band = R(100, 50, 20, 10);  // reversed: normalised to (20, 10, 100, 50)
        QCOMPARE(HandleRect(band, 1), R(15, 5, 25, 15));
        QCOMPARE(HandleRect(band, 2), R(55, 5, 65, 15));
        QCOMPARE(HandleRect(band, 4), R(95, 25, 105, 35));
        QCOMPARE(HandleRect(band, 5), R(95, 45, 105, 55));
        QCOMPARE(HandleRect(band, 7), R(15, 45, 25, 55));
        QCOMPARE(HandleRect(band, 8), R(15, 25, 25, 35));
    }

    void HitTestHandles_data() {
        QTest::addColumn<TRect>("rect");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("handle");
        // (21, 11) lies in handle 1's square, 15..25 by 5..15.
        QTest::newRow("corner") << R(20, 10, 100, 50) << 21 << 11 << 1;
        // x = 25 is handle 1's right edge, outside its half-open square, and no other square
        // reaches that point.
        QTest::newRow("right and bottom edges outside") << R(20, 10, 100, 50) << 25 << 11 << 0;
        // (95, 45) is exactly handle 5's top-left corner, which counts as inside.
        QTest::newRow("left and top edges inside") << R(20, 10, 100, 50) << 95 << 45 << 5;
        // Handle 6 is centred on (60, 50), giving the square 55..65 by 45..55.
        QTest::newRow("bottom middle") << R(20, 10, 100, 50) << 60 << 54 << 6;
        QTest::newRow("inside, no handle") << R(20, 10, 100, 50) << 60 << 30 << 0;
        // A 6-pixel band: the squares of 1, 2 and 3 overlap; the lowest number wins.
        QTest::newRow("overlap prefers 1") << R(0, 0, 6, 6) << 4 << 1 << 1;
        QTest::newRow("past 1's right edge gives 2") << R(0, 0, 6, 6) << 5 << 1 << 2;
        // (7, 6) lies in the squares of 4, 5 and 6, centred on (6, 3), (6, 6) and (3, 6), and in
        // none of 1 to 3, whose squares end before y = 5.
        QTest::newRow("overlap of 4, 5 and 6 prefers 4") << R(0, 0, 6, 6) << 7 << 6 << 4;
    }
    void HitTestHandles() {
        QFETCH(TRect, rect);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, handle);
        QCOMPARE(::HitTestHandles(rect, TPoint{x, y}), handle);
    }

    // With delta (3, 5) each handle moves only its own edges: the index into moved is the handle
    // number, handle 0 and the out-of-range 9 change nothing, and handle 1 shifts left and top to
    // (13, 25, 30, 40).
    void MoveRectEdges() {
        const TRect start = R(10, 20, 30, 40);
        const TRect moved[9] = {start,          R(13, 25, 30, 40), R(10, 25, 30, 40),
                                R(10, 25, 33, 40), R(10, 20, 33, 40), R(10, 20, 33, 45),
                                R(10, 20, 30, 45), R(13, 20, 30, 45), R(13, 20, 30, 40)};
        for (int handle = 0; handle <= 9; ++handle) {
            TRect r = start;
            ::MoveRectEdges(r, TPoint{3, 5}, handle);
            QCOMPARE(r, handle <= 8 ? moved[handle] : start);
        }
    }

    // Fields are written without zero padding: the second case is 2026, 12, 31, then 23, 59, 59
    // and 999 milliseconds run together.
    void MakePictureFileNameHasNoLeadingZeros() {
        FakePlatform fakes;
        QCOMPARE(::MakePictureFileName(), QString("PIC2004210_95345.JPG"));
        fakes.Clock.Time = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
        QCOMPARE(::MakePictureFileName(), QString("PIC20261231_235959999.JPG"));
    }

    // Sizes come back as byte counts, and -1 for an empty path, a missing file or a pattern that
    // matches nothing.
    void GetFileSizeBytes() {
        QTemporaryDir dir;
        auto write = [&](const QString& name, int bytes) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(bytes, 'x'));
        };
        write("b.jpg", 20);
        write("A.JPG", 10);
        QCOMPARE(::GetFileSizeBytes(dir.filePath("b.jpg")), 20);
        // Wildcards match ignoring case; the first name in order wins.
        QCOMPARE(::GetFileSizeBytes(dir.filePath("*.jpg")), 10);
        // A single ? stands for one character, and the pattern's mixed case still matches A.JPG
        // first.
        QCOMPARE(::GetFileSizeBytes(dir.filePath("?.JpG")), 10);
        QCOMPARE(::GetFileSizeBytes(dir.filePath("missing.png")), -1);
        QCOMPARE(::GetFileSizeBytes(dir.filePath("*.png")), -1);
        QCOMPARE(::GetFileSizeBytes(QString()), -1);
        // A relative path is taken from the current folder.
        QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QCOMPARE(::GetFileSizeBytes("b.jpg"), 20);
        // The current folder is put back because it is shared by the whole process.
        QDir::setCurrent(old);
    }

    // With neither own variable set, the system folder goes under XDG_DATA_HOME and is made
    // owner-only, and the program files and content paths come from the same data folder; every
    // path ends in a slash.
    void Folders() {
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qunsetenv("KIVO_SYSTEM_DIR");
        qunsetenv("KIVO_PROGRAM_FILES");
        QString system = ::SystemFolderPath();
        QCOMPARE(system, data.path() + "/kivo/system/");
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(system).constData(), &st), 0);
        // 0700 only because the folder was just created here; the helper sets the mode only on a
        // folder it makes.
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(::ProgramFilesPath(), data.path() + "/");
        QCOMPARE(::ContentFolderPath(), data.path() + "/KIVO Image Editor/");

        // A system folder given without a trailing slash comes back with one and is created on the
        // way.
        qputenv("KIVO_SYSTEM_DIR", (data.path() + "/own").toUtf8());
        qputenv("KIVO_PROGRAM_FILES", (data.path() + "/programs/").toUtf8());
        QCOMPARE(::SystemFolderPath(), data.path() + "/own/");
        QVERIFY(QFileInfo(data.path() + "/own").isDir());
        QCOMPARE(::ProgramFilesPath(), data.path() + "/programs/");

        // A file in the way: the folder cannot be made, and the result is empty.
        QFile blocker(data.path() + "/blocked");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("KIVO_SYSTEM_DIR", (data.path() + "/blocked/system").toUtf8());
        QCOMPARE(::SystemFolderPath(), QString());
        qunsetenv("KIVO_SYSTEM_DIR");
        qunsetenv("KIVO_PROGRAM_FILES");
        // Unset so the tests after this one fall back to the defaults.
        qunsetenv("XDG_DATA_HOME");
    }

    // Exchange files left by an editor that was killed go at the next start, when no other
    // editor runs; the settings, the wallpaper and the user's own files stay.
    void StaleExchangeFilesGoAtTheNextStart() {
        // The system folder is pointed at a fresh temporary folder, so the lock file and the
        // test's files start alone.
        QTemporaryDir data;
        qputenv("KIVO_SYSTEM_DIR", data.path().toUtf8());
        const QString folder = ::SystemFolderPath();
        const QStringList exchange = {"PIC20261213_2153074.JPG", "LayerTemp.bmp", "kivoGradient.bmp",
                                      "OriKivoEffectImage.Bmp", "WokKivoEffectImage.Bmp"};
        // None of these has the exchange shape: PIC_notes has no digits before its underscore, and
        // the .bak name does not end in .JPG.
        const QStringList kept = {"KIVOWEBINFO.INI", "KivoImageEditor Wallpaper.BMP",
                                  "PIC_notes.JPG", "photo.jpg", "PIC2026.JPG.bak"};
        auto write = [&](const QStringList& names) {
            for (const QString& name : names) {
                QFile file(folder + name);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        };
        auto present = [&](const QStringList& names) {
            for (const QString& name : names)
                if (!QFileInfo::exists(folder + name)) return false;
            return true;
        };
        auto absent = [&](const QStringList& names) {
            for (const QString& name : names)
                if (QFileInfo::exists(folder + name)) return false;
            return true;
        };
        write(exchange);
        write(kept);
        // No other lock is held, so the first object removes every exchange file, five in all.
        auto first = std::make_unique<TSystemFolderLock>();
        QCOMPARE(first->Removed(), exchange.size());
        QVERIFY(absent(exchange));
        QVERIFY(present(kept));

        // The running editor's own exchange files are not the second one's to remove.
        write(exchange);
        auto second = std::make_unique<TSystemFolderLock>();
        QCOMPARE(second->Removed(), 0);
        QVERIFY(present(exchange));
        // Releasing the second object while the first still lives must not remove anything either.
        second.reset();
        QVERIFY(present(exchange));

        // Both gone (the first one killed): the next start removes what is left.
        first.reset();
        // The fresh object has no other holder, so it removes the five files written during the
        // second test.
        TSystemFolderLock next;
        QCOMPARE(next.Removed(), exchange.size());
        QVERIFY(absent(exchange));
        QVERIFY(present(kept));
        qunsetenv("KIVO_SYSTEM_DIR");
    }

    // With no registry value and no KIVO_WEB_BASE the built-in base is used; trailing slashes are
    // cut from the variable.
    void WebPagesGoThroughTheDesktop() {
        FakePlatform fakes;
        qunsetenv("KIVO_WEB_BASE");
        QCOMPARE(::WebServerBase(), QString("http://www.kivoalbum.example"));
        qputenv("KIVO_WEB_BASE", "http://127.0.0.1:8080/");
        QCOMPARE(::WebServerBase(), QString("http://127.0.0.1:8080"));
        // The registry value written to the fake now outranks the variable that is still set.
        fakes.Registry.WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE/MORVANE", "WebBase",
                                   "http://maker.example", nullptr);
        QCOMPARE(::WebServerBase(), QString("http://maker.example"));
        qunsetenv("KIVO_WEB_BASE");
        ::OpenWebPage("http://maker.example/QXMobileX.asp");
        QCOMPARE(fakes.Desktop.Urls, QStringList{"http://maker.example/QXMobileX.asp"});
    }

    // From seed 0 the first call sets the seed to 1 and returns (1 × 100) >> 32 = 0, the first
    // expected value.
    void RandomSequenceFromSeedZero() {
        RandSeed = 0;
        const int expected[] = {0, 3, 86, 20, 27};
        for (int e : expected) QCOMPARE(::Random(100), e);
        QCOMPARE(RandSeed, 1172187917u);
        // Reset so any later use starts from the same seed.
        RandSeed = 0;
    }
};

// Runs the tests without a GUI application, as none of them shows a widget.
QTEST_GUILESS_MAIN(uFunctionsTest)
#include "uFunctionsTest.moc"
