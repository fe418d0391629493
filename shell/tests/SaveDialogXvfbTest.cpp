// Saving through the real file dialog, as a user does it: Ctrl+S, pick a type in the dialog's
// type list, type a name, press Enter. The file written must be of the picked type, by its
// content, and carry the typed name.

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "kivo/imaging/File.h"
#include "kivo/platform/Platform.h"
#include "support/EditorFixture.h"

using namespace kivo::platform;

namespace {

bool At(const QByteArray& data, int offset, const QByteArray& bytes) {
    return data.size() >= offset + bytes.size() && data.mid(offset, bytes.size()) == bytes;
}

// Each save type by the signature its files start with (published with each format).
bool HasSignature(const QString& type, const QByteArray& d) {
    if (type == "JPG") return At(d, 0, "\xFF\xD8\xFF");
    if (type == "BMP") return At(d, 0, "BM");
    if (type == "PCX") return At(d, 0, "\x0A") && d.size() > 128;
    if (type == "TIF") return At(d, 0, QByteArray("II*\0", 4)) || At(d, 0, QByteArray("MM\0*", 4));
    if (type == "GIF") return At(d, 0, "GIF87a") || At(d, 0, "GIF89a");
    if (type == "WMF")
        return At(d, 0, "\xD7\xCD\xC6\x9A") || At(d, 0, QByteArray("\x01\0\x09\0", 4)) ||
               At(d, 0, QByteArray("\x02\0\x09\0", 4));
    if (type == "EMF") return At(d, 0, QByteArray("\x01\0\0\0", 4)) && At(d, 40, " EMF");
    if (type == "XPM") return At(d, 0, "/* XPM */");
    if (type == "CAT") return At(d, 0, "CAT ");
    if (type == "PSD") return At(d, 0, "8BPS");
    if (type == "PNG") return At(d, 0, "\x89PNG\r\n\x1A\n");
    // TGA has no signature: an uncompressed or RLE true-colour/colour-mapped/grey header with
    // no colour map for a 24-bit picture, and the picture's size at bytes 12..15.
    if (type == "TGA")
        return d.size() > 18 && (d[2] == 2 || d[2] == 10) && d[1] == 0 &&
               At(d, 12, QByteArray("\x30\0\x14\0", 4));
    if (type == "RAS") return At(d, 0, "\x59\xA6\x6A\x95");
    // PICT: a 512-byte header, then size and frame, then the version 2 opcode.
    if (type == "PCT") return At(d, 522, QByteArray("\x00\x11\x02\xFF", 4));
    if (type == "WEBP") return At(d, 0, "RIFF") && At(d, 8, "WEBP");
    return false;
}

// Waits for the modal QFileDialog the command opens and works it with keys as a user would.
// *fault holds what went wrong, empty when all went well; on a fault the dialog is closed.
void WorkFileDialog(int typeIndex, const QString& name, std::shared_ptr<QString> fault,
                    int triesLeft = 250) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
        if (triesLeft > 0)
            QTimer::singleShot(20, [=] { WorkFileDialog(typeIndex, name, fault, triesLeft - 1); });
        return;
    }
    fault->clear();
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    // The widgets must be the ones on screen (not those of a hidden dialog behind a native one).
    if (!types || !edit || !types->isVisible() || !edit->isVisible()) {
        *fault = "no visible type list and name edit in the file dialog";
        dialog->reject();
        return;
    }
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home);
    for (int i = 1; i < typeIndex; ++i) QTest::keyClick(types, Qt::Key_Down);
    if (types->currentIndex() != typeIndex - 1) {
        *fault = QString("type list at %1").arg(types->currentIndex());
        dialog->reject();
        return;
    }
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
    if (dialog->isVisible()) {
        *fault = "the dialog did not take the name";
        dialog->reject();
    }
}

// The editor with a changed picture and the real file dialog in place of the scripted one (the
// rest stays scripted); the dialog opens in a folder of its own.
struct RealDialogEditor : kivo::test::EditorFixture {
    ScopedServices RealDialog{Services{nullptr, &RealPickers()}};
    QTemporaryDir Dir;
    RealDialogEditor() {
        Load(kivo::test::TestPhoto(48, 20));
        Form->PushUndo();
        Form->CurrentFilePath = Dir.filePath("start.bmp");
    }
};

}  // namespace

class SaveDialogXvfbTest : public QObject {
    Q_OBJECT

    QTemporaryDir ConfigHome;

private slots:
    void initTestCase() {
        // The file dialog keeps its state in the user's settings: start from none, leave none.
        QVERIFY(ConfigHome.isValid());
        qputenv("XDG_CONFIG_HOME", ConfigHome.path().toUtf8());
    }

    void SavesTheChosenType_data() {
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("type");
        const char* types[] = {"JPG", "BMP", "PCX", "TIF", "GIF", "WMF", "EMF",
                               "XPM", "CAT", "PSD", "PNG", "TGA", "RAS", "PCT", "WEBP"};
        for (int i = 0; i < 15; ++i)
            QTest::newRow(types[i]) << i + 1 << QString(types[i]);
    }
    void SavesTheChosenType() {
        QFETCH(int, typeIndex);
        QFETCH(QString, type);
        RealDialogEditor f;

        const QString name = "x." + type.toLower();
        auto fault = std::make_shared<QString>("no file dialog came");
        WorkFileDialog(typeIndex, name, fault);
        f.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Form.get()));
        QTest::keyClick(f.Form.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(fault->isEmpty(), qPrintable(*fault));

        QVERIFY2(f.Fakes.Messages.Asked.empty(),
                 f.Fakes.Messages.Asked.empty() ? "" : qPrintable(f.Fakes.Messages.Asked[0].Text));
        QCOMPARE(QDir(f.Dir.path()).entryList({"x*"}, QDir::Files), QStringList{name});
        QFile file(f.Dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        QVERIFY2(HasSignature(type, content), qPrintable(content.left(16).toHex(' ')));
        QVERIFY(!f.Form->Modified);
    }

    // The name typed first, the type chosen after: the name box shows the type's plain
    // extension (Qt would put the type's pattern there, "[pP][nN][gG]"), and the file written
    // has that name and that type.
    void TypeChosenAfterTheNameGetsItsPlainExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("type");
        QTest::newRow("trip.png, PNG") << "trip.png" << 11 << "trip.png" << "PNG";
        QTest::newRow("trip.jpg, BMP") << "trip.jpg" << 2 << "trip.bmp" << "BMP";
        QTest::newRow("trip.v2.jpg, WEBP") << "trip.v2.jpg" << 15 << "trip.v2.webp" << "WEBP";
        QTest::newRow("no extension, TIF") << "trip" << 4 << "trip" << "TIF";
    }
    void TypeChosenAfterTheNameGetsItsPlainExtension() {
        QFETCH(QString, typed);
        QFETCH(int, typeIndex);
        QFETCH(QString, shown);
        QFETCH(QString, type);
        RealDialogEditor f;

        QString nameBox;
        const bool driven = kivo::test::Drive([&] { f.Form->actFileSaveExecute(); }, [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(types && edit && types->isVisible() && edit->isVisible());
            edit->setFocus();
            QTest::keyClicks(edit, typed);
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 1; i < typeIndex; ++i) QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(types->currentIndex(), typeIndex - 1);
            nameBox = edit->text();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QVERIFY(driven);
        QCOMPARE(nameBox, shown);
        const QString written = shown.endsWith("." + type.toLower()) ? shown
                                                                     : shown + "." + type.toLower();
        QCOMPARE(QDir(f.Dir.path()).entryList({"trip*"}, QDir::Files), QStringList{written});
        QFile file(f.Dir.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(HasSignature(type, file.read(1024)));
        QVERIFY(!f.Form->Modified);
    }

    // The dialog hands back only the description of the type when the patterns are hidden;
    // either form names the same entry.
    void FilterIndexFromEitherForm() {
        QStringList filters = QtNameFilters("Jpeg Files (*.jpg)|*.jpg;|Portable Network "
                                            "Graphics Files (*.png)|*.png|");
        QCOMPARE(NameFilterIndex(filters, filters[1]), 2);
        QCOMPARE(NameFilterIndex(filters, "Portable Network Graphics Files (*.png)"), 2);
        QCOMPARE(NameFilterIndex(filters, "Jpeg Files (*.jpg)"), 1);
        QCOMPARE(NameFilterIndex(filters, "nothing of the list"), 1);
    }
};

QTEST_MAIN(SaveDialogXvfbTest)
#include "SaveDialogXvfbTest.moc"
