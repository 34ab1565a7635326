// MFT record rules on hand-built records: fix-ups, run lists, the $MFT's own record, record
// lookup, names and dates, data streams with and without an attribute list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "ntfs/data_runs.h"
#include "ntfs/data_streams.h"
#include "ntfs/mft_record.h"
#include "ntfs/record_info.h"
#include "ntfs_record_builder.h"
#include "platform/device.h"
#include "scan/source_session.h"
#include "volume/dos_date.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

using namespace std::chrono;
using test::Bytes;
using test::FileName;
using test::ListEntry;
using test::RecordBuilder;
using test::StandardInformation;

// The DOS date word for a day: years since 1980 above bit 9, the month above bit 5, the day in the
// low five bits. Expected values in the tests below are built through this conversion.
std::uint16_t Dos(int y, unsigned m, unsigned d) {
  return CalendarToDosDate(year{y} / month{m} / day{d});
}

// A FILETIME counts 100-nanosecond ticks from 1601. The value is the start of the given day, so a
// test can add up to 863,999,999,999 ticks and stay on that day.
std::uint64_t Ft(int y, unsigned m, unsigned d) {
  return test::FileTimeOf(year{y} / month{m} / day{d});
}

// ---------------------------------------------------------------- fix-ups

TEST(NtfsFixups, OneAndTwoSectorsAreRestored) {
  // One sector and two sectors run through the same loop, so a fix-up that handles just the first
  // sector fails at size 1024.
  for (std::size_t size : {std::size_t{512}, std::size_t{1024}}) {
    Bytes record = RecordBuilder(1, size).Resident(0x80, 1, Bytes(300, 0x5A)).Finish();
    // The update-sequence array holds what the sectors' last words were before they were
    // replaced by the sequence number 0x0A0B.
    for (std::size_t i = 0; i < size / 512; ++i) {
      // The sequence number is stored low byte first, so 0x0A0B appears as 0B 0A in the last two
      // bytes of a sector.
      EXPECT_EQ(record[510 + 512 * i], 0x0B);
      EXPECT_EQ(record[511 + 512 * i], 0x0A);
      // The array starts at 0x30 with the sequence number itself, which puts the saved word of
      // sector i at 0x32 + 2 * i. Its two bytes differ from each other and from sector to sector,
      // so swapped bytes or swapped sectors show up.
      record[0x32 + 2 * i] = static_cast<std::uint8_t>(0x10 + i);
      record[0x33 + 2 * i] = static_cast<std::uint8_t>(0x20 + i);
    }
    // The snapshot is taken after the saved words are planted. The comparison below then proves
    // that nothing but the two tail bytes of a sector changes.
    const Bytes before = record;
    ASSERT_TRUE(ApplyFixups(record)) << size;
    for (std::size_t off = 0; off < size; ++off) {
      const std::size_t sector = off / 512;
      if (off % 512 == 510) {
        EXPECT_EQ(record[off], 0x10 + sector) << size << " sector " << sector;
      } else if (off % 512 == 511) {
        EXPECT_EQ(record[off], 0x20 + sector) << size << " sector " << sector;
      } else {
        EXPECT_EQ(record[off], before[off]) << size << " byte " << off;
      }
    }
  }
}

TEST(NtfsFixups, BytesAllocatedSaysHowManySectors) {
  // A 1024-byte buffer whose header claims 512 allocated bytes: sector 1 is left alone.
  Bytes record = RecordBuilder(1, 1024).Resident(0x80, 1, Bytes(10, 1)).Finish();
  // Offset 0x1C is the header's allocated size. With 512 there, one sector is restored although
  // the buffer has room for two.
  test::PutLe(record, 0x1C, 512, 4);
  ASSERT_TRUE(ApplyFixups(record));
  // The tail of sector 1 still shows the sequence number 0x0A0B, so it was not replaced from the
  // array.
  EXPECT_EQ(record[1022], 0x0B);
  EXPECT_EQ(record[1023], 0x0A);
}

TEST(NtfsFixups, DamagedHeadersAreRejected) {
  struct Case {
    const char* what;
    // Changes one thing in a finished record that has not had its fix-ups applied yet.
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"sector 1 tail differs", [](Bytes& b) { b[1022] ^= 0xFF; }},
      {"sector 0 tail differs", [](Bytes& b) { b[510] ^= 0xFF; }},
      {"signature", [](Bytes& b) { b[0] = 'B'; }},
      {"update sequence offset 0", [](Bytes& b) { test::PutLe(b, 4, 0, 2); }},
      {"update sequence offset past 0x30", [](Bytes& b) { test::PutLe(b, 4, 0x32, 2); }},
      {"first attribute 0", [](Bytes& b) { test::PutLe(b, 0x14, 0, 2); }},
      {"first attribute past 0x3C", [](Bytes& b) { test::PutLe(b, 0x14, 0x40, 2); }},
      {"bytes in use below 8", [](Bytes& b) { test::PutLe(b, 0x18, 4, 4); }},
      {"bytes in use past the buffer", [](Bytes& b) { test::PutLe(b, 0x18, 2000, 4); }},
      {"no end marker", [](Bytes& b) { test::PutLe(b, 0x18, 0x100, 4); }},
  };
  for (const Case& c : cases) {
    Bytes record = RecordBuilder().Resident(0x80, 1, Bytes(10, 1)).Finish();
    // ApplyFixups changes its buffer, so the control run works on a copy. Its success proves that
    // the rejection below comes from the damage and not from the way the record was built.
    Bytes intact = record;
    ASSERT_TRUE(ApplyFixups(intact)) << c.what;
    c.damage(record);
    EXPECT_FALSE(ApplyFixups(record)) << c.what;
  }
  // Sixteen bytes end before the first-attribute field at 0x14, so the size has to be checked
  // before header fields are read.
  Bytes tiny(16, 0);
  EXPECT_FALSE(ApplyFixups(tiny));
}

// ---------------------------------------------------------------- run lists

TEST(NtfsRunLists, Decoding) {
  // A run starts with a header byte: the low half gives the size of the length field, the high
  // half the size of the offset field. An expected run is written as {clusters, first cluster},
  // and {n, 0} stands for a hole.
  struct Case {
    const char* what;
    Bytes bytes;
    RunList runs;
  };
  // Offsets are signed and relative to the previous run that has clusters. In the second case 00
  // F0 reads as 0xF000, which is -0x1000, so the run starts at 0x5634 - 0x1000 = 0x4634. In the
  // third, header 03 has no offset field: its 0x100 clusters are a hole, and the next run counts
  // from 0x40, giving 0x41. A damaged or cut-off run ends the list, but the runs decoded before it
  // are kept.
  const Case cases[] = {
      {"one run", {0x21, 0x18, 0x34, 0x56, 0x00}, {{0x18, 0x5634}}},
      {"negative offset",
       {0x21, 0x18, 0x34, 0x56, 0x21, 0x10, 0x00, 0xF0, 0x00},
       {{0x18, 0x5634}, {0x10, 0x4634}}},
      {"sparse run keeps the running cluster",
       {0x11, 0x04, 0x40, 0x03, 0x00, 0x01, 0x00, 0x11, 0x02, 0x01, 0x00},
       {{4, 0x40}, {0x100, 0}, {2, 0x41}}},
      {"eight-byte offset", {0x81, 0x01, 1, 0, 0, 0, 0, 0, 0, 0, 0x00}, {{1, 1}}},
      {"length field over 4 bytes ends the list",
       {0x11, 0x01, 0x05, 0x15, 1, 2, 3, 4, 5, 6},
       {{1, 5}}},
      {"offset field over 8 bytes ends the list", {0x91, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
      {"a run cut off by the end of the buffer is dropped",
       {0x11, 0x02, 0x09, 0x31, 0x10, 0x00},
       {{2, 9}}},
      {"no end byte", {0x11, 0x02, 0x09}, {{2, 9}}},
      {"empty", {0x00}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeDataRuns(c.bytes, 0), c.runs) << c.what;
  // The second argument is where the run list begins inside the buffer. Offset 7 in a buffer of 3
  // bytes gives an empty list instead of a read outside it.
  EXPECT_TRUE(DecodeDataRuns(Bytes{0x11, 0x01, 0x01}, 7).empty()) << "offset past the buffer";
}

// ---------------------------------------------------------------- volume-level rules

// A small in-memory volume: records are placed at sectors, recovery.Mft.MftRunList is set by hand
// or by PrepareMft.
class NtfsVolume : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void SetUp() override { CloseVolume(recovery); }

  // Sets the geometry directly, so a test needs no boot sector. TotalSectors is taken from the
  // current size of disk_, and the device is built from disk_ here, so tests fill or resize the
  // disk first and open it again after a change.
  void Open(std::uint8_t sectorsPerCluster, std::uint8_t recordSectors, std::uint64_t mftCluster,
            std::uint64_t mirrorCluster, std::uint64_t startSector = 0) {
    recovery.VolumeContext.OpenVolumeOn(std::make_unique<MemoryDevice>(disk_), "memory");
    PartitionRecord& p = recovery.VolumeContext.Partition;
    p.FileSystem = FS_NTFS;
    p.SectorsPerCluster = sectorsPerCluster;
    p.MftRecordSectors = recordSectors;
    p.MftCluster = mftCluster;
    p.MftMirrorCluster = mirrorCluster;
    p.StartSector = startSector;
    p.TotalSectors = disk_.size() / 512;
  }
  // The sector counts from the start of the disk, whatever startSector Open is given. The bytes
  // must fit: the copy does not make disk_ longer, and the default disk has 512 sectors.
  void Put(std::uint64_t sector, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(),
              disk_.begin() + static_cast<std::ptrdiff_t>(sector * 512));
  }
  // $MFT's own record: a $DATA of `clusters` clusters at `lcn`.
  static Bytes MftRecord(std::uint64_t lastVcn, std::uint8_t lcn) {
    // The size and the run assume clusters of 512 bytes. Run header 0x21 means one length byte and
    // two cluster bytes, so lastVcn + 1 must stay below 256. The closing 0x00 is the high byte of
    // the cluster; it keeps an lcn of 0x80 or more from being read as negative.
    return RecordBuilder(1)
        .Resident(0x10, 0, StandardInformation(0, 0))
        .Resident(0x30, 3, FileName(5, 3, u"$MFT"))
        .NonResident(0x80, 1, 0, lastVcn, (lastVcn + 1) * 512,
                     {0x21, static_cast<std::uint8_t>(lastVcn + 1), lcn, 0x00})
        .Finish();
  }

  // Zeros carry no record signature, so a sector that no test has written reads as an unusable
  // record.
  Bytes disk_ = Bytes(256 * 1024, 0);
};

TEST_F(NtfsVolume, MftRecordCountFromLastVcn) {
  Put(8, MftRecord(99, 8));
  Open(1, 2, 8, 200);
  ASSERT_TRUE(PrepareMft(recovery.VolumeContext, recovery.Mft));
  // Last VCN 99 means 100 clusters of one sector. A record takes two sectors, so the table holds
  // 100 / 2 = 50 records.
  EXPECT_EQ(recovery.Mft.MftRecordCount, 50u);
  EXPECT_EQ(recovery.Mft.MftRunList, (RunList{{100, 8}}));
}

// Sector 8, where the MFT should start, stays zero. The record is placed at cluster 200, the
// mirror, yet its run still points at cluster 8, so the count and the run list describe the real
// table.
TEST_F(NtfsVolume, MirrorStandsInForAnUnreadableMftRecord) {
  Put(200, MftRecord(99, 8));
  Open(1, 2, 8, 200);
  ASSERT_TRUE(PrepareMft(recovery.VolumeContext, recovery.Mft));
  EXPECT_EQ(recovery.Mft.MftRecordCount, 50u);

  Bytes broken = MftRecord(99, 8);
  // Byte 1022 is the low byte of the second sector's tail, which no longer matches the sequence
  // number.
  broken[1022] ^= 1;  // fix-up mismatch in the mirror too
  Put(200, broken);
  Open(1, 2, 8, 200);
  EXPECT_FALSE(PrepareMft(recovery.VolumeContext, recovery.Mft));
  // The successful call above filled the run list. A failed call must leave it empty, or later
  // lookups would use the runs of the earlier volume.
  EXPECT_TRUE(recovery.Mft.MftRunList.empty());
}

TEST_F(NtfsVolume, RecordsAreLocatedAcrossRuns) {
  // Two sectors per cluster and two per record make one record per cluster, so the lengths in the
  // run list below are also record counts. The volume starts at sector 63, which is added to the
  // results.
  Open(2, 2, 4, 100, 63);
  recovery.Mft.MftRunList = {{8, 100}, {4, 300}};  // records 0-7, then 8-11
  EXPECT_EQ(LocateMftRecord(recovery.VolumeContext, recovery.Mft, 0), 100u * 2 + 63);
  EXPECT_EQ(LocateMftRecord(recovery.VolumeContext, recovery.Mft, 7), 100u * 2 + 63 + 14);
  EXPECT_EQ(LocateMftRecord(recovery.VolumeContext, recovery.Mft, 8), 300u * 2 + 63);
  // Record 11 is the fourth of the second run: cluster 300 * 2 + 63 = 663, plus 3 records * 2
  // sectors = 669.
  EXPECT_EQ(LocateMftRecord(recovery.VolumeContext, recovery.Mft, 11), 300u * 2 + 63 + 6);
  // The runs cover 8 + 4 = 12 records, numbered 0 to 11, so 12 is the first number without a
  // sector.
  EXPECT_FALSE(LocateMftRecord(recovery.VolumeContext, recovery.Mft, 12).has_value());
}

// ---------------------------------------------------------------- names, dates, flags

TEST(NtfsRecordInfo, NamesDatesAndFlags) {
  Recovery recovery;
  const Bytes si = StandardInformation(Ft(2001, 2, 3), Ft(2015, 7, 8));
  // The two names carry different parents, 40 and 41, so the parent found in the item tells which
  // name was taken. The second argument is the name space: 2 for DOS, 1 for Win32.
  const Bytes dos = FileName(40, 2, u"LONGNA~1.TXT");
  const Bytes win = FileName(41, 1, u"long name.txt");
  struct Case {
    const char* what;
    Bytes record;
    std::u16string name;
    std::uint32_t parent;
    // What ReadRecordInfo must return: whether it met an attribute list before its walk ended. A
    // list that follows a Win32 name is not met, as the second case shows.
    bool hasList;
  };
  const Case cases[] = {
      {"DOS name then Win32 name: the Win32 name",
       RecordBuilder().Resident(0x10, 0, si).Resident(0x30, 2, dos).Resident(0x30, 3, win).Finish(),
       u"long name.txt", 41, false},
      {"Win32 name first: taken, and the walk ends there",
       RecordBuilder()
           .Resident(0x10, 0, si)
           .Resident(0x30, 3, win)
           .Resident(0x30, 2, dos)
           .Resident(0x20, 4, Bytes(32, 0))
           .Finish(),
       u"long name.txt", 41, false},
      {"DOS name alone",
       RecordBuilder()
           .Resident(0x10, 0, si)
           .Resident(0x30, 2, dos)
           .Resident(0x80, 1, Bytes(4, 1))
           .Finish(),
       u"LONGNA~1.TXT", 40, false},
      {"attribute list before the name",
       RecordBuilder()
           .Resident(0x10, 0, si)
           .Resident(0x20, 4, Bytes(32, 0))
           .Resident(0x30, 3, win)
           .Finish(),
       u"long name.txt", 41, true},
      {"no name", RecordBuilder().Resident(0x10, 0, si).Finish(), u"", 0, false},
  };
  for (const Case& c : cases) {
    Bytes record = c.record;
    ASSERT_TRUE(ApplyFixups(record)) << c.what;
    RecoveredItem item;
    // The item is new in each round, so a record without a name leaves an empty name and parent 0,
    // while the dates from $STANDARD_INFORMATION are still filled in.
    EXPECT_EQ(ReadRecordInfo(recovery.Tree, record, &item), c.hasList) << c.what;
    EXPECT_EQ(item.Name, c.name) << c.what;
    EXPECT_EQ(item.NameLength(), c.name.size()) << c.what;
    EXPECT_EQ(item.ParentKey, c.parent) << c.what;
    EXPECT_EQ(item.CreationDate, Dos(2001, 2, 3)) << c.what;
    EXPECT_EQ(item.AccessDate, Dos(2015, 7, 8)) << c.what;
  }
}

TEST(NtfsRecordInfo, FlagsAreTheLowFourBits) {
  Recovery recovery;
  // 0x010D also has a bit set in the high byte. The expected value is computed with
  // kRecordStateFlags, so the item is checked against that mask and not against fixed numbers.
  for (std::uint16_t flags : {0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x010D}) {
    Bytes record = RecordBuilder(flags).Resident(0x30, 3, FileName(5, 1, u"x")).Finish();
    ASSERT_TRUE(ApplyFixups(record));
    RecoveredItem item;
    ReadRecordInfo(recovery.Tree, record, &item);
    EXPECT_EQ(item.Flags, flags & kRecordStateFlags);
  }
}

TEST(NtfsRecordInfo, DatesOutsideTheDosRangeGiveZero) {
  Recovery recovery;
  EXPECT_EQ(FileTimeToDosDate(116444736000000000ULL), 0) << "1970-01-01";
  // A day has 864,000,000,000 ticks, so this is the last tick of 1979, just before the first date
  // a DOS word can hold.
  EXPECT_EQ(FileTimeToDosDate(Ft(1979, 12, 31) + 863'999'999'999ULL), 0);
  // Year 0, month 1, day 1: (0 << 9) + (1 << 5) + 1 = 0x21.
  EXPECT_EQ(FileTimeToDosDate(Ft(1980, 1, 1)), 0x21);
  // The year field has seven bits, so 1980 + 127 = 2107 is the last year. Its final tick still
  // converts, and the next one, at the start of 2108, gives 0.
  EXPECT_EQ(FileTimeToDosDate(Ft(2107, 12, 31) + 863'999'999'999ULL), Dos(2107, 12, 31));
  EXPECT_EQ(FileTimeToDosDate(Ft(2108, 1, 1)), 0);
  EXPECT_EQ(FileTimeToDosDate(0), 0);
  EXPECT_EQ(FileTimeToDosDate(~0ULL), 0);
  // The time is taken as it stands: 23:59 UTC stays on its own day whatever the local zone.
  EXPECT_EQ(FileTimeToDosDate(Ft(2026, 12, 18) + 863'000'000'000ULL), Dos(2026, 12, 18));

  // The two dates are converted independently: an access date of 1970 becomes 0 and the creation
  // date beside it stays.
  Bytes record = RecordBuilder()
                     .Resident(0x10, 0, StandardInformation(Ft(2001, 2, 3), 116444736000000000ULL))
                     .Resident(0x30, 3, FileName(5, 1, u"old_access.txt"))
                     .Finish();
  ASSERT_TRUE(ApplyFixups(record));
  RecoveredItem item;
  ReadRecordInfo(recovery.Tree, record, &item);
  EXPECT_EQ(item.AccessDate, 0);
  EXPECT_EQ(item.CreationDate, Dos(2001, 2, 3));
}

// ---------------------------------------------------------------- streams without a list

struct StreamView {
  // What a test compares of an item: its size, the id of its $DATA attribute, and the sectors of
  // the MFT records that hold its extents, in order.
  std::uint64_t Size;
  std::uint16_t Id;
  std::vector<std::uint64_t> Sectors;
  bool operator==(const StreamView&) const = default;
};

// GoogleTest finds this function by argument lookup and uses it when a comparison fails; without
// it the message would show raw bytes.
void PrintTo(const StreamView& s, std::ostream* out) {
  *out << "{size " << s.Size << ", id " << s.Id << ", sectors";
  for (auto sector : s.Sectors) *out << " " << sector;
  *out << "}";
}

// Collects the item and the siblings after it, in list order. Along the way it checks that they
// belong to one file: the same base name, key and parent as the head. A null head gives an empty
// list.
std::vector<StreamView> Chain(const RecoveredItem* head) {
  std::vector<StreamView> out;
  for (const RecoveredItem* item = head; item; item = item->NextSibling) {
    out.push_back({item->Size, item->DataAttributeId, item->SectorList});
    // The file's name, with ":STREAM" for a named stream.
    const auto fileName = [](std::u16string_view name) { return name.substr(0, name.find(u':')); };
    // Without a colon, find returns npos and substr keeps the whole name, so unnamed and named
    // streams go through the same comparison.
    EXPECT_EQ(fileName(item->Name), fileName(head->Name));
    EXPECT_EQ(item->Key, head->Key);
    EXPECT_EQ(item->ParentKey, head->ParentKey);
  }
  return out;
}

TEST(NtfsDataStreams, WithoutAttributeList) {
  Recovery recovery;
  const Bytes si = StandardInformation(Ft(2020, 1, 1), Ft(2020, 1, 2));
  const Bytes fn = FileName(77, 1, u"file.txt");
  struct Case {
    const char* what;
    Bytes record;
    std::vector<StreamView> streams;
  };
  // The item handed in serves the first stream that has data, and a further item is added just for
  // another stream with data. An empty unnamed stream therefore passes its item on to the 500-byte
  // one, which brings its own id 3. A file without data keeps its one item with size 0 and id 0.
  const Case cases[] = {
      {"resident unnamed stream",
       RecordBuilder()
           .Resident(0x10, 0, si)
           .Resident(0x30, 2, fn)
           .Resident(0x80, 1, Bytes(300, 7))
           .Finish(),
       {{300, 1, {900}}}},
      {"non-resident unnamed stream",
       RecordBuilder()
           .Resident(0x10, 0, si)
           .Resident(0x30, 2, fn)
           .NonResident(0x80, 1, 0, 19, 81000, {0x11, 20, 0x40})
           .Finish(),
       {{81000, 1, {900}}}},
      {"empty unnamed stream, non-empty named one: one item sized by the named stream",
       RecordBuilder()
           .Resident(0x10, 0, si)
           .Resident(0x30, 2, fn)
           .Resident(0x80, 1, {})
           .Resident(0x80, 3, Bytes(500, 1), u"payload")
           .Finish(),
       {{500, 3, {900}}}},
      {"two non-empty streams: two items",
       RecordBuilder()
           .Resident(0x10, 0, si)
           .Resident(0x30, 2, fn)
           .Resident(0x80, 1, Bytes(100, 1))
           .NonResident(0x80, 3, 0, 2, 9000, {0x11, 3, 0x50}, u"extra")
           .Finish(),
       {{100, 1, {900}}, {9000, 3, {900}}}},
      {"a trailing empty stream leaves no item",
       RecordBuilder()
           .Resident(0x10, 0, si)
           .Resident(0x30, 2, fn)
           .Resident(0x80, 1, Bytes(10, 1))
           .Resident(0x80, 4, {}, u"empty")
           .Finish(),
       {{10, 1, {900}}}},
      {"no data at all",
       RecordBuilder().Resident(0x10, 0, si).Resident(0x30, 2, fn).Finish(),
       {{0, 0, {900}}}},
  };
  for (const Case& c : cases) {
    Bytes record = c.record;
    ASSERT_TRUE(ApplyFixups(record)) << c.what;
    RecoveredItem* item = recovery.Tree.NewItem();
    item->Key = 70;
    ReadRecordInfo(recovery.Tree, record, item);
    // The sector has to be in the item before the streams are collected. CollectDataStreams is not
    // given a sector, so an item it adds can get 900 from the head alone.
    AppendSector(item, 900);
    CollectDataStreams(recovery.Tree, record, item);
    EXPECT_EQ(Chain(item), c.streams) << c.what;
  }
  // Items made by NewItem belong to the tree, and those of all the cases are released here
  // together.
  recovery.Tree.FreeWholeTree();
}

// ---------------------------------------------------------------- streams through a list

// MFT of 16 one-KiB records at cluster 4 (1 KiB clusters); record n is at sector 8 + 2n.
class NtfsAttributeList : public NtfsVolume {
 protected:
  // Record 12 is the file under test. Extension records name it as their base, which is how a
  // record that now belongs to another file is told apart.
  static constexpr std::uint32_t kBase = 12;
  // Cluster 4 times 2 sectors per cluster is sector 8, and a record takes 2 sectors. Record 12 is
  // therefore at sector 32.
  static std::uint64_t SectorOf(std::uint32_t record) { return 8 + 2 * record; }

  void PutRecord(std::uint32_t number, const Bytes& record) { Put(SectorOf(number), record); }
  static Bytes ExtensionRecord(std::uint32_t base, const std::function<void(RecordBuilder&)>& add) {
    RecordBuilder b(1);
    // A file reference keeps the record number in its low 48 bits and a sequence number, here 1,
    // in the upper 16.
    b.Base(base | (std::uint64_t{1} << 48));
    add(b);
    return b.Finish();
  }
  static Bytes ListOf(const std::vector<Bytes>& entries) {
    Bytes list;
    for (const Bytes& e : entries) list.insert(list.end(), e.begin(), e.end());
    return list;
  }
  // Base record with a resident list; `extra` adds attributes after the list.
  static Bytes BaseRecord(const Bytes& list,
                          const std::function<void(RecordBuilder&)>& extra = {}) {
    RecordBuilder b(1);
    b.Resident(0x10, 0, StandardInformation(Ft(2020, 1, 1), Ft(2020, 1, 1)))
        .Resident(0x20, 4, list);
    if (extra) extra(b);
    return b.Finish();
  }
  // Repeats the steps of a scan for one base record: read, fix up, take name and dates, then
  // follow the list. Records must be on the disk before the call, because Open is called here. The
  // damage counters are not reset.
  std::vector<StreamView> Scan(std::uint32_t base = kBase) {
    Open(2, 2, 4, 100);
    // Sixteen clusters of one record each, set by hand in place of PrepareMft. Records 0 to 15 can
    // be located, and higher numbers have no sector.
    recovery.Mft.MftRunList = {{16, 4}};
    Bytes record(1024, 0);
    recovery.VolumeContext.ReadSectors(record, SectorOf(base));
    EXPECT_TRUE(ApplyFixups(record));
    item_ = recovery.Tree.NewItem();
    item_->Key = base;
    // True means that the record has an attribute list. A base record built without one would fail
    // here before the list is followed.
    EXPECT_TRUE(ReadRecordInfo(recovery.Tree, record, item_));
    ReadAttributeList(
        NtfsScanContext{recovery.VolumeContext, recovery.Mft, recovery.Tree, &recovery.Mft.Damage},
        record, item_);
    return Chain(item_);
  }
  // Set by Scan, so that a test can look at the name and the parent afterwards. The tree owns the
  // item.
  RecoveredItem* item_ = nullptr;
};

TEST_F(NtfsAttributeList, WholeStreamInAnExtensionRecord) {
  PutRecord(kBase,
            BaseRecord(ListOf({ListEntry(0x10, kBase, 0, 0), ListEntry(0x30, kBase, 2, 0),
                               ListEntry(0x80, 13, 0, 0)}),
                       [](RecordBuilder& b) { b.Resident(0x30, 2, FileName(77, 3, u"big.bin")); }));
  PutRecord(13, ExtensionRecord(kBase, [](RecordBuilder& b) {
              b.NonResident(0x80, 0, 0, 12, 50000, {0x11, 13, 0x60});
            }));
  // The size is the one in the attribute's header, not the 13 clusters of its run. The base record
  // holds no $DATA, so its sector is not in the list.
  EXPECT_EQ(Scan(), (std::vector<StreamView>{{50000, 0, {SectorOf(13)}}}));
  EXPECT_EQ(item_->Name, u"big.bin");
  EXPECT_EQ(item_->ParentKey, 77u);
}

TEST_F(NtfsAttributeList, EntryPointingBackAtTheBaseIsSizedFromItsOwnData) {
  // Not from $STANDARD_INFORMATION (72 bytes), the base record's first attribute.
  PutRecord(kBase, BaseRecord(ListOf({ListEntry(0x10, kBase, 0, 0), ListEntry(0x80, kBase, 3, 0)}),
                              [](RecordBuilder& b) {
                                b.Resident(0x30, 2, FileName(77, 3, u"back.txt"));
                                b.Resident(0x80, 3, Bytes(300, 1));
                              }));
  // The list entry names record 12 and id 3, and both are needed to pick the right attribute
  // inside the record.
  EXPECT_EQ(Scan(), (std::vector<StreamView>{{300, 3, {SectorOf(kBase)}}}));
}

TEST_F(NtfsAttributeList, StreamSplitOverTheBaseAndAnExtensionRecordIsOneItem) {
  // The first extent stays in the base record with id 1; the rest went elsewhere with id 0.
  PutRecord(kBase, BaseRecord(ListOf({ListEntry(0x10, kBase, 0, 0), ListEntry(0x80, kBase, 1, 0),
                                      ListEntry(0x80, 13, 0, 10)}),
                              [](RecordBuilder& b) {
                                b.Resident(0x30, 2, FileName(77, 3, u"split.txt"));
                                b.NonResident(0x80, 1, 0, 9, 90000, {0x11, 10, 0x40});
                              }));
  PutRecord(13, ExtensionRecord(kBase, [](RecordBuilder& b) {
              // This extent starts at VCN 10 and has size 0; the stream's size is in the extent
              // that starts at VCN 0.
              b.NonResident(0x80, 0, 10, 21, 0, {0x11, 12, 0x70});
            }));
  // An entry with a first VCN above 0 continues the stream before it, even with another id. The
  // item keeps size and id of the first extent and gains the sector of the second record.
  EXPECT_EQ(Scan(), (std::vector<StreamView>{{90000, 1, {SectorOf(kBase), SectorOf(13)}}}));
}

TEST_F(NtfsAttributeList, TwoStreamsInExtensionRecordsAreTwoItems) {
  PutRecord(kBase,
            BaseRecord(ListOf({ListEntry(0x80, 13, 0, 0), ListEntry(0x80, 14, 0, 0, u"ads")}),
                       [](RecordBuilder& b) { b.Resident(0x30, 2, FileName(77, 3, u"two.txt")); }));
  PutRecord(13,
            ExtensionRecord(kBase, [](RecordBuilder& b) { b.Resident(0x80, 0, Bytes(600, 1)); }));
  PutRecord(14, ExtensionRecord(
                    kBase, [](RecordBuilder& b) { b.Resident(0x80, 0, Bytes(200, 1), u"ads"); }));
  // Attribute ids count within one record, so both streams can have id 0. The stream name and a
  // first VCN of 0 make the second entry a new item.
  EXPECT_EQ(Scan(), (std::vector<StreamView>{{600, 0, {SectorOf(13)}}, {200, 0, {SectorOf(14)}}}));
}

TEST_F(NtfsAttributeList, RecordsOfOtherFilesOrOutOfRangeGiveNoSize) {
  PutRecord(
      kBase,
      BaseRecord(ListOf({ListEntry(0x80, 15, 0, 0), ListEntry(0x80, 5000, 0, 0, u"far")}),
                 [](RecordBuilder& b) { b.Resident(0x30, 2, FileName(77, 3, u"lost.txt")); }));
  // This record names record 3 as its base, so its 100 bytes must not be counted for record 12.
  // Record 5000, in the other entry, lies past the 16 records of the table.
  PutRecord(15, ExtensionRecord(3, [](RecordBuilder& b) { b.Resident(0x80, 0, Bytes(100, 1)); }));
  // The number of items is left open; the test demands just that none of them takes a size from a
  // record that is not the file's own.
  for (const StreamView& s : Scan()) EXPECT_EQ(s.Size, 0u);
}

TEST_F(NtfsAttributeList, EmptyFirstStreamLeavesTheNextOneItsItem) {
  // The first stream's record now belongs to another file; the second stream keeps the item.
  PutRecord(kBase, BaseRecord(ListOf({ListEntry(0x80, 15, 0, 0), ListEntry(0x80, 13, 0, 0, u"b")}),
                              [](RecordBuilder& b) {
                                b.Resident(0x30, 2, FileName(77, 3, u"kept.txt"));
                              }));
  PutRecord(13, ExtensionRecord(
                    kBase, [](RecordBuilder& b) { b.Resident(0x80, 0, Bytes(250, 1), u"b"); }));
  PutRecord(15, ExtensionRecord(3, [](RecordBuilder& b) { b.Resident(0x80, 0, Bytes(100, 1)); }));
  // One item, not two: the stream that gave no data leaves no empty item in front and no sector of
  // record 15.
  EXPECT_EQ(Scan(), (std::vector<StreamView>{{250, 0, {SectorOf(13)}}}));
}

TEST_F(NtfsAttributeList, AnExtentListedAgainIsDecodedOnceAndCountedAsDamage) {
  // 8,192 copies of one entry fill a list of 256 KiB, stored in clusters 64 to 319.
  Bytes many;
  for (int i = 0; i < 8192; ++i) {
    const Bytes e = ListEntry(0x80, 13, 0, 0);
    many.insert(many.end(), e.begin(), e.end());
  }
  struct Case {
    const char* what;
    Bytes list;  // resident; empty: `many` in clusters
    std::vector<StreamView> streams;
    // Entries beyond the first use of an extent. With 8,192 copies, one is decoded and 8,191 are
    // counted.
    std::uint32_t repeated;
  };
  // An attribute counts as repeated when its record and id come up again, even under a later VCN
  // or another stream name. The stream gets neither a second sector nor a second item from it.
  const Case cases[] = {
      {"one extent listed 8,192 times", {}, {{20000, 0, {SectorOf(13)}}}, 8191},
      {"a later extent listed twice",
       ListOf(
           {ListEntry(0x80, kBase, 1, 0), ListEntry(0x80, 14, 0, 10), ListEntry(0x80, 14, 0, 10)}),
       {{90000, 1, {SectorOf(kBase), SectorOf(14)}}},
       1},
      {"one attribute listed under a later VCN",
       ListOf({ListEntry(0x80, 13, 0, 0), ListEntry(0x80, 13, 0, 5)}),
       {{20000, 0, {SectorOf(13)}}},
       1},
      {"one attribute listed again for another stream",
       ListOf({ListEntry(0x80, 13, 0, 0), ListEntry(0x80, 13, 0, 0, u"ads")}),
       {{20000, 0, {SectorOf(13)}}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The long list ends at cluster 320, which is 320 KiB and past the default disk of 256 KiB.
    // Assigning zeros also removes the records of the previous case.
    disk_.assign(1024 * 1024, 0);
    if (c.list.empty()) {
      RecordBuilder b(1);
      // The list is stored outside the record: run header 0x22, length 0x0100 = 256 clusters,
      // first cluster 0x40 = 64.
      b.Resident(0x10, 0, StandardInformation(Ft(2020, 1, 1), Ft(2020, 1, 1)))
          .NonResident(0x20, 4, 0, 255, many.size(), {0x22, 0x00, 0x01, 0x40, 0x00})
          .Resident(0x30, 2, FileName(77, 3, u"many.bin"));
      PutRecord(kBase, b.Finish());
      // Cluster 64 times 2 sectors per cluster is sector 128.
      Put(128, many);
    } else {
      PutRecord(kBase, BaseRecord(c.list, [](RecordBuilder& b) {
                  b.Resident(0x30, 2, FileName(77, 3, u"split.txt"));
                  // Just one of the lists refers to this $DATA attribute. In the other cases it
                  // must not become a stream, because the list decides what belongs to the file.
                  b.NonResident(0x80, 1, 0, 9, 90000, {0x11, 10, 0x40});
                }));
    }
    PutRecord(13, ExtensionRecord(kBase, [](RecordBuilder& b) {
                b.NonResident(0x80, 0, 0, 19, 20000, {0x11, 20, 0x60});
              }));
    PutRecord(14, ExtensionRecord(kBase, [](RecordBuilder& b) {
                b.NonResident(0x80, 0, 10, 21, 0, {0x11, 12, 0x70});
              }));
    // The counter adds up over scans, so without this reset a case would include the repeats of
    // the cases before it.
    recovery.Mft.Damage = {};
    EXPECT_EQ(Scan(), c.streams);
    EXPECT_EQ(recovery.Mft.Damage.RepeatedExtents, c.repeated);
  }
}

TEST_F(NtfsAttributeList, NameMovedToAnExtensionRecordIsFound) {
  PutRecord(kBase, BaseRecord(ListOf({ListEntry(0x10, kBase, 0, 0), ListEntry(0x30, 14, 2, 0),
                                      ListEntry(0x30, 14, 5, 0), ListEntry(0x80, kBase, 1, 0)}),
                              [](RecordBuilder& b) { b.Resident(0x80, 1, Bytes(321, 1)); }));
  // Both names sit in record 14, the DOS name first. The entries with ids 2 and 5 lead to them,
  // and the Win32 name replaces the DOS one.
  PutRecord(14, ExtensionRecord(kBase, [](RecordBuilder& b) {
              b.Resident(0x30, 2, FileName(77, 2, u"MOVED~1.TXT"));
              b.Resident(0x30, 5, FileName(77, 1, u"moved name.txt"));
            }));
  // Record 14 supplies a name but no $DATA, so its sector is not among the stream's sectors.
  EXPECT_EQ(Scan(), (std::vector<StreamView>{{321, 1, {SectorOf(kBase)}}}));
  EXPECT_EQ(item_->Name, u"moved name.txt");
  EXPECT_EQ(item_->ParentKey, 77u);
}

TEST_F(NtfsAttributeList, NonResidentListEntriesCrossClusterBoundaries) {
  // The list fills two clusters (30 and 31); its $DATA entry starts 24 bytes before the end of
  // the first and ends in the second.
  std::vector<Bytes> entries{ListEntry(0x30, kBase, 2, 0, u"abcd")};  // 0x28 bytes
  for (int i = 0; i < 30; ++i) entries.push_back(ListEntry(0x10, kBase, 0, 0));
  entries.push_back(ListEntry(0x80, 13, 0, 0));
  const Bytes list = ListOf(entries);
  // The entries add up to 40 + 30 * 32 + 32 = 1032 bytes, and the last begins at byte 1000. The
  // two checks make sure it really crosses the 1024-byte cluster border, should the entry sizes
  // ever change.
  ASSERT_GT(list.size(), 1024u);
  ASSERT_LT(list.size() - 32, 1024u);
  Bytes clusters(2048, 0);
  std::copy(list.begin(), list.end(), clusters.begin());
  // Cluster 30 is sector 60, the place the run {0x11, 2, 30} below points to.
  Put(60, clusters);
  PutRecord(kBase, RecordBuilder(1)
                       .Resident(0x10, 0, StandardInformation(0, 0))
                       .NonResident(0x20, 4, 0, 1, list.size(), {0x11, 2, 30})
                       .Resident(0x30, 2, FileName(77, 1, u"abcd"))
                       .Finish());
  PutRecord(13,
            ExtensionRecord(kBase, [](RecordBuilder& b) { b.Resident(0x80, 0, Bytes(444, 1)); }));
  EXPECT_EQ(Scan(), (std::vector<StreamView>{{444, 0, {SectorOf(13)}}}));
}

TEST(NtfsAttributeListEntries, ParsingStopsAtDamage) {
  Bytes list;
  // The first entry takes 0x20 bytes, so the fields of the second are found from 0x20 on in the
  // damaged copies below.
  for (const Bytes& e : {ListEntry(0x10, 1, 0, 0), ListEntry(0x80, 2, 3, 7, u"s")}) {
    list.insert(list.end(), e.begin(), e.end());
  }
  auto entries = ParseAttributeList(list);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].Type, 0x80u);
  EXPECT_EQ(entries[1].RecordNumber, 2u);
  EXPECT_EQ(entries[1].AttributeId, 3);
  EXPECT_EQ(entries[1].FirstVcn, 7u);
  EXPECT_EQ(entries[1].Name, u"s");

  Bytes zeroLength = list;
  // The length at offset 4 is the step to the next entry. A zero would never move on, so parsing
  // ends there, and with the first entry damaged nothing is returned.
  test::PutLe(zeroLength, 4, 0, 2);
  EXPECT_TRUE(ParseAttributeList(zeroLength).empty());
  Bytes unknownType = list;
  // 0x85 is not an attribute type, so the second entry is dropped while the one before it is kept.
  test::PutLe(unknownType, 0x20, 0x85, 4);
  EXPECT_EQ(ParseAttributeList(unknownType).size(), 1u);
  Bytes tooLong = list;
  // A length of 0x400 runs past the end of the list, and the entry is dropped rather than cut.
  test::PutLe(tooLong, 0x24, 0x400, 2);
  EXPECT_EQ(ParseAttributeList(tooLong).size(), 1u);
  Bytes longName = list;
  longName[0x26] = 200;  // name runs past its entry: cut to the entry
  EXPECT_EQ(ParseAttributeList(longName).size(), 2u);
  // Forty bytes hold the first entry and 8 bytes of the second, too few for its fixed fields.
  EXPECT_EQ(ParseAttributeList(Bytes(list.begin(), list.begin() + 40)).size(), 1u);
}

}  // namespace
}  // namespace velmora
