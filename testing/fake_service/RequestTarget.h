#pragma once

#include <string>
#include <string_view>

namespace melvora::testing {

// The path of a request target: everything before its query.
std::string_view PathOfTarget(std::string_view target);
// The keyword of a search request target, percent escapes decoded (UTF-8 on the wire).
std::string KeywordOfTarget(std::string_view target);
// The value of `key` in the query of `target`, percent escapes decoded; empty when absent.
std::string QueryValue(std::string_view target, std::string_view key);

}  // namespace melvora::testing
