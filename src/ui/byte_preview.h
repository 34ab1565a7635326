// The preview of a file that is no picture: its bytes in three views on tabs, the character view
// of 32 bytes a line, a hex view and a text view. Text files open on the text view, all others on
// the character view; the user switches freely.
#pragma once

#include <QString>
#include <QTabWidget>
#include <span>

#include "output/preview_buffer.h"
#include "output/preview_text.h"

class QPlainTextEdit;

namespace velmora::ui {

class CHexView;
class CHexDumpView;

class CBytePreview : public QTabWidget {
  Q_OBJECT

 public:
  enum Tab { CharactersTab = 0, HexTab = 1, TextTab = 2 };

  // Owns `preview`: the buffer goes with this widget.
  explicit CBytePreview(PreviewData preview, QWidget* parent = nullptr);

  // The bytes as text in `guess`'s encoding, its byte-order mark left out, every line break
  // (CR LF, CR, LF) as one line feed.
  static QString TextOf(std::span<const std::uint8_t> bytes, const TextGuess& guess);

  const PreviewData& Preview() const { return preview_; }
  const TextGuess& Guess() const { return guess_; }
  CHexView* Characters() const { return characters_; }
  CHexDumpView* Hex() const { return hex_; }
  // The text view; its text is made the first time the tab is shown.
  QPlainTextEdit* Text() const { return text_; }

 private:
  void FillText();

  PreviewData preview_;
  TextGuess guess_;
  CHexView* characters_ = nullptr;
  CHexDumpView* hex_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  bool textFilled_ = false;
};

}  // namespace velmora::ui
