#pragma once

// The preview paint box of the frame and border dialogs: white, with the preview bitmap fitted
// into it (never enlarged) and centred. It shows the bitmap it is given and repaints on request.

#include <QWidget>

#include "kivo/imaging/Bitmap.h"

class TPreviewPaintBox : public QWidget {
public:
    TPreviewPaintBox(QWidget* parent, const BitmapHandle* bitmap);
    // Where the bitmap is drawn in the box.
    QRect PreviewRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const BitmapHandle* Bitmap;
};
