#include "ui/image_view_window.h"

#include <sys/statvfs.h>

#include <QApplication>
#include <QImageReader>
#include <QPainter>

#include "presentation/size_text.h"
#include "ui/found_texts.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

QString PictureRefusalText(std::uint64_t size, CopyRefusal refusal) {
  const QString shown = QString::fromStdString(FormatSize(size));
  if (refusal == CopyRefusal::TooLarge) return UiFormat(found_texts::kPictureTooLarge, shown);
  const std::string folder = TemporaryFolder();
  struct statvfs fs {};
  const std::uint64_t freeBytes =
      ::statvfs(folder.c_str(), &fs) == 0 ? std::uint64_t{fs.f_bavail} * fs.f_frsize : 0;
  return UiFormat(found_texts::kPictureNoRoom, shown, QString::fromStdString(FormatSize(freeBytes)),
                  QString::fromStdString(folder));
}

CImageViewWindow::CImageViewWindow(const QString& title, QWidget* page)
    : QWidget(page, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  setWindowIcon(AppIcon());
  setAccessibleName(title);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  resize(640, 480);
  status_ = UiString(found_texts::kLoadingImage);
}

void CImageViewWindow::SetPath(const QString& path) { path_ = path; }

void CImageViewWindow::Load() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  picture_ = QImage();
  QImageReader reader(path_);
  reader.setDecideFormatFromContent(true);
  picture_ = reader.read();
  if (picture_.isNull()) {
    status_ = UiString(found_texts::kDrawingFailed);
    path_.clear();
  }
  update();
  QApplication::restoreOverrideCursor();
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
  if (picture_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(rect(), picture_);
}

void CImageViewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}

}  // namespace velmora::ui
