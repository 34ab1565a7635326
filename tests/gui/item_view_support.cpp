/*
 * Turns a model index into a mouse click on one part of its painted row. OptionFor builds the
 * style option, and ClickPart asks the view's style where the part lies in it.
 */
#include "item_view_support.h"

#include <QAbstractItemView>
#include <QTest>

namespace velmora::test {

QStyleOptionViewItem OptionFor(QAbstractItemView* view, const QModelIndex& index) {
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.rect = view->visualRect(index);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                    QStyleOptionViewItem::HasDecoration;
  option.decorationSize = QSize(16, 16);
  option.checkState = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
  option.text = index.data().toString();
  return option;
}

void ClickPart(QAbstractItemView* view, const QModelIndex& index, QStyle::SubElement part) {
  // QVERIFY returns from this helper only; the calling test goes on after a failure.
  QVERIFY(index.isValid());
  // Scrolling comes first, because visualRect gives the row's place at the current scroll
  // position.
  view->scrollTo(index);
  const QStyleOptionViewItem option = OptionFor(view, index);
  const QRect area = view->style()->subElementRect(part, &option, view);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
}

// Searches direct children only; the first match wins.
QModelIndex ChildNamed(QAbstractItemModel* model, const QModelIndex& parent, const QString& name) {
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex at = model->index(row, 0, parent);
    if (at.data().toString() == name) return at;
  }
  return {};
}

}  // namespace velmora::test
