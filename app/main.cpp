#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "EditorModules.h"
#include "FrmMain.h"
#include "Language.h"
#include "Memory.h"
#include "ShippedContent.h"
#include "uFunctions.h"
#include "kivo/imaging/Bitmap.h"

int main(int argc, char** argv) {
    KeepPictureMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName("kivoEditor");
    // The window was laid out for a Korean sans font 12 pixels high.
    QFont font("NanumGothic");
    font.setPixelSize(12);
    QApplication::setFont(font);
    // Korean for a Korean locale, English otherwise; the choice made in the view menu wins.
    InstallLanguage(StartLanguage());

    L_PreLoadFilters(5, 1, "BMP, TIF, GIF, JPG, PNG");
    // Paths on the command line are the file system's bytes, which need not be valid UTF-8.
    for (int i = 1; i < argc; ++i) RememberFileSystemPath(QByteArray(argv[i]));
    InstallShippedContent();
    SetEditorModules(RegisterEditorModules);
    const TSystemFolderLock systemFolder;
    TMainForm form(QApplication::arguments());
    form.show();
    return app.exec();
}
