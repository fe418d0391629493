#pragma once

// TAddToZipForm: the zip dialog. The left half collects files (dropped from the file manager or
// picked) into one archive of bare names; the right half packs a whole folder into an archive
// beside it. The archive work is WriteZipArchive (ZipArchive.h); this window only asks, lists
// and shows progress.

#include <cstdint>

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

#include "ZipArchive.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QWidget;

class TAddToZipForm : public QDialog {
    Q_OBJECT

public:
    explicit TAddToZipForm(QWidget* parent = nullptr);

    // Full paths of the listed files, one per row of ZipListView.
    QStringList ZipFileList;

    QTreeWidget* ZipListView = nullptr;
    QLabel* lblDescription0 = nullptr;
    QToolButton* btnAddFile = nullptr;
    QToolButton* btnSubFile = nullptr;
    QPushButton* btnFileToZip = nullptr;
    QPushButton* btnFolderToZip = nullptr;
    QWidget* ZipProgressPanel = nullptr;
    QLabel* lblTotFileSize = nullptr;
    QLabel* lblProgress = nullptr;
    QLabel* lblZipFName = nullptr;
    QProgressBar* FileProgressBar = nullptr;
    QPushButton* btnCANCEL = nullptr;

    // Adds the paths in order; a path already listed gives the duplicate message and ends the
    // drop there.
    void DropFileTargetDrop(const QStringList& paths);
    void btnAddFileClick();
    void btnSubFileClick();
    void btnFileToZipClick();
    void btnFolderToZipClick();
    void btnCANCELClick();

    // The run's progress, as the bar shows it.
    int64_t ExpectedTotal = 0;
    int64_t DoneTotal = 0;
    // The outcome of the last run, for tests.
    TZipResult LastResult;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Running = false;
    QElapsedTimer SinceRepaint;

    void AddRow(const QString& path);
    // notes: what the listing left out, told with the outcome.
    void RunZip(const QString& archivePath, const std::vector<TZipEntry>& entries, bool update,
                const QStringList& notes = {});
    TZipEvents ProgressEvents();
    void LetUiBreathe(bool always);
};
