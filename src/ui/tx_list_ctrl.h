// The found-data page's list: a flat tree view with banded rows, the last found item marked, and a
// message drawn in it while it has no rows.
#pragma once

#include <QString>
#include <QTreeView>

namespace velmora::ui {

// A model answers true for this role on the row of the item Find found last.
inline constexpr int kLastFoundRole = Qt::UserRole + 100;

class CTXListCtrl : public QTreeView {
  Q_OBJECT

 public:
  static constexpr QRgb kEvenRowColor = 0xFFE8E8F4;   // RGB(232, 232, 244)
  static constexpr QRgb kFoundRowColor = 0xFF8C8C8C;  // RGB(140, 140, 140)

  explicit CTXListCtrl(QWidget* parent = nullptr);

  // Text drawn centred in the list while it has no rows; empty draws nothing.
  void SetEmptyText(const QString& text);
  // Repaints after the last found item changed.
  void RefreshLastFound();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString emptyText_;
};

}  // namespace velmora::ui
