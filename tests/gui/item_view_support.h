// Clicking parts of item-view rows where a user would, and finding rows by name, for the GUI
// tests of pages built on tree and list views.
#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>

class QAbstractItemModel;
class QAbstractItemView;
class QTreeView;

namespace velmora::test {

// The style option the view paints `index` with: a check box, an icon and the row's text.
QStyleOptionViewItem OptionFor(QAbstractItemView* view, const QModelIndex& index);

// Clicks `part` (check indicator, text, icon) of the row at `index`.
void ClickPart(QAbstractItemView* view, const QModelIndex& index, QStyle::SubElement part);

// The child of `parent` whose first column reads `name`; invalid when there is none.
QModelIndex ChildNamed(QAbstractItemModel* model, const QModelIndex& parent, const QString& name);

// What a list with columns cuts among its first `rows` rows: a header text or a cell text wider
// than its column, a first-column text cut without its whole text in the row's tool tip, and a
// horizontal scroll bar.
QStringList ColumnProblems(QTreeView* list, int rows = 50);

}  // namespace velmora::test
