/*
 * Gives the tests their fixtures, their scans and independent answers to compare the scans with. A
 * test usually opens an image or bytes in memory as a drive, scans it, and then looks up single
 * items or lists the whole tree by path. Expected values come from manifests or from outside tools
 * run through the shell. Most helpers report trouble through a Google Test failure or an empty or
 * false result rather than an exception, so callers have to check what they get.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <unordered_set>

#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"

namespace velmora::test {

std::string FixturePath(const std::string& name) {
  const std::string path = std::string(VELMORA_FIXTURE_DIR) + "/" + name;
  if (::access(path.c_str(), R_OK) == 0) return path;
  // ADD_FAILURE marks the test as failed but lets it go on, so the caller still receives the empty
  // path and should stop on it.
  ADD_FAILURE() << "missing fixture image " << path << " (the build unpacks it)";
  return {};
}

std::vector<ManifestLine> ReadManifest(const std::string& imageName) {
  std::string path = std::string(VELMORA_MANIFEST_DIR) + "/" + imageName + ".manifest";
  if (::access(path.c_str(), R_OK) != 0)
    path = std::string(VELMORA_SAMPLE_DIR) + "/" + imageName + ".manifest";
  std::ifstream in(path);
  if (!in) {
    ADD_FAILURE() << "missing manifest " << imageName << ".manifest, in neither "
                  << VELMORA_MANIFEST_DIR << " nor " << VELMORA_SAMPLE_DIR;
    return {};
  }
  std::vector<ManifestLine> lines;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with # are not data.
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    // An empty field between two tabs is kept, but one after the last tab is not: "a", tab, "b",
    // tab gives two fields.
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    ManifestLine m;
    // The state moves with the column count: it is the fourth of four columns, but the fifth when
    // a SHA-256 stands before it. A sixth column is the note.
    if (fields.size() == 4) {  // kind path size state
      m.State = fields[3];
    } else if (fields.size() >= 5) {
      m.Sha256 = fields[3];
      m.State = fields[4];
      if (fields.size() > 5) m.Note = fields[5];
    } else {
      ADD_FAILURE() << path << ": a line of " << fields.size() << " column(s): " << line;
      continue;
    }
    m.Kind = fields[0];
    m.Path = fields[1];
    // Text that is not a number reads as 0 and is not reported.
    m.Size = std::strtoull(fields[2].c_str(), nullptr, 10);
    lines.push_back(m);
  }
  // A test that loops over the lines would pass without checking anything if the list were empty.
  if (lines.empty()) ADD_FAILURE() << "manifest " << path << " holds no line";
  return lines;
}

// Keeps the manifest lines whose note names this start sector, and pairs each with the path the
// scanner is expected to give it.
std::vector<VolumeManifestLine> VolumeManifest(const std::string& imageName,
                                               std::uint64_t startSector) {
  std::vector<VolumeManifestLine> lines;
  const std::string tag = "start=" + std::to_string(startSector);
  for (const ManifestLine& line : ReadManifest(imageName)) {
    std::istringstream words(line.Note);
    std::string word, scannerName;
    bool ours = false;
    while (words >> word) {
      // Whole words are compared, so "start=63" does not pick up a line for "start=630".
      if (word == tag) ours = true;
      // Searching backwards from position 0 is a test for a prefix, and "scanner_name=" is 13
      // characters long.
      if (word.rfind("scanner_name=", 0) == 0) scannerName = word.substr(13);
    }
    if (!ours) continue;
    // The leading slash goes, because paths built from the tree have none.
    std::string path = line.Path.substr(1);
    // Only the last part is replaced: "docs/a.txt" with scanner_name=b.txt becomes "docs/b.txt".
    // Without a slash, npos + 1 wraps to 0 and the whole path is replaced.
    if (!scannerName.empty()) path = path.substr(0, path.rfind('/') + 1) + scannerName;
    lines.push_back({line, path});
  }
  if (lines.empty()) ADD_FAILURE() << "no line of manifest " << imageName << " has " << tag;
  return lines;
}

bool OpenImageAsDrive(Recovery& recovery, const std::string& path) {
  return OpenLogicalDrive(recovery, path).Ok();
}

// Opens the file at its end, so the position is the size. A missing file and an empty one both
// give no bytes.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The bytes are taken by value and moved into the device, so a caller can pass them with std::move
// and avoid a copy of the image.
bool OpenBytesAsDrive(Recovery& recovery, std::vector<std::uint8_t> bytes,
                      const std::string& fileSystemName) {
  return OpenLogicalDriveAs(recovery, std::make_unique<MemoryDevice>(std::move(bytes)), "memory",
                            fileSystemName)
      .Ok();
}

std::uint32_t ScanPrepared(Recovery& recovery, bool deletedOnly, WorkerPage& page) {
  page.WorkerActive = 1;
  const std::uint32_t result = ScanJob(recovery, deletedOnly ? 1 : 0, page);
  page.WorkerActive = 0;
  return result;
}

// Returns 0 when the image cannot be opened, and otherwise whatever the scan returns.
std::uint32_t ScanImage(Recovery& recovery, const std::string& path, bool deletedOnly,
                        WorkerPage& page) {
  if (!OpenImageAsDrive(recovery, path)) return 0;
  return ScanPrepared(recovery, deletedOnly, page);
}

// Goes down the tree one path part at a time, comparing names exactly. Where siblings share a
// name, the first in the chain is returned, so a deleted file and its live namesake cannot be told
// apart here.
const RecoveredItem* FindItem(const Recovery& recovery, const std::string& path) {
  const RecoveredItem* at = recovery.Tree.RootItem;
  std::stringstream ss(path);
  std::string part;
  while (at && std::getline(ss, part, '/')) {
    const std::u16string name = FromUtf8(part);
    const RecoveredItem* found = nullptr;
    for (const RecoveredItem* c = at->FirstChild; c; c = c->NextSibling) {
      if (c->Name == name) {
        found = c;
        break;
      }
    }
    // A part that is not found makes this null, which ends the walk.
    at = found;
  }
  // An empty path leaves the walk at the root, and that is answered with null just like a missing
  // item.
  return at == recovery.Tree.RootItem ? nullptr : at;
}

// Checks that the tree is a tree: an item met a second time is linked from two places or lies on a
// loop. The walk keeps its own stack and never goes into an item twice, so it ends even on a
// looped tree.
std::vector<const RecoveredItem*> ItemsReachedTwice(const Recovery& recovery) {
  std::vector<const RecoveredItem*> twice;
  // The root counts as seen from the start, so a link back to it is found as well.
  std::unordered_set<const RecoveredItem*> seen{recovery.Tree.RootItem};
  std::vector<const RecoveredItem*> folders;
  if (recovery.Tree.RootItem) folders.push_back(recovery.Tree.RootItem);
  while (!folders.empty()) {
    const RecoveredItem* folder = folders.back();
    folders.pop_back();
    for (const RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) {
      if (!seen.insert(c).second) {
        twice.push_back(c);
        break;  // the rest of the chain was reached with it, or the chain loops
      }
      if (c->FirstChild) folders.push_back(c);
    }
  }
  return twice;
}

std::vector<std::pair<std::string, const RecoveredItem*>> ItemsWithPaths(const Recovery& recovery) {
  std::vector<std::pair<std::string, const RecoveredItem*>> out;
  // Every listing a test makes also checks that each item has exactly one place in the tree.
  if (const auto twice = ItemsReachedTwice(recovery); !twice.empty()) {
    // The walk below is not started on such a tree, where a loop could keep it going without end.
    ADD_FAILURE() << twice.size() << " item(s) reached twice, the first named "
                  << ToUtf8(twice.front()->Name);
    return out;
  }
  std::vector<std::string> stack;
  WalkTree(recovery.Tree.RootItem, [&](const RecoveredItem* item, int depth) {
    // Cuts the stack back to the ancestors of this item. After "a/b/c" at depth 2, an item "d" at
    // depth 1 leaves only "a", and its path becomes "a/d". This needs each folder to be visited
    // before its children.
    stack.resize(static_cast<std::size_t>(depth));
    stack.push_back(ToUtf8(item->Name));
    std::string joined;
    for (const auto& part : stack) joined += (joined.empty() ? "" : "/") + part;
    out.emplace_back(std::move(joined), item);
    return true;
  });
  return out;
}

// Folders end in a slash, so "docs/" and a file named "docs" stay different in a listing.
std::vector<std::string> ListPaths(const Recovery& recovery) {
  std::vector<std::string> paths;
  for (const auto& [path, item] : ItemsWithPaths(recovery))
    paths.push_back(path + (item->IsFolder() ? "/" : ""));
  return paths;
}

// Output comes back through the pipe while errors go to a temporary file, which keeps the two
// apart. The arguments reach the shell as they are, so the caller must quote paths with spaces.
// Input is /dev/null, so the program cannot wait on the test's terminal.
CliResult RunCli(const std::string& args, const std::string& launcher) {
  char errName[] = "/tmp/velmora-cli-err-XXXXXX";
  const int errFd = ::mkstemp(errName);
  if (errFd < 0) return {};
  ::close(errFd);
  const std::string command = (launcher.empty() ? "" : launcher + " ") + VELMORA_CLI + " " + args +
                              " 2>'" + errName + "' </dev/null";
  CliResult result;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Out.append(buffer, n);
    const int status = ::pclose(pipe);
    // Here -1 stands for a shell that did not exit normally; it is not an exit code of the
    // program.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Read only after pclose has waited for the command, when its error text is complete.
  result.Err = [&] {
    std::ifstream err(errName);
    return std::string(std::istreambuf_iterator<char>(err), {});
  }();
  ::unlink(errName);
  return result;
}

bool HasTool(const std::string& tool) {
  return std::system(("command -v '" + tool + "' >/dev/null 2>&1").c_str()) == 0;
}

// An empty value counts as not set, but any other text counts as set, even "0".
bool OraclesRequired() {
  const char* value = std::getenv("VELMORA_REQUIRE_ORACLES");
  return value && *value;
}

// Returns an empty string when every tool is there, and otherwise a text such as "not installed:
// fls, mcopy".
std::string MissingTools(std::initializer_list<std::string> tools) {
  std::string missing;
  for (const std::string& tool : tools) {
    if (!HasTool(tool)) missing += (missing.empty() ? "" : ", ") + tool;
  }
  return missing.empty() ? missing : "not installed: " + missing;
}

// Returns false whenever a tool is missing, so the caller skips its check. The variable only
// decides whether that is a test failure or a note on the error stream.
bool HaveOracles(std::initializer_list<std::string> tools) {
  const std::string missing = MissingTools(tools);
  if (missing.empty()) return true;
  if (OraclesRequired()) {
    ADD_FAILURE() << missing << " (VELMORA_REQUIRE_ORACLES is set)";
  } else {
    std::cerr << "Leaving out a check, " << missing << "\n";
  }
  return false;
}

// The tool's error text is dropped, so a failed run looks the same as an image without entries.
// Callers should treat an empty list with care.
std::vector<ListedEntry> FlsEntries(const std::string& image, const std::string& options) {
  std::vector<ListedEntry> out;
  const std::string command = "fls -l " + options + " '" + image + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    // The size is the seventh column, so a shorter line cannot be an entry.
    if (fields.size() < 7) continue;
    // fields[0] is "NAME/META [*] ADDRESS:" with types such as r, d, V and "-" for unknown.
    const std::string& type = fields[0];
    ListedEntry e;
    e.Path = fields[1];
    // Either half of the type may say folder: "d/-" matches the first test and "-/d" the second.
    e.Folder = type.rfind("d/", 0) == 0 || type.rfind("/d", 1) == 1;
    e.Deleted = type.find(" * ") != std::string::npos;
    e.Size = std::strtoull(fields[6].c_str(), nullptr, 10);
    const std::size_t space = type.find_last_of(' ');
    // Takes what follows the last space without the closing colon. In "r/r * 12-128-1:" the space
    // is at 5 and the length is 15, so 8 characters from 6 give "12-128-1".
    e.Address = type.substr(space + 1, type.size() - space - 2);
    out.push_back(e);
  }
  ::pclose(pipe);
  return out;
}

// Puts a scanned tree into the same form as FlsEntries, so the two lists can be compared. The
// values are given by position and must follow the order of the fields in ListedEntry.
std::vector<ListedEntry> TreeEntries(const Recovery& recovery) {
  std::vector<ListedEntry> out;
  for (const auto& [path, item] : ItemsWithPaths(recovery)) {
    out.push_back(
        {path, item->IsFolder(), !item->IsInUse(), item->Size, std::to_string(item->Key)});
  }
  return out;
}

// Hands the bytes to sha256sum through a temporary file, so the digest does not depend on the
// program's own code. Returns an empty string when no digest could be read.
std::string Sha256Hex(const std::vector<std::uint8_t>& bytes) {
  char name[] = "/tmp/velmora-sha-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return {};
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked for, so each round goes on from where the last one
    // stopped.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  std::string command = std::string("sha256sum '") + name + "'";
  std::string hex;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[65] = {};
    // The digest is the first 64 characters of the line, and the file name after it is not read.
    // The 65th byte of the buffer stays zero.
    if (std::fread(buffer, 1, 64, pipe) == 64) hex.assign(buffer, 64);
    ::pclose(pipe);
  }
  ::unlink(name);
  return hex;
}

// Builds a FAT16 image whose files have long names of any 16-bit units. Files are first copied in
// under placeholder names, and the units are then written straight into the directory entries. The
// short names keep the placeholder, so the checksum that ties each long entry to its short one
// stays right.
bool MakeFatImageWithNames(const std::string& path, const std::vector<std::u16string>& stems) {
  const std::string content = path + ".content";
  // Four sectors make a 2 KiB cluster, so 40 MiB gives about 20,000 clusters, well inside the
  // range of FAT16.
  std::string make = "rm -f '" + path + "' && truncate -s 40M '" + path +
                     "' && mkfs.vfat -F 16 -s 4 '" + path + "' >/dev/null";
  for (std::size_t i = 0; i < stems.size(); ++i) {
    // Stem 0 becomes thirteen times "A", stem 1 thirteen times "B". Thirteen units fill one
    // long-name entry exactly and ".txt" falls into another, so a stem can be replaced without
    // touching the extension. Only 26 stems have a letter.
    const std::string placeholder(13, static_cast<char>('A' + i));
    make += " && echo 'file " + std::to_string(i) + "' > '" + content + "' && mcopy -i '" + path +
            "' '" + content + "' '::" + placeholder + ".txt'";
  }
  make += " && rm -f '" + content + "'";
  if (std::system(make.c_str()) != 0) return false;
  std::vector<std::uint8_t> image = ReadWholeFile(path);
  // Where the 13 units of a long-name entry lie in it.
  static constexpr int kUnitOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  for (std::size_t i = 0; i < stems.size(); ++i) {
    // A shorter stem would leave placeholder letters behind, and a longer one would not fit the
    // entry.
    if (stems[i].size() != 13) return false;
    const auto letter = static_cast<std::uint8_t>('A' + i);
    bool patched = false;
    // Directory entries are 32 bytes and aligned to that, so stepping through the whole image
    // finds them without working out where the directory starts. The search stops at the first
    // match.
    for (std::size_t entry = 0; entry + 32 <= image.size() && !patched; entry += 32) {
      // Byte 11 holds the attributes, and 0x0F marks a long-name entry.
      if (image[entry + 11] != 0x0F) continue;
      bool placeholder = true;
      for (const int offset : kUnitOffsets) {
        placeholder =
            placeholder && image[entry + offset] == letter && image[entry + offset + 1] == 0;
      }
      if (!placeholder) continue;
      for (int k = 0; k < 13; ++k) {
        // Units are stored low byte first: 0x0416 is written as 0x16, 0x04.
        image[entry + kUnitOffsets[k]] = static_cast<std::uint8_t>(stems[i][k] & 0xFF);
        image[entry + kUnitOffsets[k] + 1] = static_cast<std::uint8_t>(stems[i][k] >> 8);
      }
      patched = true;
    }
    if (!patched) return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out);
}

}  // namespace velmora::test
