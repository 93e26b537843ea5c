#pragma once

// The reading of a JSON reply body, shared by every reader of the service's newer endpoints.
// Include it from .cpp files only: nlohmann::json stays out of the public headers.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace melvora {

// The reply as a JSON object; nullopt when it is larger than `largestBytes` or nests deeper than
// the replies ever do (both refused before parsing, since the parser builds every level it
// reads), is not JSON (cut off, a page of HTML, invalid UTF-8) or is JSON of another kind (an
// array, a string). Never throws.
std::optional<nlohmann::json> ParseJsonObjectReply(std::string_view body, std::size_t largestBytes);

}  // namespace melvora
