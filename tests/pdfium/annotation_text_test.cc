/*
 * Checks two text helpers against tables of inputs and expected outputs. PdfDateToIso turns PDF
 * date strings into ISO 8601 text and keeps only the offset the string itself gives.
 * RichTextToPlain flattens XHTML rich text into plain lines. Each row is checked in a loop that
 * prints the input on failure, so a new case is one more row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/pdfium/annotations/pdf_date.h"
#include "src/pdfium/annotations/rich_text.h"

namespace pellam {
namespace {

TEST(PdfDateTest, DatesBecomeIsoKeepingTheFilesOffset) {
  // A nullopt expectation means the whole string must be refused. A partial date such as D:2021 is
  // filled out with January 1 at midnight, while an hour of 24, an offset of 25 hours or trailing
  // text after a valid date fails.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"D:20210314092653+01'00'", "2021-03-14T09:26:53+01:00"},
      {"D:20210314092653-05'30", "2021-03-14T09:26:53-05:30"},
      {"D:20210314092653+01", "2021-03-14T09:26:53+01:00"},
      {"D:20210314092653Z", "2021-03-14T09:26:53Z"},
      {"D:20210314092653Z00'00'", "2021-03-14T09:26:53Z"},
      {"D:20210314092653", "2021-03-14T09:26:53"},  // no zone given: none made up
      {"20210314", "2021-03-14T00:00:00"},
      {"D:2021", "2021-01-01T00:00:00"},
      {"  D:202103141200+0100 ", "2021-03-14T12:00:00+01:00"},
      {"D:20211314", std::nullopt},  // month 13
      {"D:20210314246000", std::nullopt},
      {"D:20210314092653+25'00'", std::nullopt},
      {"D:20210314092653+01'00'junk", std::nullopt},
      {"D:202", std::nullopt},
      {"Sun Mar 14 09:26:53 2021", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [date, iso] : cases)
    EXPECT_EQ(PdfDateToIso(date), iso) << date;
}

TEST(RichTextTest, MarkupIsDroppedAndParagraphsEndLines) {
  // Paragraphs and br end lines and whitespace between elements is dropped. Named and numeric
  // entities are decoded, while an unknown entity or a bare ampersand stays as written. Comments
  // are skipped, CDATA is kept literally and CR or CRLF become a single newline.
  const std::pair<const char*, const char*> cases[] = {
      {R"(<?xml version="1.0"?><body xmlns="http://www.w3.org/1999/xhtml"><p dir="ltr">Rich )"
       R"(<span style="font-weight:bold">&amp; bold</span></p><p>second</p></body>)",
       "Rich & bold\nsecond"},
      {"<body>\n  <p>one</p>\n  <p>two<br/>three</p>\n</body>", "one\ntwo\nthree"},
      {"<p>&lt;script&gt;alert(1)&lt;/script&gt; &#65;&#x42; &unknown; &</p>",
       "<script>alert(1)</script> AB &unknown; &"},
      {"<p>line\r\nbreaks\rkept</p><!-- <p>not this</p> -->", "line\nbreaks\nkept"},
      {"<xhtml:p>named</xhtml:p><xhtml:p>space</xhtml:p>", "named\nspace"},
      {"plain text", "plain text"},
      {"a < b", "a < b"},
      {"<p><![CDATA[<raw>]]></p>", "<raw>"},
  };
  for (const auto& [xhtml, plain] : cases)
    EXPECT_EQ(RichTextToPlain(xhtml), plain) << xhtml;
}

}  // namespace
}  // namespace pellam
