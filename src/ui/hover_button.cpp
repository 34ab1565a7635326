/*
 * Paints a button from one third of an image strip, chosen by its state. LoadBitmap sets the strip
 * and the button's size, the enter and leave events keep hovering_, and paintEvent asks ShownImage
 * which third to copy. Until a strip is loaded nothing is painted.
 */
#include "ui/hover_button.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/ui_resources.h"

namespace velmora::ui {

CHoverButton::CHoverButton(QWidget* parent) : QAbstractButton(parent) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

void CHoverButton::LoadBitmap(const QPixmap& strip) {
  strip_ = strip;
  // In layout pixels: a strip drawn for a scaled screen holds more device pixels.
  const QSize pixels = strip.deviceIndependentSize().toSize();
  // A strip of 144 x 48 device pixels at ratio 2 is 72 x 24 here, so one image is 24 x 24.
  imageSize_ = QSize(pixels.width() / 3, pixels.height());
  setFixedSize(imageSize_);
  update();
}

void CHoverButton::LoadBitmap(const QString& name) { LoadBitmap(ButtonImage(name)); }

void CHoverButton::SetToolTipText(const QString& text, bool activate) {
  setToolTip(text);
  setAccessibleName(text);
  toolTipActive_ = activate;
}

int CHoverButton::ShownImage() const {
  // The order sets the priority: a disabled button looks normal even under the mouse, and pressed
  // wins over hovering.
  if (!isEnabled()) return 0;
  if (isDown()) return 2;
  return hovering_ ? 1 : 0;
}

// The fallback serves until the first LoadBitmap, as a default QSize is invalid.
QSize CHoverButton::sizeHint() const { return imageSize_.isValid() ? imageSize_ : QSize(24, 24); }

void CHoverButton::paintEvent(QPaintEvent*) {
  if (strip_.isNull()) return;
  QPainter painter(this);
  const qreal ratio = strip_.devicePixelRatio();
  // The source rectangle is in device pixels, the target in layout pixels: at ratio 2 a 24 wide
  // image is 48 wide in the strip, and image 2 starts at 96.
  const qreal width = imageSize_.width() * ratio;
  painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(imageSize_)), strip_,
                     QRectF(ShownImage() * width, 0, width, imageSize_.height() * ratio));
  if (hasFocus()) {
    QPen pen(palette().color(QPalette::Highlight));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // One pixel smaller, because drawRect's outline would otherwise fall outside the right and
    // bottom edges.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void CHoverButton::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

bool CHoverButton::event(QEvent* event) {
  // Returning here keeps QWidget from showing the stored text, and hideText removes a tip still on
  // screen.
  if (event->type() == QEvent::ToolTip && !toolTipActive_) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QAbstractButton::event(event);
}

}  // namespace velmora::ui
