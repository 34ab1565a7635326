/*
 * Draws the preview buffer as numbered lines of characters in a scroll area. Line height and line
 * count are fixed in the constructor; the scroll range follows from them and the viewport's
 * height, and paintEvent converts the scroll position back into line numbers. LineText builds each
 * line afresh from the filled bytes whenever it is painted.
 */
#include "ui/hex_view.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/ui_resources.h"

namespace velmora::ui {

CHexView::CHexView(const PreviewData& preview, QWidget* parent)
    : QAbstractScrollArea(parent), preview_(preview) {
  font_ = UiFont(QStringLiteral("Courier New"), 13);
  font_.setPointSize(10);
  const QFontMetrics metrics(font_, viewport());
  lineHeight_ = std::max(1, metrics.height() + metrics.leading());
  // Counted from PreviewLength, not from the filled bytes: a length of 100 gives (100 + 31) / 32 =
  // 4 lines, and lines beyond the filled part show blanks.
  lineCount_ = (preview_.PreviewLength + kBytesPerLine - 1) / kBytesPerLine;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  QPalette white = viewport()->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  viewport()->setPalette(white);
  viewport()->setAutoFillBackground(true);
  // Comes last because the range needs the line height and count set above.
  UpdateScrollSizes();
}

QString CHexView::LineText(std::span<const std::uint8_t> bytes, std::uint64_t n) {
  QString text =
      UiFormat(1453, QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'))) + QStringLiteral("    ");
  const std::uint64_t start = n * kBytesPerLine;
  text.reserve(text.size() + 2 * kBytesPerLine);
  for (std::uint64_t k = 0; k < kBytesPerLine; ++k) {
    if (k) text += QLatin1Char(' ');
    const std::uint64_t at = start + k;
    // The byte's value is taken as the code point, so 0xE9 shows as é. Control bytes go through
    // unchanged, with no dot in their place.
    text += at < bytes.size() ? QChar(static_cast<char16_t>(bytes[at])) : QLatin1Char(' ');
  }
  return text;
}

void CHexView::UpdateScrollSizes() {
  const qint64 total = TotalHeight();
  // Held between 0 and the largest int: a short preview does not scroll, and a very tall one
  // cannot overflow the scroll bar.
  const int range = static_cast<int>(std::min<qint64>(
      std::max<qint64>(0, total - viewport()->height()), std::numeric_limits<int>::max()));
  verticalScrollBar()->setRange(0, range);
  verticalScrollBar()->setPageStep(lineHeight_);
  verticalScrollBar()->setSingleStep(lineHeight_);
}

void CHexView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollSizes();
  viewport()->update();
}

// The distances are not needed, since paintEvent reads the scroll bar's position itself.
void CHexView::scrollContentsBy(int, int) { viewport()->update(); }

void CHexView::paintEvent(QPaintEvent* event) {
  lastPainted_ = {-1, -1};
  if (lineCount_ == 0) return;
  const qint64 scroll = verticalScrollBar()->value();
  const qint64 top = event->rect().top() + scroll;
  const qint64 bottom = event->rect().bottom() + 1 + scroll;
  const qint64 first = std::max<qint64>(0, (top - 2) / lineHeight_);
  const qint64 last = std::min<qint64>(static_cast<qint64>(lineCount_) - 1,
                                       (bottom + lineHeight_ - 1) / lineHeight_);
  // True when the area to repaint lies wholly below the last line.
  if (first > last) return;
  QPainter painter(viewport());
  painter.setFont(font_);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font_, viewport());
  const std::span<const std::uint8_t> bytes = preview_.Filled();
  for (qint64 n = first; n <= last; ++n) {
    const qint64 y = 2 + n * lineHeight_ - scroll;
    painter.drawText(QPointF(2, static_cast<qreal>(y + metrics.ascent())),
                     LineText(bytes, static_cast<std::uint64_t>(n)));
  }
  lastPainted_ = {first, last};
}

}  // namespace velmora::ui
