// The language the desktop program speaks: taken from the environment as gettext takes it, with
// the program's catalog and Qt's own (standard buttons, file dialogs) loaded for it.
#pragma once

#include <QLocale>
#include <QString>

namespace velmora::ui {

// Context of the string table in the catalogs; each message's disambiguation is its id.
inline constexpr char kStringContext[] = "StringTable";

// "de", "fr" or "en" from LANGUAGE, LC_ALL, LC_MESSAGES and LANG: a C or POSIX locale (or none)
// is English and ignores LANGUAGE; else the first language of LANGUAGE the program has, else
// the locale's own when the program has it, else English.
QString LanguageFromEnvironment();

// Makes `language` the program's language: installs its catalog and Qt's for it in the
// application (none for English) and lets the help follow. Returns false when a catalog the
// language needs could not be loaded (the texts that have one are still translated).
bool InstallTranslations(const QString& language);

// The language InstallTranslations last made current; "en" before.
QString CurrentLanguage();

// The locale of the program's language, for the names of days and months (C for English), and
// the form of a whole date in it ("Friday, January 1, 2027"; with the time when `withTime`).
QLocale UiLocale();
QString LongDateFormat(bool withTime);

// The languages with a catalog of their own, English excluded.
QStringList TranslatedLanguages();

}  // namespace velmora::ui
