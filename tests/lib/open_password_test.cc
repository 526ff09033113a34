/*
 * Checks how open_document passes a password on to the worker. RunOpen builds a request channel
 * and engine state and runs the command. If the command has not answered straight away, RunOpen
 * takes the OpenRequest it queued from the receiving end and replies with the given result, so a
 * test can check both the command's answer and what the worker received.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "src/lib/commands.h"

namespace pellam {
namespace {

using nlohmann::json;

struct Opened {
  std::optional<std::string> answer;   // what the command answered, once the worker did
  std::optional<OpenRequest> request;  // what reached the worker
};

// Runs open_document with `args` and answers the request it queues with `reply`.
Opened RunOpen(const json& args, Result<DocumentInfo> reply) {
  auto [sender, receiver] = MakeRequestChannel();
  EngineState state(std::move(sender));
  LaunchPath launch_path(std::nullopt);
  Opened opened;
  // The callback turns an error into "error: " followed by its text, so successes and failures are
  // compared as one string.
  RunCommand(state, launch_path, "open_document", args, [&opened](CommandResult result) {
    opened.answer = result ? *result : "error: " + result.error();
  });
  if (opened.answer)  // refused before the worker
    return opened;
  // Receive gives the request the command queued, and the reply sent on it runs the command's
  // callback.
  std::optional<EngineRequest> request = receiver.Receive();
  EXPECT_TRUE(request && std::holds_alternative<OpenRequest>(*request));
  auto& open = std::get<OpenRequest>(*request);
  open.reply.Send(std::move(reply));
  // The request is moved out after the reply so that the password the worker saw can be checked.
  opened.request = std::move(open);
  return opened;
}

TEST(OpenPasswordTest, ThePasswordGoesToTheWorkerOnlyWhenGiven) {
  // A password with non-ASCII letters reaches the worker unchanged.
  Opened with =
      RunOpen({{"path", "/a.pdf"}, {"password", "pässwört"}},
              DocumentInfo{.id = 1, .path = "/a.pdf", .title = std::nullopt, .pages = {}});
  EXPECT_EQ(with.request->password, "pässwört");
  EXPECT_EQ(with.answer, R"({"id":1,"path":"/a.pdf","title":null,"page_count":0,"pages":[]})");

  Opened without = RunOpen({{"path", "/a.pdf"}}, Fail("password required: /a.pdf"));
  // Leaving the key out gives nullopt, not an empty string.
  EXPECT_EQ(without.request->password, std::nullopt);
  EXPECT_EQ(without.answer, "error: password required: /a.pdf");

  // An empty password is still passed on as given, distinct from having none.
  Opened empty = RunOpen({{"path", "/a.pdf"}, {"password", ""}}, Fail("wrong password: /a.pdf"));
  EXPECT_EQ(empty.request->password, "");
}

TEST(OpenPasswordTest, APasswordThatIsNotAStringIsRefusedBeforeTheWorker) {
  // A number, a JSON null and an array are each refused by the command itself, so no request
  // reaches the worker.
  for (const json& password : {json(1234), json(nullptr), json::array({"a"})}) {
    Opened opened = RunOpen({{"path", "/a.pdf"}, {"password", password}}, Fail("unused"));
    EXPECT_EQ(opened.answer, "error: argument password of open_document must be a string");
    EXPECT_FALSE(opened.request);
  }
}

}  // namespace
}  // namespace pellam
