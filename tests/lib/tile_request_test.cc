/*
 * Checks the tile protocol: ParseTileUri reads a tile address into a TileRequest, and
 * HandleTileRequest answers it from the small or large cache or by queueing a render for the
 * PDFium worker. The TileRequestTest fixture uses a FakeEngine that draws predictable images and
 * counts its renders, so a cache hit can be told apart from a render. The TileChannel and
 * ServedTiles tests hold the worker's end of the channel themselves and reply by hand, so the
 * queued requests and the moment each answer arrives can be checked. WantedPages decides whether
 * queued renders for the page column are still worth making.
 */
#include "src/lib/tile_request.h"

#include <chrono>
#include <future>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "tests/lib/fake_engine.h"

namespace pellam {

// Lets gtest print a TileRequest in failure messages; quarter_turns is widened to int so that a
// small integer type prints as a number.
void PrintTo(const TileRequest& r, std::ostream* out) {
  *out << "{id " << r.id << ", page " << r.page << ", width " << r.width
       << (r.uncached ? ", uncached" : "") << (r.night ? ", night" : "") << ", turns "
       << int{r.quarter_turns} << "}";
}

namespace {

using testing::FakeEngine;
using testing::FakePng;

TEST(ParseTileUriTest, ReadsIdPageWidthAndFlags) {
  // The page segment is read up to the largest 64-bit value, while the id stops at the largest
  // 32-bit value.
  constexpr uint64_t kMaxPage = std::numeric_limits<uint64_t>::max();
  // Fields are id, page, width, uncached, night and quarter turns. A missing, empty, non-numeric,
  // negative or over-32-bit width falls back to 1000 and a leading "+" is accepted; only the first
  // "w=" pair counts, so an unreadable first one gives 1000 even when a later one is good. Only
  // the last two path segments are read, and both bases give the same request.
  const struct {
    const char* uri;
    TileRequest parsed;
  } cases[] = {
      {"pdftile://localhost/3/0?w=800", {3, 0, 800, false}},
      {"http://pdftile.localhost/3/0?w=800", {3, 0, 800, false}},
      {"pdftile://localhost/3/7", {3, 7, 1000, false}},
      {"pdftile://localhost/3/0?", {3, 0, 1000, false}},
      {"pdftile://localhost/3/0?w=abc", {3, 0, 1000, false}},
      {"pdftile://localhost/3/0?w=-5", {3, 0, 1000, false}},
      {"pdftile://localhost/3/0?w=", {3, 0, 1000, false}},
      {"pdftile://localhost/3/0?w=4294967296", {3, 0, 1000, false}},
      {"pdftile://localhost/3/0?w=10", {3, 0, 10, false}},
      {"pdftile://localhost/3/0?w=+9000", {3, 0, 9000, false}},
      {"pdftile://localhost/3/0?w=300&w=500", {3, 0, 300, false}},
      {"pdftile://localhost/3/0?w=abc&w=500", {3, 0, 1000, false}},
      {"pdftile://localhost/3/0?ww=5&W=6&w=7", {3, 0, 7, false}},
      {"pdftile://localhost/3/0?cache=0&w=300", {3, 0, 300, true}},
      {"pdftile://localhost/3/0?w=300&cache=0", {3, 0, 300, true}},
      {"pdftile://localhost/3/0?w=300&cache=00", {3, 0, 300, false}},
      {"pdftile://localhost/3/0?w=300&cache=1", {3, 0, 300, false}},
      {"pdftile://localhost/3/0?w=300&Cache=0", {3, 0, 300, false}},
      {"pdftile://localhost/3/0?w=300&night=1", {3, 0, 300, false, true}},
      {"pdftile://localhost/3/0?night=1&w=300&cache=0", {3, 0, 300, true, true}},
      {"pdftile://localhost/3/0?night=1", {3, 0, 1000, false, true}},
      {"pdftile://localhost/3/0?w=300&night=0", {3, 0, 300, false, false}},
      {"pdftile://localhost/3/0?w=300&night=11", {3, 0, 300, false, false}},
      {"pdftile://localhost/3/0?w=300&Night=1", {3, 0, 300, false, false}},
      {"pdftile://localhost/3/0?w=300&night", {3, 0, 300, false, false}},
      {"pdftile://localhost/+3/+0", {3, 0, 1000, false}},
      {"pdftile://localhost/x/3/0", {3, 0, 1000, false}},
      {"3/0", {3, 0, 1000, false}},
      // The query is split off first, so a "/" inside it is no path segment.
      {"pdftile://localhost/3/0?q=/9/9", {3, 0, 1000, false}},
      {"pdftile://localhost/4294967295/18446744073709551615", {4294967295u, kMaxPage, 1000, false}},
      // The view's turn, in degrees; only the first "r=" pair counts.
      {"pdftile://localhost/3/0?w=800&r=90", {3, 0, 800, false, false, 1}},
      {"pdftile://localhost/3/0?r=180&w=800", {3, 0, 800, false, false, 2}},
      {"pdftile://localhost/3/0?w=800&r=270&cache=0", {3, 0, 800, true, false, 3}},
      {"pdftile://localhost/3/0?w=800&r=0", {3, 0, 800, false, false, 0}},
      {"pdftile://localhost/3/0?w=800&r=+90", {3, 0, 800, false, false, 1}},
      {"pdftile://localhost/3/0?r=90&r=45", {3, 0, 1000, false, false, 1}},
      {"pdftile://localhost/3/0?rr=45&R=45", {3, 0, 1000, false, false, 0}},
      {"pdftile://localhost/3/0?w=800&night=1&r=90", {3, 0, 800, false, true, 1}},
  };
  // Only the exact pairs "cache=0" and "night=1" set their flags; "cache=00", "night=11", a key in
  // capitals or a key with no "=" leave them unset.
  for (const auto& c : cases)
    EXPECT_EQ(ParseTileUri(c.uri), c.parsed) << c.uri;
}

TEST(ParseTileUriTest, ReadsARegion) {
  // A region needs both x and y, ts defaults to 512, the keys may come in any order and only the
  // first x counts.
  const struct {
    const char* uri;
    std::optional<TileRegion> region;
  } cases[] = {
      {"pdftile://localhost/3/0?w=9000&x=2&y=5&ts=512", TileRegion{2, 5, 512}},
      {"pdftile://localhost/3/0?y=5&x=2&w=9000", TileRegion{2, 5, 512}},
      {"pdftile://localhost/3/0?w=9000&x=0&y=0&ts=64&night=1", TileRegion{0, 0, 64}},
      {"pdftile://localhost/3/0?w=9000&x=1&y=1&ts=1024&x=7", TileRegion{1, 1, 1024}},
      {"pdftile://localhost/3/0?w=9000&xx=1&yy=1&tss=4", std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = ParseTileUri(c.uri);
    ASSERT_TRUE(parsed) << c.uri;
    EXPECT_EQ(parsed->region, c.region) << c.uri;
  }
  // A region request still carries its night flag.
  EXPECT_TRUE(ParseTileUri("pdftile://localhost/3/0?w=9000&x=0&y=0&night=1")->night);

  // A malformed region makes the whole address unreadable rather than giving a page without a
  // region: x or y alone, ts without them, empty, negative, fractional or over-32-bit values, a ts
  // outside 64 to 1024, or any turn.
  for (const char* uri : {
           "pdftile://localhost/3/0?w=9000&x=2", "pdftile://localhost/3/0?w=9000&y=2",
           "pdftile://localhost/3/0?w=9000&ts=512", "pdftile://localhost/3/0?w=9000&x=&y=1",
           "pdftile://localhost/3/0?w=9000&x=-1&y=1",
           "pdftile://localhost/3/0?w=9000&x=1&y=4294967296",
           "pdftile://localhost/3/0?w=9000&x=1&y=1&ts=63",
           "pdftile://localhost/3/0?w=9000&x=1&y=1&ts=1025",
           "pdftile://localhost/3/0?w=9000&x=1&y=1&ts=", "pdftile://localhost/3/0?w=9000&x=1.5&y=1",
           "pdftile://localhost/3/0?w=9000&x=1&y=1&r=90",  // regions are drawn upright only
       }) {
    EXPECT_EQ(ParseTileUri(uri), std::nullopt) << uri;
  }
}

TEST(ParseTileUriTest, RejectsBadSegments) {
  // Path segments must be plain unsigned numbers within range, with at most one leading "+", and
  // exactly two of them. A turn must be 0, 90, 180 or 270 degrees; 4294967386, which is 90 more
  // than 2^32, is refused rather than read as 90.
  for (const char* uri : {
           "pdftile://localhost/3/-1",
           "pdftile://localhost/3/",
           "pdftile://localhost/3/x",
           "pdftile://localhost/3/0.5",
           "pdftile://localhost/3/ 0",
           "pdftile://localhost/3/++0",
           "pdftile://localhost/3/+",
           "pdftile://localhost/-3/0",
           "pdftile://localhost/4294967296/0",
           "pdftile://localhost/3/18446744073709551616",
           "pdftile://localhost/3/0/?w=800",
           "pdftile://localhost/5",
           "5",
           "",
           // A turn the page cannot be drawn in.
           "pdftile://localhost/3/0?w=800&r=45",
           "pdftile://localhost/3/0?w=800&r=360",
           "pdftile://localhost/3/0?w=800&r=-90",
           "pdftile://localhost/3/0?w=800&r=",
           "pdftile://localhost/3/0?w=800&r=ninety",
           "pdftile://localhost/3/0?r=4294967386",
       }) {
    EXPECT_EQ(ParseTileUri(uri), std::nullopt) << uri;
  }
}

// Status 0 matches no expected status, so a response built here only shows up as a failed
// comparison.
TileResponse TextResponseForTest(std::string text) {
  TileResponse response;
  response.status = 0;
  response.text = std::move(text);
  return response;
}

// Answers a tile request and waits for its single response.
TileResponse Fetch(const EngineState& state, std::string_view uri) {
  // The promise is shared so that the callback owns it and may be called after this frame has
  // moved on, when the worker's reply arrives; set_value hands the answer to the waiting future.
  auto promise = std::make_shared<std::promise<TileResponse>>();
  std::future<TileResponse> response = promise->get_future();
  HandleTileRequest(state, uri,
                    [promise](TileResponse answer) { promise->set_value(std::move(answer)); });
  // A reply that never comes ends the wait after ten seconds instead of hanging the test.
  if (response.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    return TextResponseForTest("no answer");
  return response.get();
}

std::string Body(const TileResponse& response) {
  // An image response is compared by its bytes and any other response by its text.
  return response.png ? std::string(response.png->begin(), response.png->end()) : response.text;
}

// The bytes the fake engine draws for that page and width, to compare with a tile's body.
std::string Png(DocumentId id, uint64_t page, uint32_t width) {
  PngBytes png = FakePng(id, page, width);
  return std::string(png.begin(), png.end());
}

class TileRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Document 3 is opened before each test, so its tiles render while any other id is not open.
    ASSERT_TRUE(RoundTrip(engine_.sender(), OpenRequest{.path = "/a.pdf", .id = 3}));
  }

  FakeEngine engine_;
  // state_ is declared after engine_ because members are built in declaration order, and it needs
  // the engine's sender.
  EngineState state_{engine_.sender()};
};

TEST_F(TileRequestTest, RepeatedRequestIsAnsweredFromTheCacheWithoutARender) {
  // The first request misses, renders once and stores the image in the large cache, since 800 is
  // above the small cache's bound of 512.
  TileResponse first = Fetch(state_, "pdftile://localhost/3/0?w=800");
  EXPECT_EQ(first.status, 200);
  // These headers let a browser keep the tile for a year as immutable and load it from any origin.
  EXPECT_EQ(first.headers, (std::vector<std::pair<std::string, std::string>>{
                               {"Content-Type", "image/png"},
                               {"Cache-Control", "public, max-age=31536000, immutable"},
                               {"Access-Control-Allow-Origin", "*"},
                           }));
  EXPECT_EQ(Body(first), Png(3, 0, 800));
  EXPECT_EQ(engine_.renders(), 1);
  EXPECT_EQ(state_.large_cache->size(), 1u);
  EXPECT_EQ(state_.small_cache->size(), 0u);

  // A hit is answered before HandleTileRequest returns, whichever base the URL has.
  std::optional<TileResponse> second;
  HandleTileRequest(state_, "http://pdftile.localhost/3/0?w=800",
                    [&second](TileResponse response) { second = std::move(response); });
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 200);
  EXPECT_EQ(second->headers, first.headers);
  EXPECT_EQ(Body(*second), Png(3, 0, 800));
  EXPECT_EQ(engine_.renders(), 1);
}

TEST_F(TileRequestTest, CacheIsChosenByTheWidthAsAskedAndKeyedByTheWidthRendered) {
  // The width asked for picks the cache: 512 or less goes to the small one, 513 and up to the
  // large one. The width rendered is that width held between 16 and 6000, or 1000 when absent or
  // unreadable, and the entry is stored under it; w=10 renders and is keyed at 16, and w=9000 at
  // 6000.
  const struct {
    const char* query;
    uint32_t rendered;
    bool small;
  } cases[] = {
      {"w=200", 200, true}, {"w=512", 512, true},    {"w=513", 513, false},  {"w=10", 16, true},
      {"w=0", 16, true},    {"w=9000", 6000, false}, {"w=abc", 1000, false}, {"", 1000, false},
  };
  for (const auto& c : cases) {
    EngineState state(engine_.sender());  // fresh caches
    TileResponse response = Fetch(state, std::string("pdftile://localhost/3/1?") + c.query);
    EXPECT_EQ(response.status, 200) << c.query;
    EXPECT_EQ(engine_.last_render_width(), c.rendered) << c.query;
    const auto& used = c.small ? state.small_cache : state.large_cache;
    const auto& unused = c.small ? state.large_cache : state.small_cache;
    EXPECT_NE(used->Lookup({.page = 1, .id = 3, .width = c.rendered}), nullptr) << c.query;
    EXPECT_EQ(unused->size(), 0u) << c.query;
  }
}

TEST_F(TileRequestTest, OnlyAnExactCacheZeroPairBypassesTheCaches) {
  // A one-byte image "c" stands for a cached tile, so a body of "c" shows that the cache answered.
  auto cached = std::make_shared<const std::vector<uint8_t>>(1, 'c');
  state_.small_cache->Insert({.page = 0, .id = 3, .width = 300}, cached);

  // With cache=0 the tile is rendered anew, the cached entry is neither used nor replaced, and
  // nothing is added to the large cache.
  TileResponse uncached = Fetch(state_, "pdftile://localhost/3/0?cache=0&w=300");
  EXPECT_EQ(uncached.status, 200);
  // An uncached answer carries the same three headers as a cached one.
  EXPECT_EQ(uncached.headers.size(), 3u);
  EXPECT_EQ(Body(uncached), Png(3, 0, 300));
  EXPECT_EQ(engine_.renders(), 1);
  EXPECT_EQ(state_.small_cache->Lookup({.page = 0, .id = 3, .width = 300}), cached);
  EXPECT_EQ(state_.large_cache->size(), 0u);

  // Neither of these is the exact pair, so both are answered from the small cache without a
  // render.
  for (const char* uri :
       {"pdftile://localhost/3/0?w=300&cache=00", "pdftile://localhost/3/0?w=300&cache=1"}) {
    EXPECT_EQ(Body(Fetch(state_, uri)), "c") << uri;
  }
  EXPECT_EQ(engine_.renders(), 1);
}

TEST_F(TileRequestTest, EachTurnIsRenderedAndCachedOnItsOwn) {
  EXPECT_EQ(Body(Fetch(state_, "pdftile://localhost/3/0?w=800")), Png(3, 0, 800));
  // Each of the three turns gets an image of its own, unlike the upright one, making four renders
  // in all.
  for (int turns = 1; turns < 4; ++turns) {
    std::string uri = "pdftile://localhost/3/0?w=800&r=" + std::to_string(turns * 90);
    PngBytes turned = FakePng(3, 0, 800, turns);
    EXPECT_EQ(Body(Fetch(state_, uri)), std::string(turned.begin(), turned.end())) << uri;
  }
  EXPECT_EQ(engine_.renders(), 4);
  // Every one of them is now a hit; "r=0" is the unturned image.
  for (const char* uri : {"pdftile://localhost/3/0?w=800&r=0", "pdftile://localhost/3/0?r=90&w=800",
                          "pdftile://localhost/3/0?w=800&r=270"}) {
    EXPECT_EQ(Fetch(state_, uri).status, 200) << uri;
  }
  EXPECT_EQ(engine_.renders(), 4);
  // A 45-degree turn is refused as a bad request, and nothing is rendered for it.
  EXPECT_EQ(Fetch(state_, "pdftile://localhost/3/0?w=800&r=45").status, 400);
  EXPECT_EQ(engine_.renders(), 4);
}

TEST_F(TileRequestTest, EachRevisionIsRenderedAndCachedOnItsOwn) {
  // "v" names a revision: v=1 renders a separate image, while v=0 shares the entry of a request
  // without "v", and the order of the keys does not matter, so four requests make two renders.
  EXPECT_EQ(Fetch(state_, "pdftile://localhost/3/0?w=800").status, 200);
  EXPECT_EQ(Fetch(state_, "pdftile://localhost/3/0?w=800&v=1").status, 200);
  EXPECT_EQ(Fetch(state_, "pdftile://localhost/3/0?w=800&v=0").status, 200);  // as without "v"
  EXPECT_EQ(Fetch(state_, "pdftile://localhost/3/0?v=1&w=800").status, 200);
  EXPECT_EQ(engine_.renders(), 2);
  EXPECT_EQ(ParseTileUri("pdftile://localhost/3/0?w=9000&x=1&y=1&v=7")->revision, 7u);
  for (const char* uri : {"pdftile://localhost/3/0?w=800&v=", "pdftile://localhost/3/0?w=800&v=x",
                          "pdftile://localhost/3/0?w=800&v=-1"}) {
    // An empty, non-numeric or negative revision is a bad request.
    EXPECT_EQ(Fetch(state_, uri).status, 400) << uri;
  }
}

TEST_F(TileRequestTest, FailuresAreAnsweredAndNeverCached) {
  // Id 9 is not open, so the worker's error comes back as a 404 carrying text, with no headers or
  // image.
  TileResponse not_open = Fetch(state_, "pdftile://localhost/9/0?w=800");
  EXPECT_EQ(not_open.status, 404);
  EXPECT_EQ(not_open.text, testing::NotOpenText(9));
  EXPECT_TRUE(not_open.headers.empty());
  EXPECT_EQ(not_open.png, nullptr);

  // A missing page segment is answered 400 before anything is rendered.
  TileResponse malformed = Fetch(state_, "pdftile://localhost/3/?w=800");
  EXPECT_EQ(malformed.status, 400);
  EXPECT_EQ(malformed.text, "malformed tile request");
  EXPECT_TRUE(malformed.headers.empty());

  EXPECT_EQ(engine_.renders(), 1);  // the malformed request rendered nothing
  EXPECT_EQ(state_.large_cache->size(), 0u);
  EXPECT_EQ(state_.small_cache->size(), 0u);
}

TEST(TileChannelTest, StoppedWorkerIsAnswered404) {
  // Only the sending end is kept; the receiving end belongs to the temporary pair and is destroyed
  // at the end of this statement, so no worker will ever reply and the request is answered 404 at
  // once.
  EngineState state(MakeRequestChannel().first);
  TileResponse response = Fetch(state, "pdftile://localhost/3/0?w=800");
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.text, "PDFium worker has stopped");
  EXPECT_EQ(state.large_cache->size(), 0u);
}

// A miss queues the render and returns; the response and the cache entry come with the reply.
TEST(TileChannelTest, MissDoesNotWaitForTheWorker) {
  auto [sender, receiver] = MakeRequestChannel();
  EngineState state(std::move(sender));
  std::optional<TileResponse> response;
  // w=0 is raised to 16 and stays under the small cache's bound, as the request and the cache
  // entry below show.
  HandleTileRequest(state, "pdftile://localhost/3/2?w=0",
                    [&response](TileResponse answer) { response = std::move(answer); });
  // Nothing has answered yet; the render is only queued.
  EXPECT_FALSE(response);

  std::optional<EngineRequest> request = receiver.Receive();
  ASSERT_TRUE(request && std::holds_alternative<RenderRequest>(*request));
  auto& render = std::get<RenderRequest>(*request);
  EXPECT_EQ(render.id, 3u);
  EXPECT_EQ(render.page, 2u);
  EXPECT_EQ(render.width, 16u);
  // By the time Send returns, the reply has reached the callback and the image is in the small
  // cache.
  render.reply.Send(FakePng(3, 2, 16));
  ASSERT_TRUE(response);
  EXPECT_EQ(Body(*response), Png(3, 2, 16));
  EXPECT_NE(state.small_cache->Lookup({.page = 2, .id = 3, .width = 16}), nullptr);
}

// Night and day images of a page are told apart all the way: the render asked for and the cache
// entry.
TEST(TileChannelTest, NightTileIsRenderedAndCachedApartFromTheDayTile) {
  auto [sender, receiver] = MakeRequestChannel();
  EngineState state(std::move(sender));
  // serve takes the next queued render, checks its night flag and replies with a one-byte image,
  // "n" by night and "d" by day, so the bodies show which image answered.
  auto serve = [&receiver](bool night) {
    std::optional<EngineRequest> request = receiver.Receive();
    ASSERT_TRUE(request && std::holds_alternative<RenderRequest>(*request));
    auto& render = std::get<RenderRequest>(*request);
    EXPECT_EQ(render.night, night);
    render.reply.Send(PngBytes(1, night ? 'n' : 'd'));
  };
  std::vector<std::string> bodies;
  auto fetch = [&](const char* uri) {
    HandleTileRequest(state, uri,
                      [&bodies](TileResponse answer) { bodies.push_back(Body(answer)); });
  };

  fetch("pdftile://localhost/3/0?w=800&night=1");
  serve(/*night=*/true);
  fetch("pdftile://localhost/3/0?w=800");
  serve(/*night=*/false);
  fetch("pdftile://localhost/3/0?night=1&w=800");  // a hit: no render asked for
  // night=0 asks for the day tile, which is a hit too.
  fetch("pdftile://localhost/3/0?w=800&night=0");
  EXPECT_EQ(bodies, (std::vector<std::string>{"n", "d", "n", "d"}));
  EXPECT_EQ(state.large_cache->size(), 2u);
  // Night and day are two entries of one page and width, told apart by the night field of the key.
  EXPECT_NE(state.large_cache->Lookup({.page = 0, .id = 3, .width = 800, .night = true}), nullptr);

  // Kept out of the caches like any other with cache=0.
  fetch("pdftile://localhost/3/0?w=800&night=1&cache=0");
  serve(/*night=*/true);
  // The uncached night render is answered but not stored.
  EXPECT_EQ(bodies.size(), 5u);
  EXPECT_EQ(state.large_cache->size(), 2u);
}

// The next request the worker would receive, as its type.
template <typename Req>
Req Next(RequestReceiver& receiver) {
  std::optional<EngineRequest> request = receiver.Receive();
  EXPECT_TRUE(request && std::holds_alternative<Req>(*request));
  // The request is moved out so the caller can reply on it.
  return std::move(std::get<Req>(*request));
}

// The tile handler over a channel whose worker end is the test's; the answers in order.
class ServedTilesTest : public ::testing::Test {
 protected:
  // Delegating to the private constructor lets one channel's two ends be split between receiver
  // and state.
  ServedTilesTest() : ServedTilesTest(MakeRequestChannel()) {}

  void fetch(const char* uri) {
    HandleTileRequest(state, uri,
                      [this](TileResponse answer) { answers.push_back(std::move(answer)); });
  }

  RequestReceiver receiver;
  EngineState state;
  std::vector<TileResponse> answers;

 private:
  explicit ServedTilesTest(std::pair<EngineSender, RequestReceiver> channel)
      : receiver(std::move(channel.second)), state(std::move(channel.first)) {}
};

// A region is asked for at the page's width beyond a whole image's bound, and cached apart from
// the whole page and from the other regions.
TEST_F(ServedTilesTest, RegionIsRenderedAndCachedUnderItsOwnKey) {
  // 20000 is beyond a whole image's bound, yet a region keeps it as the page width.
  fetch("pdftile://localhost/3/1?w=20000&x=4&y=9&ts=512&night=1");
  auto region = Next<RegionRenderRequest>(receiver);
  EXPECT_EQ(region.id, 3u);
  EXPECT_EQ(region.page, 1u);
  EXPECT_EQ(region.region, (PageRegion{.page_width = 20000, .x = 4, .y = 9, .size = 512}));
  EXPECT_TRUE(region.night);
  region.reply.Send(PngBytes(3, 'r'));
  // Without ts the request matches the same entry, since ts defaults to 512.
  fetch("pdftile://localhost/3/1?w=20000&x=4&y=9&night=1");  // a hit
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(Body(answers[1]), "rrr");
  EXPECT_NE(
      state.large_cache->Lookup(
          {.page = 1, .id = 3, .width = 20000, .night = true, .x = 4, .y = 9, .region_size = 512}),
      nullptr);

  // The width is clamped to the widest page a region may be cut from; other places are asked for.
  fetch("pdftile://localhost/3/1?w=900000&x=5&y=9");
  // 900000 is clamped to 65536.
  EXPECT_EQ(Next<RegionRenderRequest>(receiver).region.page_width, 65536u);
  fetch("pdftile://localhost/3/1?w=20000&x=4&y=9");  // by day: not the night region
  // A failed region render becomes a 404 and is not stored, so only the first region stays cached.
  Next<RegionRenderRequest>(receiver).reply.Send(Fail("region 4,9 lies outside"));
  EXPECT_EQ(answers.back().status, 404);
  EXPECT_EQ(state.large_cache->size(), 1u);
}

// The images of the page column are rendered only while the page wants them: a report that
// leaves out a page queued before it skips that page's render; a render asked for after the
// latest report is made whatever the report said; thumbnails and printing are never skipped.
TEST_F(ServedTilesTest, RendersThePageNoLongerWantsAreSkipped) {
  fetch("pdftile://localhost/3/0?w=800");
  fetch("pdftile://localhost/3/1?w=800");
  fetch("pdftile://localhost/3/2?w=9000&x=1&y=1");
  fetch("pdftile://localhost/3/3?w=200");
  fetch("pdftile://localhost/3/4?w=800&cache=0");
  // Five requests were queued before this report and one comes after it; the report names only
  // page 1 of document 3.
  state.wanted_pages->Report({{3, 1}});
  fetch("pdftile://localhost/3/5?w=800");

  // A page render of the column gets a still_wanted check; page 0 is left out of the later report,
  // so the check reads false.
  auto page0 = Next<RenderRequest>(receiver);
  ASSERT_TRUE(page0.still_wanted);
  EXPECT_FALSE(page0.still_wanted());
  auto page1 = Next<RenderRequest>(receiver);
  EXPECT_TRUE(page1.still_wanted());
  auto region = Next<RegionRenderRequest>(receiver);
  EXPECT_FALSE(region.still_wanted());
  // A 200-wide image and a cache=0 render get no check at all.
  auto thumbnail = Next<RenderRequest>(receiver);
  EXPECT_FALSE(thumbnail.still_wanted);
  auto printing = Next<RenderRequest>(receiver);
  EXPECT_FALSE(printing.still_wanted);
  // Page 5 was asked for after the report, so that report cannot skip it.
  auto page5 = Next<RenderRequest>(receiver);
  EXPECT_TRUE(page5.still_wanted());
  // A later report that leaves it out too decides it after all.
  state.wanted_pages->Report({{3, 1}, {4, 5}});
  EXPECT_FALSE(page5.still_wanted());
  EXPECT_TRUE(page1.still_wanted());

  // The worker answers a skipped render so; it is passed on as a 404 and never cached.
  page0.reply.Send(Fail(kSkippedText));
  // Only page 0 has been answered so far, as a 404 with the skipped text, and the large cache
  // stays empty.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 404);
  EXPECT_EQ(answers[0].text, "skipped");
  EXPECT_EQ(state.large_cache->size(), 0u);
}

TEST(WantedPagesTest, EveryRenderIsWantedUntilTheFirstReport) {
  // Before any report, every page is wanted.
  WantedPages wanted;
  EXPECT_TRUE(wanted.Wants({1, 0}, wanted.generation()));
  // A check holds the generation that was current when the render was queued, and the next report
  // decides it.
  const uint64_t before = wanted.generation();
  // Duplicates in a report are accepted.
  wanted.Report({{1, 2}, {1, 2}, {2, 0}});
  EXPECT_TRUE(wanted.Wants({1, 2}, before));
  EXPECT_TRUE(wanted.Wants({2, 0}, before));
  EXPECT_FALSE(wanted.Wants({2, 2}, before));
  EXPECT_FALSE(wanted.Wants({1, 0}, before));
  // A render asked for at the new generation is still wanted, though the report left out page 0 of
  // document 1.
  EXPECT_TRUE(wanted.Wants({1, 0}, wanted.generation()));
}

}  // namespace
}  // namespace pellam
