/*
 * Draws a preview buffer as a hex dump inside a scroll area. The constructor measures the font and
 * counts the rows, UpdateScrollSizes turns these into scroll ranges in pixels, and paintEvent
 * works back from the scroll position to the rows it must draw, building each with RowText. No row
 * text is stored, so the bytes are read again from the shared preview at each paint.
 */
#include "ui/hex_dump_view.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "ui/ui_resources.h"

namespace velmora::ui {

CHexDumpView::CHexDumpView(const PreviewData& preview, QWidget* parent)
    : QAbstractScrollArea(parent), preview_(preview) {
  font_ = UiFont(QStringLiteral("Courier New"), 13);
  font_.setPointSize(10);
  font_.setStyleHint(QFont::Monospace);
  const QFontMetrics metrics(font_, viewport());
  rowHeight_ = std::max(1, metrics.height() + metrics.leading());
  rowWidth_ = 4 + metrics.horizontalAdvance(RowText({}, preview_.PreviewLength));
  // Rounds up: 20 bytes give (20 + 15) / 16 = 2 rows, and none give 0. The count is taken once, so
  // the preview has to be filled before the view is made.
  rowCount_ = (preview_.Filled().size() + kBytesPerRow - 1) / kBytesPerRow;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  QPalette white = viewport()->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  viewport()->setPalette(white);
  viewport()->setAutoFillBackground(true);
  UpdateScrollSizes();
}

QString CHexDumpView::RowText(std::span<const std::uint8_t> bytes, std::uint64_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Row 1 starts at byte 16 and reads "00000010". With an eight-digit offset the characters start
  // at position 60: 10 for the offset and its blanks, 48 for the bytes, 1 after the eighth and 1
  // before the characters.
  const std::uint64_t start = n * kBytesPerRow;
  QString text = QStringLiteral("%1  ").arg(start, 8, 16, QLatin1Char('0')).toUpper();
  QString characters;
  characters.reserve(kBytesPerRow);
  for (std::uint64_t k = 0; k < kBytesPerRow; ++k) {
    if (k == 8) text += QLatin1Char(' ');
    const std::uint64_t at = start + k;
    if (at < bytes.size()) {
      const std::uint8_t b = bytes[at];
      text += QLatin1Char(kDigits[b >> 4]);
      text += QLatin1Char(kDigits[b & 15]);
      characters += b >= 0x20 && b < 0x7F ? QLatin1Char(static_cast<char>(b)) : QLatin1Char('.');
    } else {
      text += QLatin1String("  ");
    }
    text += QLatin1Char(' ');
  }
  text += QLatin1Char(' ');
  return text + characters;
}

void CHexDumpView::UpdateScrollSizes() {
  // The 4 extra pixels are a margin of 2 above the first row, matched in paintEvent, and 2 below
  // the last.
  const qint64 total = static_cast<qint64>(rowCount_) * rowHeight_ + 4;
  // Scroll bars take int, so a larger height is capped; a view taller than its content gives 0
  // instead of a negative range.
  const auto clamp = [](qint64 v) {
    return static_cast<int>(std::clamp<qint64>(v, 0, std::numeric_limits<int>::max()));
  };
  verticalScrollBar()->setRange(0, clamp(total - viewport()->height()));
  // A page keeps one row of the previous view in sight: 400 pixels with rows of 15 move by 385.
  // The step never falls below one row.
  verticalScrollBar()->setPageStep(std::max(rowHeight_, viewport()->height() - rowHeight_));
  verticalScrollBar()->setSingleStep(rowHeight_);
  horizontalScrollBar()->setRange(0, clamp(rowWidth_ - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void CHexDumpView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollSizes();
  viewport()->update();
}

void CHexDumpView::scrollContentsBy(int, int) { viewport()->update(); }

void CHexDumpView::paintEvent(QPaintEvent* event) {
  // Reset first, so that the early returns below report no rows drawn.
  lastPainted_ = {-1, -1};
  if (rowCount_ == 0) return;
  const qint64 scroll = verticalScrollBar()->value();
  const qint64 top = event->rect().top() + scroll;
  const qint64 bottom = event->rect().bottom() + 1 + scroll;
  // With rows of 15, a scroll of 100 and 60 pixels to repaint, top is 100 and bottom 160: first is
  // 98 / 15 = 6, last is 174 / 15 = 11. Rounding last up may add a row below the area, which
  // clipping hides.
  const qint64 first = std::max<qint64>(0, (top - 2) / rowHeight_);
  const qint64 last =
      std::min<qint64>(static_cast<qint64>(rowCount_) - 1, (bottom + rowHeight_ - 1) / rowHeight_);
  if (first > last) return;
  QPainter painter(viewport());
  painter.setFont(font_);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font_, viewport());
  const std::span<const std::uint8_t> bytes = preview_.Filled();
  const int x = 2 - horizontalScrollBar()->value();
  for (qint64 n = first; n <= last; ++n) {
    const qint64 y = 2 + n * rowHeight_ - scroll;
    // drawText takes the baseline, so the ascent is added to the row's top edge.
    painter.drawText(QPointF(x, static_cast<qreal>(y + metrics.ascent())),
                     RowText(bytes, static_cast<std::uint64_t>(n)));
  }
  lastPainted_ = {first, last};
}

}  // namespace velmora::ui
