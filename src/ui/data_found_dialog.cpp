/*
 * Shows the recovered tree as folders beside a file list, lets the user tick, find and preview
 * items, and ends with exit, back or save. FillTree builds an index over the tree, a TreeSelection
 * for the ticks and the models the views show; ReleaseTree takes them down before others may
 * change the tree. A tick goes through TreeSelection, whose returned changes refresh the models,
 * the labels and the Save button. currentNode_ is the folder chosen in the tree; it is set before
 * the page moves the tree's selection, so that the change signal does not list the folder again.
 */
#include "ui/data_found_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <utility>
#include <vector>

#include "output/destination_space.h"
#include "output/item_preview.h"
#include "output/temporary_copy.h"
#include "platform/removable_device.h"
#include "presentation/size_text.h"
#include "saved_scan/scan_source.h"
#include "ui/find_dialog.h"
#include "ui/flat_view_model.h"
#include "ui/found_models.h"
#include "ui/found_texts.h"
#include "ui/hover_button.h"
#include "ui/image_view_window.h"
#include "ui/main_frame.h"
#include "ui/page_chrome.h"
#include "ui/saving_options_sheet.h"
#include "ui/tx_list_ctrl.h"
#include "ui/udisks_opener.h"
#include "ui/ui_resources.h"
#include "ui/worker_job.h"
#include "volume/find_search.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"

namespace velmora::ui {

namespace {

constexpr QSize kPageSize(650, 500);
constexpr int kTreeWidth = 200;
const char kHelpTopic[] = "undeleteselectdatatorestore.htm";

// Draws the program's 13 x 13 check images in place of the style's item check boxes: empty box,
// partial tick, full tick.
class CheckImageStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_IndicatorItemViewItemCheck) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    // State_On is tested first; a box with neither flag falls through to image 1, the empty one.
    const int image = option->state & State_On ? 3 : option->state & State_NoChange ? 2 : 1;
    const QPixmap pixmap = CheckImage(image);
    // Six pixels on either side of the centre make 13: with the centre at x = 20 the image covers
    // 14 to 26.
    const QRect target(option->rect.center() - QPoint(6, 6), QSize(13, 13));
    painter->drawPixmap(target, pixmap);
  }
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    // The reported size has to equal the drawn one, since the style uses it to place the icon and
    // text beside the box.
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return 13;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

QString SizeText(std::uint64_t bytes) {
  return QStringLiteral(" [") + QString::fromStdString(FormatExactSize(bytes)) +
         QStringLiteral("]");
}

QString NameOf(const RecoveredItem& item) {
  // The length is passed along, so the name needs no terminating zero.
  return QString::fromUtf16(item.Name.data(), static_cast<qsizetype>(item.Name.size()));
}

void CentreOn(QWidget* window, QWidget* over) {
  // A window without a screen falls back to its own rectangle as the area to centre in.
  const QRect area = over->screen() ? over->screen()->availableGeometry() : over->geometry();
  window->move(area.center() - window->rect().center());
}

}  // namespace

// Builds the controls, settles the ticks, then lets FillTree count and index the tree. The labels
// and the opening size come last because they depend on those counts and on the sized columns.
// `recovery` is kept by reference and must outlive the page.
CVelmoraDataFoundDialog::CVelmoraDataFoundDialog(Recovery& recovery, QWidget* parent, SaveRun save)
    : QDialog(parent), nextSave_(std::move(save)), recovery_(recovery) {
  setWindowTitle(UiString(150));
  setWindowIcon(AppIcon());
  // The page can be resized and maximised; it never gets smaller than its controls need.
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  CreateControls();

  RecoveredTree& tree = recovery_.Tree;
  TreeTotals& totals = tree.Totals;
  // A saved scan opened again shows the ticks it was saved with.
  keepTicks_ = recovery_.KeepTicks;
  // The wish is used up here, so a later page over the same recovery clears its ticks unless the
  // flag is set again.
  recovery_.KeepTicks = false;
  if (tree.RootItem && !keepTicks_) {
    ClearCheckMarks(tree.RootItem);
    // A save leaves the root ticked; kept, it would make the first click on Root untick nothing.
    tree.RootItem->CheckMark = 0;
  }
  // FillTree zeroes only TotalBytes itself, so the other counts are reset here before it runs.
  totals.SelectedBytes = 0;
  totals.SelectedFiles = 0;
  totals.SelectedFolders = 0;
  totals.TotalFiles = 0;
  totals.TotalFolders = 0;
  FillTree();
  // Save starts enabled only for ticks restored from a saved scan; otherwise nothing is ticked
  // yet.
  save_->setEnabled(keepTicks_ && ticks_->SaveAllowed());
  saveScan_->setEnabled(tree.RootItem != nullptr);
  findNext_->setEnabled(false);
  UpdateSourceNote();
  tree.Find.LastFoundItem = nullptr;

  // Written after FillTree, which is where the totals are counted.
  totalFiles_->setText(UiFormat(230, totals.TotalFiles));
  totalFolders_->setText(UiFormat(232, totals.TotalFolders));
  totalData_->setText(UiString(240) + SizeText(totals.TotalBytes));
  WriteSelectionLabels();

  // Looked up once and kept: PreviewsAllowed and PreviewChosen refuse previews when the program
  // itself runs from a removable device.
  programOnRemovable_ =
      FolderOnRemovableDevice(QCoreApplication::applicationDirPath().toStdString());
  OpenWideEnough();
}

// Measures sample texts instead of the rows, so the cost does not grow with the folder. The header
// must already have its model, as the sections come from it.
void CVelmoraDataFoundDialog::SizeColumns() {
  QHeaderView* header = list_->header();
  const QFontMetrics metrics = list_->fontMetrics();
  QStyle* style = list_->style();
  // A cell's text sits between the style's margins.
  const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1);
  const int air = metrics.averageCharWidth();  // keeps neighbouring columns' texts apart
  const auto widest = [&metrics](const QStringList& texts) {
    int width = 0;
    for (const QString& text : texts) width = std::max(width, metrics.horizontalAdvance(text));
    return width;
  };
  // The longest text each column shows: sizes in bytes up to 10 GB, the dates' fixed forms and
  // the conditions in the program's language.
  QStringList conditions;
  for (int id = 302; id <= 306; ++id) conditions << UiString(id);
  const std::vector<QStringList> samples = {{},
                                            {QStringLiteral("9999999999")},
                                            {QStringLiteral("12-28-2088")},
                                            {QStringLiteral("12-28-2088")},
                                            conditions,
                                            {QStringLiteral("12-28-2088 23:58")}};
  // Starts at 1 because the name column is sized separately below, and stops at the shorter of the
  // header and the samples.
  for (int column = 1; column < std::min<int>(header->count(), samples.size()); ++column) {
    // The header's own hint is the lower limit, so a short sample cannot cut a long column title.
    header->resizeSection(
        column, std::max(header->sectionSizeHint(column), widest(samples[column]) + margins + air));
  }
  // Beside its check box and icon the name column shows a typical name whole; longer names
  // show whole in their tool tip, and the user can widen the column.
  const int decoration = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list_) +
                         style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list_) +
                         3 * margins + air;
  const int nameWidth = decoration + widest({QStringLiteral("Holiday photos 2024-06.jpeg")});
  // Kept for OpenWideEnough, which may narrow the name column to this width on a small screen.
  shortNameWidth_ = decoration + widest({QStringLiteral("Letter 12.doc")});
  header->resizeSection(0, std::max(header->sectionSizeHint(0), nameWidth));
}

void CVelmoraDataFoundDialog::OpenWideEnough() {
  // Every column of the list in view without scrolling sideways, on a screen that has the room.
  QHeaderView* header = list_->header();
  const auto columns = [header] {
    int width = 0;
    for (int i = 0; i < header->count(); ++i) {
      if (!header->isSectionHidden(i)) width += header->sectionSize(i);
    }
    return width;
  };
  // What the list needs besides its columns: a frame on both sides, the vertical scroll bar and
  // two pixels to spare.
  const int listChrome =
      2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width() + 2;
  const QMargins margins = layout()->contentsMargins();
  const int extra = margins.left() + margins.right();
  const int smallestTree = std::max(tree_->minimumSizeHint().width(), tree_->minimumWidth());
  int treeWidth = std::max(kTreeWidth, smallestTree);
  // Reads treeWidth and the section sizes afresh on each call, so it gives the new total after
  // every narrowing step below.
  const auto wantedWidth = [&] {
    return treeWidth + splitter_->handleWidth() + columns() + listChrome + extra;
  };
  // On a narrow screen the tree and the name column give up room before anything scrolls:
  // the tree down to three quarters, the name column to a short name, then both to their least.
  if (const QScreen* shown = screen()) {
    const int room = shown->availableGeometry().width();
    // Takes away only what is missing, down to `least`. With 900 wanted, room for 800 and a tree
    // of 200 whose least is 150, the tree gives 50 and the names are asked for the other 50.
    const auto narrowTree = [&](int least) {
      if (wantedWidth() > room) treeWidth = std::max(least, treeWidth - (wantedWidth() - room));
    };
    const auto narrowNames = [&](int least) {
      if (wantedWidth() > room)
        header->resizeSection(0, std::max(least, header->sectionSize(0) - (wantedWidth() - room)));
    };
    narrowTree(std::max(smallestTree, kTreeWidth * 3 / 4));
    narrowNames(shortNameWidth_);
    narrowTree(smallestTree);
    narrowNames(std::max(header->sectionSizeHint(0), shortNameWidth_ * 2 / 3));
  }
  QSize wanted(wantedWidth(), kPageSize.height());
  // The screen's limit is applied after this, so in the wanted size it wins over the page's usual
  // size.
  wanted = wanted.expandedTo(kPageSize).expandedTo(layout()->totalMinimumSize());
  if (const QScreen* shown = screen()) wanted = wanted.boundedTo(shown->availableGeometry().size());
  resize(wanted);
  // Without explicit sizes the splitter would divide the width by its own rules and undo the tree
  // width worked out above.
  splitter_->setSizes({treeWidth, wanted.width() - treeWidth});
}

// Repeats the clean-up of done() for a page destroyed without it. Both calls can run twice: views
// without a model and empty pointers are left as they are.
CVelmoraDataFoundDialog::~CVelmoraDataFoundDialog() {
  ClosePreviews();
  ReleaseTree();
  // The views outlive this object's members; they must not keep the check-image style.
  tree_->setStyle(nullptr);
  list_->setStyle(nullptr);
}

void CVelmoraDataFoundDialog::CreateControls() {
  // Made before the views, which only borrow it: setStyle does not take ownership, so this object
  // must live as long as a view uses it.
  checkStyle_ = std::make_unique<CheckImageStyle>();

  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("treeListSplitter"));
  splitter_->setChildrenCollapsible(false);

  tree_ = new QTreeView(splitter_);
  tree_->setObjectName(QStringLiteral("folderTree"));
  tree_->setHeaderHidden(true);
  tree_->setUniformRowHeights(true);
  tree_->setStyle(checkStyle_.get());
  tree_->setAccessibleName(UiString(found_texts::kFolderTree));
  tree_->setMinimumWidth(120);

  list_ = new CTXListCtrl(splitter_);
  list_->setObjectName(QStringLiteral("fileList"));
  list_->setUniformRowHeights(true);
  list_->setStyle(checkStyle_.get());
  list_->SetEmptyText(UiString(175));
  // Several rows can be selected at once, which is what TickSelectedRows works on.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(false);
  // Only once both views exist: the filter looks at the list for the tree's events too.
  tree_->installEventFilter(this);
  list_->installEventFilter(this);
  // Mouse events of a scroll area arrive at its viewport and key events at the list itself, so the
  // filter has to sit on both.
  list_->viewport()->installEventFilter(this);
  list_->setAccessibleName(UiString(found_texts::kFolderContents));
  list_->setMinimumWidth(200);
  splitter_->addWidget(tree_);
  splitter_->addWidget(list_);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);

  const auto label = [this] { return new QLabel(this); };
  totalFiles_ = label();
  totalFolders_ = label();
  totalData_ = label();
  selectedFiles_ = label();
  selectedFolders_ = label();
  selectedData_ = label();
  totalFiles_->setObjectName(QStringLiteral("totalFiles"));
  totalFolders_->setObjectName(QStringLiteral("totalFolders"));
  totalData_->setObjectName(QStringLiteral("totalData"));
  selectedFiles_->setObjectName(QStringLiteral("selectedFiles"));
  selectedFolders_->setObjectName(QStringLiteral("selectedFolders"));
  selectedData_->setObjectName(QStringLiteral("selectedData"));

  const auto button = [this](int textId, const QString& image) {
    auto* b = new QPushButton(UiString(textId), this);
    b->setIcon(QIcon(ButtonImage(image)));
    b->setIconSize(QSize(24, 24));
    // An auto-default button would be pressed by Enter; here Enter is meant to list a folder (see
    // keyPressEvent).
    b->setAutoDefault(false);
    b->setMinimumSize(100, 32);
    return b;
  };
  back_ = button(234, QStringLiteral("back"));
  save_ = button(176, QStringLiteral("save"));
  exit_ = button(177, QStringLiteral("exit"));
  back_->setObjectName(QStringLiteral("back"));
  save_->setObjectName(QStringLiteral("save"));
  exit_->setObjectName(QStringLiteral("exit"));
  saveScan_ = button(1570, QStringLiteral("save"));
  saveScan_->setObjectName(QStringLiteral("saveScan"));
  locate_ = button(1572, QStringLiteral("open"));
  locate_->setObjectName(QStringLiteral("locateSource"));
  // Stays hidden until UpdateSourceNote finds that the content is unreadable and that a saved scan
  // names its file.
  locate_->hide();
  sourceNote_ = new QLabel(this);
  sourceNote_->setObjectName(QStringLiteral("sourceNote"));
  sourceNote_->setWordWrap(true);
  sourceNote_->hide();

  const auto hover = [this](const QString& strip, int tipId) {
    auto* b = new CHoverButton(this);
    b->LoadBitmap(strip);
    b->SetToolTipText(UiString(tipId));
    return b;
  };
  help_ = hover(QStringLiteral("help_strip"), 160);
  find_ = hover(QStringLiteral("find_strip"), 243);
  findNext_ = hover(QStringLiteral("find_next_strip"), 236);
  find_->setObjectName(QStringLiteral("find"));
  findNext_->setObjectName(QStringLiteral("findNext"));
  help_->setObjectName(QStringLiteral("help"));

  // Totals on the left, what is ticked on the right, one line each.
  auto* counts = new QGridLayout;
  counts->setHorizontalSpacing(24);
  counts->setVerticalSpacing(4);
  counts->addWidget(totalFiles_, 0, 0);
  counts->addWidget(totalFolders_, 1, 0);
  counts->addWidget(totalData_, 2, 0);
  counts->addWidget(selectedFiles_, 0, 1);
  counts->addWidget(selectedFolders_, 1, 1);
  counts->addWidget(selectedData_, 2, 1);
  counts->setColumnStretch(0, 1);
  counts->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addWidget(help_);
  buttons->addSpacing(20);
  buttons->addWidget(find_);
  buttons->addWidget(findNext_);
  filterButton_ = new QPushButton(UiString(1613), this);
  filterButton_->setObjectName(QStringLiteral("filter"));
  filterButton_->setToolTip(UiString(1640));
  filterButton_->setAutoDefault(false);
  buttons->addWidget(filterButton_);
  buttons->addStretch(1);
  buttons->addWidget(locate_);
  buttons->addWidget(saveScan_);
  buttons->addWidget(back_);
  buttons->addWidget(save_);
  buttons->addWidget(exit_);
  // A crowded row must not cut a button's text: the page is never made narrower than that.
  for (QPushButton* b : {filterButton_, locate_, saveScan_, back_, save_, exit_}) {
    b->setMinimumWidth(std::max(b->minimumWidth(), b->sizeHint().width()));
  }

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(10, 10, 10, 8);
  page->setSpacing(8);
  page->addWidget(splitter_, 1);
  page->addWidget(CreateFlatViewControls());
  page->addLayout(counts);
  page->addWidget(sourceNote_);
  page->addWidget(new CEtchedLine(this));
  page->addLayout(buttons);
  // The layout's minimum can exceed the usual page size, for instance with long translated
  // buttons, so the larger of the two is taken in each direction.
  setMinimumSize(kPageSize.expandedTo(page->totalMinimumSize()));

  // The views first, then the controls along the bottom edge from left to right.
  setTabOrder(tree_, list_);
  setTabOrder(list_, help_);
  setTabOrder(help_, find_);
  setTabOrder(find_, findNext_);
  setTabOrder(findNext_, filterButton_);
  setTabOrder(filterButton_, locate_);
  setTabOrder(locate_, saveScan_);
  setTabOrder(saveScan_, back_);
  setTabOrder(back_, save_);
  setTabOrder(save_, exit_);

  connect(exit_, &QPushButton::clicked, this, &CVelmoraDataFoundDialog::OnExit);
  connect(back_, &QPushButton::clicked, this, &CVelmoraDataFoundDialog::OnBack);
  connect(save_, &QPushButton::clicked, this, &CVelmoraDataFoundDialog::OnSave);
  connect(saveScan_, &QPushButton::clicked, this, &CVelmoraDataFoundDialog::OnSaveScan);
  connect(locate_, &QPushButton::clicked, this, &CVelmoraDataFoundDialog::OnLocateSource);
  connect(find_, &CHoverButton::clicked, this, &CVelmoraDataFoundDialog::OnFind);
  connect(findNext_, &CHoverButton::clicked, this, &CVelmoraDataFoundDialog::OnFindNext);
  connect(filterButton_, &QPushButton::clicked, this, &CVelmoraDataFoundDialog::OnFilter);
  connect(help_, &CHoverButton::clicked, this, [this] { ShowHelp(this, kHelpTopic); });
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, this,
          &CVelmoraDataFoundDialog::OnFind);
  // The shortcut works whatever the button's state, so the state is tested here to keep F3 silent
  // when there is no search to go on with.
  connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, [this] {
    if (findNext_->isEnabled()) OnFindNext();
  });
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [this] { ShowHelp(this, kHelpTopic); });
  // The tree's currentChanged signal is connected in FillTree instead, because setModel gives the
  // view a new selection model each time.
  connect(tree_, &QTreeView::clicked, this, &CVelmoraDataFoundDialog::OnTreeClicked);
  connect(list_->header(), &QHeaderView::sectionClicked, this,
          &CVelmoraDataFoundDialog::OnHeaderClicked);
}

// Starts the checks that judge the content of found files while the page is open. Any earlier run
// ends first, as it works on the same tree.
void CVelmoraDataFoundDialog::StartContentChecks() {
  contentChecks_.reset();
  // A tree with no volume behind it has no content to check.
  if (!recovery_.Tree.RootItem || !listModel_ || !recovery_.VolumeContext.DeviceHandle) return;
  // The checks run while the page is shown; their verdicts reach the list at most a few times a
  // second, however fast they come.
  contentChecks_ = std::make_unique<BackgroundContentChecks>(
      recovery_.VolumeContext, recovery_.Tree.RootItem, [this] {
        // Only the first verdict of a batch posts a refresh; the rest return here until the timer
        // clears the flag. Five hundred verdicts within 200 ms lead to one repaint.
        if (contentRefreshPosted_.exchange(true)) return;
        // The queued call moves the work to the page's own thread, where the timer and the models
        // may be used. With the page as context, calls still pending are dropped when it is
        // destroyed.
        QMetaObject::invokeMethod(
            this,
            [this] {
              QTimer::singleShot(200, this, [this] {
                // Cleared before the refresh, so a verdict that arrives during it posts another
                // one instead of being lost.
                contentRefreshPosted_ = false;
                // The page may have released its tree while the timer ran; then there is nothing
                // left to refresh.
                if (!listModel_ || !contentChecks_) return;
                listModel_->ConditionsChanged(contentChecks_->Count());
                FitConditionColumn();
              });
            },
            Qt::QueuedConnection);
      });
  // The model gets a plain pointer; contentChecks_ remains the owner.
  listModel_->SetContentChecks(contentChecks_.get());
}

// The list's column that shows a deleted file's condition.
constexpr int kConditionColumn = 4;

void CVelmoraDataFoundDialog::FitConditionColumn() {
  // A condition with its content's verdict is longer than the column was made for: the column,
  // and the page as far as the screen has room, grow to show it whole.
  QHeaderView* header = list_->header();
  // Fitting to the content can also shrink the column. The old width is remembered so that it can
  // be put back, and the column only ever grows here.
  const int before = header->sectionSize(kConditionColumn);
  list_->resizeColumnToContents(kConditionColumn);
  if (header->sectionSize(kConditionColumn) <= before) {
    header->resizeSection(kConditionColumn, before);
    return;
  }
  // The part of the columns that no longer fits the view. Nothing is done when they still fit, or
  // when the page is maximised and cannot grow.
  const int over = header->length() - list_->viewport()->width();
  if (over <= 0 || isMaximized()) return;
  const QScreen* shown = screen();
  const int room = shown ? shown->availableGeometry().width() : width() + over;
  // The page grows by what is missing but not past the screen, and never shrinks. At width 900,
  // over 60 and room 930 it becomes 930; a page already 1000 wide on that screen stays at 1000.
  resize(std::min(width() + over, std::max(width(), room)), height());
}

// Rebuilds everything that is derived from the tree. The old objects go first, views before
// models, so that no view is left with a model already destroyed.
void CVelmoraDataFoundDialog::FillTree() {
  contentChecks_.reset();
  tree_->setModel(nullptr);
  list_->setModel(nullptr);
  treeModel_.reset();
  listModel_.reset();
  flatModel_.reset();
  ticks_.reset();
  RecoveredTree& tree = recovery_.Tree;
  TreeTotals& totals = tree.Totals;
  totals.TotalBytes = 0;
  std::size_t foldersBelow = 0;
  if (tree.RootItem) {
    totals.CountTree(tree.RootItem);
    // Kept without the root, as the index wants it. For 10 files and 3 folders under the root the
    // index gets 13 items and 3 folders, while the label shows 4 folders.
    foldersBelow = totals.TotalFolders;
    totals.TotalFolders += 1;  // the root counts as a folder
  }
  index_ =
      std::make_unique<TreeIndex>(tree.RootItem, totals.TotalFiles + foldersBelow, foldersBelow);
  ticks_ = std::make_unique<TreeSelection>(*index_, totals);
  // Only ticks carried over from a saved scan have to be restored and counted; in the other case
  // the constructor has already cleared the marks and the selected totals.
  if (keepTicks_) {
    ticks_->RestoreStates();
    ticks_->Recount();
  }
  // The models do not change ticks themselves. A click on a check box comes back through these
  // callbacks, so the labels and the Save button always follow.
  treeModel_ = std::make_unique<FolderTreeModel>(
      *index_, [this](std::uint32_t node) { TickTreeNode(node); });
  listModel_ =
      std::make_unique<FolderListModel>(*index_, tree.Find, [this](int row) { TickListRow(row); });
  // A row of the flat list takes the opposite of its present mark: 0 becomes 1, and any other
  // value, a partial tick included, becomes 0.
  flatModel_ = std::make_unique<FlatViewModel>(*index_, [this](int row) {
    TickFlatRows({row}, flatModel_->ItemAt(row)->CheckMark != 0 ? 0 : 1);
  });
  tree_->setModel(treeModel_.get());
  list_->setModel(listModel_.get());
  // The keyboard moves the tree's current item; the list follows it as it follows a click.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { OnTreeCurrentChanged(current); });
  // Has to follow setModel, since the header has no sections before that.
  SizeColumns();
  // Set before the tree's selection moves to node 0 below, so OnTreeCurrentChanged sees no change
  // and the root is listed only once.
  currentNode_ = 0;
  StartContentChecks();
  // Without a root there is no node 0 to list, expand or select.
  if (index_->NodeCount() == 0) return;
  ListFolder(0);
  tree_->expand(treeModel_->IndexOfNode(0));
  SelectTreeNode(0);
}

// Shows the folder `node` in the list and leaves the flat view if it is on. It does not touch
// currentNode_ or the tree's selection; that is up to the caller.
void CVelmoraDataFoundDialog::ListFolder(std::uint32_t node) {
  if (FlatShown()) LeaveFlatView();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  listModel_->ShowFolder(node);
  // The chosen order holds for every folder until the user picks another.
  if (sortColumn_ >= 0) listModel_->sort(sortColumn_, sortOrder_);
  QApplication::restoreOverrideCursor();
  // Another folder can hold longer conditions than the column was last fitted to.
  if (contentChecks_) FitConditionColumn();
}

// Moves both the current item and the selection, which fires OnTreeCurrentChanged. Set
// currentNode_ to `node` first, or the folder is listed from there as well.
void CVelmoraDataFoundDialog::SelectTreeNode(std::uint32_t node) {
  const QModelIndex at = treeModel_->IndexOfNode(node);
  tree_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
}

// Also catches a click on the folder that is already current, for which no change signal comes. In
// the flat view that click brings the folder's own list back.
void CVelmoraDataFoundDialog::OnTreeClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  currentNode_ = FolderTreeModel::NodeOfIndex(index);
  SelectTreeNode(currentNode_);
  // The press that made it current has listed it already.
  if (FlatShown() || listModel_->Folder() != currentNode_) ListFolder(currentNode_);
}

void CVelmoraDataFoundDialog::OnTreeCurrentChanged(const QModelIndex& current) {
  // The page's own moves set currentNode_ first and list the folder themselves.
  if (!current.isValid() || FolderTreeModel::NodeOfIndex(current) == currentNode_) return;
  currentNode_ = FolderTreeModel::NodeOfIndex(current);
  ListFolder(currentNode_);
}

void CVelmoraDataFoundDialog::OnExit() {
  const TreeTotals& totals = recovery_.Tree.Totals;
  // The question comes only when something is ticked, and its default answer is No, so a stray
  // Enter does not leave the page.
  if ((totals.SelectedFiles != 0 || totals.SelectedFolders != 0) &&
      UiMessage(this, found_texts::kExitUnsaved, MessageKind::Confirm,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  // Exit and Back both close with Rejected; ending_ is what tells them apart.
  ending_ = Ending::Exit;
  done(QDialog::Rejected);
}

// Does not close the page: Enter lists the tree's current folder again. Only done() ends the
// dialog, and OnExit, OnBack and OnSave call it directly.
void CVelmoraDataFoundDialog::accept() {
  const QModelIndex selected = tree_->currentIndex();
  if (!selected.isValid()) return;
  currentNode_ = FolderTreeModel::NodeOfIndex(selected);
  ListFolder(currentNode_);
}

// Empty on purpose of the flow above: QDialog's version would close the page and skip the question
// in OnExit.
void CVelmoraDataFoundDialog::reject() {}

// Ignoring the event keeps the page open when its window is asked to close; the buttons are the
// way out.
void CVelmoraDataFoundDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

void CVelmoraDataFoundDialog::keyPressEvent(QKeyEvent* event) {
  // Handled before QDialog sees the key, which would otherwise look for a default button to press.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  // Swallowed here, so Escape does not even reach reject().
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

// The common end of exit, back and save. Previews and models go before QDialog::done, because once
// that lets exec() return the caller may free the tree.
void CVelmoraDataFoundDialog::done(int result) {
  ClosePreviews();
  ReleaseTree();
  QDialog::done(result);
}

void CVelmoraDataFoundDialog::ReleaseTree() {
  // What runs after this page (a new drive page, a save) may free or change the tree.
  contentChecks_.reset();
  // The order follows who uses whom: views let go of the models, then the models and ticks go, and
  // last the index they were built on.
  tree_->setModel(nullptr);
  list_->setModel(nullptr);
  treeModel_.reset();
  listModel_.reset();
  flatModel_.reset();
  ticks_.reset();
  index_.reset();
  // The same reset OnFind does before a new search, so a later search does not go on from this
  // page's position.
  recovery_.Tree.Find.StartFindSeries();
}

void CVelmoraDataFoundDialog::OnBack() {
  // The wizard starts over at a new drive page.
  ending_ = Ending::Back;
  done(QDialog::Rejected);
}

void CVelmoraDataFoundDialog::OnSave() {
  // Saving needs the files' content, so a saved scan whose source is missing stops here with the
  // reason.
  if (!ContentReadable()) return;
  CSavingOptionsSheet options(recovery_.VolumeContext, this, nextSave_.Settings);
  options.SetSelectedBytes(BytesToWrite(recovery_));
  if (options.exec() != QDialog::Accepted) {
    // Types added to the list stay listed for the next time, as the boxes do not.
    nextSave_.Settings.ExcludedTypeList = options.Settings().ExcludedTypeList;
    return;
  }
  saveMode_ = options.Mode();
  // Taken only after the sheet was accepted. The sheet's settings are then put over those that
  // came with the run.
  saveRun_ = nextSave_.Next();
  saveRun_.Settings = options.Settings();
  // The save worker owns the tree from now on: this page and its views go first.
  ending_ = Ending::Save;
  done(QDialog::Accepted);
}

// Ticks or unticks a folder from the tree and brings everything that shows ticks up to date. The
// totals are changed by ticks_, so the labels must be written after that call.
void CVelmoraDataFoundDialog::TickTreeNode(std::uint32_t node) {
  const auto changes = ticks_->TickTreeNode(node);
  // The model knows nothing of the view, so it is handed a test that says which folders are open
  // on screen.
  treeModel_->StatesChanged(changes.changedNodes, changes.changedSubtree,
                            [this](const QModelIndex& at) { return tree_->isExpanded(at); });
  WriteSelectionLabels();
  // The folder may itself be a row of the list, or the list may show what lies inside it; either
  // way its marks can have changed.
  RefreshListChecks(index_->Node(node).item);
  save_->setEnabled(ticks_->SaveAllowed());
}

// The counterpart of TickTreeNode for a row of the folder list. The listed folder is passed with
// the item, as the tree's nodes change along with it.
void CVelmoraDataFoundDialog::TickListRow(int row) {
  RecoveredItem* item = listModel_->ItemAt(row);
  const auto changes = ticks_->TickListItem(listModel_->Folder(), item);
  listModel_->ChecksChanged(row);
  treeModel_->StatesChanged(changes.changedNodes, changes.changedSubtree,
                            [this](const QModelIndex& at) { return tree_->isExpanded(at); });
  WriteSelectionLabels();
  save_->setEnabled(ticks_->SaveAllowed());
}

// In the flat view every row is refreshed, since a folder's tick can reach files anywhere in the
// list. Otherwise the folder's own row is passed on, and a negative row when it is not listed.
void CVelmoraDataFoundDialog::RefreshListChecks(const RecoveredItem* item) {
  if (FlatShown()) {
    flatModel_->ChecksChanged(-1);
    return;
  }
  listModel_->ChecksChanged(listModel_->RowOf(item));
}

// Only shows the selected totals, so it belongs after each change made through ticks_.
void CVelmoraDataFoundDialog::WriteSelectionLabels() {
  const TreeTotals& totals = recovery_.Tree.Totals;
  selectedFiles_->setText(UiFormat(231, totals.SelectedFiles));
  selectedFolders_->setText(UiFormat(233, totals.SelectedFolders));
  selectedData_->setText(UiString(241) + SizeText(totals.SelectedBytes));
}

// Goes one level down in the tree. currentNode_ must still be the parent when this is called: the
// child is looked up under it, and ListFolder, which callers run first, leaves it alone.
void CVelmoraDataFoundDialog::RevealChildFolder(const RecoveredItem* folder) {
  const QModelIndex current = treeModel_->IndexOfNode(currentNode_);
  if (treeModel_->rowCount(current) > 0) tree_->expand(treeModel_->index(0, 0, current));
  const auto child = index_->ChildNodeOf(currentNode_, folder);
  if (!child) return;
  // Set before the selection moves, so that the change signal does not list the folder a second
  // time.
  currentNode_ = *child;
  SelectTreeNode(currentNode_);
  tree_->setFocus();
  // Climbs from the folder to the root, so that every level above it is open and the selected node
  // is in sight.
  for (QModelIndex at = treeModel_->IndexOfNode(currentNode_); at.isValid(); at = at.parent()) {
    tree_->expand(at);
  }
}

// Finds the folder anywhere in the tree, unlike RevealChildFolder, and does not list it. A folder
// without a node leaves the current one as it was.
void CVelmoraDataFoundDialog::RevealFolder(const RecoveredItem* folder) {
  const auto node = index_->NodeOf(folder);
  if (!node) return;
  currentNode_ = *node;
  SelectTreeNode(currentNode_);
  for (QModelIndex at = treeModel_->IndexOfNode(currentNode_); at.isValid(); at = at.parent()) {
    tree_->expand(at);
  }
  tree_->setFocus();
}

void CVelmoraDataFoundDialog::OnHeaderClicked(int column) {
  if (FlatShown()) {
    OnFlatHeaderClicked(column);
    return;
  }
  if (column == sortColumn_) {
    // Clicks on columns 1, 1 and 2 sort ascending, descending, then ascending again. ListFolder
    // applies the last choice to folders opened later.
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  } else {
    sortOrder_ = Qt::AscendingOrder;
    sortColumn_ = column;
  }
  list_->header()->setSortIndicatorShown(true);
  list_->header()->setSortIndicator(sortColumn_, sortOrder_);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  listModel_->sort(sortColumn_, sortOrder_);
  QApplication::restoreOverrideCursor();
}

bool CVelmoraDataFoundDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space) {
      const QModelIndex selected = tree_->currentIndex();
      // Node 0 is the root, which Space does not tick. The key is consumed all the same, so the
      // tree view does not act on it.
      if (selected.isValid() && FolderTreeModel::NodeOfIndex(selected) != 0) {
        TickTreeNode(FolderTreeModel::NodeOfIndex(selected));
      }
      return true;
    }
  }
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      OnListKey(*static_cast<QKeyEvent*>(event))) {
    return true;
  }
  if ((watched == list_ || watched == list_->viewport()) && event->type() == QEvent::ContextMenu) {
    auto* menu = static_cast<QContextMenuEvent*>(event);
    // A menu asked for with the mouse belongs to the row under the pointer; one from the keyboard
    // has no useful position and goes to the selection.
    if (menu->reason() == QContextMenuEvent::Mouse) {
      // Mapped from the screen position because the event can come from the list or from its
      // viewport, whose origins differ.
      const QModelIndex at = list_->indexAt(list_->viewport()->mapFromGlobal(menu->globalPos()));
      if (at.isValid()) OnListContextMenu(menu->globalPos(), at.row());
    } else {
      OpenListMenuAtSelection();
    }
    return true;
  }
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // Consumed afterwards, so the view's own double-click handling does not run as well.
    OnListDoubleClick(static_cast<QMouseEvent*>(event)->position().toPoint());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

std::vector<int> CVelmoraDataFoundDialog::SelectedRows() const {
  // From the selection's ranges: asking for the selected rows one by one takes long on a folder
  // of a hundred thousand files.
  std::vector<char> selected(static_cast<std::size_t>(list_->model()->rowCount()), 0);
  // Ranges come in the order they were made and can cover a row more than once. Marking rows in a
  // table removes both effects: ranges 5 to 6 and 2 to 3 give 2, 3, 5, 6.
  for (const QItemSelectionRange& range : list_->selectionModel()->selection()) {
    for (int row = std::max(range.top(), 0); row <= range.bottom(); ++row) {
      if (static_cast<std::size_t>(row) < selected.size()) selected[row] = 1;
    }
  }
  std::vector<int> rows;
  for (std::size_t row = 0; row < selected.size(); ++row) {
    if (selected[row]) rows.push_back(static_cast<int>(row));
  }
  return rows;
}

// The lowest selected row on screen, not the one clicked last; -1 when nothing is selected.
int CVelmoraDataFoundDialog::LastSelectedRow() const {
  const std::vector<int> rows = SelectedRows();
  return rows.empty() ? -1 : rows.back();
}

// True means the key was dealt with and goes no further; false lets the list handle it as usual.
bool CVelmoraDataFoundDialog::OnListKey(const QKeyEvent& key) {
  // The Enter key of the number pad carries the keypad modifier; without this it would not count
  // as a plain Enter.
  const Qt::KeyboardModifiers modifiers =
      key.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
  switch (key.key()) {
    case Qt::Key_Space:
      if (modifiers != Qt::NoModifier) return false;
      TickSelectedRows();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      if (modifiers != Qt::NoModifier) return false;
      const QModelIndex current = list_->currentIndex();
      // The current row can be unselected, for example after Ctrl and a click. Enter then does
      // nothing, but is still consumed, or keyPressEvent would list the tree's folder.
      if (!current.isValid() || !list_->selectionModel()->isRowSelected(current.row())) {
        return true;
      }
      RecoveredItem* item = ListItemAt(current.row());
      if (item->IsFolder()) {
        // Into the folder, as a double-click on its icon goes.
        const auto node = index_->ChildNodeOf(listModel_->Folder(), item);
        if (!node) return true;
        ListFolder(*node);
        RevealChildFolder(item);
      } else {
        PreviewChosen(current.row());
      }
      return true;
    }
    case Qt::Key_F10:
      // Plain F10 is left to the system's usual handling; only Shift+F10 opens the menu.
      if (modifiers != Qt::ShiftModifier) return false;
      OpenListMenuAtSelection();
      return true;
    case Qt::Key_Menu:
      OpenListMenuAtSelection();
      return true;
    default:
      return false;
  }
}

void CVelmoraDataFoundDialog::TickSelectedRows() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  // The rows come in ascending order, so this is the lowest one on screen. If row 2 is ticked and
  // row 5 is not, row 5 decides: the mark is 1 and both end ticked.
  const int last = rows.back();
  // Every selected row takes the mark the last one gets, so a mixed selection ends alike.
  const std::uint8_t mark = ListItemAt(last)->CheckMark != 0 ? 0 : 1;
  if (FlatShown()) {
    TickFlatRows(rows, mark);
    return;
  }
  std::vector<RecoveredItem*> items;
  items.reserve(rows.size());
  for (const int row : rows) items.push_back(listModel_->ItemAt(row));
  const auto changes = ticks_->MarkListItems(listModel_->Folder(), items, mark);
  // One changed row is refreshed alone; -1 refreshes the whole list.
  listModel_->ChecksChanged(items.size() == 1 ? last : -1);
  treeModel_->StatesChanged(changes.changedNodes, changes.changedSubtree,
                            [this](const QModelIndex& at) { return tree_->isExpanded(at); });
  WriteSelectionLabels();
  save_->setEnabled(ticks_->SaveAllowed());
}

void CVelmoraDataFoundDialog::OpenListMenuAtSelection() {
  const int last = LastSelectedRow();
  if (last < 0) return;
  // The menu opens just below the last selected row, as if it dropped down from its name.
  const QRect rect = list_->visualRect(list_->model()->index(last, 0));
  OnListContextMenu(list_->viewport()->mapToGlobal(rect.bottomLeft()), last);
}

// Decides whether the menu offers a preview. An empty ContentUnavailable means the source's
// content can be read.
bool CVelmoraDataFoundDialog::PreviewsAllowed() const {
  return !programOnRemovable_ && recovery_.ContentUnavailable.empty();
}

void CVelmoraDataFoundDialog::SetScanRecord(ScanRecord record) {
  scan_ = std::move(record);
  // The record's file name decides whether the button for locating the source is shown, so the
  // note is worked out anew.
  UpdateSourceNote();
}

void CVelmoraDataFoundDialog::UpdateSourceNote() {
  const bool unreadable = !recovery_.ContentUnavailable.empty();
  sourceNote_->setText(unreadable ? UiText(recovery_.ContentUnavailable) : QString());
  sourceNote_->setVisible(unreadable);
  // Only a saved scan says what its source must be.
  locate_->setVisible(unreadable && !scan_.File.empty());
}

// The gate before any work on file content: tells the user the reason and returns false when the
// source cannot be read.
bool CVelmoraDataFoundDialog::ContentReadable() {
  if (recovery_.ContentUnavailable.empty()) return true;
  UiMessage(this, UiString(1586) + QStringLiteral("\n") + UiText(recovery_.ContentUnavailable),
            MessageKind::Error);
  return false;
}

void CVelmoraDataFoundDialog::OnSaveScan() {
  // Suggests the source's name without its last extension in the home folder: "/data/disk.old.img"
  // gives "disk.old" followed by the saved scan's extension.
  const QString suggested = QDir::home().filePath(
      QFileInfo(QString::fromStdString(recovery_.VolumeContext.DevicePath)).completeBaseName() +
      QString::fromLatin1(kSavedScanExtension));
  const QString path =
      QFileDialog::getSaveFileName(this, UiString(1582), suggested, UiString(1573));
  if (!path.isEmpty()) SaveScanTo(path);
}

// Writes the tree with its description and tells the user how it went. `chosen` need not have the
// extension; it is added when missing.
bool CVelmoraDataFoundDialog::SaveScanTo(const QString& chosen) {
  QString path = chosen;
  if (!path.endsWith(QString::fromLatin1(kSavedScanExtension))) {
    path += QString::fromLatin1(kSavedScanExtension);
  }
  // The starting point is what was known when the scan was loaded. Should describing the open
  // source fail, the whole record is taken again, so no half-filled description is written.
  SavedScanInfo info = scan_.Info;
  // An open source is described as it is now; a saved scan without its source keeps what its
  // file said of it.
  if (recovery_.VolumeContext.DeviceHandle && !DescribeScan(recovery_, info)) info = scan_.Info;
  // Set in both cases, since it is the running program that writes the file.
  info.ProgramVersion = QCoreApplication::applicationVersion().toStdString();
  const TableText failure = WriteSavedScan(path.toStdString(), recovery_.Tree, info);
  // An empty text is the sign of success here.
  if (!failure.empty()) {
    UiMessage(this, UiText(failure), MessageKind::Error);
    return false;
  }
  UiMessage(this, UiFormat(1581, path), MessageKind::Information);
  return true;
}

void CVelmoraDataFoundDialog::OnLocateSource() {
  // The dialog starts in the folder of the saved scan.
  const QString path = QFileDialog::getOpenFileName(
      this, UiString(1584), QFileInfo(QString::fromStdString(scan_.File)).absolutePath());
  if (!path.isEmpty()) LocateSource(path);
}

bool CVelmoraDataFoundDialog::LocateSource(const QString& path) {
  // Tries `path` as the source of the saved scan. The callback supplies the way to open it for
  // reading; its failure text is dropped, as the message below is taken from ContentUnavailable.
  const ReopenedSource found = ReopenSavedSource(
      recovery_, scan_.Info, scan_.File, path.toStdString(), {}, [this](const std::string& at) {
        QString failure;
        return OpenForReading(at, this, failure);
      });
  // Runs for a match and a mismatch alike, since the reopening can have changed the reason shown
  // on the page.
  UpdateSourceNote();
  if (found.Match != SourceMatch::Same) {
    UiMessage(this, UiText(recovery_.ContentUnavailable), MessageKind::Error);
    return false;
  }
  UiMessage(this, UiFormat(1585, QString::fromStdString(found.Path)), MessageKind::Information);
  return true;
}

CMainFrame* CVelmoraDataFoundDialog::OpenPreview() const { return preview_.data(); }

void CVelmoraDataFoundDialog::OnListContextMenu(const QPoint& at, int row) {
  RecoveredItem* item = ListItemAt(row);
  QMenu menu(this);
  QAction* preview = nullptr;
  if (!item->IsFolder()) {
    preview = menu.addAction(QIcon(ButtonImage(QStringLiteral("preview"))),
                             UiString(found_texts::kPreview));
    // The entry stays visible but grey when previews are not allowed.
    preview->setEnabled(PreviewsAllowed());
  }
  QAction* tick = menu.addAction(
      UiString(item->CheckMark ? found_texts::kDeselectItem : found_texts::kSelectItem));
  QAction* chosen = menu.exec(at);
  // The test of `chosen` matters: a dismissed menu gives null, and for a folder `preview` is null
  // too, so comparing alone would start a preview.
  if (chosen && chosen == preview) Preview(row);
  if (chosen && chosen == tick) {
    if (FlatShown()) {
      TickFlatRows({row}, item->CheckMark != 0 ? 0 : 1);
    } else {
      TickListRow(row);
    }
  }
}

// A file is previewed from anywhere in its row, but a folder opens only from its icon.
void CVelmoraDataFoundDialog::OnListDoubleClick(const QPoint& at) {
  const QModelIndex index = list_->indexAt(at);
  if (!index.isValid()) return;
  RecoveredItem* item = ListItemAt(index.row());
  if (item->IsFolder()) {
    // Rebuilds the options the row is drawn with, because only the style can say where the icon
    // lies. The check box, icon and text must all be announced, or the icon's place would come out
    // wrong.
    QStyleOptionViewItem option;
    option.initFrom(list_);
    option.rect = list_->visualRect(listModel_->index(index.row(), 0));
    option.features = QStyleOptionViewItem::HasDecoration |
                      QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.decorationSize = list_->iconSize().isValid() ? list_->iconSize() : QSize(16, 16);
    option.icon =
        listModel_->data(listModel_->index(index.row(), 0), Qt::DecorationRole).value<QIcon>();
    option.text = NameOf(*item);
    const QRect icon =
        list_->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, list_);
    if (!icon.contains(at)) return;
    const auto node = index_->ChildNodeOf(listModel_->Folder(), item);
    if (!node) return;
    // The child is listed first, while currentNode_ still names the parent that RevealChildFolder
    // starts from.
    ListFolder(*node);
    RevealChildFolder(item);
    return;
  }
  PreviewChosen(index.row());
}

void CVelmoraDataFoundDialog::PreviewChosen(int row) {
  // Returns without a word when the program runs from a removable device. An unreadable source is
  // left to Preview, which gives the reason.
  if (programOnRemovable_) return;
  Preview(row);
}

bool CVelmoraDataFoundDialog::IsPictureName(const QString& name) {
  // Without a dot the whole name is taken as the extension, so a file called just "png" counts as
  // a picture. Formats are compared without regard to case: "photo.JPG" matches jpg.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? name : name.mid(dot + 1);
  if (extension == QLatin1String("pdf")) return false;
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  for (auto it = formats.crbegin(); it != formats.crend(); ++it) {
    if (extension.compare(QString::fromLatin1(*it), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void CVelmoraDataFoundDialog::Preview(int row) {
  if (!ContentReadable()) return;
  RecoveredItem* item = ListItemAt(row);
  // Taken from the model in use, so it is the name shown in the row, in the folder list and the
  // flat view alike.
  const QString name = list_->model()->data(list_->model()->index(row, 0)).toString();
  if (IsPictureName(name)) {
    PreviewPicture(*item, name);
  } else {
    PreviewCharacters(*item, name);
  }
}

void CVelmoraDataFoundDialog::PreviewPicture(RecoveredItem& item, const QString& name) {
  std::unique_ptr<TemporaryCopy> copy;
  CopyRefusal refused = CopyRefusal::None;
  // The work writes to local variables by reference; they are read only after the call has
  // returned.
  RunWithoutFreezing(this,
                     [&] { copy = TemporaryCopy::Make(recovery_.VolumeContext, item, &refused); });
  if (!copy) {
    // No copy and no refusal means there is nothing to tell, so the preview ends silently.
    if (refused != CopyRefusal::None) {
      UiMessage(this, PictureRefusalText(item.Size, refused), MessageKind::Error);
    }
    return;
  }
  CMainFrame* window = PreviewWindow();
  CImageViewWindow* picture = window->ShowPicture(name);
  // Paints the window with the file's name at once, since loading a large picture can take a
  // while.
  window->repaint();
  picture->SetPath(QString::fromStdString(copy->Path()));
  picture->Load();
  window->repaint();
  // The picture is read from this path, so the copy may go only after Load.
  copy->Remove();
}

void CVelmoraDataFoundDialog::PreviewCharacters(RecoveredItem& item, const QString& name) {
  bool read = false;
  PreviewData preview;
  RunWithoutFreezing(this,
                     [&] { read = ReadItemForPreview(recovery_.VolumeContext, item, preview); });
  if (!read) {
    UiMessage(this, 235, MessageKind::Error);
    return;
  }
  CMainFrame* window = PreviewWindow();
  // The buffer is moved, not copied: from here on the window has it and `preview` must not be
  // used.
  window->ShowBytes(name, std::move(preview));
  window->repaint();
}

CMainFrame* CVelmoraDataFoundDialog::PreviewWindow() {
  // One window serves all previews; a new file replaces the one shown.
  if (preview_) {
    // Brought up in case it is behind the page; it keeps the place and size the user gave it.
    preview_->raise();
    return preview_.data();
  }
  auto* window = new CMainFrame(this);
  preview_ = window;
  window->show();
  // Centred after show, when the window has its real size.
  CentreOn(window, this);
  return window;
}

void CVelmoraDataFoundDialog::ClosePreviews() {
  // Does nothing without an open preview, which also covers the call from done() followed by the
  // destructor's.
  if (preview_) delete preview_.data();
}

void CVelmoraDataFoundDialog::OnFind() {
  FindState& find = recovery_.Tree.Find;
  CFindDialog dialog(find, this);
  // Cancelling ends the running search too: the last hit loses its mark and Find Next is switched
  // off.
  if (dialog.exec() != QDialog::Accepted) {
    find.LastFoundItem = nullptr;
    findNext_->setEnabled(false);
    list_->RefreshLastFound();
    return;
  }
  // The new conditions must be searched from the beginning, not from where an earlier search
  // stopped.
  find.StartFindSeries();
  if (const RecoveredItem* hit = find.FindNextItem(*index_)) {
    findNext_->setEnabled(true);
    ReportHit(hit);
    return;
  }
  UiMessage(this, UiString(found_texts::kSearchNotFound), MessageKind::Information);
  findNext_->setEnabled(false);
  list_->RefreshLastFound();
}

void CVelmoraDataFoundDialog::OnFindNext() {
  if (!findNext_->isEnabled()) return;
  if (const RecoveredItem* hit = recovery_.Tree.Find.FindNextItem(*index_)) {
    ReportHit(hit);
  } else {
    UiMessage(this, UiString(found_texts::kSearchNotFound), MessageKind::Information);
    // At the end of the tree the search is over; a new one has to begin in OnFind.
    findNext_->setEnabled(false);
  }
  list_->RefreshLastFound();
}

// Shows a hit in its folder. The order counts: RevealFolder sets currentNode_, ListFolder lists
// and sorts that folder, and only then does the hit have a row to scroll to.
void CVelmoraDataFoundDialog::ReportHit(const RecoveredItem* hit) {
  RevealFolder(hit->Parent);
  ListFolder(currentNode_);
  const int row = listModel_->RowOf(hit);
  // A hit without a row in the list is not scrolled to, though its folder is still shown.
  if (row >= 0) list_->scrollTo(listModel_->index(row, 0));
  list_->RefreshLastFound();
}

}  // namespace velmora::ui
