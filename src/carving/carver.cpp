#include "carving/carver.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "carving/carved_item.h"
#include "carving/carved_times.h"
#include "carving/carved_types.h"
#include "carving/jpeg_fragments.h"
#include "carving/jpeg_reach.h"
#include "formats/content_check.h"

namespace velmora {

namespace {

// The bytes a sniff is shown: an MP3 without a tag needs its second frame header.
constexpr std::size_t kSniffBytes = 4096;
constexpr std::uint64_t kReadBytes = std::uint64_t{8} << 20;
// The first window a check is given; it grows fourfold while the file runs past it.
constexpr std::uint64_t kFirstWindowBytes = std::uint64_t{1} << 20;

// The folders made on the first carved file, and the last file of each type folder so that
// files are appended in offset order.
class CarvedFolders {
 public:
  explicit CarvedFolders(RecoveredTree& tree) : tree_(tree) {}

  void Add(RecoveredItem* item, std::string_view type) {
    if (!root_) {
      root_ = NewFolder(tree_.RootItem, kCarvedFolderName);
    }
    auto it = types_.find(std::string(type));
    if (it == types_.end()) {
      const std::u16string name(type.begin(), type.end());
      it = types_.emplace(std::string(type), Folder{NewFolder(root_, name), nullptr}).first;
    }
    Folder& folder = it->second;
    item->Parent = folder.Item;
    if (folder.Last) {
      folder.Last->NextSibling = item;
    } else {
      folder.Item->FirstChild = item;
    }
    folder.Last = item;
  }

 private:
  struct Folder {
    RecoveredItem* Item;
    RecoveredItem* Last;
  };

  RecoveredItem* NewFolder(RecoveredItem* parent, std::u16string_view name) {
    RecoveredItem* folder = tree_.NewItem();
    folder->Flags = velmora::Folder;
    tree_.SetName(*folder, name);
    // Last among its siblings: the volume's own folders come first.
    RecoveredItem** slot = &parent->FirstChild;
    while (*slot) slot = &(*slot)->NextSibling;
    *slot = folder;
    folder->Parent = parent;
    return folder;
  }

  RecoveredTree& tree_;
  RecoveredItem* root_ = nullptr;
  std::map<std::string, Folder> types_;
};

struct Carved {
  ContentFormat Format;
  std::uint64_t Bytes;
  std::vector<CarvedRun> Runs;  // a file in more than one part; empty: one run
};

// Checks the file proposed at `sector` within `rangeEnd` (one past the last sector it may span),
// giving the check more bytes while the file runs past what it was given. `window` keeps the
// bytes read; the file's are its first Bytes.
std::optional<Carved> CheckAt(const VolumeState& volume, ContentFormat format, std::uint64_t sector,
                              std::uint64_t rangeEnd, std::vector<std::uint8_t>& window) {
  const std::uint64_t room = (rangeEnd - sector) * kSectorSize;
  const std::uint64_t most = std::min(room, CarveMaxBytes(format));
  for (std::uint64_t size = std::min(kFirstWindowBytes, most);; size = std::min(size * 4, most)) {
    window.resize(static_cast<std::size_t>(size));
    if (!volume.ReadSectorsByUnit(window, sector, 8)) return std::nullopt;
    const ContentCheck check = CheckContent(format, window);
    if (check.Verdict == ContentVerdict::Valid && check.Offset > 0 && check.Offset <= size)
      return Carved{format, check.Offset, {}};
    // Damaged where the bytes ran out: the file may go on past them.
    if (check.Verdict != ContentVerdict::Damaged || check.Offset < size || size == most)
      return std::nullopt;
  }
}

std::uint64_t FileTimeOf(ContentFormat format, std::span<const std::uint8_t> file) {
  switch (format) {
    case ContentFormat::Jpeg:
      return ExifOriginalTime(file, false);
    case ContentFormat::Tiff:
      return ExifOriginalTime(file, true);
    case ContentFormat::Zip:
      return NewestZipEntryTime(file);
    default:
      return 0;
  }
}

}  // namespace

std::u16string CarvedFileName(std::uint64_t sectorInVolume, std::string_view type) {
  char number[32];
  std::snprintf(number, sizeof number, "f%07llu.", static_cast<unsigned long long>(sectorInVolume));
  std::u16string name(number, number + std::char_traits<char>::length(number));
  name.append(type.begin(), type.end());
  return name;
}

std::uint64_t CarveFiles(const VolumeState& volume, RecoveredTree& tree, const CarveArea& area,
                         WorkerPage& page) {
  if (!tree.RootItem || area.Ranges.empty()) return 0;
  CarvedFolders folders(tree);
  ProgressSender progress(page, WM_WORKER_PROGRESS);
  const std::uint64_t total = area.TotalSectors();
  const std::uint64_t step = std::max<std::uint64_t>(area.StepSectors, 1);
  const std::uint64_t readSectors =
      std::max(kReadBytes / kSectorSize / step, std::uint64_t{1}) * step;
  std::vector<std::uint8_t> block;
  std::vector<std::uint8_t> window;
  std::vector<std::uint8_t> joined;
  std::map<std::uint64_t, std::uint64_t> claimed;  // later parts of carved files: first, end
  std::uint64_t carved = 0;
  std::uint64_t passed = 0;  // sectors of earlier ranges
  progress.Send(0, total);
  for (const SectorRange& range : area.Ranges) {
    const std::uint64_t end = range.First + range.Count;
    std::uint64_t next = range.First;  // the next sector a file may start at
    for (std::uint64_t at = range.First; at < end; at += readSectors) {
      if (page.TestWorkerActive() == 0) return carved;
      progress.Send(passed + (at - range.First), total);
      if (next >= at + readSectors) continue;  // inside a file carved already
      const std::uint64_t count = std::min(readSectors, end - at);
      block.resize(static_cast<std::size_t>(count * kSectorSize));
      volume.ReadSectorsByUnit(block, at, step);
      for (std::uint64_t s = std::max(next, at); s < at + count; s += step) {
        const auto offset = static_cast<std::size_t>((s - at) * kSectorSize);
        const auto head =
            std::span(block).subspan(offset, std::min(kSniffBytes, block.size() - offset));
        const std::optional<ContentFormat> format = SniffContentFormat(head);
        if (!format) continue;
        if (const auto claim = claimed.upper_bound(s);
            claim != claimed.begin() && std::prev(claim)->second > s) {
          // The second part of a picture carved already.
          s = std::prev(claim)->second;
          s = range.First + (s - range.First + step - 1) / step * step - step;
          continue;
        }
        std::optional<Carved> found = CheckAt(volume, *format, s, end, window);
        // The JPEG check does not read the picture data: a picture whose data does not decode
        // whole may be in two parts.
        if (*format == ContentFormat::Jpeg &&
            (!found ||
             !DecodeJpegReach(std::span(window).first(static_cast<std::size_t>(found->Bytes)))
                  .Complete)) {
          if (auto runs = JoinJpegFragments(volume, area, s, window, joined)) {
            window.swap(joined);
            found = Carved{ContentFormat::Jpeg, window.size(), std::move(*runs)};
            const CarvedRun& rest = found->Runs.back();
            claimed[rest.Sector] = rest.Sector + (rest.Bytes + kSectorSize - 1) / kSectorSize;
          }
        }
        if (!found) continue;
        const auto file = std::span(window).first(static_cast<std::size_t>(found->Bytes));
        const std::string_view type = CarvedTypeName(found->Format, file);
        RecoveredItem* item = tree.NewItem();
        tree.SetName(*item, CarvedFileName(s - area.OriginSector, type));
        item->Size = found->Bytes;
        item->ModifiedTime = FileTimeOf(found->Format, file);
        item->SetCondition(ItemCondition::Carved);
        SetCarvedStartSector(*item, s);
        for (const CarvedRun& run : found->Runs) AppendCarvedRun(*item, run.Sector, run.Bytes);
        folders.Add(item, type);
        ++carved;
        const std::uint64_t firstBytes = found->Runs.empty() ? found->Bytes : found->Runs[0].Bytes;
        const std::uint64_t fileSectors = (firstBytes + kSectorSize - 1) / kSectorSize;
        next = s + (fileSectors + step - 1) / step * step;
        s = next - step;
      }
    }
    passed += range.Count;
  }
  progress.Send(total, total);
  return carved;
}

}  // namespace velmora
