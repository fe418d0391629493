/*
 * Writes an allocated bitmap as a JPEG under SystemFolderPath() and returns the full path. It
 * returns empty when the folder is unknown, the bitmap is unallocated or saving fails.
 */
#include "ExchangePicture.h"

#include <QFile>

#include "kivo/imaging/File.h"
#include "uFunctions.h"

QString SaveExchangePicture(const BitmapHandle& bitmap, const QString& fileName) {
    const QString folder = SystemFolderPath();
    if (folder.isEmpty() || !bitmap.Allocated()) return {};
    const QString path = folder + fileName;
    if (L_SaveBitmap(QFile::encodeName(path).toStdString(), &bitmap, FILE_JPEG, 24, 2,
                     SAVE_OWNER_ONLY) != SUCCESS)
        return {};
    return path;
}
