#include "ui/find_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "ui/found_texts.h"
#include "ui/ui_resources.h"
#include "volume/dos_date.h"
#include "volume/find_search.h"

namespace velmora::ui {

namespace {

const char kHelpTopic[] = "undeletefind.htm";

std::uint16_t DosDateOf(const QDate& date) {
  return CalendarToDosDate(std::chrono::year_month_day{
      std::chrono::year(date.year()), std::chrono::month(static_cast<unsigned>(date.month())),
      std::chrono::day(static_cast<unsigned>(date.day()))});
}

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
  findWhat->setGeometry(10, 14, 72, 20);
  pattern_ = new QLineEdit(this);
  pattern_->setGeometry(84, 12, 180, 24);
  findWhat->setBuddy(pattern_);
  auto* hint = new QLabel(UiString(251), this);
  hint->setGeometry(84, 40, 186, 18);
  hint->setEnabled(false);

  searchNow_ = new QPushButton(UiString(193), this);
  searchNow_->setGeometry(278, 10, 86, 28);
  searchNow_->setDefault(true);
  searchNow_->setEnabled(false);
  auto* cancel = new QPushButton(UiString(found_texts::kCancel), this);
  cancel->setGeometry(278, 44, 86, 28);
  cancel->setAutoDefault(false);
  options_ = new QPushButton(UiString(found_texts::kOptionsShow), this);
  options_->setGeometry(278, 78, 86, 28);
  options_->setAutoDefault(false);
  auto* help = new QPushButton(UiString(160), this);
  help->setGeometry(278, 112, 86, 28);
  help->setAutoDefault(false);

  matchCase_ = new QCheckBox(UiString(194), this);
  matchCase_->setGeometry(10, 156, 160, 22);
  sizeOn_ = new QCheckBox(UiString(195), this);
  sizeOn_->setGeometry(10, 184, 70, 22);
  sizeMode_ = new QComboBox(this);
  sizeMode_->addItems({UiString(found_texts::kAtMost), UiString(found_texts::kAtLeast)});
  sizeMode_->setCurrentIndex(0);
  sizeMode_->setGeometry(84, 184, 100, 24);
  size_ = new QLineEdit(QStringLiteral("1024"), this);
  size_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), size_));
  size_->setGeometry(190, 184, 80, 24);
  kb_ = new QLabel(UiString(found_texts::kKb), this);
  kb_->setGeometry(276, 186, 30, 20);
  dateOn_ = new QCheckBox(UiString(196), this);
  dateOn_->setGeometry(10, 212, 70, 22);
  dateKind_ = new QComboBox(this);
  dateKind_->addItems({UiString(found_texts::kLastAccessed), UiString(found_texts::kCreation)});
  dateKind_->setCurrentIndex(0);
  dateKind_->setGeometry(84, 212, 186, 24);
  fromLabel_ = new QLabel(UiString(found_texts::kFrom), this);
  fromLabel_->setGeometry(10, 238, 40, 20);
  from_ = new QDateEdit(QDate::currentDate(), this);
  to_ = new QDateEdit(QDate::currentDate(), this);
  for (QDateEdit* picker : {from_, to_}) {
    // The range a DOS date can hold.
    picker->setDateRange(QDate(1980, 1, 1), QDate(2107, 12, 31));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("MM-dd-yyyy"));
  }
  from_->setGeometry(50, 236, 110, 22);
  toLabel_ = new QLabel(UiString(found_texts::kTo), this);
  toLabel_->setGeometry(170, 238, 24, 20);
  to_->setGeometry(196, 236, 110, 22);
  fromLabel_->setBuddy(from_);
  toLabel_->setBuddy(to_);
  kb_->setBuddy(size_);

  for (QWidget* w : std::initializer_list<QWidget*>{sizeMode_, size_, dateKind_, from_, to_}) {
    w->setEnabled(false);
  }
  // No label names these two; the check box in front of each does.
  sizeMode_->setAccessibleName(WithoutMnemonic(UiString(195)));
  dateKind_->setAccessibleName(WithoutMnemonic(UiString(196)));

  connect(pattern_, &QLineEdit::textChanged, this, &CFindDialog::UpdateSearchNow);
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

  ShowLastCriteria();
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
  if (f.FindSizeLimit != 0) size_->setText(QString::number(f.FindSizeLimit / 1024));
  dateOn_->setChecked(f.FindDateOn);
  dateKind_->setCurrentIndex(f.FindDateKind == FindDateKindValue::Creation ? 1 : 0);
  if (const QDate from = QDateOf(f.FindDateFrom); from.isValid()) from_->setDate(from);
  if (const QDate to = QDateOf(f.FindDateTo); to.isValid()) to_->setDate(to);
  UpdateSearchNow();
}

void CFindDialog::UpdateSearchNow() {
  // With a size or a date to go by, no name means every name.
  searchNow_->setEnabled(!pattern_->text().isEmpty() || sizeOn_->isChecked() ||
                         dateOn_->isChecked());
}

void CFindDialog::ShowOptions(bool shown) {
  expanded_ = shown;
  for (QWidget* w :
       std::initializer_list<QWidget*>{matchCase_, sizeOn_, sizeMode_, size_, kb_, dateOn_,
                                       dateKind_, fromLabel_, from_, toLabel_, to_}) {
    w->setVisible(shown);
  }
  options_->setText(UiString(shown ? found_texts::kOptionsHide : found_texts::kOptionsShow));
  setFixedSize(shown ? kExpanded : kCollapsed);
}

void CFindDialog::OnOptions() { ShowOptions(!expanded_); }

void CFindDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(this, kHelpTopic);
    return;
  }
  QDialog::keyPressEvent(event);
}

void CFindDialog::OnSearchNow() {
  std::uint64_t kilobytes = 0;
  if (sizeOn_->isChecked()) {
    const QString text = size_->text();
    int problem = 0;
    if (text.isEmpty()) {
      problem = found_texts::kSizeMissing;
    } else {
      kilobytes = LeadingDecimal(text.toStdU16String());
      if (kilobytes < kFindSizeMinKb || kilobytes > kFindSizeMaxKb)
        problem = found_texts::kSizeRange;
    }
    if (problem) {
      UiMessage(this, problem, MessageKind::Error);
      size_->setFocus();
      return;
    }
  }
  FindState& f = find_;
  f.FindPattern =
      pattern_->text().isEmpty() ? std::u16string(u"*") : pattern_->text().toStdU16String();
  f.FindMatchCase = matchCase_->isChecked();
  f.FindSizeOn = sizeOn_->isChecked();
  f.FindSizeMode =
      sizeMode_->currentIndex() == 1 ? FindSizeModeKind::AtLeast : FindSizeModeKind::AtMost;
  if (f.FindSizeOn) f.FindSizeLimit = kilobytes * 1024;
  f.FindDateOn = dateOn_->isChecked();
  f.FindDateKind =
      dateKind_->currentIndex() == 1 ? FindDateKindValue::Creation : FindDateKindValue::LastAccess;
  if (f.FindDateOn) {
    f.FindDateFrom = DosDateOf(from_->date());
    f.FindDateTo = DosDateOf(to_->date());
  }
  f.LastFoundItem = nullptr;
  accept();
}

}  // namespace velmora::ui
