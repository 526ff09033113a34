// pellam-fixture: writes the benchmark documents.
//   pellam-fixture large OUT.pdf PAGES   a text document of PAGES letter pages, "needle" on every
//   10th pellam-fixture text OUT.pdf          one letter page of running text

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/bench_documents.h"
#include "tests/support/pdf_builder.h"

int main(int argc, char** argv) {
  using namespace pellam;
  std::string verb = argc > 1 ? argv[1] : "";
  std::string pdf;
  if (verb == "large" && argc == 4) {
    pdf = testing::BuildLargePdf(std::strtoul(argv[3], nullptr, 10), 612, 792,
                                 bench::TextPageLines(), bench::NeedleLines(), 10);
  } else if (verb == "text" && argc == 3) {
    pdf = testing::BuildPdf({.pages = {testing::FixturePage{.lines = bench::TextPageLines()}}});
  } else {
    std::cerr << "usage: pellam-fixture large OUT.pdf PAGES | text OUT.pdf\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << pdf;
  return out ? 0 : 1;
}
