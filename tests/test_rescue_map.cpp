// GNU ddrescue map files: the parser, the source read through a map, and a real rescue whose map
// leaves areas unread, where the files in those areas come out incomplete and the rest whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "images/disk_volumes.h"
#include "images/rescue_map.h"
#include "output/item_content.h"
#include "platform/device.h"
#include "save_test_support.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/content_gaps.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Follows a rescue map from its text up to the command line. Map texts are parsed on their own
// first; parsed maps then wrap in-memory sources, where the blocks a read touches decide whether
// it succeeds. Maps written to a temporary folder are passed on by path, to ApplyRescueMap and to
// the listing of a whole disk's volumes. The last tests scan a fixture image through its map, copy
// its files out, compare gaps and hashes with a manifest, and run the program on the same image.
constexpr const char* kHeader =
    "# Mapfile. Created by GNU ddrescue version 1.27\n"
    "# current_pos  current_status  current_pass\n";

// Accepted blocks adjoin: in the first case 0x100000 + 0x200 = 0x100200, where the third block
// starts, and that one ends at 0x200000. The other cases vary the spelling: decimal, upper-case
// hex, tabs and blanks around the fields, CRLF line ends, a current line without its pass. A map
// with a current line but no blocks is valid and gives an empty list.
TEST(RescueMapParser, ReadsWhatDdrescueWrites) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<RescueBlock> Blocks;
    // Kept apart from the blocks' letters because the current line allows more of them: F is taken
    // here, while the next test has it refused as the status of a block.
    char CurrentStatus;
  };
  const std::vector<Case> cases = {
      {"hex, as ddrescue writes it",
       std::string(kHeader) +
           "0x00200000     -               2\n#      pos        size  status\n"
           "0x00000000  0x00100000  +\n0x00100000  0x00000200  -\n0x00100200  0x000FFE00  ?\n",
       {{0, 0x100000, '+'}, {0x100000, 0x200, '-'}, {0x100200, 0xFFE00, '?'}},
       '-'},
      {"decimal, an old current line without pass, blanks and CRLF",
       "# old map\r\n\r\n0   +\r\n0 1024 +\r\n   1024\t512  *  \r\n1536 512 /\r\n",
       {{0, 1024, '+'}, {1024, 512, '*'}, {1536, 512, '/'}},
       '+'},
      {"filling status, no blocks", std::string(kHeader) + "0x0 F 1\n", {}, 'F'},
      {"upper-case hex", std::string(kHeader) + "0X10 + 1\n0X0 0XFF +\n", {{0, 255, '+'}}, '+'},
  };
  for (const Case& c : cases) {
    TableText error;
    const auto map = ParseRescueMap(c.Text, "card.map", error);
    ASSERT_TRUE(map) << c.Name << ": " << error.English();
    EXPECT_EQ(map->CurrentStatus, c.CurrentStatus) << c.Name;
    // ASSERT rather than EXPECT: the loop below indexes both lists by the expected count, and
    // would run past the end of a shorter parsed list.
    ASSERT_EQ(map->Blocks.size(), c.Blocks.size()) << c.Name;
    for (std::size_t i = 0; i < c.Blocks.size(); ++i) {
      EXPECT_EQ(map->Blocks[i].Position, c.Blocks[i].Position) << c.Name << " block " << i;
      EXPECT_EQ(map->Blocks[i].Size, c.Blocks[i].Size) << c.Name << " block " << i;
      EXPECT_EQ(map->Blocks[i].Status, c.Blocks[i].Status) << c.Name << " block " << i;
    }
  }
}

// One bad line refuses the whole map; no blocks read before it are handed back. The error has to
// name the file or the line, so that a user can find the spot in a long map.
TEST(RescueMapParser, RefusesWhatIsNoMapWithTheLine) {
  struct Case {
    const char* Name;
    std::string Text;
    // A fragment of the English message, looked up with find, so it may stop in the middle of the
    // sentence.
    std::string Message;
  };
  const std::string blocks = "#      pos        size  status\n";
  const std::vector<Case> cases = {
      {"empty", "", "card.map is not a GNU ddrescue map file: it has no line with the current"},
      {"comments only", kHeader, "it has no line with the current position"},
      {"text file", "hello world\n", "line 1 is not \"current_pos  current_status  current_pass\""},
      {"current status unknown", std::string(kHeader) + "0x0 X 1\n", "line 3 is not \"current_pos"},
      {"block status unknown", std::string(kHeader) + "0x0 + 1\n" + blocks + "0x0 0x200 F\n",
       "line 5 is not \"pos  size  status\""},
      {"two fields", std::string(kHeader) + "0x0 + 1\n0x0 0x200\n", "line 4 is not \"pos  size"},
      {"four fields", std::string(kHeader) + "0x0 + 1\n0x0 0x200 + x\n", "line 4 is not \"pos"},
      {"not a number", std::string(kHeader) + "0x0 + 1\n0x0 12k +\n", "line 4 is not \"pos"},
      {"bad hex digit", std::string(kHeader) + "0x0 + 1\n0x0 0x2G0 +\n", "line 4 is not"},
      {"octal-looking decimal", std::string(kHeader) + "0x0 + 1\n0 0100 +\n", "line 4 is not"},
      {"negative", std::string(kHeader) + "0x0 + 1\n-512 1024 +\n", "line 4 is not"},
      {"zero size", std::string(kHeader) + "0x0 + 1\n0x0 0x0 +\n", "line 4 is not"},
      {"number too large", std::string(kHeader) + "0x0 + 1\n0x0 0x10000000000000000 +\n",
       "line 4 is not"},
      {"past the largest position", std::string(kHeader) + "0x0 + 1\n0xFFFFFFFFFFFFFE00 0x400 +\n",
       "line 4 is not"},
      {"gap between blocks", std::string(kHeader) + "0x0 + 1\n0x0 0x200 +\n0x400 0x200 -\n",
       "the block on line 5 does not start where the block before it ends"},
      {"overlap", std::string(kHeader) + "0x0 + 1\n0x0 0x400 +\n0x200 0x200 -\n",
       "the block on line 5 does not start"},
  };
  for (const Case& c : cases) {
    TableText error;
    EXPECT_FALSE(ParseRescueMap(c.Text, "card.map", error)) << c.Name;
    EXPECT_NE(error.English().find(c.Message), std::string::npos)
        << c.Name << ": " << error.English();
  }
}

// A read is all or nothing: a single byte outside the rescued blocks fails it, however much of the
// rest was rescued.
TEST(RescueMapDevice, FailsEveryReadThatTouchesAnAreaNotRescued) {
  std::vector<std::uint8_t> bytes(8192);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  TableText error;
  // Rescued: 0-2047 (in two blocks), 3072-4095. Not: 2048-3071 (bad), 4096-6143 (non-tried).
  // 6144-8191 lies past the map: never read either.
  const auto map = ParseRescueMap(std::string(kHeader) +
                                      "0x0 + 1\n0 1024 +\n1024 1024 +\n2048 1024 -\n"
                                      "3072 1024 +\n4096 2048 ?\n",
                                  "m", error);
  ASSERT_TRUE(map) << error.English();
  RescueMapDevice device(std::make_unique<MemoryDevice>(bytes), *map);
  // The map ends at 6144 and the source at 8192: the larger of the two is the size. Further down
  // the map is the longer one and sets it.
  EXPECT_EQ(device.Size(), 8192u);
  struct Read {
    std::uint64_t Offset;
    std::size_t Length;
    bool Ok;
  };
  // The edges matter here. 512+1024 crosses from one rescued block into the next and succeeds;
  // 1536+1024 ends at 2560, 512 bytes into the bad area, and fails. 3071+1 is the last bad byte
  // alone, and 4095+2 has one byte on either side of a boundary. A read of no bytes touches no
  // area and succeeds.
  for (const Read r :
       {Read{0, 2048, true}, Read{512, 1024, true}, Read{1536, 512, true}, Read{1536, 1024, false},
        Read{2048, 512, false}, Read{3071, 1, false}, Read{3072, 1024, true}, Read{4095, 2, false},
        Read{6144, 512, false}, Read{8192, 512, false}, Read{0, 0, true}}) {
    // The filler shows up a read that reports success without filling the buffer, since the
    // source's bytes change from one to the next.
    std::vector<std::uint8_t> buffer(r.Length, 0xEE);
    EXPECT_EQ(device.ReadAt(r.Offset, buffer), r.Ok) << r.Offset << "+" << r.Length;
    if (r.Ok) {
      EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), bytes.begin() + r.Offset));
    }
  }

  // An image that ddrescue left short (the end never read) takes the map's size; what lies past
  // the end of both reads as zeros, as at the end of any source.
  const auto longer =
      ParseRescueMap(std::string(kHeader) + "0x0 + 1\n0 4096 +\n4096 0x3000 ?\n", "m", error);
  ASSERT_TRUE(longer) << error.English();
  RescueMapDevice shortImage(std::make_unique<MemoryDevice>(
                                 std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4096)),
                             *longer);
  // The map's blocks end at 4096 + 0x3000 = 16384, four times what the image holds.
  EXPECT_EQ(shortImage.Size(), 16384u);
  std::vector<std::uint8_t> tail(1024, 0xEE);
  EXPECT_FALSE(shortImage.ReadAt(8192, tail));
  const auto whole = ParseRescueMap(std::string(kHeader) + "0x0 + 1\n0 4096 +\n", "m", error);
  RescueMapDevice exact(std::make_unique<MemoryDevice>(
                            std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4096)),
                        *whole);
  // Map and image both end at 4096, so this read takes 512 rescued bytes and then 512 past the
  // end. Byte 4095 is 4095 * 7 + 1 = 28666, cut to 8 bits 250, which is neither the filler nor a
  // zero.
  EXPECT_TRUE(exact.ReadAt(3584, tail));
  EXPECT_EQ(tail[511], bytes[4095]);
  EXPECT_EQ(tail[512], 0);
}

// Gives each test a folder of its own and removes it afterwards, also when an ASSERT has ended the
// test early.
class RescueMapFiles : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::MakeTempFolder(); }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder_ + "/" + name;
    // The unnamed stream is closed at the end of this statement, so the text is on file before the
    // path is handed out.
    std::ofstream(path) << text;
    return path;
  }
  std::string folder_;
};

TEST_F(RescueMapFiles, ApplyingAMapSaysWhyItCannot) {
  const std::string missing = folder_ + "/none.map";
  const std::string other = Write("other.map", std::string(kHeader) + "0x0 + 1\n0 0x2000 +\n");
  const std::string broken = Write("broken.map", std::string(kHeader) + "0x0 + 1\n0 0x2000 R\n");
  const std::string fits = Write("fits.map", std::string(kHeader) + "0x0 + 1\n0 0x800 +\n");
  struct Case {
    std::string Map;
    // How the error must begin; empty where the map is to be accepted and a device returned.
    std::string Message;
  };
  // What counts is how far the map claims rescued bytes: 0x2000 = 8192 is more than the 4096 of
  // the image and is refused, while 0x800 = 2048 covers only part of it and is accepted.
  for (const Case& c :
       {Case{missing, "The rescue map " + missing + " cannot be read: No such file or directory"},
        Case{folder_, "The rescue map " + folder_ + " cannot be read: Is a"},
        Case{other, "The rescue map " + other +
                        " does not belong to disk.img: it marks bytes up to 8192 "
                        "as rescued, but the image holds only 4096 bytes."},
        Case{broken, broken + " is not a GNU ddrescue map file: line 4 is not"}, Case{fits, ""}}) {
    TableText error;
    auto device = ApplyRescueMap(std::make_unique<MemoryDevice>(std::vector<std::uint8_t>(4096)),
                                 "disk.img", c.Map, error);
    EXPECT_EQ(device == nullptr, !c.Message.empty()) << c.Map;
    EXPECT_EQ(error.English().substr(0, c.Message.size()), c.Message);
  }
}

// The serial of table_mbr.img's NTFS volume, from its boot sector.
std::string NtfsSerial() {
  int error = 0;
  auto disk = FileDevice::Open(test::FixturePath("table_mbr.img"), error);
  std::vector<std::uint8_t> boot(512);
  // A text that is no serial makes the comparison in the calling test fail visibly, instead of
  // ending the run.
  if (!disk || !disk->ReadAt(69632ull * 512, boot)) return "unreadable";
  char text[9];
  // The serial is stored little-endian from 0x48, and its low four bytes are printed highest
  // first: 78 56 34 12 gives "12345678". Eight digits and the closing zero fill text[9].
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", boot[0x4B], boot[0x4A], boot[0x49],
                boot[0x48]);
  return text;
}

// table_mbr.img (MBR at 0, FAT16 at sector 2048, NTFS at 69632, the extended partition's table
// at 86016 with FAT12 at 88064 and Linux at 98304) read through maps that leave one sector
// unread: the volumes listed are those whose table and boot sector were rescued.
TEST_F(RescueMapFiles, AWholeDiskImageListsItsVolumesThroughItsMap) {
  constexpr std::uint64_t kDiskBytes = 110592ull * 512;
  // A map rescuing all but the sector at `lost`.
  const auto lose = [&](const std::string& name, std::uint64_t lost) {
    std::ostringstream text;
    text << kHeader << "0x0 + 1\n";
    // With sector 0 lost there is nothing before it, and a block of size zero would get the map
    // refused. For sector 2048 the blocks are 0+1048576, 1048576+512 and 1049088+55574016, which
    // together end exactly at kDiskBytes.
    if (lost != 0) text << "0 " << lost * 512 << " +\n";
    text << lost * 512 << " 512 -\n"
         << (lost + 1) * 512 << " " << kDiskBytes - (lost + 1) * 512 << " +\n";
    return Write(name, text.str());
  };
  struct Case {
    const char* Name;
    std::string Map;
    std::vector<std::string> Listed;  // "letter: file system serial"
  };
  const std::string ntfs = "disk.img 2: NTFS " + NtfsSerial();
  // The partition table alone decides which volumes appear. A lost boot sector costs a volume its
  // serial but not its entry, whereas losing the extended table at 86016 takes away both 5 and 6,
  // which only that table names.
  const std::vector<Case> cases = {
      {"no map",
       "",
       {"disk.img 1: FAT16 5A5A0003", ntfs, "disk.img 5: FAT 5A5A0004", "disk.img 6: Linux  N\\A"}},
      {"every byte rescued",
       Write("all.map", std::string(kHeader) + "0x0 + 1\n0 " + std::to_string(kDiskBytes) + " +\n"),
       {"disk.img 1: FAT16 5A5A0003", ntfs, "disk.img 5: FAT 5A5A0004", "disk.img 6: Linux  N\\A"}},
      {"the MBR not rescued: no table, the image alone", lose("mbr.map", 0), {"disk.img: "}},
      {"the first boot sector not rescued: named by its type",
       lose("boot.map", 2048),
       {"disk.img 1: FAT16  N\\A", ntfs, "disk.img 5: FAT 5A5A0004", "disk.img 6: Linux  N\\A"}},
      {"the extended table not rescued: no logical drives",
       lose("extended.map", 86016),
       {"disk.img 1: FAT16 5A5A0003", ntfs}},
  };
  for (const Case& c : cases) {
    DriveInfo disk;
    disk.Letter = "disk.img";
    disk.DevicePath = test::FixturePath("table_mbr.img");
    disk.RescueMap = c.Map;
    std::vector<std::string> listed;
    for (const DriveInfo& drive : ExpandWholeDisk(disk)) {
      // Each volume found must carry the map on, or opening it later would read the unrescued
      // areas as if they were content.
      EXPECT_EQ(drive.RescueMap, c.Map) << c.Name;
      // The image listed alone has volume number 0 and no serial is added, hence the bare
      // "disk.img: " expected above.
      listed.push_back(drive.Letter + ": " + drive.FileSystemText +
                       (drive.VolumeNumber != 0 ? " " + drive.SerialText : ""));
    }
    EXPECT_EQ(listed, c.Listed) << c.Name;
  }
}

// rescued_ntfs.img with rescued_ntfs.map: the manifest names every file and the bytes of it The
// Sleuth Kit found in the areas the map leaves unread.
struct RescuedFile {
  std::string Path;
  std::uint64_t Size = 0;
  std::string Sha256;
  std::string Unread;  // "bytes 40960-81919", as ContentGaps describes it; empty when whole
};

// Reads one file per line, with path, size, SHA-256 and state separated by tabs; blank lines and
// those starting with # are skipped.
std::vector<RescuedFile> RescuedManifest() {
  std::vector<RescuedFile> files;
  std::ifstream in(std::string(VELMORA_MANIFEST_DIR) + "/rescued_ntfs.manifest");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cols(line);
    RescuedFile file;
    std::string size;
    std::string state;
    std::getline(cols, file.Path, '\t');
    std::getline(cols, size, '\t');
    std::getline(cols, file.Sha256, '\t');
    std::getline(cols, state, '\t');
    file.Size = std::stoull(size);
    // Any other state carries its ranges after an equals sign, separated by commas:
    // "=4096-8191,12288-16383" becomes "bytes 4096-8191 and 12288-16383", the wording
    // gaps.Describe() is compared with.
    if (state != "whole") {
      std::string ranges = state.substr(state.find('=') + 1);
      for (std::size_t at = 0; (at = ranges.find(',', at)) != std::string::npos;) {
        ranges.replace(at, 1, " and ");
      }
      file.Unread = "bytes " + ranges;
    }
    files.push_back(file);
  }
  // A manifest that cannot be opened gives an empty list, and the loop over it would then pass
  // without checking a file.
  EXPECT_GT(files.size(), 10u);
  return files;
}

std::string RescuedMapPath() { return std::string(VELMORA_MANIFEST_DIR) + "/rescued_ntfs.map"; }

// Runs the same scan and copies with and without the map, so that the gaps found are shown to come
// from the map and not from the image.
TEST(RescuedImage, FilesInUnreadAreasAreIncompleteAndTheOthersWhole) {
  const std::string image = test::FixturePath("rescued_ntfs.img");
  for (const bool withMap : {true, false}) {
    int errorNumber = 0;
    auto file = FileDevice::Open(image, errorNumber);
    ASSERT_TRUE(file);
    std::unique_ptr<Device> device = std::move(file);
    TableText error;
    // The device is moved in and comes back wrapped, or null with the reason in `error`.
    if (withMap) device = ApplyRescueMap(std::move(device), image, RescuedMapPath(), error);
    ASSERT_TRUE(device) << error.English();
    Recovery recovery;
    ASSERT_TRUE(OpenLogicalDriveAs(recovery, std::move(device), image, "NTFS").Ok());
    test::RecordingPage page;
    test::ScanPrepared(recovery, false, page);
    std::size_t incomplete = 0;
    for (const RescuedFile& expected : RescuedManifest()) {
      if (expected.Size == 0) continue;  // no content to judge (and not every scan lists it)
      const RecoveredItem* item = test::FindItem(recovery, expected.Path);
      ASSERT_NE(item, nullptr) << expected.Path;
      test::MemorySink sink;
      ContentGaps gaps;
      ASSERT_TRUE(CopyItemContent(recovery.VolumeContext, *item, sink, &gaps)) << expected.Path;
      // Unread areas do not shorten a copy: it keeps the full size, so the bytes after a gap stay
      // at their offsets.
      ASSERT_EQ(sink.Bytes.size(), expected.Size) << expected.Path;
      if (withMap && !expected.Unread.empty()) {
        ++incomplete;
        EXPECT_EQ(gaps.Describe(), expected.Unread) << expected.Path;
        // End is one past the last byte: "bytes 40960-81919" is First 40960 and End 81920. The
        // sink must hold zeros throughout the gap.
        for (const ContentGaps::Range& range : gaps.Ranges()) {
          EXPECT_TRUE(std::all_of(sink.Bytes.begin() + static_cast<std::ptrdiff_t>(range.First),
                                  sink.Bytes.begin() + static_cast<std::ptrdiff_t>(range.End),
                                  [](std::uint8_t b) { return b == 0; }));
        }
      } else {
        EXPECT_TRUE(gaps.Empty()) << expected.Path << ": " << gaps.Describe();
        // Without the map the zeroed areas pass for content: nothing says they are not.
        if (expected.Unread.empty()) {
          EXPECT_EQ(test::Sha256Hex(sink.Bytes), expected.Sha256) << expected.Path;
        }
      }
    }
    // The exact count proves that the branch for incomplete files was really taken, and for no
    // more files than expected.
    EXPECT_EQ(incomplete, withMap ? 2u : 0u);
    CloseVolume(recovery);
  }
}

// Runs the program itself and checks its exit code and standard error for the commands that read
// an image.
TEST(RescuedImage, EveryReadingCommandTakesTheMap) {
  const std::string image = test::FixturePath("rescued_ntfs.img");
  const std::string map = " --map " + RescuedMapPath();
  const std::string folder = test::MakeTempFolder();
  struct Case {
    std::string Args;
    // 0 when all went well, 3 when content came out incomplete, 1 when the map was refused.
    int Exit;
    std::string Err;  // what standard error must hold
  };
  // The exit code follows the files copied, not the map: docs/readme.txt gives 0 although the map
  // has unread areas, and the deleted file gives 3 with the map and 0 without it. An empty Err
  // matches whatever was printed.
  const std::vector<Case> cases = {
      {"cat --all " + image + map + " deleted_in_live/contiguous_text.txt", 3,
       "contiguous_text.txt is incomplete: bytes 40960-81919 could not be read"},
      {"cat --all " + image + map + " docs/readme.txt", 0,
       "Rescue map: rescued_ntfs.map (99.86 % rescued; the rest is read as unreadable)"},
      {"cat --all " + image + " deleted_in_live/contiguous_text.txt", 0, ""},
      {"recover --all " + image + map + " --to " + folder, 3, "bytes 4096-8191"},
      {"list --all --json " + image + map, 0, "file(s) and"},
      {"volumes " + image + map, 0, "holds no partition table"},
      {"partitions " + image + map, 0, "Found 1 logical drive(s)"},
      {"list " + image + " --map " + folder, 1, "cannot be read: Is a directory"},
      {"partitions " + image + " --map " + image, 1,
       "is not a GNU ddrescue map file: line 1 is not"},
  };
  for (const Case& c : cases) {
    const test::CliResult run = test::RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, c.Exit) << c.Args << "\n" << run.Err;
    EXPECT_NE(run.Err.find(c.Err), std::string::npos) << c.Args << "\n" << run.Err;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velmora
