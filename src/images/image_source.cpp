/*
 * Opens disk images of several container formats and gives each one as a Device that reads plain
 * disk bytes. OpenImage looks at the file's content, picks a format, and uses FileDevice,
 * SplitRaw, EwfImage or VirtualDisk, the last being one template over three library wrappers. The
 * library-backed images share LockedImage, which clips reads to the image size and lets them take
 * turns, so that a subclass supplies just the read itself. VerifyEwf, ProbeOpenedSource and
 * DescribeImage work on an opened source and find out by dynamic_cast which kind they hold.
 */
#include "images/image_source.h"

#include <libewf.h>
#include <libqcow.h>
#include <libvhdi.h>
#include <libvmdk.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "images/disk_volumes.h"
#include "images/ewf_checksum.h"
#include "presentation/size_text.h"
#include "presentation/string_table.h"
#include "volume/boot_sector.h"
#include "volume/exfat_boot.h"
#include "volume/volume_context.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// A differencing disk whose parents are differencing disks too: a chain longer than this is
// taken for a loop.
constexpr int kMaxParents = 16;

// The first line of a library's error report (the rest is its call trace).
template <typename Error, typename Sprint, typename Free>
std::string TakeError(Error*& error, Sprint sprint, Free release) {
  // Takes the error over: it is freed here and, being passed by address, the caller's pointer is
  // reset, ready for the next library call. With no error the text is empty.
  std::string text;
  if (error != nullptr) {
    std::array<char, 1024> buffer{};
    if (sprint(error, buffer.data(), buffer.size()) > 0) text = buffer.data();
    release(&error);
  }
  if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
  return text;
}

// Two lower-case digits a byte: 0x0A 0xFF gives 0aff.
std::string Hex(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0xF];
  }
  return text;
}

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// A parent named inside a differencing disk, looked for beside the child: under the name as
// stored when it is relative, then under its last component (Windows or Unix separators).
std::string FindBeside(const std::string& child, const std::string& stored) {
  // For the child /d/a.vhd and the stored name C:\vm\base.vhd the backslashes rule out the first
  // form, and the last component gives /d/base.vhd. The order matters: a file beside the child
  // wins over a stored absolute path, which is tried last. The result is empty when no candidate
  // can be read.
  const fs::path folder = fs::path(child).parent_path();
  std::vector<fs::path> candidates;
  if (!stored.empty() && stored[0] != '/' && stored.find('\\') == std::string::npos) {
    candidates.push_back(folder / stored);
  }
  const auto slash = stored.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? stored : stored.substr(slash + 1);
  if (!base.empty()) candidates.push_back(folder / base);
  if (!stored.empty() && stored[0] == '/') candidates.emplace_back(stored);
  for (const fs::path& candidate : candidates) {
    if (Readable(candidate.string())) return candidate.string();
  }
  return {};
}

// A device over a library handle. The libraries keep a current offset and caches inside the
// handle, so reads from two threads take turns.
class LockedImage : public Device {
 public:
  // A read that runs past the end succeeds with zeros in the missing part: in an image of 1000
  // bytes, 512 at offset 900 give 100 from the image and 412 zeros. One that starts at or past the
  // end fails. A failed read leaves the whole buffer zero, so no half-filled data reaches the
  // caller.
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) final {
    if (buffer.empty()) return true;
    if (offset >= size_) {
      std::fill(buffer.begin(), buffer.end(), 0);
      return false;
    }
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - offset));
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), 0);
    std::lock_guard lock(mutex_);
    if (!ReadLocked(offset, buffer.first(n))) {
      std::fill(buffer.begin(), buffer.end(), 0);
      return false;
    }
    return true;
  }
  std::uint64_t Size() const final { return size_; }

 protected:
  // Reads all of `buffer` at `offset` (within the image) with the lock held.
  virtual bool ReadLocked(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
  // Set by the subclass's Open before the image is handed out, and not changed after that, so it
  // is read without the lock.
  std::uint64_t size_ = 0;
  std::mutex mutex_;
};

// ---- E01 ----------------------------------------------------------------------------------------

struct EwfHandleDeleter {
  void operator()(libewf_handle_t* handle) const {
    libewf_handle_close(handle, nullptr);
    libewf_handle_free(&handle, nullptr);
  }
};

std::string EwfError(libewf_error_t*& error) {
  return TakeError(error, libewf_error_sprint, libewf_error_free);
}

// An E01 image that fails any read touching a sector known to be bad. Two lists say which:
// acquiryErrors_, filled once on opening, and checksumErrors_, refreshed as reads make libewf
// check more chunks.
class EwfImage final : public LockedImage {
 public:
  static std::unique_ptr<EwfImage> Open(const std::string& path, std::vector<std::string>& files,
                                        std::string& reason);

  std::string StoredHash(const char* name) const;
  // Areas of failed chunk checksums met so far, as (first sector, count), in bytes per sector.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ChecksumErrors();
  std::uint64_t SectorBytes() const { return sectorBytes_; }
  // Reads the media data at `offset` without judging it, zeros where a chunk failed.
  bool ReadRaw(std::uint64_t offset, std::span<std::uint8_t> buffer);

 private:
  bool ReadLocked(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  bool Touches(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& areas,
               std::uint64_t offset, std::size_t size) const;
  // Call with mutex_ held; it does not lock by itself.
  void RefreshChecksumErrors();

  std::unique_ptr<libewf_handle_t, EwfHandleDeleter> handle_;
  // The unit of both lists below; 512 stands when libewf reports no sector size.
  std::uint64_t sectorBytes_ = 512;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> acquiryErrors_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> checksumErrors_;
};

// Finds the segment files, opens them as one handle, then takes the media size, sector size and
// acquisition errors from it. On failure it returns null with libewf's message in reason; files is
// written only on success.
std::unique_ptr<EwfImage> EwfImage::Open(const std::string& path, std::vector<std::string>& files,
                                         std::string& reason) {
  libewf_error_t* error = nullptr;
  // The segment files (.E01, .E02...) as libewf's naming scheme finds them from the first; a
  // first segment under another name is read alone.
  char** globbed = nullptr;
  int count = 0;
  std::vector<std::string> names;
  if (libewf_glob(path.c_str(), path.size(), LIBEWF_FORMAT_UNKNOWN, &globbed, &count, &error) ==
      1) {
    for (int i = 0; i < count; ++i) names.emplace_back(globbed[i]);
    libewf_glob_free(globbed, count, nullptr);
  } else {
    // Called to free the error: a failed glob is not fatal, and the pointer must be null again
    // before the next library call.
    EwfError(error);
  }
  if (names.empty() || std::find(names.begin(), names.end(), path) == names.end()) {
    names = {path};
  }
  // libewf wants an array of char pointers. They point into names, so names must not change until
  // the open call is done.
  std::vector<char*> pointers;
  for (std::string& name : names) pointers.push_back(name.data());

  KeepEwfChecksum();
  auto image = std::unique_ptr<EwfImage>(new EwfImage);
  libewf_handle_t* raw = nullptr;
  if (libewf_handle_initialize(&raw, &error) != 1) {
    reason = EwfError(error);
    return nullptr;
  }
  if (libewf_handle_open(raw, pointers.data(), static_cast<int>(pointers.size()), LIBEWF_OPEN_READ,
                         &error) != 1) {
    reason = EwfError(error);
    // The handle has no owner yet, so it is freed by hand. Once image->handle_ has taken it, each
    // early return frees it through the deleter.
    libewf_handle_free(&raw, nullptr);
    return nullptr;
  }
  image->handle_.reset(raw);
  libewf_handle_t* handle = image->handle_.get();
  // A chunk that fails its checksum reads as zeros, and the read is reported failed.
  libewf_handle_set_read_zero_chunk_on_error(handle, 1, nullptr);
  size64_t size = 0;
  std::uint32_t sectorBytes = 0;
  if (libewf_handle_get_media_size(handle, &size, &error) != 1) {
    reason = EwfError(error);
    return nullptr;
  }
  // A zero would later be a divisor in Touches, so the default is kept instead.
  if (libewf_handle_get_bytes_per_sector(handle, &sectorBytes, nullptr) == 1 && sectorBytes != 0) {
    image->sectorBytes_ = sectorBytes;
  }
  image->size_ = size;
  std::uint32_t acquiry = 0;
  // The list is optional: if libewf cannot give it, the image opens with no areas marked.
  if (libewf_handle_get_number_of_acquiry_errors(handle, &acquiry, nullptr) == 1) {
    for (std::uint32_t i = 0; i < acquiry; ++i) {
      std::uint64_t first = 0, sectors = 0;
      if (libewf_handle_get_acquiry_error(handle, i, &first, &sectors, nullptr) == 1) {
        image->acquiryErrors_.emplace_back(first, sectors);
      }
    }
  }
  files = names;
  return image;
}

// The binary hash is tried first, then the value kept as text. Any name but MD5 takes the SHA1
// branch. The result is empty when neither form is found.
std::string EwfImage::StoredHash(const char* name) const {
  libewf_handle_t* handle = handle_.get();
  if (std::strcmp(name, "MD5") == 0) {
    std::array<std::uint8_t, 16> md5{};
    if (libewf_handle_get_md5_hash(handle, md5.data(), md5.size(), nullptr) == 1) {
      return Hex(md5.data(), md5.size());
    }
  } else {
    std::array<std::uint8_t, 20> sha1{};
    if (libewf_handle_get_sha1_hash(handle, sha1.data(), sha1.size(), nullptr) == 1) {
      return Hex(sha1.data(), sha1.size());
    }
  }
  // Older writers keep them only as hash values in text.
  std::array<std::uint8_t, 128> text{};
  const auto* id = reinterpret_cast<const std::uint8_t*>(name);
  if (libewf_handle_get_utf8_hash_value(handle, id, std::strlen(name), text.data(), text.size(),
                                        nullptr) == 1) {
    std::string value(reinterpret_cast<const char*>(text.data()));
    // Lower case, like the output of Hex, so that stored and computed hashes can be compared as
    // text.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
  }
  return {};
}

void EwfImage::RefreshChecksumErrors() {
  std::uint32_t count = 0;
  if (libewf_handle_get_number_of_checksum_errors(handle_.get(), &count, nullptr) != 1) return;
  // An unchanged count is taken to mean an unchanged list, which saves copying it after each read.
  if (count == checksumErrors_.size()) return;
  checksumErrors_.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t first = 0, sectors = 0;
    if (libewf_handle_get_checksum_error(handle_.get(), i, &first, &sectors, nullptr) == 1) {
      checksumErrors_.emplace_back(first, sectors);
    }
  }
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> EwfImage::ChecksumErrors() {
  // The lock is taken here and not in RefreshChecksumErrors, because ReadLocked calls that with
  // the lock already held and one thread cannot take a std::mutex twice.
  std::lock_guard lock(mutex_);
  RefreshChecksumErrors();
  return checksumErrors_;
}

bool EwfImage::Touches(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& areas,
                       std::uint64_t offset, std::size_t size) const {
  // Works in whole sectors: with 512-byte sectors, 100 bytes at offset 1000 cover sectors 1 to 2,
  // so the area (2, 3), which is sectors 2 to 4, is touched, while (3, 1) is not. size must be at
  // least 1 for last to be right; ReadAt returns early on an empty buffer.
  const std::uint64_t first = offset / sectorBytes_;
  const std::uint64_t last = (offset + size - 1) / sectorBytes_;
  return std::any_of(areas.begin(), areas.end(), [&](const auto& area) {
    return first < area.first + area.second && last >= area.first;
  });
}

// Unlike ReadLocked it consults neither error list, so VerifyEwf can hash the sectors the
// acquisition marked as errors too. It takes the lock itself, as it does not come through ReadAt,
// and it does not clip to the size: the caller keeps offset and length inside the image.
bool EwfImage::ReadRaw(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  std::lock_guard lock(mutex_);
  std::size_t done = 0;
  while (done < buffer.size()) {
    // The library may return fewer bytes than asked for, so the loop goes on from where it
    // stopped. Zero counts as failure too, or the loop would never end.
    const ssize_t n =
        libewf_handle_read_random(handle_.get(), buffer.data() + done, buffer.size() - done,
                                  static_cast<off64_t>(offset + done), nullptr);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool EwfImage::ReadLocked(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  // Sectors the acquisition could not read hold whatever the imager put there: not data.
  if (Touches(acquiryErrors_, offset, buffer.size())) return false;
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n =
        libewf_handle_read_random(handle_.get(), buffer.data() + done, buffer.size() - done,
                                  static_cast<off64_t>(offset + done), nullptr);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  // libewf checks a chunk when it is read, so the list is brought up to date before it is tested.
  // A read that got all its bytes still fails if one of its sectors lies in a bad chunk.
  RefreshChecksumErrors();
  return !Touches(checksumErrors_, offset, buffer.size());
}

// ---- VMDK, VHD/VHDX, QCOW2 ---------------------------------------------------------------------

// What differs between libvmdk, libvhdi and libqcow, which are otherwise alike: a handle type,
// its open, size, read and parent calls.
// What a handle reads through and must outlive it.
using Kept = std::vector<std::shared_ptr<void>>;

// A pool holding `path` alone, opened read-only, for a monolithic VMDK whose descriptor names
// its own file under a name it no longer has (the file was renamed).
std::shared_ptr<void> PoolOfItself(const std::string& path) {
  libbfio_pool_t* pool = nullptr;
  libbfio_handle_t* file = nullptr;
  if (libbfio_pool_initialize(&pool, 0, LIBBFIO_POOL_UNLIMITED_NUMBER_OF_OPEN_HANDLES, nullptr) !=
      1) {
    return nullptr;
  }
  // Wrapped at once with its own deleter, so that each later return frees the pool. The caller
  // gets null if any step fails and then reports the error it already has.
  std::shared_ptr<void> kept(pool, [](void* p) {
    auto* owned = static_cast<libbfio_pool_t*>(p);
    libbfio_pool_free(&owned, nullptr);
  });
  if (libbfio_file_initialize(&file, nullptr) != 1) return nullptr;
  int entry = 0;
  // The pool owns the file handle only after a successful append. Until then it must be freed
  // here.
  if (libbfio_file_set_name(file, path.c_str(), path.size(), nullptr) != 1 ||
      libbfio_pool_append_handle(pool, &entry, file, LIBBFIO_OPEN_READ, nullptr) != 1) {
    libbfio_handle_free(&file, nullptr);
    return nullptr;
  }
  return kept;  // the pool owns the file handle now
}

// The set of static calls that VirtualDisk expects from a wrapper. A result of 1 means success,
// and Open may leave in kept whatever the handle goes on reading through.
struct VmdkApi {
  using Handle = libvmdk_handle_t;
  using Error = libvmdk_error_t;
  static int Initialize(Handle** h, Error** e) { return libvmdk_handle_initialize(h, e); }
  static void Release(Handle* h) {
    libvmdk_handle_close(h, nullptr);
    libvmdk_handle_free(&h, nullptr);
  }
  static std::string Text(Error*& e) {
    return TakeError(e, libvmdk_error_sprint, libvmdk_error_free);
  }
  // A VMDK opens in two steps, the descriptor and then the extents that hold the data. If the
  // extents cannot be opened by name and the disk is a single-file one, the same file is offered
  // to the library as its own extent through a pool.
  static int Open(Handle* h, const std::string& path, Error** e, Kept& kept) {
    if (libvmdk_handle_open(h, path.c_str(), LIBVMDK_OPEN_READ, e) != 1) return -1;
    // Extents (flat data, the parts of a split sparse disk) lie beside the descriptor.
    const std::string folder = fs::path(path).parent_path().string();
    // A path without a folder leaves the library's search path unset.
    if (!folder.empty() &&
        libvmdk_handle_set_extent_data_files_path(h, folder.c_str(), folder.size(), e) != 1) {
      return -1;
    }
    if (libvmdk_handle_open_extent_data_files(h, e) == 1) return 1;
    // A monolithic sparse disk is its own only extent, whatever name its descriptor gives it.
    int type = 0, extents = 0;
    // With several extents, or extents in files of their own, this one file would not hold all the
    // data, so the retry is limited to these types with exactly one extent.
    const bool monolithic = libvmdk_handle_get_disk_type(h, &type, nullptr) == 1 &&
                            (type == LIBVMDK_DISK_TYPE_MONOLITHIC_SPARSE ||
                             type == LIBVMDK_DISK_TYPE_STREAM_OPTIMIZED) &&
                            libvmdk_handle_get_number_of_extents(h, &extents, nullptr) == 1 &&
                            extents == 1;
    if (!monolithic) return -1;
    auto pool = PoolOfItself(path);
    if (!pool) return -1;
    // A second error pointer, so that a failed retry leaves the first error in e for the message.
    Error* again = nullptr;
    if (libvmdk_handle_open_extent_data_files_file_io_pool(
            h, static_cast<libbfio_pool_t*>(pool.get()), &again) != 1) {
      libvmdk_error_free(&again);
      return -1;
    }
    // The retry worked, so the first error is dropped. OpenChain passes the same pointer to
    // SetParent later, and it has to be null by then.
    libvmdk_error_free(e);
    // The handle reads through the pool from now on, so the pool has to live as long as the disk.
    kept.push_back(std::move(pool));
    return 1;
  }
  static int MediaSize(Handle* h, size64_t* size, Error** e) {
    return libvmdk_handle_get_media_size(h, size, e);
  }
  static ssize_t Read(Handle* h, void* buffer, size_t size, off64_t offset, Error** e) {
    return libvmdk_handle_read_buffer_at_offset(h, buffer, size, offset, e);
  }
  static int ParentName(Handle* h, std::string& name) {
    std::array<std::uint8_t, 4096> text{};
    // Any result but 1 counts as having no parent, which ends the chain at this disk.
    const int found = libvmdk_handle_get_utf8_parent_filename(h, text.data(), text.size(), nullptr);
    if (found == 1) name = reinterpret_cast<const char*>(text.data());
    return found == 1 ? 1 : 0;
  }
  static int SetParent(Handle* h, Handle* parent, Error** e) {
    return libvmdk_handle_set_parent_handle(h, parent, e);
  }
  static bool Encrypted(Handle*) { return false; }
};

// Serves VHD and VHDX alike. Its Open leaves Kept unused, since the library opens the one file by
// its path.
struct VhdiApi {
  using Handle = libvhdi_file_t;
  using Error = libvhdi_error_t;
  static int Initialize(Handle** h, Error** e) { return libvhdi_file_initialize(h, e); }
  static void Release(Handle* h) {
    libvhdi_file_close(h, nullptr);
    libvhdi_file_free(&h, nullptr);
  }
  static std::string Text(Error*& e) {
    return TakeError(e, libvhdi_error_sprint, libvhdi_error_free);
  }
  static int Open(Handle* h, const std::string& path, Error** e, Kept&) {
    return libvhdi_file_open(h, path.c_str(), LIBVHDI_OPEN_READ, e);
  }
  static int MediaSize(Handle* h, size64_t* size, Error** e) {
    return libvhdi_file_get_media_size(h, size, e);
  }
  static ssize_t Read(Handle* h, void* buffer, size_t size, off64_t offset, Error** e) {
    return libvhdi_file_read_buffer_at_offset(h, buffer, size, offset, e);
  }
  static int ParentName(Handle* h, std::string& name) {
    std::uint32_t type = 0;
    // Only a differential disk has a parent, so the type is asked for before the name.
    if (libvhdi_file_get_disk_type(h, &type, nullptr) != 1 ||
        type != LIBVHDI_DISK_TYPE_DIFFERENTIAL) {
      return 0;
    }
    std::array<std::uint8_t, 4096> text{};
    if (libvhdi_file_get_utf8_parent_filename(h, text.data(), text.size(), nullptr) != 1) return 0;
    name = reinterpret_cast<const char*>(text.data());
    return 1;
  }
  static int SetParent(Handle* h, Handle* parent, Error** e) {
    return libvhdi_file_set_parent_file(h, parent, e);
  }
  static bool Encrypted(Handle*) { return false; }
};

struct QcowApi {
  using Handle = libqcow_file_t;
  using Error = libqcow_error_t;
  static int Initialize(Handle** h, Error** e) { return libqcow_file_initialize(h, e); }
  static void Release(Handle* h) {
    libqcow_file_close(h, nullptr);
    libqcow_file_free(&h, nullptr);
  }
  static std::string Text(Error*& e) {
    return TakeError(e, libqcow_error_sprint, libqcow_error_free);
  }
  static int Open(Handle* h, const std::string& path, Error** e, Kept&) {
    return libqcow_file_open(h, path.c_str(), LIBQCOW_OPEN_READ, e);
  }
  static int MediaSize(Handle* h, size64_t* size, Error** e) {
    return libqcow_file_get_media_size(h, size, e);
  }
  static ssize_t Read(Handle* h, void* buffer, size_t size, off64_t offset, Error** e) {
    return libqcow_file_read_buffer_at_offset(h, buffer, size, offset, e);
  }
  static int ParentName(Handle* h, std::string& name) {
    std::array<std::uint8_t, 4096> text{};
    if (libqcow_file_get_utf8_backing_filename(h, text.data(), text.size(), nullptr) != 1) {
      return 0;
    }
    name = reinterpret_cast<const char*>(text.data());
    // An empty backing name means no parent, so OpenChain goes no further.
    return name.empty() ? 0 : 1;
  }
  static int SetParent(Handle* h, Handle* parent, Error** e) {
    return libqcow_file_set_parent_file(h, parent, e);
  }
  // The one wrapper that asks its library. OpenChain refuses an image for which this is true
  // before it looks for a parent.
  static bool Encrypted(Handle* h) {
    std::uint32_t method = LIBQCOW_ENCRYPTION_METHOD_NONE;
    return libqcow_file_get_encryption_method(h, &method, nullptr) == 1 &&
           method != LIBQCOW_ENCRYPTION_METHOD_NONE;
  }
};

// One disk over the library that Api wraps. handle_ is the image that was asked for; its parents,
// if any, are joined to it by SetParent, so a read of handle_ reaches through the chain inside the
// library.
template <typename Api>
class VirtualDisk final : public LockedImage {
 public:
  struct Deleter {
    void operator()(typename Api::Handle* h) const { Api::Release(h); }
  };
  using HandlePtr = std::unique_ptr<typename Api::Handle, Deleter>;

  static std::unique_ptr<VirtualDisk> Open(const std::string& path, const char* formatName,
                                           std::vector<std::string>& files, TableText& reason) {
    // disk is declared before top, so on an early return top is closed first and the parents it
    // reads through afterwards.
    auto disk = std::unique_ptr<VirtualDisk>(new VirtualDisk);
    std::set<std::string> seen;
    HandlePtr top =
        OpenChain(path, formatName, disk->kept_, disk->parents_, files, seen, reason, 0);
    if (!top) return nullptr;
    typename Api::Error* error = nullptr;
    size64_t size = 0;
    if (Api::MediaSize(top.get(), &size, &error) != 1) {
      reason = TableText(1370, {formatName}) + "\n" + Api::Text(error);
      return nullptr;
    }
    disk->size_ = size;
    disk->handle_ = std::move(top);
    return disk;
  }

 private:
  // Opens `path` and, for a differencing disk, its parents found beside it; the parents are
  // kept in `parents`, which outlives the handles that read through them.
  static HandlePtr OpenChain(const std::string& path, const char* formatName, Kept& kept,
                             std::vector<HandlePtr>& parents, std::vector<std::string>& files,
                             std::set<std::string>& seen, TableText& reason, int depth) {
    // Calls itself for the parent, so the whole chain is open before the child is returned. files
    // lists the child first and then each ancestor. A link that fails makes the whole chain fail,
    // with the reason set by the call that met the failure.
    typename Api::Error* error = nullptr;
    typename Api::Handle* raw = nullptr;
    if (Api::Initialize(&raw, &error) != 1) {
      reason = Api::Text(error);
      return nullptr;
    }
    HandlePtr handle(raw);
    if (Api::Open(raw, path, &error, kept) != 1) {
      reason = TableText(1370, {formatName}) + "\n" + Api::Text(error);
      return nullptr;
    }
    files.push_back(path);
    if (Api::Encrypted(raw)) {
      reason = TableText(1372);
      return nullptr;
    }
    std::error_code ec;
    // Canonical paths, so that one file reached under two spellings is seen as the same and a loop
    // is caught.
    seen.insert(fs::weakly_canonical(path, ec).string());
    std::string stored;
    if (Api::ParentName(raw, stored) != 1) return handle;
    const std::string parentPath = FindBeside(path, stored);
    // depth is 0 for the image asked for, so 16 parents are allowed: a file at depth 16 may be
    // opened but may not have a parent of its own.
    if (parentPath.empty() || depth >= kMaxParents ||
        seen.count(fs::weakly_canonical(parentPath, ec).string()) != 0) {
      reason = TableText(1371, {stored});
      return nullptr;
    }
    HandlePtr parent =
        OpenChain(parentPath, formatName, kept, parents, files, seen, reason, depth + 1);
    if (!parent) return nullptr;
    if (Api::SetParent(raw, parent.get(), &error) != 1) {
      reason = TableText(1370, {formatName}) + "\n" + Api::Text(error);
      return nullptr;
    }
    // The child reads through the parent's handle, so the parent is moved to where it outlives
    // this call. Deeper ancestors are already there, as their calls finished first.
    parents.push_back(std::move(parent));
    return handle;
  }

  bool ReadLocked(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    // A short read is continued from where it ended; getting nothing before the buffer is full is
    // a failure, and ReadAt then clears the buffer.
    std::size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = Api::Read(handle_.get(), buffer.data() + done, buffer.size() - done,
                                  static_cast<off64_t>(offset + done), nullptr);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Declared first, so destroyed last: the handles read through them.
  Kept kept_;
  std::vector<HandlePtr> parents_;
  // Declared after parents_, so it is closed before them.
  HandlePtr handle_;
};

// ---- split raw ----------------------------------------------------------------------------------

class SplitRaw final : public Device {
 public:
  // Adds up the parts in order, so that starts_ holds the offset of each in the whole: sizes 100,
  // 100 and 50 give 0, 100 and 200, and a size_ of 250. If a part cannot be opened, failed names
  // it and null is returned.
  static std::unique_ptr<SplitRaw> Open(const std::vector<std::string>& names, int& error,
                                        std::string& failed) {
    auto split = std::unique_ptr<SplitRaw>(new SplitRaw);
    for (const std::string& name : names) {
      auto part = FileDevice::Open(name, error);
      if (!part) {
        failed = name;
        return nullptr;
      }
      split->starts_.push_back(split->size_);
      split->size_ += part->Size();
      split->parts_.push_back(std::move(part));
    }
    return split;
  }

  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (buffer.empty()) return true;
    // Zeros first, so that whatever lies past the end of the last part stays zero while the read
    // still succeeds.
    std::fill(buffer.begin(), buffer.end(), 0);
    if (offset >= size_) return false;
    // The part holding `offset`, then on across the following parts.
    std::size_t index =
        static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                 starts_.begin()) -
        1;
    // For parts starting at 0, 100 and 200, a read of 100 bytes at 150 finds 200 as the first
    // start beyond it and steps back to part 1. From there come 50 bytes at its own offset 50,
    // then 50 from the start of part 2.
    std::size_t done = 0;
    while (done < buffer.size() && index < parts_.size()) {
      const std::uint64_t at = offset + done - starts_[index];
      FileDevice& part = *parts_[index];
      // An empty part fails this test and is passed over.
      if (at < part.Size()) {
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(buffer.size() - done, part.Size() - at));
        if (!part.ReadAt(at, buffer.subspan(done, n))) {
          std::fill(buffer.begin(), buffer.end(), 0);
          return false;
        }
        done += n;
      }
      ++index;
    }
    return true;
  }
  std::uint64_t Size() const override { return size_; }

 private:
  std::vector<std::unique_ptr<FileDevice>> parts_;
  std::vector<std::uint64_t> starts_;
  std::uint64_t size_ = 0;
};

// The name after `name` in a split series: ".001" -> ".002", ".aa" -> ".ab"; empty at the end.
std::string NextPartName(const std::string& name, std::size_t suffixStart) {
  // Counts up from the last character with a carry: 009 becomes 010 and az becomes ba. If each
  // character wraps, as in 999, the series is at its end. The name before suffixStart is not
  // touched.
  std::string next = name;
  for (std::size_t i = next.size(); i-- > suffixStart;) {
    char& c = next[i];
    if (c == '9') {
      c = '0';
    } else if (c == 'z') {
      c = 'a';
    } else {
      ++c;
      return next;
    }
  }
  return {};
}

// The size is given apart from the text because some signatures contain zero bytes, where strlen
// would stop.
bool Starts(std::span<const std::uint8_t> bytes, const char* magic, std::size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), magic, size) == 0;
}

// Decides by content, not by the file name. What matches no signature, or has a head that cannot
// be read, is raw; OpenImage then checks whether it is the first of a split series.
ImageFormat Recognize(FileDevice& file) {
  std::array<std::uint8_t, 1024> head{};
  if (!file.ReadAt(0, head)) return ImageFormat::Raw;
  const std::span<const std::uint8_t> bytes(head);
  if (Starts(bytes, "EVF\x09\x0d\x0a\xff\x00", 8) || Starts(bytes, "LVF\x09\x0d\x0a\xff\x00", 8) ||
      Starts(bytes, "EVF2\x0d\x0a\x81\x00", 8) || Starts(bytes, "LEF2\x0d\x0a\x81\x00", 8)) {
    return ImageFormat::Ewf;
  }
  if (Starts(bytes, "KDMV", 4) || Starts(bytes, "COWD", 4)) return ImageFormat::Vmdk;
  const std::string text(reinterpret_cast<const char*>(head.data()), head.size());
  if (text.rfind("# Disk DescriptorFile", 0) == 0) return ImageFormat::Vmdk;
  if (Starts(bytes, "vhdxfile", 8)) return ImageFormat::Vhdx;
  if (Starts(bytes, "QFI\xfb", 4)) return ImageFormat::Qcow;
  // A dynamic VHD starts with a copy of its footer; a fixed one has it only in its last sector.
  if (Starts(bytes, "conectix", 8)) return ImageFormat::Vhd;
  // This test comes last, as it needs a second read at the end of the file. The lower bound keeps
  // Size() - 512 from wrapping.
  if (file.Size() >= 512 && file.Size() % 512 == 0) {
    std::array<std::uint8_t, 512> tail{};
    if (file.ReadAt(file.Size() - 512, tail) && Starts(tail, "conectix", 8)) {
      return ImageFormat::Vhd;
    }
  }
  return ImageFormat::Raw;
}

}  // namespace

const char* ImageFormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Raw:
      return "raw";
    case ImageFormat::SplitRaw:
      return "split raw";
    case ImageFormat::Ewf:
      return "E01";
    case ImageFormat::Vmdk:
      return "VMDK";
    case ImageFormat::Vhd:
      return "VHD";
    case ImageFormat::Vhdx:
      return "VHDX";
    case ImageFormat::Qcow:
      return "QCOW2";
  }
  // Reached by a value that no case names.
  return "raw";
}

TableText OpenedImage::FailureText() const {
  // A reason already worked out is preferred; with none, the text of the system error is used.
  return TableText(289) + "\n" + (Reason.empty() ? TableText(std::strerror(Error)) : Reason);
}

std::vector<std::string> SplitImageParts(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  const auto dot = name.rfind('.');
  // The suffix needs two characters or more: for a.01 the dot is at 1, and 1 + 3 = 4 does not
  // exceed the length 4; for a.1 it exceeds 3.
  if (dot == std::string::npos || dot + 3 > name.size()) return {};
  const std::string suffix = name.substr(dot + 1);
  const bool digits =
      std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool letters =
      std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  // Only the first part starts a series: .000 or .001, or .aa.
  const auto first = [&](char zero) {
    return std::all_of(suffix.begin(), suffix.end() - 1, [&](char c) { return c == zero; });
  };
  const char last = suffix.back();
  // So .000, .001 and .aa pass, while .002 and .010 do not: opening a later part does not pull in
  // the series.
  const bool isFirst = (digits && first('0') && (last == '0' || last == '1')) ||
                       (letters && first('a') && last == 'a');
  if (!isFirst) return {};
  std::vector<std::string> parts{path};
  const std::size_t suffixStart = path.size() - suffix.size();
  // Stops at the first name that cannot be read, so a gap ends the series.
  for (std::string next = NextPartName(path, suffixStart); !next.empty() && Readable(next);
       next = NextPartName(next, suffixStart)) {
    parts.push_back(next);
  }
  // A first part with no second is treated as an ordinary raw file.
  if (parts.size() < 2) return {};
  return parts;
}

// Opens the file itself first, so that a path that cannot be opened fails with the system's error
// before any library sees it. A split series is looked for only when no container signature was
// found, and not for block devices.
OpenedImage OpenImage(const std::string& path) {
  OpenedImage opened;
  auto file = FileDevice::Open(path, opened.Error);
  if (!file) {
    opened.Reason = std::strerror(opened.Error);
    return opened;
  }
  // A block device is read as it is, even if its first bytes look like a container.
  opened.Format = file->IsBlockDevice() ? ImageFormat::Raw : Recognize(*file);
  if (opened.Format == ImageFormat::Raw && !file->IsBlockDevice()) {
    if (const auto parts = SplitImageParts(path); !parts.empty()) {
      std::string failed;
      auto split = SplitRaw::Open(parts, opened.Error, failed);
      if (!split) {
        opened.Reason = TableText(failed + ": " + std::strerror(opened.Error));
        return opened;
      }
      opened.Format = ImageFormat::SplitRaw;
      opened.Files = parts;
      opened.Source = std::move(split);
      return opened;
    }
  }
  const char* name = ImageFormatName(opened.Format);
  switch (opened.Format) {
    case ImageFormat::Raw:
      opened.Files = {path};
      opened.Source = std::move(file);
      break;
    // Recognize does not return this value; a split series has already left the function above.
    case ImageFormat::SplitRaw:
      break;
    case ImageFormat::Ewf: {
      // The file was opened only to be recognised; the library opens the path itself.
      file.reset();
      std::string why;
      auto ewf = EwfImage::Open(path, opened.Files, why);
      if (!ewf) {
        opened.Reason = TableText(1370, {name}) + (why.empty() ? "" : "\n" + why);
        break;
      }
      // The hashes are read before the move below, after which ewf is empty.
      opened.StoredMd5 = ewf->StoredHash("MD5");
      opened.StoredSha1 = ewf->StoredHash("SHA1");
      opened.Source = std::move(ewf);
      break;
    }
    case ImageFormat::Vmdk:
      file.reset();
      opened.Source = VirtualDisk<VmdkApi>::Open(path, name, opened.Files, opened.Reason);
      break;
    case ImageFormat::Vhd:
    case ImageFormat::Vhdx:
      file.reset();
      opened.Source = VirtualDisk<VhdiApi>::Open(path, name, opened.Files, opened.Reason);
      break;
    case ImageFormat::Qcow:
      file.reset();
      opened.Source = VirtualDisk<QcowApi>::Open(path, name, opened.Files, opened.Reason);
      break;
  }
  if (!opened.Source) {
    // Files may already name images opened before the failure. The libraries report text, not
    // errno, so EINVAL gives such a failure a nonzero Error.
    opened.Files.clear();
    if (opened.Error == 0) opened.Error = EINVAL;
  } else {
    opened.Error = 0;
  }
  return opened;
}

// Hashes the whole image and sets the result beside the stored hashes; comparing them is left to
// the caller. Nothing is returned for a source that is not E01.
std::optional<EwfVerification> VerifyEwf(
    const OpenedImage& image,
    const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress) {
  auto* ewf = dynamic_cast<EwfImage*>(image.Source.get());
  if (ewf == nullptr) return std::nullopt;
  EwfVerification result;
  result.StoredMd5 = image.StoredMd5;
  result.StoredSha1 = image.StoredSha1;
  md5_ctx md5;
  sha1_ctx sha1;
  md5_init(&md5);
  sha1_init(&sha1);
  std::vector<std::uint8_t> buffer(4 << 20);
  const std::uint64_t total = ewf->Size();
  std::uint64_t done = 0;
  while (done < total) {
    // Asked before each block of up to 4 MiB. An answer of false stops the run, which leaves
    // Complete false and the hashes covering only the part read so far.
    if (progress && !progress(done, total)) break;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), total - done));
    const std::span<std::uint8_t> chunk(buffer.data(), n);
    // A chunk that fails its checksum is zeros here and counted below.
    if (!ewf->ReadRaw(done, chunk)) std::fill(chunk.begin(), chunk.end(), 0);
    md5_update(&md5, n, chunk.data());
    sha1_update(&sha1, n, chunk.data());
    done += n;
  }
  result.Complete = done == total;
  // Reports done equal to total, which the loop never does; the answer no longer matters.
  if (progress && result.Complete) progress(done, total);
  std::array<std::uint8_t, MD5_DIGEST_SIZE> md5Digest{};
  std::array<std::uint8_t, SHA1_DIGEST_SIZE> sha1Digest{};
  md5_digest(&md5, md5Digest.size(), md5Digest.data());
  sha1_digest(&sha1, sha1Digest.size(), sha1Digest.data());
  result.ComputedMd5 = Hex(md5Digest.data(), md5Digest.size());
  result.ComputedSha1 = Hex(sha1Digest.data(), sha1Digest.size());
  // Asked for after the loop, since libewf finds the bad chunks while they are read. The list
  // belongs to the handle, so errors met in earlier reads are in it too. The count below is of
  // areas, not of sectors.
  result.ErrorSectors = ewf->ChecksumErrors();
  result.ChecksumErrors = static_cast<std::uint32_t>(result.ErrorSectors.size());
  return result;
}

// A plain file or device goes to ProbeDevice; any other source is judged by its boot sector. If
// that cannot be read or is not recognised, only the size is filled in.
SourceInfo ProbeOpenedSource(Device& device) {
  if (const auto* file = dynamic_cast<const FileDevice*>(&device)) return ProbeDevice(*file);
  SourceInfo info;
  info.SizeBytes = device.Size();
  std::array<std::uint8_t, 512> sector{};
  if (!device.ReadAt(0, sector)) return info;
  const BootSector view(sector);
  if (IsNtfsBootSector(view)) {
    info.FileSystemName = "NTFS";
  } else if (IsExfatBootSector(sector)) {
    info.FileSystemName = "exFAT";
  } else if (IsFat32BootSector(view)) {
    info.FileSystemName = "FAT32";
  } else if (IsFat16BootSector(view)) {
    info.FileSystemName = "FAT16";
  }
  return info;
}

// Describes the image as one drive-list entry, opening it just for that. failureText is set only
// when the image cannot be opened; an unknown file system is no failure.
std::optional<DriveInfo> DescribeImage(const std::string& path, TableText& failureText) {
  OpenedImage image = OpenImage(path);
  if (!image.Ok()) {
    failureText = image.FailureText();
    return std::nullopt;
  }
  // A split series is not a FileDevice, so it takes the path further down. So does a raw file for
  // which DescribeImageFile gives nothing.
  if (dynamic_cast<FileDevice*>(image.Source.get()) != nullptr) {
    // A raw image or device: libblkid names its file system, as for a drive.
    int error = 0;
    if (auto info = DescribeImageFile(path, error)) {
      info->ImageFormat = ImageFormatName(image.Format);
      return info;
    }
  }
  DriveInfo drive;
  drive.Letter = fs::path(path).filename().string();
  drive.DevicePath = path;
  drive.SizeBytes = image.Source->Size();
  drive.SizeText = FormatSize(drive.SizeBytes);
  drive.FreeSpaceText = "N/A";
  drive.SerialText = " N\\A";
  drive.WholeDisk = true;
  drive.ImageFormat = ImageFormatName(image.Format);
  drive.StoredMd5 = image.StoredMd5;
  drive.StoredSha1 = image.StoredSha1;
  // The container hides the volume from libblkid: its boot sector says what it is.
  std::array<std::uint8_t, 512> sector{};
  if (image.Source->ReadAt(0, sector)) {
    // There is no table entry here, so an empty one is passed. The text is used only with a known
    // file system, because otherwise it could be a type name made from that empty entry.
    const DiskVolume volume = DescribeDiskVolume(TableEntry{}, sector);
    if (volume.FileSystem != FS_NONE) {
      drive.FileSystemText = volume.FileSystemText;
      drive.SerialText = volume.SerialText;
    }
  }
  return drive;
}

}  // namespace velmora
