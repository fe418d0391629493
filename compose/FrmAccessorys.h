#pragma once

// TAccessorysForm: one dialog for two commands. In accessory mode the user picks a PNG with
// transparency from the accessories folder and places it on the picture by a position preset or
// by dragging; in text mode the user writes texts with font, size, colour, style,
// anti-aliasing and a drop shadow, placed by preset or by dragging, and burns them in one after
// another with "적용". The picture changes only on OK. The computations are in Accessories.h.
//
// Editing works on what the preview shows: a keystroke, a style change or a drag repaints the
// visible part of the picture with the text drawn over it, and placing an accessory redraws only
// where it was and where it goes. The whole picture is composed at full size only by "적용" and
// OK, exactly as it is drawn there.

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QStringList>

#include "Accessories.h"
#include "kivo/imaging/Bitmap.h"
#include "uFunctions.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QTimer;
class QTreeWidget;
class QWidget;
class TBannerStrip;
class TMainForm;

class TAccessorysForm : public QDialog {
    Q_OBJECT

public:
    // Makes the three copies of the working picture (converted to 24 bits first when needed).
    explicit TAccessorysForm(TMainForm& owner);
    ~TAccessorysForm() override;

    // The two modes the commands choose: accessory mode lists folder (created when missing).
    void SetAccessoryMode(const QString& folder);
    void SetTextMode(const QString& text);

    bool AccessoryMode = false;
    BitmapHandle InitialImage;
    BitmapHandle BaseImage;
    BitmapHandle CurrentImage;
    BitmapHandle AccessoryBitmap;
    // AccessoryBitmap at the size tbWaterMarkSize gives it on the picture: what is blended.
    BitmapHandle ShownAccessory;
    TRect AccessoryRect{};
    QList<TListedFile> AccessoryList;
    // CurrentImage as the screen shows it (RGB32), kept in step with it; the preview paints from
    // it.
    QImage PictureView;
    // The last full-size composition ("적용", OK): CurrentImage, and in text mode the text.
    QImage OffscreenBitmap;
    int TextX = 0;
    int TextY = 0;
    // The picture OK leaves for the working picture.
    BitmapHandle Result;

    // Controls.
    QLabel* lblPreview = nullptr;
    QScrollArea* AccessorysScrollBox = nullptr;
    QWidget* AccessorysPaintBox = nullptr;
    QLabel* lblSelectDest = nullptr;
    QLabel* lblInfo = nullptr;
    QWidget* AcceBPanel = nullptr;
    QTreeWidget* lsvWaterMark = nullptr;
    QComboBox* DestComboBox = nullptr;
    // The watermark's size: per cent of the picture's shorter side its longer side takes.
    QSlider* tbWaterMarkSize = nullptr;
    QLabel* lblWaterMarkSize = nullptr;
    QWidget* TextBPanel = nullptr;
    QFontComboBox* cbFont = nullptr;
    QComboBox* cbSize = nullptr;
    QPushButton* edtFontColor = nullptr;
    QPushButton* edtFontBColor = nullptr;
    QComboBox* cbStyle = nullptr;
    QCheckBox* chkAlasing = nullptr;
    QCheckBox* chkFontShadow = nullptr;
    QComboBox* cbxShadowDepth = nullptr;
    QLineEdit* edtText = nullptr;
    QComboBox* DestTextComboBox = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnOriginal = nullptr;
    QLabel* lblApplyInfo = nullptr;
    QLabel* lblGoAlbum = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;
    QWidget* PRBackPanel = nullptr;
    TBannerStrip* RxGIF = nullptr;
    QTimer* Timer = nullptr;

    QColor FontColor = QColor(0, 0, 255);
    QColor FontBColor = QColor(0, 0, 0);

    // The text's attributes as the controls hold them.
    TextStyle CurrentTextStyle() const;
    // The text rectangle (TextX, TextY, + the measured size) in picture pixels.
    TRect TextRect() const;

    // Handlers.
    void ListAccessories(const QString& folder);
    void lsvWaterMarkChange();
    void DestComboBoxChange();
    // The mark drawn again at the slider's size: at its preset when one placed it last, otherwise
    // around the same centre.
    void tbWaterMarkSizeChange();
    void DestTextComboBoxChange();
    void AccessorysPaintBoxMouseDown(const QPoint& at);
    void AccessorysPaintBoxMouseMove(const QPoint& at);
    void AccessorysPaintBoxMouseUp(const QPoint& at);
    void AccessorysPaintBoxPaint(QPainter& painter, const QRect& clip);
    void edtFontColorChange();
    void TimerTimer();
    void btnApplyClick();
    void btnOriginalClick();
    void btnOKClick();
    void btnCANCELClick();
    void lblGoAlbumClick();

    // The full-size composition into OffscreenBitmap: CurrentImage, and in text mode the text.
    void ComposeOffscreen();
    // The outline shown while the accessory is dragged (empty otherwise).
    QRect DragOutline() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AccessoryDragging = false;
    bool TextDragging = false;
    // The accessory stands where DestComboBox put it (no drag since).
    bool PlacedByPreset = false;
    QPoint LastPoint;

    // Where the accessory is blended into CurrentImage (clipped to the picture; empty for none).
    TRect BlendedRect{};

    void BuildControls();
    void PickColour(QColor& colour, QPushButton* button);
    void Repaint();
    // PictureView made anew from CurrentImage, whole or in rect r only.
    void RefreshView();
    void RefreshView(const TRect& r);
    // CurrentImage back to BaseImage where the accessory was blended.
    void RemoveBlendedAccessory();
    void ShowAccessoryAt(int left, int top);
    void ScrollTo(int x, int y);
};

// Binds "actHightClassAccessory" and "actHightClassInputText".
void RegisterAccessoryCommands(TMainForm& form);
