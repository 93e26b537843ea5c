#include "http/JsonReply.h"

namespace melvora {

namespace {

// The replies nest three levels deep. A few MiB of '[' would otherwise cost some hundred MiB and
// a second to parse.
constexpr int kDeepestNesting = 16;

// True when arrays and objects of `body` nest deeper than `limit`. Brackets inside strings do
// not count; the scan does not validate, that is left to the parser.
bool NestsDeeperThan(std::string_view body, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<nlohmann::json> ParseJsonObjectReply(std::string_view body,
                                                   std::size_t largestBytes) {
    if (body.size() > largestBytes || NestsDeeperThan(body, kDeepestNesting)) {
        return std::nullopt;
    }
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace melvora
