/*
 * Shows a file's bytes on three tabs and decides from a guess at the text encoding which one opens
 * first. The constructor keeps the buffer and builds the views; FillText decodes the text through
 * TextOf when its tab is first needed, using the stored guess.
 */
#include "ui/byte_preview.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <utility>

#include "ui/hex_dump_view.h"
#include "ui/hex_view.h"
#include "ui/preview_texts.h"
#include "ui/ui_resources.h"

namespace velmora::ui {
namespace {

QString AccessibleText(int id) { return UiString(id).remove(QLatin1Char('&')); }

}  // namespace

CBytePreview::CBytePreview(PreviewData preview, QWidget* parent)
    : QTabWidget(parent), preview_(std::move(preview)) {
  // Made before the tabs, because the guess picks the first tab and later the decoder.
  guess_ = GuessPreviewText(preview_.Filled());
  characters_ = new CHexView(preview_, this);
  characters_->setAccessibleName(AccessibleText(preview_texts::kCharacters));
  hex_ = new CHexDumpView(preview_, this);
  hex_->setAccessibleName(AccessibleText(preview_texts::kHex));
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setFont(UiFont(QStringLiteral("Courier New"), 13));
  text_->setAccessibleName(AccessibleText(preview_texts::kText));
  addTab(characters_, UiString(preview_texts::kCharacters));
  addTab(hex_, UiString(preview_texts::kHex));
  addTab(text_, UiString(preview_texts::kText));
  setDocumentMode(true);
  // Runs before currentChanged is connected below, so the text has to be filled by hand here.
  if (guess_.IsText) {
    setCurrentIndex(TextTab);
    FillText();
  }
  // The view takes the keys, so the arrows and Page Up/Down scroll it from the start.
  setFocusProxy(currentWidget());
  connect(this, &QTabWidget::currentChanged, this, [this](int tab) {
    if (tab == TextTab) FillText();
    setFocusProxy(currentWidget());
    currentWidget()->setFocus();
  });
}

QString CBytePreview::TextOf(std::span<const std::uint8_t> bytes, const TextGuess& guess) {
  // The smaller of the two lengths keeps subspan within range: 2 bytes with a mark length of 3
  // give an empty body, not an invalid span.
  const std::span<const std::uint8_t> body = bytes.subspan(std::min(bytes.size(), guess.BomLength));
  const auto* data = reinterpret_cast<const char*>(body.data());
  const auto size = static_cast<qsizetype>(body.size());
  QString text;
  switch (guess.Encoding) {
    case TextEncoding::Utf8:
      text = QString::fromUtf8(data, size);
      break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
      QStringDecoder decode(guess.Encoding == TextEncoding::Utf16LE ? QStringDecoder::Utf16LE
                                                                    : QStringDecoder::Utf16BE,
                            QStringDecoder::Flag::Stateless);
      text = decode(QByteArrayView(data, size));
      break;
    }
    case TextEncoding::Windows1252:
      // One byte is one character in this encoding, so the string can be sized once and filled by
      // index.
      text.resize(size);
      for (qsizetype i = 0; i < size; ++i) text[i] = QChar(Windows1252Char(body[i]));
      break;
  }
  // Every kind of line break as one, so DOS and old Mac files show their lines too.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Must follow the CR LF step. In the other order "a\r\nb" would first become "a\n\nb" and show
  // an empty line.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void CBytePreview::FillText() {
  // The bytes never change after construction, so one decoding serves every later visit to the
  // tab.
  if (textFilled_) return;
  textFilled_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  text_->setPlainText(TextOf(preview_.Filled(), guess_));
  QApplication::restoreOverrideCursor();
}

}  // namespace velmora::ui
