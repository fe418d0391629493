#pragma once

// The sample content the program ships (frames, borders, watermarks) is installed read-only under
// <prefix>/share/kivo/content. The content folder of the user (ContentFolderPath) is where the
// dialogs look and where users add their own; on first use every shipped folder that the user's
// content folder lacks is copied there. Folders the user already has are never touched.

#include <QString>
#include <QStringList>

// Where the shipped content is: $KIVO_SHIPPED_CONTENT when set, else the installed folder beside
// the program (../share/kivo/content), else the build tree's. Empty when none exists.
QString ShippedContentFolder();

// Copies each folder of `from` that `to` lacks, with everything in it. Returns the folders copied.
QStringList CopyMissingContentFolders(const QString& from, const QString& to);

// The two above for the running program: shipped content into ContentFolderPath().
QStringList InstallShippedContent();
