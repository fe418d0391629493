#include "BannerStrip.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmap>

#include "ShippedContent.h"
#include "uFunctions.h"

TBannerStrip::TBannerStrip(QWidget* parent) : QLabel(parent) {
    setObjectName("ImgBanner");
    setAlignment(Qt::AlignCenter);
    if (Play(BannerFile()) || Play(DefaultBannerFile())) return;
    const QString shipped = ShippedContentFolder();
    if (!shipped.isEmpty()) Play(shipped + "/Banner/kivobanner.png");
}

bool TBannerStrip::Play(const QString& file) {
    if (!QFileInfo(file).isFile()) return false;
    auto* movie = new QMovie(file, QByteArray(), this);
    if (movie->isValid()) {
        Movie = movie;
        setMovie(Movie);
        Movie->start();
    } else {
        // A still picture QMovie does not take.
        delete movie;
        const QPixmap still(file);
        if (still.isNull()) return false;
        setPixmap(still);
    }
    Shown = file;
    setCursor(Qt::PointingHandCursor);
    return true;
}

void TBannerStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OpenWebPage(WebServerBase() + "/");
    QLabel::mouseReleaseEvent(event);
}
