#include <iostream>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "carving/carved_item.h"
#include "cli/commands.h"
#include "cli/filter_options.h"
#include "cli/item_path.h"
#include "cli/json_text.h"
#include "cli/source_session.h"
#include "output/content_verdict.h"
#include "presentation/string_table.h"
#include "saved_scan/scan_file.h"
#include "volume/dos_date.h"
#include "volume/file_time.h"
#include "volume/item_filter.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"
#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora::cli {

namespace {

struct ListOptions {
  SourceOptions Source;
  bool Json = false;
  bool CheckContent = false;
  FilterOptions Filter;
  std::string SaveScan;  // where to save the scan, for --from-scan later
};

// With a filter, the matching files and the folders that lead to them; null: everything.
using ShownItems = std::unordered_set<const RecoveredItem*>;

ShownItems MatchingItems(RecoveredTree& tree, const ItemFilter& filter) {
  ShownItems shown;
  if (!tree.RootItem) return shown;
  const TreeIndex index(tree.RootItem);
  for (const FilteredFile& file : CollectMatches(index, filter)) {
    for (const RecoveredItem* at = file.Item; at && at != tree.RootItem; at = at->Parent) {
      if (!shown.insert(at).second) break;
    }
  }
  return shown;
}

// The listing walks also fill the totals, which saves a second pass over the tree. Dates are
// ISO 8601, which sorts and parses; the modification time to the minute ("YYYY-MM-DD HH:MM").
void PrintText(const RecoveredTree& tree, const ShownItems* shown, TreeTotals& totals,
               OutputBuffer& out) {
  char date[kDosDateTextLength];
  char time[kIsoTimeTextLength];
  IsoDayCache days;
  WalkTree(tree.RootItem, [&](const RecoveredItem* item, int depth) {
    if (shown && !shown->contains(item)) return false;
    totals.AddToTotals(*item);
    out.Text().append(static_cast<std::size_t>(depth) * 2, ' ');
    // Escaped, so that a name cannot reach the terminal as a command or split the record.
    AppendEscapedName(out.Text(), item->Name);
    out.Append(item->IsFolder() ? "/\t" : "\t");
    if (!item->IsFolder()) out.AppendNumber(item->Size);
    out.Append(item->IsInUse() ? "\tlive\t" : "\tdeleted\t");
    out.Append(std::string_view(date, IsoDosDateTo(item->AccessDate, date)));
    out.Append('\t');
    out.Append(std::string_view(date, IsoDosDateTo(item->CreationDate, date)));
    out.Append('\t');
    if (IsoFileTimeTo(item->ModifiedTime, time, days) != 0) {
      time[10] = ' ';  // "YYYY-MM-DDTHH:MM:SSZ" cut to the minute
      out.Append(std::string_view(time, 16));
    }
    out.EndLine();
    return true;
  });
}

void AppendJsonDate(OutputBuffer& out, std::uint16_t dosDate) {
  char date[kDosDateTextLength];
  const std::size_t length = IsoDosDateTo(dosDate, date);
  // A length of 0 means there is no date to show, which JSON expresses as a bare null instead of
  // an empty string.
  if (length == 0) {
    out.Append("null");
    return;
  }
  out.Append('"');
  out.Append(std::string_view(date, length));
  out.Append('"');
}

void AppendJsonTime(OutputBuffer& out, std::uint64_t fileTime, IsoDayCache& days) {
  char time[kIsoTimeTextLength];
  const std::size_t length = IsoFileTimeTo(fileTime, time, days);
  if (length == 0) {
    out.Append("null");
    return;
  }
  out.Append('"');
  out.Append(std::string_view(time, length));
  out.Append('"');
}

// The condition as list prints it: a carved file "carved, checked", a run nothing confirms
// "unknown"; the others by their keyword.
std::string_view ListedCondition(ItemCondition condition) {
  switch (condition) {
    case ItemCondition::Carved:
      return "carved, checked";
    case ItemCondition::Unconfirmed:
      return ConditionKeyword(ItemCondition::Unknown);
    default:
      return ConditionKeyword(condition);
  }
}

// With `volume`, a deleted file's content is checked by the format its name promises
// ("content": "valid", "damaged at N", "not jpeg"), one file at a time after the scan. Reading
// every such file costs far more than the listing, so it is asked for.
void PrintJson(const RecoveredTree& tree, const ShownItems* shown, const VolumeState* volume,
               TreeTotals& totals, OutputBuffer& out) {
  // The escaped path of the current item, and where each level's escaped path ends in it.
  std::string path;
  std::vector<std::size_t> levelEnds;
  std::string name;
  IsoDayCache days;
  WalkTree(tree.RootItem, [&](const RecoveredItem* item, int depth) {
    if (shown && !shown->contains(item)) return false;
    totals.AddToTotals(*item);
    const auto level = static_cast<std::size_t>(depth);
    levelEnds.resize(level);
    path.resize(level == 0 ? 0 : levelEnds.back());
    if (level != 0) path.push_back('/');
    const std::size_t nameStart = path.size();
    name.clear();
    AppendUtf8(name, item->Name);
    AppendJsonEscaped(path, name);
    levelEnds.push_back(path.size());

    out.Append("{\"path\": \"");
    out.Append(path);
    out.Append("\", \"name\": \"");
    out.Append(std::string_view(path).substr(nameStart));
    out.Append("\", \"size\": ");
    out.AppendNumber(item->Size);
    out.Append(item->IsFolder() ? ", \"folder\": true" : ", \"folder\": false");
    out.Append(item->IsInUse() ? ", \"deleted\": false" : ", \"deleted\": true");
    out.Append(", \"key\": ");
    out.AppendNumber(item->Key);
    out.Append(", \"parentKey\": ");
    out.AppendNumber(item->ParentKey);
    out.Append(", \"streamId\": ");
    out.AppendNumber(item->DataAttributeId);
    out.Append(", \"created\": ");
    AppendJsonDate(out, item->CreationDate);
    out.Append(", \"accessed\": ");
    AppendJsonDate(out, item->AccessDate);
    out.Append(", \"modified\": ");
    AppendJsonTime(out, item->ModifiedTime, days);
    if (!item->IsFolder()) {
      const auto verdict = volume ? CheckItemContent(*volume, *item) : std::nullopt;
      out.Append(", \"condition\": \"");
      out.Append(ListedCondition(verdict ? CheckedCondition(item->Condition(), *verdict)
                                         : item->Condition()));
      out.Append('"');
      if (IsCarvedItem(*item)) {
        out.Append(", \"offset\": ");
        out.AppendNumber(CarvedStartSector(*item) * kSectorSize);
      }
      if (verdict) {
        out.Append(", \"content\": \"");
        out.Append(ContentVerdictKeyword(*verdict));
        out.Append('"');
      }
    }
    out.Append('}');
    out.EndLine();
    return true;
  });
}

int RunList(const ListOptions& options) {
  ItemFilter filter;
  if (!MakeItemFilter(options.Filter, filter)) return kExitUsage;
  TerminalPage page;
  page.SetQuietInformation(true);
  Recovery recovery;
  SavedScanInfo saved;
  const int status = OpenAndScan(recovery, options.Source, page, &saved);
  if (status != kExitOk && status != kExitInterrupted) return status;
  if (!options.SaveScan.empty()) {
    const int saving = SaveScanFile(options.SaveScan, recovery, saved, status, page);
    if (status != kExitOk) return status;
    if (saving != kExitOk) return saving;
  }
  std::ios::sync_with_stdio(false);
  TreeTotals& totals = recovery.Tree.Totals;
  totals.TotalFiles = totals.TotalFolders = 0;
  totals.TotalBytes = 0;
  ShownItems matching;
  if (filter.Active()) matching = MatchingItems(recovery.Tree, filter);
  const ShownItems* shown = filter.Active() ? &matching : nullptr;
  {
    OutputBuffer out(std::cout);
    if (options.Json) {
      PrintJson(recovery.Tree, shown, options.CheckContent ? &recovery.VolumeContext : nullptr,
                totals, out);
    } else {
      PrintText(recovery.Tree, shown, totals, out);
    }
  }
  std::cout.flush();
  std::cerr << totals.TotalFiles << " file(s) and " << totals.TotalFolders << " folder(s) found"
            << (status == kExitInterrupted ? " before the scan was stopped" : "") << ".\n";
  if (status == kExitOk && totals.TotalFiles == 0 && !filter.Active() && !options.Source.All &&
      !options.Source.Partition && recovery.VolumeContext.Partition.FileSystem != FS_NTFS &&
      recovery.VolumeContext.Partition.FileSystem != FS_EXFAT) {
    // On FAT, deleted items are reached from the root folder down; a damaged root hides them.
    std::cerr << "No deleted file was found by following the folders from the root. If the "
                 "root folder is damaged, try again with --all, which sweeps the whole volume "
                 "for folders.\n";
  }
  return status;
}

}  // namespace

void AddListCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<ListOptions>();
  CLI::App* list = app.add_subcommand("list", "List what can be recovered from a source");
  AddSourceOptions(*list, options->Source, "List live entries too (as for a lost partition)");
  AddCarveOption(*list, options->Source);
  list->add_flag("--json", options->Json, "One JSON object per item (JSON Lines)");
  list->add_flag("--check-content", options->CheckContent,
                 "With --json: check each deleted file's content by the format its name promises "
                 "(\"content\": \"valid\", \"damaged at N\" or \"not jpeg\")");
  AddFilterOptions(*list, options->Filter);
  list->add_option("--save-scan", options->SaveScan,
                   "Save the scan to FILE (" + std::string(kSavedScanExtension) +
                       "), to list, cat, recover or burn from later with --from-scan");
  list->callback([options, &exitCode] {
    options->Source.NeedsContent = options->CheckContent;
    exitCode = RunList(*options);
  });
}

}  // namespace velmora::cli
