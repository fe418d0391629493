/*
 * Picks, remembers and installs the editor's interface language. StartLanguage prefers the value
 * RememberedLanguage reads from the platform registry, and otherwise walks the locale environment
 * through LanguageOfLocale. InstallLanguage swaps the two translators held in file-level pointers
 * and records the choice in Installed, which CurrentLanguage reports.
 */
#include "Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include "kivo/platform/Platform.h"

namespace {

const QString LanguageKey = QStringLiteral("Software\\KIVO\\Kivo Image Editor");
const QString LanguageValue = QStringLiteral("Language");

QString Installed = QStringLiteral("ko");
// Owned by the application; replaced on every change.
QPointer<QTranslator> OwnTranslator;
// These are guarded pointers that read as null once their translator is deleted, so Remove on one
// already removed does nothing.
QPointer<QTranslator> QtTranslator;

void Remove(QPointer<QTranslator>& translator) {
    if (!translator) return;
    QCoreApplication::removeTranslator(translator);
    delete translator.data();
}

}  // namespace

QStringList AvailableLanguages() { return {QStringLiteral("ko"), QStringLiteral("en")}; }

QString LanguageOfLocale(const QString& locale) {
    const QString name = locale.trimmed();
    if (name.isEmpty() || name == "C" || name.startsWith("C.") || name == "POSIX") return {};
    // The third character decides Korean: "ko", "KO" and "ko_KR" give ko, while "kok_IN" gives en
    // because a letter follows the "ko".
    return name.startsWith("ko", Qt::CaseInsensitive) &&
                   (name.size() == 2 || !name[2].isLetter())
               ? QStringLiteral("ko")
               : QStringLiteral("en");
}

QString StartLanguage() {
    const QString remembered = RememberedLanguage();
    // An empty or unknown remembered value falls through to the environment.
    if (AvailableLanguages().contains(remembered)) return remembered;
    // The order gettext reads them in: LANGUAGE first, then the message locale.
    QStringList names = qEnvironmentVariable("LANGUAGE").split(':', Qt::SkipEmptyParts);
    names << qEnvironmentVariable("LC_ALL") << qEnvironmentVariable("LC_MESSAGES")
          << qEnvironmentVariable("LANG") << QLocale::system().name();
    // The first name that says anything wins, whether Korean or not: LANGUAGE="fr:ko" gives en
    // from "fr" before "ko" is reached.
    for (const QString& name : names)
        if (QString language = LanguageOfLocale(name); !language.isEmpty()) return language;
    return QStringLiteral("en");
}

QString RememberedLanguage() {
    // Any exception from the registry reads as no remembered choice.
    try {
        auto* registry = kivo::platform::Current().Registry;
        if (!registry) return {};
        return registry->ReadString(kivo::platform::HKEY_CURRENT_USER, LanguageKey, LanguageValue)
            .value_or(QString());
    } catch (...) {
        return {};
    }
}

void RememberLanguage(const QString& language) {
    try {
        if (auto* registry = kivo::platform::Current().Registry)
            registry->WriteString(kivo::platform::HKEY_CURRENT_USER, LanguageKey, LanguageValue,
                                  language);
    } catch (...) {
    }
}

QString TranslationsFolder() {
    QStringList candidates{QCoreApplication::applicationDirPath() + "/../share/kivo/translations"};
#ifdef KIVO_BUILD_TRANSLATIONS_DIR
    candidates << QStringLiteral(KIVO_BUILD_TRANSLATIONS_DIR);
#endif
    for (const QString& c : candidates)
        if (QFileInfo::exists(c + "/kivo_en.qm")) return QDir(c).canonicalPath();
    return {};
}

bool InstallLanguage(const QString& language) {
    auto* app = QCoreApplication::instance();
    // An unknown code returns false before the current translators are removed, so the language
    // stays as it was.
    if (!app || !AvailableLanguages().contains(language)) return false;
    Remove(OwnTranslator);
    Remove(QtTranslator);
    // This is recorded even when a file below fails to load, so CurrentLanguage reports the
    // language asked for, not the one that loaded.
    Installed = language;
    bool ok = true;
    // Korean is the text of the code itself: no translator of ours.
    if (language != "ko") {
        // The translator is parented to the application, so one that is never removed is deleted
        // along with it.
        auto* own = new QTranslator(app);
        if (own->load("kivo_" + language, TranslationsFolder())) {
            OwnTranslator = own;
            QCoreApplication::installTranslator(own);
        } else {
            delete own;
            ok = false;
        }
    }
    // Qt's own texts are English: a translator only for other languages (Debian
    // qt6-translations-l10n).
    if (language != "en") {
        auto* qt = new QTranslator(app);
        if (qt->load(QLocale(language), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QtTranslator = qt;
            QCoreApplication::installTranslator(qt);
        } else {
            delete qt;
            ok = false;
        }
    }
    return ok;
}

QString CurrentLanguage() { return Installed; }
