// Which sectors the lost-partition sweep reads in one cylinder, and what each may hold.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// What a probed sector is taken to be when a boot-sector test accepts it.
enum class ProbeRole : std::uint8_t {
  CylinderStart,        // probe 0: a volume beginning on the cylinder
  CylinderStartBackup,  // probe 1: its FAT32 backup, 6 sectors in
  TrackStart,           // probe 2: a volume beginning one track in
  TrackStartBackup,     // probe 3: its FAT32 backup
  CylinderEndSecond,    // probe 4: second-last sector, an NTFS backup
  CylinderEndLast,      // probe 5: last sector, an NTFS backup
  AlignedStart,         // a 1 MiB boundary: a main boot sector of any of the three
  AlignedFat32Backup,   // 6 sectors after a 1 MiB boundary
  AlignedNtfsBackup,    // right before a 1 MiB boundary: the end of a volume
  AlignedExfatBackup,   // 12 sectors after a 1 MiB boundary: an exFAT backup boot region
};

struct Probe {
  std::uint64_t Sector;
  ProbeRole Role;
};

// Partitioning tools since 2008 start volumes on 1 MiB boundaries, where the track and cylinder
// probes never look.
inline constexpr std::uint64_t kAlignmentSectors = 2048;

// The probes of the cylinder that starts at `start` and is `length` sectors long, in the order
// they are tried: the six track and cylinder probes in their own order (0, 6, 63, 69, then the
// cylinder's last two sectors), with the probes of every 1 MiB boundary inside the cylinder
// merged in by sector around them. Sectors at or past `diskSectors` are left out of the boundary
// probes only; a cylinder probe there reads nothing.
std::vector<Probe> CylinderProbes(std::uint64_t start, std::uint64_t length,
                                  std::uint64_t diskSectors);

// A stretch of sectors read with one request, and the probes it serves.
struct ProbeRead {
  std::uint64_t FirstSector;
  std::uint64_t SectorCount;
  std::vector<Probe> Probes;
};

// Groups probes, in their order, into reads: a probe joins the read before it when it lies at
// or after that read's start and at most `maxGap` unread sectors past its end.
std::vector<ProbeRead> GroupProbeReads(const std::vector<Probe>& probes, std::uint64_t maxGap);

}  // namespace velmora
