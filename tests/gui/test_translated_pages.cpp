// Every page and dialog in German and in French, under LANG as a user sets it: no visible text
// is left in English, no text is cut off by its control, no two controls of a window share a
// mnemonic, and the found-data page shows all its columns on an 800 px wide screen. Each page is
// saved as a screenshot named after its language (scripts/screenshots).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <forward_list>
#include <vector>

#include "gui_test_support.h"
#include "item_view_support.h"
#include "output/save_settings.h"
#include "processing_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/drive_select_dialog.h"
#include "ui/excluded_types_dialog.h"
#include "ui/filter_dialog.h"
#include "ui/find_dialog.h"
#include "ui/flat_view_model.h"
#include "ui/found_models.h"
#include "ui/help_window.h"
#include "ui/input_name_dialog.h"
#include "ui/physical_drives_dialog.h"
#include "ui/processing_dialog.h"
#include "ui/recovery_wizard.h"
#include "ui/saving_options_sheet.h"
#include "ui/translations.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/tree_selection.h"
#include "wizard_support.h"
#include "worker/worker_page.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

// One row of the program's string table, with its English text as UTF-8. An id of 0 could not be
// told from "no match" in EnglishCatalog::Match.
struct TableEntry {
  int id;
  const char* text;
};

const std::vector<TableEntry>& Table() {
  // VU_STRING is defined just for this include, so each entry of the .inc file expands to one {id,
  // text} row. The table is compiled in and built once, on the first call, so its texts stay
  // English whatever language is installed.
  static const std::vector<TableEntry> table = {
#define VU_STRING(id, text) {id, text},
#include "../../res/string_table.inc"
#undef VU_STRING
  };
  return table;
}

// Brings a text to the form in which it is compared: mnemonic marks go and runs of white space
// become one space. An ampersand goes unless another follows it, so "&Open" gives "Open" and "A &&
// B" gives "A & B", as a control would draw it.
QString Plain(QString text) {
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return text.simplified();
}

// Texts that are the same in English and in the language: names, units and words both share.
// Anything else that still reads as its English text is a missing translation.
QStringList SameInBoth(const QString& language) {
  // Entries are compared with the output of Plain, so they must be written without mnemonic marks
  // or doubled spaces.
  QStringList same = {QStringLiteral("Velmora Undelete"), QStringLiteral("OK"),
                      QStringLiteral("Information")};
  if (language == QLatin1String("de")) {
    same << QStringLiteral("Status") << QStringLiteral("Name") << QStringLiteral("KB")
         << QStringLiteral("Audio") << QStringLiteral("Video");
  } else {
    same << QStringLiteral("Pause") << QStringLiteral("Date") << QStringLiteral("Intact")
         << QStringLiteral("Options>>") << QStringLiteral("<<Options")
         << QStringLiteral("Type")  // a column of Qt's file dialog
         << QStringLiteral("Documents") << QStringLiteral("Archives") << QStringLiteral("Audio");
  }
  return same;
}

// The English texts a page may show: every string of the table (placeholders match anything)
// and Qt's own words on buttons and in file dialogs.
class EnglishCatalog {
 public:
  EnglishCatalog() {
    // Matches %1 to %9, with or without a format between exclamation marks, as in "%1!d!".
    static const QRegularExpression placeholder(QStringLiteral("%[1-9](![a-zA-Z0-9]+!)?"));
    for (const TableEntry& entry : Table()) {
      const QString text = Plain(QString::fromUtf8(entry.text));
      // Texts of placeholders and punctuation alone ("%1 (%2)") say nothing in any language.
      if (!QString(text).remove(placeholder).contains(QRegularExpression(QStringLiteral("\\p{L}"))))
        continue;
      // Builds the pattern from the escaped text between placeholders. For "Found %1 files" the
      // match spans 6 to 8: "Found " is escaped, ".*" added, last becomes 8, and " files" follows
      // after the loop. Escaping keeps dots, brackets and question marks literal.
      QString pattern;
      qsizetype last = 0;
      for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        pattern += QRegularExpression::escape(text.mid(last, match.capturedStart() - last));
        pattern += QStringLiteral(".*");
        last = match.capturedEnd();
      }
      pattern += QRegularExpression::escape(text.mid(last));
      // The pattern is anchored at both ends, so the entry "Open" does not match a longer text
      // that merely contains it.
      patterns_.push_back(
          {entry.id, QRegularExpression(QRegularExpression::anchoredPattern(pattern.trimmed()),
                                        QRegularExpression::DotMatchesEverythingOption)});
    }
    // Qt draws these words itself and they have no id in the string table, so they are listed by
    // hand, already in the form Plain gives.
    for (const char* word : {"Cancel",
                             "Yes",
                             "No",
                             "Open",
                             "Save",
                             "Close",
                             "Apply",
                             "Look in:",
                             "File name:",
                             "Files of type:",
                             "Show Details...",
                             "Hide Details...",
                             "Back",
                             "Forward",
                             "Parent Directory",
                             "Create New Folder",
                             "List View",
                             "Detail View",
                             "Name",
                             "Size",
                             "Type",
                             "Date Modified"}) {
      qtWords_ << QString::fromLatin1(word);
    }
  }

  // The string id (or -1 for Qt's words) whose English text `text` is; 0 for none.
  int Match(const QString& text) const {
    // The text gets the same treatment as the catalog did, otherwise a moved mnemonic or a line
    // break would hide an English text. Qt's words are tried first, so a word that is also in the
    // table is reported as Qt's.
    const QString plain = Plain(text);
    if (qtWords_.contains(plain)) return -1;
    for (const auto& [id, pattern] : patterns_) {
      if (pattern.match(plain).hasMatch()) return id;
    }
    return 0;
  }

 private:
  // Kept in table order; Match returns the first entry that fits, so of two equal texts the
  // earlier id is reported.
  std::vector<std::pair<int, QRegularExpression>> patterns_;
  QStringList qtWords_;
};

// Looks at every visible text of a window.
class Walker {
 public:
  // Keeps a reference to the catalog, which must outlive the walker. The language is also the
  // prefix of the screenshot names, as in "de_find".
  Walker(const EnglishCatalog& english, QString language)
      : english_(english), language_(std::move(language)), same_(SameInBoth(language_)) {}

  // Examines the window as it stands now, so the caller must have shown it and brought it to the
  // wanted state. Problems are collected instead of ending the test, and one run therefore lists
  // them for all windows checked.
  void Check(QWidget* window, const QString& name) {
    // Lets pending layout and paint events run first, because the screenshot and the size checks
    // below depend on final geometry.
    QApplication::processEvents();
    test::SaveScreenshot(window, language_ + QLatin1Char('_') + name);
    Text(name, QStringLiteral("title"), window->windowTitle());
    Mnemonics(window, name);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      // Skips what is hidden inside the window, such as the pages of tabs not selected. To cover
      // those, a test has to switch to them and call Check again.
      if (!widget->isVisibleTo(window)) continue;
      const QString where =
          name + QLatin1Char('/') +
          (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName());
      Text(where, QStringLiteral("tool tip"), widget->toolTip());
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        QString text = label->text();
        // Markup would keep the anchored patterns from matching: "<b>Open</b>" has to become
        // "Open" before it is looked up.
        if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
        Text(where, QStringLiteral("label"), text);
        // A label that shows a pixmap draws no text, so measuring its text would mean nothing.
        if (!text.isEmpty() && label->pixmap().isNull()) Fits(where, label);
      } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        Text(where, QStringLiteral("button"), button->text());
        if (!button->text().isEmpty()) Fits(where, button);
      } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        Text(where, QStringLiteral("group"), group->title());
      } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
          Text(where, QStringLiteral("tab"), tabs->tabText(i));
        // Tabs wider than their bar scroll, and the first or last is cut.
        if (tabs->sizeHint().width() > tabs->width()) Clipped(where, tabs->tabText(0));
      } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        Text(where, QStringLiteral("placeholder"), edit->placeholderText());
      } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
          Text(where, QStringLiteral("item"), combo->itemText(i));
      } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        Items(where, view);
      }
    }
  }

  QStringList Failures() const { return failures_; }
  int TextsSeen() const { return seen_; }

 private:
  // Counts each text that is not empty, then lets the shared words pass before asking the catalog.
  // The order matters: "Status" in German may well match an English entry, and same_ has to excuse
  // it first.
  void Text(const QString& where, const QString& kind, const QString& text) {
    if (Plain(text).isEmpty()) return;
    ++seen_;
    if (same_.contains(Plain(text))) return;
    const int id = english_.Match(text);
    if (id == 0) return;
    // The four values go into one arg call, which replaces them in a single pass, so a "%1" inside
    // the reported text is left as it is.
    failures_ << QStringLiteral("%1 %2 is English (%3): \"%4\"")
                     .arg(where, kind, id < 0 ? QStringLiteral("Qt") : QString::number(id), text);
  }

  // Each Alt+letter of a window reaches one control.
  void Mnemonics(QWidget* window, const QString& name) {
    static const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
    // Maps the lower-case key to the text that last claimed it, so "&Open" and "&options" collide
    // on "o".
    QHash<QChar, QString> taken;
    const auto take = [&](const QString& text) {
      const auto match = mnemonic.match(text);
      if (!match.hasMatch()) return;
      const QChar key = match.captured(1).at(0).toLower();
      if (taken.contains(key)) {
        failures_ << QStringLiteral("%1: \"%2\" and \"%3\" share Alt+%4")
                         .arg(name, taken[key], text, key);
      }
      // Runs after a collision too and replaces the earlier text, so a third control with the same
      // key is reported against the second.
      taken.insert(key, text);
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (!widget->isVisibleTo(window)) continue;
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) take(button->text());
      // A label's mnemonic moves the focus to its buddy; without a buddy it reaches no control and
      // cannot collide.
      if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) take(label->text());
    }
  }

  void Items(const QString& where, QAbstractItemView* view) {
    QAbstractItemModel* model = view->model();
    if (model == nullptr) return;
    for (int c = 0; c < model->columnCount(); ++c)
      Text(where, QStringLiteral("header"), model->headerData(c, Qt::Horizontal).toString());
    // The found page's views know the recovered item of each row.
    const bool foundItems = qobject_cast<FolderListModel*>(model) ||
                            qobject_cast<FolderTreeModel*>(model) ||
                            qobject_cast<FlatViewModel*>(model);
    // The first two levels hold every fixed text a tree shows (My Computer, Root).
    const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent,
                                                                  int depth) {
      // Looks at no more than 50 rows under one parent, which keeps the walk short on large lists.
      for (int r = 0; r < model->rowCount(parent) && r < 50; ++r) {
        for (int c = 0; c < model->columnCount(parent); ++c) {
          const QModelIndex index = model->index(r, c, parent);
          // A name read from the volume is the user's data, whatever words it happens to be.
          if (foundItems && c == 0 && IsItemName(index)) continue;
          Text(where, QStringLiteral("item"), index.data().toString());
          Text(where, QStringLiteral("item tip"), index.data(Qt::ToolTipRole).toString());
        }
        // The top-level rows are depth 0; the walk goes on into depths 1 and 2 and stops there.
        // Children are looked up under column 0, where Qt's tree models usually keep them.
        if (depth < 2) walk(model->index(r, 0, parent), depth + 1);
      }
    };
    walk({}, 0);
  }

  // The model hands the item over as an integer pointer value; a missing value converts to 0 and
  // the answer is false. The shown text must also equal the item's name, so a row with an item but
  // a fixed caption is still checked for English.
  static bool IsItemName(const QModelIndex& index) {
    const auto* item =
        reinterpret_cast<const RecoveredItem*>(index.data(kItemRole).value<quintptr>());
    return item &&
           index.data().toString() ==
               QString::fromUtf16(item->Name.data(), static_cast<qsizetype>(item->Name.size()));
  }

  void Clipped(const QString& where, const QString& text) {
    failures_ << QStringLiteral("%1 cuts off \"%2\"").arg(where, text);
  }

  // Compares the room the text needs with the label's contents area. Wrapped text is judged by the
  // height it takes at the present width, since it grows downwards.
  void Fits(const QString& where, QLabel* label) {
    const QString text = label->text();
    const QRect area = label->contentsRect();
    if (label->wordWrap()) {
      if (label->heightForWidth(label->width()) > label->height()) Clipped(where, text);
      return;
    }
    const QFontMetrics metrics = label->fontMetrics();
    // With TextShowMnemonic the ampersand of a mnemonic takes up no width, just as when the label
    // is drawn.
    const QSize needed =
        metrics.size(label->textFormat() == Qt::RichText ? 0 : Qt::TextShowMnemonic, text);
    // One pixel is allowed for rounding: in an area 100 wide, 101 passes and 102 is reported.
    if (needed.width() > area.width() + 1 || needed.height() > area.height() + 1)
      Clipped(where, text);
  }

  // Adds up the least width the button needs: text, icon with a gap of 4, and the indicator of a
  // check box or radio button. A text 60 wide with a 16 pixel icon needs 80, so a button 79 wide
  // is reported. Frame and padding of the style are not included.
  void Fits(const QString& where, QAbstractButton* button) {
    const QFontMetrics metrics = button->fontMetrics();
    int needed = metrics.horizontalAdvance(Plain(button->text()));
    if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
    QStyle* style = button->style();
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
      needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    }
    if (needed > button->width() || metrics.height() > button->height()) {
      Clipped(where, button->text());
    }
  }

  const EnglishCatalog& english_;
  // Must stay declared before same_, because members are initialised in this order and same_ is
  // computed from language_.
  QString language_;
  QStringList same_;
  QStringList failures_;
  int seen_ = 0;
};

// Shows `dialog`, lets it draw and checks it.
void CheckShown(Walker& walker, QWidget* dialog, const QString& name) {
  // If the window is never exposed, QVERIFY records the failure and leaves just this helper: the
  // check is skipped and the calling test goes on.
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  walker.Check(dialog, name);
}

// Makes LANG=`lang` the program's language, as main does; false when it names none of ours.
bool InstallFromLang(const QString& lang) {
  // By POSIX and gettext convention these variables outrank LANG, so a value from the tester's own
  // session could override the language under test.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) qunsetenv(name);
  qputenv("LANG", lang.toUtf8());
  const QString language = LanguageFromEnvironment();
  return language != QLatin1String("en") && InstallTranslations(language);
}

// Data rows shared by both tests; each test function runs once for German and once for French, on
// a fresh set of local objects.
void Languages() {
  QTest::addColumn<QString>("lang");
  QTest::newRow("de") << QStringLiteral("de_DE.UTF-8");
  QTest::newRow("fr") << QStringLiteral("fr_FR.UTF-8");
}

class TranslatedPages : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this after each data row, also after a failed one, so the next row starts in
  // English and without LANG.
  void cleanup() {
    InstallTranslations(QStringLiteral("en"));
    qunsetenv("LANG");
  }

  void NoEnglishAndNothingCutOff_data() { Languages(); }
  void NoEnglishAndNothingCutOff() {
    QFETCH(QString, lang);
    const EnglishCatalog english;  // before the language is installed
    QVERIFY(InstallFromLang(lang));
    Walker walker(english, CurrentLanguage());

    // The drive page over the sample image, then the lost-partition disk dialog.
    Recovery recovery;
    DriveListState state;
    // The directory is deleted with this object, so it is declared at function level: state.Roots
    // is used again for the physical drives dialog.
    QTemporaryDir machine;
    state.Roots = test::EmptyMachine(machine.path());
    const QString sample = test::FixturePath(QStringLiteral("sample.img"));
    {
      CDriveSelectDialog page(recovery, state, {sample});
      page.show();
      QVERIFY(QTest::qWaitForWindowExposed(&page));
      // The entries may arrive after the page is shown, so this keeps the event loop running until
      // there are some or the time-out fails the test.
      QTRY_VERIFY(!page.Entries().empty());
      walker.Check(&page, QStringLiteral("drive_select"));
      // The file dialog of "Open disk image...", Qt's own.
      test::AnswerNextModal(
          [&](QWidget* modal) {
            walker.Check(modal, QStringLiteral("open_image"));
            // The click below does not return while the modal dialog is open, so the answer is set
            // up beforehand and has to close it.
            static_cast<QDialog*>(modal)->reject();
          },
          &page);
      QPushButton* open = nullptr;
      // The button is found by its caption in the installed language, as UiString returns the
      // translated text.
      for (auto* button : page.findChildren<QPushButton*>())
        if (button->text() == UiString(1006)) open = button;
      QVERIFY(open != nullptr);
      QTest::mouseClick(open, Qt::LeftButton);
    }
    {
      // A machine without disks: the dialog says so first.
      test::AnswerNextModal([&](QWidget* modal) {
        walker.Check(modal, QStringLiteral("physical_drives_message"));
        static_cast<QDialog*>(modal)->accept();
      });
      CPhysicalDrivesDialog disks(recovery, state.Roots);
      CheckShown(walker, &disks, QStringLiteral("physical_drives"));
    }

    // The found-data page of a scanned image with everything ticked, and its dialogs.
    QVERIFY(OpenLogicalDrive(recovery, sample.toStdString()).Ok());
    {
      // The scan is run directly, without a processing window, and fills recovery.Tree before the
      // found-data page is built on it.
      SilentPage silent;
      silent.WorkerActive = 1;
      ScanJob(recovery, 1, silent);
    }
    // The next two calls work on the root item, so a scan that found nothing has to stop the test
    // here.
    QVERIFY(recovery.Tree.RootItem != nullptr);
    SetCheckMark(recovery.Tree.RootItem, 1);
    RecountSelection(recovery.Tree);
    {
      CVelmoraDataFoundDialog page(recovery);
      CheckShown(walker, &page, QStringLiteral("found_data"));
      // On this 800 px wide screen too every column and header shows without scrolling sideways.
      QVERIFY(page.width() <= page.screen()->availableGeometry().width());
      const QStringList columns = test::ColumnProblems(page.List());
      QVERIFY2(columns.isEmpty(), qPrintable(columns.join(QLatin1Char('\n'))));
    }
    {
      CFindDialog find(recovery.Tree.Find);
      CheckShown(walker, &find, QStringLiteral("find"));
      // Found by object name, because the caption is translated and changes when the dialog is
      // expanded.
      auto* options = find.findChild<QPushButton*>(QStringLiteral("options"));
      QVERIFY(options != nullptr);
      QTest::mouseClick(options, Qt::LeftButton);
      // A second look at the same dialog covers the controls that were hidden, and therefore
      // skipped, before the click.
      walker.Check(&find, QStringLiteral("find_expanded"));
    }
    {
      ItemFilter filter;
      CFilterDialog dialog(filter);
      CheckShown(walker, &dialog, QStringLiteral("filter"));
    }
    {
      CSavingOptionsSheet sheet(recovery.VolumeContext);
      CheckShown(walker, &sheet, QStringLiteral("saving_local"));
      // The first check passed over this tab's controls because they were hidden.
      sheet.Tabs()->setCurrentIndex(1);
      // The tab lists the recorders when first shown; its layout then asks for room.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      walker.Check(&sheet, QStringLiteral("saving_burn"));
    }
    {
      const std::forward_list<ExcludedType> types;
      CExcludedTypesDialog excluded(types);
      CheckShown(walker, &excluded, QStringLiteral("excluded_types"));
    }
    {
      // The long name is user data; for a line edit Check looks at the placeholder and not at the
      // content, so the name is not taken for untranslated text.
      CInputName rename(nullptr, QStringLiteral("a_very_long_name.txt"));
      CheckShown(walker, &rename, QStringLiteral("new_name"));
    }
    {
      // A question with Qt's Yes and No.
      QMessageBox box(QMessageBox::Question, UiString(161), UiString(237),
                      QMessageBox::Yes | QMessageBox::No);
      // If Qt's own translation were not loaded, the buttons would read "Yes" and "No", Match
      // would return -1 and the failure would name Qt as the source.
      CheckShown(walker, &box, QStringLiteral("question"));
    }
    CHelpWindow* help = CHelpWindow::ShowTopic(nullptr, QString());
    QVERIFY(help != nullptr);
    walker.Check(help, QStringLiteral("help"));
    help->close();

    // An empty failure list proves nothing if hardly any text was looked at, so a minimum count is
    // required as well.
    QVERIFY(walker.TextsSeen() > 100);
    QVERIFY2(walker.Failures().isEmpty(),
             qPrintable(QLatin1Char('\n') + walker.Failures().join(QLatin1Char('\n'))));
  }

  // The processing page while a scan is held, and the message it ends with.
  void ProcessingPage_data() { Languages(); }
  // Holds the scan at the gated device so the page can be examined at work, then releases it and
  // examines the closing message. The steps run from a timer, since RunWizard blocks in its own
  // event loop.
  void ProcessingPage() {
    QFETCH(QString, lang);
    const EnglishCatalog english;
    QVERIFY(InstallFromLang(lang));
    Walker walker(english, CurrentLanguage());
    Recovery recovery;
    ScanSource source;
    QVERIFY(test::OpenGatedDrive(
        recovery, test::FixturePath(QStringLiteral("sample.img")).toStdString(), &source));
    // Must come before the processing page starts the scan, or the scan could finish before the
    // timer fires and there would be no running page to check.
    test::GateDevice::Shut();
    CRecoveryWizard wizard(recovery);
    CVelmoraQelProcessingDialog* page = wizard.ShowProcessingPage(MODE_SCAN, source);
    QVERIFY(page != nullptr);
    bool completed = false;
    // Fires inside the event loop of RunWizard. With page as context object the lambda is dropped
    // if the page is destroyed first.
    QTimer::singleShot(100, page, [&] {
      walker.Check(page, QStringLiteral("processing_scan"));
      test::AnswerNextModal(
          [&](QWidget* modal) {
            walker.Check(modal, QStringLiteral("processing_scan_completed"));
            // Proves that the message really appeared; if the wizard ended without it, the lambda
            // would not run and the test would fail at the end.
            completed = true;
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
          },
          page);
      // Comes after the answer has been set up, because from here on the scan can finish and bring
      // up its message at any moment.
      test::GateDevice::Open();
    });
    // Has to be arranged before RunWizard, which does not return until the wizard is finished.
    test::LeaveNextFoundPage();
    QVERIFY(test::RunWizard(wizard));
    QVERIFY(completed);
    QVERIFY2(walker.Failures().isEmpty(),
             qPrintable(QLatin1Char('\n') + walker.Failures().join(QLatin1Char('\n'))));
  }
};

}  // namespace

// Provides main with the QApplication that widgets need and runs the test slots. The .moc file has
// to be included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TranslatedPages)
#include "test_translated_pages.moc"
