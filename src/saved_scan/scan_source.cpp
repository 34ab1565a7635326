/*
 * Carries a scan's identity both ways: DescribeScan records the open source before saving, and
 * ReopenSavedSource takes the same measurements again later to decide whether a found source may
 * be used. OpenSavedScan closes the volume, reads the tree, then tries the source; a source that
 * fails leaves the tree usable and only sets ContentUnavailable. The device is opened, optionally
 * wrapped by the rescue map, identified and only then handed to the volume, so each refusal
 * happens while the volume is still closed.
 */
#include "saved_scan/scan_source.h"

#include <sys/stat.h>

#include <filesystem>

#include "images/image_source.h"
#include "images/rescue_map.h"
#include "scan/source_session.h"

namespace velmora {

namespace {

constexpr int kSourceMissing = 1579;
constexpr int kSourceDifferent = 1580;

// An empty path is refused before stat. Whatever stat finds passes, folder or device alike;
// whether it opens is settled later.
bool Exists(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

// Where to look for the source: the path the user gave, else where it was scanned, else the
// same name beside the saved scan (a source and its scan moved together).
std::string SourceCandidate(const SavedScanInfo& info, const std::string& scanPath,
                            const std::string& located) {
  // Taken without an existence check, so a wrong choice is reported under the path the user gave
  // instead of silently falling back to another.
  if (!located.empty()) return located;
  if (Exists(info.Source.Path)) return info.Source.Path;
  const std::filesystem::path beside = std::filesystem::path(scanPath).parent_path() /
                                       std::filesystem::path(info.Source.Path).filename();
  // A path ending in a slash has no file name, and `beside` would then be the scan's own folder,
  // which exists. Otherwise /old/disk.img with a scan in /new gives /new/disk.img.
  if (!std::filesystem::path(info.Source.Path).filename().empty() && Exists(beside.string())) {
    return beside.string();
  }
  // Nothing was found, but the original path is still returned so that the opener can try it and
  // the message can name it.
  return info.Source.Path;
}

}  // namespace

TableText OpenSavedScan(Recovery& recovery, const std::string& scanPath, SavedScanInfo& info,
                        ReopenedSource& source, const std::string& located, const std::string& map,
                        const SourceOpener& open) {
  CloseVolume(recovery);
  if (TableText why = ReadSavedScan(scanPath, recovery.Tree, info); !why.empty()) return why;
  // The result is not turned into an error: the tree has been read, and the caller learns about
  // the source from `source` and ContentUnavailable.
  source = ReopenSavedSource(recovery, info, scanPath, located, map, open);
  recovery.KeepTicks = true;
  return {};
}

ReopenedSource ReopenSavedSource(Recovery& recovery, const SavedScanInfo& info,
                                 const std::string& scanPath, const std::string& located,
                                 const std::string& map, const SourceOpener& open) {
  VolumeState& volume = recovery.VolumeContext;
  volume.CloseDevice();
  volume.DevicePath = info.DisplayPath;
  ReopenedSource result;
  result.Path = SourceCandidate(info, scanPath, located);
  // Shared exit for refusals. It reads result.Path when called, so that must be set first.
  const auto refuse = [&](SourceMatch match, int message) {
    result.Match = match;
    recovery.ContentUnavailable = TableText(message, {result.Path});
    return result;
  };
  std::unique_ptr<Device> device = open ? open(result.Path) : OpenImage(result.Path).Source;
  if (!device) return refuse(SourceMatch::Missing, kSourceMissing);
  const std::string& mapPath = map.empty() ? info.MapPath : map;
  if (!mapPath.empty()) {
    TableText why;
    // The map goes on before identification because DescribeScan digested the device as the volume
    // had it open, map included.
    device = ApplyRescueMap(std::move(device), result.Path, mapPath, why);
    if (!device) return refuse(SourceMatch::Different, kSourceDifferent);
  }
  SourceIdentity found;
  // The saved geometry tells IdentifySource where to read the boot sector, so the digest covers
  // the same place as when the scan was saved.
  if (!IdentifySource(*device, info.Partition, result.Path, found) ||
      !found.SameSource(info.Source)) {
    return refuse(SourceMatch::Different, kSourceDifferent);
  }
  // The geometry the scan read, not a new recognition: a lost partition's comes from a sweep.
  volume.OpenVolumeOn(std::move(device), info.DisplayPath);
  volume.SourcePath = result.Path;
  volume.MapPath = mapPath;
  volume.Partition = info.Partition;
  // Clears a reason left by an earlier failed attempt, since this can be called again with another
  // path for the same tree.
  recovery.ContentUnavailable = {};
  result.Match = SourceMatch::Same;
  return result;
}

// Fills in only the partition, paths and source identity; the scan's options, such as DeletedOnly
// and Carved, are left to the caller.
bool DescribeScan(const Recovery& recovery, SavedScanInfo& info) {
  const VolumeState& volume = recovery.VolumeContext;
  if (!volume.DeviceHandle) return false;
  info.Partition = volume.Partition;
  info.DisplayPath = volume.DevicePath;
  if (!volume.MapPath.empty()) {
    std::error_code mapError;
    const std::filesystem::path map = std::filesystem::absolute(volume.MapPath, mapError);
    info.MapPath = mapError ? volume.MapPath : map.lexically_normal().string();
  }
  const std::string path = volume.SourcePath.empty() ? volume.DevicePath : volume.SourcePath;
  // An absolute path finds the source again from wherever the scan is opened.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return IdentifySource(*volume.DeviceHandle, volume.Partition,
                        error ? path : absolute.lexically_normal().string(), info.Source);
}

}  // namespace velmora
