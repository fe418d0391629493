#pragma once

// The commands that hand the working picture to a program outside the editor: the user's mail
// program (through xdg-email), the maker's phone-transfer program, and the photo-print order
// page.

#include <QString>

class TMainForm;

// "이메일 전송": the picture as a JPEG attached to a new message ("Kivo Image Editor").
void actResultFuncSendMailExecute(TMainForm& form);
// "핸드폰 전송": the program named by HKEY_LOCAL_MACHINE "SOFTWARE/MORVANE" "Mobilto" started with
// the picture, or the download page when the program is not there.
void actResultFuncHandPhoneExecute(TMainForm& form);
// "사진인화": the order page.
void TBXItemResultWebPrintClick(TMainForm& form);

void RegisterHandOnCommands(TMainForm& form);
