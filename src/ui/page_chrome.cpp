/*
 * Gives pages a shared look and behaviour: etched lines, combo boxes that do not shrink below
 * their contents, a fixed page size and the F1 key. The page size is kept by a helper object that
 * KeepPageSize attaches to the page; it filters the page's events and fits the size again when
 * layout, font or style may have changed it.
 */
#include "ui/page_chrome.h"

#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "ui/ui_resources.h"

namespace velmora::ui {

void DrawEtchedLine(QPainter& painter, int x1, int x2, int y) {
  painter.setPen(QColor(175, 175, 175));
  painter.drawLine(x1, y, x2, y);
  painter.setPen(Qt::white);
  painter.drawLine(x1, y + 1, x2, y + 1);
}

CEtchedLine::CEtchedLine(QWidget* parent, int lines) : QWidget(parent), lines_(lines) {
  setFixedHeight(2 * lines_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CEtchedLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Each line takes two rows, so line i starts at 2 * i: two lines fill rows 0 to 3 of a widget 4
  // pixels high.
  for (int i = 0; i < lines_; ++i) DrawEtchedLine(painter, 0, width() - 1, 2 * i);
}

CWholeItemsComboBox::CWholeItemsComboBox(QWidget* parent) : QComboBox(parent) {
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

// Layouts may squeeze a widget down to its minimum hint; making it equal to the full hint prevents
// that.
QSize CWholeItemsComboBox::minimumSizeHint() const { return sizeHint(); }

namespace {

// Re-fits its page whenever the page's layout is asked to lay out again.
class PageSizeKeeper : public QObject {
 public:
  PageSizeKeeper(QWidget* page, QSize size) : QObject(page), page_(page), size_(size) {
    page->installEventFilter(this);
    Fit();
  }

  void SetSize(QSize size) {
    size_ = size;
    Fit();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == page_ &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show ||
         event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
      Fit();
    }
    // The event is passed on, so the page still handles it after the fit.
    return QObject::eventFilter(watched, event);
  }

 private:
  void Fit() {
    QLayout* layout = page_->layout();
    if (layout == nullptr) {
      page_->setFixedSize(size_);
      return;
    }
    // Otherwise the layout would set the page's minimum size itself and work against the fixed
    // size below.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The larger value wins in each direction: 440x420 asked and 500x300 needed gives 500x420.
    // size_ itself stays as asked, so the page can shrink back later.
    QSize wanted = size_.expandedTo(layout->totalMinimumSize());
    // Wrapped text needs its height at the final width, so the width has to be settled first.
    if (layout->hasHeightForWidth())
      wanted.setHeight(std::max(wanted.height(), layout->totalHeightForWidth(wanted.width())));
    // Setting an unchanged size is skipped, so a fit that changes nothing does not set off further
    // layout work.
    if (page_->minimumSize() != wanted || page_->maximumSize() != wanted) {
      page_->setFixedSize(wanted);
    }
  }

  QPointer<QWidget> page_;
  QSize size_;
};

}  // namespace

void KeepPageSize(QWidget* page, QSize size) {
  // A second call (the find dialog's two sizes) gives the page's keeper the new size.
  for (QObject* child : page->children()) {
    // The keeper has no Q_OBJECT, so qobject_cast cannot find it. Reusing it leaves one keeper per
    // page; two would fight over the size.
    if (auto* keeper = dynamic_cast<PageSizeKeeper*>(child)) {
      keeper->SetSize(size);
      return;
    }
  }
  new PageSizeKeeper(page, size);  // owned by the page
}

bool HelpKeyPressed(QWidget* page, QKeyEvent* event, const QString& topic) {
  if (event->key() != Qt::Key_F1) return false;
  ShowHelp(page, topic);
  return true;
}

}  // namespace velmora::ui
