#include "HandOn.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "ExchangePicture.h"
#include "FrmMain.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

using namespace kivo::platform;

namespace {

bool HavePictureToSend(TMainForm& form) {
    if (form.WorkBitmap.Allocated()) return true;
    Current().Messages->Show(&form, CommandText(NoPictureToSendMessage), MessageCaption, Icon::Information,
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
        Current().Messages->Show(&form, QCoreApplication::translate("HandOn", "메일을 보내는데 실패하였습니다."), MessageCaption,
                                 Icon::Error, Buttons::Ok);
        return;
    }
    // The mail program runs on its own and may attach the file at any time, even after the
    // editor has closed (a message window left open): the picture stays in the exchange folder,
    // whose stale files go at a later start.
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
