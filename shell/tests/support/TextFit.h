#pragma once

// What a dialog shows of its captions: the ones cut at their widget's edge, and the Korean ones
// (for a dialog shown in another language).

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTabWidget>

namespace kivo::test {

// The captions of the dialog's shown widgets that do not fit their widget: a label's line wider
// than its room, a check box or radio button narrower than its box and text need. Every page of
// a tab control is looked at in turn.
inline QStringList CutTexts(QWidget* dialog) {
    QStringList cut;
    auto look = [&] {
        QApplication::processEvents();
        for (auto* l : dialog->findChildren<QLabel*>()) {
            if (!l->isVisible() || l->wordWrap()) continue;
            // A label for a buddy shows its mnemonic's "&" as an underline.
            QString text = l->text();
            if (l->buddy()) text.replace("&&", QStringLiteral("\x01")).remove('&').replace(QChar(1), '&');
            for (const QString& line : text.split('\n'))
                if (l->fontMetrics().horizontalAdvance(line) > l->contentsRect().width())
                    cut << line;
        }
        for (auto* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) &&
                b->sizeHint().width() > b->width())
                cut << b->text();
    };
    look();
    for (auto* tabs : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            look();
        }
    cut.removeDuplicates();
    return cut;
}

// The texts holding Hangul that the dialog shows: its title, its shown labels, buttons, group
// boxes, tabs and the entries of its drop-down lists.
inline QStringList KoreanTexts(QWidget* dialog) {
    static const QRegularExpression hangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}]"));
    QStringList texts{dialog->windowTitle()};
    for (auto* l : dialog->findChildren<QLabel*>())
        if (l->isVisible()) texts << l->text();
    for (auto* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisible()) texts << b->text();
    for (auto* g : dialog->findChildren<QGroupBox*>())
        if (g->isVisible()) texts << g->title();
    for (auto* t : dialog->findChildren<QTabWidget*>())
        if (t->isVisible())
            for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
    for (auto* c : dialog->findChildren<QComboBox*>())
        if (c->isVisible())
            for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    QStringList korean;
    for (const QString& t : texts)
        if (t.contains(hangul)) korean << t;
    korean.removeDuplicates();
    return korean;
}

}  // namespace kivo::test
