// Disk images in containers: every kind, made by its own tool from a raw fixture, reads back as
// exactly that raw fixture, and the commands work on it as on the raw image. E01 specifics: the
// stored hashes, verify, segment files, and a chunk that fails its checksum reading as a failed
// read.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "images/image_source.h"
#include "test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string FormatsDir() { return std::string(VELMORA_FIXTURE_DIR) + "/formats"; }

struct FormatsManifest {
  struct Container {
    std::string Name, Raw, Format;
  };
  std::vector<Container> Containers;
  std::string Md5, Sha1;  // of table_mbr.img
  std::string CorruptFile;
  std::uint64_t CorruptOffset = 0;
};

FormatsManifest ReadFormats() {
  FormatsManifest manifest;
  std::ifstream in(std::string(VELMORA_MANIFEST_DIR) + "/formats/formats.manifest");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# md5 of table_mbr.img: ", 0) == 0) manifest.Md5 = line.substr(24);
    if (line.rfind("# sha1 of table_mbr.img: ", 0) == 0) manifest.Sha1 = line.substr(25);
    if (line.empty() || line[0] == '#') continue;
    std::stringstream words(line);
    std::string a, b, c;
    std::getline(words, a, '\t');
    std::getline(words, b, '\t');
    std::getline(words, c, '\t');
    if (a == "corrupt") {
      manifest.CorruptFile = b;
      manifest.CorruptOffset = std::stoull(c);
    } else {
      manifest.Containers.push_back({a, b, c});
    }
  }
  EXPECT_FALSE(manifest.Containers.empty()) << "formats.manifest holds no container";
  return manifest;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A scratch folder removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "velmora-formats-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// `image` opens as `format` and reads, in pieces of every alignment, as the raw fixture `raw`.
void ExpectReadsAs(const std::string& image, const std::string& format, const std::string& raw) {
  SCOPED_TRACE(image);
  const OpenedImage opened = OpenImage(image);
  ASSERT_TRUE(opened.Ok()) << opened.FailureText();
  EXPECT_EQ(ImageFormatName(opened.Format), format);
  const std::vector<std::uint8_t> expected = test::ReadWholeFile(test::FixturePath(raw));
  ASSERT_EQ(opened.Source->Size(), expected.size());
  // Pieces of odd sizes, so that reads cross chunks, grains, blocks and segment files.
  std::vector<std::uint8_t> piece(1'000'003);
  for (std::uint64_t at = 0; at < expected.size(); at += piece.size()) {
    ASSERT_TRUE(opened.Source->ReadAt(at, piece)) << "at " << at;
    const std::size_t n = std::min<std::size_t>(piece.size(), expected.size() - at);
    ASSERT_TRUE(std::equal(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n),
                           expected.begin() + static_cast<std::ptrdiff_t>(at)))
        << "bytes differ in the piece at " << at;
    // Past the end: zeros, never stale bytes.
    ASSERT_TRUE(std::all_of(piece.begin() + static_cast<std::ptrdiff_t>(n), piece.end(),
                            [](std::uint8_t b) { return b == 0; }));
  }
  std::vector<std::uint8_t> past(512);
  EXPECT_FALSE(opened.Source->ReadAt(expected.size(), past));
}

TEST(ImageFormats, EveryCommittedContainerReadsAsItsRawFixture) {
  for (const auto& container : ReadFormats().Containers) {
    ExpectReadsAs(FormatsDir() + "/" + container.Name, container.Format, container.Raw);
  }
  // A monolithic VMDK renamed: its descriptor still names the file by its old name.
  const TempFolder temp;
  fs::copy_file(FormatsDir() + "/mbr.vmdk", temp.Path() + "/evidence copy.vmdk");
  ExpectReadsAs(temp.Path() + "/evidence copy.vmdk", "VMDK", "table_mbr.img");
}

// The containers as large as the disk, made here by their tools: split raw in both namings,
// flat VMDK, fixed VHD and VHDX.
TEST(ImageFormats, FullSizeContainersMadeByTheirToolsRead) {
  VELMORA_REQUIRE_TOOLS("split", "qemu-img");
  const TempFolder temp;
  const std::string raw = test::FixturePath("ntfs_4k.img");
  const std::string t = temp.Path();
  ASSERT_EQ(std::system(("split -b 6000000 -a 3 --numeric-suffixes=1 " + Quote(raw) + " " +
                         Quote(t + "/disk.") + " && split -b 2000000 " + Quote(raw) + " " +
                         Quote(t + "/stick.") + " && qemu-img convert -O vmdk -o " +
                         "subformat=monolithicFlat " + Quote(raw) + " " + Quote(t + "/flat.vmdk") +
                         " && qemu-img convert -O vpc -o subformat=fixed,force_size=on " +
                         Quote(raw) + " " + Quote(t + "/fixed.vhd") +
                         " && qemu-img convert -O vhdx -o subformat=fixed " + Quote(raw) + " " +
                         Quote(t + "/fixed.vhdx"))
                            .c_str()),
            0);
  EXPECT_EQ(SplitImageParts(t + "/disk.001").size(), 3u);
  EXPECT_EQ(SplitImageParts(t + "/stick.aa").size(), 9u);
  EXPECT_TRUE(SplitImageParts(t + "/disk.002").empty()) << "only the first part starts a series";
  ExpectReadsAs(t + "/disk.001", "split raw", "ntfs_4k.img");
  ExpectReadsAs(t + "/stick.aa", "split raw", "ntfs_4k.img");
  ExpectReadsAs(t + "/flat.vmdk", "VMDK", "ntfs_4k.img");
  ExpectReadsAs(t + "/fixed.vhd", "VHD", "ntfs_4k.img");
  ExpectReadsAs(t + "/fixed.vhdx", "VHDX", "ntfs_4k.img");
  // The later part alone is just a raw file.
  const OpenedImage second = OpenImage(t + "/disk.002");
  ASSERT_TRUE(second.Ok());
  EXPECT_EQ(second.Format, ImageFormat::Raw);

  // The commands on a volume in a split image or a fixed VHD: the same as on the raw image.
  const test::CliResult plain = test::RunCli("list --all --json " + Quote(raw));
  for (const char* image : {"/stick.aa", "/fixed.vhd"}) {
    const test::CliResult listed = test::RunCli("list --all --json " + Quote(t + image));
    EXPECT_EQ(listed.ExitCode, 0) << listed.Err;
    EXPECT_EQ(listed.Out, plain.Out) << image;
  }
}

// The commands see in each container what they see in the raw disk.
TEST(ImageFormats, CommandsListTheSameAsOnTheRawDisk) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mbr.E01", "table_mbr.img"},        {"mbr_split.vmdk", "table_mbr.img"},
      {"mbr_child.vmdk", "table_mbr.img"}, {"gpt.vhd", "table_gpt.img"},
      {"gpt.vhdx", "table_gpt.img"},       {"gpt_child.qcow2", "table_gpt.img"}};
  for (const auto& [container, raw] : cases) {
    SCOPED_TRACE(container);
    const std::string image = FormatsDir() + "/" + container;
    const test::CliResult volumes = test::RunCli("volumes " + Quote(image));
    const test::CliResult rawVolumes = test::RunCli("volumes " + Quote(test::FixturePath(raw)));
    EXPECT_EQ(volumes.ExitCode, 0) << volumes.Err;
    EXPECT_EQ(volumes.Out, rawVolumes.Out);
    for (const char* volume : {"1", "2"}) {
      const std::string args = std::string("list --all --json --volume ") + volume + " ";
      const test::CliResult listed = test::RunCli(args + Quote(image));
      EXPECT_EQ(listed.ExitCode, 0) << listed.Err;
      EXPECT_EQ(listed.Out, test::RunCli(args + Quote(test::FixturePath(raw))).Out);
    }
  }
  // The lost-partition sweep reads the whole container.
  const test::CliResult swept = test::RunCli("partitions " + Quote(FormatsDir() + "/gpt.qcow2"));
  EXPECT_EQ(swept.ExitCode, 0) << swept.Err;
  EXPECT_EQ(swept.Out, test::RunCli("partitions " + Quote(test::FixturePath("table_gpt.img"))).Out);
}

TEST(ImageFormats, E01HashesAreShownAndVerified) {
  const FormatsManifest manifest = ReadFormats();
  const std::string image = FormatsDir() + "/mbr.E01";
  const test::CliResult volumes = test::RunCli("volumes --json " + Quote(image));
  ASSERT_EQ(volumes.ExitCode, 0) << volumes.Err;
  EXPECT_NE(volumes.Out.find("\"imageFormat\": \"E01\", \"storedMd5\": \"" + manifest.Md5 +
                             "\", \"storedSha1\": \"" + manifest.Sha1 + "\""),
            std::string::npos)
      << volumes.Out;
  const test::CliResult raw =
      test::RunCli("volumes --json " + Quote(test::FixturePath("table_mbr.img")));
  EXPECT_NE(raw.Out.find("\"imageFormat\": \"raw\", \"storedMd5\": null"), std::string::npos);

  const test::CliResult verified = test::RunCli("verify " + Quote(image));
  EXPECT_EQ(verified.ExitCode, 0) << verified.Out << verified.Err;
  EXPECT_NE(verified.Out.find("MD5  computed " + manifest.Md5 + "  match"), std::string::npos);
  EXPECT_NE(verified.Out.find("Verified"), std::string::npos);

  const test::CliResult notEwf = test::RunCli("verify " + Quote(FormatsDir() + "/gpt.qcow2"));
  EXPECT_EQ(notEwf.ExitCode, 1);
  EXPECT_NE(notEwf.Err.find("not an E01"), std::string::npos) << notEwf.Err;
}

// A chunk whose stored bytes changed fails its checksum: the file whose content lies there is
// incomplete (exit 3, its byte range named), the rest of the image reads, and verify fails.
TEST(ImageFormats, E01ChunkFailingItsChecksumIsAFailedRead) {
  const FormatsManifest manifest = ReadFormats();
  std::string bigSha;
  for (const auto& line : test::ReadManifest("ntfs_4k")) {
    if (line.Path == "/Folder/big.bin") bigSha = line.Sha256;
  }
  const std::string intact = FormatsDir() + "/ntfs4k.E01";
  const test::CliResult whole = test::RunCli("cat " + Quote(intact) + " Folder/big.bin");
  ASSERT_EQ(whole.ExitCode, 0) << whole.Err;
  EXPECT_EQ(test::Sha256Hex({whole.Out.begin(), whole.Out.end()}), bigSha);

  const TempFolder temp;
  for (const char* segment : {"ntfs4k.E01", "ntfs4k.E02", "ntfs4k.E03"}) {
    fs::copy_file(FormatsDir() + "/" + segment, temp.Path() + "/" + segment);
  }
  {
    std::fstream file(temp.Path() + "/" + manifest.CorruptFile,
                      std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(static_cast<std::streamoff>(manifest.CorruptOffset));
    const char was = static_cast<char>(file.get());
    file.seekp(static_cast<std::streamoff>(manifest.CorruptOffset));
    file.put(static_cast<char>(was ^ 0x5A));
  }
  const std::string damaged = temp.Path() + "/ntfs4k.E01";
  const test::CliResult cut = test::RunCli("cat " + Quote(damaged) + " Folder/big.bin");
  EXPECT_EQ(cut.ExitCode, 3) << cut.Err;
  EXPECT_NE(cut.Err.find("big.bin"), std::string::npos) << cut.Err;
  EXPECT_EQ(cut.Out.size(), whole.Out.size());
  EXPECT_NE(cut.Out, whole.Out);
  // Another file reads whole.
  const test::CliResult small = test::RunCli("cat --all " + Quote(damaged) + " small.txt");
  EXPECT_EQ(small.ExitCode, 0) << small.Err;

  const test::CliResult verified = test::RunCli("verify " + Quote(damaged));
  EXPECT_EQ(verified.ExitCode, 4) << verified.Out << verified.Err;
  EXPECT_NE(verified.Out.find("checksum error: sectors"), std::string::npos) << verified.Out;
  EXPECT_NE(verified.Out.find("FAILED"), std::string::npos);
}

// libewf's chunk checksums come to this program's adler32(): it must give zlib's own values
// (adler32_z, which is not replaced) for every length and starting value libewf may pass.
TEST(ImageFormats, TheChunkChecksumIsZlibsAdler32) {
  std::vector<unsigned char> bytes(100000);
  std::uint32_t state = 12345;
  for (unsigned char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<unsigned char>(state >> 24);
  }
  // The one libewf binds to, found as the dynamic linker finds it: this program's, not libz's.
  Dl_info found{};
  ASSERT_NE(::dladdr(::dlsym(RTLD_DEFAULT, "adler32"), &found), 0);
  EXPECT_EQ(std::string(found.dli_fname).find("libz"), std::string::npos) << found.dli_fname;
  EXPECT_EQ(::adler32(0, nullptr, 0), 1u);
  const auto* text = reinterpret_cast<const unsigned char*>("Wikipedia");
  EXPECT_EQ(::adler32(1, text, 9), 0x11E60398u);
  for (const unsigned length : {0u, 1u, 15u, 32u, 5552u, 5553u, 32768u, 65537u, 100000u}) {
    for (const unsigned long start : {1ul, 0x12345678ul}) {
      EXPECT_EQ(::adler32(start, bytes.data(), length), ::adler32_z(start, bytes.data(), length))
          << length << " from " << start;
    }
  }
}

TEST(ImageFormats, MissingPiecesAreNamed) {
  const TempFolder temp;
  // A child without its parent beside it.
  fs::copy_file(FormatsDir() + "/gpt_child.qcow2", temp.Path() + "/gpt_child.qcow2");
  const test::CliResult orphan = test::RunCli("list " + Quote(temp.Path() + "/gpt_child.qcow2"));
  EXPECT_EQ(orphan.ExitCode, 1);
  EXPECT_NE(orphan.Err.find("Failed to open drive."), std::string::npos) << orphan.Err;
  EXPECT_NE(orphan.Err.find("parent disk"), std::string::npos) << orphan.Err;
  EXPECT_NE(orphan.Err.find("gpt.qcow2"), std::string::npos) << orphan.Err;

  // A split sparse VMDK without its extent.
  fs::copy_file(FormatsDir() + "/mbr_split.vmdk", temp.Path() + "/mbr_split.vmdk");
  const test::CliResult run = test::RunCli("volumes " + Quote(temp.Path() + "/mbr_split.vmdk"));
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("This VMDK image could not be read."), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace velmora
