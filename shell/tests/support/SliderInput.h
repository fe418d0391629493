#pragma once

// The ways a user moves a slider besides dragging its handle, as real input events on the real
// widget: the arrow, page and end keys, the mouse wheel, and a click on the track away from the
// handle. Each step names itself, so a test can check what the dialog shows after every one.

#include <QApplication>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QtTest>
#include <functional>
#include <vector>

namespace kivo::test {

struct SliderStep {
    const char* Name;
    std::function<void(QSlider&)> Act;
};

// A click on the groove at fraction (0..1) of its length, where the handle is not.
inline void ClickSliderTrack(QSlider& slider, double fraction) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    option.upsideDown = slider.invertedAppearance();
    const QRect groove =
        slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
    const QPoint at = slider.orientation() == Qt::Horizontal
                          ? QPoint(groove.left() + int(fraction * (groove.width() - 1)), groove.center().y())
                          : QPoint(groove.center().x(), groove.top() + int(fraction * (groove.height() - 1)));
    QTest::mouseClick(&slider, Qt::LeftButton, {}, at);
}

// One notch of the wheel (up: towards the maximum).
inline void WheelSlider(QSlider& slider, bool up) {
    const QPointF at = QRectF(slider.rect()).center();
    QWheelEvent event(at, slider.mapToGlobal(at), {}, {0, up ? 120 : -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &event);
}

// Key, wheel and track steps that each change a slider standing inside its range.
inline std::vector<SliderStep> SliderSteps() {
    return {
        {"Right", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_Right); }},
        {"Left", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_Left); }},
        {"PageUp", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_PageUp); }},
        {"wheel up", [](QSlider& s) { WheelSlider(s, true); }},
        {"wheel down", [](QSlider& s) { WheelSlider(s, false); }},
        {"track right", [](QSlider& s) { ClickSliderTrack(s, 0.95); }},
        {"track left", [](QSlider& s) { ClickSliderTrack(s, 0.05); }},
        {"End", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_End); }},
        {"Home", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_Home); }},
    };
}

}  // namespace kivo::test
