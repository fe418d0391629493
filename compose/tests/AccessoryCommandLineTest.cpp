// kivo-image text and watermark, the real program, against the accessory and text dialog's OK on
// the real main window: the working picture the dialog leaves (saved as the editor saves) is the
// program's output byte for byte, for the dialog's font, size, style, colours, anti-aliasing,
// shadow and position presets, and the watermark's size and presets; bad arguments end with
// status 2 and a message, and write nothing.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "Accessories.h"
#include "FrmAccessorys.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/SaveTable.h"
#include "support/EditorFixture.h"
#include "support/CommandLineTool.h"

using namespace kivo::test;
using kivo::platform::Answer;

namespace {

// Writes the 320 x 240 test photo as a JPEG and, unless photoData is false, runs AddPhotoData on
// it; badArguments passes false. Returns the path so a call can stand where the path is needed.
QString WritePhoto(const QString& path, bool photoData = true) {
    const BitmapHandle b = TestPhoto(320, 240);
    L_SaveBitmap(path.toStdString(), &b, FILE_JPEG, 24);
    if (photoData) AddPhotoData(path);
    return path;
}

// Loads into a fresh handle and returns it by value; the load's status is not checked here, and
// the comparisons that follow are what show a bad load.
BitmapHandle Open(const QString& path) {
    BitmapHandle b;
    L_LoadBitmap(path.toStdString(), &b, 0, 1);
    return b;
}

// Saves through the save table's .png row, with the depth that row picks for the picture's bits
// per pixel, and returns the file's bytes. The dialog's and the tool's results are compared as
// these bytes.
QByteArray SavedAsEditor(const BitmapHandle& work, const QString& path) {
    const SaveTableRow* row = SaveRowForExtension(".png");
    L_SaveBitmap(path.toStdString(), &work, row->Format, row->DepthFor(work.BitsPerPixel), 2, 0);
    return Bytes(path);
}

// A mark with a soft alpha edge: an opaque red disc fading out, on clear.
void WriteMark(const QString& path, int w, int h) {
    // The gradient fills the whole rectangle; past its radius it takes the end colour, whose alpha
    // is 0, so the corners stay clear.
    QImage mark(w, h, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    QRadialGradient g(QPointF(w / 2.0, h / 2.0), std::min(w, h) / 2.0);
    g.setColorAt(0, QColor(220, 20, 20, 255));
    g.setColorAt(1, QColor(20, 20, 220, 0));
    p.fillRect(mark.rect(), g);
    // The painter is ended before saving so all drawing has reached the image.
    p.end();
    QVERIFY(mark.save(path, "PNG"));
}

}  // namespace

class AccessoryCommandLineTest : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

private slots:
    // Runs once before every test: KIVO_PROGRAM_FILES points into Dir, which lives as long as the
    // test object, so that folder outlasts every row.
    void initTestCase() { qputenv("KIVO_PROGRAM_FILES", (Dir.path() + "/program/").toUtf8()); }

    // Each row is the option list handed to the tool unchanged; textIsTheDialogsOk reads the same
    // list to set the dialog's controls, with the dialog's starting values where an option is
    // absent.
    void textIsTheDialogsOk_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("at 0,0, the dialog's colours and shadow")
            << QStringList{"--font", "NanumGothic", "--size", "28"};
        QTest::newRow("centre, bold, shadow 4 in green, red text")
            << QStringList{"--font", "NanumGothic", "--size", "22", "--style", "bold", "--position", "centre",
                           "--shadow-depth", "4", "--shadow-colour", "00C000", "--colour", "FF0000"};
        QTest::newRow("bottom right, italic, no anti-aliasing, no shadow")
            << QStringList{"--font", "NanumGothic", "--size", "18", "--style", "italic", "--position", "8",
                           "--no-antialias", "--no-shadow"};
    }
    void textIsTheDialogsOk() {
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        const QString in = WritePhoto(dir.filePath("in.jpg"));
        const QString text = QStringLiteral("제주 2026 Kivo");
        // The value after name, or otherwise when name is not in the list; a name is taken to be
        // followed by its value.
        const auto option = [&](const QString& name, const QString& otherwise) {
            const qsizetype i = options.indexOf(name);
            return i >= 0 ? options[i + 1] : otherwise;
        };
        EditorFixture f;
        f.Load(Open(in));
        f.Fakes.Messages.Answers = {Answer::Yes};  // "적용" the text typed, on OK
        QVERIFY(Drive([&] { f.Form->RunCommand("actHightClassInputText"); }, [&](QWidget* w) {
            auto* d = qobject_cast<TAccessorysForm*>(w);
            QVERIFY(d);
            d->cbFont->setCurrentFont(QFont(option("--font", "")));
            d->cbSize->setCurrentText(option("--size", "15"));
            const QString style = option("--style", "regular");
            // bold is index 1, italic 2, anything else (regular) 0.
            d->cbStyle->setCurrentIndex(style == "bold" ? 1 : style == "italic" ? 2 : 0);
            d->chkAlasing->setChecked(!options.contains("--no-antialias"));
            d->chkFontShadow->setChecked(!options.contains("--no-shadow"));
            d->cbxShadowDepth->setCurrentText(option("--shadow-depth", "1"));
            d->FontColor = QColor("#" + option("--colour", "0000FF"));
            d->FontBColor = QColor("#" + option("--shadow-colour", "000000"));
            d->edtText->setText(text);
            const QString place = option("--position", "");
            if (!place.isEmpty()) {
                // "centre" is preset index 4; any other position is its own number as the index,
                // so "8" selects 8. The change handler is then called directly so the preset is
                // applied to the dialog.
                d->DestTextComboBox->setCurrentIndex(place == "centre" ? 4 : place.toInt());
                d->DestTextComboBoxChange();
            }
            d->btnOK->click();
        }));
        // The editor's working picture after OK, saved as the editor saves it, is what the tool's
        // output must equal.
        const QByteArray expected = SavedAsEditor(f.Form->WorkBitmap, dir.filePath("dialog.png"));
        // The dialog must have changed the picture, so an OK that did nothing cannot make the two
        // outputs match.
        QVERIFY(expected != SavedAsEditor(Open(in), dir.filePath("unchanged.png")));
        const ToolResult r =
            Tool(QStringList{"text", in, dir.filePath("cli.png"), "--text", text} + options);
        QCOMPARE(r.Exit, 0);
        QVERIFY2(Bytes(dir.filePath("cli.png")) == expected, qPrintable(options.join(' ')));
    }

    void watermarkIsTheDialogsOk_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("preset");  // -1: where the dialog starts it, (0, 0)
        QTest::newRow("25 %, at 0,0") << 25 << -1;
        QTest::newRow("60 %, bottom right") << 60 << 8;
        QTest::newRow("10 %, centre") << 10 << 4;
    }
    void watermarkIsTheDialogsOk() {
        QFETCH(int, size);
        QFETCH(int, preset);
        QTemporaryDir dir;
        const QString in = WritePhoto(dir.filePath("in.jpg"));
        // The mark is written into the accessory folder, and the dialog's list's first item is
        // taken as the mark; the same file is given to the tool.
        QVERIFY(QDir().mkpath(AccessoryFolderPath()));
        const QString mark = AccessoryFolderPath() + "disc.png";
        WriteMark(mark, 90, 60);
        EditorFixture f;
        f.Load(Open(in));
        QVERIFY(Drive([&] { f.Form->RunCommand("actHightClassAccessory"); }, [&](QWidget* w) {
            auto* d = qobject_cast<TAccessorysForm*>(w);
            QVERIFY(d);
            // The slider's value is the percentage the tool gets as --size.
            d->tbWaterMarkSize->setValue(size);
            d->lsvWaterMark->setCurrentItem(d->lsvWaterMark->topLevelItem(0));
            if (preset >= 0) {
                d->DestComboBox->setCurrentIndex(preset);
                d->DestComboBoxChange();
            }
            d->btnOK->click();
        }));
        const QByteArray expected = SavedAsEditor(f.Form->WorkBitmap, dir.filePath("dialog.png"));
        QVERIFY(expected != SavedAsEditor(Open(in), dir.filePath("unchanged.png")));
        QStringList args{"watermark", in, mark, dir.filePath("cli.png"), "--size", QString::number(size)};
        // With preset -1 no --position is passed, so the tool's default placement must match where
        // the dialog starts the mark.
        if (preset >= 0) args << "--position" << QString::number(preset);
        const ToolResult r = Tool(args);
        QCOMPARE(r.Exit, 0);
        QVERIFY2(Bytes(dir.filePath("cli.png")) == expected, qPrintable(args.join(' ')));
    }

    // Each row pairs arguments, where @in stands for the input photo and any other @ for this
    // test's folder, with a piece of the message expected on standard error.
    void badArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("text: no text") << QStringList{"text", "@in", "@out.png"} << "expected --text";
        QTest::newRow("text: blank text") << QStringList{"text", "@in", "@out.png", "--text", "  "} << "expected --text";
        QTest::newRow("text: size 0") << QStringList{"text", "@in", "@out.png", "--text", "a", "--size", "0"} << "--size takes points from 1 to 1000";
        QTest::newRow("text: colour not hex") << QStringList{"text", "@in", "@out.png", "--text", "a", "--colour", "red"} << "--colour takes RRGGBB";
        QTest::newRow("text: shadow depth 6") << QStringList{"text", "@in", "@out.png", "--text", "a", "--shadow-depth", "6"} << "--shadow-depth takes 1 to 5";
        QTest::newRow("text: style") << QStringList{"text", "@in", "@out.png", "--text", "a", "--style", "heavy"} << "--style takes";
        QTest::newRow("text: position 9") << QStringList{"text", "@in", "@out.png", "--text", "a", "--position", "9"} << "--position takes 0..8";
        QTest::newRow("text: position and at")
            << QStringList{"text", "@in", "@out.png", "--text", "a", "--position", "1", "--at", "3,4"} << "exclude each other";
        QTest::newRow("text: value missing") << QStringList{"text", "@in", "@out.png", "--text"} << "--text needs a value";
        QTest::newRow("watermark: no mark") << QStringList{"watermark", "@in", "@out.png"} << "expected IN MARK OUT";
        // The input photo serves as the mark as well, so only --size is wrong.
        QTest::newRow("watermark: size 9") << QStringList{"watermark", "@in", "@in", "@out.png", "--size", "9"} << "--size takes a percentage from 10 to 100";
        QTest::newRow("watermark: at not a point") << QStringList{"watermark", "@in", "@in", "@out.png", "--at", "3"} << "--at takes X,Y";
    }
    void badArguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString in = WritePhoto(dir.filePath("in.jpg"), false);
        // "@in" must be replaced before "@"; the other way round it would become the folder's
        // "in", not the photo's path.
        for (QString& a : args) a.replace("@in", in).replace("@", dir.path() + "/");
        const ToolResult r = Tool(args);
        // Bad arguments end with status 2, the message for that mistake and the usage line of the
        // subcommand named first.
        QCOMPARE(r.Exit, 2);
        QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
        QVERIFY(r.Err.contains("usage: kivo-image " + args[0]));
        // Only the input photo is left in the folder: the failed run wrote nothing.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"in.jpg"});
    }
};

// QTEST_MAIN supplies main; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(AccessoryCommandLineTest)
#include "AccessoryCommandLineTest.moc"
