/*
 * Computes what the accessory and text dialog needs without a window. PresetPosition turns a 3 × 3
 * grid index into a top-left corner, and ListAccessoryFiles lists a folder's PNG files. TextFont
 * turns a TextStyle into a QFont, and MeasureText and DrawText both use it on the same 96 dpi
 * device, so a measured box matches the drawn text. ComposeShown converts a bitmap to RGB32
 * through PictureImage and writes text over it.
 */
#include "Accessories.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "kivo/imaging/qt/Display.h"

TPoint PresetPosition(int index, int pictureWidth, int pictureHeight, int width, int height) {
    // Any index outside 0..8 gives a default point. Example: index 5 is column 5 % 3 = 2 (right)
    // and row 5 / 3 = 1 (centre), so a 100 × 50 object on an 800 × 600 picture goes to (700, 275).
    if (index < 0 || index > 8) return {};
    const auto along = [](int part, int whole, int size) {
        return part == 0 ? 0 : part == 1 ? (whole - size) / 2 : whole - size;
    };
    return {along(index % 3, pictureWidth, width), along(index / 3, pictureHeight, height)};
}

QString AccessoryFolderPath() { return ContentFolderPath() + QStringLiteral("WaterMark Files/"); }

QList<TListedFile> ListAccessoryFiles(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.png")});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QList<TListedFile> entries;
    // Dropping four characters removes the ".png" suffix, so "Logo.png" is labelled "Logo".
    for (const QString& name : dir.entryList()) entries.append({folder + name, name.left(name.size() - 4)});
    return entries;
}

QFont TextFont(const TextStyle& style) {
    QFont font(style.FontName);
    // A size of 0 or below becomes 1 point, so a font always gets a positive size.
    font.setPointSize(std::max(1, style.Size));
    font.setBold(style.Style == 1 || style.Style == 3);
    font.setItalic(style.Style == 2 || style.Style == 3);
    font.setStyleStrategy(style.AntiAlias ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

namespace {

// Fonts are sized for the pictures they are drawn on: QImage's default 96 dots per inch.
const QImage& PictureDevice() {
    static const QImage device(1, 1, QImage::Format_RGB32);
    return device;
}

}  // namespace

QSize MeasureText(const QString& text, const TextStyle& style) {
    // The metrics come from the 96 dpi image rather than the screen, so the measured size is what
    // DrawText produces on a picture.
    const QFontMetrics metrics(TextFont(style), &PictureDevice());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void DrawText(QImage& image, const QString& text, const TextStyle& style, int x, int y) {
    if (text.isEmpty() || image.isNull()) return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, style.AntiAlias);
    painter.setFont(TextFont(style));
    // drawText places text by its baseline. Adding the ascent makes (x, y) the top-left corner,
    // and drawing the shadow first lets the text cover it.
    const int ascent = QFontMetrics(painter.font(), &image).ascent();
    if (style.Shadow) {
        painter.setPen(style.ShadowColour);
        painter.drawText(QPoint(x + style.ShadowDepth, y + style.ShadowDepth + ascent), text);
    }
    painter.setPen(style.Colour);
    painter.drawText(QPoint(x, y + ascent), text);
}

QImage PictureImage(const BitmapHandle& picture) {
    return L_ConvertToDDB(nullptr, &picture).convertToFormat(QImage::Format_RGB32);
}

QImage ComposeShown(const BitmapHandle& picture, const QString& text, const TextStyle& style,
                    int x, int y) {
    QImage image = PictureImage(picture);
    DrawText(image, text, style, x, y);
    return image;
}
