#include "ui/excluded_types_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "ui/saving_page.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

CExcludedTypesDialog::CExcludedTypesDialog(const std::forward_list<ExcludedType>& excludedTypeList,
                                           QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(UiString(211));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFixedSize(DialogRect(0, 0, 118, 142).size());
  auto* label = new QLabel(UiString(210), this);
  label->setGeometry(DialogRect(17, 12, 83, 8));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("excludedTypes"));
  list_->setGeometry(DialogRect(15, 23, 86, 93));
  list_->setSortingEnabled(true);
  NameByLabel(label, list_);
  for (const ExcludedType& type : excludedTypeList) {
    list_->addItem(QString::fromStdString(type.Extension));
  }
  auto* close = new QPushButton(UiString(1303), this);
  close->setGeometry(DialogRect(51, 121, 50, 14));
  close->setObjectName(QStringLiteral("close"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace velmora::ui
