// The CD/DVD burning kit: one recorder and one disc image being authored, over libisoburn,
// libburn and libisofs. Images are ISO 9660 with Joliet and Rock Ridge names; a new session is
// grown onto what the medium's last session holds.
//
// A recorder is a libburn drive address: a real recorder ("/dev/sr0") or a "stdio:" pseudo
// drive, a file or block device standing in for a medium ("stdio:/home/me/recovered.iso").
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace burn {  // libburn declares its C++ view in this namespace
struct burn_drive;
struct burn_drive_info;
struct burn_disc;
}  // namespace burn

namespace velmora {

// One recorder of the drive scan.
struct RecorderInfo {
  std::string Address;  // "/dev/sr0"
  std::string Name;     // vendor and product, as the recorder reports them
};

// The recorders libburn's drive scan finds (optical drives such as /dev/sr0). Must not run
// while the kit holds a recorder (between LockTray and UnlockTray).
std::vector<RecorderInfo> ListRecorders();

// The "stdio:" address of a pseudo drive backed by `path` (an image file or a block device).
std::string PseudoDriveAddress(const std::string& path);
// The path behind a "stdio:" address; empty for a real recorder.
std::string PseudoDrivePath(const std::string& address);

// Why the file at `path` cannot take a burn as its image (a "stdio:" pseudo drive): 1318 when it
// is the source itself (`source`: its stat, none when unknown), 1319 when it is an existing
// regular file that holds no ISO image; 0 when it may (a new file, an empty one, an ISO image,
// a block device).
int ImageFileRefusal(const std::string& path, const struct stat* source);

// Longer names are left out of an image (the save engine shortens names of a burn cache below it).
inline constexpr std::size_t kDiscNameLimit = 110;

class BurningKit {
 public:
  // Called on the kit's writing thread once a write has ended: failed is 1 when the write
  // failed or was aborted. The recorder id is always 0.
  using CompletionCallback = void (*)(std::uint32_t recorderId, std::uint8_t failed,
                                      std::uintptr_t userValue);

  BurningKit();
  ~BurningKit();
  BurningKit(const BurningKit&) = delete;
  BurningKit& operator=(const BurningKit&) = delete;

  // The recorder the next burn uses (an address as above). Not while a recorder is held.
  void SetRecorder(const std::string& address);
  const std::string& Recorder() const { return address_; }
  // Whether the libraries started; every operation fails otherwise.
  bool Ready() const { return ready_; }

  // Takes the recorder and keeps its tray shut until EjectDisc or UnlockTray.
  bool LockTray();
  // The medium's profile number (0xffff for a pseudo drive); 0 when there is no medium.
  std::uint32_t GetMediaType();
  // Non-zero when the medium can take a session: blank, appendable or overwritable. A pseudo
  // drive's existing file counts only when it is empty or already holds an ISO 9660 image, so
  // that no other file is ever written over.
  std::uint32_t IsWritableMedia();
  // Non-zero when the recorder answers ready.
  std::uint32_t TestUnitReady();

  // An empty image with only its root folder.
  bool NewImage();
  // Brings the files of the medium's last session (session 0) into the image under `imageFolder`
  // (only "/" or "\"), so that they stay visible after the new session. A blank medium adds
  // nothing.
  bool ImportLastSession(std::uint32_t session, const std::string& imageFolder);
  bool SetVolumeLabel(const std::string& label);
  // Adds the files of `sourceFolder` matching `mask` ("*.*" is every file) to `imageFolder`
  // (only the root); subfolders too when `subfolders`. With `keepFolderName` the source folder
  // itself becomes a folder of the image root, else its contents go straight there. Names longer
  // than kDiscNameLimit characters are left out; a name the image already holds (from an earlier
  // session) gets "_<k>" before its extension.
  bool AddFolder(const std::string& imageFolder, const std::string& sourceFolder,
                 const std::string& mask, bool subfolders, bool keepFolderName);
  // Lays the image out; its size is known afterwards.
  bool BuildImage();
  // Sizes in 2048-byte sectors.
  std::uint32_t GetImageSectors();
  std::uint32_t GetFreeSectors();

  // Starts writing the built image on the kit's own thread and returns; `done` is called there
  // once the write has ended.
  bool StartWrite(CompletionCallback done, std::uintptr_t userValue);
  std::uint32_t GetWrittenSectors() const { return written_.load(); }
  // Asks the running write to stop; the completion callback still comes.
  void AbortWrite() { abortRequested_.store(true); }

  // Unlocks the tray, ejects the medium and lets the recorder go. Waits for a write's thread.
  void EjectDisc();
  // Lets the recorder go with its tray free, if the kit still holds it.
  void UnlockTray();

  // libburn's or libisofs's last complaint, for the user; empty when there was none.
  std::string LastError();

 private:
  void WriteThread(CompletionCallback done, std::uintptr_t userValue);
  // Empties libburn's and libisofs's message queues, keeping the last complaint and noting
  // whether libburn's write thread ended or its write was refused.
  void TakeMessages();
  bool WriterEnded();
  bool WriteRefused();
  // Follows a started write until libburn's write thread has ended; true when it was cancelled.
  bool WaitForWriter();
  void ReleaseDrive(bool eject);
  void DropPreparedImage();
  void JoinWriter();
  bool PseudoDrive() const;

  bool ready_ = false;  // the libraries started
  std::string address_;
  burn::burn_drive_info* infos_ = nullptr;
  burn::burn_drive* drive_ = nullptr;
  burn::burn_disc* disc_ = nullptr;  // the built image, until it is written or dropped
  bool imageStarted_ = false;        // NewImage or ImportLastSession attached an image
  std::thread writer_;
  std::atomic<std::uint32_t> written_{0};
  std::atomic<bool> abortRequested_{false};
  std::mutex errorLock_;
  std::string lastError_;
  bool writerEnded_ = false;   // libburn's write thread said it ended (under errorLock_)
  bool writeRefused_ = false;  // libburn or libisoburn refused the write (under errorLock_)
};

// The program's one burning kit, made on first use and kept until exit.
BurningKit& Burner();

}  // namespace velmora
