// Hand-built MFT records and attribute lists for the NTFS record tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::test {

using Bytes = std::vector<std::uint8_t>;

void PutLe(Bytes& b, std::size_t off, std::uint64_t v, std::size_t width);

// FILETIME of midnight UTC of a calendar date.
std::uint64_t FileTimeOf(std::chrono::year_month_day date);

// A $STANDARD_INFORMATION value with these times.
Bytes StandardInformation(std::uint64_t created, std::uint64_t accessed);
// A $FILE_NAME value: parent record, namespace (1 Win32, 2 DOS, 3 both), name.
Bytes FileName(std::uint32_t parent, std::uint8_t nameSpace, const std::u16string& name);
// One attribute-list entry.
Bytes ListEntry(std::uint32_t type, std::uint32_t record, std::uint16_t id, std::uint64_t firstVcn,
                const std::u16string& name = {});

// An MFT record built attribute by attribute; Finish() writes the end marker and the
// update-sequence array as a disk holds them (sector tails replaced by the sequence number).
class RecordBuilder {
 public:
  explicit RecordBuilder(std::uint16_t flags = 1, std::size_t size = 1024);
  RecordBuilder& Base(std::uint64_t reference);
  RecordBuilder& Resident(std::uint32_t type, std::uint16_t id, const Bytes& value,
                          const std::u16string& name = {});
  RecordBuilder& NonResident(std::uint32_t type, std::uint16_t id, std::uint64_t firstVcn,
                             std::uint64_t lastVcn, std::uint64_t dataSize, const Bytes& runs,
                             const std::u16string& name = {});
  // Raw attribute bytes, for damaged headers.
  RecordBuilder& Raw(const Bytes& attribute);
  Bytes Finish(std::uint16_t sequence = 0x0A0B);

 private:
  Bytes bytes_;
  std::size_t at_;
};

}  // namespace velmora::test
