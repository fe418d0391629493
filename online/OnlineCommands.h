#pragma once

// Subsystem 8, online content: the start-up banner download and the links to the maker's web pages.
// Binds the subsystem's commands to the main window.

class TMainForm;

void RegisterOnlineCommands(TMainForm& form);
