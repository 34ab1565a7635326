// Every page and dialog at the screen scale the test runs at (QT_SCALE_FACTOR 1, 1.5 and 2 in
// CTest), in the language LANG names (English, German and French in CTest): no visible text wider
// or taller than its control, no combo box item wider than its box, no two visible sibling controls
// on top of each other, none outside its parent; the found-data page opens with every column and
// header in view and its splitter moves.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cstring>
#include <functional>
#include <memory>

#include "gui_test_support.h"
#include "item_view_support.h"
#include "output/save_settings.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/drive_select_dialog.h"
#include "ui/excluded_types_dialog.h"
#include "ui/find_dialog.h"
#include "ui/input_name_dialog.h"
#include "ui/main_frame.h"
#include "ui/physical_drives_dialog.h"
#include "ui/processing_dialog.h"
#include "ui/saving_options_sheet.h"
#include "ui/saving_page.h"
#include "ui/searching_logical_drives_dialog.h"
#include "ui/translations.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/find_search.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

using namespace velmora;
using namespace velmora::ui;
using test::FixturePath;

namespace {

bool ScanFixture(Recovery& recovery, const QString& name) {
  if (!OpenLogicalDrive(recovery, FixturePath(name).toStdString()).Ok()) return false;
  SilentPage page;
  page.WorkerActive = 1;
  ScanJob(recovery, 1, page);
  page.WorkerActive = 0;
  return recovery.Tree.RootItem != nullptr;
}

QString Plain(QString text) {
  text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  return text;
}

// The widest line of `text` in `metrics`, and its number of lines.
QSize TextExtent(const QFontMetrics& metrics, const QString& text) {
  int width = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  return {width, static_cast<int>(lines.size()) * metrics.height()};
}

// The inner parts of a composite control are its own business, not the page's.
bool InsideComposite(const QWidget* widget, const QWidget* page) {
  for (const QWidget* up = widget->parentWidget(); up != nullptr && up != page;
       up = up->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(up) || qobject_cast<const QComboBox*>(up) ||
        qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QLineEdit*>(up))
      return true;
  }
  return false;
}

QString Describe(const QWidget* widget) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
  return QStringLiteral("%1 \"%2\" (%3) at %4,%5 %6x%7")
      .arg(QString::fromLatin1(widget->metaObject()->className()), text.left(40),
           widget->objectName())
      .arg(widget->x())
      .arg(widget->y())
      .arg(widget->width())
      .arg(widget->height());
}

// What is cut or on top of something else on `page`, as lines for a failure message.
QStringList LayoutProblems(QWidget* page) {
  QStringList problems;
  const auto shown = [page](const QWidget* widget) {
    return !widget->isWindow() && widget->isVisibleTo(page) && !InsideComposite(widget, page);
  };
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    if (!shown(widget)) continue;
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
      const QRect room = label->contentsRect();
      const QString text = Plain(label->text());
      if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height())
          problems << QStringLiteral("wrapped text cut: ") + Describe(label);
      } else {
        const QSize needed = TextExtent(metrics, text);
        if (needed.width() > room.width() || needed.height() > room.height())
          problems << QStringLiteral("text cut: ") + Describe(label);
      }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        button && !button->text().isEmpty()) {
      int needed = TextExtent(metrics, Plain(button->text())).width();
      if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
      if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
        needed += button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                  button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
      }
      if (needed > button->width() || metrics.height() > button->height())
        problems << QStringLiteral("button text cut: ") + Describe(button);
    }
    // Tabs wider than their bar scroll, and the first or last is cut.
    if (auto* tabs = qobject_cast<QTabBar*>(widget);
        tabs && tabs->sizeHint().width() > tabs->width())
      problems << QStringLiteral("tabs cut: ") + Describe(tabs);
    // Whichever item is chosen shows whole.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable()) {
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.frame = combo->hasFrame();
      option.subControls = QStyle::SC_All;
      const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, combo);
      for (int i = 0; i < combo->count(); ++i) {
        int needed = metrics.horizontalAdvance(combo->itemText(i)) + 2;
        if (!combo->itemIcon(i).isNull()) needed += combo->iconSize().width() + 4;
        if (needed > field.width())
          problems << QStringLiteral("combo box item \"%1\" cut: ").arg(combo->itemText(i)) +
                          Describe(combo);
      }
    }
    if (QWidget* parent = widget->parentWidget(); parent != nullptr && parent != page->parent()) {
      if (!parent->rect().contains(widget->geometry()))
        problems << QStringLiteral("outside its parent: ") + Describe(widget);
      for (QObject* other : parent->children()) {
        auto* sibling = qobject_cast<QWidget*>(other);
        if (sibling == nullptr || sibling <= widget || !shown(sibling)) continue;
        if (sibling->geometry().intersects(widget->geometry()))
          problems << QStringLiteral("overlaps: ") + Describe(widget) + QStringLiteral(" and ") +
                          Describe(sibling);
      }
    }
  }
  return problems;
}

// Lays out `page` as it would be shown, shown or not (a working page starts its worker when
// shown), then checks it and saves its picture.
void CheckPage(QWidget* page, const QString& name) {
  page->ensurePolished();
  // The layout requests its texts made, as the event loop would hand them on before a paint.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (page->layout() != nullptr) page->layout()->activate();
  for (QLayout* inner : page->findChildren<QLayout*>()) inner->activate();
  // A page not shown (a working page) is fitted to its texts as showing would fit it.
  if (!page->isVisible()) {
    QEvent shown(QEvent::Show);
    QCoreApplication::sendEvent(page, &shown);
    if (page->layout() != nullptr) {
      page->layout()->invalidate();
      page->layout()->activate();
    }
  }
  const QStringList problems = LayoutProblems(page);
  QVERIFY2(problems.isEmpty(),
           qPrintable(name + QStringLiteral(":\n  ") + problems.join(QStringLiteral("\n  "))));
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  QString file =
      CurrentLanguage() == QLatin1String("en") ? name : CurrentLanguage() + QLatin1Char('_') + name;
  if (!scale.isEmpty() && scale != "1")
    file += QStringLiteral("_scale") +
            QString::fromLatin1(scale).replace(QLatin1Char('.'), QLatin1Char('_'));
  test::SaveScreenshot(page, file);
}

// A processing page of `mode` over the scanned `recovery`, with long destination texts.
std::unique_ptr<CVelmoraQelProcessingDialog> ProcessingPage(Recovery& recovery, int mode) {
  if (mode == MODE_SCAN) {
    ScanSource source;
    source.FileSystem = QStringLiteral("FAT32");
    source.SizeText = QStringLiteral("465.76 GB");
    return std::make_unique<CVelmoraQelProcessingDialog>(recovery, mode, source);
  }
  SaveSettings settings;
  settings.DestinationDrive = "/media/someone/A rather long volume label/backup";
  settings.DestinationText = mode == MODE_BURN
                                 ? "stdio:/home/someone/Documents/recovered discs/disc.iso"
                                 : settings.DestinationDrive;
  settings.BurnToDisc = mode == MODE_BURN ? 1 : 0;
  return std::make_unique<CVelmoraQelProcessingDialog>(recovery, mode, SaveRun(settings));
}

void Show(QWidget* page) {
  page->show();
  QVERIFY(QTest::qWaitForWindowExposed(page));
}

}  // namespace

class PageLayouts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The language of the environment, as the program takes it.
    QVERIFY(InstallTranslations(LanguageFromEnvironment()));
    QVERIFY(machine_.isValid());
    roots_ = test::EmptyMachine(machine_.path());
  }

  void drivePage() {
    Recovery recovery;
    DriveListState state;
    state.Roots = roots_;
    const QString image = FixturePath(QStringLiteral("fat16.img"));
    CDriveSelectDialog page(recovery, state, {image, FixturePath(QStringLiteral("ntfs.img"))});
    Show(&page);
    QTRY_VERIFY(!page.Entries().empty());
    QCOMPARE(page.size(), QSize(650, 500));
    CheckPage(&page, QStringLiteral("layout_drive_page"));
  }

  void processingPages_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("scan") << int(MODE_SCAN);
    QTest::newRow("save") << int(MODE_SAVE);
    QTest::newRow("burn") << int(MODE_BURN);
  }
  void processingPages() {
    QFETCH(int, mode);
    Recovery recovery;
    QVERIFY(ScanFixture(recovery, QStringLiteral("found.img")));
    const auto page = ProcessingPage(recovery, mode);
    QCOMPARE(page->size(), QSize(650, 500));
    CheckPage(page.get(), QStringLiteral("layout_processing_") + QTest::currentDataTag());
  }

  void foundPageShowsEveryColumnAndResizes() {
    Recovery recovery;
    QVERIFY(ScanFixture(recovery, QStringLiteral("found.img")));
    CVelmoraDataFoundDialog page(recovery);
    Show(&page);
    CheckPage(&page, QStringLiteral("layout_found_page"));
    // Opened wide enough for all its columns: nothing to scroll sideways.
    QTreeView* list = page.List();  // the list control is a tree view with columns
    int columns = 0;
    for (int i = 0; i < list->header()->count(); ++i) columns += list->header()->sectionSize(i);
    QVERIFY2(columns <= list->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(columns).arg(list->viewport()->width())));
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QVERIFY(page.width() >= 650 && page.height() >= 500);
    QStringList problems = test::ColumnProblems(list);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // Narrowed by the user, the names still show whole in their tool tips.
    const int nameWidth = list->header()->sectionSize(0);
    list->header()->resizeSection(0, list->header()->sectionSizeHint(0));
    problems = test::ColumnProblems(list);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    list->header()->resizeSection(0, nameWidth);

    // The splitter between the tree and the list follows the mouse.
    QSplitter* splitter = page.Splitter();
    QVERIFY(splitter != nullptr);
    const int treeBefore = page.Tree()->width();
    QWidget* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QMouseEvent drag(QEvent::MouseMove, QPointF(grip + QPoint(80, 0)),
                     handle->mapToGlobal(QPointF(grip + QPoint(80, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drag);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(80, 0));
    QTRY_COMPARE(page.Tree()->width(), treeBefore + 80);

    // Larger, the list takes the room; smaller than the default it does not go.
    page.resize(1200, 640);
    QTRY_COMPARE(page.size(), QSize(1200, 640));
    QVERIFY(page.List()->width() > list->header()->length());
    CheckPage(&page, QStringLiteral("found_data_wide"));
    page.resize(300, 200);
    QTRY_VERIFY(page.width() >= 650 && page.height() >= 500);
    CheckPage(&page, QStringLiteral("layout_found_page_smallest"));
  }

  void findDialog_data() {
    QTest::addColumn<bool>("options");
    QTest::newRow("collapsed") << false;
    QTest::newRow("expanded") << true;
  }
  void findDialog() {
    QFETCH(bool, options);
    FindState find;
    find.FindMatchCase = options;
    CFindDialog dialog(find);
    Show(&dialog);
    QCOMPARE(dialog.size(), options ? CFindDialog::kExpanded : CFindDialog::kCollapsed);
    CheckPage(&dialog, QStringLiteral("layout_find_") + QTest::currentDataTag());
  }

  void savingOptions() {
    Recovery recovery;
    QVERIFY(
        OpenLogicalDrive(recovery, FixturePath(QStringLiteral("fat16.img")).toStdString()).Ok());
    // A long home folder is in both folder lists from the start.
    QTemporaryDir home(QDir::tempPath() +
                       QStringLiteral("/a home folder with a rather long name XXXXXX"));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    CSavingOptionsSheet sheet(recovery.VolumeContext);
    if (oldHome.isNull()) {
      qunsetenv("HOME");
    } else {
      qputenv("HOME", oldHome);
    }
    Show(&sheet);
    auto* tabs = sheet.findChild<QTabWidget*>();
    QVERIFY(tabs != nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      CheckPage(&sheet, QStringLiteral("layout_saving_options_%1").arg(i));
    }
    // A long folder chosen for the cache widens the sheet.
    auto* cache = sheet.findChild<CFolderList*>(QStringLiteral("cacheDrives"));
    QVERIFY(cache != nullptr);
    cache->AddFolder(QStringLiteral("/media/someone/A rather long volume label/backup/cache"));
    CheckPage(&sheet, QStringLiteral("layout_saving_options_long_cache"));
    std::forward_list<ExcludedType> types{{"doc"}, {"tmp"}, {"bak"}};
    CExcludedTypesDialog excluded(types, &sheet);
    Show(&excluded);
    CheckPage(&excluded, QStringLiteral("layout_excluded_types"));
  }

  void lostPartitionDialogs() {
    Recovery recovery;
    // A machine without disks says so as the dialog comes up.
    test::AnswerNextModal([](QWidget* box) {
      if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
    });
    CPhysicalDrivesDialog disks(recovery, roots_);
    Show(&disks);
    QCOMPARE(disks.size(), QSize(440, 420));
    CheckPage(&disks, QStringLiteral("layout_physical_drives"));
    CSearchingLogicalDrives search(recovery, 255);
    QCOMPARE(search.size(), QSize(400, 170));
    CheckPage(&search, QStringLiteral("layout_searching"));
  }

  void smallDialogs() {
    CInputName rename(nullptr, QStringLiteral("A file with a long name from the disk.txt"));
    Show(&rename);
    CheckPage(&rename, QStringLiteral("layout_input_name"));
  }

  // The preview window with its three byte views.
  void previewWindow() {
    const QByteArray text("First line of a letter\nSecond line\n");
    PreviewData preview;
    preview.AllocatePreview(static_cast<std::uint64_t>(text.size()) + 512);
    std::memcpy(preview.PreviewBuffer.data(), text.data(), static_cast<std::size_t>(text.size()));
    preview.PreviewLength = static_cast<std::uint64_t>(text.size());
    CMainFrame frame(QStringLiteral("letter.txt"), std::move(preview), nullptr);
    Show(&frame);
    CheckPage(&frame, QStringLiteral("layout_preview"));
  }

  // A larger font: the fixed pages grow instead of cutting their texts.
  void largerFontGrowsFixedPages() {
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPixelSize(22);
    QApplication::setFont(large);
    Recovery recovery;
    {
      CSearchingLogicalDrives search(recovery, 255);
      CheckPage(&search, QStringLiteral("layout_searching_large_font"));
    }
    // The processing page grows to its wrapped explanation and its last lines.
    QVERIFY(ScanFixture(recovery, QStringLiteral("found.img")));
    for (const int mode : {MODE_SCAN, MODE_SAVE, MODE_BURN}) {
      const auto page = ProcessingPage(recovery, mode);
      CheckPage(page.get(), QStringLiteral("layout_processing_%1_large_font").arg(mode));
    }
    QApplication::setFont(before);
  }

 private:
  QTemporaryDir machine_;
  SystemRoots roots_;
};

QTEST_MAIN(PageLayouts)
#include "test_page_layouts.moc"
