#pragma once

// What the accessory and text dialog computes without its window: the nine position presets,
// the accessory files of a folder, and text drawn onto a picture with Qt's text engine (font,
// size, style, colour, anti-aliasing, drop shadow). The watermark's size and blend, shared with
// kivo-image, are in Watermark.h.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include "ListedFile.h"
#include "Watermark.h"
#include "kivo/imaging/Bitmap.h"
#include "uFunctions.h"

// The presets of both position combos, index 0..8.
inline const QStringList PositionPresetNames = {
    QT_TRANSLATE_NOOP("TAccessorysForm", "상단 왼쪽"), QT_TRANSLATE_NOOP("TAccessorysForm", "상단 중간"), QT_TRANSLATE_NOOP("TAccessorysForm", "상단 오른쪽"),
    QT_TRANSLATE_NOOP("TAccessorysForm", "중앙 왼쪽"), QT_TRANSLATE_NOOP("TAccessorysForm", "중앙 중간"), QT_TRANSLATE_NOOP("TAccessorysForm", "중앙 오른쪽"),
    QT_TRANSLATE_NOOP("TAccessorysForm", "하단 왼쪽"), QT_TRANSLATE_NOOP("TAccessorysForm", "하단 중간"), QT_TRANSLATE_NOOP("TAccessorysForm", "하단 오른쪽")};

// Top-left corner of a w × h object at preset index on a W × H picture: columns left, centre
// ((W − w) div 2), right (W − w); rows likewise with H and h.
TPoint PresetPosition(int index, int pictureWidth, int pictureHeight, int width, int height);

// The accessories folder: ContentFolderPath() + "WaterMark Files/".
QString AccessoryFolderPath();

// One entry per "*.png" file of folder (any case), in name order, labelled with its name without
// the last four characters.
QList<TListedFile> ListAccessoryFiles(QString folder);

// How a text is written.
struct TextStyle {
    QString FontName = QT_TRANSLATE_NOOP("TAccessorysForm", "Comic Sans MS");
    int Size = 15;  // points, at the picture's 96 dots per inch
    QColor Colour = QColor(0, 0, 255);
    QColor ShadowColour = QColor(0, 0, 0);
    int Style = 0;  // 0 regular, 1 bold, 2 italic, 3 bold italic
    bool AntiAlias = true;
    bool Shadow = true;
    int ShadowDepth = 1;  // pixels right and down
};

// The font of a style, anti-aliased or not.
QFont TextFont(const TextStyle& style);
// Width and height of text in the style's font on a picture (without the shadow).
QSize MeasureText(const QString& text, const TextStyle& style);
// Writes text with its top-left corner at (x, y): first the shadow at (x + d, y + d) when on,
// then the text.
void DrawText(QImage& image, const QString& text, const TextStyle& style, int x, int y);

// The picture as the dialog's preview shows it, and composes its result in (RGB32).
QImage PictureImage(const BitmapHandle& picture);

// The full-size composition of the dialog's "적용" and OK: the picture as the preview shows it, with
// text (when not empty) written at (x, y). Taken back with L_ConvertFromDDB it is the picture
// they leave.
QImage ComposeShown(const BitmapHandle& picture, const QString& text, const TextStyle& style,
                    int x, int y);
