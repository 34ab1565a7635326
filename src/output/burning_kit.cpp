#include "output/burning_kit.h"

// clang-format off
// libburn's C++ view lives in namespace burn, while libisoburn's header names its types
// unqualified: the using-directive lets both headers mean the same structs.
#include <libisofs/libisofs.h>
#include <libburn/libburn.h>
using namespace burn;
#include <libisoburn/libisoburn.h>
// clang-format on

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>

namespace velmora {

namespace {

constexpr const char* kPseudoPrefix = "stdio:";
constexpr int kWriteThreadEnded = 0x00020178;  // libburn's "Write thread on drive ... ended"
constexpr int kIsoburnMessage = 0x00060000;    // libisoburn's own complaints

// What burn_disc_write says when it refuses a write before starting its thread: a drive
// operation still going on, no write type, a placeholder or read-only drive, capabilities not
// inquired, unsuitable parameters, an unformatted BD-RE.
bool IsWriteRefusal(int code) {
  static const std::set<int> kRefusals = {0x00020102, 0x0002017c, 0x00020146, 0x00020181,
                                          0x00020113, 0x00020139, 0x00020168};
  return kRefusals.count(code) > 0;
}

// Libraries take text as char* without writing it, and some keep the pointer: literals only,
// or strings that outlive the call.
char* Text(const char* text) { return const_cast<char*>(text); }
char* Text(const std::string& text) { return const_cast<char*>(text.c_str()); }

// Names of the cache count as Windows counted them, in UTF-16 units.
std::size_t Utf16Length(const char* name) {
  std::size_t units = 0;
  for (const unsigned char* at = reinterpret_cast<const unsigned char*>(name); *at; ++at) {
    if ((*at & 0xC0) == 0x80) continue;
    units += (*at >= 0xF0) ? 2 : 1;  // four-byte characters need a surrogate pair
  }
  return units;
}

bool MatchesMask(const std::string& mask, const char* name) {
  if (mask.empty() || mask == "*" || mask == "*.*") return true;
  return ::fnmatch(mask.c_str(), name, FNM_CASEFOLD) == 0;
}

// What the filter of a recursive addition applies; set only while AddFolder runs. libisofs's
// report callback takes no value of its own, and the image's attached-data slot is libisoburn's,
// so the filter is reached through the thread that runs AddFolder.
struct AddFilter {
  std::string Mask;
};
thread_local const AddFilter* currentFilter = nullptr;

int FilterSource(IsoImage*, IsoFileSource* source) {
  char* name = iso_file_source_get_name(source);
  if (!name) return 1;
  struct stat st {};
  const bool folder = iso_file_source_lstat(source, &st) == 1 && S_ISDIR(st.st_mode);
  int keep = Utf16Length(name) <= kDiscNameLimit ? 1 : 0;
  if (keep && !folder && currentFilter && !MatchesMask(currentFilter->Mask, name)) keep = 0;
  std::free(name);
  return keep;
}

// A name not yet taken in `folder`: the name itself, else "<stem>_<k><extension>".
std::string FreeName(IsoDir* folder, const std::string& name) {
  IsoNode* node = nullptr;
  if (iso_dir_get_node(folder, name.c_str(), &node) != 1) return name;
  const auto dot = name.rfind('.');
  const std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
  const std::string extension = stem.size() == name.size() ? std::string() : name.substr(dot);
  for (unsigned k = 1;; ++k) {
    std::string candidate = stem + "_" + std::to_string(k) + extension;
    if (iso_dir_get_node(folder, candidate.c_str(), &node) != 1) return candidate;
  }
}

struct ImageRef {
  IsoImage* Image = nullptr;
  ~ImageRef() {
    if (Image) iso_image_unref(Image);
  }
};

}  // namespace

std::string PseudoDriveAddress(const std::string& path) { return kPseudoPrefix + path; }

int ImageFileRefusal(const std::string& path, const struct stat* source) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return 0;  // a new file
  if (source) {
    const bool same = S_ISBLK(target.st_mode) && S_ISBLK(source->st_mode)
                          ? target.st_rdev == source->st_rdev
                          : target.st_dev == source->st_dev && target.st_ino == source->st_ino;
    if (same) return 1318;
  }
  if (!S_ISREG(target.st_mode) || target.st_size == 0) return 0;
  // An ISO 9660 volume descriptor at sector 16: type, then "CD001".
  char magic[6] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;  // the kit says why it cannot take it
  const bool read =
      ::pread(fd, magic, sizeof magic, 16 * 2048) == static_cast<ssize_t>(sizeof magic);
  ::close(fd);
  return read && std::memcmp(magic + 1, "CD001", 5) == 0 ? 0 : 1319;
}

std::string PseudoDrivePath(const std::string& address) {
  const std::size_t prefix = std::strlen(kPseudoPrefix);
  return address.compare(0, prefix, kPseudoPrefix) == 0 ? address.substr(prefix) : std::string();
}

std::vector<RecorderInfo> ListRecorders() {
  std::vector<RecorderInfo> recorders;
  if (!Burner().Ready()) return recorders;
  burn_drive_info* infos = nullptr;
  unsigned int count = 0;
  int scanned = 0;
  // The scan runs on a thread of libburn's; each call asks whether it is done.
  while ((scanned = burn_drive_scan(&infos, &count)) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (scanned < 0 || !infos) return recorders;
  for (unsigned int i = 0; i < count; ++i) {
    char address[BURN_DRIVE_ADR_LEN] = {};
    if (burn_drive_get_adr(&infos[i], address) <= 0) continue;
    std::string name = std::string(infos[i].vendor) + " " + infos[i].product;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    recorders.push_back({address, name});
  }
  burn_drive_info_free(infos);
  return recorders;
}

BurningKit::BurningKit() {
  char message[1024] = {};
  ready_ = isoburn_initialize(message, 0) > 0;
  if (!ready_) {
    lastError_ = message;
    return;
  }
  // Keep complaints for LastError instead of printing them over the page's output.
  // DEBUG too: libburn tells there when its write thread is gone.
  burn_msgs_set_severities(Text("DEBUG"), Text("NEVER"), Text("velmora-undelete : "));
  iso_set_msgs_severities(Text("SORRY"), Text("NEVER"), Text("velmora-undelete : "));
  // Every name the save engine writes is UTF-8, whatever the locale.
  iso_set_local_charset(Text("UTF-8"), 0);
}

BurningKit::~BurningKit() {
  if (!ready_) return;
  abortRequested_.store(true);
  JoinWriter();
  ReleaseDrive(false);
  isoburn_finish();
}

BurningKit& Burner() {
  static BurningKit kit;
  return kit;
}

void BurningKit::SetRecorder(const std::string& address) {
  if (drive_) return;
  address_ = address;
}

bool BurningKit::PseudoDrive() const { return !PseudoDrivePath(address_).empty(); }

void BurningKit::JoinWriter() {
  if (writer_.joinable()) writer_.join();
}

void BurningKit::DropPreparedImage() {
  if (!disc_) return;
  isoburn_cancel_prepared_write(drive_, nullptr, 0);
  burn_disc_free(disc_);
  disc_ = nullptr;
}

void BurningKit::ReleaseDrive(bool eject) {
  if (!drive_) return;
  DropPreparedImage();
  isoburn_drive_release(drive_, eject ? 1 : 0);
  burn_drive_info_free(infos_);
  infos_ = nullptr;
  drive_ = nullptr;
  imageStarted_ = false;
}

void BurningKit::TakeMessages() {
  std::lock_guard<std::mutex> lock(errorLock_);
  if (!ready_) return;
  int code = 0;
  int osErrno = 0;
  int imageId = 0;
  char text[BURN_MSGS_MESSAGE_LEN] = {};
  char severity[80] = {};
  static const std::set<std::string> kComplaints = {"SORRY", "FAILURE", "FATAL", "ABORT"};
  while (burn_msgs_obtain(Text("ALL"), &code, text, &osErrno, severity) > 0) {
    const bool complaint = kComplaints.count(severity) > 0;
    if (code == kWriteThreadEnded) writerEnded_ = true;
    if (IsWriteRefusal(code) || (code == kIsoburnMessage && complaint)) writeRefused_ = true;
    if (complaint) lastError_ = text;
  }
  while (iso_obtain_msgs(Text("SORRY"), &code, &imageId, text, severity) > 0) lastError_ = text;
}

bool BurningKit::WriterEnded() {
  TakeMessages();
  std::lock_guard<std::mutex> lock(errorLock_);
  return writerEnded_;
}

bool BurningKit::WriteRefused() {
  TakeMessages();
  std::lock_guard<std::mutex> lock(errorLock_);
  return writeRefused_ && !writerEnded_;
}

std::string BurningKit::LastError() {
  TakeMessages();
  std::lock_guard<std::mutex> lock(errorLock_);
  return lastError_;
}

bool BurningKit::LockTray() {
  if (!ready_ || address_.empty()) return false;
  if (drive_) return true;
  JoinWriter();
  TakeMessages();  // what earlier runs left behind is not this burn's complaint
  {
    std::lock_guard<std::mutex> lock(errorLock_);
    lastError_.clear();
  }
  // Load the tray; cut a regular image file to the new session's end when writing; take no
  // ACLs or extended attributes from the cache.
  const int flags = 1 | 4 | 32 | 64;
  burn_drive_info* infos = nullptr;
  if (isoburn_drive_aquire(&infos, Text(address_), flags) <= 0 || !infos) return false;
  infos_ = infos;
  drive_ = infos[0].drive;
  return true;
}

std::uint32_t BurningKit::GetMediaType() {
  if (!drive_) return 0;
  if (isoburn_disc_get_status(drive_) == BURN_DISC_EMPTY) return 0;
  int profile = 0;
  char name[80] = {};
  if (burn_disc_get_profile(drive_, &profile, name) <= 0) return 0;
  return static_cast<std::uint32_t>(profile);
}

std::uint32_t BurningKit::IsWritableMedia() {
  if (!drive_) return 0;
  const burn_disc_status status = isoburn_disc_get_status(drive_);
  if (status != BURN_DISC_BLANK && status != BURN_DISC_APPENDABLE) return 0;
  if (PseudoDrive() && status == BURN_DISC_BLANK) {
    // A "blank" regular file with content is some other file, not an empty image.
    struct stat st {};
    if (::stat(PseudoDrivePath(address_).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size > 0) {
      return 0;
    }
  }
  return 1;
}

std::uint32_t BurningKit::TestUnitReady() {
  if (!drive_) return 0;
  if (PseudoDrive()) {
    const std::string path = PseudoDrivePath(address_);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return 1;
    // An image file not made yet is ready as long as its folder is there.
    const auto slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
  }
  // Re-assessing the drive asks it for its state and its medium afresh.
  if (isoburn_drive_aquire(&infos_, Text(address_), 1 | 4 | 32 | 64 | 256) <= 0) return 0;
  drive_ = infos_[0].drive;
  const burn_disc_status status = isoburn_disc_get_status(drive_);
  return status != BURN_DISC_UNREADY && status != BURN_DISC_EMPTY ? 1 : 0;
}

bool BurningKit::NewImage() {
  if (!drive_) return false;
  JoinWriter();
  DropPreparedImage();
  IsoImage* image = nullptr;
  if (iso_image_new("Velmora", &image) < 0) return false;
  if (isoburn_attach_image(drive_, image) <= 0) {
    iso_image_unref(image);
    return false;
  }
  imageStarted_ = true;
  return true;
}

bool BurningKit::ImportLastSession(std::uint32_t session, const std::string& imageFolder) {
  if (!drive_ || session != 0 || (imageFolder != "/" && imageFolder != "\\")) return false;
  DropPreparedImage();
  isoburn_read_opts* options = nullptr;
  if (isoburn_ropt_new(&options, 0) <= 0) return false;
  isoburn_ropt_set_extensions(options, isoburn_ropt_noiso1999 | isoburn_ropt_noaaip |
                                           isoburn_ropt_noacl | isoburn_ropt_noea);
  isoburn_ropt_set_input_charset(options, Text("UTF-8"));
  // The read image replaces the one attached; a blank medium gives an empty one.
  const int read = isoburn_read_image(drive_, options, nullptr);
  isoburn_ropt_destroy(&options, 0);
  if (read <= 0) return false;
  imageStarted_ = true;
  return true;
}

bool BurningKit::SetVolumeLabel(const std::string& label) {
  if (!drive_ || !imageStarted_) return false;
  ImageRef image{isoburn_get_attached_image(drive_)};
  if (!image.Image) return false;
  iso_image_set_volume_id(image.Image, label.c_str());
  iso_image_set_volset_id(image.Image, label.c_str());
  return true;
}

bool BurningKit::AddFolder(const std::string& imageFolder, const std::string& sourceFolder,
                           const std::string& mask, bool subfolders, bool keepFolderName) {
  if (!drive_ || !imageStarted_ || (imageFolder != "/" && imageFolder != "\\")) return false;
  ImageRef image{isoburn_get_attached_image(drive_)};
  if (!image.Image) return false;
  std::string source = sourceFolder;
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  IsoDir* target = iso_image_get_root(image.Image);
  if (keepFolderName) {
    const auto slash = source.rfind('/');
    const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    if (name.empty() || Utf16Length(name.c_str()) > kDiscNameLimit) return false;
    IsoDir* made = nullptr;
    if (iso_tree_add_new_dir(target, FreeName(target, name).c_str(), &made) < 0) return false;
    target = made;
  }

  DIR* listing = ::opendir(source.c_str());
  if (!listing) {
    lastError_ = source + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  std::sort(names.begin(), names.end());

  const AddFilter filter{mask};
  currentFilter = &filter;
  iso_tree_set_report_callback(image.Image, FilterSource);
  bool added = true;
  for (const std::string& name : names) {
    if (Utf16Length(name.c_str()) > kDiscNameLimit) continue;
    const std::string path = source + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      lastError_ = path + ": " + std::strerror(errno);
      added = false;
      continue;
    }
    const std::string free = FreeName(target, name);
    if (S_ISDIR(st.st_mode)) {
      if (!subfolders) continue;
      IsoDir* folder = nullptr;
      if (iso_tree_add_new_dir(target, free.c_str(), &folder) < 0 ||
          iso_tree_add_dir_rec(image.Image, folder, path.c_str()) < 0) {
        added = false;
      }
    } else {
      if (!MatchesMask(mask, name.c_str())) continue;
      if (iso_tree_add_new_node(image.Image, target, free.c_str(), path.c_str(), nullptr) < 0)
        added = false;
    }
  }
  iso_tree_set_report_callback(image.Image, nullptr);
  currentFilter = nullptr;
  return added;
}

bool BurningKit::BuildImage() {
  if (!drive_ || !imageStarted_) return false;
  DropPreparedImage();
  isoburn_imgen_opts* options = nullptr;
  if (isoburn_igopt_new(&options, 0) <= 0) return false;
  // Level 3 lets files of 4 GiB and more span several extents.
  isoburn_igopt_set_level(options, 3);
  isoburn_igopt_set_extensions(options, isoburn_igopt_rockridge | isoburn_igopt_joliet);
  isoburn_igopt_set_relaxed(options, isoburn_igopt_joliet_longer_paths |
                                         isoburn_igopt_joliet_long_names |
                                         isoburn_igopt_joliet_utf16 | isoburn_igopt_always_gmt);
  isoburn_igopt_set_sort_files(options, 1);
  burn_disc* disc = nullptr;
  const int prepared = isoburn_prepare_disc(drive_, &disc, options);
  isoburn_igopt_destroy(&options, 0);
  if (prepared <= 0 || !disc) return false;
  disc_ = disc;
  return true;
}

std::uint32_t BurningKit::GetImageSectors() {
  if (!disc_) return 0;
  const int sectors = burn_disc_get_sectors(disc_);
  return sectors > 0 ? static_cast<std::uint32_t>(sectors) : 0;
}

std::uint32_t BurningKit::GetFreeSectors() {
  if (!drive_) return 0;
  const off_t bytes = isoburn_disc_available_space(drive_, nullptr);
  if (bytes <= 0) return 0;
  const std::uint64_t sectors = static_cast<std::uint64_t>(bytes) / 2048;
  return sectors > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<std::uint32_t>(sectors);
}

bool BurningKit::StartWrite(CompletionCallback done, std::uintptr_t userValue) {
  if (!drive_ || !disc_ || !done) return false;
  JoinWriter();
  abortRequested_.store(false);
  written_.store(0);
  writer_ = std::thread(&BurningKit::WriteThread, this, done, userValue);
  return true;
}

void BurningKit::WriteThread(CompletionCallback done, std::uintptr_t userValue) {
  burn_write_opts* options = burn_write_opts_new(drive_);
  bool failed = options == nullptr;
  if (options) {
    burn_write_opts_set_perform_opc(options, 0);
    // Leave a CD or DVD-R open, so that a later burn can add a session; overwritable media and
    // pseudo drives grow by libisoburn's own means and take no open session.
    const bool openSession =
        burn_drive_get_drive_role(drive_) == 1 && isoburn_needs_emulation(drive_) == 0;
    burn_write_opts_set_multi(options, openSession ? 1 : 0);
    burn_write_opts_set_underrun_proof(options, 1);
    char reasons[BURN_REASONS_LEN] = {};
    if (burn_write_opts_auto_write_type(options, disc_, reasons, 0) == BURN_WRITE_NONE) {
      std::lock_guard<std::mutex> lock(errorLock_);
      lastError_ = reasons;
      failed = true;
    }
  }
  if (!failed) {
    TakeMessages();
    {
      std::lock_guard<std::mutex> lock(errorLock_);
      writerEnded_ = false;
      writeRefused_ = false;
    }
    isoburn_disc_write(options, disc_);
    const bool cancelled = WaitForWriter();
    // A refused write leaves libburn's cancel mark, so it does not count as written well. A
    // write stopped at the last moment may still look good: it was asked to stop.
    failed = cancelled || isoburn_drive_wrote_well(drive_) != 1;
    // Growing onto an overwritable medium is completed by writing the new superblock.
    if (!failed && isoburn_activate_session(drive_) <= 0) failed = true;
  }
  if (failed) {
    isoburn_cancel_prepared_write(drive_, nullptr, 0);
  } else {
    isoburn_sync_after_write(drive_, nullptr, 0);
  }
  burn_disc_free(disc_);
  disc_ = nullptr;
  if (options) burn_write_opts_free(options);
  done(0, failed ? 1 : 0, userValue);
}

bool BurningKit::WaitForWriter() {
  using namespace std::chrono_literals;
  // The drive's state alone cannot tell when libburn's write thread is gone: a pseudo drive
  // reads idle already while the thread still finishes (for a failed write, half a second
  // later), and a short write may be over before its state is first asked. The thread's own
  // last message is the sign; a refused write starts no thread and says why at once.
  bool cancelled = false;
  auto idleSince = std::chrono::steady_clock::time_point::max();
  for (;;) {
    burn_progress progress{};
    const bool idle = burn_drive_get_status(drive_, &progress) == BURN_DRIVE_IDLE;
    if (!idle && progress.sector > 0) written_.store(static_cast<std::uint32_t>(progress.sector));
    if (abortRequested_.load() && !cancelled && !idle) {
      burn_drive_cancel(drive_);
      cancelled = true;
    }
    if (idle && (WriterEnded() || WriteRefused())) break;
    const auto now = std::chrono::steady_clock::now();
    if (!idle) {
      idleSince = std::chrono::steady_clock::time_point::max();
    } else if (idleSince == std::chrono::steady_clock::time_point::max()) {
      idleSince = now;
    } else if (burn_drive_wrote_well(drive_) != 1 && now - idleSince > 30s) {
      break;  // refused without a word (libisoburn out of memory): no thread to wait for
    }
    std::this_thread::sleep_for(idle ? 10ms : 50ms);
  }
  // After its message the thread only takes itself off libburn's worker list and returns; the
  // next write on the drive would be refused while it is still listed.
  if (WriterEnded()) std::this_thread::sleep_for(20ms);
  return cancelled;
}

void BurningKit::EjectDisc() {
  JoinWriter();
  ReleaseDrive(true);
}

void BurningKit::UnlockTray() {
  JoinWriter();
  ReleaseDrive(false);
}

}  // namespace velmora
