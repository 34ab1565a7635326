/*
 * Asks for a new name and keeps OK in step with the text box. Each change of the text goes through
 * OnTextChanged, which enables OK for non-empty text and tests the last character against the
 * forbidden ones. The caller runs the dialog and reads NewName while the dialog object still
 * exists.
 */
#include "ui/input_name_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "output/excluded_types.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

CInputName::CInputName(QWidget* parent, const QString& currentName) : QDialog(parent) {
  setWindowTitle(UiString(1304));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  auto* current = new QLabel(currentName, this);
  current->setObjectName(QStringLiteral("currentName"));
  current->setWordWrap(true);
  // Keeps a name that holds markup, such as "<b>", from being shown as formatted text.
  current->setTextFormat(Qt::PlainText);
  // A name from disk may run for 255 characters without a space: let it break anywhere.
  current->setMaximumWidth(360);
  current->setText(currentName);
  layout->addWidget(current);
  layout->addWidget(new QLabel(UiString(1305), this));
  auto* label = new QLabel(UiString(1306), this);
  layout->addWidget(label);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("newName"));
  // The box itself cuts longer input, pasted text included, to 40 characters.
  edit_->setMaxLength(kNameLimit);
  label->setBuddy(edit_);
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  // The box starts empty and no textChanged has come yet, so the disabled state must be set by
  // hand.
  ok_->setEnabled(false);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(edit_, &QLineEdit::textChanged, this, &CInputName::OnTextChanged);
  setMinimumWidth(380);
}

QString CInputName::NewName() const { return edit_->text(); }

void CInputName::OnTextChanged(const QString& text) {
  ok_->setEnabled(!text.isEmpty());
  // The empty test must come first, as back() needs at least one character.
  if (text.isEmpty() || !HasForbiddenCharacter(QString(text.back()).toStdString())) return;
  UiMessage(this, 246, MessageKind::Error);
  edit_->setFocus();
  // With everything selected, the next key typed replaces the refused text.
  edit_->selectAll();
}

}  // namespace velmora::ui
