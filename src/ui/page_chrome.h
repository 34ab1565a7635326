// What the wizard's pages draw and answer alike: etched separator lines and F1 for help.
#pragma once

#include <QString>

class QKeyEvent;
class QPainter;
class QWidget;

namespace velmora::ui {

// An etched line from x1 to x2: grey (175, 175, 175) at y, white at y + 1.
void DrawEtchedLine(QPainter& painter, int x1, int x2, int y);

// F1 opens the help window of `page` at `topic` (empty: the default topic). True when `event`
// was F1 and so is handled.
bool HelpKeyPressed(QWidget* page, QKeyEvent* event, const QString& topic);

}  // namespace velmora::ui
