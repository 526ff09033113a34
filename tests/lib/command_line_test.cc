#include "src/lib/command_line.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(CommandLineTest, OptionsAreTakenOutAndEverythingElseStaysInOrder) {
  Result<CommandLine> line = ParseCommandLine(
      {"pellam-pdf", "a.pdf", "--page", "40", "--other", "b.pdf", "--automation", "--version"});
  ASSERT_TRUE(line) << line.error();
  CommandLine expected{.automation = true,
                       .version = true,
                       .page = 40,
                       .files = {"pellam-pdf", "a.pdf", "--other", "b.pdf"}};
  EXPECT_EQ(*line, expected);

  line = ParseCommandLine({"pellam-pdf", "--page=7", "--help"});
  ASSERT_TRUE(line) << line.error();
  EXPECT_EQ(line->page, 7);
  EXPECT_TRUE(line->help);
  EXPECT_EQ(line->files, std::vector<std::string>{"pellam-pdf"});
}

TEST(CommandLineTest, APageThatIsNotAWholeNumberOfOneOrMoreIsRefused) {
  for (const char* page : {"0", "-3", "2.5", "x", "", "40x", "99999999999"}) {
    EXPECT_FALSE(ParseCommandLine({"pellam-pdf", "--page", page, "a.pdf"})) << page;
    EXPECT_FALSE(ParseCommandLine({"pellam-pdf", std::string("--page=") + page})) << page;
  }
  Result<CommandLine> missing = ParseCommandLine({"pellam-pdf", "--page"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "--page needs a page number of 1 or more");
}

}  // namespace
}  // namespace pellam
