/*
 * Tests the resize dialog TSizeCForm, built for a given picture size: its starting values, how
 * typing or clicking the arrows in one size edit rewrites the other while the ratio button is
 * checked, how ReadSize parses the edits, and how list indices map to methods. Every test that
 * needs a form builds its own, so no state carries from one test to the next.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "FrmSizeControl.h"

class SizeControlTest : public QObject {
    Q_OBJECT

private slots:
    void StartsWithPictureSizeAndBicubic() {
        // The form takes a parent and the picture's width and height, which fill the edits and the
        // width arrows' position.
        TSizeCForm form(nullptr, 640, 480);
        QCOMPARE(form.edtSizeWidth->text(), QString("640"));
        QCOMPARE(form.edtSizeHeight->text(), QString("480"));
        QCOMPARE(form.UpDownWidth->Position(), 640);
        QCOMPARE(form.cbxReSampleFilter->currentText(), QString("BICUBIC (권장)"));
        QVERIFY(form.btnRatio->isChecked());
    }

    void TypingKeepsTheRatio_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other");
        QTest::newRow("width 320 of 640x480") << "width" << "320" << "240";
        QTest::newRow("height 100 of 640x480") << "height" << "100" << "133";  // 133.33 cut
        // A width of 0 gives no ratio to follow, so the height keeps its 480.
        QTest::newRow("width 0 leaves height") << "width" << "0" << "480";
        // The letters are refused as typed, leaving "320", which gives 480 * 320 / 640 = 240.
        QTest::newRow("letters are not typed") << "width" << "3a2b0" << "240";
        // A width above the picture's also follows: 480 * 1000 / 640 = 750.
        QTest::newRow("width 1000") << "width" << "1000" << "750";
    }
    void TypingKeepsTheRatio() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, other);
        TSizeCForm form(nullptr, 640, 480);
        QLineEdit* target = edit == "width" ? form.edtSizeWidth : form.edtSizeHeight;
        QLineEdit* result = edit == "width" ? form.edtSizeHeight : form.edtSizeWidth;
        // Clearing first makes the typed text the whole number rather than an addition to "640".
        target->clear();
        QTest::keyClicks(target, typed);
        QCOMPARE(result->text(), other);
    }

    void WithoutRatioNothingFollows() {
        TSizeCForm form(nullptr, 640, 480);
        form.btnRatio->setChecked(false);
        form.edtSizeWidth->clear();
        QTest::keyClicks(form.edtSizeWidth, "320");
        QCOMPARE(form.edtSizeHeight->text(), QString("480"));
    }

    void SpinClickWritesPlainNumberAndFollows() {
        TSizeCForm form(nullptr, 1600, 1200);
        form.UpDownWidth->ClickUp();
        QCOMPARE(form.edtSizeWidth->text(), QString("1601"));
        QCOMPARE(form.edtSizeHeight->text(), QString("1200"));  // 1200 / (1600/1601) = 1200.75
        // Five clicks down from 1200 reach 1195, and the width follows with the fraction cut.
        for (int i = 0; i < 5; ++i) form.UpDownHeight->ClickDown();
        QCOMPARE(form.edtSizeHeight->text(), QString("1195"));
        QCOMPARE(form.edtSizeWidth->text(), QString("1593"));  // 1600 / (1200/1195) = 1593.33
    }

    // The arrows step from the number in the edit, typed or written by the ratio, not from a
    // position of their own.
    void ArrowsStepFromTheEdit_data() {
        QTest::addColumn<bool>("ratio");
        QTest::addColumn<QString>("typedWidth");
        QTest::addColumn<bool>("heightUp");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        // Ratio off: typing 500 leaves the height at 480, and the width arrow steps 500 to 501.
        QTest::newRow("typed 500, ratio off, width up") << false << "500" << false << "501" << "480";
        // Ratio on: 320 sets the height to 240, the arrow steps it to 241, and the width follows
        // as 640 * 241 / 480 = 321.33, cut to 321.
        QTest::newRow("typed 320, ratio on, height up") << true << "320" << true << "321" << "241";
    }
    void ArrowsStepFromTheEdit() {
        QFETCH(bool, ratio);
        QFETCH(QString, typedWidth);
        QFETCH(bool, heightUp);
        QFETCH(QString, width);
        QFETCH(QString, height);
        TSizeCForm form(nullptr, 640, 480);
        form.btnRatio->setChecked(ratio);
        // Selecting all lets the typed digits replace the edit's number.
        form.edtSizeWidth->selectAll();
        QTest::keyClicks(form.edtSizeWidth, typedWidth);
        TUpDown* arrows = heightUp ? form.UpDownHeight : form.UpDownWidth;
        // The first tool button child is taken as the up arrow, and the next line checks that it
        // points up.
        QToolButton* up = arrows->findChildren<QToolButton*>().value(0);
        QVERIFY(up && up->arrowType() == Qt::UpArrow);
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(form.edtSizeWidth->text(), width);
        QCOMPARE(form.edtSizeHeight->text(), height);
    }

    void ReadSizeAcceptsSeparators() {
        TSizeCForm form(nullptr, 640, 480);
        // The thousands separator and the spaces around the number must both be accepted by
        // ReadSize.
        form.edtSizeWidth->setText("1,024");
        form.edtSizeHeight->setText(" 768 ");
        int w = 0, h = 0;
        QString error;
        QVERIFY(form.ReadSize(&w, &h, &error));
        QCOMPARE(w, 1024);
        QCOMPARE(h, 768);
        // An empty edit makes ReadSize fail and fill the error text.
        form.edtSizeHeight->setText("");
        QVERIFY(!form.ReadSize(&w, &h, &error));
        QVERIFY(!error.isEmpty());
    }

    void MethodsOfTheList() {
        QCOMPARE(TSizeCForm::MethodForIndex(0), 0);
        QCOMPARE(TSizeCForm::MethodForIndex(1), 1);
        QCOMPARE(TSizeCForm::MethodForIndex(2), 2);
        // Indices match methods up to 2, then index 3 gives method 4.
        QCOMPARE(TSizeCForm::MethodForIndex(3), 4);
    }
};

QTEST_MAIN(SizeControlTest)
#include "SizeControlTest.moc"
