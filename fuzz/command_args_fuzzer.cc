// The commands on arbitrary names and JSON arguments, against a stand-in engine: every call is
// answered exactly once, argument errors before any request is sent, and every result is JSON.
//
// Input: the command name, a newline, then the arguments as JSON text (invalid JSON is passed on
// as a value that is not an object).

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/lib/commands.h"
#include "tests/lib/fake_engine.h"

namespace {

// Checks what one call answered; traps on a broken promise.
void CheckAnswer(const pellam::CommandResult& result) {
  if (result) {
    if (!nlohmann::json::accept(*result))
      __builtin_trap();
    return;
  }
  if (result.error().empty())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pellam::testing::FakeEngine* const engine = new pellam::testing::FakeEngine();
  static const pellam::EngineState state(engine->sender());

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view name = input.substr(0, newline);
  const std::string_view text =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  const nlohmann::json args =
      nlohmann::json::parse(text, /*cb=*/nullptr, /*allow_exceptions=*/false);

  pellam::LaunchPath launch_path(std::string("/launch.pdf"));
  auto calls = std::make_shared<int>(0);
  auto answer = std::make_shared<std::promise<pellam::CommandResult>>();
  std::future<pellam::CommandResult> answered = answer->get_future();
  const int requests_before = engine->requests();
  pellam::RunCommand(state, launch_path, name, args, [calls, answer](pellam::CommandResult result) {
    if (++*calls > 1)
      __builtin_trap();
    answer->set_value(std::move(result));
  });
  const pellam::CommandResult result = answered.get();
  CheckAnswer(result);
  // Everything the call queued (a close is not waited for) is served before the fence's answer,
  // so the count is complete and the next input starts from a quiet engine.
  (void)pellam::RoundTrip(engine->sender(), pellam::OutlineRequest{.id = 0});
  // An argument error is answered without asking the engine.
  const bool argument_error = !result && (result.error().starts_with("argument ") ||
                                          result.error().starts_with("missing argument ") ||
                                          result.error().starts_with("unknown command "));
  if (argument_error && engine->requests() != requests_before + 1)
    __builtin_trap();
  return 0;
}
