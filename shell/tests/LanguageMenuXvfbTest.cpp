// The "언어 / Language" entry of the view menu, chosen with the real pointer on the X server:
// the open window changes its language at once (menus, toolbar, side panel, title) and the
// choice is remembered for the next start; choosing 한국어 brings the Korean texts back exactly.

#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTabWidget>
#include <QToolBar>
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
        if (a->menu() && a->text() == "언어 / Language") language = a;
    QVERIFY(language);
    QVERIFY(Click(menu->mapToGlobal(menu->actionGeometry(language).center())));
    QMenu* sub = language->menu();
    QTRY_VERIFY(sub->isVisible());
    QAction* entry = nullptr;
    for (QAction* a : sub->actions())
        if (a->text() == caption) entry = a;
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
            if (text != "언어 / Language" && text != "한국어")
                for (QChar c : text)
                    QVERIFY2(c.unicode() < 0xAC00 || c.unicode() > 0xD7A3, qPrintable(text));
        // The check mark moved, and the choice is kept for the next start.
        for (const auto& e : f.Form->EntryActions())
            if (e.Entry->Command == "TBXItemLanguage")
                QCOMPARE(e.Action->isChecked(), e.Action->text() == "English");
        QCOMPARE(RememberedLanguage(), QString("en"));
        QCOMPARE(StartLanguage(), QString("en"));

        ChooseLanguage(*f.Form, "한국어");
        QCOMPARE(CurrentLanguage(), QString("ko"));
        QTRY_COMPARE(Captions(*f.Form), korean);
        QCOMPARE(RememberedLanguage(), QString("ko"));
    }
};

QTEST_MAIN(LanguageMenuXvfbTest)
#include "LanguageMenuXvfbTest.moc"
