/*
 * Chooses the interface language from environment variables and keeps it, with its loaded
 * translators, in one record for the whole process. InstallTranslations replaces that record,
 * while CurrentLanguage, UiLocale and LongDateFormat only read it, so they answer for English
 * until a language is installed. LanguageFromEnvironment only computes a name; the caller has to
 * pass it to InstallTranslations for it to take effect.
 */
#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <memory>

namespace velmora::ui {

namespace {

// QCoreApplication does not own installed translators, so they are owned here while in use. A null
// pointer means that the catalog is not needed or did not load.
struct Installed {
  QString language = QStringLiteral("en");
  std::unique_ptr<QTranslator> program;
  std::unique_ptr<QTranslator> qt;
};

Installed& Current() {
  static Installed installed;
  return installed;
}

QString Environment(const char* name) { return qEnvironmentVariable(name); }

// "de_DE.UTF-8@euro" -> "de".
QString LanguageOf(const QString& locale) {
  // Stops at the first character that is not a letter; a locale starting with one gives an empty
  // string, which matches no known language.
  qsizetype end = 0;
  while (end < locale.size() && locale[end].isLetter()) ++end;
  return locale.left(end).toLower();
}

}  // namespace

QStringList TranslatedLanguages() { return {QStringLiteral("de"), QStringLiteral("fr")}; }

QString LanguageFromEnvironment() {
  QString locale = Environment("LC_ALL");
  if (locale.isEmpty()) locale = Environment("LC_MESSAGES");
  if (locale.isEmpty()) locale = Environment("LANG");
  if (locale.isEmpty() || locale == QLatin1String("C") || locale.startsWith(QLatin1String("C.")) ||
      locale == QLatin1String("POSIX")) {
    return QStringLiteral("en");
  }
  const QStringList known = TranslatedLanguages() + QStringList{QStringLiteral("en")};
  // English is among the known languages, so "en:de" stops at English, while "es:fr:de" skips "es"
  // and gives "fr".
  for (const QString& entry : Environment("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    const QString language = LanguageOf(entry);
    if (known.contains(language)) return language;
  }
  const QString language = LanguageOf(locale);
  return known.contains(language) ? language : QStringLiteral("en");
}

bool InstallTranslations(const QString& language) {
  Installed& current = Current();
  // The old translators go first, or a switch from German to French could still show German where
  // French has no text.
  for (auto* translator : {current.program.get(), current.qt.get()}) {
    if (translator != nullptr) QCoreApplication::removeTranslator(translator);
  }
  current.program.reset();
  current.qt.reset();
  current.language = QStringLiteral("en");
  // An unknown language also leaves the program in English, but returns false.
  if (!TranslatedLanguages().contains(language)) return language == QLatin1String("en");

  // Set before loading, so dates follow the language even when a catalog fails.
  current.language = language;
  bool ok = true;
  auto program = std::make_unique<QTranslator>();
  if (program->load(QStringLiteral(":/i18n/velmora_%1.qm").arg(language))) {
    QCoreApplication::installTranslator(program.get());
    current.program = std::move(program);
  } else {
    ok = false;
  }
  // Qt's own texts come from the system's Qt catalogs (qt6-translations-l10n).
  auto qt = std::make_unique<QTranslator>();
  if (qt->load(QStringLiteral("qtbase_%1").arg(language),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qt.get());
    current.qt = std::move(qt);
  } else {
    ok = false;
  }
  return ok;
}

QString CurrentLanguage() { return Current().language; }

QLocale UiLocale() {
  const QString& language = Current().language;
  return language == QLatin1String("en") ? QLocale::c() : QLocale(language);
}

QString LongDateFormat(bool withTime) {
  const QString& language = Current().language;
  QString format = language == QLatin1String("de")   ? QStringLiteral("dddd, d. MMMM yyyy")
                   : language == QLatin1String("fr") ? QStringLiteral("dddd d MMMM yyyy")
                                                     : QStringLiteral("dddd, MMMM d, yyyy");
  // The quotes make UTC literal text; no conversion happens here, so the time to be formatted must
  // already be in UTC.
  if (withTime) format += QStringLiteral(" HH:mm:ss 'UTC'");
  return format;
}

}  // namespace velmora::ui
