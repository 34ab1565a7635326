#include "ntfs/run_content.h"

#include <algorithm>
#include <vector>

#include "ntfs/lznt1.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

// Plain runs move in blocks of this many bytes a read and a write.
constexpr std::uint64_t kBlockBytes = 256 << 10;

// The walk of one stream's runs: bytes go to `sink` in order, cut at `size`.
class RunReader {
 public:
  RunReader(const VolumeState& volume, std::uint64_t size, std::uint64_t initialized,
            OutputSink& sink, ContentGaps* gaps)
      : volume_(volume),
        size_(size),
        initialized_(initialized),
        stopOnUnreadable_(sink.IsPreview()),
        sink_(sink),
        gaps_(gaps) {
    const PartitionRecord& p = volume.Partition;
    spc_ = p.SectorsPerCluster;
    clusterBytes_ = spc_ * kSectorSize;
    volumeEnd_ = p.StartSector + p.TotalSectors;
    startSector_ = p.StartSector;
  }

  // False when a write failed or, for the preview, a cluster could not be read.
  bool Run(const RunList& runs, bool compressed) {
    if (clusterBytes_ == 0) return true;
    // A size past the volume's is damage: the content then ends where the runs stop covering it,
    // instead of going on as zeros.
    const std::uint64_t claimed = size_;
    const std::uint64_t volumeSectors = volumeEnd_ - std::min(volumeEnd_, startSector_);
    if (volumeSectors != 0 && size_ / kSectorSize >= volumeSectors &&
        size_ > volumeSectors * kSectorSize) {
      size_ = std::min(size_, Coverage(runs));
    }
    if (!(compressed ? RunUnits(runs) : RunPlain(runs))) return false;
    if (!Full() && !stopOnUnreadable_) {
      // The runs end before the size: what they do not cover is lost.
      if (gaps_) gaps_->Add(written_, size_ - written_);
      if (!EmitZeros(size_ - written_)) return false;
    }
    if (gaps_) {
      gaps_->ClipTo(std::min(size_, initialized_));
      gaps_->Add(size_, claimed - size_);
    }
    return true;
  }

 private:
  bool Full() const { return written_ >= size_; }

  // Hands `bytes` on, cut so that the total never passes `size`, with zeros from the
  // initialized size on.
  bool Emit(std::span<const std::uint8_t> bytes) {
    const std::uint64_t room = size_ - std::min(size_, written_);
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), room));
    if (n == 0) return true;
    const std::uint64_t valid = initialized_ - std::min(initialized_, written_);
    const std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(n, valid));
    if (keep > 0) {
      written_ += keep;
      if (!sink_.Write(bytes.first(keep))) return false;
    }
    return EmitZeros(n - keep);
  }

  bool EmitZeros(std::uint64_t count) {
    count = std::min(count, size_ - std::min(size_, written_));
    written_ += count;
    return sink_.WriteZeros(count);
  }

  // Bytes of the stream the runs can deliver: holes, and real clusters up to the first one
  // outside the volume.
  std::uint64_t Coverage(const RunList& runs) const {
    const std::uint64_t clusters = (volumeEnd_ - startSector_) / spc_;
    std::uint64_t covered = 0;
    for (const DataRun& run : runs) {
      std::uint64_t n = run.ClusterCount;
      const bool leaves = run.Lcn != 0 && (run.Lcn >= clusters || clusters - run.Lcn < n);
      if (leaves) n = run.Lcn >= clusters ? 0 : clusters - run.Lcn;
      covered += std::min(n, (~std::uint64_t{0} - covered) / clusterBytes_) * clusterBytes_;
      if (leaves) break;
    }
    return covered;
  }

  // Reads `buffer.size() / clusterBytes_` clusters from `lcn` into `buffer`, which will stand at
  // `offset` of the stream. Clusters past the volume are not read. False (with the buffer zero
  // where it failed, noted in `gaps`) when a cluster could not be read.
  bool ReadClusters(std::uint64_t lcn, std::span<std::uint8_t> buffer, ContentGaps* gaps,
                    std::uint64_t offset) {
    const std::uint64_t count = buffer.size() / clusterBytes_;
    std::uint64_t inside = 0;  // clusters that lie inside the volume
    if (lcn <= (volumeEnd_ - startSector_) / spc_) {
      inside = std::min(count, (volumeEnd_ - startSector_) / spc_ - lcn);
    }
    bool ok = inside == count;
    const std::size_t insideBytes = static_cast<std::size_t>(inside * clusterBytes_);
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(insideBytes), buffer.end(), 0);
    if (gaps) gaps->Add(offset + insideBytes, buffer.size() - insideBytes);
    if (inside == 0) return ok;
    return volume_.ReadContentSectors(buffer.first(insideBytes), lcn * spc_ + startSector_, spc_,
                                      gaps, offset) &&
           ok;
  }

  bool RunPlain(const RunList& runs) {
    const std::uint64_t perBlock = std::max<std::uint64_t>(1, kBlockBytes / clusterBytes_);
    std::vector<std::uint8_t> block;
    for (const DataRun& run : runs) {
      if (Full()) break;
      if (run.Lcn == 0) {
        if (!EmitZeros(std::uint64_t{run.ClusterCount} * clusterBytes_)) return false;
        continue;
      }
      std::uint64_t done = 0;
      while (done < run.ClusterCount && !Full()) {
        // Read no more clusters than the size still needs.
        const std::uint64_t needed = (size_ - written_ + clusterBytes_ - 1) / clusterBytes_;
        const std::uint64_t n = std::min({perBlock, run.ClusterCount - done, needed});
        block.resize(static_cast<std::size_t>(perBlock * clusterBytes_));
        const auto into = std::span(block).first(static_cast<std::size_t>(n * clusterBytes_));
        const bool read = ReadClusters(run.Lcn + done, into, gaps_, written_);
        if (!read && stopOnUnreadable_) return false;
        if (!Emit(into)) return false;
        done += n;
      }
    }
    return true;
  }

  // Compressed streams: one unit of 16 clusters at a time, aligned on the stream's VCNs.
  bool RunUnits(const RunList& runs) {
    const std::uint64_t unitBytes = kCompressionUnitClusters * clusterBytes_;
    std::vector<std::uint8_t> staging(static_cast<std::size_t>(unitBytes), 0);
    std::vector<std::uint8_t> decoded(static_cast<std::size_t>(unitBytes), 0);
    std::uint64_t staged = 0;   // real clusters staged for the current unit
    std::uint64_t covered = 0;  // clusters of the current unit the runs have reached, holes too
    bool holeFirst = false;     // a real cluster came after a hole: not a compressed layout
    bool unreadable = false;    // a cluster of the unit could not be read: the unit is lost
    // Staged clusters sit at their place in the unit, holes being zeros, so a unit that is not
    // decoded comes out as it lies in the stream.
    auto finishUnit = [&]() -> bool {
      bool ok = true;
      // Decoding starts over with every unit: one bad cluster spoils its own unit only.
      if (unreadable && gaps_) gaps_->Add(written_, unitBytes);
      unreadable = false;
      const auto real = std::span(staging).first(static_cast<std::size_t>(staged * clusterBytes_));
      if (staged > 0 && staged < kCompressionUnitClusters && !holeFirst && LooksLznt1(real)) {
        const Lznt1Result r = Lznt1Decode(real, decoded);
        std::fill(decoded.begin() + static_cast<std::ptrdiff_t>(r.Length), decoded.end(), 0);
        // The unit yields its whole span, the decoded bytes followed by zeros, so that what
        // follows stays at its place in the stream.
        ok = Emit(decoded);
      } else {
        ok = Emit(std::span(staging).first(static_cast<std::size_t>(covered * clusterBytes_)));
      }
      std::fill_n(staging.begin(), static_cast<std::ptrdiff_t>(covered * clusterBytes_), 0);
      staged = 0;
      covered = 0;
      holeFirst = false;
      return ok;
    };

    for (const DataRun& run : runs) {
      std::uint64_t left = run.ClusterCount;
      std::uint64_t lcn = run.Lcn;
      while (left > 0) {
        if (Full()) return true;
        const std::uint64_t take = std::min(left, kCompressionUnitClusters - covered);
        if (run.Lcn != 0) {
          const auto into =
              std::span(staging).subspan(static_cast<std::size_t>(covered * clusterBytes_),
                                         static_cast<std::size_t>(take * clusterBytes_));
          if (!ReadClusters(lcn, into, nullptr, 0)) {
            if (stopOnUnreadable_) return false;
            unreadable = true;
          }
          if (staged != covered) holeFirst = true;
          staged += take;
          lcn += take;
        }
        covered += take;
        left -= take;
        if (covered == kCompressionUnitClusters && !finishUnit()) return false;
      }
    }
    if (covered > 0 && !Full()) return finishUnit();
    return true;
  }

  const VolumeState& volume_;
  std::uint64_t size_;
  std::uint64_t initialized_;
  bool stopOnUnreadable_;
  OutputSink& sink_;
  ContentGaps* gaps_;
  std::uint64_t spc_ = 0;
  std::uint64_t clusterBytes_ = 0;
  std::uint64_t volumeEnd_ = 0;
  std::uint64_t startSector_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace

bool WriteDataRuns(const VolumeState& volume, const RunList& runs, std::uint64_t size,
                   OutputSink& file, StreamLayout layout, ContentGaps* gaps) {
  RunReader reader(volume, size, layout.InitializedSize, file, gaps);
  return reader.Run(runs, layout.Compressed);
}

}  // namespace velmora
