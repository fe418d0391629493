#pragma once

// The banner strip of the dialogs: the banner GIF, animated, when the file is there (nothing
// otherwise), and the maker's home page opened when it is clicked.

#include <QLabel>

class QMovie;

class TBannerStrip : public QLabel {
    Q_OBJECT

public:
    explicit TBannerStrip(QWidget* parent = nullptr);
    // Whether a banner file was found and is playing.
    bool HasBanner() const { return Movie != nullptr; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QMovie* Movie = nullptr;
};
