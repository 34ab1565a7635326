/*
 * Turns a disk's partition table into a list of named volumes. ExpandWholeDisk opens the source,
 * through its rescue map if it has one, and ListDiskVolumes reads each entry's first sector for
 * DescribeDiskVolume to name; the results become drive entries based on the whole disk's own.
 * PrimeDiskVolume carries one such volume on into a partition record. A volume that is not
 * recognised stays in the list with FS_NONE.
 */
#include "images/disk_volumes.h"

#include <array>
#include <cstring>

#include "images/image_source.h"
#include "images/rescue_map.h"
#include "presentation/size_text.h"
#include "presentation/string_table.h"
#include "volume/boot_sector.h"
#include "volume/exfat_boot.h"
#include "volume/little_endian.h"

namespace velmora {

namespace {

// Fills from the right, four bits a step, so leading zeros stay: 0x1A2B gives 00001A2B.
std::string Hex8(std::uint32_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kHex[value & 0xF];
  return text;
}

bool Tagged(std::span<const std::uint8_t> s, std::size_t at, const char* tag) {
  const std::size_t n = std::strlen(tag);
  return s.size() >= at + n && std::memcmp(s.data() + at, tag, n) == 0;
}

}  // namespace

DiskVolume DescribeDiskVolume(const TableEntry& entry, std::span<const std::uint8_t> bootSector) {
  DiskVolume volume;
  volume.Entry = entry;
  volume.SerialText = " N\\A";
  if (bootSector.size() < 512) {
    volume.FileSystemText = PartitionTypeName(entry);
    return volume;
  }
  const BootSector view(bootSector.first<512>());
  if (IsNtfsBootSector(view)) {
    volume.FileSystem = FS_NTFS;
    volume.FileSystemText = "NTFS";
    volume.SerialText = Hex8(le32(bootSector, kNtfsSerial));
  } else if (IsFat32BootSector(view)) {
    volume.FileSystem = FS_FAT32;
    volume.FileSystemText = "FAT32";
    volume.SerialText = Hex8(le32(bootSector, kFat32Serial));
  } else if (IsFat16BootSector(view) || IsFat12BootSector(view)) {
    volume.FileSystem = IsFat16BootSector(view) ? FS_FAT16 : FS_FAT12;
    // FAT12 as the drive list names it, from the system's probe.
    volume.FileSystemText = volume.FileSystem == FS_FAT16 ? "FAT16" : "FAT";
    volume.SerialText = Hex8(le32(bootSector, kFat16Serial));
  } else if (IsExfatBootSector(bootSector)) {
    volume.FileSystem = FS_EXFAT;
    volume.FileSystemText = "exFAT";
    volume.SerialText = Hex8(le32(bootSector, kExfatSerial));
  } else if (Tagged(bootSector, kOemId, "EXFAT   ")) {
    // Only the name is known: FileSystem stays FS_NONE and no serial is taken from a sector that
    // failed the full test.
    volume.FileSystemText = "exFAT";
  } else if (!UnsupportedVolumeReason(view).empty()) {
    // A FAT volume whose geometry the engine refuses; shown as the drive list shows it.
    const bool fat32 = Tagged(bootSector, 0x52, "FAT32");
    // The type labels lie at 0x52 in a FAT32 boot sector and at 0x36 in a FAT12 or FAT16 one; with
    // neither found, plain FAT is shown.
    volume.FileSystemText = fat32 ? "FAT32" : Tagged(bootSector, 0x36, "FAT16") ? "FAT16" : "FAT";
    volume.SerialText = Hex8(le32(bootSector, fat32 ? kFat32Serial : kFat16Serial));
  } else {
    volume.FileSystemText = PartitionTypeName(entry);
  }
  return volume;
}

std::vector<DiskVolume> ListDiskVolumes(Device& device, PartitionTable* table) {
  PartitionTable read = ReadPartitionTable(device);
  std::vector<DiskVolume> volumes;
  for (const TableEntry& entry : read.Entries) {
    std::array<std::uint8_t, 512> sector{};
    // A sector that cannot be read is described as all zeros, so the entry still appears in the
    // list.
    if (!device.ReadAt(entry.StartSector * 512, sector)) sector.fill(0);
    volumes.push_back(DescribeDiskVolume(entry, sector));
  }
  // Moved out only now, since the loop above reads the entries from it.
  if (table != nullptr) *table = std::move(read);
  return volumes;
}

void PrimeDiskVolume(PartitionRecord& partition, const DiskVolume& volume) {
  partition = {};
  partition.StartSector = volume.Entry.StartSector;
  partition.TotalSectors = volume.Entry.TotalSectors;
  // FS_NONE is passed on as FS_FAT16. The tests below look at volume.FileSystem instead, so such a
  // volume gets no backup sector.
  partition.FileSystem = volume.FileSystem == FS_NONE ? FS_FAT16 : volume.FileSystem;
  // The backup boot sectors, as for a logical drive: NTFS in the last sector, FAT32 at 6 (or
  // wherever else its copy names itself, which recognition looks for).
  if (volume.FileSystem == FS_NTFS) {
    // A start of 2048 with 1000 sectors gives 3047, the last sector inside the partition.
    partition.BackupBootSector = volume.Entry.StartSector + volume.Entry.TotalSectors - 1;
  } else if (volume.FileSystem == FS_FAT32) {
    partition.BackupBootSector = volume.Entry.StartSector + 6;
  }
}

std::vector<DriveInfo> ExpandWholeDisk(const DriveInfo& whole) {
  OpenedImage image = OpenImage(whole.DevicePath);
  if (!image.Ok()) return {whole};
  std::unique_ptr<Device> source = std::move(image.Source);
  if (!whole.RescueMap.empty()) {
    // The table is read as the scan will read the disk: an unrescued table is no table.
    TableText why;
    source = ApplyRescueMap(std::move(source), whole.DevicePath, whole.RescueMap, why);
    if (!source) return {whole};
  }
  const std::vector<DiskVolume> volumes = ListDiskVolumes(*source);
  if (volumes.empty()) return {whole};
  std::vector<DriveInfo> drives;
  for (const DiskVolume& volume : volumes) {
    // The copy keeps the device path and rescue map, so each volume still refers to the whole disk
    // and VolumeNumber tells them apart.
    DriveInfo drive = whole;
    drive.Letter = whole.Letter + " " + std::to_string(volume.Entry.Number);
    drive.FileSystemText = volume.FileSystemText;
    drive.SerialText = volume.SerialText;
    drive.SizeBytes = volume.Entry.TotalSectors * 512;
    drive.SizeText = FormatSize(drive.SizeBytes);
    drive.FreeSpaceText = LoadString(1463);
    drive.MountPoint.clear();
    drive.VolumeNumber = volume.Entry.Number;
    drives.push_back(std::move(drive));
  }
  return drives;
}

}  // namespace velmora
