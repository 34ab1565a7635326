/*
 * Asks for a name pattern with optional size and date limits and keeps the confirmed criteria in a
 * FindState, from which the dialog fills itself when it is opened again. The constructor builds
 * and connects the widgets, loads the state through ShowLastCriteria and unfolds the options if
 * one is in use. From then on UpdateSearchNow enables the search button only while there is
 * something to search by. OnSearchNow checks the size, writes the state and accepts; the search
 * itself is not run here. Cancelling, or a size that is refused, leaves the state unchanged.
 */
#include "ui/find_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "ui/found_texts.h"
#include "ui/page_chrome.h"
#include "ui/ui_resources.h"
#include "volume/dos_date.h"
#include "volume/find_search.h"

namespace velmora::ui {

namespace {

const char kHelpTopic[] = "undeletefind.htm";

// Packs a picker's date into the 16-bit DOS form. Its year field has seven bits counted from 1980,
// so 2107 is the last year that fits, and the pickers are limited to match.
std::uint16_t DosDateOf(const QDate& date) {
  return CalendarToDosDate(std::chrono::year_month_day{
      std::chrono::year(date.year()), std::chrono::month(static_cast<unsigned>(date.month())),
      std::chrono::day(static_cast<unsigned>(date.day()))});
}

// A value that is no calendar date gives a null QDate, which ShowLastCriteria takes as a sign to
// leave the picker alone.
QDate QDateOf(std::uint16_t dosDate) {
  const auto date = DosDateToCalendar(dosDate);
  if (!date) return {};
  return QDate(static_cast<int>(date->year()), static_cast<int>(unsigned(date->month())),
               static_cast<int>(unsigned(date->day())));
}

}  // namespace

CFindDialog::CFindDialog(FindState& find, QWidget* parent) : QDialog(parent), find_(find) {
  setWindowTitle(UiString(197));

  auto* findWhat = new QLabel(UiString(192), this);
  pattern_ = new QLineEdit(this);
  pattern_->setMinimumWidth(180);
  findWhat->setBuddy(pattern_);
  auto* hint = new QLabel(UiString(251), this);
  hint->setEnabled(false);

  searchNow_ = new QPushButton(UiString(193), this);
  searchNow_->setDefault(true);
  searchNow_->setEnabled(false);
  auto* cancel = new QPushButton(UiString(found_texts::kCancel), this);
  // Push buttons in a QDialog are auto-default and take over Enter when focused. With that off for
  // the other three, Enter keeps meaning the search button.
  cancel->setAutoDefault(false);
  options_ = new QPushButton(UiString(found_texts::kOptionsShow), this);
  options_->setAutoDefault(false);
  auto* help = new QPushButton(UiString(160), this);
  help->setAutoDefault(false);
  // The options button keeps one width whichever way it points.
  options_->setMinimumWidth(std::max(
      {options_->sizeHint().width(), 86,
       options_->fontMetrics().horizontalAdvance(UiString(found_texts::kOptionsHide)) + 24}));

  // The options, below the buttons: hidden together, they take no room.
  optionsBox_ = new QWidget(this);
  matchCase_ = new QCheckBox(UiString(194), optionsBox_);
  sizeOn_ = new QCheckBox(UiString(195), optionsBox_);
  sizeMode_ = new QComboBox(optionsBox_);
  sizeMode_->addItems({UiString(found_texts::kAtMost), UiString(found_texts::kAtLeast)});
  sizeMode_->setCurrentIndex(0);
  size_ = new QLineEdit(QStringLiteral("1024"), optionsBox_);
  // Lets in digits only, but also an empty text and a number of any length, so OnSearchNow still
  // has to check for both a missing and an out-of-range size.
  size_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), size_));
  size_->setMinimumWidth(60);
  kb_ = new QLabel(UiString(found_texts::kKb), optionsBox_);
  dateOn_ = new QCheckBox(UiString(196), optionsBox_);
  dateKind_ = new QComboBox(optionsBox_);
  dateKind_->addItems({UiString(found_texts::kLastAccessed), UiString(found_texts::kCreation)});
  dateKind_->setCurrentIndex(0);
  fromLabel_ = new QLabel(UiString(found_texts::kFrom), optionsBox_);
  from_ = new QDateEdit(QDate::currentDate(), optionsBox_);
  to_ = new QDateEdit(QDate::currentDate(), optionsBox_);
  for (QDateEdit* picker : {from_, to_}) {
    // The range a DOS date can hold.
    picker->setDateRange(QDate(1980, 1, 1), QDate(2107, 12, 31));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("MM-dd-yyyy"));
  }
  toLabel_ = new QLabel(UiString(found_texts::kTo), optionsBox_);
  fromLabel_->setBuddy(from_);
  toLabel_->setBuddy(to_);
  kb_->setBuddy(size_);

  auto* criteria = new QGridLayout;
  criteria->setHorizontalSpacing(6);
  criteria->setVerticalSpacing(4);
  criteria->addWidget(findWhat, 0, 0);
  criteria->addWidget(pattern_, 0, 1);
  criteria->addWidget(hint, 1, 1);
  criteria->setColumnStretch(1, 1);
  criteria->setRowStretch(2, 1);

  auto* commands = new QVBoxLayout;
  commands->setSpacing(6);
  for (QPushButton* button : {searchNow_, cancel, options_, help}) commands->addWidget(button);

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  top->addLayout(criteria, 1);
  top->addLayout(commands);

  auto* dates = new QHBoxLayout;
  dates->setSpacing(6);
  dates->addWidget(fromLabel_);
  dates->addWidget(from_);
  dates->addSpacing(6);
  dates->addWidget(toLabel_);
  dates->addWidget(to_);
  dates->addStretch(1);

  auto* more = new QGridLayout(optionsBox_);
  more->setContentsMargins(0, 0, 0, 0);
  more->setHorizontalSpacing(6);
  more->setVerticalSpacing(4);
  // Check boxes as wide as their texts: a click beside the text must not tick them.
  more->addWidget(matchCase_, 0, 0, 1, 4, Qt::AlignLeft);
  more->addWidget(sizeOn_, 1, 0, Qt::AlignLeft);
  more->addWidget(sizeMode_, 1, 1);
  more->addWidget(size_, 1, 2);
  more->addWidget(kb_, 1, 3);
  more->addWidget(dateOn_, 2, 0, Qt::AlignLeft);
  more->addWidget(dateKind_, 2, 1, 1, 3);
  more->addLayout(dates, 3, 0, 1, 5);
  more->setColumnStretch(4, 1);

  auto* dialog = new QVBoxLayout(this);
  dialog->setContentsMargins(10, 10, 8, 10);
  dialog->setSpacing(12);
  dialog->addLayout(top);
  dialog->addWidget(optionsBox_);
  dialog->addStretch(1);

  // Matches the two check boxes, which start unticked; from here on their toggled handlers switch
  // these fields.
  for (QWidget* w : std::initializer_list<QWidget*>{sizeMode_, size_, dateKind_, from_, to_}) {
    w->setEnabled(false);
  }
  // No label names these two; the check box in front of each does.
  sizeMode_->setAccessibleName(WithoutMnemonic(UiString(195)));
  dateKind_->setAccessibleName(WithoutMnemonic(UiString(196)));

  connect(pattern_, &QLineEdit::textChanged, this, &CFindDialog::UpdateSearchNow);
  // Besides its fields, the box affects the search button, because a size alone is enough to
  // search by. The date box below works the same way.
  connect(sizeOn_, &QCheckBox::toggled, this, [this](bool on) {
    sizeMode_->setEnabled(on);
    size_->setEnabled(on);
    UpdateSearchNow();
  });
  connect(dateOn_, &QCheckBox::toggled, this, [this](bool on) {
    dateKind_->setEnabled(on);
    from_->setEnabled(on);
    to_->setEnabled(on);
    UpdateSearchNow();
  });
  connect(searchNow_, &QPushButton::clicked, this, &CFindDialog::OnSearchNow);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(options_, &QPushButton::clicked, this, &CFindDialog::OnOptions);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(this, kHelpTopic); });

  pattern_->setObjectName(QStringLiteral("pattern"));
  searchNow_->setObjectName(QStringLiteral("searchNow"));
  cancel->setObjectName(QStringLiteral("cancel"));
  options_->setObjectName(QStringLiteral("options"));
  matchCase_->setObjectName(QStringLiteral("matchCase"));
  sizeOn_->setObjectName(QStringLiteral("sizeOn"));
  sizeMode_->setObjectName(QStringLiteral("sizeMode"));
  size_->setObjectName(QStringLiteral("size"));
  dateOn_->setObjectName(QStringLiteral("dateOn"));
  dateKind_->setObjectName(QStringLiteral("dateKind"));
  from_->setObjectName(QStringLiteral("from"));
  to_->setObjectName(QStringLiteral("to"));

  // Has to follow the connections: ticking sizeOn_ or dateOn_ from the state emits toggled, and
  // that is what enables the fields beside them.
  ShowLastCriteria();
  // Unfolded when a remembered option is in force, so that it does not narrow the search unseen.
  ShowOptions(find_.FindMatchCase || find_.FindSizeOn || find_.FindDateOn);
  pattern_->setFocus();
}

void CFindDialog::ShowLastCriteria() {
  // The criteria confirmed last come back, the pattern selected so that typing replaces it.
  const FindState& f = find_;
  pattern_->setText(QString::fromStdU16String(f.FindPattern));
  pattern_->selectAll();
  matchCase_->setChecked(f.FindMatchCase);
  sizeOn_->setChecked(f.FindSizeOn);
  sizeMode_->setCurrentIndex(f.FindSizeMode == FindSizeModeKind::AtLeast ? 1 : 0);
  // The state holds bytes and the field KB, so 2,097,152 shows as 2048. Zero means there is no
  // limit to bring back, and the field keeps its initial 1024.
  if (f.FindSizeLimit != 0) size_->setText(QString::number(f.FindSizeLimit / 1024));
  dateOn_->setChecked(f.FindDateOn);
  dateKind_->setCurrentIndex(f.FindDateKind == FindDateKindValue::Creation ? 1 : 0);
  // Without a valid stored date the picker stays on today.
  if (const QDate from = QDateOf(f.FindDateFrom); from.isValid()) from_->setDate(from);
  if (const QDate to = QDateOf(f.FindDateTo); to.isValid()) to_->setDate(to);
  // Signals come only when a value changes, so a state equal to the fresh widgets would emit none;
  // this call settles the button in that case too.
  UpdateSearchNow();
}

void CFindDialog::UpdateSearchNow() {
  // With a size or a date to go by, no name means every name.
  searchNow_->setEnabled(!pattern_->text().isEmpty() || sizeOn_->isChecked() ||
                         dateOn_->isChecked());
}

// The one place that sets expanded_, which OnOptions flips, so the flag, the visible widgets, the
// button's text and the page size change together.
void CFindDialog::ShowOptions(bool shown) {
  expanded_ = shown;
  // A widget hidden by its own call does not come back when its parent is shown, so the same list
  // has to serve both directions.
  for (QWidget* w :
       std::initializer_list<QWidget*>{matchCase_, sizeOn_, sizeMode_, size_, kb_, dateOn_,
                                       dateKind_, fromLabel_, from_, toLabel_, to_}) {
    w->setVisible(shown);
  }
  optionsBox_->setVisible(shown);
  options_->setText(UiString(shown ? found_texts::kOptionsHide : found_texts::kOptionsShow));
  KeepPageSize(this, shown ? kExpanded : kCollapsed);
  // Placed now, not at the next turn of the event loop, so that the options can be clicked
  // straight away.
  if (layout() != nullptr) layout()->activate();
}

void CFindDialog::OnOptions() { ShowOptions(!expanded_); }

// Everything but F1 must go on to QDialog, which gives Enter to the default button and turns
// Escape into a reject.
void CFindDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(this, kHelpTopic);
    return;
  }
  QDialog::keyPressEvent(event);
}

// The size is the only input that can be refused, and it is checked before the first write to the
// state. An unticked size is not looked at, whatever its field holds.
void CFindDialog::OnSearchNow() {
  std::uint64_t kilobytes = 0;
  if (sizeOn_->isChecked()) {
    const QString text = size_->text();
    // The id of the message to show; zero means the size is acceptable.
    int problem = 0;
    if (text.isEmpty()) {
      problem = found_texts::kSizeMissing;
    } else {
      kilobytes = LeadingDecimal(text.toStdU16String());
      // Both bounds are in KB, like the typed number, and both are themselves allowed.
      if (kilobytes < kFindSizeMinKb || kilobytes > kFindSizeMaxKb)
        problem = found_texts::kSizeRange;
    }
    if (problem) {
      UiMessage(this, problem, MessageKind::Error);
      // Puts the user back in the field to correct, with the dialog still open.
      size_->setFocus();
      return;
    }
  }
  FindState& f = find_;
  // The pattern can be empty only when a size or date is ticked. It is then stored as a star, for
  // every name, and the star is what the field shows next time.
  f.FindPattern =
      pattern_->text().isEmpty() ? std::u16string(u"*") : pattern_->text().toStdU16String();
  f.FindMatchCase = matchCase_->isChecked();
  f.FindSizeOn = sizeOn_->isChecked();
  f.FindSizeMode =
      sizeMode_->currentIndex() == 1 ? FindSizeModeKind::AtLeast : FindSizeModeKind::AtMost;
  // Written only when ticked: 2048 KB becomes 2,097,152 bytes. Otherwise the earlier limit
  // survives and is offered again when the dialog next opens; the dates below are kept in the same
  // way.
  if (f.FindSizeOn) f.FindSizeLimit = kilobytes * 1024;
  f.FindDateOn = dateOn_->isChecked();
  f.FindDateKind =
      dateKind_->currentIndex() == 1 ? FindDateKindValue::Creation : FindDateKindValue::LastAccess;
  if (f.FindDateOn) {
    f.FindDateFrom = DosDateOf(from_->date());
    f.FindDateTo = DosDateOf(to_->date());
  }
  // An item found under the earlier criteria must not carry over to the new ones.
  f.LastFoundItem = nullptr;
  // Comes last, so the state is complete by the time the dialog reports its result.
  accept();
}

}  // namespace velmora::ui
