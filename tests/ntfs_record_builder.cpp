/*
 * Lays out MFT records and their parts as little-endian fields at fixed offsets.
 * StandardInformation and FileName make attribute values, which Resident wraps in a header;
 * Resident and NonResident both hand the finished attribute to Raw, which appends it at the
 * running offset `at_`. Finish closes a copy of the record, and its sector-tail step has to come
 * after everything else is in place.
 */
#include "ntfs_record_builder.h"

#include <stdexcept>

namespace velmora::test {

namespace {

constexpr std::size_t kUsaOffset = 0x30;
constexpr std::size_t kFirstAttribute = 0x38;

// Rounds up to a multiple of 8: 26 becomes 32, and 32 stays 32.
std::size_t Align8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

void PutName(Bytes& b, std::size_t off, const std::u16string& name) {
  for (std::size_t i = 0; i < name.size(); ++i) PutLe(b, off + 2 * i, name[i], 2);
}

}  // namespace

void PutLe(Bytes& b, std::size_t off, std::uint64_t v, std::size_t width) {
  // Writing past the end grows the buffer with zeros, so a wrong offset changes the length instead
  // of failing.
  if (b.size() < off + width) b.resize(off + width, 0);
  for (std::size_t i = 0; i < width; ++i) b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t FileTimeOf(std::chrono::year_month_day date) {
  using namespace std::chrono;
  // FILETIME counts 100 ns steps from 1601-01-01, and a day has 86,400 × 10,000,000 of them, so
  // 1601-01-02 gives 864,000,000,000.
  const auto since = sys_days{date} - sys_days{year{1601} / January / 1};
  return static_cast<std::uint64_t>(since.count()) * 864'000'000'000ULL;
}

Bytes StandardInformation(std::uint64_t created, std::uint64_t accessed) {
  // The creation time also fills the two change times at 0x08 and 0x10; only last access differs.
  Bytes v(0x48, 0);
  PutLe(v, 0x00, created, 8);
  PutLe(v, 0x08, created, 8);
  PutLe(v, 0x10, created, 8);
  PutLe(v, 0x18, accessed, 8);
  return v;
}

Bytes FileName(std::uint32_t parent, std::uint8_t nameSpace, const std::u16string& name) {
  Bytes v(0x42 + 2 * name.size(), 0);
  PutLe(v, 0x00, parent, 4);
  PutLe(v, 0x06, 1, 2);  // sequence number, dropped by the reader
  // The length is one byte counting UTF-16 units, so a name can have at most 255.
  v[0x40] = static_cast<std::uint8_t>(name.size());
  v[0x41] = nameSpace;
  PutName(v, 0x42, name);
  return v;
}

Bytes ListEntry(std::uint32_t type, std::uint32_t record, std::uint16_t id, std::uint64_t firstVcn,
                const std::u16string& name) {
  // The name follows the 0x1A-byte header directly and the entry is padded: 5 units give 26 + 10 =
  // 36, rounded up to 40.
  Bytes e(Align8(0x1A + 2 * name.size()), 0);
  PutLe(e, 0x00, type, 4);
  PutLe(e, 0x04, e.size(), 2);
  e[0x06] = static_cast<std::uint8_t>(name.size());
  e[0x07] = 0x1A;
  PutLe(e, 0x08, firstVcn, 8);
  PutLe(e, 0x10, record, 4);
  PutLe(e, 0x16, 1, 2);  // sequence number
  PutLe(e, 0x18, id, 2);
  PutName(e, 0x1A, name);
  return e;
}

RecordBuilder::RecordBuilder(std::uint16_t flags, std::size_t size)
    : bytes_(size, 0), at_(kFirstAttribute) {
  bytes_[0] = 'F', bytes_[1] = 'I', bytes_[2] = 'L', bytes_[3] = 'E';
  PutLe(bytes_, 0x04, kUsaOffset, 2);
  // One word for the sequence number and one for each sector's saved tail: 1024 bytes give 3
  // words, which end at 0x36, below the first attribute.
  PutLe(bytes_, 0x06, size / 512 + 1, 2);
  PutLe(bytes_, 0x14, kFirstAttribute, 2);
  PutLe(bytes_, 0x16, flags, 2);
  PutLe(bytes_, 0x1C, size, 4);
}

RecordBuilder& RecordBuilder::Base(std::uint64_t reference) {
  PutLe(bytes_, 0x20, reference, 8);
  return *this;
}

RecordBuilder& RecordBuilder::Resident(std::uint32_t type, std::uint16_t id, const Bytes& value,
                                       const std::u16string& name) {
  // Name and value are each padded to 8: a 3-unit name ends at 30, so the value starts at 32, and
  // 5 value bytes make the attribute 40 long.
  const std::size_t valueOffset = Align8(0x18 + 2 * name.size());
  Bytes a(Align8(valueOffset + value.size()), 0);
  PutLe(a, 0x00, type, 4);
  PutLe(a, 0x04, a.size(), 4);
  a[0x09] = static_cast<std::uint8_t>(name.size());
  PutLe(a, 0x0A, 0x18, 2);
  PutLe(a, 0x0E, id, 2);
  PutLe(a, 0x10, value.size(), 4);
  PutLe(a, 0x14, valueOffset, 2);
  PutName(a, 0x18, name);
  std::copy(value.begin(), value.end(), a.begin() + static_cast<std::ptrdiff_t>(valueOffset));
  return Raw(a);
}

RecordBuilder& RecordBuilder::NonResident(std::uint32_t type, std::uint16_t id,
                                          std::uint64_t firstVcn, std::uint64_t lastVcn,
                                          std::uint64_t dataSize, const Bytes& runs,
                                          const std::u16string& name) {
  const std::size_t runOffset = Align8(0x40 + 2 * name.size());
  // The extra byte keeps a zero after the runs to end the list, even when they fill a multiple of
  // 8: 8 run bytes without a name take 80 bytes, not 72.
  Bytes a(Align8(runOffset + runs.size() + 1), 0);
  PutLe(a, 0x00, type, 4);
  PutLe(a, 0x04, a.size(), 4);
  a[0x08] = 1;
  a[0x09] = static_cast<std::uint8_t>(name.size());
  PutLe(a, 0x0A, 0x40, 2);
  PutLe(a, 0x0E, id, 2);
  PutLe(a, 0x10, firstVcn, 8);
  PutLe(a, 0x18, lastVcn, 8);
  PutLe(a, 0x20, runOffset, 2);
  PutLe(a, 0x28, dataSize, 8);
  PutLe(a, 0x30, dataSize, 8);
  PutLe(a, 0x38, dataSize, 8);
  PutName(a, 0x40, name);
  std::copy(runs.begin(), runs.end(), a.begin() + static_cast<std::ptrdiff_t>(runOffset));
  return Raw(a);
}

RecordBuilder& RecordBuilder::Raw(const Bytes& attribute) {
  // The 8 bytes held back are for the end marker, so a default record has room for 1024 - 56 - 8 =
  // 960 bytes of attributes.
  if (at_ + attribute.size() + 8 > bytes_.size()) {
    throw std::length_error("the attribute does not fit in the record");
  }
  std::copy(attribute.begin(), attribute.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at_));
  at_ += attribute.size();
  return *this;
}

Bytes RecordBuilder::Finish(std::uint16_t sequence) {
  Bytes b = bytes_;
  PutLe(b, at_, 0xFFFFFFFF, 4);
  PutLe(b, 0x18, at_ + 8, 4);
  PutLe(b, kUsaOffset, sequence, 2);
  // Each sector's last two bytes (at 0x1FE, then 0x3FE) are saved in the array before the sequence
  // number replaces them; the other order would lose them.
  for (std::size_t i = 0; (i + 1) * 512 <= b.size(); ++i) {
    const std::size_t tail = i * 512 + 0x1FE;
    b[kUsaOffset + 2 + 2 * i] = b[tail];
    b[kUsaOffset + 3 + 2 * i] = b[tail + 1];
    PutLe(b, tail, sequence, 2);
  }
  return b;
}

}  // namespace velmora::test
