#include "ui/page_chrome.h"

#include <QColor>
#include <QKeyEvent>
#include <QPainter>

#include "ui/ui_resources.h"

namespace velmora::ui {

void DrawEtchedLine(QPainter& painter, int x1, int x2, int y) {
  painter.setPen(QColor(175, 175, 175));
  painter.drawLine(x1, y, x2, y);
  painter.setPen(Qt::white);
  painter.drawLine(x1, y + 1, x2, y + 1);
}

bool HelpKeyPressed(QWidget* page, QKeyEvent* event, const QString& topic) {
  if (event->key() != Qt::Key_F1) return false;
  ShowHelp(page, topic);
  return true;
}

}  // namespace velmora::ui
