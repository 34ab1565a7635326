// Where recovered content goes: the sink the content readers write to, and a file on Linux.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace velmora {

// What CopyFatItem and CopyNtfsItem write to: a file, an archive's working copy, the preview.
// Write delivers all of `bytes` or reports false; a false result leaves whatever was written
// before it in place (nothing is rolled back), and the readers stop at the first false.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes every byte of `bytes` after what was written before; true when all of them went out.
  // An empty span writes nothing and succeeds.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Writes `count` zero bytes after what was written before: as a hole where Hole can make one,
  // otherwise through Write.
  bool WriteZeros(std::uint64_t count);
  // Adds `count` zero bytes without writing them, where the sink can; false when it cannot, and
  // then nothing was done.
  virtual bool Hole(std::uint64_t) { return false; }
  // True for the hex preview, which shows what is on disk rather than keeping a file: the NTFS
  // reader then ends at the first cluster it cannot read (a saved file gets zeros there and
  // goes on), and shows a stream that was never written (initialized size 0) as the zeros of
  // its size, where a saved file stays empty.
  virtual bool IsPreview() const { return false; }
};

// A POSIX file descriptor as a sink. Writes are retried after EINTR and after short writes until
// every byte is out; any other failure (ENOSPC on a full destination, EIO, EPIPE...) ends the
// write with false and keeps the error in LastError(). An owned descriptor is closed by Close()
// or by the destructor.
class OutputFile final : public OutputSink {
 public:
  // Creates (or truncates) `path` for writing, mode 0644. With `exclusive` the file must not exist
  // yet (O_EXCL: a temporary copy never follows someone else's file or link). On failure returns
  // null and sets `error` to the errno.
  static std::unique_ptr<OutputFile> Create(const std::string& path, int& error,
                                            bool exclusive = false);
  // The same, relative to an open folder descriptor (openat), for callers that keep a save root
  // open and must not be led elsewhere by a path.
  static std::unique_ptr<OutputFile> CreateAt(int folderFd, const std::string& name, int& error,
                                              bool exclusive = false);
  // Wraps a descriptor the caller already has (standard output); `owned` says whether this object
  // closes it.
  OutputFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Write(std::span<const std::uint8_t> bytes) override;
  // At the end of a regular file (ftruncate): it takes neither time nor space where the file
  // system keeps sparse files. Not on pipes and terminals.
  bool Hole(std::uint64_t count) override;

  // Closes an owned descriptor now; false (with LastError) when close reports a failure, which
  // on some file systems is the first sign of a lost write. Idempotent; not owned: true.
  bool Close();

  int Descriptor() const { return fd_; }
  // errno of the last failed Write or Close; 0 when none failed.
  int LastError() const { return lastError_; }
  // Bytes written successfully so far.
  std::uint64_t BytesWritten() const { return written_; }

 private:
  int fd_ = -1;
  bool owned_ = false;
  int lastError_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace velmora
