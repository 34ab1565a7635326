// The filter of the found-data page: types, sizes, the modification dates, conditions and a
// name pattern; "Show all matching files" confirms it for the page's flat view.
#pragma once

#include <QDialog>
#include <array>

#include "volume/item_filter.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velmora::ui {

class CFilterDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens with the criteria of `filter`; confirming writes the new ones there (every type or
  // every condition ticked leaves that criterion unset).
  explicit CFilterDialog(ItemFilter& filter, QWidget* parent = nullptr);

  QCheckBox* TypeBox(TypeCategory category) const {
    return types_[static_cast<std::size_t>(category)];
  }
  // The box of `condition`; an unconfirmed file goes with the unknown ones, as the list shows it.
  QCheckBox* ConditionBox(ItemCondition condition) const {
    return conditions_[static_cast<std::size_t>(condition)];
  }
  QCheckBox* MinSizeBox() const { return minOn_; }
  QSpinBox* MinSizeKb() const { return minKb_; }
  QCheckBox* MaxSizeBox() const { return maxOn_; }
  QSpinBox* MaxSizeKb() const { return maxKb_; }
  QCheckBox* DateBox() const { return dateOn_; }
  QDateEdit* FromDate() const { return from_; }
  QDateEdit* ToDate() const { return to_; }
  QLineEdit* NameEdit() const { return name_; }
  QPushButton* ShowButton() const { return show_; }

 public slots:
  void accept() override;

 private:
  void UpdateEnabled();

  ItemFilter& filter_;
  std::array<QCheckBox*, kTypeCategoryCount> types_{};
  std::array<QCheckBox*, 8> conditions_{};  // by ItemCondition's value (two share Unknown's)
  QCheckBox* minOn_ = nullptr;
  QSpinBox* minKb_ = nullptr;
  QCheckBox* maxOn_ = nullptr;
  QSpinBox* maxKb_ = nullptr;
  QCheckBox* dateOn_ = nullptr;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* show_ = nullptr;
};

}  // namespace velmora::ui
