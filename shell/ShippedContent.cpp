/*
 * Copies the shipped sample folders into the user's content folder without overwriting anything.
 * ShippedContentFolder finds the source. CopyMissingContentFolders picks the top-level folders the
 * target lacks, and CopyTree copies each one recursively, creating folders and copying only files
 * not already there.
 */
#include "ShippedContent.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "uFunctions.h"

namespace {

bool CopyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    bool ok = true;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            // A failure is remembered in ok but does not stop the walk; the remaining entries are
            // still copied.
            ok = QDir().mkpath(target) && ok;
        } else if (!QFileInfo::exists(target)) {
            // Existing files are kept as they are. Each new copy gets write permission for its
            // owner and read permission for everyone, whatever the source's mode.
            ok = QFile::copy(source, target) && ok;
            // Installed files are read-only; the user's copies are theirs to change.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ReadGroup | QFile::ReadOther);
        }
    }
    return ok;
}

}  // namespace

QString ShippedContentFolder() {
    QStringList candidates;
    const QString overridden = qEnvironmentVariable("KIVO_SHIPPED_CONTENT");
    if (!overridden.isEmpty()) candidates << overridden;
    candidates << QCoreApplication::applicationDirPath() + "/../share/kivo/content";
#ifdef KIVO_BUILD_CONTENT_DIR
    candidates << QStringLiteral(KIVO_BUILD_CONTENT_DIR);
#endif
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir()) return QDir(c).canonicalPath();
    return {};
}

QStringList CopyMissingContentFolders(const QString& from, const QString& to) {
    QStringList copied;
    if (from.isEmpty() || !QFileInfo(from).isDir()) return copied;
    const QFileInfoList folders =
        QDir(from).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& folder : folders) {
        const QString target = QDir(to).filePath(folder.fileName());
        if (QFileInfo::exists(target)) continue;
        // A folder is listed only when all of it copied. Whatever a partial copy wrote stays in
        // place, and a later call then skips that folder because it exists.
        if (CopyTree(folder.absoluteFilePath(), target)) copied << folder.fileName();
    }
    return copied;
}

QStringList InstallShippedContent() {
    const QString to = ContentFolderPath();
    if (to.isEmpty()) return {};
    return CopyMissingContentFolders(ShippedContentFolder(), to);
}
