// FAT layouts beyond two FATs and 512 root entries, from the images mkfs.vfat and mtools made:
// FAT12, a root folder of 1,024 entries with one FAT, the FAT32 backup boot sector at 12, and a
// first FAT damaged in one sector, where the second copy gives the chains and the condition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fat/fat_content.h"
#include "fat/fat_entries.h"
#include "platform/device.h"
#include "save_test_support.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/little_endian.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

// The path a manifest row is listed under: scanner_name= replaces the last part.
std::string ListedPath(const test::ManifestLine& line) {
  std::string path = line.Path.substr(1);
  const std::size_t at = line.Note.find("scanner_name=");
  if (at == std::string::npos) return path;
  const std::size_t end = line.Note.find(' ', at);
  const std::string name =
      line.Note.substr(at + 13, end == std::string::npos ? std::string::npos : end - at - 13);
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + name;
}

std::string Content(const Recovery& recovery, const RecoveredItem& item) {
  test::MemorySink sink;
  EXPECT_TRUE(CopyFatItem(recovery.VolumeContext, item, sink));
  return std::string(sink.Bytes.begin(), sink.Bytes.end());
}

std::string Sha256Of(const std::string& bytes) {
  return test::Sha256Hex(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::string ImageName(const ::testing::TestParamInfo<const char*>& param) {
  std::string name = param.param;
  name = name.substr(0, name.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class FatLayout : public ::testing::TestWithParam<const char*> {
 public:
  Recovery recovery;
};

// The images with deleted files whose FAT The Sleuth Kit can be asked about: it reads the first
// FAT alone, and on the damaged floppy takes the live files of the zeroed sector for deleted.
class FatLayoutVersusIcat : public FatLayout {};

// Every row of the manifest, live and deleted, at its path, in its state, with its content;
// a file whose clusters were reused is "overwritten".
TEST_P(FatLayout, EveryManifestRowIsListedWithItsContent) {
  const std::string name = GetParam();
  test::RecordingPage page;
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath(name), false, page), 1u);
  int files = 0;
  for (const auto& line : test::ReadManifest(name.substr(0, name.size() - 4))) {
    const std::string path = ListedPath(line);
    SCOPED_TRACE(path);
    const RecoveredItem* item = test::FindItem(recovery, path);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->IsFolder(), line.Kind == "dir");
    EXPECT_EQ(item->IsInUse(), line.State == "live");
    if (line.Kind != "file") continue;
    ++files;
    EXPECT_EQ(item->Size, line.Size);
    if (line.State == "overwritten") {
      EXPECT_EQ(item->Condition(), ItemCondition::Overwritten);
      continue;
    }
    EXPECT_EQ(Sha256Of(Content(recovery, *item)), line.Sha256);
    if (line.State == "deleted") {
      // Free clusters: a file of one cluster is intact; of more, nothing shows it lay in one
      // piece (and another deleted file may claim them too).
      const std::uint64_t clusterBytes =
          std::uint64_t{recovery.VolumeContext.Partition.SectorsPerCluster} * kSectorSize;
      if (item->Size <= clusterBytes) {
        EXPECT_EQ(item->Condition(), ItemCondition::Intact);
      } else {
        EXPECT_TRUE(item->Condition() == ItemCondition::Unconfirmed ||
                    item->Condition() == ItemCondition::Conflict)
            << static_cast<int>(item->Condition());
      }
    }
  }
  EXPECT_GE(files, 1);
}

// Every deleted file The Sleuth Kit lists is ours at the same path (its erased first letter "_"
// where we write "X"), with the bytes icat gives. One named difference: of a file whose first
// cluster another file now holds ("overwritten"), icat gives what it finds in free clusters
// after it, we give the clusters from the first on.
TEST_P(FatLayoutVersusIcat, DeletedFilesEqualIcat) {
  VELMORA_REQUIRE_TOOLS("fls", "icat");  // The Sleuth Kit
  const std::string image = test::FixturePath(GetParam());
  test::RecordingPage page;
  ASSERT_EQ(test::ScanImage(recovery, image, true, page), 1u);
  int compared = 0;
  int overwritten = 0;
  for (const auto& e : test::FlsEntries(image, "-r -d -p")) {
    if (e.Folder || e.Size == 0) continue;  // we list no empty files
    std::string path = e.Path;
    for (std::size_t at = 0; at < path.size(); at = path.find('/', at) + 1) {
      if (path[at] == '_') path[at] = 'X';
      if (path.find('/', at) == std::string::npos) break;
    }
    SCOPED_TRACE(path);
    const RecoveredItem* item = test::FindItem(recovery, path);
    ASSERT_NE(item, nullptr);
    if (item->Condition() == ItemCondition::Overwritten) {
      ++overwritten;
      continue;
    }
    std::string theirs;
    const std::string address = e.Address.substr(0, e.Address.find('-'));
    if (FILE* pipe = ::popen(("icat '" + image + "' " + address).c_str(), "r")) {
      char buffer[65536];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) theirs.append(buffer, n);
      ::pclose(pipe);
    }
    EXPECT_EQ(Content(recovery, *item), theirs);
    ++compared;
  }
  EXPECT_GE(compared, 1);
  std::printf("  compared with icat: %d; overwritten, not compared: %d\n", compared, overwritten);
}

INSTANTIATE_TEST_SUITE_P(Images, FatLayout,
                         ::testing::Values("fat12.img", "fat12_fat1_damaged.img",
                                           "fat16_root1024.img", "fat32_backup12.img",
                                           "fat12_4mib.img", "fat16_16mib.img"),
                         ImageName);
INSTANTIATE_TEST_SUITE_P(Images, FatLayoutVersusIcat,
                         ::testing::Values("fat12.img", "fat16_root1024.img", "fat32_backup12.img"),
                         ImageName);

TEST(FatLayouts, TheGeometryOfEachImage) {
  struct Case {
    const char* image;
    std::uint8_t fileSystem;
    std::uint64_t fat2, rootSectors;
  };
  for (const Case& c :
       {Case{"fat12.img", FS_FAT12, 10, 14}, Case{"fat16_root1024.img", FS_FAT16, 0, 64},
        Case{"fat32_backup12.img", FS_FAT32, 0, 0}}) {
    SCOPED_TRACE(c.image);
    Recovery recovery;
    ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath(c.image)));
    const PartitionRecord& p = recovery.VolumeContext.Partition;
    EXPECT_EQ(p.FileSystem, c.fileSystem);
    EXPECT_EQ(p.RootDirSectors, c.rootSectors);
    const std::uint64_t fat2 = c.fileSystem == FS_FAT32 ? p.FatStartSector + p.FatSectors : c.fat2;
    EXPECT_EQ(p.Fat2StartSector, fat2);
  }
}

// The first FAT's second sector is zeros (dd): big.bin's chain from the entry that crosses into
// that sector on, and the clusters reuse.bin took from victim.txt, are in the second copy only.
// With that sector gone from both copies (zeros in the first, unreadable in the second) the chain
// breaks and victim.txt looks intact: the second copy is what gives them.
TEST(FatLayouts, TheSecondFatGivesWhatTheFirstLost) {
  auto image = test::ReadWholeFile(test::FixturePath("fat12_fat1_damaged.img"));
  ASSERT_FALSE(image.empty());
  std::map<std::string, std::string> sha;
  for (const auto& line : test::ReadManifest("fat12_fat1_damaged")) sha[line.Path] = line.Sha256;
  for (const bool bothLost : {false, true}) {
    SCOPED_TRACE(bothLost ? "both copies lost the sector" : "the first copy lost it");
    auto device = std::make_unique<MemoryDevice>(image);
    if (bothLost) device->FailSectors(11, 1);  // the same sector of the second FAT
    Recovery recovery;
    ASSERT_TRUE(OpenLogicalDriveAs(recovery, std::move(device), "floppy", "FAT").Ok());
    test::RecordingPage page;
    ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
    const RecoveredItem* big = test::FindItem(recovery, "big.bin");
    const RecoveredItem* victim = test::FindItem(recovery, "Xictim.txt");
    ASSERT_NE(big, nullptr);
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(Sha256Of(Content(recovery, *big)) == sha["/big.bin"], !bothLost);
    EXPECT_EQ(victim->Condition(),
              bothLost ? ItemCondition::Unconfirmed : ItemCondition::Overwritten);
  }
  // The undamaged floppy with its first FAT's sector unreadable instead: the same answers.
  auto device = std::make_unique<MemoryDevice>(test::ReadWholeFile(test::FixturePath("fat12.img")));
  device->FailSectors(2, 1);
  Recovery recovery;
  ASSERT_TRUE(OpenLogicalDriveAs(recovery, std::move(device), "floppy", "FAT").Ok());
  test::RecordingPage page;
  ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  const RecoveredItem* big = test::FindItem(recovery, "big.bin");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(Sha256Of(Content(recovery, *big)), sha["/big.bin"]);
  EXPECT_EQ(test::FindItem(recovery, "Xictim.txt")->Condition(), ItemCondition::Overwritten);
}

// Where the copies disagree on an entry, the second is taken, except that a free entry against a
// taken one is the damaged one, whichever copy holds it.
TEST(FatLayouts, TheCopiesOfAnEntryMerge) {
  struct Case {
    std::optional<std::uint32_t> first, second, merged;
  };
  const Case cases[] = {
      {7, 7, 7},
      {7, 9, 9},
      {0, 9, 9},
      {9, 0, 9},
      {std::nullopt, 9, 9},
      {9, std::nullopt, 9},
      {std::nullopt, std::nullopt, std::nullopt},
      {0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MergeFatEntries(c.first, c.second), c.merged);
  // 12-bit entries: clusters 2 and 3 share bytes 3 to 5, the odd one taking the high 12 bits.
  const std::vector<std::uint8_t> fat = {0xF0, 0xFF, 0xFF, 0x03, 0x40, 0x00, 0xFF, 0x0F};
  EXPECT_EQ(DecodeFatEntry(fat, 12, 2), 3u);
  EXPECT_EQ(DecodeFatEntry(fat, 12, 3), 4u);
  EXPECT_EQ(DecodeFatEntry(fat, 12, 4), 0xFFFu);
  EXPECT_EQ(DecodeFatEntry(fat, 12, 5), std::nullopt);  // its second byte lies past the buffer
}

// A FAT32 whose root folder starts elsewhere than at cluster 2: the FAT32 image with its root
// cluster moved to 5000 (copied there, its chain and the boot sector's field, main and backup,
// changed to match, cluster 2 freed and zeroed) lists and reads as before.
TEST(FatLayouts, AFat32RootFolderAnywhere) {
  auto bytes = test::ReadWholeFile(test::FixturePath("fat32_backup12.img"));
  ASSERT_GT(bytes.size(), 512u);
  const std::size_t reserved = le16(bytes, 0x0E);
  const std::size_t fatSectors = le32(bytes, 0x24);
  ASSERT_EQ(bytes[0x0D], 1);  // one sector a cluster
  const std::size_t data = reserved + 2 * fatSectors;
  const auto clusterAt = [&](std::size_t n) { return (data + n - 2) * 512; };
  constexpr std::uint32_t kRoot = 5000;
  ASSERT_GE(le32(bytes, reserved * 512 + 4 * 2) & 0x0FFFFFFF, 0x0FFFFFF8u);  // one cluster
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(clusterAt(2)), 512,
              bytes.begin() + static_cast<std::ptrdiff_t>(clusterAt(kRoot)));
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(clusterAt(2)), 512, 0);
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  for (const std::size_t fat : {reserved, reserved + fatSectors}) {
    put32(fat * 512 + 4 * 2, 0);
    put32(fat * 512 + 4 * kRoot, 0x0FFFFFFF);
  }
  for (const std::size_t boot : {std::size_t{0}, std::size_t{12 * 512}}) put32(boot + 0x2C, kRoot);

  Recovery recovery;
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "FAT32"));
  EXPECT_EQ(FatRootKey(recovery.VolumeContext.Partition), kRoot);
  test::RecordingPage page;
  for (const bool deletedOnly : {true, false}) {
    SCOPED_TRACE(deletedOnly ? "deleted only" : "everything");
    ASSERT_EQ(test::ScanPrepared(recovery, deletedOnly, page), 1u);
    for (const auto& line : test::ReadManifest("fat32_backup12")) {
      if (deletedOnly && line.State == "live" && line.Kind == "file") continue;
      SCOPED_TRACE(line.Path);
      const RecoveredItem* item = test::FindItem(recovery, ListedPath(line));
      ASSERT_NE(item, nullptr);
      if (line.Kind == "file") {
        EXPECT_EQ(Sha256Of(Content(recovery, *item)), line.Sha256);
      }
    }
  }
}

// The command line saves the deleted files of the floppy whole, and lists each condition.
TEST(FatLayouts, RecoverAndListTheFloppy) {
  const std::string image = test::FixturePath("fat12.img");
  const std::string destination = test::MakeTempFolder();
  const test::CliResult saved = test::RunCli("recover " + image + " --to '" + destination + "'");
  ASSERT_EQ(saved.ExitCode, 0) << saved.Err;
  int checked = 0;
  for (const auto& line : test::ReadManifest("fat12")) {
    if (line.Kind != "file" || line.State != "deleted") continue;
    SCOPED_TRACE(line.Path);
    const auto bytes = test::ReadWholeFile(destination + "/Undelete0/" + ListedPath(line));
    EXPECT_EQ(test::Sha256Hex(bytes), line.Sha256);
    ++checked;
  }
  EXPECT_EQ(checked, 4);
  std::filesystem::remove_all(destination);
  const test::CliResult listed = test::RunCli("list --json " + image);
  EXPECT_NE(listed.Out.find("\"path\": \"Xictim.txt\""), std::string::npos) << listed.Out;
  EXPECT_NE(listed.Out.find("\"condition\": \"overwritten\""), std::string::npos) << listed.Out;
}

// The FAT32 boot sector gone, the copy at 12 that its field named is read; the sweep gives the
// backup where the field says, and finds the floppy's FAT12.
TEST(FatLayouts, Fat32BackupAtTwelveAndTheSweep) {
  auto bytes = test::ReadWholeFile(test::FixturePath("fat32_backup12.img"));
  ASSERT_GT(bytes.size(), 512u);
  std::fill_n(bytes.begin(), 512, 0);
  Recovery recovery;
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "FAT32"));
  EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_FAT32);
  test::RecordingPage page;
  ASSERT_EQ(test::ScanPrepared(recovery, true, page), 1u);
  EXPECT_NE(test::FindItem(recovery, "Docs/Xeport.doc"), nullptr);

  const test::CliResult backup =
      test::RunCli("partitions --json " + test::FixturePath("fat32_backup12.img"));
  EXPECT_NE(backup.Out.find("\"fileSystem\": \"FAT32\", \"startSector\": 0"), std::string::npos)
      << backup.Out;
  EXPECT_NE(backup.Out.find("\"backupBootSector\": 12"), std::string::npos) << backup.Out;
  const test::CliResult floppy = test::RunCli("partitions " + test::FixturePath("fat12.img"));
  EXPECT_NE(floppy.Out.find("Lost logical drive 0  FAT12"), std::string::npos) << floppy.Out;
}

}  // namespace
}  // namespace velmora
