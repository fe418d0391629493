/*
 * Shows one banner file in the label: it tries an ordered list of candidate files and keeps the
 * first that loads, as a running QMovie or, when QMovie refuses the file, as a still pixmap.
 * Shown, Movie and Narrow carry the state between calls. ShowBanner rebuilds the list on
 * construction, on a language change and when the width crosses NarrowerThanTheName, and Play
 * swaps the picture in. A left click opens the web server's root page.
 */
#include "BannerStrip.h"

#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmap>
#include <QResizeEvent>

#include "ShippedContent.h"
#include "uFunctions.h"

// Narrow starts false, so the narrow banner is only tried once a resize reports a width under 400.
TBannerStrip::TBannerStrip(QWidget* parent) : QLabel(parent) {
    setObjectName("ImgBanner");
    setAlignment(Qt::AlignCenter);
    ShowBanner();
}

namespace {

// The shipped banner's name with the snapshots beside it takes some 400 of its 610 pixels: a
// narrower strip would cut into the name.
constexpr int NarrowerThanTheName = 400;
const QString NarrowBannerName = QStringLiteral("Banner/kivobanner_narrow.png");

}  // namespace

void TBannerStrip::ShowBanner() {
    const QString shipped = ShippedContentFolder();
    QStringList candidates{BannerFile()};
    if (Narrow) {
        candidates << ContentFolderPath() + NarrowBannerName;
        if (!shipped.isEmpty()) candidates << shipped + "/" + NarrowBannerName;
    }
    for (const QString& language : {QString(), QStringLiteral("ko")}) {
        candidates << DefaultBannerFile(language);
        if (!shipped.isEmpty()) candidates << shipped + "/" + DefaultBannerName(language);
    }
    for (const QString& file : candidates) {
        // Stopping at the shown file keeps a running animation from being reloaded; an earlier
        // candidate that now loads still replaces it.
        if (!Shown.isEmpty() && file == Shown) return;  // already shown (and running)
        if (Play(file)) return;
    }
}

bool TBannerStrip::Play(const QString& file) {
    if (!QFileInfo(file).isFile()) return false;
    auto* movie = new QMovie(file, QByteArray(), this);
    if (movie->isValid()) {
        clear();
        delete Movie;
        Movie = movie;
        setMovie(Movie);
        Movie->start();
    } else {
        // A still picture QMovie does not take.
        delete movie;
        const QPixmap still(file);
        if (still.isNull()) return false;
        clear();
        delete Movie;
        Movie = nullptr;
        setPixmap(still);
    }
    Shown = file;
    setCursor(Qt::PointingHandCursor);
    return true;
}

void TBannerStrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) ShowBanner();
    QLabel::changeEvent(event);
}

void TBannerStrip::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    const bool narrow = width() < NarrowerThanTheName;
    // Only a crossing of the threshold picks the banner again: going from 380 to 350 pixels
    // changes nothing, while going from 410 to 390 switches to the narrow list.
    if (narrow == Narrow) return;
    Narrow = narrow;
    ShowBanner();
}

void TBannerStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OpenWebPage(WebServerBase() + "/");
    QLabel::mouseReleaseEvent(event);
}
