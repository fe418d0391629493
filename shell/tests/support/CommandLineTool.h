// Running the built kivo-image from an editor test, and the photo data a camera JPEG carries, for
// the tests that compare the program's output with what a dialog's OK makes. KIVO_IMAGE_TOOL is
// the program's path, defined for each test target.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest/QtTest>
#include <cstdint>
#include <vector>

#include "../../../imaging/tests/support/IccProfile.h"

namespace kivo::test {

struct ToolResult {
    int Exit = -1;
    QString Out, Err;
};

inline ToolResult Tool(const QStringList& args) {
    QProcess p;
    p.start(KIVO_IMAGE_TOOL, args);
    ToolResult r;
    if (!p.waitForFinished(60000)) return r;
    r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The photo data a camera JPEG carries (EXIF, XMP, an ICC profile), written by exiftool: the
// dialogs' commands keep it in the picture they leave, so the program's output carries it too.
inline void AddPhotoData(const QString& jpeg) {
    const std::vector<uint8_t> icc = MakeIccProfile("Kivo test RGB");
    QFile profile(jpeg + ".icc");
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write(reinterpret_cast<const char*>(icc.data()), qint64(icc.size()));
    profile.close();
    QCOMPARE(QProcess::execute(
                 "exiftool", {"-q", "-q", "-overwrite_original", "-Artist=Kim Minji",
                              "-XMP-dc:Title=Busan", "-ICC_Profile<=" + profile.fileName(), jpeg}),
             0);
    QVERIFY(profile.remove());
}

}  // namespace kivo::test
