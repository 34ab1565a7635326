// Partition tables of whole-disk images: read as mmls reads them, damaged tables, and the
// volumes in them opened and scanned.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "images/disk_volumes.h"
#include "images/partition_table.h"
#include "platform/device.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/little_endian.h"

namespace velmora {
namespace {

using Extent = std::pair<std::uint64_t, std::uint64_t>;  // start, sectors

// Runs the command through a shell and reads its standard output to the end. The exit status is
// dropped and a failed popen gives an empty string, so callers have to treat empty output as
// failure.
std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// The partitions mmls lists (its slot column holds a number), containers and metadata left out,
// in 512-byte sectors; mmls reads the table with sectors of `sectorBytes`.
std::set<Extent> MmlsPartitions(const std::string& image, std::uint64_t sectorBytes = 512) {
  std::set<Extent> extents;
  std::istringstream lines(
      CommandOutput("mmls -b " + std::to_string(sectorBytes) + " '" + image + "'"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string index, slot, start, end, length;
    if (!(words >> index >> slot >> start >> end >> length)) continue;
    // This filter has to come before the conversions below, because std::stoull throws on a word
    // that is not a number, and the column titles also have five words. Their first word lacks the
    // colon of an index such as "002:", which drops them here.
    if (slot == "Meta" || slot.find('-') != std::string::npos || index.back() != ':') continue;
    // With 4096-byte sectors the scale is 4096 / 512 = 8, so a start of 256 becomes 2048. With 512
    // it is 1.
    const std::uint64_t scale = sectorBytes / 512;
    extents.insert({std::stoull(start) * scale, std::stoull(length) * scale});
  }
  return extents;
}

// The set drops order and repeats, so comparing two of them checks only which extents exist.
// Numbers below keeps both, so an EBR walked twice would show as a second 5 or 6.
std::set<Extent> Extents(const PartitionTable& table) {
  std::set<Extent> extents;
  for (const TableEntry& e : table.Entries) extents.insert({e.StartSector, e.TotalSectors});
  return extents;
}

std::vector<std::uint32_t> Numbers(const PartitionTable& table) {
  std::vector<std::uint32_t> numbers;
  for (const TableEntry& e : table.Entries) numbers.push_back(e.Number);
  return numbers;
}

PartitionTable ReadBytes(std::vector<std::uint8_t> bytes) {
  MemoryDevice device(std::move(bytes));
  return ReadPartitionTable(device);
}

TEST(PartitionTable, ReadsWhatMmlsReads) {
  VELMORA_REQUIRE_TOOLS("mmls");
  const std::vector<std::pair<const char*, std::uint64_t>> disks = {
      {"table_mbr.img", 512}, {"table_gpt.img", 512}, {"table_gpt_4k.img", 4096}};
  for (const auto& [name, sectorBytes] : disks) {
    SCOPED_TRACE(name);
    const std::string image = test::FixturePath(name);
    ASSERT_FALSE(image.empty());
    const std::set<Extent> mmls = MmlsPartitions(image, sectorBytes);
    // If mmls failed or printed nothing usable, its set would be empty and would equal that of a
    // table without entries. This check stops such a false match.
    ASSERT_FALSE(mmls.empty());
    int error = 0;
    auto device = FileDevice::Open(image, error);
    ASSERT_TRUE(device);
    EXPECT_EQ(Extents(ReadPartitionTable(*device)), mmls);
  }
}

TEST(PartitionTable, NamesEachVolumeAsTheManifestSays) {
  // Start counts 512-byte sectors even for the image of 4096-byte ones. A null Serial means that
  // the serial is not compared.
  struct Expected {
    std::uint32_t Number;
    std::uint64_t Start;
    const char* FileSystem;
    const char* Serial;
  };
  // Volumes are compared by index, so these stand in the order ListDiskVolumes must return them.
  // Logical partitions count from 5, which is why 5 follows 2 in the MBR image.
  const std::vector<std::pair<const char*, std::vector<Expected>>> disks = {
      {"table_mbr.img",
       {{1, 2048, "FAT16", "5A5A0003"},
        {2, 69632, "NTFS", nullptr},
        {5, 88064, "FAT", "5A5A0004"},
        {6, 98304, "Linux", " N\\A"}}},
      {"table_gpt.img", {{1, 2048, "NTFS", nullptr}, {2, 18432, "FAT16", "5A5A0005"}}},
      {"table_gpt_4k.img", {{1, 2048, "FAT16", "5A5A4B01"}, {2, 43008, "FAT", "5A5A4B02"}}},
  };
  for (const auto& [name, expected] : disks) {
    SCOPED_TRACE(name);
    int error = 0;
    auto device = FileDevice::Open(test::FixturePath(name), error);
    ASSERT_TRUE(device);
    const std::vector<DiskVolume> volumes = ListDiskVolumes(*device);
    ASSERT_EQ(volumes.size(), expected.size());
    for (std::size_t i = 0; i < volumes.size(); ++i) {
      EXPECT_EQ(volumes[i].Entry.Number, expected[i].Number);
      EXPECT_EQ(volumes[i].Entry.StartSector, expected[i].Start);
      EXPECT_EQ(volumes[i].FileSystemText, expected[i].FileSystem);
      if (expected[i].Serial != nullptr) {
        EXPECT_EQ(volumes[i].SerialText, expected[i].Serial);
      }
    }
  }
}

// FAT and NTFS boot sectors end in the same 55 AA signature as an MBR, so the signature alone
// cannot decide: boot code would then be read as partition entries.
TEST(PartitionTable, AVolumeImageHasNoTable) {
  for (const char* name : {"fat16.img", "ntfs.img", "fat12_4mib.img", "fat32.img"}) {
    int error = 0;
    auto device = FileDevice::Open(test::FixturePath(name), error);
    ASSERT_TRUE(device) << name;
    EXPECT_EQ(ReadPartitionTable(*device).Kind, TableKind::None) << name;
  }
}

// Writes v lowest byte first, the order MBR and GPT fields use, so 0x05 becomes 05 00 00 00. All
// four bytes from at are overwritten and must lie inside the vector.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The GPT header at `lba` with its CRC made right again, so that a field alone is judged.
void FixHeaderCrc(std::vector<std::uint8_t>& b, std::uint64_t lba) {
  const std::size_t at = lba * 512;
  const std::uint32_t size = le32(b, at + 12);
  // A GPT header's CRC is defined with its own field as zero, so the field is cleared before the
  // sum is taken over the size that the header declares.
  Put32(b, at + 16, 0);
  Put32(b, at + 16, Crc32(std::span<const std::uint8_t>(b).subspan(at, size)));
}

// Change edits the whole image in place. FromBackup is false unless a row sets it, so rows that
// leave it out also demand that the backup was not used.
struct Mutation {
  const char* What;
  const char* Image;
  std::function<void(std::vector<std::uint8_t>&)> Change;
  TableKind Kind;
  std::vector<std::uint32_t> Numbers;
  bool FromBackup = false;
};

TEST(PartitionTable, DamagedTables) {
  // Start of the four 16-byte entries in an MBR or EBR. Within an entry the type is at +4, the
  // start sector at +8 and the sector count at +12, so kSlot + 16 + 8 is the second entry's start.
  constexpr std::size_t kSlot = 446;
  // Byte offsets of the two EBRs. An EBR's first entry places its logical partition relative to
  // that EBR, as in 86016 + 2048 = 88064 for number 5. Its second entry links to the next EBR,
  // relative to the start of the extended partition, where the first EBR is.
  constexpr std::size_t kEbr1 = 86016 * 512, kEbr2 = 96256 * 512;
  constexpr std::size_t kGptLast = 86015;
  // The rows that flip byte 56 of the first GPT entry touch its name and leave its type and extent
  // alone, so only the CRC over the entries can show the damage.
  const std::vector<Mutation> mutations = {
      {"intact MBR", "table_mbr.img", [](auto&) {}, TableKind::Mbr, {1, 2, 5, 6}},
      {"MBR signature gone", "table_mbr.img", [](auto& b) { b[510] = 0; }, TableKind::None, {}},
      {"a status byte that no table has",
       "table_mbr.img",
       [](auto& b) { b[kSlot + 16] = 0x7F; },
       TableKind::None,
       {}},
      {"primary starting past the end",
       "table_mbr.img",
       [](auto& b) { Put32(b, kSlot + 16 + 8, 0xFFFFFF00u); },
       TableKind::Mbr,
       {1, 5, 6}},
      {"primary running past the end",
       "table_mbr.img",
       [](auto& b) { Put32(b, kSlot + 16 + 12, 0xFFFFFF00u); },
       TableKind::Mbr,
       {1, 2, 5, 6}},
      {"second EBR linking back to the first",
       "table_mbr.img",
       [](auto& b) {
         // The link is relative to the extended partition's start, so 0 leads back to kEbr1. The
         // walk must end there, with 5 and 6 listed once each.
         Put32(b, kEbr2 + kSlot + 16 + 8, 0);
         Put32(b, kEbr2 + kSlot + 16 + 4, 0x05);
       },
       TableKind::Mbr,
       {1, 2, 5, 6}},
      {"second EBR linking to itself",
       "table_mbr.img",
       [](auto& b) {
         b[kEbr2 + kSlot + 16 + 4] = 0x05;
         // 96256 - 86016 = 10240 is measured from the first EBR, so this link leads to the very
         // sector that holds it.
         Put32(b, kEbr2 + kSlot + 16 + 8, 96256 - 86016);
         Put32(b, kEbr2 + kSlot + 16 + 12, 1);
       },
       TableKind::Mbr,
       {1, 2, 5, 6}},
      {"first EBR linking to itself",
       "table_mbr.img",
       [](auto& b) { Put32(b, kEbr1 + kSlot + 16 + 8, 0); },
       TableKind::Mbr,
       {1, 2, 5}},
      {"second EBR signature gone",
       "table_mbr.img",
       [](auto& b) { b[kEbr2 + 510] = 0; },
       TableKind::Mbr,
       {1, 2, 5}},
      {"next EBR past the end",
       "table_mbr.img",
       [](auto& b) { Put32(b, kEbr1 + kSlot + 16 + 8, 0x7FFFFFF0u); },
       TableKind::Mbr,
       {1, 2, 5}},
      {"logical starting past the end",
       "table_mbr.img",
       [](auto& b) { Put32(b, kEbr1 + kSlot + 8, 0x7FFFFFF0u); },
       TableKind::Mbr,
       {1, 2, 6}},
      {"intact GPT", "table_gpt.img", [](auto&) {}, TableKind::Gpt, {1, 2}},
      {"primary header CRC wrong",
       "table_gpt.img",
       [](auto& b) { b[512 + 16] ^= 1; },
       TableKind::Gpt,
       {1, 2},
       true},
      {"primary header signature gone",
       "table_gpt.img",
       [](auto& b) { b[512] = 'X'; },
       TableKind::Gpt,
       {1, 2},
       true},
      {"primary header not where it says",
       "table_gpt.img",
       [](auto& b) {
         b[512 + 24] = 2;
         // With the old CRC the header would already be refused for its checksum, and the check of
         // the changed field would go untested.
         FixHeaderCrc(b, 1);
       },
       TableKind::Gpt,
       {1, 2},
       true},
      {"primary entry array too large",
       "table_gpt.img",
       [](auto& b) {
         // Offset 80 holds the number of entries. 0x100000 of them at the usual 128 bytes make 128
         // MiB, more than the 86016 sectors (42 MiB) of this image.
         Put32(b, 512 + 80, 0x100000);
         FixHeaderCrc(b, 1);
       },
       TableKind::Gpt,
       {1, 2},
       true},
      {"primary entry size too small",
       "table_gpt.img",
       [](auto& b) {
         Put32(b, 512 + 84, 64);
         FixHeaderCrc(b, 1);
       },
       TableKind::Gpt,
       {1, 2},
       true},
      {"primary entries CRC wrong",
       "table_gpt.img",
       [](auto& b) { b[1024 + 56] ^= 1; },
       TableKind::Gpt,
       {1, 2},
       true},
      {"backup header damaged only",
       "table_gpt.img",
       [](auto& b) { b[kGptLast * 512 + 16] ^= 1; },
       TableKind::Gpt,
       {1, 2}},
      {"both headers damaged",
       "table_gpt.img",
       [](auto& b) {
         // With both copies refused the result is None and not Mbr, although the protective MBR in
         // sector 0 is untouched: its entry only shields the GPT and is no partition.
         b[512 + 16] ^= 1;
         b[kGptLast * 512 + 16] ^= 1;
       },
       TableKind::None,
       {}},
      {"intact GPT of 4096-byte sectors", "table_gpt_4k.img", [](auto&) {}, TableKind::Gpt, {1, 2}},
      {"4096-byte sectors: primary header CRC wrong",
       "table_gpt_4k.img",
       [](auto& b) { b[4096 + 16] ^= 1; },
       TableKind::Gpt,
       {1, 2},
       true},
      {"4096-byte sectors: primary entries CRC wrong",
       "table_gpt_4k.img",
       [](auto& b) { b[2 * 4096 + 56] ^= 1; },
       TableKind::Gpt,
       {1, 2},
       true},
      {"4096-byte sectors: both headers damaged",
       "table_gpt_4k.img",
       [](auto& b) {
         b[4096 + 16] ^= 1;
         // The backup header is in the last 4096-byte sector, so its place follows from the
         // image's size.
         b[b.size() - 4096 + 16] ^= 1;
       },
       TableKind::None,
       {}},
      {"protective MBR gone, primary header kept",
       "table_gpt.img",
       [](auto& b) { b[510] = 0; },
       TableKind::Gpt,
       {1, 2}},
  };
  for (const Mutation& m : mutations) {
    SCOPED_TRACE(m.What);
    std::vector<std::uint8_t> bytes = test::ReadWholeFile(test::FixturePath(m.Image));
    ASSERT_FALSE(bytes.empty());
    m.Change(bytes);
    const PartitionTable table = ReadBytes(std::move(bytes));
    EXPECT_EQ(table.Kind, m.Kind);
    EXPECT_EQ(Numbers(table), m.Numbers);
    EXPECT_EQ(table.FromBackup, m.FromBackup);
  }
}

// A source that reports its logical sector size, as a block device does.
class SectorSizedDevice final : public Device {
 public:
  SectorSizedDevice(std::vector<std::uint8_t> bytes, std::uint32_t sectorBytes)
      : bytes_(std::move(bytes)), sectorBytes_(sectorBytes) {}
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    return bytes_.ReadAt(offset, buffer);
  }
  std::uint64_t Size() const override { return bytes_.Size(); }
  std::uint32_t LogicalSectorSize() const override { return sectorBytes_; }

 private:
  MemoryDevice bytes_;
  std::uint32_t sectorBytes_;
};

TEST(PartitionTable, GptOf4096ByteSectorsByItsBackupAndByTheDevicesSectorSize) {
  const std::vector<std::uint8_t> bytes =
      test::ReadWholeFile(test::FixturePath("table_gpt_4k.img"));
  ASSERT_FALSE(bytes.empty());
  // These are 512-byte units: in sectors of 4096 bytes the extents are 256 with 5120, and 5376
  // with 2048.
  const std::set<Extent> expected = {{2048, 40960}, {43008, 16384}};
  const PartitionTable primary = ReadBytes(bytes);
  EXPECT_EQ(Extents(primary), expected);
  EXPECT_EQ(primary.SectorBytes, 4096u);
  std::vector<std::uint8_t> damaged = bytes;
  damaged[4096 + 16] ^= 1;
  const PartitionTable backup = ReadBytes(damaged);
  EXPECT_TRUE(backup.FromBackup);
  EXPECT_EQ(Extents(backup), expected);
  // A block device that says it has 4096-byte sectors is read with those only; one that says
  // 512 has no GPT here, and one that says 4096 finds none on a disk of 512-byte sectors.
  SectorSizedDevice as4096(bytes, 4096);
  EXPECT_EQ(Extents(ReadPartitionTable(as4096)), expected);
  // The primary header of this image is at byte 4096, while a reader with 512-byte sectors looks
  // for sector 1 at byte 512.
  SectorSizedDevice as512(bytes, 512);
  EXPECT_EQ(ReadPartitionTable(as512).Kind, TableKind::None);
  // The reverse case: the header is at byte 512, which is inside sector 0 for a reader with
  // 4096-byte sectors.
  SectorSizedDevice gpt512As4096(test::ReadWholeFile(test::FixturePath("table_gpt.img")), 4096);
  EXPECT_EQ(ReadPartitionTable(gpt512As4096).Kind, TableKind::None);
}

TEST(PartitionTable, EntriesRunningPastTheEndAreCut) {
  std::vector<std::uint8_t> bytes = test::ReadWholeFile(test::FixturePath("table_mbr.img"));
  ASSERT_FALSE(bytes.empty());
  Put32(bytes, 446 + 16 + 12, 0xFFFFFF00u);
  const PartitionTable table = ReadBytes(std::move(bytes));
  ASSERT_EQ(table.Entries.size(), 4u);
  EXPECT_TRUE(table.Entries[1].Clipped);
  // The image has 110592 sectors, so 40960 remain from the start at 69632. The cut is at the end
  // of the disk and not at the next partition, as the extended one begins earlier, at 86016.
  EXPECT_EQ(table.Entries[1].TotalSectors, 110592u - 69632u);
}

TEST(PartitionTable, GptTypesAndNames) {
  std::vector<std::uint8_t> bytes = test::ReadWholeFile(test::FixturePath("table_gpt.img"));
  const PartitionTable table = ReadBytes(std::move(bytes));
  ASSERT_EQ(table.Entries.size(), 2u);
  EXPECT_EQ(table.Entries[0].Name, "Data");
  EXPECT_EQ(table.Entries[1].Name, "Second");
  EXPECT_EQ(PartitionTypeName(table.Entries[1]), "Microsoft basic data");
}

TEST(PartitionTable, EachVolumeOpensAndScansAsTheManifestSays) {
  const std::vector<std::tuple<const char*, std::uint32_t, std::uint64_t>> volumes = {
      {"table_mbr", 1, 2048},  {"table_mbr", 2, 69632},   {"table_gpt", 1, 2048},
      {"table_gpt", 2, 18432}, {"table_gpt_4k", 1, 2048}, {"table_gpt_4k", 2, 43008}};
  for (const auto& [name, number, start] : volumes) {
    SCOPED_TRACE(std::string(name) + " " + std::to_string(number));
    Recovery recovery;
    const OpenResult opened =
        OpenDiskVolume(recovery, test::FixturePath(std::string(name) + ".img"), number);
    ASSERT_TRUE(opened.Ok()) << opened.MessageText();
    EXPECT_EQ(recovery.VolumeContext.Partition.StartSector, start);
    test::RecordingPage page;
    test::ScanPrepared(recovery, false, page);
    const std::vector<std::string> paths = test::ListPaths(recovery);
    const std::set<std::string> listed(paths.begin(), paths.end());
    for (const auto& entry : test::VolumeManifest(name, start)) {
      const std::string path = entry.ListedPath + (entry.Line.Kind == "dir" ? "/" : "");
      // Checked one way only: each manifest item must be listed, but further listed paths do not
      // fail the test.
      EXPECT_TRUE(listed.contains(path)) << path;
    }
  }
}

TEST(PartitionTable, TheFat12IsReadAndTheLinuxVolumeRefused) {
  Recovery recovery;
  const std::string disk = test::FixturePath("table_mbr.img");
  ASSERT_TRUE(OpenDiskVolume(recovery, disk, 5).Ok());
  EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_FAT12);
  EXPECT_EQ(recovery.VolumeContext.Partition.StartSector, 88064u);
  // Volume 6 is in the table but holds a file system that is not recognized, whereas 3 is not
  // among the numbers 1, 2, 5 and 6. The two refusals must stay distinct.
  EXPECT_EQ(OpenDiskVolume(recovery, disk, 6).Status, OpenStatus::NotRecognized);
  EXPECT_EQ(OpenDiskVolume(recovery, disk, 3).Status, OpenStatus::NoSuchVolume);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(PartitionTable, AWholeDiskBecomesOneDriveEntryPerVolume) {
  DriveInfo disk;
  disk.Letter = "loop7";
  disk.DevicePath = test::FixturePath("table_gpt.img");
  disk.WholeDisk = true;
  disk.MediaType = kRemovableMedia;
  const std::vector<DriveInfo> drives = ExpandWholeDisk(disk);
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].Letter, "loop7 1");
  EXPECT_EQ(drives[0].FileSystemText, "NTFS");
  EXPECT_EQ(drives[1].Letter, "loop7 2");
  EXPECT_EQ(drives[1].FileSystemText, "FAT16");
  EXPECT_EQ(drives[1].SerialText, "5A5A0005");
  EXPECT_EQ(drives[1].SizeBytes, 66000u * 512);
  EXPECT_EQ(drives[1].VolumeNumber, 2u);
  EXPECT_EQ(drives[1].MediaType, kRemovableMedia);
  // The path stays that of the whole disk, so VolumeNumber is needed to pick the volume, as in
  // OpenDiskVolume.
  EXPECT_EQ(drives[1].DevicePath, disk.DevicePath);
  // A volume image, or one that cannot be opened, stays as it is.
  DriveInfo volume = disk;
  // The copy still has WholeDisk set, so it is the lack of a table that leaves a single entry.
  volume.DevicePath = test::FixturePath("fat16.img");
  ASSERT_EQ(ExpandWholeDisk(volume).size(), 1u);
  // 0 stands for no volume of a table, as the table's own numbers begin at 1.
  EXPECT_EQ(ExpandWholeDisk(volume)[0].VolumeNumber, 0u);
  volume.DevicePath = "/nonexistent/disk.img";
  EXPECT_EQ(ExpandWholeDisk(volume).size(), 1u);
}

}  // namespace
}  // namespace velmora
