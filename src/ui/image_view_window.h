// The picture preview: one decoded picture stretched over the whole window, or a status line
// while it loads or when it cannot be drawn.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "output/temporary_copy.h"

namespace velmora::ui {

// Why the picture of `size` bytes is not previewed (strings 1218 and 1219), for a refused copy.
QString PictureRefusalText(std::uint64_t size, CopyRefusal refusal);

class CImageViewWindow : public QWidget {
  Q_OBJECT

 public:
  // A window of `page` (usable beside the modal page, closed with it); deletes itself on close.
  CImageViewWindow(const QString& title, QWidget* page);

  void SetPath(const QString& path);
  // Decodes the picture at the path into memory; a failure shows "Drawing Failed...". The file
  // is not needed afterwards.
  void Load();

  QString StatusText() const { return status_; }
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString status_;
  QString path_;
  QImage picture_;
};

}  // namespace velmora::ui
