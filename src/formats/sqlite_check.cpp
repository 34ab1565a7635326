#include <vector>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

constexpr int kMaxTreeDepth = 20;

struct Database {
  Bytes B{};
  std::uint64_t PageSize = 0;
  std::uint64_t Pages = 0;
  std::vector<bool> Visited;
  std::uint64_t Failed = 0;

  std::uint64_t PageStart(std::uint64_t page) const { return (page - 1) * PageSize; }
};

// A b-tree page and the pages below it: the page type, the cell pointers within the page, the
// child page numbers within the file, no page reached twice. A bad page number fails where it
// was read (pointedFrom).
void WalkTree(Database& db, std::uint64_t page, std::uint64_t pointedFrom, int depth) {
  if (db.Failed != 0) return;
  if (page == 0 || page > db.Pages || db.Visited[page] || depth > kMaxTreeDepth) {
    db.Failed = pointedFrom;
    return;
  }
  const std::uint64_t start = db.PageStart(page);
  db.Visited[page] = true;
  const std::uint64_t header = page == 1 ? 100 : start;
  const std::uint8_t type = U8(db.B, header);
  const bool interior = type == 0x02 || type == 0x05;
  if (type != 0x02 && type != 0x05 && type != 0x0A && type != 0x0D) {
    db.Failed = header;
    return;
  }
  const std::uint64_t cells = Be16(db.B, header + 3);
  const std::uint64_t pointers = header + (interior ? 12 : 8);
  if (pointers + 2 * cells > start + db.PageSize) {
    db.Failed = header + 3;
    return;
  }
  for (std::uint64_t i = 0; i < cells && db.Failed == 0; ++i) {
    const std::uint64_t cell = Be16(db.B, pointers + 2 * i);
    if (cell < pointers + 2 * cells - start || cell + 4 > db.PageSize) {
      db.Failed = pointers + 2 * i;
      return;
    }
    if (interior) WalkTree(db, Be32(db.B, start + cell), start + cell, depth + 1);
  }
  if (interior) WalkTree(db, Be32(db.B, header + 8), header + 8, depth + 1);
}

}  // namespace

ContentCheck CheckSqlite(Bytes b) {
  if (!Matches(b, 0, std::string_view("SQLite format 3\0", 16)))
    return ContentCheck::NotThisFormat();
  if (!Has(b, 0, 100)) return ContentCheck::DamagedAt(b.size());
  std::uint64_t pageSize = Be16(b, 16);
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return ContentCheck::DamagedAt(16);
  const std::uint64_t pages = Be32(b, 28);
  // The page count in the header is only kept by writers that also keep the version number.
  if (pages == 0 || Be32(b, 24) != Be32(b, 92)) return ContentCheck::DamagedAt(28);
  const std::uint64_t size = pageSize * pages;
  Database db;
  db.B = b;
  db.PageSize = pageSize;
  db.Pages = pages;
  if (!Has(b, 0, size)) {
    // Walk what is there; a failure before the cut says more than the cut.
    db.Pages = b.size() / pageSize;
    if (db.Pages == 0) return ContentCheck::DamagedAt(b.size());
  }
  db.Visited.assign(db.Pages + 1, false);
  WalkTree(db, 1, 100, 0);
  if (db.Failed != 0) return ContentCheck::DamagedAt(db.Failed);
  // The free-list trunk pages.
  std::uint64_t trunk = Be32(b, 32);
  std::uint64_t pointedFrom = 32;
  for (std::uint64_t n = 0; trunk != 0; ++n) {
    if (trunk > db.Pages || n > db.Pages) {
      // Past the bytes there are but within the pages the header counts: the file is cut short.
      if (trunk <= pages && n <= db.Pages) return ContentCheck::DamagedAt(b.size());
      return ContentCheck::DamagedAt(pointedFrom);
    }
    const std::uint64_t start = db.PageStart(trunk);
    pointedFrom = start;
    if (Be32(b, start + 4) > pageSize / 4 - 2) return ContentCheck::DamagedAt(start + 4);
    trunk = Be32(b, start);
  }
  if (!Has(b, 0, size)) return ContentCheck::DamagedAt(b.size());
  return ContentCheck::Valid(size);
}

}  // namespace velmora
