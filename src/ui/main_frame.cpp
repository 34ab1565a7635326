#include "ui/main_frame.h"

#include <utility>

#include "ui/hex_view.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

CMainFrame::CMainFrame(const QString& title, PreviewData preview, QWidget* page)
    : QMainWindow(page, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  setWindowIcon(AppIcon());
  view_ = new CHexView(std::move(preview), this);
  setCentralWidget(view_);
  resize(760, 480);
}

}  // namespace velmora::ui
