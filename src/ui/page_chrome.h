// What the wizard's pages draw and answer alike: etched separator lines, combo boxes as wide as
// their items, the page size that grows with its texts, and F1 for help.
#pragma once

#include <QComboBox>
#include <QSize>
#include <QString>
#include <QWidget>

class QKeyEvent;
class QPainter;

namespace velmora::ui {

// An etched line from x1 to x2: grey (175, 175, 175) at y, white at y + 1.
void DrawEtchedLine(QPainter& painter, int x1, int x2, int y);

// A horizontal etched separator for a layout: as wide as the layout gives it, two pixels high
// (`lines` etched lines one pixel apart make it taller).
class CEtchedLine : public QWidget {
 public:
  explicit CEtchedLine(QWidget* parent = nullptr, int lines = 1);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int lines_;
};

// A combo box as wide as its longest item: a layout short of room never cuts the chosen text
// (a translation, a long drive name or path).
class CWholeItemsComboBox : public QComboBox {
 public:
  explicit CWholeItemsComboBox(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;
};

// Keeps `page` at `size` and not resizable, but larger whenever its layout needs more (a longer
// text, a larger font), now and after any later change of its contents.
void KeepPageSize(QWidget* page, QSize size);

// F1 opens the help window of `page` at `topic` (empty: the default topic). True when `event`
// was F1 and so is handled.
bool HelpKeyPressed(QWidget* page, QKeyEvent* event, const QString& topic);

}  // namespace velmora::ui
