/*
 * Tests ParseCommandLine, which takes known options out of an argument list and keeps every other
 * argument, including the program name and unknown options such as --other, in its original order
 * in files. Options are accepted both as "--opt value" and as "--opt=value". A refused line comes
 * back as a failed Result whose error() holds the exact message. The print options are checked
 * together: --pages and --paper need --print-to, and --print-to needs exactly one remaining
 * document.
 */
#include "src/lib/command_line.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(CommandLineTest, OptionsAreTakenOutAndEverythingElseStaysInOrder) {
  // Flags may come before, between or after the files, and --page's value is taken out together
  // with the option itself.
  Result<CommandLine> line = ParseCommandLine(
      {"pellam-pdf", "a.pdf", "--page", "40", "--other", "b.pdf", "--automation", "--version"});
  ASSERT_TRUE(line) << line.error();
  CommandLine expected{.automation = true,
                       .version = true,
                       .page = 40,
                       .files = {"pellam-pdf", "a.pdf", "--other", "b.pdf"}};
  EXPECT_EQ(*line, expected);

  // The "=" form carries its value in the same argument, so nothing after it is consumed.
  line = ParseCommandLine({"pellam-pdf", "--page=7", "--help"});
  ASSERT_TRUE(line) << line.error();
  EXPECT_EQ(line->page, 7);
  EXPECT_TRUE(line->help);
  EXPECT_EQ(line->files, std::vector<std::string>{"pellam-pdf"});
}

TEST(CommandLineTest, APageThatIsNotAWholeNumberOfOneOrMoreIsRefused) {
  // Each bad value is tried in both forms. A sign, a fraction, a trailing letter, an empty value
  // and a number too large for the field are all refused, not cut short.
  for (const char* page : {"0", "-3", "2.5", "x", "", "40x", "99999999999"}) {
    EXPECT_FALSE(ParseCommandLine({"pellam-pdf", "--page", page, "a.pdf"})) << page;
    EXPECT_FALSE(ParseCommandLine({"pellam-pdf", std::string("--page=") + page})) << page;
  }
  // With no argument left after --page, the missing value gets its own message.
  Result<CommandLine> missing = ParseCommandLine({"pellam-pdf", "--page"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "--page needs a page number of 1 or more");
}

TEST(CommandLineTest, APrintToAFileTakesOneDocumentAndItsOwnOptions) {
  Result<CommandLine> line = ParseCommandLine(
      {"pellam-pdf", "--print-to", "out.pdf", "--pages=1-3,7", "--paper", "a4", "in.pdf"});
  ASSERT_TRUE(line) << line.error();
  EXPECT_EQ(line->print_to, "out.pdf");
  EXPECT_EQ(line->pages, "1-3,7");
  EXPECT_EQ(line->paper, "a4");
  // The output name and the print options are taken out, leaving only the program name and the one
  // document to print.
  EXPECT_EQ(line->files, (std::vector<std::string>{"pellam-pdf", "in.pdf"}));

  // Each argv must fail with exactly this text. An empty "--print-to=" counts as a missing name,
  // and a count of zero or two documents is refused alike.
  struct Refused {
    std::vector<std::string> argv;
    const char* error;
  } refused[] = {
      {{"pellam-pdf", "in.pdf", "--print-to"},
       "--print-to needs the name of the PDF file to write"},
      {{"pellam-pdf", "--print-to=", "in.pdf"},
       "--print-to needs the name of the PDF file to write"},
      {{"pellam-pdf", "--print-to", "o.pdf", "--pages"}, "--pages needs pages such as 1-3,7"},
      {{"pellam-pdf", "--pages", "2", "in.pdf"}, "--pages needs --print-to"},
      {{"pellam-pdf", "--paper", "a4", "in.pdf"}, "--paper needs --print-to"},
      {{"pellam-pdf", "--print-to", "o.pdf"}, "--print-to needs exactly one PDF file to print"},
      {{"pellam-pdf", "--print-to", "o.pdf", "a.pdf", "b.pdf"},
       "--print-to needs exactly one PDF file to print"},
  };
  for (const Refused& r : refused) {
    Result<CommandLine> parsed = ParseCommandLine(r.argv);
    ASSERT_FALSE(parsed) << r.error;
    EXPECT_EQ(parsed.error(), r.error);
  }
}

}  // namespace
}  // namespace pellam
