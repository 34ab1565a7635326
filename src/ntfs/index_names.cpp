#include "ntfs/index_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ntfs/data_runs.h"
#include "ntfs/mft_record.h"
#include "volume/little_endian.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

namespace velmora {

namespace {

constexpr std::uint32_t kAttrIndexRoot = 0x90;
constexpr std::uint32_t kAttrIndexAllocation = 0xA0;

// Index entry fields, and those of the $FILE_NAME key it holds.
constexpr std::size_t kEntryReference = 0x00;  // u64: record number (48 bits), sequence (16)
constexpr std::size_t kEntryKeyLength = 0x0A;  // u16
constexpr std::size_t kEntryKey = 0x10;
constexpr std::size_t kKeyParent = 0x00;
constexpr std::size_t kKeyChangeTime = 0x18;
constexpr std::size_t kKeyNameLength = 0x40;
constexpr std::size_t kKeyNameSpace = 0x41;
constexpr std::size_t kKeyName = 0x42;
constexpr std::uint8_t kDosNameSpace = 2;

// Node header fields, from the header's start; offsets in it count from there too.
constexpr std::size_t kNodeEntriesOffset = 0x00;  // u32
constexpr std::size_t kNodeAllocated = 0x08;      // u32
constexpr std::size_t kIndexBlockNode = 0x18;     // where an INDX block's node header starts
constexpr std::size_t kRootBlockSize = 0x08;      // u32 in the $INDEX_ROOT value
constexpr std::size_t kRootNode = 0x10;

constexpr std::uint64_t kReadBytes = std::uint64_t{1} << 20;
// Compared with the bytes already requested before each new request, so the last request may carry
// the total slightly past it.
constexpr std::uint64_t kMaxIndexBytes = std::uint64_t{256} << 20;  // per folder

// A value length that runs past the attribute is cut: offset 0x18 and length 0x100 in a 0x60-byte
// attribute give 0x48 bytes.
std::span<const std::uint8_t> ResidentValue(std::span<const std::uint8_t> attribute) {
  const std::size_t offset = le16(attribute, kAttrValueOffset);
  const std::size_t length = le32(attribute, kAttrValueLength);
  if (offset >= attribute.size()) return {};
  return attribute.subspan(offset, std::min(length, attribute.size() - offset));
}

// The attribute of `type` named $I30.
std::span<const std::uint8_t> FindI30(std::span<const std::uint8_t> record, std::uint32_t type) {
  static constexpr std::array<char16_t, 4> kName = {u'$', u'I', u'3', u'0'};
  std::span<const std::uint8_t> found;
  ForEachAttribute(record, [&](std::size_t, std::span<const std::uint8_t> attribute) {
    if (le32(attribute, kAttrType) != type || le8(attribute, kAttrNameLength) != kName.size()) {
      return true;
    }
    const std::size_t at = le16(attribute, kAttrNameOffset);
    for (std::size_t i = 0; i < kName.size(); ++i) {
      if (le16(attribute, at + 2 * i) != kName[i]) return true;
    }
    found = attribute;
    return false;
  });
  return found;
}

// The bytes of the node whose header starts at `header` in `bytes`, up to its allocated end.
std::span<const std::uint8_t> NodeBytes(std::span<const std::uint8_t> bytes, std::size_t header) {
  if (header + 0x10 > bytes.size()) return {};
  // Bounding by the allocated size rather than the used size keeps the slack, and the deleted
  // entries in it, inside the span.
  const std::size_t allocated = le32(bytes, header + kNodeAllocated);
  return bytes.subspan(header, std::min(allocated, bytes.size() - header));
}

void SearchFolder(const VolumeState& volume, const FolderRecord& folder,
                  std::vector<std::uint8_t>& record, std::span<const NamelessRecord> nameless,
                  const std::vector<std::pair<std::uint32_t, std::size_t>>& byNumber,
                  std::vector<IndexName>& names) {
  const PartitionRecord& p = volume.Partition;
  if (!ReadMftRecord(volume, folder.Sector, record)) return;
  const auto root = ResidentValue(FindI30(record, kAttrIndexRoot));
  if (root.size() < kRootNode + 0x10) return;
  CollectIndexNames(NodeBytes(root, kRootNode), nameless, byNumber, names);

  const auto allocation = FindI30(record, kAttrIndexAllocation);
  const std::uint32_t blockBytes = le32(root, kRootBlockSize);
  const std::uint64_t clusterBytes = std::uint64_t{p.SectorsPerCluster} * kSectorSize;
  if (allocation.empty() || le8(allocation, kAttrNonResident) != 1 || blockBytes < kSectorSize ||
      blockBytes % kSectorSize != 0 || blockBytes > kReadBytes || clusterBytes == 0) {
    return;
  }
  RunList runs = DecodeDataRuns(allocation, le16(allocation, kAttrRunListOffset));
  std::vector<std::uint8_t> buffer;
  std::uint64_t total = 0;
  for (const DataRun& run : runs) {
    if (run.Lcn == 0) continue;
    const std::uint64_t runBytes = std::uint64_t{run.ClusterCount} * clusterBytes;
    // Whole blocks per request; a block never spans two runs of a sane volume.
    const std::uint64_t step = kReadBytes / blockBytes * blockBytes;
    for (std::uint64_t done = 0; done + blockBytes <= runBytes && total < kMaxIndexBytes;) {
      const std::uint64_t take = std::min(step, (runBytes - done) / blockBytes * blockBytes);
      buffer.assign(static_cast<std::size_t>(take), 0);
      const std::uint64_t sector =
          run.Lcn * p.SectorsPerCluster + p.StartSector + done / kSectorSize;
      volume.ReadSectorsByUnit(buffer, sector, blockBytes / kSectorSize);
      for (std::size_t at = 0; at + blockBytes <= buffer.size(); at += blockBytes) {
        const auto block = std::span(buffer).subspan(at, blockBytes);
        if (ApplyIndexFixups(block)) {
          CollectIndexNames(NodeBytes(block, kIndexBlockNode), nameless, byNumber, names);
        }
      }
      done += take;
      total += take;
    }
  }
  FreeDataRuns(runs);
}

}  // namespace

bool ApplyIndexFixups(std::span<std::uint8_t> block) {
  if (block.size() < 0x28 || block[0] != 'I' || block[1] != 'N' || block[2] != 'D' ||
      block[3] != 'X') {
    return false;
  }
  const std::size_t usa = le16(block, 0x04);
  const std::size_t count = le16(block, 0x06);  // the sequence word, then one per sector
  // The count includes the sequence word, so a 4096-byte block with 512-byte sectors has 9: eight
  // saved words, one per sector.
  if (usa < 0x28 || count < 2 || (count - 1) * kSectorSize > block.size() ||
      usa + 2 * count > block.size()) {
    return false;
  }
  const std::uint16_t sequence = le16(block, usa);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const std::size_t tail = i * kSectorSize + 0x1FE;
    // A mismatch means this sector was not written together with the rest. Earlier sectors are
    // already patched by then, so the caller must discard the block on false.
    if (le16(block, tail) != sequence) return false;
    block[tail] = block[usa + 2 + 2 * i];
    block[tail + 1] = block[usa + 3 + 2 * i];
  }
  return true;
}

void CollectIndexNames(std::span<const std::uint8_t> node, std::span<const NamelessRecord> nameless,
                       const std::vector<std::pair<std::uint32_t, std::size_t>>& byNumber,
                       std::vector<IndexName>& names) {
  if (node.size() < 0x10) return;
  const std::size_t first = le32(node, kNodeEntriesOffset);
  // Entry lengths are not followed, as slack entries are outside the live chain. Many positions
  // are therefore not real entries, and the checks below have to reject them.
  for (std::size_t at = first; at + kEntryKey + kKeyName <= node.size(); at += 8) {
    const auto entry = node.subspan(at);
    const std::uint64_t reference = le64(entry, kEntryReference);
    const auto number = static_cast<std::uint32_t>(reference & 0xFFFFFFFFFFFF);
    // Index 0 makes the search land on the first pair with this number; if a number occurs twice,
    // the lower index gets the name.
    const auto it = std::lower_bound(byNumber.begin(), byNumber.end(),
                                     std::pair<std::uint32_t, std::size_t>(number, 0));
    // The cast dropped bits 32 to 47 of the record number, so they must be zero or a larger number
    // could pass for this one.
    if (it == byNumber.end() || it->first != number || (reference >> 32 & 0xFFFF) != 0) continue;
    const NamelessRecord& record = nameless[it->second];
    const auto sequence = static_cast<std::uint16_t>(reference >> 48);
    // Freeing a record moves its sequence number on, so an entry made before that has one less.
    const std::uint16_t before = record.Sequence == 1 ? 0xFFFF : record.Sequence - 1;
    if (sequence != record.Sequence && sequence != before) continue;
    const auto key = entry.subspan(kEntryKey);
    const std::size_t length = le8(key, kKeyNameLength);
    const std::uint8_t space = le8(key, kKeyNameSpace);
    // The key length must match the name exactly, which weeds out chance matches: a 5-character
    // name needs 0x42 + 10 = 0x4C.
    if (length == 0 || space > 3 || le16(entry, kEntryKeyLength) != kKeyName + 2 * length ||
        kKeyName + 2 * length > key.size()) {
      continue;
    }
    std::u16string name(length, u'\0');
    bool plausible = true;
    for (std::size_t i = 0; i < length && plausible; ++i) {
      name[i] = static_cast<char16_t>(le16(key, kKeyName + 2 * i));
      plausible = name[i] != 0 && name[i] != u'/';
    }
    if (!plausible) continue;
    IndexName& best = names[it->second];
    const bool dos = space == kDosNameSpace;
    const std::uint64_t time = le64(key, kKeyChangeTime);
    // Kind outranks time: a Win32 name from time 100 replaces a DOS name from time 200. Within one
    // kind the later time wins, and on a tie the first found stays.
    if (best.Found && (dos && !best.Dos)) continue;
    if (best.Found && dos == best.Dos && time <= best.Time) continue;
    best.Found = true;
    best.Dos = dos;
    best.Time = time;
    // Takes the low 32 bits of the parent reference, leaving out its sequence number.
    best.ParentKey = le32(key, kKeyParent);
    best.Name = std::move(name);
  }
}

void NameFromIndexes(const NtfsScanContext& scan, WorkerPage& page,
                     std::vector<NamelessRecord>& nameless,
                     const std::vector<FolderRecord>& folders) {
  if (nameless.empty()) return;
  std::vector<std::pair<std::uint32_t, std::size_t>> byNumber;
  byNumber.reserve(nameless.size());
  for (std::size_t i = 0; i < nameless.size(); ++i) byNumber.emplace_back(nameless[i].Number, i);
  std::sort(byNumber.begin(), byNumber.end());
  std::vector<IndexName> names(nameless.size());
  std::vector<std::uint8_t> record;
  for (const FolderRecord& folder : folders) {
    if (!page.TestWorkerActive()) break;
    SearchFolder(scan.Volume, folder, record, nameless, byNumber, names);
  }
  for (std::size_t i = 0; i < nameless.size(); ++i) {
    RecoveredItem* head = nameless[i].Head;
    const std::u16string name =
        names[i].Found ? names[i].Name : PlaceholderName(nameless[i].Number);
    for (RecoveredItem* item = head; item; item = item->NextSibling) {
      scan.Tree.SetName(*item, name);
      if (names[i].Found) item->ParentKey = names[i].ParentKey;
    }
    if (head->IsFolder() && head->ParentKey == 0) continue;  // adopted under the root later
    scan.Tree.AttachItem(head);
  }
}

}  // namespace velmora
