// The saving options: where and how the ticked items are saved or burned.
#pragma once

#include <QDialog>

#include "output/save_settings.h"

class QPushButton;
class QTabWidget;

namespace velmora::ui {

class CBurnPage;
class CLocalDrivePage;

class CSavingOptionsSheet : public QDialog {
  Q_OBJECT

 public:
  // The pages start from `settings` (the choices of the save before); OK writes the choices
  // made into Settings().
  explicit CSavingOptionsSheet(QWidget* parent = nullptr, SaveSettings settings = {});

  // MODE_SAVE or MODE_BURN, by the page that was confirmed.
  int Mode() const { return mode_; }
  const SaveSettings& Settings() const { return settings_; }

  QTabWidget* Tabs() const { return tabs_; }
  CLocalDrivePage* LocalPage() const { return local_; }
  CBurnPage* BurnPage() const { return burn_; }
  QPushButton* OkButton() const { return ok_; }

 public slots:
  void accept() override;

 private:
  void UpdateOk();
  bool ConfirmLocal();
  bool ConfirmBurn();

  SaveSettings settings_;
  QTabWidget* tabs_ = nullptr;
  CLocalDrivePage* local_ = nullptr;
  CBurnPage* burn_ = nullptr;
  QPushButton* ok_ = nullptr;
  int mode_ = 0;
};

}  // namespace velmora::ui
