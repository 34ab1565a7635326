// Whether a previewed file is text, and in which encoding its bytes are read as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

struct TextGuess {
  // The file reads as text: the preview opens on its text view.
  bool IsText = false;
  // How the text view reads the bytes, text or not: the byte-order mark's encoding, else UTF-8
  // when the bytes are valid UTF-8, else Windows-1252.
  TextEncoding Encoding = TextEncoding::Windows1252;
  // Bytes of the byte-order mark at the start, not shown.
  std::size_t BomLength = 0;
};

// Only the start of a file is judged, as file-type tools do: a long file is not read twice.
inline constexpr std::size_t kTextSniffLength = 64 * 1024;

// A byte-order mark (UTF-8, UTF-16 LE or BE) makes a file text. Otherwise it is text when its
// start holds no NUL and few other control bytes (tab, line breaks, form feed, escape and the
// DOS end-of-file mark are allowed); a multi-byte sequence cut by the end of the judged part still
// counts as valid UTF-8. An empty file is no text.
TextGuess GuessPreviewText(std::span<const std::uint8_t> bytes);

// The character of byte `b` in Windows-1252; the five bytes it leaves undefined map to the C1
// control of the same value, as browsers do.
char16_t Windows1252Char(std::uint8_t b);

}  // namespace velmora
