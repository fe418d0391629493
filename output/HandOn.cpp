#include "HandOn.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStringList>

#include "ExchangePicture.h"
#include "FrmMain.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

using namespace kivo::platform;

// The pictures handed to the mail program, removed when the editor closes: the mail program
// attaches a file after xdg-email has returned, so it cannot be removed at once.
class TMailAttachments : public QObject {
public:
    explicit TMailAttachments(TMainForm& form) : QObject(&form) {
        setObjectName("MailAttachments");
    }
    ~TMailAttachments() override {
        for (const QString& path : Files) QFile::remove(path);
    }
    QStringList Files;
};

namespace {

bool HavePictureToSend(TMainForm& form) {
    if (form.WorkBitmap.Allocated()) return true;
    Current().Messages->Show(&form, NoPictureToSendMessage, MessageCaption, Icon::Information,
                             Buttons::Ok);
    return false;
}

}  // namespace

void actResultFuncSendMailExecute(TMainForm& form) {
    if (!HavePictureToSend(form)) return;
    const QString picture = SaveExchangePicture(form.WorkBitmap, MakePictureFileName());
    if (picture.isEmpty()) return;
    bool sent = false;
    try {
        sent = Current().Desktop->SendMail("Kivo Image Editor", picture);
    } catch (...) {
    }
    if (!sent) {
        QFile::remove(picture);
        Current().Messages->Show(&form, "메일을 보내는데 실패하였습니다.", MessageCaption,
                                 Icon::Error, Buttons::Ok);
        return;
    }
    auto* kept = dynamic_cast<TMailAttachments*>(
        form.findChild<QObject*>("MailAttachments", Qt::FindDirectChildrenOnly));
    if (!kept) kept = new TMailAttachments(form);
    kept->Files << picture;
}

void actResultFuncHandPhoneExecute(TMainForm& form) {
    if (!HavePictureToSend(form)) return;
    const QString program =
        Current().Registry->ReadString(HKEY_LOCAL_MACHINE, "SOFTWARE/MORVANE", "Mobilto").value_or(QString());
    if (program.isEmpty() || !QFileInfo(program).isFile()) {
        OpenWebPage(WebServerBase() + "/download.asp");
        return;
    }
    // The picture stays for the program, which reads it when it likes.
    const QString picture = SaveExchangePicture(form.WorkBitmap, MakePictureFileName());
    if (picture.isEmpty()) return;
    try {
        Current().Desktop->StartProgram(program, {picture});
    } catch (...) {
    }
}

void TBXItemResultWebPrintClick(TMainForm&) { OpenWebPage(WebServerBase() + "/ActiveUP3.asp"); }

void RegisterHandOnCommands(TMainForm& form) {
    form.RegisterCommand("actResultFuncMail", [&form](int) { actResultFuncSendMailExecute(form); });
    form.RegisterCommand("actResultFuncPhone", [&form](int) { actResultFuncHandPhoneExecute(form); });
    form.RegisterCommand("TBXItemResultWebPrint", [&form](int) { TBXItemResultWebPrintClick(form); });
}
