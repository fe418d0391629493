#pragma once

// TEXIFForm: the photo information viewer. Lists what a camera stored in the file of the
// current picture (its EXIF block) as name/value rows, and gives the one-line camera summary the
// text tool starts from. The reading and the rows are kivo::exif's (info/exif), without Qt.

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;
class TMainForm;

class TEXIFForm : public QDialog {
    Q_OBJECT

public:
    explicit TEXIFForm(TMainForm& owner);

    QTableWidget* ListView = nullptr;
    QPushButton* btnOK = nullptr;

    // Fills ListView with the rows of the file at path; the resolution rows show the main
    // window's working picture.
    void FillExifList(const QString& path);
    // The camera summary of the file at path: model [exposure, aperture, ISO n], or the current
    // time (platform clock, "hh:mm:ss") when the file has no camera information. Needs no
    // dialog: the text tool calls it for its default text.
    static QString ExifSummary(const QString& path);

private:
    TMainForm& Owner;
};

// The command "사진 (EXIF) 정보 보기": nothing without a picture or without a file at
// CurrentFilePath; otherwise the viewer, modal.
void TBXItemViewPhotoInfoClick(TMainForm& form);
