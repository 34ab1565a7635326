// LZNT1 on hand-made streams: the chunk-chain check, stored and compressed chunks, back-references
// before the chunk's start, the displacement/length split as the position grows, and streams
// that lie about their lengths.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "ntfs/lznt1.h"

namespace velmora {
namespace {

using ByteVector = std::vector<std::uint8_t>;

void Put16(ByteVector& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A chunk header: data length, compressed or stored, with the usual signature bits 0x3000.
std::uint16_t Header(std::size_t dataLength, bool compressed) {
  return static_cast<std::uint16_t>((compressed ? 0x8000 : 0) | 0x3000 | (dataLength - 1));
}

ByteVector StoredChunk(const ByteVector& data) {
  ByteVector out;
  Put16(out, Header(data.size(), false));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Builds a compressed chunk from tokens: a literal byte, or a back-reference (raw 16-bit value).
struct Token {
  bool reference;
  std::uint16_t value;
};
ByteVector CompressedChunk(const std::vector<Token>& tokens) {
  ByteVector data;
  for (std::size_t i = 0; i < tokens.size(); i += 8) {
    std::uint8_t flags = 0;
    ByteVector group;
    for (std::size_t k = i; k < tokens.size() && k < i + 8; ++k) {
      if (tokens[k].reference) {
        flags |= static_cast<std::uint8_t>(1u << (k - i));
        Put16(group, tokens[k].value);
      } else {
        group.push_back(static_cast<std::uint8_t>(tokens[k].value));
      }
    }
    data.push_back(flags);
    data.insert(data.end(), group.begin(), group.end());
  }
  ByteVector out;
  Put16(out, Header(data.size(), true));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

ByteVector Decode(const ByteVector& in, std::size_t capacity = 65536) {
  ByteVector out(capacity, 0);
  const Lznt1Result r = Lznt1Decode(in, out);
  out.resize(r.Length);
  return out;
}

ByteVector Text(const char* s) { return ByteVector(s, s + std::char_traits<char>::length(s)); }

TEST(LooksLznt1, FollowsTheChunkChainOnly) {
  const ByteVector one = StoredChunk(ByteVector(10, 'x'));  // 12 bytes
  ByteVector two = one;
  two.insert(two.end(), one.begin(), one.end());
  ByteVector endInside = one;
  endInside.resize(one.size() + 20, 0);  // an end header, then zeros
  ByteVector overshoot = one;
  overshoot.resize(one.size() - 1);
  ByteVector halfHeader = one;
  halfHeader.push_back(0x05);  // one byte where a header would need two
  ByteVector plain = Text("plain text is no chain of chunks at all....");
  struct Case {
    const char* what;
    ByteVector bytes;
    bool accepted;
  } cases[] = {
      {"one chunk ending on the last byte", one, true},
      {"two chunks ending on the last byte", two, true},
      {"an end header inside", endInside, true},
      {"a chunk running past the end", overshoot, false},
      {"a header cut in half", halfHeader, false},
      {"plain text", plain, false},
      {"nothing", {}, false},
      {"only an end header", ByteVector{0, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLznt1(c.bytes), c.accepted) << c.what;
}

TEST(Lznt1Decode, StoredAndCompressedChunksFollowEachOther) {
  ByteVector in = StoredChunk(Text("stored "));
  // "abc" then a back-reference of 9 bytes at displacement 3: "abcabcabcabc".
  const ByteVector compressed =
      CompressedChunk({{false, 'a'},
                       {false, 'b'},
                       {false, 'c'},
                       {true, static_cast<std::uint16_t>((2 << 12) | 6)}});
  in.insert(in.end(), compressed.begin(), compressed.end());
  // (A one-byte chunk cannot be written: its header's length bits would read as the end.)
  const ByteVector tail = StoredChunk(Text("!!"));
  in.insert(in.end(), tail.begin(), tail.end());
  in.push_back(0);
  in.push_back(0);
  in.push_back('z');  // past the end header: never decoded
  EXPECT_EQ(Decode(in), Text("stored abcabcabcabc!!"));
}

TEST(Lznt1Decode, BackReferenceBeforeTheChunkStartCopiesFromItsFirstByte) {
  ByteVector in = StoredChunk(Text("XYZ"));
  // At p = 1 a displacement of 5 points before the chunk: the copy starts at the chunk's 'a'.
  const ByteVector c =
      CompressedChunk({{false, 'a'}, {true, static_cast<std::uint16_t>((4 << 12) | 1)}});
  in.insert(in.end(), c.begin(), c.end());
  EXPECT_EQ(Decode(in), Text("XYZaaaaa"));
}

// At position p of a chunk the displacement takes max(4, bit width of p - 1) bits and the length
// the rest of the 16.
TEST(Lznt1Decode, DisplacementAndLengthSplitMovesWithThePosition) {
  for (const std::size_t p : {1u,   2u,   15u,  16u,  17u,  31u,   32u,   33u,   64u,   65u,  128u,
                              129u, 256u, 257u, 512u, 513u, 1024u, 1025u, 2048u, 2049u, 3000u}) {
    SCOPED_TRACE(p);
    const unsigned displacementBits = std::max(4u, static_cast<unsigned>(std::bit_width(p - 1)));
    const unsigned shift = 16 - displacementBits;
    const std::uint16_t mask = static_cast<std::uint16_t>((1u << shift) - 1);
    std::vector<Token> tokens;
    ByteVector expected;
    for (std::size_t i = 0; i < p; ++i) {
      const auto b = static_cast<std::uint8_t>(i * 7 + 1);
      tokens.push_back({false, b});
      expected.push_back(b);
    }
    // Back to the chunk's first byte with the longest length this position allows.
    const std::size_t length = std::size_t{mask} + 3;
    tokens.push_back({true, static_cast<std::uint16_t>(((p - 1) << shift) | mask)});
    for (std::size_t k = 0; k < length; ++k) expected.push_back(expected[k]);
    // And one more: the previous byte repeated three times.
    tokens.push_back({true, 0});
    for (int k = 0; k < 3; ++k) expected.push_back(expected[expected.size() - 1]);
    EXPECT_EQ(Decode(CompressedChunk(tokens)), expected);
  }
}

TEST(Lznt1Decode, AUnitOfStoredChunksEndsExactlyAtItsCapacity) {
  ByteVector in;
  for (int i = 0; i < 16; ++i) {
    const ByteVector chunk = StoredChunk(ByteVector(4096, static_cast<std::uint8_t>(i)));
    in.insert(in.end(), chunk.begin(), chunk.end());
  }
  ByteVector out(65536, 0xEE);
  const Lznt1Result r = Lznt1Decode(in, out);
  EXPECT_EQ(r.Length, 65536u);
  EXPECT_FALSE(r.StoredOverflow);
  EXPECT_EQ(out[65535], 15);

  // One stored chunk more than fits stops the decoding and says so.
  ByteVector small(4096 * 3 + 100, 0);
  const Lznt1Result over = Lznt1Decode(std::span(in).first(4 * 4098), small);
  EXPECT_EQ(over.Length, 3u * 4096);
  EXPECT_TRUE(over.StoredOverflow);
}

TEST(Lznt1Decode, LengthsPastTheInputAndRandomBytesStayInBounds) {
  // A stored chunk that claims 4096 bytes but has 10: the rest reads as zeros.
  ByteVector shortStored;
  Put16(shortStored, Header(4096, false));
  shortStored.resize(12, 'q');
  const ByteVector out = Decode(shortStored);
  ASSERT_EQ(out.size(), 4096u);
  EXPECT_EQ(out[9], 'q');
  EXPECT_EQ(out[10], 0);
  // A compressed chunk that claims 4096 data bytes and ends after a back-reference flag.
  ByteVector shortCompressed;
  Put16(shortCompressed, Header(4096, true));
  shortCompressed.push_back(0xFF);
  EXPECT_LE(Decode(shortCompressed).size(), 65536u);
  // Back-references at the very start, long lengths, tiny outputs: never past the output.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    ByteVector noise(random() % 600);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    const std::size_t capacity = 1 + random() % 9000;
    ByteVector into(capacity + 16, 0xAA);
    const Lznt1Result r = Lznt1Decode(noise, std::span(into).first(capacity));
    ASSERT_LE(r.Length, capacity);
    for (std::size_t k = capacity; k < into.size(); ++k) ASSERT_EQ(into[k], 0xAA);
  }
}

}  // namespace
}  // namespace velmora
