// kivo-image adjust and compress, the real program, against the colour dialogs' OK on the real
// main window: the picture the dialogs leave (saved as the editor saves) and the file the
// compress dialog writes are the program's output byte for byte; bad arguments end with status 2
// and a message, and write nothing.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include "ColourAdjust.h"
#include "FrmControlColor.h"
#include "FrmControlRGBColor.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/SaveTable.h"
#include "support/EditorFixture.h"
#include "support/CommandLineTool.h"

using namespace kivo::test;

namespace {

// A photo-like picture written as the file the editor and the program open: a JPEG, or an
// 8-bit BMP, which both promote to 24 bits first.
QString WritePicture(const QString& path, int bpp, bool photoData = true) {
    BitmapHandle b = TestPhoto(160, 120);
    if (bpp == 8) L_ColorResBitmap(&b, &b, 8, CRF_OPTIMIZEDPALETTE);
    L_SaveBitmap(path.toStdString(), &b, bpp == 8 ? FILE_BMP : FILE_JPEG, bpp);
    if (bpp != 8 && photoData) AddPhotoData(path);
    return path;
}

// The picture as the editor opens a file.
BitmapHandle Open(const QString& path) {
    BitmapHandle b;
    L_LoadBitmap(path.toStdString(), &b, 0, 1);
    return b;
}

// The working picture saved as the editor's save writes a PNG.
QByteArray SavedAsEditor(const BitmapHandle& work, const QString& path) {
    const SaveTableRow* row = SaveRowForExtension(".png");
    L_SaveBitmap(path.toStdString(), &work, row->Format, row->DepthFor(work.BitsPerPixel), 2, 0);
    return Bytes(path);
}

}  // namespace

class ColourCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Each option group is one dialog's OK, in the order brightness/contrast/gamma, hue and
    // saturation, red/green/blue; values above 700 act as 700 as in the dialogs.
    void adjustIsTheDialogsOk_data() {
        QTest::addColumn<int>("bpp");
        QTest::addColumn<QList<int>>("brightness");  // brightness, contrast, gamma or empty
        QTest::addColumn<QList<int>>("hue");         // hue, saturation or empty
        QTest::addColumn<QList<int>>("rgb");         // red, green, blue or empty
        QTest::newRow("brightness only") << 24 << QList<int>{120, 0, 100} << QList<int>{} << QList<int>{};
        QTest::newRow("contrast and gamma, 8-bit picture")
            << 8 << QList<int>{0, -300, 160} << QList<int>{} << QList<int>{};
        QTest::newRow("brightness 900 acts as 700") << 24 << QList<int>{900, 0, 100} << QList<int>{}
                                                    << QList<int>{};
        QTest::newRow("hue and saturation") << 24 << QList<int>{} << QList<int>{250, -400} << QList<int>{};
        QTest::newRow("red, green, blue") << 24 << QList<int>{} << QList<int>{} << QList<int>{40, -60, 255};
        QTest::newRow("all three dialogs, 8-bit picture")
            << 8 << QList<int>{-50, 200, 80} << QList<int>{-700, 300} << QList<int>{-10, 10, 0};
    }
    void adjustIsTheDialogsOk() {
        QFETCH(int, bpp);
        QFETCH(QList<int>, brightness);
        QFETCH(QList<int>, hue);
        QFETCH(QList<int>, rgb);
        QTemporaryDir dir;
        const QString in = WritePicture(dir.filePath(bpp == 8 ? "in.bmp" : "in.jpg"), bpp);
        EditorFixture f;
        f.Load(Open(in));
        QStringList args{"adjust", in, dir.filePath("cli.png")};
        const auto adjust = [&](int mode, const QList<int>& v, const QStringList& names) {
            if (v.isEmpty()) return;
            for (int i = 0; i < v.size(); ++i) args << names[i] << QString::number(v[i]);
            QVERIFY(Drive([&] { f.Form->RunCommand("TBXItemColorChange1", mode); }, [&](QWidget* w) {
                auto* d = qobject_cast<TColorCForm*>(w);
                QVERIFY(d);
                for (int i = 0; i < v.size(); ++i) d->GaugeValue[i]->setValue(v[i]);
                d->btnOK->click();
            }));
        };
        adjust(AdjustBrightness, brightness, {"--brightness", "--contrast", "--gamma"});
        adjust(AdjustHue, hue, {"--hue", "--saturation"});
        if (!rgb.isEmpty()) {
            args << "--red" << QString::number(rgb[0]) << "--green" << QString::number(rgb[1])
                 << "--blue" << QString::number(rgb[2]);
            QVERIFY(Drive([&] { f.Form->RunCommand("TBXItemColorChange3"); }, [&](QWidget* w) {
                auto* d = qobject_cast<TRGBForm*>(w);
                QVERIFY(d);
                d->RedGaugeBar->setValue(rgb[0]);
                d->GreenGaugeBar->setValue(rgb[1]);
                d->BlueGaugeBar->setValue(rgb[2]);
                d->btnOK->click();
            }));
        }
        const QByteArray expected = SavedAsEditor(f.Form->WorkBitmap, dir.filePath("dialog.png"));
        QVERIFY(!expected.isEmpty());
        QVERIFY(expected != SavedAsEditor(Open(in), dir.filePath("unchanged.png")));
        const ToolResult r = Tool(args);
        QCOMPARE(r.Exit, 0);
        QVERIFY2(Bytes(dir.filePath("cli.png")) == expected, qPrintable(args.join(' ')));
    }

    // The compress dialog at a factor, OK, a name without an extension: the same file, named
    // the same way (".jpg" added), and the dialog's two sizes printed.
    void compressIsTheDialogsOk_data() {
        QTest::addColumn<int>("bpp");
        QTest::addColumn<int>("factor");
        QTest::newRow("factor 40") << 24 << 40;
        QTest::newRow("factor 2") << 24 << 2;
        QTest::newRow("factor 255, 8-bit picture") << 8 << 255;
    }
    void compressIsTheDialogsOk() {
        QFETCH(int, bpp);
        QFETCH(int, factor);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("dialog") && QDir(dir.path()).mkpath("cli"));
        const QString in = WritePicture(dir.filePath(bpp == 8 ? "in.bmp" : "in.jpg"), bpp);
        EditorFixture f;
        f.Load(Open(in));
        f.Fakes.Pickers.SaveAnswers.push_back({true, dir.filePath("dialog/photo"), 1});
        QVERIFY(Drive([&] { f.Form->RunCommand("TBXItemColorCompress"); }, [&](QWidget* w) {
            auto* d = qobject_cast<TColorCForm*>(w);
            QVERIFY(d);
            d->CompressGauge->setValue(factor);
            d->btnOK->click();
        }));
        const QByteArray expected = Bytes(dir.filePath("dialog/photo.jpg"));
        QVERIFY(!expected.isEmpty());
        const ToolResult r = Tool({"compress", in, dir.filePath("cli/photo"), "--factor", QString::number(factor)});
        QCOMPARE(r.Exit, 0);
        QCOMPARE(QDir(dir.filePath("cli")).entryList(QDir::Files), QStringList{"photo.jpg"});
        QVERIFY(Bytes(dir.filePath("cli/photo.jpg")) == expected);
        QVERIFY2(r.Out.contains(QString("compressed size: ")), qPrintable(r.Out));
        QVERIFY(r.Out.contains(QString("(%1 bytes)").arg(expected.size())));
    }

    void badArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("adjust: nothing to adjust") << QStringList{"adjust", "@in", "@out.png"} << "nothing to adjust";
        QTest::newRow("adjust: brightness 1001")
            << QStringList{"adjust", "@in", "@out.png", "--brightness", "1001"} << "--brightness takes a whole number from -1000 to 1000";
        QTest::newRow("adjust: gamma 0") << QStringList{"adjust", "@in", "@out.png", "--gamma", "0"} << "--gamma takes a whole number from 1 to 500";
        QTest::newRow("adjust: red 256") << QStringList{"adjust", "@in", "@out.png", "--red", "256"} << "--red takes";
        QTest::newRow("adjust: not a number") << QStringList{"adjust", "@in", "@out.png", "--hue", "warm"} << "--hue takes";
        QTest::newRow("adjust: unknown option") << QStringList{"adjust", "@in", "@out.png", "--sepia", "1"} << "unknown option '--sepia'";
        QTest::newRow("adjust: no OUT") << QStringList{"adjust", "@in", "--hue", "5"} << "expected IN and OUT";
        QTest::newRow("compress: no factor") << QStringList{"compress", "@in", "@out"} << "expected --factor N";
        QTest::newRow("compress: factor 1") << QStringList{"compress", "@in", "@out", "--factor", "1"} << "--factor takes a quality factor from 2 to 255";
        QTest::newRow("compress: three files") << QStringList{"compress", "@in", "@out", "@more", "--factor", "9"} << "unexpected argument";
    }
    void badArguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString in = WritePicture(dir.filePath("in.jpg"), 24, false);
        for (QString& a : args) a.replace("@in", in).replace("@", dir.path() + "/");
        const ToolResult r = Tool(args);
        QCOMPARE(r.Exit, 2);
        QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
        QVERIFY(r.Err.contains("usage: kivo-image " + args[0]));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"in.jpg"});
    }
};

QTEST_MAIN(ColourCommandLineTest)
#include "ColourCommandLineTest.moc"
