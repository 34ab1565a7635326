// The character preview's view: the preview buffer as numbered lines of 32 bytes, each byte shown
// as the character of its value, scrolling vertically only.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <cstdint>
#include <span>

#include "output/preview_buffer.h"

namespace velmora::ui {

class CHexView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr std::uint64_t kBytesPerLine = 32;

  // Shows the PreviewBuffer of `preview` up to its PreviewLength; `preview` outlives the view
  // (the preview window's byte views share one buffer).
  explicit CHexView(const PreviewData& preview, QWidget* parent = nullptr);

  const PreviewData& Preview() const { return preview_; }

  // "Line %0.8u:    " with n, then the 32 bytes of line n (blanks past the end) as characters
  // separated by single blanks.
  static QString LineText(std::span<const std::uint8_t> bytes, std::uint64_t n);

  std::uint64_t LineCount() const { return lineCount_; }
  int LineHeight() const { return lineHeight_; }
  // Total scroll height in pixels: line count x line height.
  qint64 TotalHeight() const { return static_cast<qint64>(lineCount_) * lineHeight_; }
  // First and last line drawn by the last paint; -1, -1 when it drew none.
  std::pair<qint64, qint64> LastPaintedLines() const { return lastPainted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollSizes();

  const PreviewData& preview_;
  QFont font_;
  int lineHeight_ = 1;
  std::uint64_t lineCount_ = 0;
  std::pair<qint64, qint64> lastPainted_{-1, -1};
};

}  // namespace velmora::ui
