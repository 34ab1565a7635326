/*
 * Shows the extension of each excluded type it is given in a sorted list above a single close
 * button; the types are read once in the constructor and not changed.
 */
#include "ui/excluded_types_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "ui/page_chrome.h"
#include "ui/saving_page.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

CExcludedTypesDialog::CExcludedTypesDialog(const std::forward_list<ExcludedType>& excludedTypeList,
                                           QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(UiString(211));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* label = new QLabel(UiString(210), this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("excludedTypes"));
  // Sorting is on before the rows go in, so the order of the forward_list does not matter; two
  // types with equal extensions would give two rows.
  list_->setSortingEnabled(true);
  NameByLabel(label, list_);
  for (const ExcludedType& type : excludedTypeList) {
    list_->addItem(QString::fromStdString(type.Extension));
  }
  auto* close = new QPushButton(UiString(1303), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* dialog = new QVBoxLayout(this);
  dialog->setContentsMargins(24, 18, 24, 12);
  dialog->setSpacing(6);
  dialog->addWidget(label);
  dialog->addWidget(list_, 1);
  dialog->addSpacing(4);
  dialog->addLayout(buttons);
  KeepPageSize(this, DialogRect(0, 0, 118, 142).size());
  close->setObjectName(QStringLiteral("close"));
  // As the default button it answers Enter, so the list can be dismissed from the keyboard.
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace velmora::ui
