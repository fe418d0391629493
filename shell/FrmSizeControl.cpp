/*
 * Resize dialog and its spin buttons. Each edit has a TUpDown buddy, and the dialog filters the
 * edits' keys so only digits are typed. On each key release, or a spin click, while the ratio box
 * is checked, the other edit is recomputed from the starting size. ReadSize and MethodForIndex
 * turn the edits and the filter list into what the resize needs.
 */
#include "FrmSizeControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "uFunctions.h"

namespace {

// The text as an integer, or nothing when it is not one (as the platform's conversion would
// fail).
std::optional<int> ToInt(const QString& text) {
    // Surrounding spaces are ignored.
    bool ok = false;
    int value = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// The other edit of a ratio-keeping pair: the integer part of other ÷ (start ÷ typed). A typed
// 0 has no ratio (the division fails), which leaves the other edit as it was.
void KeepRatio(const QString& typed, int start, int otherStart, TUpDown* upDown, QLineEdit* other) {
    // A typed text that is not a number sets the spin position to 32767, which SetPosition then
    // clamps to Max.
    upDown->SetPosition(ToInt(typed).value_or(32767));
    int value = ToInt(typed).value_or(start);
    if (value == 0) return;
    // The ratio is always taken against the starting sizes, not the values last shown. For
    // example, starting at 800 × 600 and typing 400 gives ratio 2.0 and 600 / 2.0 = 300.
    double ratio = double(start) / value;
    double result = std::trunc(otherStart / ratio);
    // A result outside int range leaves the other edit unchanged.
    if (!std::isfinite(result) || std::abs(result) > std::numeric_limits<int>::max()) return;
    other->setText(QString::number(int64_t(result)));
}

}  // namespace

// Two small arrow buttons stacked with no spacing.
TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Up = new QToolButton(this);
    Up->setArrowType(Qt::UpArrow);
    Up->setFixedSize(17, 11);
    Down = new QToolButton(this);
    Down->setArrowType(Qt::DownArrow);
    Down->setFixedSize(17, 11);
    layout->addWidget(Up);
    layout->addWidget(Down);
    connect(Up, &QToolButton::clicked, this, &TUpDown::ClickUp);
    connect(Down, &QToolButton::clicked, this, &TUpDown::ClickDown);
}

// The position is clamped to Min..Max, so steps past either end stay there.
void TUpDown::SetPosition(int position) { Pos = std::clamp(position, Min, Max); }

// Commas are removed before parsing. Text that is not a number keeps the current position.
void TUpDown::TakeBuddyNumber() {
    if (!Buddy) return;
    if (auto typed = ToInt(ReplaceAll(Buddy->text(), ",", ""))) SetPosition(*typed);
}

// Starts from the buddy's number, so an edited value is where the step begins.
void TUpDown::ClickUp() {
    TakeBuddyNumber();
    SetPosition(Pos + 1);
    emit Clicked();
}

void TUpDown::ClickDown() {
    TakeBuddyNumber();
    SetPosition(Pos - 1);
    emit Clicked();
}

// The starting size is the base for every ratio calculation later.
TSizeCForm::TSizeCForm(QWidget* parent, int width, int height) : QDialog(parent) {
    setObjectName("SizeCForm");
    setWindowTitle(tr("크기 변경"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(322, 334);

    auto* layout = new QVBoxLayout(this);
    grpBoxSizeC = new QGroupBox(tr("새 크기"), this);
    auto* sizeLayout = new QGridLayout(grpBoxSizeC);
    btnRatio = new QCheckBox(tr("가로 세로 비율 유지 "), grpBoxSizeC);
    btnRatio->setChecked(true);
    sizeLayout->addWidget(btnRatio, 0, 0, 1, 3);
    auto addRow = [&](int row, const QString& caption, QLabel*& label, QLineEdit*& edit,
                      TUpDown*& upDown) {
        label = new QLabel(caption, grpBoxSizeC);
        edit = new QLineEdit(grpBoxSizeC);
        // Five characters are enough for the spin button's default maximum of 32767.
        edit->setMaxLength(5);
        // The dialog filters keys for this edit, see eventFilter.
        edit->installEventFilter(this);
        upDown = new TUpDown(grpBoxSizeC);
        upDown->SetBuddy(edit);
        sizeLayout->addWidget(label, row, 0);
        sizeLayout->addWidget(edit, row, 1);
        sizeLayout->addWidget(upDown, row, 2);
    };
    addRow(1, tr("픽셀 너비 : "), lblSizeWidth, edtSizeWidth, UpDownWidth);
    addRow(2, tr("픽셀 높이 : "), lblSizeHeight, edtSizeHeight, UpDownHeight);
    layout->addWidget(grpBoxSizeC);

    grpBoxFilterC = new QGroupBox(tr("설   정"), this);
    auto* filterLayout = new QHBoxLayout(grpBoxFilterC);
    lblReFilter = new QLabel(tr("리샘플링 필터 :  "), grpBoxFilterC);
    cbxReSampleFilter = new QComboBox(grpBoxFilterC);
    cbxReSampleFilter->addItems({"Normal", "FAVORBLACK", "RESAMPLE", tr("BICUBIC (권장)")});
    // The BICUBIC entry is selected at start.
    cbxReSampleFilter->setCurrentIndex(3);
    filterLayout->addWidget(lblReFilter);
    filterLayout->addWidget(cbxReSampleFilter, 1);
    layout->addWidget(grpBoxFilterC);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(tr("확  인"), this);
    btnOK->setDefault(true);
    btnCANCEL = new QPushButton(tr("취  소"), this);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCANCEL);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCANCEL, &QPushButton::clicked, this, &QDialog::reject);

    connect(UpDownWidth, &TUpDown::Clicked, this, &TSizeCForm::UpDownWidthClick);
    connect(UpDownHeight, &TUpDown::Clicked, this, &TSizeCForm::UpDownHeightClick);

    StartWidth = width;
    StartHeight = height;
    UpDownWidth->SetPosition(width);
    UpDownHeight->SetPosition(height);
    edtSizeWidth->setText(QString::number(width));
    edtSizeHeight->setText(QString::number(height));
}

// Indexes out of range are clamped: −1 gives 0, and 5 gives 2.
int TSizeCForm::MethodForIndex(int index) { return index == 3 ? 4 : std::clamp(index, 0, 2); }

// The outputs are written only on success. When both edits fail, the error names the width edit's
// text.
bool TSizeCForm::ReadSize(int* width, int* height, QString* error) const {
    auto w = ToInt(ReplaceAll(edtSizeWidth->text(), ",", ""));
    auto h = ToInt(ReplaceAll(edtSizeHeight->text(), ",", ""));
    if (!w || !h) {
        if (error) {
            QString bad = !w ? edtSizeWidth->text() : edtSizeHeight->text();
            *error = QString("'%1' is not a valid integer value").arg(bad);
        }
        return false;
    }
    *width = *w;
    *height = *h;
    return true;
}

void TSizeCForm::edtSizeWidthKeyUp() {
    // An empty edit is skipped, so clearing it does not change the other edit.
    if (!btnRatio->isChecked() || edtSizeWidth->text().isEmpty()) return;
    KeepRatio(edtSizeWidth->text(), StartWidth, StartHeight, UpDownWidth, edtSizeHeight);
}

void TSizeCForm::edtSizeHeightKeyUp() {
    if (!btnRatio->isChecked() || edtSizeHeight->text().isEmpty()) return;
    KeepRatio(edtSizeHeight->text(), StartHeight, StartWidth, UpDownHeight, edtSizeWidth);
}

// Fills the edit with the spin position, then keeps the ratio as if the user had typed it.
void TSizeCForm::UpDownWidthClick() {
    edtSizeWidth->setFocus();
    edtSizeWidth->setText(QString::number(UpDownWidth->Position()));
    edtSizeWidthKeyUp();
}

void TSizeCForm::UpDownHeightClick() {
    edtSizeHeight->setFocus();
    edtSizeHeight->setText(QString::number(UpDownHeight->Position()));
    edtSizeHeightKeyUp();
}

// Key presses that would insert a printable non-digit character are swallowed, and each key
// release recomputes the other edit. Every other event goes on to QDialog.
bool TSizeCForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtSizeWidth || watched == edtSizeHeight) {
        if (event->type() == QEvent::KeyPress) {
            // Only digits are typed in; control characters and the space pass.
            QString text = static_cast<QKeyEvent*>(event)->text();
            if (text.size() == 1 && text[0].unicode() > ' ' &&
                !(text[0] >= u'0' && text[0] <= u'9')) return true;
        } else if (event->type() == QEvent::KeyRelease) {
            if (watched == edtSizeWidth) edtSizeWidthKeyUp();
            else edtSizeHeightKeyUp();
        }
    }
    return QDialog::eventFilter(watched, event);
}
