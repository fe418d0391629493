#include "BannerStrip.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QMovie>

#include "uFunctions.h"

TBannerStrip::TBannerStrip(QWidget* parent) : QLabel(parent) {
    setObjectName("ImgBanner");
    setAlignment(Qt::AlignCenter);
    const QString file = BannerFile();
    if (!QFileInfo(file).isFile()) return;
    auto* movie = new QMovie(file, QByteArray(), this);
    if (!movie->isValid()) {
        delete movie;
        return;
    }
    Movie = movie;
    setMovie(Movie);
    setCursor(Qt::PointingHandCursor);
    Movie->start();
}

void TBannerStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OpenWebPage(WebServerBase() + "/");
    QLabel::mouseReleaseEvent(event);
}
