// The file sink the content readers write through: full destinations, short writes, closing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/output_file.h"

namespace velmora {
namespace {

// mkdtemp replaces the six X characters in place, so it needs the string's own writable buffer.
// The result is empty when the folder could not be made.
std::string MakeTempDir() {
  std::string pattern = ::testing::TempDir() + "velmora_out_XXXXXX";
  const char* made = ::mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so a comparison
// with expected bytes still fails.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// i * 7 alone would repeat every 256 bytes and hide a block written at the wrong place. The i /
// 251 term shifts it: byte 0 is 0, while byte 256 is 1792 + 1, which is 1 modulo 256. A shorter
// pattern is a prefix of a longer one.
std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

TEST(OutputFileTest, WritesEveryByteAndClosesOnce) {
  const std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/out.bin";
  // Starts at a value that is not 0, so the check below shows that Create sets it on success.
  int error = -1;
  auto file = OutputFile::Create(path, error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(error, 0);
  const auto a = Pattern(70000);
  const auto b = Pattern(3);
  EXPECT_TRUE(file->Write(a));
  // An empty write succeeds and adds nothing to the count, which ends at 70,000 + 3.
  EXPECT_TRUE(file->Write({}));
  EXPECT_TRUE(file->Write(b));
  EXPECT_EQ(file->BytesWritten(), 70003u);
  EXPECT_TRUE(file->Close());
  // Closing again is no error and reports success as before.
  EXPECT_TRUE(file->Close());
  EXPECT_FALSE(file->Write(b));  // closed: nothing goes anywhere
  EXPECT_EQ(file->LastError(), EBADF);
  auto expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  EXPECT_EQ(ReadAll(path), expected);
}

TEST(OutputFileTest, ExclusiveCreationRefusesAnExistingFile) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/copy.png";
  int error = 0;
  // The temporary sink is destroyed at the end of this statement, but the file stays on disk for
  // the next call to run into.
  ASSERT_TRUE(OutputFile::Create(path, error, true));
  EXPECT_FALSE(OutputFile::Create(path, error, true));
  EXPECT_EQ(error, EEXIST);
  const std::string link = dir + "/link";
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  // Without the exclusive flag an existing file is no reason to refuse, so the ELOOP below comes
  // from the link itself.
  EXPECT_FALSE(OutputFile::Create(link, error));  // never follows a link to somewhere else
  EXPECT_EQ(error, ELOOP);
}

TEST(OutputFileTest, CreateAtStaysInTheFolder) {
  const std::string dir = MakeTempDir();
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  int error = 0;
  auto file = OutputFile::CreateAt(folder, "inside.txt", error);
  ::close(folder);
  // The folder's descriptor is closed by now, so the sink has to work on its own descriptor alone.
  ASSERT_TRUE(file);
  const std::vector<std::uint8_t> text = {'o', 'k'};
  EXPECT_TRUE(file->Write(text));
  // Destroying the sink closes the file before it is read back.
  file.reset();
  EXPECT_EQ(ReadAll(dir + "/inside.txt"), text);
}

TEST(OutputFileTest, FullDeviceReportsFalse) {
  // Writes to this device fail with ENOSPC, which gives a full destination without filling a disk.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";  // a sandbox without the device node
  OutputFile full(fd, true);
  EXPECT_FALSE(full.Write(Pattern(4096)));
  EXPECT_EQ(full.LastError(), ENOSPC);
  EXPECT_EQ(full.BytesWritten(), 0u);
}

// A file size limit makes write() come back short and then fail, as a destination that fills
// up in the middle of a write does: the bytes that made it stay in the file.
TEST(OutputFileTest, ShortWriteThenFailureKeepsWhatWasWritten) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/limited.bin";
  int error = 0;
  auto file = OutputFile::Create(path, error);
  ASSERT_TRUE(file);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. With the signal ignored, write() returns EFBIG
  // instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered, since a process without privileges could not raise the hard
  // one again. The first 6,000 bytes fit and leave room for 4,000 of the next 8,000.
  limited.rlim_cur = 10000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const auto first = Pattern(6000);
  const auto second = Pattern(8000);
  // The results are kept and checked after the limit is restored, because it holds for the whole
  // process and would also hit test output that goes to a file.
  const bool firstOk = file->Write(first);
  const bool secondOk = file->Write(second);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(firstOk);
  EXPECT_FALSE(secondOk);
  EXPECT_EQ(file->LastError(), EFBIG);
  // The short write counts: 6,000 + 4,000, although the second call as a whole returned false.
  EXPECT_EQ(file->BytesWritten(), 10000u);
  file.reset();
  auto expected = first;
  expected.insert(expected.end(), second.begin(), second.begin() + 4000);
  EXPECT_EQ(ReadAll(path), expected);
}

TEST(OutputFileTest, BorrowedDescriptorStaysOpen) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  {
    OutputFile borrowed(pipeFds[1], false);
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_TRUE(borrowed.Write(bytes));
  }
  // This succeeds only if the destructor left the descriptor open.
  EXPECT_EQ(::write(pipeFds[1], "x", 1), 1);  // still ours
  ::close(pipeFds[1]);
  std::uint8_t got[8];
  // Three bytes from the sink and one written directly. The buffer has room for more, so surplus
  // bytes would show.
  EXPECT_EQ(::read(pipeFds[0], got, sizeof got), 4);
  ::close(pipeFds[0]);
}

// Zeros at the end of a regular file become a hole: a gibibyte takes no time and no blocks.
// Where something follows (a shared descriptor) or the file is a pipe they are written.
TEST(OutputFileTest, ZerosAtTheEndOfAFileAreAHoleAndWrittenElsewhere) {
  const std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/sparse.bin";
  int error = 0;
  auto file = OutputFile::Create(path, error);
  ASSERT_TRUE(file) << error;
  const auto head = Pattern(3000);
  const std::uint64_t kZeros = std::uint64_t{1} << 30;
  EXPECT_TRUE(file->Write(head));
  EXPECT_TRUE(file->WriteZeros(kZeros));
  EXPECT_TRUE(file->Write(head));
  EXPECT_EQ(file->BytesWritten(), kZeros + 6000);
  EXPECT_TRUE(file->Close());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), kZeros + 6000);
  // st_blocks counts units of 512 bytes. Less than 1 MiB may be allocated for a file of more than
  // 1 GiB, which leaves the file system some room beyond the 6,000 real bytes.
  EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, std::uint64_t{1} << 20);
  const int fd = ::open(path.c_str(), O_RDONLY);
  // middle starts as ones, so the zeros compared below must have come from the file.
  std::vector<std::uint8_t> tail(3000), middle(4096, 1);
  // Offset 2^29 lies halfway into the hole. The second pattern starts at 3,000 + 2^30, right
  // behind it.
  EXPECT_EQ(::pread(fd, middle.data(), middle.size(), 1 << 29), 4096);
  EXPECT_EQ(::pread(fd, tail.data(), tail.size(), static_cast<off_t>(kZeros + 3000)), 3000);
  ::close(fd);
  EXPECT_EQ(middle, std::vector<std::uint8_t>(4096, 0));
  EXPECT_EQ(tail, head);

  // Bytes after the position stay: the zeros overwrite, never cut.
  const int shared = ::open(path.c_str(), O_WRONLY);
  // The file was opened without O_TRUNC and its position is 0, so the 100 zeros land on the first
  // pattern and the size must not change.
  OutputFile before(shared, true);
  EXPECT_TRUE(before.WriteZeros(100));
  EXPECT_TRUE(before.Close());
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), kZeros + 6000);
  std::vector<std::uint8_t> back(3000);
  const int again = ::open(path.c_str(), O_RDONLY);
  EXPECT_EQ(::pread(again, back.data(), back.size(), 0), 3000);
  ::close(again);
  // Bytes 0 to 99 are now zeros, while 100 to 2,999 still hold the first pattern.
  EXPECT_TRUE(std::all_of(back.begin(), back.begin() + 100, [](auto b) { return b == 0; }));
  EXPECT_TRUE(std::equal(head.begin() + 100, head.end(), back.begin() + 100));
  std::remove(path.c_str());
  ::rmdir(dir.c_str());

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  std::vector<std::uint8_t> got;
  // 300,000 bytes are more than a pipe holds by default, so without a reader running alongside the
  // write would block. The loop ends when read() returns 0, once the write end is closed.
  std::thread reader([&] {
    std::uint8_t buffer[65536];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
      got.insert(got.end(), buffer, buffer + n);
  });
  {
    // The sink owns the write end and closes it when this block ends. That has to happen before
    // the join, or the reader would wait for more bytes without end.
    OutputFile pipe(pipeFds[1], true);
    EXPECT_TRUE(pipe.WriteZeros(300000));
    EXPECT_EQ(pipe.BytesWritten(), 300000u);
  }
  reader.join();
  ::close(pipeFds[0]);
  EXPECT_EQ(got, std::vector<std::uint8_t>(300000, 0));
}

}  // namespace
}  // namespace velmora
