// A tree whose entries carry a state icon from the check strip: a click on the icon, or Space on
// the current entry, chooses the entry; a click on its name only selects it.
#pragma once

#include <QTreeView>

namespace velmora::ui {

class CStateIconTree : public QTreeView {
  Q_OBJECT

 public:
  explicit CStateIconTree(QWidget* parent = nullptr);

  // The rectangle of `index`'s state icon in viewport coordinates; empty for an entry without one.
  QRect StateIconRect(const QModelIndex& index) const;
  // Extra pixels added to the height every entry would have.
  void SetExtraRowHeight(int pixels);

 signals:
  // The user chose `index`, an entry with a state icon (its Qt::CheckStateRole is set). The owner
  // decides what that means and updates the icons.
  void Chosen(const QModelIndex& index);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace velmora::ui
