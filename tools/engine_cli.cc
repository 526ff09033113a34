// pellam-engine: runs the engine service (library search, worker, requests) from the command
// line and prints what the commands would answer. JSON on stdout; the error text on stderr.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "src/lib/commands.h"
#include "src/lib/json_records.h"
#include "src/lib/tile_request.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/engine.h"
#include "src/pdfium/region_render.h"

namespace pellam {
namespace {

constexpr char kUsage[] =
    "usage: pellam-engine info FILE [--page-runs]\n"
    "       pellam-engine outline FILE\n"
    "       pellam-engine text FILE PAGE\n"
    "       pellam-engine layout FILE PAGE\n"
    "       pellam-engine links FILE PAGE [--repeat N]\n"
    "       pellam-engine labels FILE\n"
    "       pellam-engine outline-target FILE INDEX[.INDEX...]\n"
    "       pellam-engine search FILE QUERY [FIRST COUNT] [--match-case] [--whole-words]\n"
    "                     [--match-diacritics] [--context]\n"
    "       pellam-engine render FILE PAGE WIDTH [--night] [-r 0|90|180|270] [--region X Y SIZE]\n"
    "                     [-o OUT.png]\n"
    "       pellam-engine print-page FILE PAGE WIDTH [-o OUT.ppm]\n"
    "       pellam-engine set_visible_pages FILE WIDTH FIRST LAST [PAGE...]\n"
    "       pellam-engine fields FILE\n"
    "       pellam-engine fill FILE -o OUT NAME=VALUE... [--repeat N WIDTH]\n"
    "       pellam-engine annots FILE PAGE\n"
    "       pellam-engine attachments FILE\n"
    "       pellam-engine attachment FILE INDEX -o OUT\n"
    "       pellam-engine properties FILE\n"
    "Each takes --password-file F for a protected FILE: the password is the first line of F.\n";

constexpr std::string_view kPasswordFileOption = "--password-file";

// Accepts only a string that is entirely decimal digits: "", "12x", "-1" and "+1" are rejected,
// and a value above the uint64_t range fails with result_out_of_range, so all of these give
// nullopt.
std::optional<uint64_t> ParseNumber(std::string_view text) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// Exit code 2 means the command line was wrong; Failed below returns 1, which means the engine or
// the file system failed.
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
  // An empty file makes getline fail with eof set, so it yields an empty password rather than an
  // error; only an unreadable file gives nullopt.
  if (!file || (!std::getline(file, password) && !file.eof()))
    return std::nullopt;
  // Strips the carriage return left by a CRLF line ending.
  if (!password.empty() && password.back() == '\r')
    password.pop_back();
  return password;
}

// A failed result goes to stderr with exit code 1; a successful one is printed as a single JSON
// line.
template <typename T>
int PrintJson(const Result<T>& result) {
  if (!result)
    return Failed(result.error());
  std::cout << ToJson(*result) << "\n";
  return 0;
}

// A page drawn as for a printer (the pixels a print puts on its sheet): its size on stdout, or
// the picture as a binary PPM.
int PrintPage(const EngineSender& engine, DocumentId id, const std::vector<std::string>& args) {
  auto page = ParseNumber(args[3]);
  auto width = ParseNumber(args[4]);
  // Width must lie in 1..UINT32_MAX so the cast below keeps its value; unlike Render, a bad width
  // is rejected here, not clamped.
  if (!page || !width || *width < 1 || *width > UINT32_MAX)
    return Usage();
  std::optional<std::string> out;
  // Only two shapes are accepted: exactly five arguments, or seven with "-o OUT" at positions 5
  // and 6.
  if (args.size() == 7 && args[5] == "-o")
    out = args[6];
  else if (args.size() != 5)
    return Usage();
  Result<RenderedPage> rendered = RoundTrip(
      engine, PrintPageRequest{.id = id, .page = *page, .width = static_cast<uint32_t>(*width)});
  if (!rendered)
    return Failed(rendered.error());
  if (!out) {
    std::cout << rendered->width << "x" << rendered->height << "\n";
    return 0;
  }
  // Writes a binary PPM: the header, then each row as width×3 bytes of R, G, B.
  std::ofstream file(*out, std::ios::binary);
  file << "P6\n" << rendered->width << " " << rendered->height << "\n255\n";
  std::vector<char> row(size_t{rendered->width} * 3);
  for (uint32_t y = 0; y < rendered->height; ++y) {
    // Rows advance by stride rather than width×4, so any padding at the end of each source row is
    // skipped.
    const uint8_t* bgra = rendered->rgba.get() + y * rendered->stride;
    for (uint32_t x = 0; x < rendered->width; ++x) {
      // Source pixels are four bytes taken as B, G, R, A and swapped to R, G, B with alpha
      // dropped, e.g. bytes (10,20,30,255) become (30,20,10).
      row[x * 3] = static_cast<char>(bgra[x * 4 + 2]);
      row[x * 3 + 1] = static_cast<char>(bgra[x * 4 + 1]);
      row[x * 3 + 2] = static_cast<char>(bgra[x * 4]);
    }
    file.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  if (!file)
    return Failed("could not write " + *out);
  return 0;
}

// The options may come in any order. --night, -o and --region are each allowed once, and a repeat
// falls through to Usage; -r may be repeated, and the last one wins.
int Render(const EngineSender& engine, DocumentId id, const std::vector<std::string>& args) {
  auto page = ParseNumber(args[3]);
  auto width = ParseNumber(args[4]);
  if (!page || !width)
    return Usage();
  std::optional<std::string> out;
  bool night = false;
  uint8_t quarter_turns = 0;
  std::optional<PageRegion> region;
  for (size_t at = 5; at < args.size(); ++at) {
    if (args[at] == "--night" && !night) {
      night = true;
    } else if (args[at] == "-o" && !out && at + 1 < args.size()) {
      out = args[++at];
    } else if (args[at] == "-r" && at + 1 < args.size()) {
      auto degrees = ParseNumber(args[++at]);
      // Only 0, 90, 180 and 270 pass; 270 becomes 3 quarter turns.
      if (!degrees || *degrees % 90 != 0 || *degrees >= 360)
        return Usage();
      quarter_turns = static_cast<uint8_t>(*degrees / 90);
    } else if (args[at] == "--region" && !region && at + 3 < args.size()) {
      auto x = ParseNumber(args[at + 1]), y = ParseNumber(args[at + 2]);
      auto size = ParseNumber(args[at + 3]);
      if (!x || !y || !size || *x > UINT32_MAX || *y > UINT32_MAX || *size < kMinRegionSize ||
          *size > kMaxRegionSize) {
        return Usage();
      }
      region = PageRegion{.x = static_cast<uint32_t>(*x),
                          .y = static_cast<uint32_t>(*y),
                          .size = static_cast<uint32_t>(*size)};
      at += 3;
    } else {
      return Usage();
    }
  }
  // Gives png a value to start with; both branches below overwrite it.
  Result<PngBytes> png = Fail("");
  // This check runs after the loop, so "-r 90 --region …" is refused in either order.
  if (region && quarter_turns != 0)
    return Usage();  // regions are drawn upright only
  if (region) {
    // A region's page width is clamped rather than rejected, e.g. 5 becomes 16.
    region->page_width =
        static_cast<uint32_t>(std::clamp<uint64_t>(*width, 16, kMaxRegionPageWidth));
    png = RoundTrip(
        engine, RegionRenderRequest{.id = id, .page = *page, .region = *region, .night = night});
  } else {
    // The whole-page width is clamped to 16..6000, e.g. 10000 renders at 6000.
    uint32_t clamped = static_cast<uint32_t>(std::clamp<uint64_t>(*width, 16, 6000));
    png = RoundTrip(engine, RenderRequest{.id = id,
                                          .page = *page,
                                          .width = clamped,
                                          .night = night,
                                          .quarter_turns = quarter_turns});
  }
  if (!png)
    return Failed(png.error());
  if (out) {
    std::ofstream file(*out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
    if (!file)
      return Failed("could not write " + *out);
  } else {
    // Without -o, the raw PNG bytes go to stdout.
    std::fwrite(png->data(), 1, png->size(), stdout);
  }
  return 0;
}

// A fast sweep as the page makes it: pages FIRST to LAST asked for at WIDTH through the tile
// path all at once, then PAGE... reported as the only pages still wanted (set_visible_pages).
// Prints how many images were rendered and how many skipped, and how long the last one took.
int SetVisiblePages(const EngineSender& engine,
                    DocumentId id,
                    const std::vector<std::string>& args) {
  auto width = ParseNumber(args[3]);
  auto first = ParseNumber(args[4]);
  auto last = ParseNumber(args[5]);
  // FIRST greater than LAST is refused.
  if (!width || !first || !last || *first > *last)
    return Usage();
  nlohmann::json wanted = nlohmann::json::array();
  for (size_t at = 6; at < args.size(); ++at) {
    auto page = ParseNumber(args[at]);
    if (!page)
      return Usage();
    // Each wanted page is sent as an [id, page] pair.
    wanted.push_back({id, *page});
  }
  EngineState state(engine);
  LaunchPath launch_path(std::nullopt);
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  struct Tally {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t answered = 0, rendered = 0, skipped = 0;
    double last_ms = 0;
  } tally;
  // Number of tile answers to wait for, e.g. FIRST 3 and LAST 7 give 5.
  const uint64_t count = *last - *first + 1;
  for (uint64_t page = *first; page <= *last; ++page) {
    std::string uri = "pdftile://localhost/" + std::to_string(id) + "/" + std::to_string(page) +
                      "?w=" + std::to_string(*width);
    // Answers may arrive on another thread, so the tally is only touched under its mutex. Status
    // 200 counts as rendered, any other as skipped, and last_ms is the time from start to the
    // latest answer.
    HandleTileRequest(state, uri, [&tally, start](TileResponse response) {
      std::lock_guard lock(tally.mutex);
      ++(response.status == 200 ? tally.rendered : tally.skipped);
      ++tally.answered;
      tally.last_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      tally.changed.notify_all();
    });
  }
  // The report comes once the sweep has landed: by then the first pages are being rendered.
  RunCommand(state, launch_path, "set_visible_pages", {{"pages", wanted}}, [](CommandResult) {});
  std::unique_lock lock(tally.mutex);
  // The predicate covers answers that arrived before this wait began, and spurious wakeups.
  tally.changed.wait(lock, [&] { return tally.answered == count; });
  std::cout << nlohmann::json{{"rendered", tally.rendered},
                              {"skipped", tally.skipped},
                              {"last_ms", tally.last_ms}}
            << "\n";
  return 0;
}

// Runs command `name` as the page would call it and prints its JSON answer; waits for it.
int RunAndPrint(const EngineSender& engine, std::string_view name, const nlohmann::json& args) {
  // A fresh EngineState and LaunchPath for each command; the document opened in Run under the same
  // id is reached through `engine`.
  EngineState state(engine);
  LaunchPath launch_path(std::nullopt);
  // The promise turns RunCommand's callback into a blocking call: get() returns once the callback
  // has set a value.
  std::promise<CommandResult> answer;
  RunCommand(state, launch_path, name, args,
             [&answer](CommandResult result) { answer.set_value(std::move(result)); });
  CommandResult result = answer.get_future().get();
  if (!result)
    return Failed(result.error());
  std::cout << *result << "\n";
  return 0;
}

// The annotations, attachments and properties of the document, through their commands.
int DocumentNotes(const EngineSender& engine, DocumentId id, const std::vector<std::string>& args) {
  // Each verb accepts one exact argument count; any other shape ends in Usage.
  const std::string& verb = args[1];
  if (verb == "annots" && args.size() == 4) {
    auto page = ParseNumber(args[3]);
    if (!page)
      return Usage();
    return RunAndPrint(engine, "page_annotations", {{"id", id}, {"page", *page}});
  }
  if (verb == "attachments" && args.size() == 3)
    return RunAndPrint(engine, "document_attachments", {{"id", id}});
  if (verb == "attachment" && args.size() == 6 && args[4] == "-o") {
    auto index = ParseNumber(args[3]);
    if (!index)
      return Usage();
    std::error_code error;
    // The command is handed an absolute path, resolved against this process's working directory.
    std::filesystem::path out = std::filesystem::absolute(args[5], error);
    if (error)
      return Failed("could not save " + args[5] + ": " + error.message());
    return RunAndPrint(engine, "save_attachment",
                       {{"id", id}, {"index", *index}, {"path", out.string()}});
  }
  if (verb == "properties" && args.size() == 3)
    return RunAndPrint(engine, "document_properties", {{"id", id}});
  return Usage();
}

// An outline node's path written as its indices joined by dots ("2.0.1").
std::optional<std::vector<uint64_t>> ParsePath(std::string_view text) {
  // Splits at each dot, e.g. "2.0.1" gives [2, 0, 1]; an empty segment, as in "", "2." or "2..1",
  // fails ParseNumber and yields nullopt.
  std::vector<uint64_t> path;
  while (true) {
    size_t dot = text.find('.');
    auto index = ParseNumber(text.substr(0, dot));
    if (!index)
      return std::nullopt;
    path.push_back(*index);
    if (dot == std::string_view::npos)
      return path;
    text.remove_prefix(dot + 1);
  }
}

// The links of a page; with --repeat N, asked for N times more and the time each answer took
// written to stderr (median, lowest, highest), as the page's own calls would see it.
// A search over this many pages or more is shared with a second engine, which opens the document
// too: each engine is single-threaded, so the second one uses another processor.
constexpr uint64_t kSharedSearchPages = 64;
// The pages are handed out in slices of this many, to whichever engine is free: pages differ
// widely in the work their text takes.
constexpr uint64_t kSearchSlicePages = 16;

// A second engine with `path` open under `id`, when one can be had.
std::optional<EngineSender> SecondEngine(const std::string& path,
                                         DocumentId id,
                                         const std::optional<std::string>& password) {
  // If either starting this engine or opening the document in it fails, the result is nullopt and
  // the caller searches with one engine.
  auto engine = StartEngine(LibraryCandidates(ProcessLibrarySearchInputs()),
                            EngineOptions{.first_copy = PdfiumLibrary::Copy::kOwn});
  if (!engine || !RoundTrip(*engine, OpenRequest{.path = path, .id = id, .password = password}))
    return std::nullopt;
  return std::move(*engine);
}

// `request` over its pages, in slices shared out between `engines`; the hits in page order, or
// the first failure.
Result<std::vector<SearchHit>> SearchShared(const std::vector<EngineSender>& engines,
                                            const SearchRequest& request) {
  // For example, first 0 and count 70 give end 70 and 5 slices: four of 16 pages and one of 6.
  const uint64_t end = request.first + request.count;
  const uint64_t slices = (request.count + kSearchSlicePages - 1) / kSearchSlicePages;
  // One slot per slice, each starting as an empty success, so hits can be joined in page order
  // whatever order the slices finish in.
  std::vector<Result<std::vector<SearchHit>>> found(slices, std::vector<SearchHit>{});
  std::mutex lock;
  // The next slice to hand out, shared by all drivers under `lock`.
  uint64_t next = 0;
  std::vector<std::jthread> drivers;
  for (const EngineSender& engine : engines) {
    // Each driver thread copies its own sender and keeps taking the next slice until none are
    // left, so a faster engine takes more slices.
    drivers.emplace_back([&, engine] {
      while (true) {
        uint64_t slice = 0;
        {
          std::lock_guard<std::mutex> hold(lock);
          slice = next++;
        }
        if (slice >= slices)
          return;
        SearchRequest part{.id = request.id,
                           .query = request.query,
                           .first = request.first + slice * kSearchSlicePages,
                           .options = request.options,
                           .context = request.context};
        // Trims the last slice to the range, e.g. its first page 64 with end 70 gives a count of
        // 6.
        part.count = std::min(kSearchSlicePages, end - part.first);
        // Each slot is written by only the one driver that took its index, so `found` needs no
        // lock.
        found[slice] = RoundTrip(engine, std::move(part));
      }
    });
  }
  // Destroying the jthreads joins them, so every slot is filled before it is read.
  drivers.clear();  // joins
  std::vector<SearchHit> hits;
  // The first failure in page order is returned even if later slices succeeded.
  for (Result<std::vector<SearchHit>>& slice : found) {
    if (!slice)
      return Fail(std::move(slice.error()));
    std::ranges::move(*slice, std::back_inserter(hits));
  }
  return hits;
}

// search FILE QUERY [FIRST COUNT] and the options, in any order after the query.
int Search(const EngineSender& engine,
           DocumentId id,
           const std::vector<std::string>& args,
           uint64_t page_count,
           const std::optional<std::string>& password) {
  // Until FIRST COUNT is given, count is the largest value, meaning every page from `first` on.
  SearchRequest request{.id = id, .query = args[3], .count = std::numeric_limits<uint64_t>::max()};
  std::vector<uint64_t> range;
  for (size_t i = 4; i < args.size(); ++i) {
    if (args[i] == "--match-case")
      request.options.match_case = true;
    else if (args[i] == "--whole-words")
      request.options.whole_words = true;
    else if (args[i] == "--match-diacritics")
      request.options.match_diacritics = true;
    else if (args[i] == "--context")
      request.context = true;
    else if (auto number = ParseNumber(args[i]))
      range.push_back(*number);
    else
      return Usage();
  }
  // Numbers come only as the pair FIRST COUNT; one number or more than two is a usage error.
  if (range.size() == 2) {
    request.first = range[0];
    request.count = range[1];
  } else if (!range.empty()) {
    return Usage();
  }
  // The pages the search covers; beyond the last page there is nothing to share.
  const uint64_t first = std::min(request.first, page_count);
  const uint64_t pages = std::min(request.count, page_count - first);
  // hardware_concurrency returns 0 when unknown, which also keeps the search on one engine.
  if (pages >= kSharedSearchPages && std::thread::hardware_concurrency() > 1) {
    if (std::optional<EngineSender> second = SecondEngine(args[2], id, password)) {
      // Only the shared path narrows the request to the clamped range; the single-engine path
      // below sends it as given.
      request.first = first;
      request.count = pages;
      return PrintJson(SearchShared({engine, *second}, request));
    }
  }
  return PrintJson(RoundTrip(engine, std::move(request)));
}

int Links(const EngineSender& engine, DocumentId id, const std::vector<std::string>& args) {
  auto page = ParseNumber(args[3]);
  // Engaged at zero, so without --repeat no timing is done; a --repeat value that does not parse
  // becomes nullopt and ends in Usage below.
  std::optional<uint64_t> repeat = 0;
  if (args.size() == 6 && args[4] == "--repeat")
    repeat = ParseNumber(args[5]);
  else if (args.size() != 4)
    return Usage();
  if (!page || !repeat)
    return Usage();
  using Clock = std::chrono::steady_clock;
  auto first_start = Clock::now();
  // The first call is timed on its own and kept out of the repeated timings.
  auto links = RoundTrip(engine, PageLinksRequest{.id = id, .page = *page});
  double first_ms = std::chrono::duration<double, std::milli>(Clock::now() - first_start).count();
  if (!links)
    return Failed(links.error());
  std::cout << ToJson(*links) << "\n";
  if (*repeat == 0)
    return 0;
  std::vector<double> times;
  for (uint64_t i = 0; i < *repeat; ++i) {
    auto start = Clock::now();
    (void)RoundTrip(engine, PageLinksRequest{.id = id, .page = *page});
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::ranges::sort(times);
  std::cerr << links->size() << " links; first call " << first_ms << " ms; over " << times.size()
            << " calls: median " << times[times.size() / 2] << " ms, lowest " << times.front()
            << " ms, highest " << times.back() << " ms\n";
  return 0;
}

// Sets each NAME=VALUE in order and saves the filled copy to OUT. With --repeat N WIDTH, each
// value is then set N times more, each time followed by a render of its page WIDTH pixels wide,
// and the time from setting to the page image is reported on stderr.
int Fill(const EngineSender& engine, DocumentId id, const std::vector<std::string>& args) {
  std::optional<std::string> out;
  std::vector<std::pair<std::string, std::string>> values;
  std::optional<uint64_t> repeat, width;
  // The arguments after FILE may come in any order; -o and --repeat are each accepted once.
  for (size_t at = 3; at < args.size(); ++at) {
    if (args[at] == "-o" && !out && at + 1 < args.size()) {
      out = args[++at];
    } else if (args[at] == "--repeat" && !repeat && at + 2 < args.size()) {
      repeat = ParseNumber(args[++at]);
      width = ParseNumber(args[++at]);
      // WIDTH must be 1..6000; it is rejected here, not clamped.
      if (!repeat || !width || *width == 0 || *width > 6000)
        return Usage();
    } else if (size_t equals = args[at].find('='); equals != std::string::npos) {
      // Splits at the first '=', so "a=b=c" sets field "a" to "b=c".
      values.emplace_back(args[at].substr(0, equals), args[at].substr(equals + 1));
    } else {
      return Usage();
    }
  }
  // Both -o and at least one NAME=VALUE are required.
  if (!out || values.empty())
    return Usage();
  std::vector<double> times;
  for (const auto& [name, value] : values) {
    // The first set of each value is not timed, and its failure ends the run before any later
    // value is set.
    auto set = RoundTrip(engine, SetFormValueRequest{.id = id, .name = name, .value = value});
    if (!set)
      return Failed(set.error());
    for (uint64_t i = 0; repeat && i < *repeat; ++i) {
      const auto start = std::chrono::steady_clock::now();
      set = RoundTrip(engine, SetFormValueRequest{.id = id, .name = name, .value = value});
      // The set answer is a list whose first entry gives the page to render; an empty list is
      // reported as "no widget".
      if (!set || set->empty())
        return Failed(set ? "no widget" : set.error());
      auto png = RoundTrip(
          engine, RenderRequest{
                      .id = id, .page = set->front().page, .width = static_cast<uint32_t>(*width)});
      if (!png)
        return Failed(png.error());
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  // The copy is saved only after every value and every repeat has succeeded.
  auto saved = RoundTrip(engine, SaveCopyRequest{.id = id, .path = *out});
  if (!saved)
    return Failed(saved.error());
  // Success prints JSON null, as a command with no answer would.
  std::cout << "null\n";
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    std::cerr << "set and render, " << times.size() << " times: median " << times[times.size() / 2]
              << " ms, lowest " << times.front() << " ms, highest " << times.back() << " ms\n";
  }
  return 0;
}

int Run(std::vector<std::string> args) {
  std::optional<std::string> password;
  // Only the first --password-file is taken, from anywhere in the line; it and its argument are
  // removed before the positional arguments are read.
  if (auto option = std::ranges::find(args, kPasswordFileOption); option != args.end()) {
    if (option + 1 == args.end())
      return Usage();
    password = ReadPasswordFile(option[1]);
    if (!password)
      return Failed("could not read the password file " + option[1]);
    args.erase(option, option + 2);
  }
  // args[0] is the program, args[1] the verb and args[2] the file.
  if (args.size() < 3)
    return Usage();
  const std::string& verb = args[1];
  auto engine = StartEngine(LibraryCandidates(ProcessLibrarySearchInputs()));
  if (!engine)
    return Failed(engine.error());
  // Every verb works on this one document, opened under id 1.
  constexpr DocumentId kId = 1;
  // The file is opened before the verb is checked, so an unknown verb with an unreadable file
  // reports the open error rather than the usage text.
  auto info = RoundTrip(*engine, OpenRequest{.path = args[2], .id = kId, .password = password});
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
  if (verb == "links" && args.size() >= 4)
    return Links(*engine, kId, args);
  if (verb == "labels" && args.size() == 3)
    return PrintJson(RoundTrip(*engine, PageLabelsRequest{.id = kId}));
  if (verb == "outline-target" && args.size() == 4) {
    auto path = ParsePath(args[3]);
    if (!path)
      return Usage();
    return PrintJson(RoundTrip(*engine, OutlineTargetRequest{.id = kId, .path = std::move(*path)}));
  }
  if (verb == "search" && args.size() >= 4)
    return Search(*engine, kId, args, info->pages.size(), password);
  if (verb == "render" && args.size() >= 5)
    return Render(*engine, kId, args);
  if (verb == "print-page" && args.size() >= 5)
    return PrintPage(*engine, kId, args);
  if (verb == "set_visible_pages" && args.size() >= 6)
    return SetVisiblePages(*engine, kId, args);
  if (verb == "fields" && args.size() == 3)
    return PrintJson(RoundTrip(*engine, FormFieldsRequest{.id = kId}));
  if (verb == "fill" && args.size() >= 6)
    return Fill(*engine, kId, args);
  // These verbs check their own argument counts in DocumentNotes.
  if (verb == "annots" || verb == "attachments" || verb == "attachment" || verb == "properties")
    return DocumentNotes(*engine, kId, args);
  return Usage();
}

}  // namespace
}  // namespace pellam

int main(int argc, char** argv) {
  // argv[0] is kept, so the verb stays at index 1.
  return pellam::Run(std::vector<std::string>(argv, argv + argc));
}
