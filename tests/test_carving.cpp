// Carving: files with no entry left, found in free space by their content, on quick-formatted
// camera-card images made by real tools, and against PhotoRec on the same images.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "carving/carve_area.h"
#include "carving/carved_item.h"
#include "carving/carver.h"
#include "formats/content_check.h"
#include "ntfs/cluster_bitmap.h"
#include "ntfs/ntfs_content.h"
#include "output/item_content.h"
#include "platform/device.h"
#include "scan/free_space_area.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/file_time.h"
#include "volume/utf8_conversion.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Scans card images, altered NTFS bytes and in-memory disks, then checks what carving found by
// content, name, start sector, sector list and time. CarveScan opens a fixture and runs ScanJob,
// CarvedFiles picks the carved items out of the resulting tree, and Content copies one item's
// bytes back out for hashing or comparison. Item is a borrowed pointer, so the Recovery it came
// from must stay alive while the list is used. The page's WorkerActive must be 1 before ScanJob
// starts, and a callback that clears it stops the scan. Expected hashes and notes come from the
// manifest with the same base name as the image.
struct CarvedFile {
  std::string Path;
  const RecoveredItem* Item;
};

std::vector<CarvedFile> CarvedFiles(const Recovery& recovery) {
  std::vector<CarvedFile> files;
  for (const auto& [path, item] : test::ItemsWithPaths(recovery)) {
    if (IsCarvedItem(*item)) files.push_back({path, item});
  }
  return files;
}

// A failed copy is recorded but does not end the test, because a function that returns a value
// cannot use ASSERT. The caller gets whatever bytes reached the sink.
std::vector<std::uint8_t> Content(const Recovery& recovery, const RecoveredItem& item) {
  test::MemorySink sink;
  EXPECT_TRUE(CopyItemContent(recovery.VolumeContext, item, sink));
  return sink.Bytes;
}

// Splits the note at white space and returns the first value whose key matches, so a value cannot
// hold a space. The "=" is part of the match, which keeps a key from matching a longer one. From
// "type=jpg fragments=2", the key "fragments" gives "2"; a key that is absent gives an empty
// string.
std::string NoteValue(const std::string& note, const std::string& key) {
  std::istringstream words(note);
  for (std::string word; words >> word;) {
    if (word.starts_with(key + "=")) return word.substr(key.size() + 1);
  }
  return {};
}

// Returns 0 when the image cannot be opened, the same value a stopped scan gives, so callers
// compare the result with 1.
std::uint32_t CarveScan(Recovery& recovery, const std::string& image, WorkerPage& page) {
  if (!test::OpenImageAsDrive(recovery, test::FixturePath(image))) return 0;
  page.WorkerActive = 1;
  const std::uint32_t result = ScanJob(recovery, 1, page, true);
  page.WorkerActive = 0;
  return result;
}

// The parameter is a base name from which both the .img file and the manifest are found.
class CarveCard : public ::testing::TestWithParam<const char*> {};

// Every file of the card comes back byte-identical, under its type's folder, named by its
// sector, with the time its format holds; and each passes its own format's check.
TEST_P(CarveCard, EveryFileCarvedWhole) {
  const std::string name = GetParam();
  Recovery recovery;
  test::RecordingPage page;
  ASSERT_EQ(CarveScan(recovery, name + ".img", page), 1u);
  EXPECT_NE(std::find(page.StatusTexts.begin(), page.StatusTexts.end(),
                      "Searching free space for files by their content"),
            page.StatusTexts.end());

  // Keyed by content hash, and emplace keeps the first of equal contents. The size comparison
  // below therefore counts distinct contents: an extra carved file with other bytes breaks it, and
  // the manifest's own files must differ from one another.
  std::map<std::string, CarvedFile> bySha;
  for (const CarvedFile& file : CarvedFiles(recovery)) {
    const std::vector<std::uint8_t> bytes = Content(recovery, *file.Item);
    ASSERT_EQ(bytes.size(), file.Item->Size) << file.Path;
    const auto format = ContentFormatForName(file.Path);
    // Names that map to no known format skip this check and are judged by their hash alone.
    if (format) {
      EXPECT_EQ(CheckContent(*format, bytes), ContentCheck::Valid(bytes.size())) << file.Path;
    }
    bySha.emplace(test::Sha256Hex(bytes), file);
  }
  const auto manifest = test::ReadManifest(name);
  EXPECT_EQ(bySha.size(), manifest.size());
  for (const test::ManifestLine& line : manifest) {
    SCOPED_TRACE(line.Path);
    const auto found = bySha.find(line.Sha256);
    ASSERT_NE(found, bySha.end()) << "not carved whole";
    const std::string type = NoteValue(line.Note, "type");
    const CarvedFile& file = found->second;
    EXPECT_TRUE(file.Path.starts_with("Carved files/" + type + "/f")) << file.Path;
    EXPECT_TRUE(file.Path.ends_with("." + type)) << file.Path;
    // The name is the start sector counted from the volume, as PhotoRec names it.
    const std::string number = file.Path.substr(file.Path.rfind("/f") + 2, 7);
    // The seven characters after "/f" are the padded number, and stoull drops the zeros:
    // f0000100.jpg gives 100. CarvedStartSector counts from the start of the source, so the
    // partition's start is added before comparing.
    EXPECT_EQ(std::stoull(number) + recovery.VolumeContext.Partition.StartSector,
              CarvedStartSector(*file.Item));
    char time[kIsoTimeTextLength + 1] = {};
    IsoFileTimeTo(file.Item->ModifiedTime, time);
    // A picture the file system cut in two comes back from its two parts.
    const std::string fragments = NoteValue(line.Note, "fragments");
    // A file without a fragments note has one entry in its sector list. Otherwise one entry plus
    // two for each fragment is expected, so fragments=2 means 5.
    EXPECT_EQ(file.Item->SectorList.size(), fragments.empty() ? 1u : 1 + 2 * std::stoul(fragments));
    const std::string expected = NoteValue(line.Note, "time");
    // Manifest lines without a time note say nothing about the carved time, so it is left
    // unchecked.
    if (!expected.empty()) {
      EXPECT_EQ(std::string(time), expected);
    }
  }
}

// Both TEST_P bodies run for each name here, the PhotoRec comparison further down included. A new
// card needs its image and its manifest under the same name.
INSTANTIATE_TEST_SUITE_P(Cards, CarveCard, ::testing::Values("carve_fat", "carve_exfat"));

// A deleted file the scan lists is not carved a second time from its clusters.
TEST(Carving, ListedDeletedFilesAreNotCarvedAgain) {
  Recovery recovery;
  test::RecordingPage page;
  ASSERT_EQ(CarveScan(recovery, "fat16.img", page), 1u);
  const std::uint64_t clusterSectors = recovery.VolumeContext.Partition.SectorsPerCluster;
  std::set<std::uint64_t> listedStarts;
  for (const auto& [path, item] : test::ItemsWithPaths(recovery)) {
    // Key is used as the first cluster number here. FAT data clusters start at 2, so smaller
    // values have no place in the data area, and empty files own no cluster to protect.
    if (!item->IsFolder() && !item->IsInUse() && !IsCarvedItem(*item) && item->Key >= 2 &&
        item->Size > 0) {
      // Cluster 2 lies directly after the root directory. With 4 sectors per cluster, Key 5 starts
      // (5 - 2) * 4 = 12 sectors past its end.
      listedStarts.insert(recovery.VolumeContext.Partition.RootDirSector +
                          recovery.VolumeContext.Partition.RootDirSectors +
                          (item->Key - 2) * clusterSectors);
    }
  }
  // Without any listed start the loop below would pass without testing anything.
  ASSERT_FALSE(listedStarts.empty());
  for (const CarvedFile& file : CarvedFiles(recovery)) {
    EXPECT_EQ(listedStarts.count(CarvedStartSector(*file.Item)), 0u) << file.Path;
  }
}

// On NTFS too: a picture in the clusters of a listed deleted file is that file, not carved again;
// the same picture in clusters no file claims is carved.
TEST(Carving, NtfsListedDeletedFilesAreNotCarvedAgain) {
  const std::vector<std::uint8_t> jpeg =
      test::ReadWholeFile(std::string(VELMORA_FORMAT_SAMPLES) + "/sample.jpg");
  std::vector<std::uint8_t> image = test::ReadWholeFile(test::FixturePath("ntfs.img"));
  ASSERT_FALSE(jpeg.empty());
  ASSERT_FALSE(image.empty());

  // This first scan, of the unchanged image, only finds two places for the picture. The bytes are
  // altered afterwards and opened again as a second Recovery, whose scan is the one under test.
  Recovery first;
  ASSERT_TRUE(test::OpenBytesAsDrive(first, image, "NTFS"));
  ClusterBitmap bitmap;
  bitmap.Load(first.VolumeContext, first.Mft);
  test::RecordingPage page;
  ASSERT_EQ(test::ScanPrepared(first, true, page), 1u);
  const PartitionRecord& p = first.VolumeContext.Partition;
  const std::uint64_t clusterBytes = std::uint64_t{p.SectorsPerCluster} * kSectorSize;
  std::uint64_t covered = 0;
  for (const auto& [path, item] : test::ItemsWithPaths(first)) {
    if (item->IsFolder() || item->IsInUse() || item->Condition() != ItemCondition::Intact) continue;
    const RunList runs = NtfsItemRuns(first.VolumeContext, *item);
    // The picture is written as one contiguous block, so it has to fit in the file's first run as
    // well as within the file's size.
    if (!runs.empty() && runs[0].Lcn != 0 && runs[0].ClusterCount * clusterBytes >= jpeg.size() &&
        item->Size >= jpeg.size()) {
      // Run positions count clusters from the volume's start, so the partition's start is added to
      // get an offset in the source. With a start of 0 and 8 sectors per cluster, cluster 100 is
      // sector 800, times the sector size. Zero is kept to mean that nothing was found.
      covered = (p.StartSector + runs[0].Lcn * p.SectorsPerCluster) * kSectorSize;
      break;
    }
  }
  ASSERT_NE(covered, 0u) << "no deleted file long enough in ntfs.img";
  std::uint64_t unclaimed = 0;
  for (const SectorRange& range : NtfsFreeArea(first.VolumeContext, bitmap, first.Tree).Ranges) {
    if (range.Count * kSectorSize >= jpeg.size() + clusterBytes) {
      // Free ranges already count sectors from the start of the source, so no partition start is
      // added here.
      unclaimed = range.First * kSectorSize;
      break;
    }
  }
  ASSERT_NE(unclaimed, 0u);
  ASSERT_NE(unclaimed, covered);
  std::copy(jpeg.begin(), jpeg.end(), image.begin() + static_cast<std::ptrdiff_t>(covered));
  std::copy(jpeg.begin(), jpeg.end(), image.begin() + static_cast<std::ptrdiff_t>(unclaimed));

  Recovery second;
  ASSERT_TRUE(test::OpenBytesAsDrive(second, image, "NTFS"));
  page.WorkerActive = 1;
  ASSERT_EQ(ScanJob(second, 1, page, true), 1u);
  std::vector<std::uint64_t> starts;
  for (const CarvedFile& file : CarvedFiles(second)) {
    starts.push_back(CarvedStartSector(*file.Item) * kSectorSize);
  }
  // Comparing the whole list demands exactly one carved file: the copy inside the deleted file
  // must be absent, and so must anything else.
  EXPECT_EQ(starts, std::vector<std::uint64_t>{unclaimed});
}

// A source with no volume is searched whole, sector by sector; what fails its check is left.
TEST(Carving, SourceWithNoVolumeIsSearchedSectorBySector) {
  const std::vector<std::uint8_t> jpeg =
      test::ReadWholeFile(std::string(VELMORA_FORMAT_SAMPLES) + "/sample.jpg");
  ASSERT_FALSE(jpeg.empty());
  // 1 MiB is 2048 sectors of 512 bytes. The picture goes to sector 7, which gives the name
  // f0000007.jpg expected below.
  std::vector<std::uint8_t> disk(1 << 20, 0x5A);
  std::copy(jpeg.begin(), jpeg.end(), disk.begin() + 7 * 512);
  // A start of image with nothing valid after it, and a cut copy: neither is carved.
  const std::size_t cutAt = 7 * 512 + ((jpeg.size() + 511) / 512 + 3) * 512;
  // These four bytes are the usual start of a JPEG file. cutAt rounds the picture up to whole
  // sectors and leaves three more free: a 1000-byte picture fills sectors 7 and 8, so the false
  // start lands on sector 12 and the half copy eight sectors later, on 20.
  disk[cutAt] = 0xFF, disk[cutAt + 1] = 0xD8, disk[cutAt + 2] = 0xFF, disk[cutAt + 3] = 0xE0;
  std::copy(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2),
            disk.begin() + static_cast<std::ptrdiff_t>(cutAt + 4096));

  Recovery recovery;
  ASSERT_TRUE(OpenPhysicalDisk(recovery, std::make_unique<MemoryDevice>(disk), "memory").Ok());
  test::RecordingPage page;
  page.WorkerActive = 1;
  ASSERT_EQ(ScanJob(recovery, 1, page, true), 1u);
  const std::vector<CarvedFile> files = CarvedFiles(recovery);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Path, "Carved files/jpg/f0000007.jpg");
  EXPECT_EQ(Content(recovery, *files[0].Item), jpeg);
  // Progress ran over the whole source.
  ASSERT_FALSE(page.Messages.empty());
  // The last message has to report the full sector count, 2048 for this disk.
  EXPECT_EQ(page.Messages.back().WParam, disk.size() / 512);
}

// A stop ends the search between requests, and what was carved before it stays.
TEST(Carving, StopEndsTheSearch) {
  // 64 MiB of zeros holds nothing to carve and is long enough for the search to be unfinished at
  // its second progress report.
  std::vector<std::uint8_t> disk(64 << 20, 0);
  Recovery recovery;
  ASSERT_TRUE(OpenPhysicalDisk(recovery, std::make_unique<MemoryDevice>(disk), "memory").Ok());
  test::RecordingPage page;
  int progressSeen = 0;
  page.OnMessage = [&](std::uint32_t message, std::uint64_t, std::uint64_t) {
    // The message test comes first, so other messages do not advance the count.
    if (message == WM_WORKER_PROGRESS && ++progressSeen == 2) page.WorkerActive = 0;
  };
  page.WorkerActive = 1;
  EXPECT_EQ(ScanJob(recovery, 1, page, true), 0u);
  // WParam is the position reached and LParam the total; a stopped search must end short of it.
  EXPECT_LT(page.Messages.back().WParam, page.Messages.back().LParam);
}

// Seven digits is a minimum width: 4096 is padded to 0004096, while 123456789 keeps all nine
// digits.
TEST(Carving, NamesCountSectorsAsPhotoRecDoes) {
  EXPECT_EQ(CarvedFileName(4096, "jpg"), u"f0004096.jpg");
  EXPECT_EQ(CarvedFileName(0, "png"), u"f0000000.png");
  EXPECT_EQ(CarvedFileName(123456789, "docx"), u"f123456789.docx");
}

// The command line: carve saves exactly the carved files; list --carve --json gives offsets.
TEST(CarvingCli, CarveSavesTheCarvedFiles) {
  // The process id keeps test processes running at the same time out of each other's folder;
  // remove_all clears what an earlier process with the same id may have left.
  const fs::path out = fs::temp_directory_path() / ("velmora-carve-" + std::to_string(getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  const test::CliResult run =
      test::RunCli("carve " + test::FixturePath("carve_fat.img") + " --to '" + out.string() + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // A multiset keeps repeats, so a file saved twice makes the comparison fail.
  std::multiset<std::string> saved;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.is_regular_file()) saved.insert(test::Sha256Hex(test::ReadWholeFile(entry.path())));
  }
  std::multiset<std::string> expected;
  for (const auto& line : test::ReadManifest("carve_fat")) expected.insert(line.Sha256);
  EXPECT_EQ(saved, expected);
  fs::remove_all(out);

  const test::CliResult list =
      test::RunCli("list --carve --json " + test::FixturePath("carve_fat.img"));
  ASSERT_EQ(list.ExitCode, 0) << list.Err;
  EXPECT_NE(list.Out.find("\"path\": \"Carved files/jpg/f0000100.jpg\""), std::string::npos);
  // The offset is in bytes: sector 100 times 512 is 51200.
  EXPECT_NE(list.Out.find("\"condition\": \"carved, checked\", \"offset\": 51200"),
            std::string::npos)
      << list.Out;
  // Without --carve nothing is listed on a formatted card.
  const test::CliResult plain = test::RunCli("list " + test::FixturePath("carve_fat.img"));
  EXPECT_EQ(plain.Out.find("Carved files"), std::string::npos);
}

// Of the files PhotoRec recovers whole (by the manifest's SHA-256), Velmora carves every one
// byte-identical, and it carves at least as many.
TEST_P(CarveCard, AtLeastWhatPhotoRecRecovers) {
  VELMORA_REQUIRE_TOOLS("photorec");
  const std::string name = GetParam();
  const fs::path out = fs::temp_directory_path() / ("velmora-photorec-" + std::to_string(getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  // PhotoRec writes its log into the working folder, hence the cd. Recovered files go into folders
  // whose names begin with "r", so the loop below skips files lying directly in the output folder.
  const std::string command = "cd '" + out.string() + "' && photorec /log /d '" + out.string() +
                              "/r' /cmd '" + test::FixturePath(name + ".img") +
                              "' options,paranoid,fileopt,everything,enable,search "
                              ">/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::set<std::string> manifest;
  for (const auto& line : test::ReadManifest(name)) manifest.insert(line.Sha256);
  std::set<std::string> theirs;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (!entry.is_regular_file() || entry.path().parent_path() == out) continue;
    const std::string sha = test::Sha256Hex(test::ReadWholeFile(entry.path()));
    // Only contents the manifest knows count as recovered whole; cut or additional files from
    // PhotoRec are ignored.
    if (manifest.count(sha)) theirs.insert(sha);
  }
  fs::remove_all(out);

  Recovery recovery;
  test::RecordingPage page;
  ASSERT_EQ(CarveScan(recovery, name + ".img", page), 1u);
  std::set<std::string> ours;
  for (const CarvedFile& file : CarvedFiles(recovery)) {
    ours.insert(test::Sha256Hex(Content(recovery, *file.Item)));
  }
  // If PhotoRec recovered nothing whole, the comparisons below would hold for any result.
  EXPECT_FALSE(theirs.empty());
  for (const std::string& sha : theirs) EXPECT_EQ(ours.count(sha), 1u) << sha;
  EXPECT_GE(ours.size(), theirs.size());
}

}  // namespace
}  // namespace velmora
