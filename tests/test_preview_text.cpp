// Which previewed files count as text, and the encoding their text view reads them in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/preview_text.h"

namespace velmora {
namespace {

// Copies by the string's own length, so NULs inside it are kept.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(PreviewText, GuessesTextAndItsEncoding) {
  struct Case {
    const char* what;
    std::string bytes;
    bool text;
    TextEncoding encoding;
    std::size_t bom;
  };
  // Strings holding a NUL are built with an explicit length, as a plain literal would end at the
  // first NUL. A byte-order mark outranks the NUL rule: after FF FE the letters count as text, and
  // the same kind of bytes without it are binary.
  const Case cases[] = {
      {"ASCII lines", "one\r\ntwo\tthree\n", true, TextEncoding::Utf8, 0},
      {"UTF-8 umlauts",
       "Gr\xC3\xBC\xC3\x9F"
       "e\n",
       true, TextEncoding::Utf8, 0},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBFhi", true, TextEncoding::Utf8, 3},
      {"UTF-16 LE mark", std::string("\xFF\xFEh\0i\0", 6), true, TextEncoding::Utf16LE, 2},
      {"UTF-16 BE mark", std::string("\xFE\xFF\0h\0i", 6), true, TextEncoding::Utf16BE, 2},
      {"UTF-16 without a mark has NULs", std::string("h\0i\0", 4), false, TextEncoding::Utf8, 0},
      {"Windows-1252", "caf\xE9 \x80 10\n", true, TextEncoding::Windows1252, 0},
      {"overlong UTF-8 is no UTF-8", "a\xC0\xAF", true, TextEncoding::Windows1252, 0},
      {"surrogate in UTF-8 is no UTF-8", "a\xED\xA0\x80", true, TextEncoding::Windows1252, 0},
      {"a sequence cut at the end is UTF-8", "ab\xE2\x82", true, TextEncoding::Utf8, 0},
      {"a NUL makes it binary", std::string("text\0more", 9), false, TextEncoding::Utf8, 0},
      {"many control bytes", "\x01\x02\x03\x04 abc", false, TextEncoding::Utf8, 0},
      {"DOS end-of-file mark and escape", "line\n\x1B[1mbold\x1A", true, TextEncoding::Utf8, 0},
      {"empty", "", false, TextEncoding::Utf8, 0},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Bytes(c.bytes);
    const TextGuess guess = GuessPreviewText(bytes);
    EXPECT_EQ(guess.IsText, c.text) << c.what;
    EXPECT_EQ(guess.Encoding, c.encoding) << c.what;
    EXPECT_EQ(guess.BomLength, c.bom) << c.what;
  }
}

TEST(PreviewText, OneStrayControlByteInAHundredStillReadsAsText) {
  // 99 letters and 1 control byte are 1 in 100 and still text. The second control byte makes 2 in
  // 101, just under 2 %, which is too much.
  std::string text(99, 'a');
  text += '\x02';
  EXPECT_TRUE(GuessPreviewText(Bytes(text)).IsText);
  text += '\x02';
  EXPECT_FALSE(GuessPreviewText(Bytes(text)).IsText);
}

TEST(PreviewText, OnlyTheStartIsJudged) {
  std::string bytes(kTextSniffLength, 'a');
  // These bytes lie past the judged start. Within it the NULs would make the file binary, and FF
  // would rule out UTF-8.
  bytes += std::string("\0\0\0\xFF", 4);
  const TextGuess guess = GuessPreviewText(Bytes(bytes));
  EXPECT_TRUE(guess.IsText);
  EXPECT_EQ(guess.Encoding, TextEncoding::Utf8);
}

TEST(PreviewText, Windows1252MapsItsHighRowAndKeepsLatin1) {
  EXPECT_EQ(Windows1252Char(0x80), u'\u20AC');
  // Only 0x80 to 0x9F differ from Latin-1, and this is the last of them. From 0xA0 up the byte's
  // value is the code point, as with 0xE9 below.
  EXPECT_EQ(Windows1252Char(0x9F), u'\u0178');
  EXPECT_EQ(Windows1252Char(0x81), u'\u0081');  // undefined: the C1 control
  EXPECT_EQ(Windows1252Char(0xE9), u'\u00E9');
  EXPECT_EQ(Windows1252Char('A'), u'A');
}

}  // namespace
}  // namespace velmora
