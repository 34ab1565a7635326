/*
 * Works on item views through their real geometry and events. ClickPart asks the style where a
 * part lies, using the option OptionFor builds, and clicks its centre. ColumnProblems compares the
 * width each header and cell asks for with its section, then tries the tool tip of a cut
 * first-column cell.
 */
#include "item_view_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

namespace velmora::test {

QStyleOptionViewItem OptionFor(QAbstractItemView* view, const QModelIndex& index) {
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.rect = view->visualRect(index);
  // The style lays out only the parts named here; without the check indicator feature its
  // rectangle would give no place to click.
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                    QStyleOptionViewItem::HasDecoration;
  option.decorationSize = QSize(16, 16);
  option.checkState = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
  option.text = index.data().toString();
  return option;
}

void ClickPart(QAbstractItemView* view, const QModelIndex& index, QStyle::SubElement part) {
  // A failed QVERIFY returns from this helper only, so the calling test continues with the failure
  // recorded.
  QVERIFY(index.isValid());
  // Scrolling comes first because the row's rectangle is in viewport coordinates and moves with
  // it.
  view->scrollTo(index);
  const QStyleOptionViewItem option = OptionFor(view, index);
  const QRect area = view->style()->subElementRect(part, &option, view);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
}

// Looks at direct children only and compares the whole text; among equal names the first row wins.
QModelIndex ChildNamed(QAbstractItemModel* model, const QModelIndex& parent, const QString& name) {
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex at = model->index(row, 0, parent);
    if (at.data().toString() == name) return at;
  }
  return {};
}

QStringList ColumnProblems(QTreeView* list, int rows) {
  QStringList problems;
  QHeaderView* header = list->header();
  QAbstractItemModel* model = list->model();
  if (list->horizontalScrollBar()->isVisible()) problems << QStringLiteral("scrolls sideways");
  for (int c = 0; c < header->count(); ++c) {
    if (!header->isSectionHidden(c) && header->sectionSize(c) < header->sectionSizeHint(c))
      problems << QStringLiteral("header \"%1\" cut")
                      .arg(model->headerData(c, Qt::Horizontal).toString());
  }
  QStyleOptionViewItem plain;
  plain.initFrom(list);
  for (int r = 0; r < std::min(rows, model->rowCount(list->rootIndex())); ++r) {
    for (int c = 0; c < header->count(); ++c) {
      const QModelIndex index = model->index(r, c, list->rootIndex());
      const int needed = list->itemDelegateForIndex(index)->sizeHint(plain, index).width();
      // A cell needing 120 in a section of 100 is reported as "120 > 100" in a later column, while
      // in column 0 it goes on to the tool tip test.
      if (needed <= header->sectionSize(c)) continue;
      const QString text = index.data().toString();
      if (c != 0) {
        problems << QStringLiteral("cell \"%1\" cut (%2 > %3)")
                        .arg(text)
                        .arg(needed)
                        .arg(header->sectionSize(c));
        continue;
      }
      // A cut name shows whole when the pointer rests on it.
      list->scrollTo(index);
      const QPoint at = list->visualRect(index).center();
      // The view finds the row from the viewport position and places the tip by the global one.
      // sendEvent delivers at once, so the tip can be checked on the next line.
      QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
      QApplication::sendEvent(list->viewport(), &help);
      if (!QToolTip::isVisible() || !QToolTip::text().split(QLatin1Char('\n')).contains(text))
        problems << QStringLiteral("name \"%1\" cut without its tool tip").arg(text);
      QToolTip::hideText();
    }
  }
  return problems;
}

}  // namespace velmora::test
