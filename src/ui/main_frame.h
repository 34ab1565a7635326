// The preview window: titled with the item's name, showing either the bytes of a file in its
// byte views or a picture. One window serves every preview: a new file replaces what it shows,
// keeping its place and size. Escape and Ctrl+W close it.
#pragma once

#include <QMainWindow>

#include "output/preview_buffer.h"

namespace velmora::ui {

class CBytePreview;
class CHexView;
class CImageViewWindow;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  // A window of `page`, so it stays usable beside the modal page and closes with it; it deletes
  // itself, and with it what it shows, when the user closes it.
  explicit CMainFrame(QWidget* page);
  // A window showing the bytes of `preview`.
  CMainFrame(const QString& title, PreviewData preview, QWidget* page);

  // Shows `preview` under `title`; what was shown before, its buffer too, is freed.
  void ShowBytes(const QString& title, PreviewData preview);
  // Shows an empty picture pane with its waiting text under `title`, for the caller to give it
  // its path and load it.
  CImageViewWindow* ShowPicture(const QString& title);

  // What is shown now: the byte views or the picture, the other null.
  CBytePreview* Bytes() const;
  CImageViewWindow* Picture() const;
  // The character view of the byte views; null for a picture.
  CHexView* View() const;

 private:
  void Replace(const QString& title, QWidget* shown);
};

}  // namespace velmora::ui
