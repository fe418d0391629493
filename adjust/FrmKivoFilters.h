#pragma once

// The editor's own pixel filters in the main window: sepia, blue tone, wind, diagonal wind, line
// frame and tiles as one-shot commands, and the comic (bulge) filter's dialog TKivoFilterForm,
// "키보 필터", in which each click on the picture magnifies the area around it. The pixel work is
// in filters/KivoFilters.h.

#include <QDialog>
#include <QWidget>

#include "kivo/imaging/Bitmap.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class TMainForm;
class TUpDown;

// Paints its bitmap at (0, 0) at full size and reports left clicks.
class TKivoFilterPaintBox : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    const BitmapHandle* Bitmap = nullptr;

signals:
    void Clicked(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class TKivoFilterForm : public QDialog {
    Q_OBJECT

public:
    explicit TKivoFilterForm(TMainForm& mainForm);

    // The picture being produced (painted, returned on OK) and the picture as the dialog opened.
    BitmapHandle ResultBitmap;
    BitmapHandle SourceBitmap;
    // True while a click is being applied.
    bool Busy = false;

    QLabel* lblInfo = nullptr;
    QScrollArea* ScrollBox = nullptr;
    TKivoFilterPaintBox* PaintBox = nullptr;
    QLabel* Label9 = nullptr;
    QSlider* Gauge = nullptr;
    QLineEdit* edtValue1 = nullptr;
    TUpDown* UpDown = nullptr;
    QSpinBox* MagAreaEdit = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;

    // Both bitmaps become 24-bit copies of the picture; the paint box takes its size.
    void LoadPicture(const BitmapHandle& work);

    // The comic effect around the clicked point, column by column with the preview repainted
    // and pending events processed after each; a click while one runs is ignored.
    void PaintBoxClick(int x, int y);
    void GaugeChange();
    void UpDownClick();
    void btnOKClick();
    void btnCANCELClick();

protected:
    void done(int result) override;
};

// The one-shot commands of the filter menu and the panel.
void TBXItemFilterSepiaClick(TMainForm& form);
void TBXItemFilterBlueToneClick(TMainForm& form);
void TBXItemFilterWindKakusanClick(TMainForm& form);
void TBXItemFilterWindGizaGizaHartClick(TMainForm& form);
void TBXItemFilterButtonizeClick(TMainForm& form);
void TBXItemFilterTilesClick(TMainForm& form);
void actHightClassComicFilterExecute(TMainForm& form);

// Binds the six filters and the comic filter to their names in the command map.
void RegisterKivoFilterCommands(TMainForm& form);
