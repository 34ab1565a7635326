// The preview's hex view: rows of 16 bytes, each with its offset, the bytes in hex and the same
// bytes as characters, scrolling vertically; only the rows in sight are drawn.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <cstdint>
#include <span>

#include "output/preview_buffer.h"

namespace velmora::ui {

class CHexDumpView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr std::uint64_t kBytesPerRow = 16;

  // `preview` outlives the view.
  explicit CHexDumpView(const PreviewData& preview, QWidget* parent = nullptr);

  // Row n: the offset as eight hex digits (more when it needs them), two blanks, the 16 bytes in
  // hex with one blank between them and two after the eighth, two blanks, the bytes as
  // characters (printable ASCII, a dot for any other byte). A short last row keeps the
  // character column in place.
  static QString RowText(std::span<const std::uint8_t> bytes, std::uint64_t n);

  std::uint64_t RowCount() const { return rowCount_; }
  int RowHeight() const { return rowHeight_; }
  // First and last row drawn by the last paint; -1, -1 when it drew none.
  std::pair<qint64, qint64> LastPaintedRows() const { return lastPainted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollSizes();

  const PreviewData& preview_;
  QFont font_;
  int rowHeight_ = 1;
  int rowWidth_ = 1;
  std::uint64_t rowCount_ = 0;
  std::pair<qint64, qint64> lastPainted_{-1, -1};
};

}  // namespace velmora::ui
