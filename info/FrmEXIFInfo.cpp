/*
 * A tool dialog that shows the EXIF data of the file currently open as a read-only two-column
 * table of names and values. The menu handler only opens it when a working picture is loaded and
 * its path is an existing file, and the factory it passes to RunDialogCommand fills the table
 * before the dialog is shown. FillExifList merges facts read from the file with the working
 * picture's size and turns the reader's rows into table items. ExifSummary formats the same file's
 * data together with the current platform clock time.
 */
#include "FrmEXIFInfo.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "CommandPatterns.h"
#include "FrmMain.h"
#include "kivo/exif/ExifReader.h"
#include "kivo/platform/Platform.h"

namespace {

// The explicit length converts the whole string, embedded null bytes included, without relying on
// a terminator.
QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

TEXIFForm::TEXIFForm(TMainForm& owner)
    : QDialog(&owner, Qt::Tool | Qt::WindowStaysOnTopHint), Owner(owner) {
    setObjectName("EXIFForm");
    setWindowTitle(tr("디지털 사진 EXIF 정보"));
    setAttribute(Qt::WA_DeleteOnClose, false);  // the command owns and frees it
    setFixedSize(368, 372);

    ListView = new QTableWidget(0, 2, this);
    ListView->setObjectName("ListView");
    ListView->setHorizontalHeaderLabels({tr("항 목"), tr("정 보")});
    ListView->setShowGrid(true);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->verticalHeader()->hide();
    ListView->verticalHeader()->setDefaultSectionSize(20);
    ListView->horizontalHeader()->setHighlightSections(false);
    ListView->setColumnWidth(0, 150);
    ListView->setColumnWidth(1, 200);
    // The value column takes what the frame and a scroll bar leave, so no row needs a sideways
    // scroll in the fixed-size window.
    ListView->horizontalHeader()->setStretchLastSection(true);
    ListView->setWordWrap(false);

    btnOK = new QPushButton(tr("닫기"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(ListView, 1);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
}

void TEXIFForm::FillExifList(const QString& path) {
    // Clears any rows from an earlier fill, so calling this again does not leave stale entries
    // behind.
    ListView->setRowCount(0);
    const std::string file = path.toStdString();
    kivo::exif::PictureFacts facts = kivo::exif::FileFacts(file);
    // The working picture's size overrides the size from the file only when a picture is loaded;
    // otherwise the values from FileFacts stand.
    if (Owner.WorkBitmap.Allocated()) {
        facts.WorkingWidth = Owner.WorkBitmap.Width;
        facts.WorkingHeight = Owner.WorkBitmap.Height;
    }
    const auto rows = kivo::exif::ExifListRows(kivo::exif::ReadExifFile(file), facts);
    // The row count is set once before the loop, so every setItem below addresses a row that
    // already exists.
    ListView->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const QString value = FromUtf8(rows[size_t(i)].Value);
        // The names are the reader's Korean texts: shown in the language installed.
        auto* name = new QTableWidgetItem(tr(rows[size_t(i)].Name.c_str()));
        auto* info = new QTableWidgetItem(value);
        // A long name (a tag the reader knows by its English name) whole on hovering.
        name->setToolTip(name->text());
        info->setToolTip(value);
        // The table takes ownership of both items and frees them on the next clear or with the
        // dialog.
        ListView->setItem(i, 0, name);
        ListView->setItem(i, 1, info);
    }
}

QString TEXIFForm::ExifSummary(const QString& path) {
    // The time comes from the platform clock and is formatted as hours, minutes and seconds.
    const QString now =
        kivo::platform::Current().Clock->Now().time().toString(QStringLiteral("hh:mm:ss"));
    return FromUtf8(kivo::exif::ExifSummary(kivo::exif::ReadExifFile(path.toStdString()),
                                            now.toStdString()));
}

void TBXItemViewPhotoInfoClick(TMainForm& form) {
    // Returns silently when no picture is loaded or the current path is not a regular file.
    if (!form.WorkBitmap.Allocated() || !QFileInfo(form.CurrentFilePath).isFile()) return;
    DialogCommandOptions options;
    options.EmptyMessage.clear();
    // Closing with OK pushes no undo step, because the dialog only reads the file.
    options.PushUndoOnOk = false;
    RunDialogCommand<TEXIFForm>(
        form,
        [](TMainForm& f) {
            auto dialog = std::make_unique<TEXIFForm>(f);
            dialog->FillExifList(f.CurrentFilePath);
            return dialog;
        },
        {}, options);
}
