// Saving as a user does it: ticks on the found-data page, Save, the saving options, the save
// running behind the processing page, its questions, and the new found-data page at the end.
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <fstream>

#include "gui_test_support.h"
#include "item_view_support.h"
#include "output/burning_kit.h"
#include "output/save_settings.h"
#include "output/zip_output.h"
#include "presentation/size_text.h"
#include "processing_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/burn_page.h"
#include "ui/data_found_dialog.h"
#include "ui/excluded_types_dialog.h"
#include "ui/found_models.h"
#include "ui/input_name_dialog.h"
#include "ui/local_drive_page.h"
#include "ui/processing_dialog.h"
#include "ui/recovery_wizard.h"
#include "ui/saving_options_sheet.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/recovered_item.h"
#include "volume/tree_selection.h"
#include "volume/volume_context.h"
#include "wizard_support.h"
#include "worker/worker_page.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

// Records what the pages open with QDesktopServices, instead of starting a file browser.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  // Emptied by init() and again between the two saves of SavesTickedItemsWithTheirFolders, so that
  // each comparison sees the URLs of one save only.
  QList<QUrl> Opened;

 public slots:
  // QDesktopServices calls this by the name given in initTestCase, so it has to stay a slot taking
  // one QUrl.
  void Open(const QUrl& url) { Opened << url; }
};

// Answers the modal dialogs of a nested run one after another: each step waits for a modal
// widget it accepts (one not handled before) and acts on it.
class ModalScript {
 public:
  using Match = std::function<bool(QWidget*)>;
  using Act = std::function<void(QWidget*)>;

  // Queues one step. The match is a qobject_cast, so a subclass of Widget is accepted too, and the
  // typed callback is wrapped to fit the untyped Act. Steps run strictly in the order they were
  // added: a modal that does not fit the front step is left alone and looked at again on the next
  // poll.
  template <class Widget>
  ModalScript& Then(std::function<void(Widget*)> act) {
    steps_.push_back({[](QWidget* w) { return qobject_cast<Widget*>(w) != nullptr; },
                      [act = std::move(act)](QWidget* w) { act(qobject_cast<Widget*>(w)); }});
    return *this;
  }

  // To be called before the event loop that shows the dialogs. The first poll is only posted here,
  // so nothing is answered until that loop runs.
  void Start() {
    timer_.start();
    QTimer::singleShot(0, &context_, [this] { Poll(); });
  }
  // True as soon as the last step is taken off the queue, which is before its action has returned.
  bool Finished() const { return steps_.empty(); }
  std::size_t Left() const { return steps_.size(); }

 private:
  struct Step {
    Match match;
    Act act;
  };
  void Poll() {
    // The 60 seconds count from Start() for the whole script, not for each step. When they are
    // over the polling just ends without reporting anything, so the test has to check Finished()
    // itself.
    if (steps_.empty() || timer_.elapsed() > 60000) return;
    QWidget* modal = QApplication::activeModalWidget();
    // A visible modal is not enough. The one answered last is passed over, because it may still be
    // on screen while it closes and would otherwise use up the next step. A modal claimed by a
    // waiting AnswerNextModal is passed over too, so that a step's own inner question is not taken
    // for the following QMessageBox step.
    if (modal == nullptr || !modal->isVisible() || modal == last_.data() ||
        test::AnsweredByWaitingAnswer(modal) || !steps_.front().match(modal)) {
      QTimer::singleShot(10, &context_, [this] { Poll(); });
      return;
    }
    // Moved out and popped before it runs: the action may sit in a nested event loop where Poll()
    // runs again, and that call has to find the next step in front while this step's callbacks
    // stay alive.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    last_ = modal;
    // The step may open a dialog of its own and wait in it: keep polling meanwhile.
    QTimer::singleShot(10, &context_, [this] { Poll(); });
    step.act(modal);
  }

  std::deque<Step> steps_;
  // A QPointer turns null when the widget is destroyed, so a later dialog allocated at the same
  // address is not mistaken for the one already answered.
  QPointer<QWidget> last_;
  QObject context_;  // ends the polling with the script
  QElapsedTimer timer_;
};

// Replaces the volume in `recovery` by the image and scans it by a direct call to ScanJob, with no
// worker started here and WorkerActive set and cleared by hand around it. The old volume is closed
// first because the tests share one Recovery. A scan counts as successful when it leaves a root
// item in the tree.
bool ScanImage(Recovery& recovery, const QString& path) {
  CloseVolume(recovery);
  const OpenResult opened = OpenLogicalDrive(recovery, path.toStdString());
  if (!opened.Ok()) return false;
  SilentPage page;
  page.WorkerActive = 1;
  ScanJob(recovery, 1, page);
  page.WorkerActive = 0;
  return recovery.Tree.RootItem != nullptr;
}

using test::ChildNamed;
using test::ClickPart;

// Ticks `folder` (a child of the root) in the tree, and `file` of folder `fileFolder` (the root
// when empty) in the list.
void Tick(CVelmoraDataFoundDialog* page, const QString& folder, const QString& fileFolder,
          const QString& file) {
  // The single top-level row is the root. Both folder names are looked up among its direct
  // children, so deeper folders cannot be reached with this helper.
  const QModelIndex root = page->TreeModel()->index(0, 0);
  if (!folder.isEmpty()) {
    // Clicking the check indicator changes the tick, while the click on the text further down only
    // selects the folder.
    ClickPart(page->Tree(), ChildNamed(page->TreeModel(), root, folder),
              QStyle::SE_ItemViewItemCheckIndicator);
  }
  if (file.isEmpty()) return;
  const QModelIndex shown =
      fileFolder.isEmpty() ? root : ChildNamed(page->TreeModel(), root, fileFolder);
  // Has to come before the lookup in the list model, which finds the file only once the list shows
  // the folder selected here.
  ClickPart(page->Tree(), shown, QStyle::SE_ItemViewItemText);
  ClickPart(page->List(), ChildNamed(page->ListModel(), {}, file),
            QStyle::SE_ItemViewItemCheckIndicator);
}

// A click that opens a modal dialog returns only when that dialog has closed, so its answer must
// be arranged beforehand. A failing QVERIFY2 here marks the test as failed but leaves only this
// helper, and the caller goes on.
void Click(QWidget* parent, const char* name) {
  auto* button = parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
  QVERIFY2(button, name);
  QTest::mouseClick(button, Qt::LeftButton);
}

void ClickOk(QMessageBox* box) {
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  QVERIFY(ok);
  QTest::mouseClick(ok, Qt::LeftButton);
}

// Answers the next modal widget other than the one now active, which must be a `Widget`.
template <class Widget>
void AnswerNextModalOf(std::function<void(Widget*)> answer) {
  // Call this before the action that brings up the dialog. The modal active at the time of this
  // call is handed over as the one to ignore, so that a sheet which is already open is not taken
  // for its own question. A modal of another type fails the test and `answer` is not run.
  test::AnswerNextModal(
      [answer = std::move(answer)](QWidget* w) {
        auto* typed = qobject_cast<Widget*>(w);
        QVERIFY2(typed,
                 qPrintable(QStringLiteral("unexpected modal ") + w->metaObject()->className()));
        answer(typed);
      },
      QApplication::activeModalWidget());
}

// "Choose folder..." in a folder list, answered in the file dialog by typing `folder`.
void ChooseFolder(CFolderList* list, const QString& folder) {
  // Registered before the key press below that brings the dialog up. The folder is captured by
  // value, since the callback runs later.
  AnswerNextModalOf<QFileDialog>([folder](QFileDialog* dialog) {
    // fileNameEdit is the name box inside Qt's own file dialog. A native platform dialog has no
    // such child, and the check below would then fail.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(folder);
    QTest::keyClick(name, Qt::Key_Return);
  });
  list->setFocus();
  QTest::keyClick(list, Qt::Key_End);  // the last entry is "Choose folder..."
}

}  // namespace

// Drives the real pages with mouse and keyboard and then compares what is on disk with the
// manifests of the fixtures. Most tests go through ScanImage, which closes whatever volume the
// shared `recovery` still holds before it opens the next.
class SavingTest : public QObject {
  Q_OBJECT

  // The recovery of the test that runs; cleanup closes it for the next.
  Recovery recovery;

 private slots:
  // The handler applies to every file URL of the process, so it is set once for all tests and
  // removed again while urls_ still exists.
  void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls_, "Open"); }
  void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  // Qt Test runs this before each test function and before each of its data rows, so both rows
  // start with empty records.
  void init() {
    urls_.Opened.clear();
    afterSave_ = {};
  }

  void SavesTickedItemsWithTheirFolders_data();
  void SavesTickedItemsWithTheirFolders();
  void CompressDataMakesArchivesUnzipAccepts();
  void ExcludedTypeIsLeftOut();
  void ExtensionsAreChecked();
  void CancelLeavesTheFoundPageAsItWas();
  void SavingOnTheSourceDeviceAsksFirst();
  void TooLittleFreeSpaceAsksFirst();
  void NameTooLongGoesThroughRename();
  void StopInsideALargeFileEndsAtOnce();
  void BurnModeWritesTheTickedItems();
  void ImageFileIsCheckedWhenPicked();

 private:
  // Runs a whole save from a new found-data page: ticks, Save, the options (`configure` may set
  // them), OK; checks the completion message `doneId` and that the next found-data page shows
  // no ticks.
  void RunSave(const QString& destination,
               const std::function<void(CVelmoraDataFoundDialog*)>& tick,
               const std::function<void(CSavingOptionsSheet*)>& configure, int doneId,
               const QString& screenshots = {});

  UrlRecorder urls_;
  SaveSettings afterSave_;  // what the found-data page after RunSave's save would save with
};

namespace {

// An unreadable file gives an empty string, which equals no SHA-256, so the later comparison fails
// on that very path.
QString Sha256Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return QString::fromLatin1(hash.result().toHex());
}

// Every file below `folder`: its path relative to `folder` and the SHA-256 of its content.
QMap<QString, QString> FilesBelow(const QString& folder) {
  // A sorted map, so that comparing it with the expected files does not depend on the order in
  // which the directory is read.
  QMap<QString, QString> files;
  // The iterator throws when `folder` does not exist. Callers therefore also rely on the save
  // having created its Undelete folder, even where no file is expected in it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.toStdString())) {
    // Folders are passed over, so an empty one does not show up in a comparison.
    if (!entry.is_regular_file()) continue;
    const QString path = QString::fromStdString(entry.path().string());
    files[QDir(folder).relativeFilePath(path)] = Sha256Of(path);
  }
  return files;
}

// The deleted files of manifest `image` whose path is `below` or lies inside it, by path
// (without a leading "/") and SHA-256.
QMap<QString, QString> ManifestFiles(const QString& image, const QStringList& below) {
  // Keys have the same form as those of FilesBelow, for example "Archive 2024/Taxes/Return
  // 2024.pdf", so the two maps can be compared directly.
  QMap<QString, QString> files;
  QFile manifest(QStringLiteral(VELMORA_MANIFEST_DIR "/") + image + QStringLiteral(".manifest"));
  if (!manifest.open(QIODevice::ReadOnly)) {
    // qFail marks the test as failed without returning. The QFAIL macro returns without a value,
    // which does not compile in a function that has a result.
    QTest::qFail(qPrintable(QStringLiteral("missing manifest ") + manifest.fileName()), __FILE__,
                 __LINE__);
    return files;
  }
  for (const QByteArray& raw : manifest.readAll().split('\n')) {
    const QStringList columns = QString::fromUtf8(raw).split(QLatin1Char('\t'));
    // The size is tested first, which keeps columns[4] in range and drops the empty piece that
    // split() yields after a final line break. Of the columns, 0 is the kind, 1 the path, 3 the
    // SHA-256 and 4 the state.
    if (columns.size() < 5 || columns[0] != QLatin1String("file") ||
        columns[4] != QLatin1String("deleted")) {
      continue;
    }
    QString path = columns[1];
    if (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    for (const QString& top : below) {
      // A path counts when it equals an entry or continues it after a slash. "Archive 2024" thus
      // takes "Archive 2024/Taxes/Return 2024.pdf" but not a file called "Archive 2024.txt". A
      // path that fits two entries is still stored once.
      if (path == top || path.startsWith(top + QLatin1Char('/'))) files[path] = columns[3];
    }
  }
  return files;
}

// True only when the program started, ended by itself within 60 seconds and returned 0. A program
// that is not installed makes waitForFinished return false as well. `output` receives standard
// output alone, and is also filled when the exit code is not 0.
bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return false;
  if (output) *output = process.readAllStandardOutput();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A missing label gives a null string instead of a crash, so that the caller's comparison reports
// the failure.
QString LabelText(QWidget* page, const char* name) {
  auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QString();
}

// A FAT image made by mkfs.vfat and mtools in `folder`, holding `files` (name on the volume,
// content), each deleted afterwards.
QString MakeDeletedFilesImage(const QString& folder, int megabytes,
                              const QList<QPair<QString, QByteArray>>& files) {
  // The name is fixed, so each image needs a folder of its own. Every failure in this function
  // returns an empty string, which callers have to check.
  const QString image = folder + QStringLiteral("/made.img");
  // The geometry of the committed fixtures, which the recogniser accepts.
  const QStringList format =
      megabytes >= 64
          ? QStringList{QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-s"),
                        QStringLiteral("1")}
          : QStringList{QStringLiteral("-F"), QStringLiteral("16"), QStringLiteral("-s"),
                        QStringLiteral("4"),  QStringLiteral("-r"), QStringLiteral("512"),
                        QStringLiteral("-f"), QStringLiteral("2")};
  // With -C the size is counted in 1024-byte blocks, hence 32 MB as 32768. From 64 MB up the image
  // is FAT32 with one sector per cluster, and 96 MB gives about 196,000 clusters. Below that it is
  // FAT16 with four sectors per cluster, and 32 MB gives about 16,000. Both counts fit the FAT
  // type asked for.
  if (!Run(QStringLiteral("mkfs.vfat"),
           format + QStringList{QStringLiteral("-C"), image, QString::number(megabytes * 1024)})) {
    return {};
  }
  // Both variables are inherited by the mtools processes started below: the first makes them read
  // file names as UTF-8, the second turns off their checks of the image geometry. They stay set
  // for the rest of the test run.
  qputenv("LC_ALL", "C.UTF-8");
  qputenv("MTOOLS_SKIP_CHECK", "1");
  // All written before any is deleted, so that no file takes the clusters of another.
  for (const auto& [name, content] : files) {
    const QString source = folder + QStringLiteral("/content.bin");
    QFile out(source);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size()) return {};
    // Closing flushes the content, which mcopy reads from another process.
    out.close();
    // The "::" prefix stands for the image given with -i.
    if (!Run(QStringLiteral("mcopy"),
             {QStringLiteral("-i"), image, source, QStringLiteral("::") + name})) {
      return {};
    }
    QFile::remove(source);
  }
  for (const auto& file : files) {
    // mdel marks the directory entry as deleted and frees the clusters, but the content stays in
    // them for the scan to find.
    if (!Run(QStringLiteral("mdel"),
             {QStringLiteral("-i"), image, QStringLiteral("::") + file.first})) {
      return {};
    }
  }
  return image;
}

}  // namespace

void SavingTest::RunSave(const QString& destination,
                         const std::function<void(CVelmoraDataFoundDialog*)>& tick,
                         const std::function<void(CSavingOptionsSheet*)>& configure, int doneId,
                         const QString& screenshots) {
  CRecoveryWizard wizard(recovery);
  // Filled in after the script is started, which works because the last step captures it by
  // reference and reads it much later. It must be a QPointer: its turning null is the proof that
  // the page at the end is a new one.
  QPointer<CVelmoraDataFoundDialog> first;  // gone once the new page is up
  bool cleared = false;
  ModalScript script;
  script
      .Then<CVelmoraDataFoundDialog>([&](CVelmoraDataFoundDialog* found) {
        tick(found);
        QVERIFY(found->SaveButton()->isEnabled());
        Click(found, "save");
      })
      .Then<CSavingOptionsSheet>([&](CSavingOptionsSheet* sheet) {
        // The file dialog opened in here is answered by the waiting answer of ChooseFolder, which
        // the script leaves alone.
        ChooseFolder(sheet->LocalPage()->DriveList(), destination);
        QCOMPARE(sheet->LocalPage()->DriveList()->Folder(), destination);
        // Runs with the destination already chosen and before OK, so a test can change any option
        // of the sheet.
        if (configure) configure(sheet);
        if (!screenshots.isEmpty())
          test::SaveScreenshot(sheet, screenshots + QStringLiteral("_local_page"));
        QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
      })
      .Then<QMessageBox>([&](QMessageBox* box) {
        // The id depends on the options: the plain saves of these tests expect 198, the compressed
        // one 257.
        QCOMPARE(box->text(), UiString(doneId));
        QCOMPARE(box->windowTitle(), UiString(162));
        if (!screenshots.isEmpty())
          test::SaveScreenshot(box, screenshots + QStringLiteral("_completed"));
        ClickOk(box);
      })
      .Then<CVelmoraDataFoundDialog>([&](CVelmoraDataFoundDialog* found) {
        // The same tree again, with every tick cleared.
        cleared = first.isNull() && LabelText(found, "selectedFiles") == UiFormat(231, 0) &&
                  !found->SaveButton()->isEnabled();
        // Copied while the page still exists. Callers look here after the save to see which
        // settings were reset for the next one.
        afterSave_ = found->NextSave().Settings;
        Click(found, "exit");
      });
  script.Start();
  // The steps need the event loop of RunWizard, so `first` is set by the time they compare it.
  first = wizard.ShowFoundPage();
  QVERIFY(test::RunWizard(wizard));
  // The count tells where the flow stopped. With 2 of the 4 steps left, for example, the options
  // were confirmed but the completion message never came.
  QVERIFY2(script.Finished(), qPrintable(QStringLiteral("steps left: %1").arg(script.Left())));
  // A failed check inside a step leaves only its lambda, so the result of the last step is looked
  // at again out here. In the same way a failure here returns to the calling test, which goes on
  // with its own checks.
  QVERIFY(cleared);
}

void SavingTest::SavesTickedItemsWithTheirFolders_data() {
  QTest::addColumn<QString>("image");
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("fileFolder");
  QTest::addColumn<QString>("file");
  // Each row ticks one whole folder in the tree and, separately, one file of another folder in the
  // list, so both ways of choosing are covered by one save.
  QTest::newRow("fat32") << QStringLiteral("fat32") << QStringLiteral("Archive 2024")
                         << QStringLiteral("Photos") << QStringLiteral("Sunset.png");
  QTest::newRow("ntfs") << QStringLiteral("ntfs") << QStringLiteral("deleted_folder")
                        << QStringLiteral("deleted_in_live")
                        << QStringLiteral("contiguous_text.txt");
}

void SavingTest::SavesTickedItemsWithTheirFolders() {
  QFETCH(QString, image);
  QFETCH(QString, folder);
  QFETCH(QString, fileFolder);
  QFETCH(QString, file);
  QVERIFY(ScanImage(recovery, test::FixturePath(image + QStringLiteral(".img"))));
  QTemporaryDir destination;
  const QMap<QString, QString> expected =
      ManifestFiles(image, {folder, fileFolder + QLatin1Char('/') + file});
  // The ticked folder and the single file must give at least one entry each. With a smaller map
  // the comparison below could pass while proving little.
  QVERIFY(expected.size() >= 2);
  const auto tick = [&](CVelmoraDataFoundDialog* page) { Tick(page, folder, fileFolder, file); };
  for (int n = 0; n < 2; ++n) {  // the second save goes into a folder of its own
    // The first round's URL has to go, since the check below wants exactly one opened folder per
    // save.
    urls_.Opened.clear();
    RunSave(destination.path(), tick, {}, 198,
            n == 0 && image == QLatin1String("fat32") ? QStringLiteral("saving") : QString());
    const QString root = destination.path() + QStringLiteral("/Undelete") + QString::number(n);
    // The maps must be equal in both directions: a missing file, a changed content and a file that
    // was not ticked all fail here.
    QCOMPARE(FilesBelow(root), expected);
    QCOMPARE(urls_.Opened, QList<QUrl>{QUrl::fromLocalFile(root)});
  }
}

void SavingTest::CompressDataMakesArchivesUnzipAccepts() {
  QVERIFY(ScanImage(recovery, test::FixturePath(QStringLiteral("fat32.img"))));
  QTemporaryDir destination;
  const auto tick = [](CVelmoraDataFoundDialog* page) {
    Tick(page, QStringLiteral("Archive 2024"), {}, {});
  };
  const auto compress = [](CSavingOptionsSheet* sheet) {
    QTest::mouseClick(sheet->LocalPage()->CompressBox(), Qt::LeftButton);
    QVERIFY(sheet->BurnPage()->CompressBox()->isChecked());  // one choice for both pages
  };
  RunSave(destination.path(), tick, compress, 257);
  // Only the archives stay, beside where the working copies were, with the report of the save.
  QStringList archives = QDir(destination.path()).entryList(QDir::Files);
  // removeOne returns false when the report is missing. With the report taken out, the names that
  // remain must be the archives.
  QVERIFY(archives.removeOne(QStringLiteral("Undelete0-report.csv")));
  // No folder may be left, so the uncompressed Undelete0 with the working copies has to be gone by
  // now.
  QCOMPARE(QDir(destination.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
  QCOMPARE(archives.size(), 1);
  QVERIFY(archives.first().startsWith(QStringLiteral("Undelete0")));
  const QString archive = destination.filePath(archives.first());
  // unzip -t reads every member and checks its CRC. The loop below compares the contents
  // themselves with the manifest.
  QVERIFY(Run(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}));
  const QMap<QString, QString> expected =
      ManifestFiles(QStringLiteral("fat32"), {QStringLiteral("Archive 2024")});
  QVERIFY(!expected.isEmpty());
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    QByteArray content;
    // -p writes the bare content of one member to standard output. Members keep the save folder as
    // prefix, as in "Undelete0/Archive 2024/Taxes/Return 2024.pdf".
    QVERIFY(Run(QStringLiteral("unzip"),
                {QStringLiteral("-p"), archive, QStringLiteral("Undelete0/") + it.key()},
                &content));
    QCOMPARE(
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()),
        it.value());
  }
  // A compressed save shows the destination itself, where a plain save shows its Undelete folder.
  QCOMPARE(urls_.Opened, QList<QUrl>{QUrl::fromLocalFile(destination.path())});
  // The tick on compression holds for one save and is not carried over to the next.
  QCOMPARE(afterSave_.CompressOutput, 0U);
}

void SavingTest::ExcludedTypeIsLeftOut() {
  QVERIFY(ScanImage(recovery, test::FixturePath(QStringLiteral("fat32.img"))));
  QTemporaryDir destination;
  const auto tick = [](CVelmoraDataFoundDialog* page) {
    Tick(page, QStringLiteral("Archive 2024"), {}, {});
  };
  const auto exclude = [](CSavingOptionsSheet* sheet) {
    CLocalDrivePage* local = sheet->LocalPage();
    QTest::mouseClick(local->IgnoreBox(), Qt::LeftButton);
    // Typed in capitals while the file ends in ".pdf", so the test also shows that excluded types
    // are matched without regard to case.
    QTest::keyClicks(local->ExtensionEdit(), QStringLiteral("PDF"));
    QTest::mouseClick(local->AddButton(), Qt::LeftButton);
    QCOMPARE(local->ExtensionEdit()->text(), QString());
  };
  RunSave(destination.path(), tick, exclude, 198);
  QMap<QString, QString> expected =
      ManifestFiles(QStringLiteral("fat32"), {QStringLiteral("Archive 2024")});
  // remove() must report exactly one entry, which makes sure the manifest really lists this file.
  // All other files of the folder still have to be saved.
  QVERIFY(expected.remove(QStringLiteral("Archive 2024/Taxes/Return 2024.pdf")) == 1);
  QCOMPARE(FilesBelow(destination.path() + QStringLiteral("/Undelete0")), expected);
  QVERIFY(afterSave_.ExcludedTypeList.empty());  // a save uses the list up
}

// A folder with less room than the ticked data asks, with both sizes, before the sheet closes:
// No leaves the sheet open, Yes goes on.
void SavingTest::TooLittleFreeSpaceAsksFirst() {
  QTemporaryDir work;
  QVERIFY(work.isValid());
  CSavingOptionsSheet sheet(recovery.VolumeContext);
  const std::uint64_t bytes = std::uint64_t{1} << 60;  // more than any disk has free
  // The size is set directly, so the test needs neither a scan nor ticks.
  sheet.SetSelectedBytes(bytes);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  ChooseFolder(sheet.LocalPage()->DriveList(), work.path());
  // No has to come first, because Yes closes the sheet and leaves nothing to click.
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    QString asked;
    AnswerNextModalOf<QMessageBox>([&](QMessageBox* box) {
      asked = box->windowTitle() + QStringLiteral(": ") + box->text();
      QTest::mouseClick(box->button(answer), Qt::LeftButton);
    });
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    // Keeps the event loop running until the question was answered, even if it only appears after
    // the click has returned.
    QTRY_VERIFY(!asked.isEmpty());
    // Only the beginning is compared: the free space that follows differs from one machine to the
    // next.
    QVERIFY2(asked.startsWith(UiString(161) + QStringLiteral(": The selected data (") +
                              QString::fromStdString(FormatExactSize(bytes)) +
                              QStringLiteral(") is more than the destination has free (")),
             qPrintable(asked));
    QCOMPARE(sheet.isVisible(), answer == QMessageBox::No);
  }
  QCOMPARE(sheet.result(), static_cast<int>(QDialog::Accepted));
  QCOMPARE(QString::fromStdString(sheet.Settings().DestinationDrive), work.path());
}

void SavingTest::ExtensionsAreChecked() {
  CSavingOptionsSheet sheet(recovery.VolumeContext);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  QCOMPARE(sheet.windowTitle(), UiString(178));
  QCOMPARE(sheet.Tabs()->tabText(0), UiString(180));
  QCOMPARE(sheet.Tabs()->tabText(1), UiString(179));
  CLocalDrivePage* local = sheet.LocalPage();
  QCOMPARE(local->DriveList()->itemText(local->DriveList()->count() - 1), UiString(1300));
  test::SaveScreenshot(&sheet, QStringLiteral("saving_local_page_empty"));

  struct Case {
    QString text;
    int refusal;  // the message's string id, 0 when added
  };
  // The order matters, as all cases feed one list. The first "doc" is added, which is why the
  // second one and "DOC" are refused as already there. Refused with the same message is the empty
  // text. A length of 219 is accepted and 220 is not, and wildcards are refused with a message of
  // their own. ".txt" is taken and appears later without its dot.
  const QList<Case> cases = {
      {QStringLiteral("doc"), 0},
      {QStringLiteral("doc"), 208},
      {QString(), 208},
      {QStringLiteral("DOC"), 208},
      {QStringLiteral("a*b"), 246},
      {QString(220, QLatin1Char('x')), 245},
      {QString(219, QLatin1Char('y')), 0},
      {QStringLiteral("jp?g"), 246},
      {QStringLiteral(".txt"), 0},
  };
  for (const Case& c : cases) {
    // Every case starts with an empty box, whatever the one before left in it.
    local->ExtensionEdit()->clear();
    QTest::keyClicks(local->ExtensionEdit(), c.text);
    bool told = false;
    if (c.refusal != 0) {
      AnswerNextModalOf<QMessageBox>([&](QMessageBox* box) {
        told = box->text() == UiString(c.refusal) && box->windowTitle() == UiString(148);
        ClickOk(box);
      });
    }
    QTest::mouseClick(local->AddButton(), Qt::LeftButton);
    // For accepted cases only the first half counts, as no message is awaited. The text is cut to
    // 20 characters to keep the report of the long cases readable.
    QVERIFY2(c.refusal == 0 || told, qPrintable(c.text.left(20)));
  }
  // Enter in the box adds too, and leaves the sheet open.
  local->ExtensionEdit()->clear();
  QTest::keyClicks(local->ExtensionEdit(), QStringLiteral("iso"));
  // In a QDialog, Enter in a line edit normally goes on to the default button, which would close
  // the sheet. Here it must end with the box.
  QTest::keyClick(local->ExtensionEdit(), Qt::Key_Return);
  QVERIFY(sheet.isVisible());
  QCOMPARE(local->ExtensionEdit()->text(), QString());
  // Opens the list of excluded types, copies its rows and closes it again. It can be called
  // repeatedly.
  const auto listed = [&](bool screenshot) {
    QStringList shown;
    bool seen = false;
    AnswerNextModalOf<CExcludedTypesDialog>([&](CExcludedTypesDialog* dialog) {
      seen = dialog->windowTitle() == UiString(211);
      for (int row = 0; row < dialog->List()->count(); ++row)
        shown << dialog->List()->item(row)->text();
      if (screenshot) test::SaveScreenshot(dialog, QStringLiteral("saving_excluded_types"));
      Click(dialog, "close");
    });
    QTest::mouseClick(local->ViewButton(), Qt::LeftButton);
    return seen ? shown : QStringList{QStringLiteral("(no list)")};
  };
  // The rows are in alphabetical order, although "iso" was added last, and none of the refused
  // texts is among them.
  QCOMPARE(listed(true), (QStringList{QStringLiteral("doc"), QStringLiteral("iso"),
                                      QStringLiteral("txt"), QString(219, QLatin1Char('y'))}));
  QTest::mouseClick(local->ClearButton(), Qt::LeftButton);
  QCOMPARE(listed(false), QStringList{});

  // Both pages share one choice of each check box; the CD/DVD page needs a recorder.
  QTest::mouseClick(local->IgnoreBox(), Qt::LeftButton);
  QVERIFY(sheet.BurnPage()->IgnoreBox()->isChecked());
  QTabBar* tabs = sheet.Tabs()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QCOMPARE(sheet.Tabs()->currentWidget(), static_cast<QWidget*>(sheet.BurnPage()));
  QVERIFY(sheet.BurnPage()->RecorderList()->count() >= 1);
  // Whether the machine has a recorder is not known beforehand, so the button is compared with the
  // page's own choice instead of a fixed value.
  QCOMPARE(sheet.OkButton()->isEnabled(), !sheet.BurnPage()->Recorder().isEmpty());
  test::SaveScreenshot(&sheet, QStringLiteral("saving_burn_page"));

  // "Image file..." writes the disc to an ISO image through a pseudo drive.
  QTemporaryDir images;
  const QString iso = images.filePath(QStringLiteral("recovered.iso"));
  QComboBox* recorders = sheet.BurnPage()->RecorderList();
  // Waits for the dialog that the End key below brings up, as in ChooseFolder.
  AnswerNextModalOf<QFileDialog>([iso](QFileDialog* dialog) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(iso);
    QTest::keyClick(name, Qt::Key_Return);
  });
  recorders->setFocus();
  QTest::keyClick(recorders, Qt::Key_End);  // the last entry is "Image file..."
  // The list shows the plain path, but Recorder() gives the pseudo drive address made from it. The
  // wait allows for the choice to arrive after the key press.
  QTRY_COMPARE(sheet.BurnPage()->Recorder(),
               QString::fromStdString(PseudoDriveAddress(iso.toStdString())));
  QCOMPARE(recorders->currentText(), iso);
  // The entry for picking an image stays last after the new image has been added to the list.
  QCOMPARE(recorders->itemText(recorders->count() - 1), UiString(1309));
  QVERIFY(sheet.OkButton()->isEnabled());
}

void SavingTest::CancelLeavesTheFoundPageAsItWas() {
  QVERIFY(ScanImage(recovery, test::FixturePath(QStringLiteral("fat32.img"))));
  CVelmoraDataFoundDialog page(recovery);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  Tick(&page, QStringLiteral("Archive 2024"), {}, {});
  // Kept for the comparison after Cancel. It must differ from the text for no files, or an
  // unchanged label would prove nothing.
  const QString ticked = LabelText(&page, "selectedFiles");
  QVERIFY(ticked != UiFormat(231, 0));
  bool sheetShown = false;
  AnswerNextModalOf<CSavingOptionsSheet>([&](CSavingOptionsSheet* sheet) {
    sheetShown = true;
    auto* buttons = sheet->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  });
  // Returns only when the sheet has been closed, so everything below can be checked at once.
  Click(&page, "save");
  QVERIFY(sheetShown);
  QVERIFY(page.isVisible());
  QCOMPARE(LabelText(&page, "selectedFiles"), ticked);
  QVERIFY(page.SaveButton()->isEnabled());
}

void SavingTest::SavingOnTheSourceDeviceAsksFirst() {
  QTemporaryDir work;
  const QString image = work.filePath(QStringLiteral("ntfs.img"));
  // A copy, because the second half attaches the image to a loop device and mounts it, which may
  // write to it.
  QVERIFY(QFile::copy(test::FixturePath(QStringLiteral("ntfs.img")), image));

  // An image file as source: writing beside it cannot touch what is inside it.
  QVERIFY(OpenLogicalDrive(recovery, image.toStdString()).Ok());
  {
    // The inner scope ends this sheet, which was built on the volume's context, before the volume
    // is closed below.
    CSavingOptionsSheet sheet(recovery.VolumeContext);
    sheet.show();
    ChooseFolder(sheet.LocalPage()->DriveList(), work.path());
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);  // no question comes
    QCOMPARE(sheet.result(), static_cast<int>(QDialog::Accepted));
    QCOMPARE(QString::fromStdString(sheet.Settings().DestinationDrive), work.path());
    QCOMPARE(QString::fromStdString(sheet.Settings().DestinationText), work.path());
  }
  CloseVolume(recovery);

  // Skipping here still leaves the image-file half above checked for ordinary users.
  if (::geteuid() != 0) QSKIP("a loop device and a mount need root");
  VELMORA_QREQUIRE_INSTALLED(
      test::MissingTools({QStringLiteral("losetup"), QStringLiteral("ntfs-3g")}));
  QByteArray loop;
  // losetup picks a free loop device and prints its name, which ends in a line break that
  // trimmed() removes below.
  if (!Run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image},
           &loop)) {
    QSKIP("no loop device can be set up here");  // a container
  }
  const QString device = QString::fromLatin1(loop.trimmed());
  const QString mountPoint = work.filePath(QStringLiteral("mounted"));
  QDir().mkpath(mountPoint);
  // The destructor also runs when a QVERIFY or QSKIP returns early. Its order is needed: while the
  // volume is open or the file system mounted, the device is in use and could not be released. It
  // is declared after `work` and before the sheet, so the sheet goes first and the temporary
  // folder is removed only once nothing is mounted in it.
  struct Undo {
    Recovery& recovery;
    QString device, mountPoint;
    // Set only after ntfs-3g has succeeded, so that a failed mount is not followed by umount.
    bool mounted = false;
    ~Undo() {
      CloseVolume(recovery);
      if (mounted) Run(QStringLiteral("umount"), {mountPoint});
      Run(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
    }
  } undo{recovery, device, mountPoint};
  if (!Run(QStringLiteral("ntfs-3g"), {device, mountPoint}))
    QSKIP("ntfs-3g cannot mount here");  // no FUSE
  undo.mounted = true;
  // Opened through the device this time, so that the source and the mounted destination are the
  // same device.
  QVERIFY(OpenLogicalDrive(recovery, device.toStdString()).Ok());

  CSavingOptionsSheet sheet(recovery.VolumeContext);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  CFolderList* list = sheet.LocalPage()->DriveList();
  QCOMPARE(list->findData(mountPoint), -1);  // the volume being recovered from is not offered
  // Typing the path still reaches the folder that the list leaves out, and this is the case the
  // question on OK is for.
  ChooseFolder(list, mountPoint);
  QCOMPARE(list->Folder(), mountPoint);
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    bool asked = false;
    AnswerNextModalOf<QMessageBox>([&](QMessageBox* box) {
      asked = box->text() == UiString(237) && box->windowTitle() == UiString(161);
      QTest::mouseClick(box->button(answer), Qt::LeftButton);
    });
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    QVERIFY(asked);
    QCOMPARE(sheet.isVisible(), answer == QMessageBox::No);  // No returns to the sheet
  }
  QCOMPARE(sheet.result(), static_cast<int>(QDialog::Accepted));
  QCOMPARE(QString::fromStdString(sheet.Settings().DestinationDrive), mountPoint);
}

void SavingTest::NameTooLongGoesThroughRename() {
  QTemporaryDir work;
  // 130 units and ".document": fine on FAT, but 399 bytes of UTF-8, more than Linux takes.
  const QString placeholder = QString(130, QLatin1Char('a')) + QStringLiteral(".document");
  const QString image = MakeDeletedFilesImage(work.path(), 32, {{placeholder, "hello\n"}});
  QVERIFY(!image.isEmpty());
  {
    // mtools keeps long names to 255 bytes: the long-name entries get their characters here
    // (the checksum covers the short name only).
    QFile file(image);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    int patched = 0;
    // Goes through the whole image in steps of 32 bytes, the size of a FAT directory entry,
    // instead of locating the directory. Attribute 0x0F at offset 11 marks a long-name entry.
    // Deleting overwrote only byte 0, so the mark is still there.
    for (qsizetype entry = 0; entry + 32 <= bytes.size(); entry += 32) {
      if (static_cast<quint8>(bytes[entry + 11]) != 0x0F) continue;
      // The offsets of the 13 UTF-16 units that one long-name entry holds. The name has 139 units
      // and therefore spreads over 11 entries.
      for (int at : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30}) {
        // Each unit is stored with its low byte first, so U+65E5 goes in as E5 65. ".document" has
        // no letter "a", which leaves the extension as it is.
        if (bytes[entry + at] == 'a' && bytes[entry + at + 1] == 0) {
          bytes[entry + at] = static_cast<char>(0xE5);
          bytes[entry + at + 1] = static_cast<char>(0x65);
          ++patched;
        }
      }
    }
    // Exactly the 130 placeholder letters were replaced. Any other count would mean a unit was
    // missed or something else in the image was hit.
    QCOMPARE(patched, 130);
    // readAll() left the position at the end, and without this the patched bytes would be
    // appended.
    file.seek(0);
    file.write(bytes);
  }
  QVERIFY(ScanImage(recovery, image));
  const QString longName = QString(130, QChar(0x65E5)) + QStringLiteral(".document");
  const QString destination = work.filePath(QStringLiteral("out"));
  QDir().mkpath(destination);

  CRecoveryWizard wizard(recovery);
  bool renamed = false;
  ModalScript script;
  script
      .Then<CVelmoraDataFoundDialog>([&](CVelmoraDataFoundDialog* found) {
        // Without a folder name the root itself is shown, and the file is looked for in its list.
        Tick(found, {}, {}, longName);
        Click(found, "save");
      })
      .Then<CSavingOptionsSheet>([&](CSavingOptionsSheet* sheet) {
        ChooseFolder(sheet->LocalPage()->DriveList(), destination);
        QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
      })
      .Then<CInputName>([&](CInputName* dialog) {
        QCOMPARE(dialog->windowTitle(), UiString(1304));
        QCOMPARE(LabelText(dialog, "currentName"), longName);
        QVERIFY(!dialog->OkButton()->isEnabled());
        QLineEdit* edit = dialog->NameEdit();
        QCOMPARE(edit->maxLength(), 40);
        QTest::keyClicks(edit, QStringLiteral("sho"));
        QVERIFY(dialog->OkButton()->isEnabled());
        bool told = false;
        // The message comes up during the key press below, so its answer has to be waiting before
        // the "?" is typed.
        AnswerNextModalOf<QMessageBox>([&](QMessageBox* box) {
          told = box->text() == UiString(246) && box->windowTitle() == UiString(148);
          ClickOk(box);
        });
        QTest::keyClick(edit, '?');
        QVERIFY(told);
        QCOMPARE(edit->selectedText(),
                 QStringLiteral("sho?"));  // all of it, ready to be typed over
        // Replaces the selected text. Had the selection been lost, the box would now hold
        // "sho?short".
        QTest::keyClicks(edit, QStringLiteral("short"));
        QCOMPARE(edit->text(), QStringLiteral("short"));
        test::SaveScreenshot(dialog, QStringLiteral("saving_rename"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        // Reached only when no check of this step failed, because a failing one leaves the lambda
        // early.
        renamed = true;
      })
      .Then<QMessageBox>([&](QMessageBox* box) {
        QCOMPARE(box->text(), UiString(198));
        ClickOk(box);
      })
      .Then<CVelmoraDataFoundDialog>([&](CVelmoraDataFoundDialog* found) { Click(found, "exit"); });
  script.Start();
  wizard.ShowFoundPage();
  QVERIFY(test::RunWizard(wizard));
  QVERIFY(script.Finished());
  QVERIFY(renamed);
  // The typed name keeps three units of the old extension; the create is tried as a clash.
  QCOMPARE(FilesBelow(destination + QStringLiteral("/Undelete0")),
           (QMap<QString, QString>{
               {QStringLiteral("Orphan Files/#0short.doc"),
                QString::fromLatin1(
                    QCryptographicHash::hash("hello\n", QCryptographicHash::Sha256).toHex())}}));
}

void SavingTest::StopInsideALargeFileEndsAtOnce() {
  QTemporaryDir work;
  QByteArray big(48 * 1024 * 1024, '\0');
  // Each 4 KiB block starts with its number modulo 256, so block 257 starts with 1 and the content
  // is not one run of zeros.
  for (qsizetype at = 0; at < big.size(); at += 4096) big[at] = static_cast<char>(at / 4096);
  // At 96 MB the image becomes FAT32 and has room for both files. The small one is never ticked,
  // so the totals below must count a single file.
  const QString image = MakeDeletedFilesImage(
      work.path(), 96,
      {{QStringLiteral("Big File.bin"), big}, {QStringLiteral("small note.txt"), "first\n"}});
  QVERIFY(!image.isEmpty());
  // Takes the place of ScanImage, which would open the image without the gate that holds back
  // reads. The gate is shut only later, in the options step, so the scan reads freely.
  QVERIFY(test::OpenGatedDrive(recovery, image.toStdString()));
  {
    SilentPage silent;
    silent.WorkerActive = 1;
    ScanJob(recovery, 1, silent);
    silent.WorkerActive = 0;
  }
  const QString destination = work.filePath(QStringLiteral("out"));
  QDir().mkpath(destination);

  CRecoveryWizard wizard(recovery);
  QElapsedTimer sinceStop;
  qint64 stopTook = -1;
  ModalScript script;
  script
      .Then<CVelmoraDataFoundDialog>([&](CVelmoraDataFoundDialog* found) {
        Tick(found, {}, {}, QStringLiteral("Big File.bin"));
        Click(found, "save");
      })
      .Then<CSavingOptionsSheet>([&](CSavingOptionsSheet* sheet) {
        ChooseFolder(sheet->LocalPage()->DriveList(), destination);
        test::GateDevice::Shut();  // the save's reads wait until Stop was answered
        QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
      })
      .Then<CVelmoraQelProcessingDialog>([&](CVelmoraQelProcessingDialog* processing) {
        // Gives the page time to fill its lines. The save cannot finish meanwhile, as its reads
        // wait at the gate.
        QTest::qWait(300);
        QCOMPARE(LabelText(processing, "detailLine"),
                 UiFormat(217, destination + QStringLiteral("/Undelete0")));
        QCOMPARE(LabelText(processing, "statusLine"), UiString(223));
        // 48 * 1024 * 1024 bytes are shown as 48.00 MB.
        QCOMPARE(LabelText(processing, "totalsLine"),
                 UiFormat(218, QStringLiteral("48.00 MB"), 1, 1));
        test::SaveScreenshot(processing, QStringLiteral("processing_save_running"));
        // Answers the question that Stop asks. The script's next step wants a QMessageBox as well,
        // and it passes this one over only because an answer is already waiting for it.
        AnswerNextModalOf<QMessageBox>([&](QMessageBox* box) {
          QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
          // Yes is clicked first, then the clock starts, and only then may reads continue. Opening
          // the gate earlier would let the save go on copying before it is told to stop.
          sinceStop.start();
          test::GateDevice::Open();
        });
        Click(processing, "stopButton");
      })
      .Then<QMessageBox>([&](QMessageBox* box) {
        // Nothing was saved whole: the found data does not come back as if the save completed.
        QCOMPARE(box->text(), UiFormat(1316, QStringLiteral("0")));
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      })
      .Then<CVelmoraDataFoundDialog>([&](CVelmoraDataFoundDialog* found) {
        // Taken when the found-data page is back, so the time includes the end of the save and the
        // message before it.
        stopTook = sinceStop.elapsed();
        Click(found, "exit");
      });
  script.Start();
  wizard.ShowFoundPage();
  QVERIFY(test::RunWizard(wizard));
  QVERIFY(script.Finished());
  // The initial -1 shows that the last step never ran, which the first comparison catches.
  QVERIFY2(stopTook >= 0 && stopTook < 1000, qPrintable(QString::number(stopTook)));
  // Whatever was cut short by Stop is gone; the destination was still shown.
  const QMap<QString, QString> saved = FilesBelow(destination + QStringLiteral("/Undelete0"));
  QCOMPARE(saved.keys(), QStringList{});
  // The folder is opened once although the save was stopped.
  QCOMPARE(urls_.Opened,
           QList<QUrl>{QUrl::fromLocalFile(destination + QStringLiteral("/Undelete0"))});
}

void SavingTest::BurnModeWritesTheTickedItems() {
  // The sheet offers real recorders only; a pseudo drive backed by an image file stands in here.
  QVERIFY(ScanImage(recovery, test::FixturePath(QStringLiteral("fat32.img"))));
  RecoveredItem* archive = const_cast<RecoveredItem*>(test::FindTreeItem(recovery, "Archive 2024"));
  QVERIFY(archive);
  // Ticked in the tree itself, as no page is shown on which to click. The totals of the selection
  // do not follow by themselves here, hence the recount.
  SetCheckMark(archive, 1);
  RecountSelection(recovery.Tree);
  QTemporaryDir work;
  const QString disc = work.filePath(QStringLiteral("disc.iso"));
  Burner().SetRecorder(PseudoDriveAddress(disc.toStdString()));
  SaveSettings settings;
  // The save folder for the burn. The second text is only what the page shows as destination, and
  // the processing page is checked for it below.
  settings.DestinationDrive = work.path().toStdString();
  settings.DestinationText = "CD/DVD";
  settings.BurnToDisc = 1;
  // Starts at 1 so that the 0 at the end proves two things: the callback ran, and the run had
  // switched the option off by then.
  std::uint32_t burnToDisc = 1;
  QString told;
  ModalScript script;
  script
      .Then<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        ClickOk(box);
      })
      .Then<CVelmoraDataFoundDialog>([&](CVelmoraDataFoundDialog* found) { Click(found, "exit"); });
  script.Start();
  {
    // The scope destroys the wizard before the disc image is examined.
    CRecoveryWizard wizard(recovery);
    CVelmoraQelProcessingDialog* page = wizard.ShowProcessingPage(MODE_BURN, SaveRun(settings));
    QCOMPARE(LabelText(page, "detailLine"), UiFormat(217, QStringLiteral("CD/DVD")));
    // Read while the page still exists, since `page` must not be used after the wizard has
    // finished.
    test::AtPageEnd(page, [&] { burnToDisc = page->Run().Settings.BurnToDisc; });
    QVERIFY(test::RunWizard(wizard));
  }
  QVERIFY(script.Finished());
  QCOMPARE(told, UiString(264));
  QByteArray listing;
  // xorriso opens the image as a disc and lists its regular files. The whole listing is printed if
  // a name is missing from it.
  QVERIFY(Run(QStringLiteral("xorriso"),
              {QStringLiteral("-indev"), disc, QStringLiteral("-find"), QStringLiteral("/"),
               QStringLiteral("-type"), QStringLiteral("f")},
              &listing));
  for (const QString& name : {QStringLiteral("Summary.txt"), QStringLiteral("Receipt 001.png")}) {
    QVERIFY2(listing.contains(name.toUtf8()), listing.constData());
  }
  QCOMPARE(burnToDisc, 0U);
  // Only the disc image is left in the cache folder's place.
  QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("disc.iso")});
}

// The CD/DVD page checks an image file when it is picked: never the source, never a file that
// is no ISO image; the choice before stays.
void SavingTest::ImageFileIsCheckedWhenPicked() {
  QTemporaryDir work;
  const QString source = work.filePath(QStringLiteral("source.img"));
  QVERIFY(QFile::copy(test::FixturePath(QStringLiteral("fat16.img")), source));
  QVERIFY(ScanImage(recovery, source));
  const QString notes = work.filePath(QStringLiteral("notes.txt"));
  {
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Ordinary text, so the file exists but is no ISO image.
    file.write("someone's notes");
  }
  CSavingOptionsSheet sheet(recovery.VolumeContext);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  QTabBar* tabs = sheet.Tabs()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  CBurnPage* burn = sheet.BurnPage();
  QTRY_VERIFY(burn->RecorderList()->count() >= 1);
  const QString fresh = work.filePath(QStringLiteral("new.iso"));
  const QString freshAddress = QString::fromStdString(PseudoDriveAddress(fresh.toStdString()));
  // The accepted file comes first on purpose: both refusals after it are then checked against a
  // choice that has to survive them.
  const struct Case {
    QString path;
    QString message;  // empty: taken
  } cases[] = {
      {fresh, {}},
      {source, UiFormat(1318, source)},
      {notes, UiFormat(1319, notes)},
  };
  for (const Case& c : cases) {
    QString told;
    if (!c.message.isEmpty()) {
      AnswerNextModalOf<QMessageBox>([&told](QMessageBox* box) {
        told = box->text();
        box->accept();
      });
    }
    // Called directly, without the file dialog, and true only when the file was taken. `told`
    // stays empty in that case, which the next comparison relies on.
    QCOMPARE(burn->ChooseImageFile(c.path), c.message.isEmpty());
    QCOMPARE(told, c.message);
    QCOMPARE(burn->Recorder(), freshAddress);  // a refused file leaves the choice before
  }
  QVERIFY(!QFile::exists(fresh));  // nothing is written before the burn
}

// Supplies main() with the QApplication that widgets need. The moc file has to be included after
// it because UrlRecorder and SavingTest declare Q_OBJECT in this source file and not in a header.
QTEST_MAIN(SavingTest)
#include "test_saving.moc"
