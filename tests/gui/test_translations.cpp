// The catalogs: every string of the table translated into German and French with its
// placeholders and mnemonic, the language taken from the environment as gettext takes it, Qt's
// own texts and the help pages following it.
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ui/help_window.h"
#include "ui/translations.h"
#include "ui/ui_resources.h"
#include "volume/volume_context.h"

using namespace velmora::ui;

namespace {

// One row of the string table. The id is what the code asks for; the text is the English source,
// read as UTF-8, and its bytes also serve as the lookup key into a catalog.
struct TableEntry {
  int id;
  const char* text;
};

// Builds the list by defining VU_STRING so that each entry of the included table turns into one
// initializer. A string added to that table is therefore checked without a change here. The vector
// is filled on the first call and kept for the later ones.
const std::vector<TableEntry>& Table() {
  static const std::vector<TableEntry> table = {
#define VU_STRING(id, text) {id, text},
#include "../../res/string_table.inc"
#undef VU_STRING
  };
  return table;
}

// Sorted, because a translation may put its arguments in another order: "%2 of %1" and "%1: %2"
// both give [%1, %2]. Repeats are kept, so "%1 %1" does not equal "%1".
QStringList Placeholders(const QString& text) {
  static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
  QStringList found;
  for (auto it = placeholder.globalMatch(text); it.hasNext();) found << it.next().captured();
  found.sort();
  return found;
}

// Only the number of mnemonics is compared, not the letter: "&Exit" and "&Beenden" both give 1.
int Mnemonics(const QString& text) {
  static const QRegularExpression mnemonic(QStringLiteral("&(?!&)"));
  return static_cast<int>(text.count(mnemonic));
}

// The installed language and the environment belong to the whole process, so the tests share them
// and depend on cleanup() to reset both. A function ending in _data supplies the rows for the test
// of the same name.
class TranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this after each test function and each data row, also when one failed. Without
  // it a test that starts by expecting English texts would see the language of the one before.
  void cleanup() {
    InstallTranslations(QStringLiteral("en"));
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) qunsetenv(name);
  }

  // A string added to the table without a German and a French translation, or whose English
  // text changed since it was translated, is named here: run scripts/update-catalogs and
  // translate what it marks unfinished in res/velmora_de.ts and res/velmora_fr.ts.
  void EveryStringIsTranslated_data() {
    QTest::addColumn<QString>("language");
    // One row per language, so a language added to TranslatedLanguages() is tested too and fails
    // until it has a catalog.
    for (const QString& language : TranslatedLanguages())
      QTest::newRow(qPrintable(language)) << language;
  }
  void EveryStringIsTranslated() {
    QFETCH(QString, language);
    QTranslator catalog;
    // The catalog is loaded on its own instead of being installed, so an absent entry shows up as
    // an empty result from translate().
    QVERIFY(catalog.load(QStringLiteral(":/i18n/velmora_%1.qm").arg(language)));
    QStringList missing;
    QStringList broken;
    for (const TableEntry& entry : Table()) {
      // The id is passed as the disambiguation, which lets two ids with the same English text have
      // different translations. The array must outlive the translate() call, which takes a bare
      // pointer into it.
      const QByteArray key = QByteArray::number(entry.id);
      const QString english = QString::fromUtf8(entry.text);
      const QString translated = catalog.translate(kStringContext, entry.text, key.constData());
      // An id without a translation is listed once, as missing. Going on would also report it as
      // broken whenever the English text has a placeholder or mnemonic.
      if (translated.isEmpty()) {
        missing << QString::number(entry.id);
        continue;
      }
      if (Placeholders(translated) != Placeholders(english) ||
          Mnemonics(translated) != Mnemonics(english)) {
        // The translation goes in last, since it may contain %1 itself and a further arg() would
        // replace that.
        broken << QStringLiteral("%1: \"%2\"").arg(entry.id).arg(translated);
      }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no %1 translation for ids %2")
                                               .arg(language, missing.join(QLatin1Char(' ')))));
    QVERIFY2(
        broken.isEmpty(),
        qPrintable(QStringLiteral("placeholders or mnemonic differ from the English text in ") +
                   broken.join(QStringLiteral(", "))));
  }

  // Switches from English to German, French and back in one process, so each step also shows that
  // the previous language no longer answers.
  void UiStringFollowsTheInstalledLanguage() {
    QCOMPARE(UiString(177), QStringLiteral("&Exit"));
    QVERIFY(InstallTranslations(QStringLiteral("de")));
    QCOMPARE(CurrentLanguage(), QStringLiteral("de"));
    QCOMPARE(UiString(177), QStringLiteral("&Beenden"));
    // Equal English texts keep their own translations.
    QCOMPARE(UiString(174), QStringLiteral("Letzter Zugriff"));
    QCOMPARE(UiFormat(1316, 3),
             QStringLiteral("Das Speichern wurde vor dem Abschluss beendet: 3 Datei(en) wurden "
                            "gespeichert."));
    QVERIFY(InstallTranslations(QStringLiteral("fr")));
    QCOMPARE(UiString(177), QStringLiteral("&Quitter"));
    QCOMPARE(UiFormat(230, 12), QStringLiteral("Fichiers au total     : [12]"));
    QVERIFY(InstallTranslations(QStringLiteral("en")));
    QCOMPARE(UiString(177), QStringLiteral("&Exit"));
    // An id outside the table gives an empty string, not an error.
    QCOMPARE(UiString(999999), QString());
  }

  // A message the engine raises reaches the page as ids and arguments, so it translates.
  void EngineMessagesAreTranslated() {
    QVERIFY(InstallTranslations(QStringLiteral("de")));
    const QString open = UiText(velmora::OpenFailureText(ENOENT));
    // The second line is the system's own error text. Both sides take it from strerror(), so the
    // test does not depend on the locale of the machine.
    QCOMPARE(open, QStringLiteral("Das Laufwerk konnte nicht geöffnet werden.\n") +
                       QString::fromLocal8Bit(std::strerror(ENOENT)));
    QVERIFY(InstallTranslations(QStringLiteral("fr")));
    // Plain text appended to a table message stays as it is behind the translated part. The space
    // before the colon is a no-break one, and an ordinary space in the catalog would fail here.
    QCOMPARE(UiText(velmora::TableText(1316, {"4"}) + " /tmp"),
             QStringLiteral("L'enregistrement a été arrêté avant la fin\u00a0: 4 fichier(s) ont "
                            "été enregistrés. /tmp"));
  }

  void LanguageFromTheEnvironment_data() {
    // An empty column means that the variable is not set.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "en";
    QTest::newRow("LANG") << ""
                          << ""
                          << ""
                          << "de_DE.UTF-8"
                          << "de";
    QTest::newRow("LANG French") << ""
                                 << ""
                                 << ""
                                 << "fr_FR.UTF-8"
                                 << "fr";
    QTest::newRow("LANG with modifier") << ""
                                        << ""
                                        << ""
                                        << "de_AT@euro"
                                        << "de";
    QTest::newRow("LC_MESSAGES over LANG") << ""
                                           << ""
                                           << "fr_CA.UTF-8"
                                           << "de_DE.UTF-8"
                                           << "fr";
    QTest::newRow("LC_ALL over both") << ""
                                      << "de_CH.UTF-8"
                                      << "fr_FR.UTF-8"
                                      << "en_US.UTF-8"
                                      << "de";
    QTest::newRow("LANGUAGE first") << "fr:de"
                                    << ""
                                    << ""
                                    << "de_DE.UTF-8"
                                    << "fr";
    // LANGUAGE is a list separated by colons: pt_BR has no catalog, so the search moves on to de.
    QTest::newRow("LANGUAGE skips unknown") << "pt_BR:de"
                                            << ""
                                            << ""
                                            << "en_GB.UTF-8"
                                            << "de";
    // English has no catalog but still ends the search, otherwise LANG would give de.
    QTest::newRow("LANGUAGE English") << "en"
                                      << ""
                                      << ""
                                      << "de_DE.UTF-8"
                                      << "en";
    // A locale of C switches LANGUAGE off, so the de in it does not count.
    QTest::newRow("LANGUAGE ignored under C") << "de"
                                              << "C"
                                              << ""
                                              << ""
                                              << "en";
    QTest::newRow("C.UTF-8") << "fr"
                             << ""
                             << ""
                             << "C.UTF-8"
                             << "en";
    // LC_MESSAGES decides before LANG is looked at, so POSIX gives English despite de_DE.
    QTest::newRow("POSIX") << ""
                           << ""
                           << "POSIX"
                           << "de_DE.UTF-8"
                           << "en";
    QTest::newRow("unknown language") << ""
                                      << ""
                                      << ""
                                      << "ja_JP.UTF-8"
                                      << "en";
  }
  void LanguageFromTheEnvironment() {
    QFETCH(QString, language);
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(QString, expected);
    // Unsets instead of storing an empty value. All four variables go through here for each row,
    // so nothing from the caller's environment leaks into the result.
    const auto set = [](const char* name, const QString& value) {
      if (value.isEmpty()) {
        qunsetenv(name);
      } else {
        qputenv(name, value.toUtf8());
      }
    };
    set("LANGUAGE", language);
    set("LC_ALL", lcAll);
    set("LC_MESSAGES", lcMessages);
    set("LANG", lang);
    QCOMPARE(LanguageFromEnvironment(), expected);
  }

  // Qt's standard buttons come from Qt's own catalogs of the system.
  void QtTextsAreTranslated_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("de") << "de"
                        << "&Ja"
                        << "Abbrechen";
    QTest::newRow("fr") << "fr"
                        << "&Oui"
                        << "Annuler";
  }
  void QtTextsAreTranslated() {
    QFETCH(QString, language);
    QFETCH(QString, yes);
    QFETCH(QString, cancel);
    // Installed before the boxes are built, so that their buttons are created with the translated
    // texts.
    QVERIFY(InstallTranslations(language));
    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The ampersand is dropped, so Cancel may have a mnemonic or not; Yes is compared with its
    // own.
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
  }

  // Every help page has a German and a French copy with the same links, and the help shows the
  // copy of the program's language.
  void HelpPagesFollowTheLanguage() {
    QStringList pages;
    // The iterator does not descend into subfolders, so this collects just the English pages; the
    // language folders are skipped as they are not files.
    for (QDirIterator it(QStringLiteral(":/help")); it.hasNext();) {
      it.next();
      if (it.fileInfo().isFile()) pages << it.fileName();
    }
    // Guards against an empty list, with which the loops below would pass without checking a page.
    QVERIFY(pages.contains(QStringLiteral("index.htm")));
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    // Returns the targets in page order, unsorted, so a translated page must keep both the links
    // and their sequence. A file that cannot be opened gives a marker entry, which differs from
    // the empty list of a page without links.
    const auto links = [](const QString& path) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) return QStringList{QStringLiteral("unreadable")};
      const QString html = QString::fromUtf8(file.readAll());
      QStringList found;
      for (auto it = link.globalMatch(html); it.hasNext();) found << it.next().captured(1);
      return found;
    };
    for (const QString& language : TranslatedLanguages()) {
      QVERIFY(InstallTranslations(language));
      for (const QString& page : pages) {
        // For German and index.htm this is ":/help/de/index.htm".
        const QString translated = QStringLiteral(":/help/%1/%2").arg(language, page);
        QVERIFY2(QFile::exists(translated), qPrintable(translated));
        QCOMPARE(links(translated), links(QStringLiteral(":/help/") + page));
        QCOMPARE(CHelpWindow::TopicPath(page), translated);
      }
      // An empty topic leads to the index page of the current language.
      QCOMPARE(CHelpWindow::TopicPath(QString()),
               QStringLiteral(":/help/%1/index.htm").arg(language));
    }
    // English pages lie directly in the help folder, without a language part in the path.
    QVERIFY(InstallTranslations(QStringLiteral("en")));
    QCOMPARE(CHelpWindow::TopicPath(QStringLiteral("undeletefind.htm")),
             QStringLiteral(":/help/undeletefind.htm"));
  }
};

}  // namespace

// Supplies main() with an application object, which the message and button boxes need.
QTEST_MAIN(TranslationsTest)
#include "test_translations.moc"
