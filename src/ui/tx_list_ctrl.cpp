/*
 * Shows a flat list whose cells are styled by a private delegate, while the list itself paints
 * only the message that stands in for missing rows. Which row was found last is not stored here:
 * the delegate asks the model for kLastFoundRole whenever it styles a cell. After the model's
 * answer changes, RefreshLastFound must therefore be called to bring the marking up to date.
 */
#include "ui/tx_list_ctrl.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <optional>

#include "ui/ui_resources.h"

namespace velmora::ui {

namespace {

class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // A name cut by its column shows whole in its tool tip, above what the tip says otherwise.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    // sizeHint is the width the whole name needs, so a name that fits its cell falls through to
    // the standard tool tip.
    if (event->type() == QEvent::ToolTip && index.column() == 0 &&
        sizeHint(option, index).width() > option.rect.width()) {
      QString tip = index.data(Qt::DisplayRole).toString();
      const QString more = index.data(Qt::ToolTipRole).toString();
      if (!more.isEmpty()) tip += QLatin1Char('\n') + more;
      QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
      return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Read from column 0 whichever cell is being painted, so the model needs to answer in that
    // column only and the whole row is still marked.
    if (index.siblingAtColumn(0).data(kLastFoundRole).toBool()) {
      option->backgroundBrush = QColor::fromRgb(CTXListCtrl::kFoundRowColor);
      option->palette.setColor(QPalette::Text, Qt::white);
      option->palette.setColor(QPalette::HighlightedText, Qt::white);
      option->font = FoundFont();
      // The grey band stays visible on the selected row.
      option->state &= ~QStyle::State_Selected;
      return;
    }
    // Row 0 is tinted, row 1 white, and so on. The row number counts within its parent, which
    // gives even bands only because the list is flat.
    option->backgroundBrush =
        index.row() % 2 == 0 ? QColor::fromRgb(CTXListCtrl::kEvenRowColor) : QColor(Qt::white);
  }

 private:
  // Looked up once, when first painted: finding the nearest family asks fontconfig, far too
  // slow for every cell.
  const QFont& FoundFont() const {
    if (!foundFont_) {
      foundFont_ = UiFont(QStringLiteral("Verdana"), 13);
      foundFont_->setWeight(QFont::DemiBold);  // 600
    }
    return *foundFont_;
  }

  // Mutable because the const initStyleOption fills it on first use.
  mutable std::optional<QFont> foundFont_;
};

}  // namespace

CTXListCtrl::CTXListCtrl(QWidget* parent) : QTreeView(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // The view measures one row and uses its height for all, so no row may need more height than the
  // others.
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // The view does not take ownership of a delegate; the parent deletes it.
  setItemDelegate(new RowDelegate(this));
  header()->setStretchLastSection(false);
}

void CTXListCtrl::SetEmptyText(const QString& text) {
  emptyText_ = text;
  viewport()->update();
}

void CTXListCtrl::RefreshLastFound() { viewport()->update(); }

void CTXListCtrl::paintEvent(QPaintEvent* event) {
  // The base class must finish first, since its painter and the one below cannot both be active on
  // the viewport.
  QTreeView::paintEvent(event);
  if (model() != nullptr && model()->rowCount(rootIndex()) > 0) return;
  QPainter painter(viewport());
  // Covers whatever the base class painted, so that the message stands on a plain background.
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  if (emptyText_.isEmpty()) return;
  QFont font = UiFont(QStringLiteral("Batang"), 14);
  font.setWeight(QFont::Black);  // 900
  font.setUnderline(true);
  font.setStyleStrategy(QFont::PreferAntialias);
  painter.setFont(font);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
  painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextSingleLine, emptyText_);
}

}  // namespace velmora::ui
