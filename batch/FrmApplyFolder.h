#pragma once

// TApplyFolderForm: the folder batch dialog. Resize, recompress/convert or rename every picture
// of a chosen folder (optionally with its sub-folders), with a preview of the picture in hand, a
// progress bar, the file in hand in the caption, a cancel button and, at the end, the list of the
// pictures that could not be read or written. The runs themselves are in BatchRun.h.

#include <QDialog>
#include <QStringList>
#include <atomic>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "kivo/imaging/Bitmap.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QWidget;
class TUpDown;

inline const QString ApplyFolderCaption =
    QString::fromUtf8(QT_TRANSLATE_NOOP("TApplyFolderForm", "일괄적용 (한꺼번에 바꾸기)"));

// The text of the sample name of the rename page.
QString SampleRenameText(const QString& baseName, bool separator);

class TApplyFolderForm : public QDialog {
    Q_OBJECT

public:
    explicit TApplyFolderForm(QWidget* parent);
    ~TApplyFolderForm() override;

    // The pictures of the chosen folder, as the file system's bytes (names need not be UTF-8).
    std::vector<std::string> FileList;
    BitmapHandle PreviewBitmap;
    // The folder last chosen with "폴더선택".
    QString SelectedFolder;
    // What the last run did (tests and the failure list read it).
    kivo::batch::BatchResult LastResult;
    bool Running() const { return IsRunning; }

    QLabel* lblFolderInfo = nullptr;
    QCheckBox* FolderCheckBox = nullptr;
    QLineEdit* edtFolder = nullptr;
    QPushButton* btnSelectFolder = nullptr;
    QLabel* lblFileCount = nullptr;
    QWidget* ApplyPaintBox = nullptr;
    QTabWidget* ApplyPageControl = nullptr;
    QWidget* pnlGaugeBar = nullptr;
    QProgressBar* Gauge = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblResultFolder = nullptr;
    QLineEdit* edtResultFolder = nullptr;
    QPushButton* btnOK = nullptr;
    // Page "크기변경".
    QCheckBox* chkInsertORRatio = nullptr;
    QWidget* SizeRatioBPanel = nullptr;
    QComboBox* comRatioValue = nullptr;
    QWidget* SizeInsertBPanel = nullptr;
    QLineEdit* edtSizeWidth = nullptr;
    QLineEdit* edtSizeHeight = nullptr;
    QComboBox* cbxReSampleFilter = nullptr;
    QLabel* lblWHInfo = nullptr;
    QPushButton* btnApplyWHSize = nullptr;
    // Page "용량 && 형식 변경".
    QWidget* CompressBPanel = nullptr;
    QSlider* CompressGauge = nullptr;
    QLineEdit* edtCompress = nullptr;
    TUpDown* UpDownCompress = nullptr;
    QRadioButton* JPGRadioButton = nullptr;
    QRadioButton* BMPRadioButton = nullptr;
    QRadioButton* PCXRadioButton = nullptr;
    QRadioButton* TIFRadioButton = nullptr;
    QRadioButton* GIFRadioButton = nullptr;
    QRadioButton* WEBPRadioButton = nullptr;
    QPushButton* btnCompress = nullptr;
    // Page "이름변경".
    QLineEdit* edtReName = nullptr;
    QCheckBox* PeriodCheckBox = nullptr;
    QLabel* lblSampleRename = nullptr;
    QPushButton* btnRename = nullptr;

    void btnSelectFolderClick();
    void chkInsertORRatioClick();
    void cbxReSampleFilterChange();
    void CompressGaugeChange();
    void UpDownCompressClick();
    void PeriodCheckBoxClick();
    void edtResultFolderClick();
    void btnApplyWHSizeClick();
    void btnCompressClick();
    void btnRenameClick();
    void btnCancelClick();
    // Fills FileList from the selected folder and the sub-folder box as they are now.
    void CollectFolderFiles();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::atomic<bool> CancelRequested = false;
    bool IsRunning = false;
    bool CloseAfterRun = false;

    // Runs one operation over FileList with the gauge, caption and preview following it, and
    // the failure list at the end.
    void RunOperation(const kivo::batch::BatchSettings& settings, const QString& doneCaption,
                      const std::function<QString(const kivo::batch::BatchItem&)>& caption);
    void SetRunning(bool running);
    void ShowFailures();
    QWidget* BuildSizePage();
    QWidget* BuildCompressPage();
    QWidget* BuildRenamePage();
};
