// The format checks on small files made by real tools (tests/fixtures/make_format_samples.sh):
// each whole file is valid and ends where it ends, cut short or with its later part overwritten
// it is damaged, within a larger span it still ends at its own end, and every other check says
// it is not of its format.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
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
  // Nothing in the file says how long it is (an MP3 without tags): cut short at a frame's end
  // or overwritten from one on, it ends there.
  bool EndsAtAnyFrame = false;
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
    {"sample.cr2", ContentFormat::Tiff, 0},
    {"sample.webp", ContentFormat::Riff, 12},
    {"sample.wav", ContentFormat::Riff, 12},
    {"sample.heic", ContentFormat::IsoMedia, 24},
    {"sample.mp4", ContentFormat::IsoMedia, 0},
    {"sample.mov", ContentFormat::IsoMedia, 0},
    {"sample.3gp", ContentFormat::IsoMedia, 0},
    {"sample.m4a", ContentFormat::IsoMedia, 0},
    {"sample.avi", ContentFormat::Riff, 0},
    {"sample.pdf", ContentFormat::Pdf, 0},
    {"sample.docx", ContentFormat::Zip, 0},
    {"sample.descriptor.zip", ContentFormat::Zip, 0},
    {"sample.gz", ContentFormat::Gzip, 0},
    {"sample.sqlite", ContentFormat::Sqlite, 100},
    {"sample.txt", ContentFormat::Text, 0, false},
    {"sample.utf16.txt", ContentFormat::Text, 0, false},
    {"sample.latin1.txt", ContentFormat::Text, 0, false},
    {"sample.mp3", ContentFormat::Mp3, 0},
    {"sample.bare.mp3", ContentFormat::Mp3, 0, true, true},
    {"sample.flac", ContentFormat::Flac, 0},
    {"sample.ogg", ContentFormat::Ogg, 0},
    {"sample.rtf", ContentFormat::Rtf, 0},
    {"sample.7z", ContentFormat::SevenZip, 0},
    {"sample.doc", ContentFormat::CompoundFile, 0},
    {"sample.xls", ContentFormat::CompoundFile, 0},
    {"sample.rar", ContentFormat::Rar, 0},
    {"sample.rar5.rar", ContentFormat::Rar, 0},
};

std::vector<ContentFormat> AllFormats() {
  std::vector<ContentFormat> all;
  for (int f = 0; f <= static_cast<int>(kLastContentFormat); ++f)
    all.push_back(static_cast<ContentFormat>(f));
  return all;
}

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
      // A PDF's or an RTF's last line end may go without losing anything.
      if ((sample.Format == ContentFormat::Pdf || sample.Format == ContentFormat::Rtf) &&
          cut == bytes.size() - 1)
        continue;
      if (sample.EndsAtAnyFrame && check.Verdict == ContentVerdict::Valid) {
        EXPECT_LE(check.Offset, cut) << sample.File << " cut at " << cut;
        continue;
      }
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
    if (sample.EndsAtAnyFrame && check.Verdict == ContentVerdict::Valid) {
      EXPECT_LT(check.Offset, bytes.size()) << sample.File;  // the frame the zeros begin in
      continue;
    }
    EXPECT_EQ(check.Verdict, ContentVerdict::Damaged) << sample.File << ": " << Describe(check);
    EXPECT_LE(check.Offset, bytes.size()) << sample.File;
  }
}

TEST(ContentCheck, OtherFormatsAreNotThisFormat) {
  for (const Sample& sample : kSamples) {
    const auto bytes = ReadSample(sample.File);
    for (const ContentFormat format : AllFormats()) {
      if (format == sample.Format) continue;
      // A PDF is mostly text, with binary streams further in; RTF is text.
      if (format == ContentFormat::Text &&
          (sample.Format == ContentFormat::Pdf || sample.Format == ContentFormat::Rtf))
        continue;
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
  // A chunk that claims more than the cut file holds: damaged where the bytes end, not past it.
  std::vector<std::uint8_t> riff = {'R', 'I', 'F', 'F', 0x76, 0x05, 0,    0,    'W', 'E',
                                    'B', 'P', 'V', 'P', '8',  ' ',  0x66, 0x05, 0,   0};
  riff.resize(52, 0x11);
  EXPECT_EQ(CheckRiff(riff), ContentCheck::DamagedAt(riff.size()));
  // A CR2 whose header names a raw image IFD that is not there.
  auto cr2 = ReadSample("sample.cr2");
  cr2[15] = 0x7F;
  EXPECT_EQ(CheckTiff(cr2), ContentCheck::DamagedAt(12));
  // RTF braces escaped or within binary data do not close a group.
  const std::string rtf = "{\\rtf1 a\\} {\\*\\pict\\bin3 }}}}}";
  const auto rtfBytes = std::span(reinterpret_cast<const std::uint8_t*>(rtf.data()), rtf.size());
  EXPECT_EQ(CheckRtf(rtfBytes), ContentCheck::Valid(rtf.size()));
  EXPECT_EQ(CheckRtf(rtfBytes.first(rtf.size() - 1)), ContentCheck::DamagedAt(rtf.size() - 1));
  // Text that turns into binary zeros after its first sector.
  std::vector<std::uint8_t> text(2048, 'a');
  std::fill(text.begin() + 1024, text.end(), 0);
  EXPECT_EQ(CheckText(text), ContentCheck::DamagedAt(1024));
}

TEST(ContentCheck, AByteChangedWhereAChecksumCoversItIsDamaged) {
  for (const char* file : {"sample.png", "sample.gz", "sample.flac", "sample.ogg", "sample.7z",
                           "sample.rar", "sample.rar5.rar"}) {
    auto bytes = ReadSample(file);
    const ContentFormat format = *ContentFormatForName(file);
    const std::size_t middle =
        format == ContentFormat::SevenZip ? bytes.size() - 10 : bytes.size() / 2;
    bytes[middle] ^= 0x10;
    const ContentCheck check = CheckContent(format, bytes);
    EXPECT_EQ(check.Verdict, ContentVerdict::Damaged) << file << ": " << Describe(check);
    EXPECT_LT(check.Offset, bytes.size()) << file;
  }
}

// Zeros compress a thousandfold: a small file that would inflate to far more than anything real
// is not followed to its end.
TEST(ContentCheck, AGzipBombIsStoppedEarly) {
  z_stream stream{};
  ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  const std::vector<Bytef> zeros(1 << 20, 0);
  std::vector<std::uint8_t> bomb(1 << 20);
  std::size_t written = 0;
  for (int i = 0; i < 100; ++i) {
    stream.next_in = const_cast<Bytef*>(zeros.data());
    stream.avail_in = static_cast<uInt>(zeros.size());
    while (stream.avail_in != 0 || i == 99) {
      stream.next_out = bomb.data() + written;
      stream.avail_out = static_cast<uInt>(bomb.size() - written);
      const int status = deflate(&stream, i == 99 ? Z_FINISH : Z_NO_FLUSH);
      written = bomb.size() - stream.avail_out;
      if (status == Z_STREAM_END) break;
    }
  }
  deflateEnd(&stream);
  bomb.resize(written);
  ASSERT_LT(bomb.size(), std::size_t{1} << 20);
  const ContentCheck check = CheckGzip(bomb);
  EXPECT_EQ(check.Verdict, ContentVerdict::Damaged) << Describe(check);
  EXPECT_LT(check.Offset, bomb.size() * 3 / 4);  // stopped before its end
}

TEST(ContentCheck, FormatsBySignature) {
  for (const Sample& sample : kSamples) {
    const auto bytes = ReadSample(sample.File);
    const auto sniffed = SniffContentFormat(bytes);
    if (sample.Format == ContentFormat::Text) {
      EXPECT_EQ(sniffed, std::nullopt) << sample.File;
    } else {
      EXPECT_EQ(sniffed, sample.Format) << sample.File;
    }
    // The first few bytes are enough, as they are for a search of free space.
    const std::span<const std::uint8_t> head(bytes.data(),
                                             std::min<std::size_t>(bytes.size(), 1024));
    EXPECT_EQ(SniffContentFormat(head), sniffed) << sample.File;
  }
  const std::vector<std::uint8_t> zeros(4096, 0);
  EXPECT_EQ(SniffContentFormat(zeros), std::nullopt);
  // One MPEG audio frame header alone is too common in other data to count.
  std::vector<std::uint8_t> lone(4096, 0x11);
  lone[0] = 0xFF, lone[1] = 0xFB, lone[2] = 0x90, lone[3] = 0x44;
  EXPECT_EQ(SniffContentFormat(lone), std::nullopt);
  EXPECT_EQ(CheckMp3(lone), ContentCheck::NotThisFormat());
}

TEST(ContentCheck, FormatsByName) {
  EXPECT_EQ(ContentFormatForName("IMG_0001.JPG"), ContentFormat::Jpeg);
  EXPECT_EQ(ContentFormatForName("report.docx"), ContentFormat::Zip);
  EXPECT_EQ(ContentFormatForName("clip.MOV"), ContentFormat::IsoMedia);
  EXPECT_EQ(ContentFormatForName("Book1.XLSX"), ContentFormat::Zip);
  EXPECT_EQ(ContentFormatForName("app-release.apk"), ContentFormat::Zip);
  EXPECT_EQ(ContentFormatForName("IMG_0001.CR2"), ContentFormat::Tiff);
  EXPECT_EQ(ContentFormatForName("DSC_0001.NEF"), ContentFormat::Tiff);
  EXPECT_EQ(ContentFormatForName("voice.m4a"), ContentFormat::IsoMedia);
  EXPECT_EQ(ContentFormatForName("take.AVI"), ContentFormat::Riff);
  EXPECT_EQ(ContentFormatForName("song.mp3"), ContentFormat::Mp3);
  EXPECT_EQ(ContentFormatForName("song.flac"), ContentFormat::Flac);
  EXPECT_EQ(ContentFormatForName("song.opus"), ContentFormat::Ogg);
  EXPECT_EQ(ContentFormatForName("letter.rtf"), ContentFormat::Rtf);
  EXPECT_EQ(ContentFormatForName("backup.7z"), ContentFormat::SevenZip);
  EXPECT_EQ(ContentFormatForName("Budget.XLS"), ContentFormat::CompoundFile);
  EXPECT_EQ(ContentFormatForName("talk.ppt"), ContentFormat::CompoundFile);
  EXPECT_EQ(ContentFormatForName("photos.rar"), ContentFormat::Rar);
  EXPECT_EQ(ContentFormatForName("notes"), std::nullopt);
  EXPECT_EQ(ContentFormatForName("archive.tar.xz"), std::nullopt);
}

}  // namespace
}  // namespace velmora
