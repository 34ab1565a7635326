// The new-name question of a save, for an item whose name cannot be created on the destination.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace velmora::ui {

class CInputName : public QDialog {
  Q_OBJECT

 public:
  // Longest name the box takes; the save adds the old extension itself.
  static constexpr int kNameLimit = 40;

  CInputName(QWidget* parent, const QString& currentName);

  // The text typed, once the dialog ended with OK.
  QString NewName() const;

  QLineEdit* NameEdit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  void OnTextChanged(const QString& text);

  QLineEdit* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace velmora::ui
