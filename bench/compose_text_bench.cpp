// Text and watermark on a 24-megapixel photo, timed as the user meets them in the real dialog:
//  - keystroke-to-paint: a character typed into the text box until the preview has painted it;
//  - drag-to-paint: one mouse move dragging the text until the preview has painted it;
//  - the watermark: one mouse move dragging it (its outline follows), and its drop (the
//    watermark blended at its new place) until the preview has painted it;
// each against one 60 Hz frame (16.7 ms), and the full-size composition OK makes beside them.
// Events are sent to the widgets as the window system delivers them; a step ends when the
// preview's paint event has run. Best and median of the repetitions (the machine is shared).
//
// Run: QT_QPA_PLATFORM=offscreen bench/compose_text_bench [repetitions]

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "FrmAccessorys.h"
#include "FrmMain.h"
#include "kivo/imaging/File.h"
#include "kivo/platform/Fakes.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double FrameMs = 1000.0 / 60.0;
constexpr int PhotoW = 6000, PhotoH = 4000;

// Smooth gradients with fine noise, as a photograph has.
BitmapHandle Photo() {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, PhotoW, PhotoH, 24);
    for (int y = 0; y < PhotoH; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < PhotoW; ++x) {
            const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 28;
            row[x * 3 + 0] = uint8_t(x * 200 / PhotoW + noise);
            row[x * 3 + 1] = uint8_t(y * 200 / PhotoH + noise);
            row[x * 3 + 2] = uint8_t((x + y) * 100 / (PhotoW + PhotoH) + 80 + noise);
        }
    }
    return b;
}

// A 400 × 300 watermark: a translucent disc on a clear ground.
void SaveWatermark(const QString& path) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, 400, 300, 32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            uint8_t* p = b.Row(y) + 4 * x;
            const int dx = x - 200, dy = y - 150;
            p[0] = 255, p[1] = 255, p[2] = 255, p[3] = dx * dx + dy * dy < 140 * 140 ? 160 : 0;
        }
    L_SaveBitmap(path.toStdString(), &b, FILE_PNG, 32);
}

// Counts the preview's paint events.
class TPaintCounter : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

struct Figures {
    std::vector<double> Ms;
    void Add(double ms) { Ms.push_back(ms); }
    double Best() const { return *std::min_element(Ms.begin(), Ms.end()); }
    double Median() const {
        std::vector<double> s = Ms;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

// The time from act to the end of the preview's next paint.
double ToPaint(TPaintCounter& counter, const std::function<void()>& act) {
    QApplication::processEvents();
    const int before = counter.Paints;
    const auto start = Clock::now();
    act();
    while (counter.Paints == before) QApplication::processEvents(QEventLoop::AllEvents);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Send(QWidget* to, QEvent* e) { QApplication::sendEvent(to, e); }

void Mouse(QWidget* box, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), box->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    Send(box, &e);
}

void ShowAndSettle(QWidget& w) {
    w.show();
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
}

void Report(const char* what, const Figures& f) {
    std::printf("%-46s best %8.2f ms  median %8.2f ms  = %5.2f frames\n", what, f.Best(), f.Median(),
                f.Median() / FrameMs);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir dir;
    qputenv("KIVO_SYSTEM_DIR", dir.path().toUtf8());
    kivo::platform::FakePlatform fakes;
    TMainForm form(QStringList{"kivoEditor"});
    form.WorkBitmap = Photo();

    Figures keystroke, textDrag, markDrag, markDrop, okText, okMark;
    {
        TAccessorysForm dialog(form);
        dialog.SetTextMode(QStringLiteral("키보 이미지에디터"));
        ShowAndSettle(dialog);
        QWidget* box = dialog.AccessorysPaintBox;
        TPaintCounter counter;
        box->installEventFilter(&counter);
        for (int i = 0; i < repetitions; ++i) {
            keystroke.Add(ToPaint(counter, [&] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                Send(dialog.edtText, &press);
                Send(dialog.edtText, &release);
            }));
        }
        // Drag the text by its middle, 3 pixels a move, back and forth.
        const TRect r = dialog.TextRect();
        QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        Mouse(box, QEvent::MouseButtonPress, at, Qt::LeftButton);
        for (int i = 0; i < repetitions; ++i) {
            at += QPoint(i % 2 == 0 ? 3 : -3, 1);
            textDrag.Add(ToPaint(counter, [&] { Mouse(box, QEvent::MouseMove, at, Qt::LeftButton); }));
        }
        Mouse(box, QEvent::MouseButtonRelease, at, Qt::NoButton);
        for (int i = 0; i < std::min(repetitions, 5); ++i) {
            const auto start = Clock::now();
            dialog.btnApplyClick();
            okText.Add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            dialog.edtText->setText(QStringLiteral("키보"));
        }
    }
    {
        const QString folder = dir.path() + "/marks/";
        QDir().mkpath(folder);
        SaveWatermark(folder + "mark.png");
        TAccessorysForm dialog(form);
        dialog.SetAccessoryMode(folder);
        dialog.lsvWaterMark->setCurrentItem(dialog.lsvWaterMark->topLevelItem(0));
        ShowAndSettle(dialog);
        QWidget* box = dialog.AccessorysPaintBox;
        TPaintCounter counter;
        box->installEventFilter(&counter);
        QPoint at(100, 100);
        for (int i = 0; i < repetitions; ++i) {
            Mouse(box, QEvent::MouseButtonPress, at, Qt::LeftButton);
            at += QPoint(i % 2 == 0 ? 5 : -5, 2);
            markDrag.Add(ToPaint(counter, [&] { Mouse(box, QEvent::MouseMove, at, Qt::LeftButton); }));
            markDrop.Add(ToPaint(counter, [&] { Mouse(box, QEvent::MouseButtonRelease, at, Qt::NoButton); }));
        }
        for (int i = 0; i < std::min(repetitions, 5); ++i) {
            const auto start = Clock::now();
            dialog.ComposeOffscreen();
            okMark.Add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }

    std::printf("text and watermark on a %d x %d photo, %d repetitions (goal: one 60 Hz frame, %.1f ms)\n",
                PhotoW, PhotoH, repetitions, FrameMs);
    Report("text: keystroke to paint", keystroke);
    Report("text: drag move to paint", textDrag);
    Report("watermark: drag move to paint", markDrag);
    Report("watermark: drop to paint", markDrop);
    Report("text: \"적용\" at full size", okText);
    Report("watermark: OK's full-size composition", okMark);
    return 0;
}
