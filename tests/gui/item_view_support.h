// Clicking parts of item-view rows where a user would, and finding rows by name, for the GUI
// tests of pages built on tree and list views.
#pragma once

#include <QModelIndex>
#include <QString>
#include <QStyle>
#include <QStyleOptionViewItem>

class QAbstractItemModel;
class QAbstractItemView;

namespace velmora::test {

// The style option the view paints `index` with: a check box, an icon and the row's text.
QStyleOptionViewItem OptionFor(QAbstractItemView* view, const QModelIndex& index);

// Clicks `part` (check indicator, text, icon) of the row at `index`.
void ClickPart(QAbstractItemView* view, const QModelIndex& index, QStyle::SubElement part);

// The child of `parent` whose first column reads `name`; invalid when there is none.
QModelIndex ChildNamed(QAbstractItemModel* model, const QModelIndex& parent, const QString& name);

}  // namespace velmora::test
