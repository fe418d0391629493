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
        kivo::test::EditorFixture f;
        // The real file dialog in place of the scripted one; the rest stays scripted.
        ScopedServices realDialog(Services{nullptr, &RealPickers()});
        QTemporaryDir dir;
        f.Load(kivo::test::TestPhoto(48, 20));
        f.Form->PushUndo();
        f.Form->CurrentFilePath = dir.filePath("start.bmp");  // the dialog opens in dir

        const QString name = "x." + type.toLower();
        auto fault = std::make_shared<QString>("no file dialog came");
        WorkFileDialog(typeIndex, name, fault);
        f.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Form.get()));
        QTest::keyClick(f.Form.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(fault->isEmpty(), qPrintable(*fault));

        QVERIFY2(f.Fakes.Messages.Asked.empty(),
                 f.Fakes.Messages.Asked.empty() ? "" : qPrintable(f.Fakes.Messages.Asked[0].Text));
        QCOMPARE(QDir(dir.path()).entryList({"x*"}, QDir::Files), QStringList{name});
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        QVERIFY2(HasSignature(type, content), qPrintable(content.left(16).toHex(' ')));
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
