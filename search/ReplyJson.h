#pragma once

// The reading of the JSON replies of the fallback sources, shared by their parsers. Include it
// from .cpp files only: nlohmann::json stays out of the public headers.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "text/Text.h"

namespace melvora {

// A reply body larger than this is refused before it is parsed: the real replies are a few KiB.
inline constexpr std::size_t kLargestReplyBytes = std::size_t{1} << 20;

// The reply as a JSON object (see ParseJsonObjectReply), at most kLargestReplyBytes long.
std::optional<nlohmann::json> ParseReplyObject(std::string_view body);

// True when `object` has `key` as an integer equal to `expected`; "1" or 1.0 do not count.
bool HasIntegerField(const nlohmann::json& object, std::string_view key, int64_t expected);

// The address a JSON value holds when it is a string with an http or https URL (escapes decoded
// by the parser), as GBK text; empty for any other value.
Text WebAddressIn(const nlohmann::json& value);

}  // namespace melvora
