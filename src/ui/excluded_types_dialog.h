// The list of the file types a save leaves out.
#pragma once

#include <QDialog>
#include <forward_list>

#include "output/save_settings.h"

class QListWidget;

namespace velmora::ui {

class CExcludedTypesDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows `excludedTypeList`, sorted.
  explicit CExcludedTypesDialog(const std::forward_list<ExcludedType>& excludedTypeList,
                                QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace velmora::ui
