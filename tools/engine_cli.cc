// pellam-engine: runs the engine service (library search, worker, requests) from the command
// line and prints what the commands would answer. JSON on stdout; the error text on stderr.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/lib/json_records.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/engine.h"

namespace pellam {
namespace {

constexpr char kUsage[] =
    "usage: pellam-engine info FILE [--page-runs]\n"
    "       pellam-engine outline FILE\n"
    "       pellam-engine text FILE PAGE\n"
    "       pellam-engine layout FILE PAGE\n"
    "       pellam-engine search FILE QUERY [FIRST COUNT]\n"
    "       pellam-engine render FILE PAGE WIDTH [-r 0|90|180|270] [-o OUT.png]\n"
    "Each takes --password-file F for a protected FILE: the password is the first line of F.\n";

constexpr std::string_view kPasswordFileOption = "--password-file";

std::optional<uint64_t> ParseNumber(std::string_view text) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

int Usage() {
  std::cerr << kUsage;
  return 2;
}

int Failed(const std::string& text) {
  std::cerr << text << "\n";
  return 1;
}

// The password is the first line of the file, without its line break; it is read from a file
// because the command lines of running programs are visible to every user.
std::optional<std::string> ReadPasswordFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string password;
  if (!file || (!std::getline(file, password) && !file.eof()))
    return std::nullopt;
  if (!password.empty() && password.back() == '\r')
    password.pop_back();
  return password;
}

template <typename T>
int PrintJson(const Result<T>& result) {
  if (!result)
    return Failed(result.error());
  std::cout << ToJson(*result) << "\n";
  return 0;
}

int Render(const EngineSender& engine, DocumentId id, const std::vector<std::string>& args) {
  auto page = ParseNumber(args[3]);
  auto width = ParseNumber(args[4]);
  if (!page || !width)
    return Usage();
  std::optional<std::string> out;
  uint8_t quarter_turns = 0;
  for (size_t at = 5; at < args.size(); at += 2) {
    if (at + 1 >= args.size())
      return Usage();
    if (args[at] == "-o") {
      out = args[at + 1];
    } else if (args[at] == "-r") {
      auto degrees = ParseNumber(args[at + 1]);
      if (!degrees || *degrees % 90 != 0 || *degrees >= 360)
        return Usage();
      quarter_turns = static_cast<uint8_t>(*degrees / 90);
    } else {
      return Usage();
    }
  }
  uint32_t clamped = static_cast<uint32_t>(std::clamp<uint64_t>(*width, 16, 6000));
  auto png = RoundTrip(
      engine,
      RenderRequest{.id = id, .page = *page, .width = clamped, .quarter_turns = quarter_turns});
  if (!png)
    return Failed(png.error());
  if (out) {
    std::ofstream file(*out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
    if (!file)
      return Failed("could not write " + *out);
  } else {
    std::fwrite(png->data(), 1, png->size(), stdout);
  }
  return 0;
}

int Run(std::vector<std::string> args) {
  std::optional<std::string> password;
  if (auto option = std::ranges::find(args, kPasswordFileOption); option != args.end()) {
    if (option + 1 == args.end())
      return Usage();
    password = ReadPasswordFile(option[1]);
    if (!password)
      return Failed("could not read the password file " + option[1]);
    args.erase(option, option + 2);
  }
  if (args.size() < 3)
    return Usage();
  const std::string& verb = args[1];
  auto engine = StartEngine(LibraryCandidates(ProcessLibrarySearchInputs()));
  if (!engine)
    return Failed(engine.error());
  constexpr DocumentId kId = 1;
  auto info =
      RoundTrip(*engine, OpenRequest{.path = args[2], .id = kId, .password = std::move(password)});
  if (!info)
    return Failed(info.error());

  if (verb == "info" && args.size() == 3)
    return PrintJson(info);
  if (verb == "info" && args.size() == 4 && args[3] == "--page-runs") {
    std::cout << ToJsonWithPageRuns(*info) << "\n";
    return 0;
  }
  if (verb == "outline" && args.size() == 3)
    return PrintJson(RoundTrip(*engine, OutlineRequest{.id = kId}));
  if (verb == "text" && args.size() == 4) {
    auto page = ParseNumber(args[3]);
    if (!page)
      return Usage();
    auto text = RoundTrip(*engine, PageTextRequest{.id = kId, .page = *page});
    if (!text)
      return Failed(text.error());
    std::cout << StringToJson(*text) << "\n";
    return 0;
  }
  if (verb == "layout" && args.size() == 4) {
    auto page = ParseNumber(args[3]);
    if (!page)
      return Usage();
    return PrintJson(RoundTrip(*engine, TextLayoutRequest{.id = kId, .page = *page}));
  }
  if (verb == "search" && (args.size() == 4 || args.size() == 6)) {
    uint64_t first = 0, count = std::numeric_limits<uint64_t>::max();
    if (args.size() == 6) {
      auto f = ParseNumber(args[4]), c = ParseNumber(args[5]);
      if (!f || !c)
        return Usage();
      first = *f;
      count = *c;
    }
    return PrintJson(RoundTrip(
        *engine, SearchRequest{.id = kId, .query = args[3], .first = first, .count = count}));
  }
  if (verb == "render" && args.size() >= 5)
    return Render(*engine, kId, args);
  return Usage();
}

}  // namespace
}  // namespace pellam

int main(int argc, char** argv) {
  return pellam::Run(std::vector<std::string>(argv, argv + argc));
}
