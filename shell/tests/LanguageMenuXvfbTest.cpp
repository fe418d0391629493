// The "언어 / Language" entry of the view menu, chosen with the real pointer on the X server:
// the open window changes its language at once (menus, toolbar, side panel, title) and the
// choice is remembered for the next start; choosing 한국어 brings the Korean texts back exactly.
// The menu bar shows its titles and links whole in either language, the window manager's way
// of sizing the window included.

#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "Language.h"
#include "support/EditorFixture.h"
#include "support/XServerKeys.h"

using namespace kivo::test;

namespace {

bool Click(const QPoint& global) {
    return QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(global.x()),
                                         QString::number(global.y()), "click", "1"}) == 0;
}

// A menu caption without its mnemonic: "&English" and "한국어(&K)" read "English" and "한국어".
QString WithoutMnemonic(QString text) {
    static const QRegularExpression suffix(QStringLiteral("\\(&\\w\\)$"));
    text.remove(suffix);
    text.replace("&&", QStringLiteral("\x01")).remove('&').replace(QChar(1), '&');
    return text;
}

QMenu* ViewMenu(TMainForm& form) { return form.menuBar()->actions()[2]->menu(); }

// Opens the view menu from the menu bar, then its language submenu, then clicks the entry
// with the given caption, each with the pointer.
void ChooseLanguage(TMainForm& form, const QString& caption) {
    QMenuBar* bar = form.menuBar();
    QAction* view = bar->actions()[2];
    QVERIFY(Click(bar->mapToGlobal(bar->actionGeometry(view).center())));
    QMenu* menu = ViewMenu(form);
    QTRY_VERIFY(menu->isVisible());
    QAction* language = nullptr;
    for (QAction* a : menu->actions())
        if (a->menu() && WithoutMnemonic(a->text()) == "언어 / Language") language = a;
    QVERIFY(language);
    QVERIFY(Click(menu->mapToGlobal(menu->actionGeometry(language).center())));
    QMenu* sub = language->menu();
    QTRY_VERIFY(sub->isVisible());
    QAction* entry = nullptr;
    for (QAction* a : sub->actions())
        if (WithoutMnemonic(a->text()) == caption) entry = a;
    QVERIFY2(entry, qPrintable(caption));
    QVERIFY(Click(sub->mapToGlobal(sub->actionGeometry(entry).center())));
    QTRY_VERIFY(!menu->isVisible());
}

QStringList MenuTitles(TMainForm& form) {
    QStringList titles;
    for (QAction* a : form.menuBar()->actions()) titles << a->text().remove('&');
    return titles;
}

// Every caption the window shows from its command map, with the side panel's tabs.
QStringList Captions(TMainForm& form) {
    QStringList texts = MenuTitles(form);
    for (const auto& e : form.EntryActions()) texts << e.Action->text();
    for (int i = 0; i < form.PageControl->count(); ++i) texts << form.PageControl->tabText(i);
    texts << form.windowTitle() << form.TBXDockablePanel->windowTitle();
    return texts;
}

}  // namespace

class LanguageMenuXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { InstallLanguage("ko"); }

    void ChoosingEnglishAndBackThroughTheMenu() {
        QVERIFY(InstallLanguage("ko"));
        EditorFixture f;
        FocusAtServer(f.Form.get());
        const QStringList korean = Captions(*f.Form);
        QCOMPARE(MenuTitles(*f.Form).mid(0, 3), (QStringList{"파일(F)", "편집(E)", "보기(V)"}));

        ChooseLanguage(*f.Form, "English");
        QCOMPARE(CurrentLanguage(), QString("en"));
        // The window hears of the change through a posted language change event.
        QTRY_COMPARE(MenuTitles(*f.Form),
                 (QStringList{"File", "Edit", "View", "Image", "Colour", "Adjust", "Filter",
                              "Effects", "Share", "About"}));
        QCOMPARE(f.Form->windowTitle(),
                 QString("Kivo Image Editor ver 1.07 (Personal Edition - Freeware)"));
        QCOMPARE(f.Form->SubTBXToolbar->actions().first()->text(), QString("New"));
        QCOMPARE(f.Form->PageControl->tabText(1), QString("Filters"));
        QCOMPARE(f.Form->TBXDockablePanel->windowTitle(), QString("Side Panel"));
        // Nothing of the window's own captions is left in Korean but the language entry's.
        for (const QString& text : Captions(*f.Form))
            if (WithoutMnemonic(text) != "언어 / Language" && WithoutMnemonic(text) != "한국어")
                for (QChar c : text)
                    QVERIFY2(c.unicode() < 0xAC00 || c.unicode() > 0xD7A3, qPrintable(text));
        // The check mark moved, and the choice is kept for the next start.
        for (const auto& e : f.Form->EntryActions())
            if (e.Entry->Command == "TBXItemLanguage")
                QCOMPARE(e.Action->isChecked(), WithoutMnemonic(e.Action->text()) == "English");
        QCOMPARE(RememberedLanguage(), QString("en"));
        QCOMPARE(StartLanguage(), QString("en"));

        ChooseLanguage(*f.Form, "한국어");
        QCOMPARE(CurrentLanguage(), QString("ko"));
        QTRY_COMPARE(Captions(*f.Form), korean);
        QCOMPARE(RememberedLanguage(), QString("ko"));
    }

    // The menu bar's titles and the links at its right end show whole beside each other, none
    // behind the menu bar's extension button: in the window the editor starts with, maximized
    // on the screen and then brought to a common screen's width (the logo between them
    // stretched), and again after a switch to the other language.
    void MenuBarShowsMenusAndLinksWhole_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("width");
        for (const char* lang : {"en", "ko"})
            for (int width : {1000, 1280, 1440, 1920})
                QTest::newRow(qPrintable(QString("%1 %2").arg(lang).arg(width))) << lang << width;
    }
    void MenuBarShowsMenusAndLinksWhole() {
        QFETCH(QString, lang);
        QFETCH(int, width);
        QVERIFY(InstallLanguage(lang));
        EditorFixture f;
        f.Form->resize(width, 900);
        f.Load(TestPhoto(640, 480));
        QTest::qWait(400);  // the window manager's answers
        QMenuBar* bar = f.Form->menuBar();
        auto check = [&](const QString& shown) {
            int left = 0;
            for (QAction* title : bar->actions()) {
                const QRect at = bar->actionGeometry(title);
                QVERIFY2(!at.isEmpty() && at.left() >= left,
                         qPrintable(QString("%1: %2 at %3+%4")
                                        .arg(shown, title->text()).arg(at.left()).arg(at.width())));
                left = at.right() + 1;
            }
            for (auto* button : bar->findChildren<QToolButton*>())
                QVERIFY2(!button->isVisible(), qPrintable(shown + ": " + button->objectName()));
            for (const char* name : {"lblMenuPicPrint", "lblMenuHandPhone", "lblMenuP2P"}) {
                auto* label = f.Form->findChild<QLabel*>(name);
                QVERIFY(label);
                const QRect at(label->mapTo(bar, QPoint(0, 0)), label->size());
                QVERIFY2(at.width() >= label->sizeHint().width() && at.left() >= left,
                         qPrintable(QString("%1: %2 at %3+%4, needs %5, after %6")
                                        .arg(shown, name).arg(at.left()).arg(at.width())
                                        .arg(label->sizeHint().width()).arg(left)));
                QVERIFY(at.right() < bar->width());
                left = at.right() + 1;
            }
        };
        check(lang);
        const QString other = lang == "en" ? "ko" : "en";
        QVERIFY(InstallLanguage(other));
        QTest::qWait(50);
        check(other);
    }
};

QTEST_MAIN(LanguageMenuXvfbTest)
#include "LanguageMenuXvfbTest.moc"
