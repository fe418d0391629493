#include "OnlineCommands.h"

#include "BannerDownload.h"
#include "FrmMain.h"

void RegisterOnlineCommands(TMainForm& form) {
    // "업데이트" and "도움말 (F1)" stay disabled (and the help entry hidden); their handlers do
    // nothing, so no way of reaching them starts anything.
    form.RegisterCommand("TBXItemImageUpdate", [](int) {});
    form.RegisterCommand("TBXItemImageHelp", [](int) {});
    // The banner is fetched while the window goes on being made and shown.
    DownloadBanner(form);
}
