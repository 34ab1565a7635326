// The character preview's frame window: titled with the item's name, its whole client area one
// CHexView.
#pragma once

#include <QMainWindow>

#include "output/preview_buffer.h"

namespace velmora::ui {

class CHexView;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  // A window of `page`, so it stays usable beside the modal page and closes with it; it deletes
  // itself, and with it `preview`, when the user closes it.
  CMainFrame(const QString& title, PreviewData preview, QWidget* page);

  CHexView* View() const { return view_; }

 private:
  CHexView* view_ = nullptr;
};

}  // namespace velmora::ui
