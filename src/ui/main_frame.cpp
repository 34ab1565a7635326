/*
 * Holds one preview at a time as the central widget of a window. ShowBytes and ShowPicture build
 * the new view and pass it to Replace, which swaps it in; Bytes, Picture and View then tell by the
 * widget's type what is shown. No separate record of the kind is kept, so the two cannot disagree.
 */
#include "ui/main_frame.h"

#include <QKeySequence>
#include <QShortcut>
#include <utility>

#include "ui/byte_preview.h"
#include "ui/hex_view.h"
#include "ui/image_view_window.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

CMainFrame::CMainFrame(QWidget* page) : QMainWindow(page, Qt::Window) {
  // Closing deletes the window, so it must be created with new, and pointers to it or its view end
  // there.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(AppIcon());
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
  resize(760, 480);
}

CMainFrame::CMainFrame(const QString& title, PreviewData preview, QWidget* page)
    : CMainFrame(page) {
  ShowBytes(title, std::move(preview));
}

void CMainFrame::Replace(const QString& title, QWidget* shown) {
  setWindowTitle(title);
  setAccessibleName(title);
  // The old view goes now, not later, so a large buffer is not held twice.
  delete takeCentralWidget();
  setCentralWidget(shown);
  shown->setFocus();
}

void CMainFrame::ShowBytes(const QString& title, PreviewData preview) {
  Replace(title, new CBytePreview(std::move(preview), this));
}

// The returned pane belongs to the window: the pointer is good until the next preview replaces it
// or the window closes.
CImageViewWindow* CMainFrame::ShowPicture(const QString& title) {
  auto* picture = new CImageViewWindow(this);
  picture->setAccessibleName(title);  // a picture has no text of its own to be named by
  Replace(title, picture);
  return picture;
}

CBytePreview* CMainFrame::Bytes() const { return qobject_cast<CBytePreview*>(centralWidget()); }

CImageViewWindow* CMainFrame::Picture() const {
  return qobject_cast<CImageViewWindow*>(centralWidget());
}

CHexView* CMainFrame::View() const {
  CBytePreview* bytes = Bytes();
  return bytes ? bytes->Characters() : nullptr;
}

}  // namespace velmora::ui
