#pragma once

// The banner strip of the dialogs: the fetched banner GIF, animated, when it is there; else the
// banner shipped with the content in the language installed (the user's copy, or the installed
// one when the content was not copied; the Korean one when there is none in that language),
// picked again when the language changes; in a strip too narrow for the shipped banner's name,
// the shipped narrow banner (the same in every language); the maker's home page opened when it
// is clicked.

#include <QLabel>
#include <QString>

class QMovie;

class TBannerStrip : public QLabel {
    Q_OBJECT

public:
    explicit TBannerStrip(QWidget* parent = nullptr);
    // Whether a banner file was found and is shown.
    bool HasBanner() const { return !Shown.isEmpty(); }
    // The file shown; empty when none.
    QString Source() const { return Shown; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMovie* Movie = nullptr;
    QString Shown;
    bool Narrow = false;
    // Shows the first banner there is, in the order above.
    void ShowBanner();
    bool Play(const QString& file);
};
