/*
 * Turns an ItemFilter into check boxes, size fields and date pickers, and turns them back into the
 * same filter on confirmation. The constructor reads the filter, and accept() tests the whole
 * input before its first write, so a refused or cancelled dialog leaves the filter as it was. A
 * zero mask stands for no restriction: it opens with every box ticked, and every box ticked is
 * stored as zero again. Sizes are edited in KB and stored in bytes; dates are edited as whole days
 * and stored as file times, the end being the midnight after the last day.
 */
#include "ui/filter_dialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/found_texts.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

namespace {

constexpr int kFirstTypeText = 1616;  // "Pictures", then in TypeCategory's order
// 2^30 still fits the int a QSpinBox works in.
constexpr int kMaxKb = 1 << 30;       // a terabyte
// A file time counts steps of 100 ns, ten million to the second, so a day is 864,000,000,000 of
// them; the ull suffixes keep the product in 64 bits.
constexpr std::uint64_t kFileTimeDay = 86400ull * 10000000ull;
const QDate kFileTimeEpoch(1601, 1, 1);

// The midnight that starts `date`, with no time zone applied: 1601-01-02 gives one kFileTimeDay. A
// date before the epoch would wrap in the cast to unsigned; the pickers' range rules that out.
std::uint64_t FileTimeOfDay(const QDate& date) {
  return static_cast<std::uint64_t>(kFileTimeEpoch.daysTo(date)) * kFileTimeDay;
}

// The division drops the time of day, so each moment of a day gives that day.
QDate DayOfFileTime(std::uint64_t fileTime) {
  return kFileTimeEpoch.addDays(static_cast<qint64>(fileTime / kFileTimeDay));
}

// Conditions in the order the list's texts give them, with the text of each; an unconfirmed
// file reads "Unknown" in the list and goes with those.
struct ConditionText {
  ItemCondition Condition;
  int TextId;
};
// Both the constructor and accept() walk this table, so a condition gets its box and its place in
// the stored mask from its row here. Unconfirmed has no row; BitsOf adds it to Unknown's.
constexpr ConditionText kConditionOrder[] = {
    {ItemCondition::Intact, 302},      {ItemCondition::Partial, 303},
    {ItemCondition::Overwritten, 304}, {ItemCondition::Live, 305},
    {ItemCondition::Conflict, 1470},   {ItemCondition::Carved, 1531},
    {ItemCondition::Unknown, 306}};

// Unknown yields two bits, so the two conditions behind one box are set and cleared together.
std::uint8_t BitsOf(ItemCondition condition) {
  return condition == ItemCondition::Unknown
             ? ConditionBit(ItemCondition::Unknown) | ConditionBit(ItemCondition::Unconfirmed)
             : ConditionBit(condition);
}

}  // namespace

CFilterDialog::CFilterDialog(ItemFilter& filter, QWidget* parent)
    : QDialog(parent), filter_(filter) {
  setWindowTitle(UiString(1614));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setObjectName(QStringLiteral("filterDialog"));

  auto* types = new QGroupBox(UiString(1615), this);
  auto* typeGrid = new QGridLayout(types);
  for (int k = 0; k < kTypeCategoryCount; ++k) {
    auto* box = new QCheckBox(UiString(kFirstTypeText + k), types);
    box->setObjectName(QStringLiteral("type%1").arg(k));
    box->setChecked(filter_.Categories == 0 ||
                    (filter_.Categories & CategoryBit(static_cast<TypeCategory>(k))) != 0);
    types_[static_cast<std::size_t>(k)] = box;
    typeGrid->addWidget(box, k / 3, k % 3);
  }

  auto* conditions = new QGroupBox(UiString(301), this);
  auto* conditionGrid = new QGridLayout(conditions);
  int placed = 0;
  for (const auto& [condition, textId] : kConditionOrder) {
    auto* box = new QCheckBox(UiString(textId), conditions);
    box->setObjectName(QStringLiteral("condition%1").arg(static_cast<int>(condition)));
    box->setChecked(filter_.Conditions == 0 || (filter_.Conditions & BitsOf(condition)) != 0);
    conditions_[static_cast<std::size_t>(condition)] = box;
    // The second slot points at the same box, so ConditionBox() has an answer for Unconfirmed too.
    if (condition == ItemCondition::Unknown) {
      conditions_[static_cast<std::size_t>(ItemCondition::Unconfirmed)] = box;
    }
    conditionGrid->addWidget(box, placed / 3, placed % 3);
    ++placed;
  }

  // Makes one check box with its KB field and hands both back through the reference parameters,
  // which are the dialog's own members.
  const auto sizeBox = [this](int textId, const char* name, const std::optional<std::uint64_t>& at,
                              QCheckBox*& on, QSpinBox*& kb) {
    on = new QCheckBox(UiString(textId), this);
    on->setObjectName(QString::fromLatin1(name));
    kb = new QSpinBox(this);
    kb->setObjectName(QString::fromLatin1(name) + QStringLiteral("Kb"));
    kb->setRange(0, kMaxKb);
    kb->setSuffix(QStringLiteral(" ") + UiString(found_texts::kKb));
    on->setChecked(at.has_value());
    // Whole KB only: 1,536 bytes show as 1. The cap is applied in 64 bits, before the narrowing to
    // int, so a huge limit shows as kMaxKb and does not wrap.
    kb->setValue(at ? static_cast<int>(std::min<std::uint64_t>(*at / 1024, kMaxKb)) : 0);
    connect(on, &QCheckBox::toggled, this, &CFilterDialog::UpdateEnabled);
  };
  sizeBox(1625, "minSize", filter_.MinSize, minOn_, minKb_);
  sizeBox(1626, "maxSize", filter_.MaxSize, maxOn_, maxKb_);

  dateOn_ = new QCheckBox(UiString(1627), this);
  dateOn_->setObjectName(QStringLiteral("modifiedBetween"));
  dateOn_->setChecked(filter_.ModifiedFrom.has_value() || filter_.ModifiedUntil.has_value());
  const QDate today = QDate::currentDate();
  from_ = new QDateEdit(
      filter_.ModifiedFrom ? DayOfFileTime(*filter_.ModifiedFrom) : today.addYears(-1), this);
  // The stored end is the midnight after the last day, so a day comes off again: a range through
  // 05-31 is stored as 06-01 and shown as 05-31.
  to_ = new QDateEdit(
      filter_.ModifiedUntil ? DayOfFileTime(*filter_.ModifiedUntil).addDays(-1) : today, this);
  from_->setObjectName(QStringLiteral("modifiedFrom"));
  to_->setObjectName(QStringLiteral("modifiedTo"));
  for (QDateEdit* picker : {from_, to_}) {
    // Starting a day after the epoch keeps a stored time above zero; ending on 12-30 leaves room
    // for the day accept() adds.
    picker->setDateRange(QDate(1601, 1, 2), QDate(9999, 12, 30));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("MM-dd-yyyy"));
  }
  connect(dateOn_, &QCheckBox::toggled, this, &CFilterDialog::UpdateEnabled);
  auto* andLabel = new QLabel(UiString(1628), this);

  auto* nameLabel = new QLabel(UiString(1629), this);
  name_ = new QLineEdit(QString::fromStdU16String(filter_.NamePattern), this);
  name_->setObjectName(QStringLiteral("namePattern"));
  name_->setPlaceholderText(QStringLiteral("*.jpg"));
  nameLabel->setBuddy(name_);

  auto* criteria = new QGridLayout;
  criteria->addWidget(minOn_, 0, 0);
  criteria->addWidget(minKb_, 0, 1);
  criteria->addWidget(maxOn_, 1, 0);
  criteria->addWidget(maxKb_, 1, 1);
  criteria->addWidget(dateOn_, 2, 0);
  auto* dates = new QHBoxLayout;
  dates->addWidget(from_);
  dates->addWidget(andLabel);
  dates->addWidget(to_);
  criteria->addLayout(dates, 2, 1, 1, 2);
  criteria->addWidget(nameLabel, 3, 0);
  criteria->addWidget(name_, 3, 1, 1, 2);
  criteria->setColumnStretch(2, 1);

  auto* buttons = new QDialogButtonBox(this);
  show_ = buttons->addButton(UiString(1630), QDialogButtonBox::AcceptRole);
  show_->setObjectName(QStringLiteral("showMatching"));
  show_->setDefault(true);
  QPushButton* cancel =
      buttons->addButton(UiString(found_texts::kCancel), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CFilterDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* page = new QVBoxLayout(this);
  page->addWidget(types);
  page->addWidget(conditions);
  page->addLayout(criteria);
  page->addWidget(buttons);
  // The boxes were set before their signals were connected, so the fields are brought into line
  // here. It has to wait until all of them exist, as UpdateEnabled touches each one.
  UpdateEnabled();
}

void CFilterDialog::UpdateEnabled() {
  minKb_->setEnabled(minOn_->isChecked());
  maxKb_->setEnabled(maxOn_->isChecked());
  from_->setEnabled(dateOn_->isChecked());
  to_->setEnabled(dateOn_->isChecked());
}

void CFilterDialog::accept() {
  std::uint16_t categories = 0;
  for (int k = 0; k < kTypeCategoryCount; ++k) {
    if (types_[static_cast<std::size_t>(k)]->isChecked()) {
      categories |= CategoryBit(static_cast<TypeCategory>(k));
    }
  }
  std::uint8_t conditions = 0;
  // Gathered from the table in the same pass, so it stays the full mask when rows are added.
  std::uint8_t everyCondition = 0;
  for (const auto& [condition, textId] : kConditionOrder) {
    everyCondition |= BitsOf(condition);
    if (ConditionBox(condition)->isChecked()) conditions |= BitsOf(condition);
  }
  // An empty choice has to stop here: stored as zero, it would mean every type, and likewise for
  // the conditions below.
  if (categories == 0) {
    UiMessage(this, 1637, MessageKind::Error);
    return;
  }
  if (conditions == 0) {
    UiMessage(this, 1638, MessageKind::Error);
    return;
  }
  // Compared only when both limits are on, since a disabled field still holds a number. Equal
  // limits pass.
  if (minOn_->isChecked() && maxOn_->isChecked() && minKb_->value() > maxKb_->value()) {
    UiMessage(this, 1639, MessageKind::Error);
    return;
  }
  // The lowest kTypeCategoryCount bits, for example 31 for a count of five; the comparison relies
  // on CategoryBit handing out just those bits.
  constexpr std::uint16_t kEveryType = (1u << kTypeCategoryCount) - 1;
  filter_.Categories = categories == kEveryType ? 0 : categories;
  filter_.Conditions = conditions == everyCondition ? 0 : conditions;
  filter_.MinSize.reset();
  filter_.MaxSize.reset();
  // Widened before multiplying: kMaxKb times 1024 is 2^40, too much for an int.
  if (minOn_->isChecked()) filter_.MinSize = static_cast<std::uint64_t>(minKb_->value()) * 1024;
  if (maxOn_->isChecked()) filter_.MaxSize = static_cast<std::uint64_t>(maxKb_->value()) * 1024;
  filter_.ModifiedFrom.reset();
  filter_.ModifiedUntil.reset();
  if (dateOn_->isChecked()) {
    QDate first = from_->date();
    QDate last = to_->date();
    // Dates in reverse order are swapped, not refused as the sizes are.
    if (last < first) std::swap(first, last);
    // Both days whole.
    filter_.ModifiedFrom = FileTimeOfDay(first);
    filter_.ModifiedUntil = FileTimeOfDay(last.addDays(1));
  }
  filter_.NamePattern = name_->text().toStdU16String();
  // The dialog has no box for case, so a value left in the filter is cleared.
  filter_.MatchCase = false;
  QDialog::accept();
}

}  // namespace velmora::ui
