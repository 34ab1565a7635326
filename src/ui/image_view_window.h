// The picture preview: one decoded picture, scaled down to fit and never up, at its own aspect
// ratio, or a status line while it loads or when nothing of it can be drawn. A damaged picture
// shows what decoded with a note above it. It is the picture pane of the preview window.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "output/temporary_copy.h"

class QLabel;

namespace velmora::ui {

// Why the picture of `size` bytes is not previewed (strings 1218 and 1219), for a refused copy.
QString PictureRefusalText(std::uint64_t size, CopyRefusal refusal);

// The picture in `bytes`: Qt's readers first; a JPEG, or a PNG Qt gives up on, through the
// decoders that keep the part before a fault. `damaged` tells whether only part is right. A null
// image when nothing decodes.
QImage DecodePreviewPicture(const QByteArray& bytes, bool* damaged);

class CImageViewWindow : public QWidget {
  Q_OBJECT

 public:
  // Starts with the waiting text.
  explicit CImageViewWindow(QWidget* parent = nullptr);

  void SetPath(const QString& path);
  // Decodes the picture at the path into memory; when nothing decodes it shows "Drawing
  // Failed...". The file is not needed afterwards.
  void Load();

  QString StatusText() const { return status_; }
  const QImage& Picture() const { return picture_; }
  bool Damaged() const { return damaged_; }
  // The note shown above a damaged picture.
  QLabel* Note() const { return note_; }
  // Where the picture is drawn in the current size; empty without a picture.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect Canvas() const;

  QString status_;
  QString path_;
  QImage picture_;
  bool damaged_ = false;
  QLabel* note_ = nullptr;
};

}  // namespace velmora::ui
