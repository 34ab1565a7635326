// The list of the file types a save leaves out.
#pragma once

#include <QDialog>

class QListWidget;

namespace velmora::ui {

class CExcludedTypesDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows ExcludedTypeList, sorted.
  explicit CExcludedTypesDialog(QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace velmora::ui
