#ifndef PELLAM_BENCH_BENCH_DOCUMENTS_H_
#define PELLAM_BENCH_BENCH_DOCUMENTS_H_

#include <string>
#include <vector>

namespace pellam::bench {

// A page of running text, like a page of a manual.
inline std::vector<std::string> TextPageLines() {
  std::vector<std::string> lines;
  const std::string sentence =
      "The engine renders each page into a bitmap of exactly the requested width and ";
  const std::string second = "encodes it as a PNG image that the viewer draws into its page box.";
  for (int i = 0; i < 44; ++i)
    lines.push_back(i % 2 ? second : sentence);
  return lines;
}

// The search benchmark's lines: the word "needle" appears on every tenth page.
inline std::vector<std::string> NeedleLines() {
  std::vector<std::string> lines = TextPageLines();
  lines[20] = "Somewhere in this paragraph there is a needle hidden in the hay of words.";
  return lines;
}

}  // namespace pellam::bench

#endif  // PELLAM_BENCH_BENCH_DOCUMENTS_H_
