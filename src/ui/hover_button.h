// An image button with three looks from one strip (normal, mouse over it, pressed) and a tool tip.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace velmora::ui {

class CHoverButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit CHoverButton(QWidget* parent = nullptr);

  // Takes the strip (three images side by side) and resizes the button to one image, keeping its
  // position. The image width is a third of the strip's, rounded down.
  void LoadBitmap(const QPixmap& strip);
  // The strip by its name in the button images (ButtonImage).
  void LoadBitmap(const QString& name);
  // Tool tip text; it also becomes the button's accessible name. A tool tip that is not active
  // keeps its text but does not show.
  void SetToolTipText(const QString& text, bool activate = true);

  // Which image is shown now: 0 normal, 1 mouse over it, 2 pressed.
  int ShownImage() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QPixmap strip_;
  QSize imageSize_;
  bool hovering_ = false;
  bool toolTipActive_ = false;
};

}  // namespace velmora::ui
