// The format checks on small files made by real tools (tests/fixtures/make_format_samples.sh):
// each whole file is valid and ends where it ends, cut short or with its later part overwritten
// it is damaged, within a larger span it still ends at its own end, and every other check says
// it is not of its format.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/content_check.h"

namespace velmora {
namespace {

struct Sample {
  const char* File;
  ContentFormat Format;
  std::size_t OverwriteFrom;  // where zeros over the rest break the structure (0: the middle)
  bool CutShortIsDamaged = true;
};

// Zeros over a picture's pixel data or a sound's samples are not seen by a structure walk, so
// those samples are overwritten from a header field.
const Sample kSamples[] = {
    {"sample.jpg", ContentFormat::Jpeg, 0},
    {"sample.progressive.jpg", ContentFormat::Jpeg, 0},
    {"sample.png", ContentFormat::Png, 0},
    {"sample.gif", ContentFormat::Gif, 0},
    {"sample.bmp", ContentFormat::Bmp, 28},
    {"sample.tif", ContentFormat::Tiff, 0},
    {"sample.mm.tif", ContentFormat::Tiff, 0},
    {"sample.webp", ContentFormat::Riff, 12},
    {"sample.wav", ContentFormat::Riff, 12},
    {"sample.heic", ContentFormat::IsoMedia, 24},
    {"sample.pdf", ContentFormat::Pdf, 0},
    {"sample.docx", ContentFormat::Zip, 0},
    {"sample.descriptor.zip", ContentFormat::Zip, 0},
    {"sample.gz", ContentFormat::Gzip, 0},
    {"sample.sqlite", ContentFormat::Sqlite, 100},
    {"sample.txt", ContentFormat::Text, 0, false},
    {"sample.utf16.txt", ContentFormat::Text, 0, false},
    {"sample.latin1.txt", ContentFormat::Text, 0, false},
};

const ContentFormat kAllFormats[] = {
    ContentFormat::Jpeg, ContentFormat::Png,  ContentFormat::Pdf,    ContentFormat::Zip,
    ContentFormat::Gif,  ContentFormat::Bmp,  ContentFormat::Riff,   ContentFormat::IsoMedia,
    ContentFormat::Tiff, ContentFormat::Gzip, ContentFormat::Sqlite, ContentFormat::Text,
};

std::vector<std::uint8_t> ReadSample(const char* name) {
  std::ifstream in(std::string(VELMORA_FORMAT_SAMPLES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Describe(const ContentCheck& check) {
  switch (check.Verdict) {
    case ContentVerdict::Valid:
      return "valid, ends at " + std::to_string(check.Offset);
    case ContentVerdict::Damaged:
      return "damaged at " + std::to_string(check.Offset);
    case ContentVerdict::NotThisFormat:
      return "not this format";
  }
  return {};
}

TEST(ContentCheck, WholeFilesAreValidAndEndAtTheirSize) {
  for (const Sample& sample : kSamples) {
    const auto bytes = ReadSample(sample.File);
    EXPECT_EQ(CheckContent(sample.Format, bytes), ContentCheck::Valid(bytes.size()))
        << sample.File << ": " << Describe(CheckContent(sample.Format, bytes));
  }
}

TEST(ContentCheck, WithinALargerSpanTheFileEndsAtItsOwnEnd) {
  for (const Sample& sample : kSamples) {
    if (sample.Format == ContentFormat::Text) continue;  // text has no end of its own
    auto bytes = ReadSample(sample.File);
    const std::size_t size = bytes.size();
    bytes.resize(size + 4096, 0xA5);
    EXPECT_EQ(CheckContent(sample.Format, bytes), ContentCheck::Valid(size))
        << sample.File << ": " << Describe(CheckContent(sample.Format, bytes));
  }
}

TEST(ContentCheck, CutShortIsDamaged) {
  for (const Sample& sample : kSamples) {
    const auto bytes = ReadSample(sample.File);
    for (const std::size_t cut :
         {bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4, bytes.size() - 1}) {
      const std::span<const std::uint8_t> part(bytes.data(), cut);
      const ContentCheck check = CheckContent(sample.Format, part);
      if (!sample.CutShortIsDamaged) {
        EXPECT_NE(check.Verdict, ContentVerdict::NotThisFormat) << sample.File << " cut at " << cut;
        continue;
      }
      // A PDF's last line end may go without losing anything.
      if (sample.Format == ContentFormat::Pdf && cut == bytes.size() - 1) continue;
      EXPECT_EQ(check.Verdict, ContentVerdict::Damaged)
          << sample.File << " cut at " << cut << ": " << Describe(check);
      EXPECT_LE(check.Offset, cut) << sample.File;
    }
  }
}

TEST(ContentCheck, OverwrittenWithZerosIsDamaged) {
  for (const Sample& sample : kSamples) {
    auto bytes = ReadSample(sample.File);
    const std::size_t from = sample.OverwriteFrom != 0 ? sample.OverwriteFrom : bytes.size() / 2;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), 0);
    const ContentCheck check = CheckContent(sample.Format, bytes);
    EXPECT_EQ(check.Verdict, ContentVerdict::Damaged) << sample.File << ": " << Describe(check);
    EXPECT_LE(check.Offset, bytes.size()) << sample.File;
  }
}

TEST(ContentCheck, OtherFormatsAreNotThisFormat) {
  for (const Sample& sample : kSamples) {
    const auto bytes = ReadSample(sample.File);
    for (const ContentFormat format : kAllFormats) {
      if (format == sample.Format) continue;
      // A PDF is mostly text, with binary streams further in.
      if (format == ContentFormat::Text && sample.Format == ContentFormat::Pdf) continue;
      EXPECT_EQ(CheckContent(format, bytes).Verdict, ContentVerdict::NotThisFormat)
          << sample.File << " as " << ContentFormatName(format) << ": "
          << Describe(CheckContent(format, bytes));
    }
  }
}

TEST(ContentCheck, HandMadeDamage) {
  // A JPEG whose entropy data runs into a cluster of zeros and then a stray marker.
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x08, 8,    0,    1,
                                          0,    1,    0,    0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF,
                                          0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xD9};
  EXPECT_EQ(CheckJpeg(jpeg), ContentCheck::Valid(jpeg.size()));
  auto stray = jpeg;
  stray[19] = 0x00;
  stray[20] = 0x00;  // the restart marker gone: entropy data, then EOI, still whole
  EXPECT_EQ(CheckJpeg(stray), ContentCheck::Valid(jpeg.size()));
  auto noFrame = jpeg;
  noFrame[3] = 0xE1;  // no start of frame before the scan
  EXPECT_EQ(CheckJpeg(noFrame), ContentCheck::DamagedAt(12));
  // Text that turns into binary zeros after its first sector.
  std::vector<std::uint8_t> text(2048, 'a');
  std::fill(text.begin() + 1024, text.end(), 0);
  EXPECT_EQ(CheckText(text), ContentCheck::DamagedAt(1024));
}

TEST(ContentCheck, FormatsByName) {
  EXPECT_EQ(ContentFormatForName("IMG_0001.JPG"), ContentFormat::Jpeg);
  EXPECT_EQ(ContentFormatForName("report.docx"), ContentFormat::Zip);
  EXPECT_EQ(ContentFormatForName("clip.MOV"), ContentFormat::IsoMedia);
  EXPECT_EQ(ContentFormatForName("notes"), std::nullopt);
  EXPECT_EQ(ContentFormatForName("archive.tar.xz"), std::nullopt);
}

}  // namespace
}  // namespace velmora
