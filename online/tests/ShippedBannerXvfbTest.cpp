// The banner shipped with the content on a real X server, before any banner was fetched: the
// soft-focus dialog opened by a real click on the side panel shows it at its bottom (read back
// from the screen, not from the widget), and a real click on it opens the maker's home page.

#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "BannerStrip.h"
#include "ShippedContent.h"
#include "support/EditorFixture.h"
#include "support/XServerKeys.h"
#include "uFunctions.h"

namespace {

bool ClickAt(QPoint global) {
    return QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(global.x()),
                                         QString::number(global.y()), "click", "1"}) == 0;
}

}  // namespace

class ShippedBannerXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void softFocusDialogShowsTheShippedBanner() {
        QTemporaryDir programFiles;
        qputenv("KIVO_PROGRAM_FILES", (programFiles.path() + "/").toUtf8());
        qputenv("KIVO_WEB_BASE", "http://127.0.0.1:9");
        const QImage shipped(ShippedContentFolder() + "/Banner/kivobanner.png");
        QVERIFY(!shipped.isNull());
        {
            kivo::test::EditorFixture f;
            f.Load(kivo::test::TestPhoto(320, 240));
            kivo::test::FocusAtServer(f.Form.get());
            QAction* entry = f.Entry("panel", "뽀   샤   시");
            QVERIFY(entry);
            QToolButton* button = nullptr;
            for (QObject* o : entry->associatedObjects())
                if (auto* b = qobject_cast<QToolButton*>(o); b && b->isVisible()) button = b;
            QVERIFY(button);

            QImage seen;
            auto ran = kivo::test::WhenModal<QDialog>([&](QDialog* d) {
                auto* strip = d->findChild<TBannerStrip*>();
                QVERIFY(strip);
                QVERIFY(QTest::qWaitForWindowExposed(d));
                QTest::qWait(300);  // painted on the server
                const QPoint at = strip->mapToGlobal(QPoint(0, 0));
                seen = QGuiApplication::primaryScreen()
                           ->grabWindow(0, at.x(), at.y(), strip->width(), strip->height())
                           .toImage();
                QVERIFY(ClickAt(strip->mapToGlobal(strip->rect().center())));
                QTRY_COMPARE(f.Fakes.Desktop.Urls, QStringList({"http://127.0.0.1:9/"}));
                d->reject();
            });
            QVERIFY(ClickAt(button->mapToGlobal(button->rect().center())));
            QTRY_VERIFY_WITH_TIMEOUT(*ran, 10000);
            QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

            // What the screen shows at the bottom of the dialog is the banner: its many colours,
            // and row by row the banner's own colours (the strip centres the 610-pixel banner).
            QVERIFY(!seen.isNull());
            QSet<QRgb> colours;
            for (int y = 0; y < seen.height(); ++y)
                for (int x = 0; x < seen.width(); ++x) colours.insert(seen.pixel(x, y));
            QVERIFY2(colours.size() > 1000, qPrintable(QString::number(colours.size())));
            const int dx = (shipped.width() - seen.width()) / 2;
            const int dy = (shipped.height() - seen.height()) / 2;
            int close = 0, compared = 0;
            for (int y = 4; y < seen.height() - 4; y += 3)
                for (int x = 4; x < seen.width() - 4; x += 3) {
                    const QColor a = seen.pixelColor(x, y), b = shipped.pixelColor(x + dx, y + dy);
                    ++compared;
                    if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                            std::abs(a.blue() - b.blue()) < 24)
                        ++close;
                }
            QVERIFY2(close > compared * 9 / 10, qPrintable(QString("%1 of %2").arg(close).arg(compared)));
        }
        qunsetenv("KIVO_PROGRAM_FILES");
        qunsetenv("KIVO_WEB_BASE");
    }
};

QTEST_MAIN(ShippedBannerXvfbTest)
#include "ShippedBannerXvfbTest.moc"
