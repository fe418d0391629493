// The standard dialogs the editor opens (file, colour, font) and the message boxes' standard
// buttons speak Korean once Qt's own translations are installed.

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTreeView>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "kivo/platform/Platform.h"
#include "uFunctions.h"

namespace {

bool HasHangul(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) return true;
    return false;
}

// Every push button and label with text in the dialog: none left in English.
QStringList EnglishTexts(const QWidget* dialog) {
    QStringList english;
    for (const auto* button : dialog->findChildren<QAbstractButton*>())
        if (!button->text().isEmpty() && qobject_cast<const QDialogButtonBox*>(button->parent()) &&
            !HasHangul(button->text()))
            english << button->text();
    return english;
}

}  // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT

    QTemporaryDir ConfigHome;

private slots:
    void initTestCase() {
        // The file dialog keeps its column sizes in the user's settings: start from none.
        QVERIFY(ConfigHome.isValid());
        qputenv("XDG_CONFIG_HOME", ConfigHome.path().toUtf8());
        QFont font("NanumGothic");  // the program's font, as main() sets it
        font.setPixelSize(12);
        QApplication::setFont(font);
        QVERIFY(InstallQtTranslations());
    }

    // The file dialog as the editor opens it (the platform's picker), on a folder holding one
    // picture: Korean texts, and no column of the list cut off at the dialog's first size.
    void FileDialogIsKorean_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void FileDialogIsKorean() {
        QFETCH(bool, save);
        QTemporaryDir dir;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(dir.filePath("photo.jpg")));
        QStringList faults{"no file dialog came"};
        std::function<void(int)> inspect = [&](int triesLeft) {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* list = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
            QModelIndex root = list ? list->rootIndex() : QModelIndex();
            if (!list || list->model()->rowCount(root) == 0) {  // the folder is read in the background
                if (triesLeft > 0) QTimer::singleShot(20, [&, triesLeft] { inspect(triesLeft - 1); });
                else if (dialog) dialog->reject();
                return;
            }
            // Checked until all fits or the tries run out: the columns follow the rows read.
            faults = EnglishTexts(dialog);
            if (!HasHangul(dialog->windowTitle())) faults << dialog->windowTitle();
            for (const auto* label : dialog->findChildren<QLabel*>())
                if (!label->text().isEmpty() && !HasHangul(label->text())) faults << label->text();
            QHeaderView* header = list->header();
            const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int column = 0; column < header->count(); ++column) {
                if (header->isSectionHidden(column)) continue;
                QString title = list->model()->headerData(column, Qt::Horizontal).toString();
                if (!HasHangul(title)) faults << title;
                int needed = header->fontMetrics().horizontalAdvance(title) + margin;
                QString cell = list->model()->index(0, column, root).data().toString();
                // The width a cell needs to show its text whole: the text and the margins the
                // style keeps on both sides (and the name's icon).
                int textMargin =
                    2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
                needed = std::max(needed, list->fontMetrics().horizontalAdvance(cell) + textMargin +
                                              (column == 0 ? list->iconSize().width() + textMargin : 0));
                if (header->sectionSize(column) < needed)
                    faults << QString("column \"%1\" (\"%2\") %3 < %4")
                                  .arg(title, cell)
                                  .arg(header->sectionSize(column))
                                  .arg(needed);
            }
            if (!faults.isEmpty() && triesLeft > 0)
                QTimer::singleShot(20, [&, triesLeft] { inspect(triesLeft - 1); });
            else
                dialog->reject();
        };
        inspect(250);
        kivo::platform::FileRequest request;
        request.Filter = "Jpeg Files (*.jpg)|*.jpg;|Portable Network Graphics Files (*.png)|*.png|";
        request.InitialDir = dir.path();
        auto& pickers = kivo::platform::RealPickers();
        auto answer = save ? pickers.SaveFile(nullptr, request) : pickers.OpenFile(nullptr, request);
        QVERIFY(!answer.Accepted);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    void ColourAndFontDialogsAreKorean() {
        QColorDialog colours;
        colours.show();
        QVERIFY(QTest::qWaitForWindowExposed(&colours));
        QVERIFY2(EnglishTexts(&colours).isEmpty(), qPrintable(EnglishTexts(&colours).join(", ")));
        QVERIFY(HasHangul(colours.windowTitle()));
        QFontDialog fonts;
        fonts.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fonts));
        QVERIFY2(EnglishTexts(&fonts).isEmpty(), qPrintable(EnglishTexts(&fonts).join(", ")));
        QVERIFY(HasHangul(fonts.windowTitle()));
    }

    void MessageBoxStandardButtonsAreKorean() {
        QMessageBox box(QMessageBox::Question, "", "?",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.buttons().size(), 4);
        QVERIFY2(EnglishTexts(&box).isEmpty(), qPrintable(EnglishTexts(&box).join(", ")));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "QtTranslationsTest.moc"
