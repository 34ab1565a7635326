// Raw read-only access to the source: a block device or a disk image file, or bytes in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class Device {
 public:
  virtual ~Device() = default;
  // Reads buffer.size() bytes at byte `offset`. True when the read worked, also when it came up
  // short at the end of the source (the rest of the buffer is then zero, never stale bytes of an
  // earlier read); false when nothing could be read there. Two threads may read at once (the NTFS
  // scan reads $MFT ahead of its decoding), so a read must not depend on the one before.
  virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
  // Size of the source in bytes.
  virtual std::uint64_t Size() const = 0;
  // The logical sector size the source itself reports (a block device); 0 when it has none, as
  // an image file, which may have been copied from a disk of any sector size.
  virtual std::uint32_t LogicalSectorSize() const { return 0; }
};

// A block device or image file opened with O_RDONLY: nothing here can write to the source.
class FileDevice final : public Device {
 public:
  // Opens `path` read-only; on failure returns null and sets `error` to the errno.
  static std::unique_ptr<FileDevice> Open(const std::string& path, int& error);
  // Takes over `fd`, a descriptor someone else opened read-only (udisks2 hands one out to a user
  // who may not open the device). The device closes it, also on failure; a descriptor open for
  // writing is refused (EACCES), so that nothing here could write to the source.
  static std::unique_ptr<FileDevice> FromDescriptor(int fd, int& error);
  ~FileDevice() override;
  FileDevice(const FileDevice&) = delete;
  FileDevice& operator=(const FileDevice&) = delete;

  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  std::uint64_t Size() const override { return size_; }
  std::uint32_t LogicalSectorSize() const override { return logicalSectorSize_; }
  bool IsBlockDevice() const { return isBlockDevice_; }
  int Descriptor() const { return fd_; }

 private:
  FileDevice(int fd, std::uint64_t size, bool isBlockDevice, std::uint32_t logicalSectorSize)
      : fd_(fd),
        size_(size),
        isBlockDevice_(isBlockDevice),
        logicalSectorSize_(logicalSectorSize) {}
  int fd_;
  std::uint64_t size_;
  bool isBlockDevice_;
  std::uint32_t logicalSectorSize_;
};

// Bytes in memory, for tests and fuzzing; sector ranges can be made to fail like bad media.
class MemoryDevice final : public Device {
 public:
  explicit MemoryDevice(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // Every read that touches sectors [first, first + count) fails.
  void FailSectors(std::uint64_t first, std::uint64_t count) { bad_.emplace_back(first, count); }
  // The bytes themselves, for tests and fuzzing that change the image in place.
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  std::uint64_t Size() const override { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> bad_;
};

}  // namespace velmora
