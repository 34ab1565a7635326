#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/source_session.h"
#include "volume/dos_date.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"
#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"

namespace velmora::cli {

namespace {

struct ListOptions {
  SourceOptions Source;
  bool Json = false;
};

void PrintText(std::ostream& out) {
  WalkTree(RootItem, [&](const RecoveredItem* item, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << ToUtf8(item->Name)
        << (item->IsFolder() ? "/" : "") << '\t';
    if (!item->IsFolder()) out << item->Size;
    out << '\t' << (item->IsInUse() ? "live" : "deleted") << '\t'
        << FormatDosDate(item->AccessDate) << '\t' << FormatDosDate(item->CreationDate) << '\n';
    return true;
  });
}

std::string JsonDate(std::uint16_t dosDate) {
  const std::string iso = IsoDosDate(dosDate);
  return iso.empty() ? "null" : "\"" + iso + "\"";
}

void PrintJson(std::ostream& out) {
  std::vector<std::string> path;  // names from the root down to the current item
  WalkTree(RootItem, [&](const RecoveredItem* item, int depth) {
    path.resize(static_cast<std::size_t>(depth));
    path.push_back(ToUtf8(item->Name));
    std::string joined;
    for (const std::string& part : path) joined += (joined.empty() ? "" : "/") + part;
    out << "{\"path\": " << JsonQuote(joined) << ", \"name\": " << JsonQuote(path.back())
        << ", \"size\": " << item->Size << ", \"folder\": " << (item->IsFolder() ? "true" : "false")
        << ", \"deleted\": " << (item->IsInUse() ? "false" : "true") << ", \"key\": " << item->Key
        << ", \"parentKey\": " << item->ParentKey << ", \"streamId\": " << item->DataAttributeId
        << ", \"created\": " << JsonDate(item->CreationDate)
        << ", \"accessed\": " << JsonDate(item->AccessDate) << "}\n";
    return true;
  });
}

int RunList(const ListOptions& options) {
  TerminalPage page;
  page.SetQuietInformation(true);
  SetMainWindow(&page);
  const int status = OpenAndScan(options.Source, page);
  SetMainWindow(nullptr);
  if (status != kExitOk && status != kExitInterrupted) return status;
  std::ios::sync_with_stdio(false);
  if (options.Json) {
    PrintJson(std::cout);
  } else {
    PrintText(std::cout);
  }
  std::cout.flush();
  CountTree(RootItem);
  std::cerr << TotalFiles << " file(s) and " << TotalFolders << " folder(s) found"
            << (status == kExitInterrupted ? " before the scan was stopped" : "") << ".\n";
  return status;
}

}  // namespace

void AddListCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<ListOptions>();
  CLI::App* list = app.add_subcommand("list", "List what can be recovered from a source");
  AddSourceOptions(*list, options->Source, "List live entries too (as for a lost partition)");
  list->add_flag("--json", options->Json, "One JSON object per item (JSON Lines)");
  list->callback([options, &exitCode] { exitCode = RunList(*options); });
}

}  // namespace velmora::cli
