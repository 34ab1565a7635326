// The desktop program's single-instance lock: which file it takes, and that nothing left in its
// way by another user (a FIFO, a link, a file of theirs) makes it hang or refuse to start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/single_instance_lock.h"
#include "save_test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Outcome = SingleInstanceLock::Outcome;

// Both lock names are built from this one, so a change here moves the plain and the per-user name
// together.
constexpr const char* kName = "VelmoraTestLock";
constexpr uid_t kOtherUid = 65534;

// Got and Path carry an answer only when Finished is true. Otherwise Got stays Failed, which must
// not be read as a Failed that Take returned.
struct Result {
  bool Finished = false;  // false: Take did not return within the time allowed
  Outcome Got = Outcome::Failed;
  std::string Path;
};

// Take in a child process, so that an open() that never returns fails the test instead of
// hanging it.
Result TakeInChild(const std::string& folder) {
  // The pipe carries the child's answer, and its end of file tells the parent that the child is
  // done.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    SingleInstanceLock lock;
    // The answer is one digit for the Outcome followed by the path: value 0 and "/x/a.lock" travel
    // as "0/x/a.lock". This holds only while the Outcome values lie between 0 and 9.
    const std::string text =
        std::to_string(static_cast<int>(lock.Take(folder, kName))) + lock.Path();
    // After this the child leaves through _exit, so none of the exit handlers or test state copied
    // by fork run a second time. Its end also closes the last write end of the pipe.
    static_cast<void>(::write(pipeFds[1], text.data(), text.size()));
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  Result result;
  std::string text;
  pollfd waiting{pipeFds[0], POLLIN, 0};
  char buffer[4096];
  // The limit of 5000 ms is for each wait, not for the whole loop. When it runs out, poll returns
  // 0 and the loop ends with Finished still false.
  while (::poll(&waiting, 1, 5000) > 0) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) {
      // End of file with no text means the child died before it could answer, which counts as not
      // finished.
      result.Finished = !text.empty();
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  // A child stuck in open() would never exit by itself, and the waitpid below would then block the
  // test for good.
  if (!result.Finished) ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  if (result.Finished) {
    result.Got = static_cast<Outcome>(text[0] - '0');
    result.Path = text.substr(1);
  }
  return result;
}

class SingleInstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a folder of its own, so no lock file from another run can decide the outcome.
    folder = test::MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    plain = folder + "/" + kName + ".lock";
    // The second name differs only by the effective user id: for user 1000 it ends in
    // "VelmoraTestLock-1000.lock".
    perUser = folder + "/" + kName + "-" + std::to_string(::geteuid()) + ".lock";
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string folder;
  std::string plain;
  std::string perUser;
};

TEST_F(SingleInstanceLockTest, OneCopyTakesItAndASecondIsRefused) {
  // This object lives to the end of the test, so the lock is still held here while the child asks
  // for it.
  SingleInstanceLock first;
  ASSERT_EQ(first.Take(folder, kName), Outcome::Taken);
  EXPECT_EQ(first.Path(), plain);
  EXPECT_EQ(SingleInstanceLock::LockPath(folder, kName), plain);
  struct stat st {};
  // lstat does not follow links, so a symbolic link at the name would fail the regular-file check.
  ASSERT_EQ(::lstat(plain.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  const Result second = TakeInChild(folder);
  ASSERT_TRUE(second.Finished);
  EXPECT_EQ(second.Got, Outcome::HeldByAnother);
  EXPECT_EQ(second.Path, plain);
  EXPECT_FALSE(fs::exists(perUser));  // a held lock is no reason for another name
}

// What another user can leave at the lock's names in a shared folder, and where the lock goes.
TEST_F(SingleInstanceLockTest, WhatStandsInTheWaySendsItToThePerUserNameOrIsNamed) {
  // Opening a FIFO can block until its other end is opened, which is the hang that TakeInChild has
  // to catch.
  const auto fifo = [](const std::string& path) { return ::mkfifo(path.c_str(), 0666) == 0; };
  const auto link = [this](const std::string& path) {
    // The target exists, so the link leads to a real file and following it would work.
    std::ofstream(folder + "/target") << "x";
    return ::symlink((folder + "/target").c_str(), path.c_str()) == 0;
  };
  const auto folderAt = [](const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; };
  const auto othersFile = [](const std::string& path) {
    std::ofstream(path) << "";
    return ::chown(path.c_str(), kOtherUid, kOtherUid) == 0 && ::chmod(path.c_str(), 0644) == 0;
  };
  const auto othersUnreadable = [](const std::string& path) {
    std::ofstream(path) << "";
    return ::chown(path.c_str(), kOtherUid, kOtherUid) == 0 && ::chmod(path.c_str(), 0600) == 0;
  };
  struct Case {
    const char* What;
    std::function<bool(const std::string&)> Make;
    bool NeedsRoot;
  };
  const std::vector<Case> cases = {
      {"a FIFO", fifo, false},
      {"a symbolic link", link, false},
      {"a folder", folderAt, false},
      {"another user's file", othersFile, true},
      {"another user's unreadable file", othersUnreadable, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    if (c.NeedsRoot && ::geteuid() != 0) continue;  // only root can give a file away
    // With false only the plain name is occupied, so the lock goes to the per-user name and is
    // Taken. With true both are occupied, so the outcome is Blocked and Path names the per-user
    // file.
    for (const bool both : {false, true}) {
      // The round before left its obstacle and perhaps a lock file, and mkfifo, symlink and mkdir
      // all fail on a name that exists.
      fs::remove_all(folder);
      fs::create_directory(folder);
      ASSERT_TRUE(c.Make(plain));
      if (both) {
        ASSERT_TRUE(c.Make(perUser));
      }
      const Result result = TakeInChild(folder);
      ASSERT_TRUE(result.Finished) << "the lock hung";
      EXPECT_EQ(result.Got, both ? Outcome::Blocked : Outcome::Taken);
      EXPECT_EQ(result.Path, perUser);
      if (!both) {
        // The lock file must be a new regular file of the caller's own, not something reached
        // through a link.
        struct stat st {};
        ASSERT_EQ(::lstat(perUser.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
      }
    }
  }
}

TEST(SingleInstanceLockFolder, RuntimeDirWhenItIsAFolderElseTmp) {
  const std::string folder = test::MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder + "/file") << "";
  struct Case {
    const char* RuntimeDir;
    std::string Expected;
  };
  // The cases keep bare pointers into these strings, so the strings must outlive the list.
  const std::string file = folder + "/file";
  const std::string missing = folder + "/missing";
  const std::vector<Case> cases = {
      {nullptr, "/tmp"},        {"", "/tmp"}, {file.c_str(), "/tmp"}, {missing.c_str(), "/tmp"},
      {folder.c_str(), folder},
  };
  for (const Case& c : cases) {
    // Streaming a null char pointer is undefined, so the unset case gets a text of its own.
    EXPECT_EQ(SingleInstanceLock::LockFolder(c.RuntimeDir), c.Expected)
        << (c.RuntimeDir ? c.RuntimeDir : "(unset)");
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velmora
