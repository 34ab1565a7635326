/*
 * Turns the bytes of a picture file into an image and paints it centred in the widget, or paints a
 * status text instead. The caller sets a path and then calls Load, which reads the file, keeps the
 * decoded image and shows the damage note if needed. Painting depends on path_ first: an empty
 * path means the status text, a set path means the picture. Canvas and PictureRect work out the
 * place from the widget's current size, so nothing about the layout is stored. PictureRefusalText
 * stands apart and builds the message for a picture that was not copied.
 */
#include "ui/image_view_window.h"

#include <sys/statvfs.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>
#include <span>

#include "output/partial_picture.h"
#include "presentation/size_text.h"
#include "ui/found_texts.h"
#include "ui/preview_texts.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

QString PictureRefusalText(std::uint64_t size, CopyRefusal refusal) {
  const QString shown = QString::fromStdString(FormatSize(size));
  if (refusal == CopyRefusal::TooLarge) return UiFormat(found_texts::kPictureTooLarge, shown);
  const std::string folder = TemporaryFolder();
  // Zeroed first; if statvfs fails, the text reports 0 bytes free. Otherwise the count is the
  // blocks open to ordinary users times the fragment size, widened to 64 bits before multiplying:
  // 1000 blocks of 4096 give 4096000.
  struct statvfs fs {};
  const std::uint64_t freeBytes =
      ::statvfs(folder.c_str(), &fs) == 0 ? std::uint64_t{fs.f_bavail} * fs.f_frsize : 0;
  return UiFormat(found_texts::kPictureNoRoom, shown, QString::fromStdString(FormatSize(freeBytes)),
                  QString::fromStdString(folder));
}

QImage DecodePreviewPicture(const QByteArray& bytes, bool* damaged) {
  *damaged = false;
  // A view, not a copy: `bytes` has to stay alive and unchanged while the decoders read it.
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           static_cast<std::size_t>(bytes.size()));
  const PictureFormat format = SniffPictureFormat(data);
  // Qt's JPEG reader fills what is missing with grey and says nothing, so JPEG goes to the
  // decoder that tells.
  if (format != PictureFormat::Jpeg) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    // For a format other than PNG, Qt's answer is final, even a null image. A null PNG falls
    // through to the partial decoder.
    if (!image.isNull() || format != PictureFormat::Png) return image;
  }
  std::optional<DecodedPicture> decoded =
      format == PictureFormat::Jpeg ? DecodeJpegPartly(data) : DecodePngPartly(data);
  if (!decoded) return {};
  // Qt could not read the PNG at all, so even a whole one from this decoder is damaged.
  *damaged = decoded->Damaged || format == PictureFormat::Png;
  // The image takes the decoder's pixels over rather than a copy: a large picture is not held
  // twice.
  auto pixels = std::make_unique<std::vector<std::uint8_t>>(std::move(decoded->Rgba));
  // The vector object sits on the heap, so its address can be handed to the image as the cleanup
  // argument and its pixels stay put when `pixels` gives it up. A row takes 4 bytes per pixel: 100
  // pixels wide means 400 bytes.
  uchar* bits = pixels->data();
  QImage image(
      bits, static_cast<int>(decoded->Width), static_cast<int>(decoded->Height),
      static_cast<qsizetype>(decoded->Width) * 4, QImage::Format_RGBA8888,
      [](void* owned) {
        std::unique_ptr<std::vector<std::uint8_t>>(static_cast<std::vector<std::uint8_t>*>(owned));
      },
      pixels.get());
  // Ownership has not passed yet here, so the unique_ptr frees the pixels on this return.
  // Releasing before the check would leak them.
  if (image.isNull()) return {};
  pixels.release();  // the image owns them now
  return image;
}

CImageViewWindow::CImageViewWindow(QWidget* parent) : QWidget(parent) {
  QPalette white = palette();
  // The base fill is what lies around a picture smaller than the widget; paintEvent does not clear
  // that area itself.
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  note_ = new QLabel(UiString(preview_texts::kPictureDamaged), this);
  note_->setWordWrap(true);
  note_->setMargin(6);
  note_->setAutoFillBackground(true);
  QPalette notePalette = note_->palette();
  notePalette.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC2));
  notePalette.setColor(QPalette::WindowText, Qt::black);
  note_->setPalette(notePalette);
  note_->hide();
  // The note sits at the top and the stretch takes the rest. While hidden, the note takes no room.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(note_);
  layout->addStretch(1);
  status_ = UiString(found_texts::kLoadingImage);
}

// Decodes nothing and asks for no repaint; Load does both. Once a path is set, the status text is
// no longer painted.
void CImageViewWindow::SetPath(const QString& path) { path_ = path; }

void CImageViewWindow::Load() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The old picture is dropped before the new file is read, so the two are not held together, and
  // a file that cannot be opened leaves a null image and ends in the failure branch below.
  picture_ = QImage();
  damaged_ = false;
  QFile file(path_);
  if (file.open(QIODevice::ReadOnly)) picture_ = DecodePreviewPicture(file.readAll(), &damaged_);
  if (picture_.isNull()) {
    status_ = UiString(found_texts::kDrawingFailed);
    // An empty path is what makes paintEvent show the status text. A further Load therefore needs
    // SetPath again.
    path_.clear();
    damaged_ = false;
  }
  note_->setVisible(damaged_);
  update();
  QApplication::restoreOverrideCursor();
}

QRect CImageViewWindow::Canvas() const {
  QRect canvas = rect();
  // Moves the top edge and leaves the bottom where it is: a note whose last row is 29 gives a
  // canvas starting at 30.
  if (note_->isVisible()) canvas.setTop(note_->geometry().bottom() + 1);
  return canvas;
}

QRect CImageViewWindow::PictureRect() const {
  if (path_.isEmpty() || picture_.isNull()) return {};
  const QRect canvas = Canvas();
  // Scaled down to fit, never up past one picture pixel per screen pixel.
  QSize size = (QSizeF(picture_.size()) / devicePixelRatioF()).toSize();
  if (size.width() > canvas.width() || size.height() > canvas.height())
    size.scale(canvas.size(), Qt::KeepAspectRatio);
  QRect shown(QPoint(0, 0), size);
  shown.moveCenter(canvas.center());
  return shown;
}

void CImageViewWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (path_.isEmpty()) {
    painter.fillRect(rect(), palette().color(QPalette::Base));
    QFont font = UiFont(QStringLiteral("Batang"), 14);
    font.setWeight(QFont::Black);
    font.setUnderline(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, status_);
    return;
  }
  const QRect shown = PictureRect();
  if (shown.isEmpty()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(shown, picture_);
}

void CImageViewWindow::resizeEvent(QResizeEvent* event) {
  // The picture's place and scale follow from the whole widget size, so the whole widget is
  // repainted, not just the newly exposed strip.
  QWidget::resizeEvent(event);
  update();
}

}  // namespace velmora::ui
