/*
 * Turns clicks and the Space key on an entry's check indicator into the Chosen signal, without
 * changing the check state itself. A style draws the indicator and fixes its size, and
 * StateIconRect asks that same style where it lies, so drawing and hit testing agree. The mouse
 * and key handlers emit Chosen for entries that have an icon and leave other input to QTreeView.
 */
#include "ui/state_icon_tree.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include "ui/ui_resources.h"

namespace velmora::ui {

namespace {

constexpr int kStateIconSide = 13;

// Draws the check indicators of the tree from the program's check strip: 1 not chosen, 3 chosen.
class StateIconStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_IndicatorItemViewItemCheck) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    // On is tested first, then the partial state, which takes image 2; anything else is drawn as
    // not chosen.
    const int image = (option->state & State_On) ? 3 : (option->state & State_NoChange) ? 2 : 1;
    // Centres the icon: in a 13-pixel rectangle starting at 20 the centre is 26, and 26 - 6 puts
    // the icon back at 20.
    const QRect target(option->rect.center() - QPoint(kStateIconSide / 2, kStateIconSide / 2),
                       QSize(kStateIconSide, kStateIconSide));
    painter->drawPixmap(target, CheckImage(image));
  }

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    // Makes the style reserve exactly the icon's size, both when it lays out a row and when
    // StateIconRect asks for the place.
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return kStateIconSide;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

class RowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int extra = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(0, extra);
  }
};

// Tests whether the role has a value at all; an unchecked entry has one and so counts.
bool HasStateIcon(const QModelIndex& index) {
  return index.isValid() && index.data(Qt::CheckStateRole).isValid();
}

}  // namespace

CStateIconTree::CStateIconTree(QWidget* parent) : QTreeView(parent) {
  auto* style = new StateIconStyle();
  // setStyle does not take ownership, so the tree becomes the parent and deletes the style.
  style->setParent(this);
  setStyle(style);
  setItemDelegate(new RowHeightDelegate(this));
  setHeaderHidden(true);
  // The view measures one row and uses its height for all, which fits because the delegate adds
  // the same extra to each.
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(false);
}

void CStateIconTree::SetExtraRowHeight(int pixels) {
  // The cast relies on the delegate set in the constructor still being in place. The layout is
  // then redone, since heights already measured would otherwise remain.
  static_cast<RowHeightDelegate*>(itemDelegate())->extra = pixels;
  doItemsLayout();
}

QRect CStateIconTree::StateIconRect(const QModelIndex& index) const {
  if (!HasStateIcon(index)) return {};
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  // Without this feature flag the style sees an item with no indicator and returns no usable
  // rectangle.
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void CStateIconTree::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  QTreeView::mouseReleaseEvent(event);
  // Beside the entries the index is invalid and its rectangle empty, so the test fails and nothing
  // is chosen.
  if (event->button() == Qt::LeftButton &&
      StateIconRect(index).contains(event->position().toPoint())) {
    emit Chosen(index);
  }
}

void CStateIconTree::mouseDoubleClickEvent(QMouseEvent* event) {
  // A quick second click on the icon is one more click on it, nothing else.
  if (StateIconRect(indexAt(event->position().toPoint())).contains(event->position().toPoint())) {
    // Nothing is emitted here, because the release that follows a double click reaches
    // mouseReleaseEvent and emits Chosen for the second click.
    event->accept();
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

void CStateIconTree::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    if (HasStateIcon(currentIndex())) emit Chosen(currentIndex());
    // Space is consumed even on an entry without an icon, so QTreeView does not act on it.
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

}  // namespace velmora::ui
