// Engine messages as table strings with arguments: their English form for the command line, and
// the parts a front end translates.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "output/destination_space.h"
#include "presentation/string_table.h"
#include "presentation/table_text.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

TEST(TableText, FormatTextFillsEveryPlaceholderForm) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {"%1 of %2", {"a", "b"}, "a of b"},
      {"%2 before %1", {"a", "b"}, "b before a"},
      {"[%1!u!] and %2!s!.", {"7", "x"}, "[7] and x."},
      {"%1!d!%", {"5"}, "5%"},
      {"kept: %3", {"a"}, "kept: %3"},  // no argument: the placeholder stays
      {"100% sure, %1", {"yes"}, "100% sure, yes"},
      {"%1!", {"a"}, "a!"},  // a lone "!" is text
      {"an argument with %2 in it: %1", {"%2", "b"}, "an argument with b in it: %2"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.text, c.args), c.expected) << c.text;
}

TEST(TableText, EnglishJoinsStringsAndLiterals) {
  const TableText text = TableText(1312, {"/mnt/x"}) + "\n" + TableText(148) + std::string();
  EXPECT_EQ(text.English(), FormatString(1312, "/mnt/x") + "\n" + LoadString(148));
  ASSERT_EQ(text.Parts().size(), 3u);
  EXPECT_EQ(text.Parts()[0].Id, 1312);
  ASSERT_EQ(text.Parts()[0].Args.size(), 1u);
  EXPECT_EQ(text.Parts()[0].Args[0].English(), "/mnt/x");
  EXPECT_EQ(text.Parts()[1].Literal, "\n");
  EXPECT_TRUE(TableText().empty());
  EXPECT_TRUE(TableText(std::string()).empty());
  EXPECT_FALSE(TableText(148).empty());
}

// The messages the desktop program shows from the engine keep their ids.
TEST(TableText, EngineMessagesCarryTheirIds) {
  const TableText open = OpenFailureText(ENOENT);
  ASSERT_FALSE(open.Parts().empty());
  EXPECT_EQ(open.Parts()[0].Id, 289);
  EXPECT_EQ(open.English(), LoadString(289) + "\n" + std::strerror(ENOENT));
  EXPECT_EQ(WriteFailureReason(ENOSPC).Parts().at(0).Id, 1331);
  EXPECT_EQ(WriteFailureReason(EIO).English(), std::strerror(EIO));
}

}  // namespace
}  // namespace velmora
