// The Find dialog: a name pattern, and under Options the case, size and date criteria. Search
// Now stores the criteria for the search series of the found-data page.
#pragma once

#include <QDialog>

#include "volume/find_search.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::ui {

class CFindDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr QSize kCollapsed{372, 150};
  static constexpr QSize kExpanded{372, 260};

  // Opens with the criteria last stored in `find`; confirming stores the new ones there.
  explicit CFindDialog(FindState& find, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnOptions();
  void OnSearchNow();
  void ShowOptions(bool shown);
  void ShowLastCriteria();
  void UpdateSearchNow();

  bool expanded_ = false;
  QLineEdit* pattern_ = nullptr;
  QPushButton* searchNow_ = nullptr;
  QPushButton* options_ = nullptr;
  QWidget* optionsBox_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* sizeOn_ = nullptr;
  QComboBox* sizeMode_ = nullptr;
  QLineEdit* size_ = nullptr;
  QLabel* kb_ = nullptr;
  QCheckBox* dateOn_ = nullptr;
  QComboBox* dateKind_ = nullptr;
  QLabel* fromLabel_ = nullptr;
  QDateEdit* from_ = nullptr;
  QLabel* toLabel_ = nullptr;
  QDateEdit* to_ = nullptr;
  FindState& find_;
};

}  // namespace velmora::ui
