#ifndef PELLAM_LIB_COMMAND_ARGS_H_
#define PELLAM_LIB_COMMAND_ARGS_H_

// What every command body works with: its arguments read with the system's messages, the shared
// state, and the way an engine answer becomes the command's JSON result.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/lib/commands.h"
#include "src/lib/json_records.h"
#include "src/pdfium/page_requests.h"

namespace pellam {

inline constexpr uint64_t kMaxDocumentId = std::numeric_limits<DocumentId>::max();
inline constexpr uint64_t kMaxIndex = std::numeric_limits<uint64_t>::max();

// Reads one command's JSON arguments; every failure names the command and the argument.
class Arguments {
 public:
  Arguments(std::string_view command, const nlohmann::json& args)
      : command_(command), args_(args) {}

  Result<std::string> String(std::string_view key) const {
    auto value = Find(key);
    if (!value)
      return Fail(value.error());
    if (!(*value)->is_string())
      return Fail(Describe(key) + " must be a string");
    return (*value)->get<std::string>();
  }

  // A non-negative JSON integer no greater than `max`; fractions and negative numbers fail.
  Result<uint64_t> Integer(std::string_view key, uint64_t max) const {
    auto value = Find(key);
    if (!value)
      return Fail(value.error());
    const nlohmann::json& number = **value;
    std::optional<uint64_t> result;
    if (number.is_number_unsigned())
      result = number.get<uint64_t>();
    else if (number.is_number_integer() && number.get<int64_t>() >= 0)
      result = static_cast<uint64_t>(number.get<int64_t>());
    if (!result || *result > max)
      return Fail(Describe(key) + " must be an integer from 0 to " + std::to_string(max));
    return *result;
  }

  // A JSON string naming a file by its absolute path: the page's working folder is no place
  // anybody chose.
  Result<std::string> AbsolutePath(std::string_view key) const {
    auto path = String(key);
    if (path && (path->empty() || path->front() != '/'))
      return Fail(Describe(key) + " must be an absolute path");
    return path;
  }

  // An optional JSON string, none when absent.
  Result<std::optional<std::string>> OptionalString(std::string_view key) const {
    if (!args_.is_object() || !args_.contains(key))
      return std::nullopt;
    const nlohmann::json& value = args_.at(key);
    if (!value.is_string())
      return Fail(Describe(key) + " must be a string");
    return value.get<std::string>();
  }

  // An optional JSON boolean, false when absent.
  Result<bool> OptionalBoolean(std::string_view key) const {
    if (!args_.is_object() || !args_.contains(key))
      return false;
    const nlohmann::json& value = args_.at(key);
    if (!value.is_boolean())
      return Fail(Describe(key) + " must be a boolean");
    return value.get<bool>();
  }

  // A non-empty JSON array of at most kMaxOutlineDepth non-negative integers.
  Result<std::vector<uint64_t>> IndexList(std::string_view key) const {
    auto value = Find(key);
    if (!value)
      return Fail(value.error());
    const nlohmann::json& list = **value;
    std::vector<uint64_t> indices;
    if (list.is_array() && !list.empty() && list.size() <= kMaxOutlineDepth) {
      for (const nlohmann::json& item : list) {
        if (item.is_number_unsigned())
          indices.push_back(item.get<uint64_t>());
        else if (item.is_number_integer() && item.get<int64_t>() >= 0)
          indices.push_back(static_cast<uint64_t>(item.get<int64_t>()));
        else
          break;
      }
    }
    if (indices.empty() || indices.size() != list.size())
      return Fail(Describe(key) + " must be a list of 1 to " + std::to_string(kMaxOutlineDepth) +
                  " integers from 0");
    return indices;
  }

  // A JSON array of at most `max` [document id, page index] pairs.
  Result<std::vector<WantedPages::Page>> PageList(std::string_view key, size_t max) const {
    auto value = Find(key);
    if (!value)
      return Fail(value.error());
    const nlohmann::json& list = **value;
    std::vector<WantedPages::Page> pages;
    if (list.is_array() && list.size() <= max) {
      for (const nlohmann::json& item : list) {
        std::optional<uint64_t> id, page;
        if (item.is_array() && item.size() == 2) {
          id = NonNegative(item[0]);
          page = NonNegative(item[1]);
        }
        if (!id || !page || *id > kMaxDocumentId)
          break;
        pages.emplace_back(static_cast<DocumentId>(*id), *page);
      }
    }
    if (!list.is_array() || pages.size() != list.size())
      return Fail(Describe(key) + " must be a list of at most " + std::to_string(max) +
                  " [id, page] pairs of integers from 0");
    return pages;
  }

  Result<DocumentId> Id() const {
    auto id = Integer("id", kMaxDocumentId);
    if (!id)
      return Fail(id.error());
    return static_cast<DocumentId>(*id);
  }

 private:
  static std::optional<uint64_t> NonNegative(const nlohmann::json& number) {
    if (number.is_number_unsigned())
      return number.get<uint64_t>();
    if (number.is_number_integer() && number.get<int64_t>() >= 0)
      return static_cast<uint64_t>(number.get<int64_t>());
    return std::nullopt;
  }

  Result<const nlohmann::json*> Find(std::string_view key) const {
    if (args_.is_object()) {
      if (auto found = args_.find(key); found != args_.end())
        return &*found;
    }
    return Fail("missing " + Describe(key));
  }

  std::string Describe(std::string_view key) const {
    return "argument " + std::string(key) + " of " + std::string(command_);
  }

  std::string_view command_;
  const nlohmann::json& args_;
};

// What a command body works with.
struct Command {
  const EngineState& state;
  LaunchPath& launch_path;
  Arguments args;
};

// A reply callback that hands the worker's result to `done` as JSON text, or its error text
// unchanged.
template <typename T>
auto AnswerWithJson(CommandDone done) {
  return [done = std::move(done)](Result<T> result) {
    if (!result)
      done(Fail(std::move(result.error())));
    else if constexpr (std::is_same_v<T, std::monostate>)
      done("null");
    else if constexpr (std::is_same_v<T, std::string>)
      done(StringToJson(*result));
    else
      done(ToJson(*result));
  };
}

}  // namespace pellam

#endif  // PELLAM_LIB_COMMAND_ARGS_H_
