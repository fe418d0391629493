#include "Accessories.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kivo/imaging/Combine.h"

TPoint PresetPosition(int index, int pictureWidth, int pictureHeight, int width, int height) {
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
    for (const QString& name : dir.entryList()) entries.append({folder + name, name.left(name.size() - 4)});
    return entries;
}

void BlendAccessory(BitmapHandle& picture, const BitmapHandle& accessory, int left, int top) {
    if (!picture.Allocated() || !accessory.Allocated()) return;
    BitmapHandle alpha;
    if (L_GetBitmapAlpha(&accessory, &alpha) != SUCCESS) return;
    // The blend is per pixel: the covered part alone, blended and written back, is the same as
    // the whole picture blended, without a pass over all of it.
    const int l = std::max(0, left), t = std::max(0, top);
    const int r = int(std::min<int64_t>(picture.Width, int64_t(left) + accessory.Width));
    const int b = int(std::min<int64_t>(picture.Height, int64_t(top) + accessory.Height));
    if (l >= r || t >= b) return;
    BitmapHandle patch;
    if (L_CopyBitmapRect(&patch, &picture, l, t, r - l, b - t) != SUCCESS) return;
    if (L_FeatherAlphaBlendBitmap(&patch, left - l, top - t, accessory.Width, accessory.Height, &accessory, 0, 0,
                                  &alpha) != SUCCESS)
        return;
    PastePatch(picture, patch, l, t);
}

void PastePatch(BitmapHandle& picture, const BitmapHandle& patch, int left, int top) {
    const size_t pixel = size_t(picture.BitsPerPixel / 8);
    const size_t bytes = size_t(patch.Width) * pixel;
    for (int y = 0; y < patch.Height; ++y)
        std::memcpy(picture.Row(top + y) + size_t(left) * pixel, patch.Row(y), bytes);
}

QFont TextFont(const TextStyle& style) {
    QFont font(style.FontName);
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
    const QFontMetrics metrics(TextFont(style), &PictureDevice());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void DrawText(QImage& image, const QString& text, const TextStyle& style, int x, int y) {
    if (text.isEmpty() || image.isNull()) return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, style.AntiAlias);
    painter.setFont(TextFont(style));
    const int ascent = QFontMetrics(painter.font(), &image).ascent();
    if (style.Shadow) {
        painter.setPen(style.ShadowColour);
        painter.drawText(QPoint(x + style.ShadowDepth, y + style.ShadowDepth + ascent), text);
    }
    painter.setPen(style.Colour);
    painter.drawText(QPoint(x, y + ascent), text);
}
