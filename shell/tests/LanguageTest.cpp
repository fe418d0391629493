// The language the editor starts in: the locale's (Korean for ko, English otherwise) unless the
// user chose one in the view menu; and what it shows in it: the main window's menus, toolbar,
// side panel and hints, a dialog and a message box in English with the English translation,
// exactly the Korean texts with the Korean one.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

#include "Language.h"
#include "support/EditorFixture.h"
#include "support/TextFit.h"

using namespace kivo::test;

namespace {

// The locale variables a start reads; an empty value is unset.
void SetLocale(const QString& language, const QString& lcAll, const QString& lcMessages,
               const QString& lang) {
    const std::pair<const char*, QString> vars[] = {
        {"LANGUAGE", language}, {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}};
    for (const auto& [name, value] : vars) {
        if (value.isEmpty()) qunsetenv(name);
        else qputenv(name, value.toUtf8());
    }
}

QStringList MenuTitles(TMainForm& form) {
    QStringList titles;
    for (QAction* a : form.menuBar()->actions()) titles << a->text().remove('&');
    return titles;
}

QStringList ButtonTexts(QWidget* dialog) {
    QStringList texts;
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->isVisible()) texts << b->text();
    return texts;
}

const QStringList KoreanMenus = {"파일(F)", "편집(E)", "보기(V)", "이미지(I)", "컬러(C)",
                                 "조정(B)", "필터(T)", "고급기능(S)", "결과활용(R)", "대하여(A)"};
const QStringList EnglishMenus = {"File",   "Edit",    "View",    "Image", "Colour",
                                  "Adjust", "Filter", "Effects", "Share", "About"};

// The letter a menu text underlines ("&Open" O, "Q&&A" none); null when it has none.
QChar Mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] != '&') return text[i + 1];
            ++i;
        }
    return {};
}

// The texts of a menu's shown entries that lack a mnemonic or share one with another entry of
// the same menu, with where they are; the submenus are looked at in turn.
void MnemonicFaults(const QString& where, const QList<QAction*>& actions, QStringList& faults) {
    QMap<QChar, QString> taken;
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QChar key = Mnemonic(a->text()).toUpper();
        if (!key.isLetterOrNumber())
            faults << QString("%1: \"%2\" has none").arg(where, a->text());
        else if (taken.contains(key))
            faults << QString("%1: \"%2\" and \"%3\" share %4")
                          .arg(where, taken[key], a->text(), QString(key));
        else
            taken[key] = a->text();
        if (a->menu())
            MnemonicFaults(where + " > " + a->text(), a->menu()->actions(), faults);
    }
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        InstallLanguage("ko");
        SetLocale({}, {}, {}, "ko_KR.UTF-8");
    }

    void StartLanguageFollowsTheLocale_data() {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Korean LANG") << "" << "" << "" << "" << "ko_KR.UTF-8" << "ko";
        QTest::newRow("English LANG") << "" << "" << "" << "" << "en_US.UTF-8" << "en";
        QTest::newRow("any other language is English") << "" << "" << "" << "" << "de_DE.UTF-8" << "en";
        QTest::newRow("bare ko") << "" << "" << "" << "" << "ko" << "ko";
        QTest::newRow("Konkani is not Korean") << "" << "" << "" << "" << "kok_IN.UTF-8" << "en";
        QTest::newRow("LANGUAGE list first") << "" << "ko:en_US" << "" << "" << "en_US.UTF-8" << "ko";
        QTest::newRow("LANGUAGE over a Korean LANG") << "" << "en_GB:ko" << "" << "" << "ko_KR.UTF-8" << "en";
        QTest::newRow("LC_ALL over LANG") << "" << "" << "ko_KR.UTF-8" << "" << "en_US.UTF-8" << "ko";
        QTest::newRow("LC_MESSAGES over LANG") << "" << "" << "" << "en_US.UTF-8" << "ko_KR.UTF-8" << "en";
        QTest::newRow("C says nothing") << "" << "" << "C" << "" << "ko_KR.UTF-8" << "ko";
        QTest::newRow("C.UTF-8 says nothing") << "" << "" << "C.UTF-8" << "" << "ko_KR.UTF-8" << "ko";
        QTest::newRow("remembered English wins") << "en" << "" << "" << "" << "ko_KR.UTF-8" << "en";
        QTest::newRow("remembered Korean wins") << "ko" << "en" << "" << "" << "en_US.UTF-8" << "ko";
        QTest::newRow("unknown remembered value ignored") << "fr" << "" << "" << "" << "ko_KR.UTF-8" << "ko";
    }
    void StartLanguageFollowsTheLocale() {
        QFETCH(QString, remembered);
        QFETCH(QString, language);
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        kivo::platform::FakePlatform fakes;
        if (!remembered.isEmpty()) RememberLanguage(remembered);
        SetLocale(language, lcAll, lcMessages, lang);
        QCOMPARE(StartLanguage(), expected);
    }

    // The editor as the program starts it under each locale: the English translation shows
    // English everywhere the user looks first; the Korean start shows the texts of old.
    void MainWindowAndDialogFollowTheLocale_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstTool");
        QTest::addColumn<QString>("firstTab");
        QTest::addColumn<QString>("dialogTitle");
        QTest::addColumn<QStringList>("dialogButtons");
        QTest::addColumn<QStringList>("messageButtons");
        QTest::newRow("en_US.UTF-8")
            << "en_US.UTF-8" << EnglishMenus
            << "Kivo Image Editor ver 1.07 (Personal Edition - Freeware)" << "New" << "Effects"
            << "Resize" << QStringList{"OK", "Cancel"} << QStringList{"&Yes", "&No"};
        QTest::newRow("ko_KR.UTF-8")
            << "ko_KR.UTF-8" << KoreanMenus << MainCaption << "새작업" << "고급기능"
            << "크기 변경" << QStringList{"확  인", "취  소"} << QStringList{"예(&Y)", "아니요(&N)"};
    }
    void MainWindowAndDialogFollowTheLocale() {
        QFETCH(QString, lang);
        QFETCH(QStringList, menus);
        QFETCH(QString, title);
        QFETCH(QString, firstTool);
        QFETCH(QString, firstTab);
        QFETCH(QString, dialogTitle);
        QFETCH(QStringList, dialogButtons);
        QFETCH(QStringList, messageButtons);
        SetLocale({}, {}, {}, lang);
        {
            kivo::platform::FakePlatform none;  // nothing remembered
            QVERIFY(InstallLanguage(StartLanguage()));
        }
        EditorFixture f;
        QCOMPARE(MenuTitles(*f.Form), menus);
        QCOMPARE(f.Form->windowTitle(), title);
        QCOMPARE(f.Form->SubTBXToolbar->actions().first()->text(), firstTool);
        QCOMPARE(f.Form->PageControl->tabText(0), firstTab);
        QVERIFY(f.Form->lblInfoItem->text().startsWith(title));

        f.Load(TestPhoto(40, 30));
        QString shownTitle;
        QStringList shownButtons;
        QVERIFY(Drive([&] { f.Form->RunCommand("actImageSizeControl"); },
                      [&](QWidget* dialog) {
                          shownTitle = dialog->windowTitle();
                          shownButtons = ButtonTexts(dialog);
                          dialog->close();
                      }));
        QCOMPARE(shownTitle, dialogTitle);
        for (const QString& b : dialogButtons)
            QVERIFY2(shownButtons.contains(b), qPrintable(shownButtons.join('|')));

        // The desktop's message box with the editor's caption, as its commands ask.
        QString boxTitle;
        QStringList boxButtons;
        QVERIFY(Drive(
            [&] {
                kivo::platform::RealMessageBoxes().Show(f.Form.get(), "?", MessageCaption,
                                                        kivo::platform::Icon::Question,
                                                        kivo::platform::Buttons::YesNo);
            },
            [&](QWidget* box) {
                boxTitle = box->windowTitle();
                QTest::qWaitForWindowExposed(box);
                QVERIFY2(box->width() >= kivo::platform::WindowWidthForTitle(boxTitle),
                         qPrintable(QString("%1 wide").arg(box->width())));
                for (auto* b : box->findChildren<QAbstractButton*>()) boxButtons << b->text();
                box->close();
            }));
        QCOMPARE(boxTitle, lang.startsWith("en") ? QString("☆ Kivo Album Image Editor ☆")
                                                 : MessageCaption);
        for (const QString& b : messageButtons)
            QVERIFY2(boxButtons.contains(b), qPrintable(boxButtons.join('|')));
    }

    // The dialogs (most with a fixed layout) show every caption whole in both languages, their
    // title in the title bar too.
    void FixedDialogsShowTheirCaptionsWhole_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("command");
        for (const char* lang : {"en", "ko"})
            for (const char* command :
                 {"actHightClassRedEye", "actHightClassApplyFolder", "actHightClassInputText",
                  "actControlBBoshasy", "actHightClassAlphaBorder", "actHightClassLayer",
                  "actControlPixelCombine", "actHightClassAccessory", "actHightClassComicFilter",
                  "actHightClassInputFrame", "actHightClassMix", "actHightClassMotionBlur",
                  "actImageSizeControl", "actResultFuncAddToZip", "actViewShearImage",
                  "TBXItemAbout"})
                QTest::newRow(qPrintable(QString("%1 %2").arg(lang, command))) << lang << command;
    }
    void FixedDialogsShowTheirCaptionsWhole() {
        QFETCH(QString, lang);
        QFETCH(QString, command);
        QVERIFY(InstallLanguage(lang));
        EditorFixture f;
        f.Load(TestPhoto(40, 30));
        QStringList cut;
        QVERIFY(Drive([&] { f.Form->RunCommand(command); },
                      [&](QWidget* dialog) {
                          cut = CutTexts(dialog);
                          // The title bar's room for the caption.
                          if (dialog->width() < kivo::platform::WindowWidthForTitle(dialog->windowTitle()))
                              cut << "title: " + dialog->windowTitle();
                          dialog->close();
                      }));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
    }
    // In English every menu title and every entry shown in a menu (the menu bar's menus, their
    // submenus, the work area's popup menu) has a mnemonic of its own within its menu.
    void EnglishMenusHaveDistinctMnemonics() {
        QVERIFY(InstallLanguage("en"));
        EditorFixture f;
        QStringList faults;
        MnemonicFaults("menu bar", f.Form->menuBar()->actions(), faults);
        MnemonicFaults("popup", f.Form->MainPopupMenu->actions(), faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // The same after switching at run time.
        QVERIFY(InstallLanguage("ko"));
        QVERIFY(InstallLanguage("en"));
        QApplication::processEvents();
        MnemonicFaults("menu bar", f.Form->menuBar()->actions(), faults);
        MnemonicFaults("popup", f.Form->MainPopupMenu->actions(), faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(LanguageTest)
#include "LanguageTest.moc"
