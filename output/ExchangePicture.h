#pragma once

// The picture handed to something outside the editor (FTP, mail, the phone program): the
// working picture as a 24-bit JPEG at quality factor 2, in SystemFolderPath() under a name from
// MakePictureFileName(), readable by the user only.

#include <QString>

#include "kivo/imaging/Bitmap.h"

// The message of the commands that hand the picture on, when there is none.
inline const QString NoPictureToSendMessage =
    QString::fromUtf8(QT_TRANSLATE_NOOP("TMainForm", "전송할 이미지가 존재하지 않습니다."));

// The full path written, or empty when the picture could not be written.
QString SaveExchangePicture(const BitmapHandle& bitmap, const QString& fileName);
