#pragma once

// The language the editor speaks. The texts in the code are Korean and are the source of every
// translation; English (and any later language) comes from translations/kivo_<code>.ts, compiled
// to kivo_<code>.qm and installed with the program. Qt's own dialogs follow the same choice.

#include <QString>
#include <QStringList>

// The languages offered, by code: "ko" first (the texts of the code), then "en".
QStringList AvailableLanguages();

// "ko" for a Korean locale name ("ko", "ko_KR.UTF-8", "ko-KR"), "en" for any other non-empty
// name; empty for an empty name, "C" or "POSIX" (they say nothing about the user's language).
QString LanguageOfLocale(const QString& locale);

// The language a start uses: the remembered choice when there is one, else the first locale
// that says something among LANGUAGE (a colon list), LC_ALL, LC_MESSAGES, LANG and Qt's system
// locale; Korean for a Korean one, English otherwise.
QString StartLanguage();

// The choice the user made in the view menu, kept for the next start (the registry's
// HKEY_CURRENT_USER "Software\KIVO\Kivo Image Editor" value "Language"); empty when none.
QString RememberedLanguage();
void RememberLanguage(const QString& language);

// Installs the translators of language, ours and Qt's own, in place of those installed before,
// so every window gets a language change event. Needs the application object; false when a
// translation file is missing (the texts then stay as they are).
bool InstallLanguage(const QString& language);

// The language last installed ("ko" before any).
QString CurrentLanguage();

// The folder holding kivo_<code>.qm: beside the installed program (../share/kivo/translations)
// or, when the program runs from the build tree, the build's own.
QString TranslationsFolder();
