// The editor on a scaled display (run with QT_SCALE_FACTOR=2): the pictures the program shows of
// its own, the toolbar's icons and the notice panel's art, come at the screen's own pixels, not
// as small bitmaps enlarged (blurred) or left small.

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include "FrmRegion.h"
#include "ScreenFit.h"
#include "support/EditorFixture.h"

using kivo::test::EditorFixture;

class HighDensityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    // Every toolbar icon fills its box at the device pixels of any usual scale: a bitmap smaller
    // than that shows small, or enlarged and blurred.
    void ToolbarIconsComeAtTheScreensPixels() {
        EditorFixture f;
        QToolBar* toolbar = f.Form->findChild<QToolBar*>("SubTBXToolbar");
        QVERIFY(toolbar);
        const QSize box = toolbar->iconSize();
        int icons = 0;
        for (QAction* a : toolbar->actions()) {
            if (a->icon().isNull()) continue;
            ++icons;
            for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
                const QPixmap pixels = a->icon().pixmap(box, ratio);
                const bool fills = pixels.width() >= qRound(box.width() * ratio) - 1 ||
                                   pixels.height() >= qRound(box.height() * ratio) - 1;
                QVERIFY2(fills, qPrintable(QStringLiteral("%1 at %2: %3 x %4 pixels")
                                               .arg(a->objectName().isEmpty() ? a->text()
                                                                              : a->objectName())
                                               .arg(ratio)
                                               .arg(pixels.width())
                                               .arg(pixels.height())));
            }
        }
        QVERIFY(icons > 10);
    }

    // The main window fits a screen of 800 x 600 points (1600 x 1200 pixels at 200 %), where
    // it opens maximised: the pattern list above the thumbnails once held it 1287 points wide.
    void MainWindowFitsAScaledScreen() {
        EditorFixture f;
        const QSize least = f.Form->minimumSizeHint().expandedTo(f.Form->minimumSize());
        QVERIFY2(least.width() <= 800 && least.height() <= 600,
                 qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
        // The status bar's panels, squeezed on top of each other where they cannot fit.
        QVERIFY2(f.Form->statusBar()->minimumSizeHint().width() <= 800,
                 qPrintable(QString::number(f.Form->statusBar()->minimumSizeHint().width())));
    }

    // A dialog laid out for a larger screen than the scaled one (the offscreen screen is 400 x 400
    // points at 200 %) scrolls within the screen instead of running off it.
    void DialogLargerThanTheScreenScrollsOnIt() {
        EditorFixture f;
        f.Load(kivo::test::TestPhoto(64, 48));
        TRegionForm dialog(*f.Form);
        const QSize laidOut = dialog.size();
        f.Form->move(300, 200);
        f.Form->CenterOnMainWindow(&dialog);
        const QRect free = f.Form->screen()->availableGeometry();
        QVERIFY2(laidOut.height() > free.height(), qPrintable(QStringLiteral("%1 / %2").arg(laidOut.height()).arg(free.height())));
        const QRect outer(dialog.pos(), dialog.size() + QSize(WindowFrameWidth, WindowFrameHeight));
        QVERIFY2(free.contains(outer), qPrintable(QStringLiteral("%1,%2 %3 x %4")
                                                      .arg(outer.x()).arg(outer.y())
                                                      .arg(outer.width()).arg(outer.height())));
        auto* scroll = dialog.findChild<QScrollArea*>("ScreenFitScroll");
        QVERIFY(scroll);
        QCOMPARE(scroll->widget()->size(), laidOut);
        // Every control is still there, in the scrolled part, where it was laid out.
        QVERIFY(scroll->widget()->isAncestorOf(dialog.btnOK));
        QVERIFY(scroll->widget()->height() > scroll->viewport()->height());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        scroll->ensureWidgetVisible(dialog.btnOK);
        QVERIFY(dialog.btnOK->isVisible());
        QVERIFY(!dialog.btnOK->visibleRegion().isEmpty());
        // Once fitted, it stays as it is.
        f.Form->CenterOnMainWindow(&dialog);
        QCOMPARE(dialog.findChildren<QScrollArea*>("ScreenFitScroll").size(), 1);
    }

    void NoticeArtIsDrawnAtTheScreensPixels() {
        EditorFixture f;
        auto* notice = f.Form->NoticePanel->findChild<QLabel*>("ImgNotice");
        QVERIFY(notice);
        const QPixmap art = notice->pixmap();
        QCOMPARE(art.devicePixelRatio(), 2.0);
        QCOMPARE(art.size(), QSize(500, 384));
        // Drawn, not enlarged: the rounded panel's edge has pixels of its own between 1x pixels,
        // so the art differs from its own half-size copy enlarged again.
        const QImage image = art.toImage();
        const QImage coarse = image.scaled(250, 192, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                  .scaled(500, 384, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QVERIFY(image.convertToFormat(QImage::Format_ARGB32) !=
                coarse.convertToFormat(QImage::Format_ARGB32));
    }
};

QTEST_MAIN(HighDensityTest)
#include "HighDensityTest.moc"
