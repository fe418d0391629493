// The layer dialog: the view's zoom, adding and arranging layers, the selection frame under the
// mouse, the gradient background, and the command on the real main window with its exchange
// file.

#include <sys/resource.h>

#include <csignal>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "FrmLayer.h"
#include "kivo/imaging/File.h"
#include "support/EditorFixture.h"
#include "uFunctions.h"

using kivo::test::Drive;
using kivo::test::EditorFixture;
using kivo::test::SamePixels;
using kivo::test::TestPhoto;

namespace {

BitmapHandle Solid(int w, int h, ColorRef colour) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    L_FillBitmap(&b, colour);
    return b;
}

QString WritePicture(const QString& path, const BitmapHandle& picture) {
    if (L_SaveBitmap(QFile::encodeName(path).toStdString(), &picture, FILE_PNG, 24) != SUCCESS) return {};
    return path;
}

void SendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, keys);
    QApplication::sendEvent(w, &event);
}

void Wheel(QWidget* w, int delta) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

void TypeZoom(TLayerForm& form, const QString& text) { form.ScaleCombo->setEditText(text); }

}  // namespace

class FrmLayerTest : public QObject {
    Q_OBJECT

    QTemporaryDir System;

private slots:
    void init() {
        QVERIFY(System.isValid());
        qputenv("KIVO_SYSTEM_DIR", System.path().toUtf8());
    }

    void OpensOnThePictureAtHalfSize() {
        kivo::platform::FakePlatform fakes;
        {
            TLayerForm form(nullptr, TestPhoto(640, 480));
            QVERIFY(QFile::exists(LayerTempPath()));
            QCOMPARE(form.windowTitle(), QStringLiteral("레이어 기능"));
            QCOMPARE(form.LayerView->Layers.Base.Width, 640);
            QCOMPARE(form.LayerView->Layers.Base.Pixel(10, 20), 0xFF000000u | (50u << 16) | (140u << 8) | 30u);
            QCOMPARE(form.LayerView->Scale(), 0.5);
            QCOMPARE(form.ScaleCombo->currentText(), QStringLiteral("50%"));
            QVERIFY(!form.btnFuncBlend->isEnabled());
            QVERIFY(form.btnFuncETC->isEnabled());
            QVERIFY(form.LayerOpacity->isEnabled());
            QVERIFY(form.ETCBackPanel->isHidden());
        }
        QVERIFY(!QFile::exists(LayerTempPath()));  // gone with the dialog
    }

    // A 200 x 100 picture added to the 640 x 480 base at 50 % lands on the view's centre with
    // master alpha 190.
    void AddedLayerLandsOnTheViewCentre() {
        kivo::platform::FakePlatform fakes;
        const QString file = WritePicture(System.filePath("small.png"), Solid(200, 100, RGBColor(255, 0, 0)));
        fakes.Pickers.OpenAnswers.push_back({true, file, 1});
        TLayerForm form(nullptr, TestPhoto(640, 480));
        form.btnAddLayerClick();
        QCOMPARE(form.LayerView->Layers.Layers.size(), size_t(1));
        TLayer* layer = form.SelectedLayer;
        QVERIFY(layer);
        QCOMPARE(layer->Location, (TFloatRect{220, 190, 420, 290}));
        QCOMPARE(layer->MasterAlpha, 190);
        QCOMPARE(layer->DrawMode, LayerDrawMode::Blend);
        QCOMPARE(form.LayerOpacity->value(), 190);
        // A file that cannot be read: a message, no layer, the dialog stays.
        fakes.Pickers.OpenAnswers.push_back({true, System.filePath("missing.png"), 1});
        form.btnAddLayerClick();
        QCOMPARE(form.LayerView->Layers.Layers.size(), size_t(1));
        QCOMPARE(fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(fakes.Messages.Asked[0].Caption, MessageCaption);
    }

    void ZoomComboAndWheel() {
        kivo::platform::FakePlatform fakes;
        TLayerForm form(nullptr, TestPhoto(640, 480));
        TypeZoom(form, "3000%");
        QCOMPARE(form.ScaleCombo->currentText(), QStringLiteral("50%"));
        TypeZoom(form, "abc");
        QCOMPARE(form.ScaleCombo->currentText(), QStringLiteral("50%"));
        TypeZoom(form, " 75 %");
        QCOMPARE(form.ScaleCombo->currentText(), QStringLiteral("75%"));
        QCOMPARE(form.ScaleCombo->lineEdit()->cursorPosition(), 2);
        QCOMPARE(form.LayerView->Scale(), 0.75);
        TypeZoom(form, "1000");
        QCOMPARE(form.LayerView->Scale(), 10.0);
        for (int i = 0; i < 11; ++i) Wheel(form.LayerView->viewport(), -120);  // wheel down zooms in
        QCOMPARE(form.LayerView->Scale(), 20.0);
        QCOMPARE(form.ScaleCombo->currentText(), QStringLiteral("2000%"));
        Wheel(form.LayerView->viewport(), 120);
        QCOMPARE(form.ScaleCombo->currentText(), QStringLiteral("1818%"));
        // Zooming keeps the base point at the view's centre.
        double x = 0, y = 0;
        form.LayerView->ViewportCentre(&x, &y);
        QVERIFY(std::abs(x - 320) < 1 && std::abs(y - 240) < 1);
    }

    // The selection frame under the mouse: a press inside a layer selects and moves it; Ctrl on
    // the right edge resizes it about its centre; a press on the empty view deselects.
    void FrameMovesAndCtrlResizesAboutTheCentre() {
        kivo::platform::FakePlatform fakes;
        TLayerForm form(nullptr, TestPhoto(640, 480));
        TypeZoom(form, "100");
        form.LayerView->CentreOn(250, 150);
        TBitmap32 picture;
        picture.SetSize(100, 100, 0xFF00FF00);
        TLayer* layer = form.LayerView->Layers.AddPicture(picture, {200, 100, 300, 200});
        QWidget* view = form.LayerView->viewport();
        auto at = [&](double x, double y) {
            const TViewMapping m = form.LayerView->Mapping();
            return QPointF(x * m.Scale + m.OffsetX, y * m.Scale + m.OffsetY);
        };
        SendMouse(view, QEvent::MouseButtonPress, at(250, 150), Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(form.SelectedLayer, layer);
        SendMouse(view, QEvent::MouseMove, at(255, 140), Qt::LeftButton, Qt::NoModifier);
        SendMouse(view, QEvent::MouseButtonRelease, at(255, 140), Qt::NoButton, Qt::NoModifier);
        QCOMPARE(layer->Location, (TFloatRect{205, 90, 305, 190}));
        layer->Location = {200, 100, 300, 200};
        SendMouse(view, QEvent::MouseButtonPress, at(300, 150), Qt::LeftButton, Qt::ControlModifier);
        SendMouse(view, QEvent::MouseMove, at(310, 150), Qt::LeftButton, Qt::ControlModifier);
        SendMouse(view, QEvent::MouseButtonRelease, at(310, 150), Qt::NoButton, Qt::ControlModifier);
        QCOMPARE(layer->Location, (TFloatRect{190, 100, 310, 200}));
        SendMouse(view, QEvent::MouseButtonPress, at(20, 20), Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(form.SelectedLayer, nullptr);
    }

    void LayerButtonsAndModes() {
        kivo::platform::FakePlatform fakes;
        TLayerForm form(nullptr, Solid(100, 100, RGBColor(100, 100, 100)));
        form.lblChangePixelClick(2);
        QCOMPARE(fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(fakes.Messages.Asked[0].Text, QStringLiteral("우선 레이어를 \"추가\" 또는 \"선택\"해 주세요."));
        QCOMPARE(fakes.Messages.Asked[0].IconShown, kivo::platform::Icon::Information);

        TBitmap32 picture;
        picture.SetSize(10, 10, 0xFF505050);
        TLayer* a = form.LayerView->Layers.AddPicture(picture, {0, 0, 10, 10});
        TLayer* b = form.LayerView->Layers.AddPicture(picture, {0, 0, 10, 10});
        form.SelectLayer(a);
        form.btnSelectFuncClick(2);
        QVERIFY(form.btnFuncBlend->isEnabled());
        QVERIFY(!form.btnFuncETC->isEnabled());
        QVERIFY(!form.ETCBackPanel->isHidden());
        QCOMPARE(a->DrawMode, LayerDrawMode::Custom);
        form.lblChangePixelClick(2);
        QCOMPARE(a->Combine, CombineFunction::Add);
        form.btnOneDownLayerClick(2);  // up: a is on top now
        QCOMPARE(form.LayerView->Layers.IndexOf(a), 1);
        form.btnOneDownLayerClick(1);
        QCOMPARE(form.LayerView->Layers.IndexOf(a), 0);
        form.btnOneDownLayerClick(2);
        form.ImgIncludeCancelClick();
        QVERIFY(a->Cropped);
        form.btnSelectFuncClick(1);
        form.LayerOpacity->setValue(77);
        QCOMPARE(a->DrawMode, LayerDrawMode::Blend);
        QCOMPARE(a->MasterAlpha, 77);
        QCOMPARE(b->MasterAlpha, 255);
        form.btnMagnifierClick();
        QCOMPARE(form.SelectedLayer->Kind, LayerKind::Magnifier);
        QCOMPARE(form.SelectedLayer->Location, (TFloatRect{18, 18, 82, 82}));
        form.btnDeleteLayerClick();
        QCOMPARE(form.SelectedLayer, nullptr);
        QCOMPARE(form.LayerView->Layers.Layers.size(), size_t(2));
        // The view draws: the added layer (grey 80 + 100, on top) shows at the base's corner.
        form.LayerView->RenderBuffer();
        const TViewMapping m = form.LayerView->Mapping();
        const TBitmap32& shown = form.LayerView->Buffer();
        QCOMPARE(shown.Pixel(int(m.OffsetX) + 1, int(m.OffsetY) + 1) & 0xFFFFFF, 0x505050u);
    }

    // Without a system folder the picture has nowhere to go: no dialog, no change, no file in the
    // current folder.
    void NoSystemFolderNoDialog() {
        QTemporaryDir cwd;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        QFile blocker(System.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("KIVO_SYSTEM_DIR", System.filePath("file/system").toUtf8());
        EditorFixture editor;
        editor.Load(TestPhoto(50, 40));
        const BitmapHandle before = editor.Form->WorkBitmap;
        const bool opened = Drive([&] { editor.Click("menu", "레이어 삽입"); },
                                  [](QWidget* d) { qobject_cast<QDialog*>(d)->accept(); });
        QDir::setCurrent(previous);
        QVERIFY(!opened);
        QVERIFY(SamePixels(editor.Form->WorkBitmap, before));
        QVERIFY(!editor.Form->UndoBitmap().Allocated());
        QVERIFY(QDir(cwd.path()).entryList(QDir::Files).isEmpty());
    }

    void NoPictureSaysSo() {
        EditorFixture editor;
        editor.Click("menu", "레이어 삽입");
        QCOMPARE(editor.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(editor.Fakes.Messages.Asked[0].Text, QStringLiteral("레이어를 삽입 할 이미지가 존재하지 않습니다."));
    }

    // "1024 X 768" in the gradient panel: the gradient becomes the base and the picture comes
    // back on top of it, centred and opaque; OK makes the result the picture, with undo.
    void GradientBackgroundWithThePictureCentred() {
        EditorFixture editor;
        editor.Load(TestPhoto(200, 100));
        const BitmapHandle before = editor.Form->WorkBitmap;
        QVERIFY(Drive([&] { editor.Click("menu", "레이어 삽입"); }, [](QWidget* d) {
            auto* form = qobject_cast<TLayerForm*>(d);
            QVERIFY(form);
            form->btnGradientClick();
            QVERIFY(form->GradientPanel->isVisible());
            QVERIFY(!form->LayerBackPanel->isVisible());
            form->GradientStylesChange(10);
            form->GradientSizes[2]->setChecked(true);
            form->btnGradientOKClick();
            QVERIFY(form->LayerBackPanel->isVisible());
            QCOMPARE(form->LayerView->Layers.Base.Width, 1024);
            QCOMPARE(form->LayerView->Layers.Base.Height, 768);
            QCOMPARE(form->ScaleCombo->currentText(), QStringLiteral("50%"));
            QCOMPARE(form->LayerView->Layers.Layers.size(), size_t(1));
            QCOMPARE(form->SelectedLayer->Location, (TFloatRect{412, 334, 612, 434}));
            QCOMPARE(form->SelectedLayer->MasterAlpha, 255);
            QVERIFY(!QFile::exists(SystemFolderPath() + GradientFileName));
            form->btnOKClick();
        }));
        const BitmapHandle& work = editor.Form->WorkBitmap;
        QCOMPARE(work.Width, 1024);
        QCOMPARE(work.Height, 768);
        QCOMPARE(work.BitsPerPixel, 24);
        for (auto [x, y] : {std::pair{0, 0}, {199, 99}, {57, 33}})
            QCOMPARE(L_GetPixelColor(&work, 412 + x, 334 + y), L_GetPixelColor(&before, x, y));
        // Left of the picture the horizontal gradient runs from white to black.
        QCOMPARE(L_GetPixelColor(&work, 0, 0), RGBColor(255, 255, 255));
        QVERIFY(GetRValue(L_GetPixelColor(&work, 1023, 0)) < 3);
        QVERIFY(SamePixels(editor.Form->UndoBitmap(), before));
        QVERIFY(!QFile::exists(LayerTempPath()));
    }

    // OK flattens the layers at the base's size: a translucent layer and one in the adding mode.
    void OkFlattensIntoThePicture() {
        EditorFixture editor;
        editor.Load(Solid(400, 300, RGBColor(100, 50, 0)));
        const QString file = WritePicture(System.filePath("patch.png"), Solid(40, 20, RGBColor(100, 100, 200)));
        editor.Fakes.Pickers.OpenAnswers.push_back({true, file, 1});
        editor.Fakes.Pickers.OpenAnswers.push_back({true, file, 1});
        QVERIFY(Drive([&] { editor.Click("menu", "레이어 삽입"); }, [](QWidget* d) {
            auto* form = qobject_cast<TLayerForm*>(d);
            form->btnAddLayerClick();  // at the centre, master alpha 190
            form->SelectLayer(nullptr);  // the mode buttons change the selected layer's mode
            form->btnSelectFuncClick(2);
            form->btnAddLayerClick();
            form->SelectedLayer->Location = {0, 0, 40, 20};
            form->lblChangePixelClick(2);
            form->btnOK->click();
        }));
        const BitmapHandle& work = editor.Form->WorkBitmap;
        QCOMPARE(work.Width, 400);
        // Blend at 190: 100 + (100 - 100) ...; green 50 + (100 - 50) * 190 / 255; blue 0 + 200 * 190 / 255.
        QCOMPARE(L_GetPixelColor(&work, 200, 150), RGBColor(100, 87, 149));
        QCOMPARE(L_GetPixelColor(&work, 5, 5), RGBColor(200, 150, 200));  // added, capped at 255
        QCOMPARE(L_GetPixelColor(&work, 50, 50), RGBColor(100, 50, 0));
        QVERIFY(!QFile::exists(LayerTempPath()));
    }

    // Cancel leaves the picture and its undo copy as they were and removes the exchange file.
    void CancelLeavesThePicture() {
        EditorFixture editor;
        editor.Load(TestPhoto(120, 80));
        editor.Form->PushUndo();
        L_FillBitmap(&editor.Form->WorkBitmap, RGBColor(1, 2, 3));
        const BitmapHandle work = editor.Form->WorkBitmap, undo = editor.Form->UndoBitmap();
        bool existed = false;
        QVERIFY(Drive([&] { editor.Click("menu", "레이어 삽입"); }, [&](QWidget* d) {
            auto* form = qobject_cast<TLayerForm*>(d);
            existed = QFile::exists(LayerTempPath());
            form->btnMagnifierClick();
            form->btnCANCELClick();
        }));
        QVERIFY(existed);
        QVERIFY(SamePixels(editor.Form->WorkBitmap, work));
        QVERIFY(SamePixels(editor.Form->UndoBitmap(), undo));
        QVERIFY(!QFile::exists(LayerTempPath()));
    }

    // OK's result is the flattened picture itself: a full disk when the exchange file is written
    // (here a file-size limit below the picture's size, so the file still holds the picture of
    // the open) is told, and the layered result still replaces the picture.
    void OkUsesTheFlattenedPictureWhenTheExchangeWriteFails() {
        EditorFixture editor;
        const BitmapHandle photo = Solid(400, 300, RGBColor(100, 50, 0));
        editor.Load(photo);
        const QString file = WritePicture(System.filePath("patch.png"), Solid(40, 20, RGBColor(100, 100, 200)));
        editor.Fakes.Pickers.OpenAnswers.push_back({true, file, 1});
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto previousHandler = signal(SIGXFSZ, SIG_IGN);  // a failed write, not a signal
        QVERIFY(Drive([&] { editor.Click("menu", "레이어 삽입"); }, [&](QWidget* d) {
            auto* form = qobject_cast<TLayerForm*>(d);
            form->btnAddLayerClick();
            rlimit full = before;
            full.rlim_cur = 4096;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
            form->btnOK->click();
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &before), 0);
        }));
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, previousHandler);
        const BitmapHandle& work = editor.Form->WorkBitmap;
        QCOMPARE(L_GetPixelColor(&work, 200, 150), RGBColor(100, 87, 149));  // the layer, blended
        QCOMPARE(L_GetPixelColor(&work, 5, 5), RGBColor(100, 50, 0));
        QVERIFY(SamePixels(editor.Form->UndoBitmap(), photo));
        QVERIFY(editor.Form->Modified);
        QCOMPARE(editor.Fakes.Messages.Asked.size(), size_t(1));
        const QString told = editor.Fakes.Messages.Asked[0].Text;
        QVERIFY2(told.startsWith("레이어 결과를 임시 파일에 쓸 수 없습니다.") &&
                     told.contains(LayerTempPath()) && told.contains("원인 : "),
                 qPrintable(told));
    }

    // The dialog cannot open without the system folder, or when the picture cannot make the
    // round trip through the exchange file: the command says why and changes nothing.
    void CommandSaysWhyTheDialogCannotOpen_data() {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no system folder") << "folder" << "임시 파일을 둘 시스템 폴더를 만들 수 없습니다.";
        QTest::newRow("exchange file cannot be written") << "file" << "LayerTemp.bmp : ";
    }
    void CommandSaysWhyTheDialogCannotOpen() {
        QFETCH(QString, blocked);
        QFETCH(QString, reason);
        QTemporaryDir root;
        if (blocked == "folder") {
            // A file where the folder would have to be made.
            QFile plain(root.filePath("plain"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.close();
            qputenv("KIVO_SYSTEM_DIR", root.filePath("plain/system").toUtf8());
        } else {
            // A folder that cannot be replaced where the exchange file goes.
            QVERIFY(QDir().mkpath(root.filePath("system/LayerTemp.bmp/keep")));
            qputenv("KIVO_SYSTEM_DIR", root.filePath("system").toUtf8());
        }
        EditorFixture editor;
        editor.Load(TestPhoto(60, 40));
        const BitmapHandle before = editor.Form->WorkBitmap;
        const bool opened = Drive([&] { editor.Click("menu", "레이어 삽입"); },
                                  [](QWidget* d) { d->close(); });
        QCOMPARE(editor.Fakes.Messages.Asked.size(), size_t(1));
        QVERIFY(!opened);
        const QString told = editor.Fakes.Messages.Asked[0].Text;
        QVERIFY2(told.startsWith("레이어 기능을 열 수 없습니다.\r\n\r\n원인 : ") &&
                     told.contains(reason),
                 qPrintable(told));
        QVERIFY(SamePixels(editor.Form->WorkBitmap, before));
        QVERIFY(!editor.Form->UndoBitmap().Allocated());
        QVERIFY(!editor.Form->Modified);
    }
};

QTEST_MAIN(FrmLayerTest)
#include "FrmLayerTest.moc"
