#pragma once

// A temporary folder for files whose names are not valid UTF-8: QTemporaryDir cannot remove such
// names (it goes through QString), so this one removes its folder by the file system's bytes.

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <system_error>

namespace kivo::test {

struct RawNamesDir {
    QTemporaryDir Dir;
    const std::string Path = Dir.path().toStdString();
    QString path() const { return Dir.path(); }
    ~RawNamesDir() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

}  // namespace kivo::test
