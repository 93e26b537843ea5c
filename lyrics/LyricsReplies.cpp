#include "lyrics/LyricsReplies.h"

#include <nlohmann/json.hpp>

#include "text/Base64.h"
#include "text/CodePage.h"

namespace melvora {

namespace {

using nlohmann::json;

// The replies nest three levels deep. Deeper nesting is refused before parsing, since the parser
// builds every level it reads: a few MiB of '[' would cost some hundred MiB and a second.
constexpr int kDeepestNesting = 16;

// True when arrays and objects of `reply` nest deeper than `limit`. Brackets inside strings do
// not count; the scan does not validate, that is left to the parser.
bool NestsDeeperThan(std::string_view reply, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const char c = reply[i];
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

// The reply as a JSON object; nullopt for anything else. Parsing never throws here.
std::optional<json> ParseObject(std::string_view reply) {
    if (reply.size() > kLargestLyricsReply || NestsDeeperThan(reply, kDeepestNesting)) {
        return std::nullopt;
    }
    json parsed = json::parse(reply, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

// The string under `key` of `object` when it is a non-empty string.
std::optional<std::string> NonEmptyString(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    const auto& value = found->get_ref<const std::string&>();
    if (value.empty()) {
        return std::nullopt;
    }
    return value;
}

// The service has sent the candidate's id both as a string and as a number.
std::optional<std::string> CandidateId(const json& candidate) {
    const auto found = candidate.find("id");
    if (found == candidate.end()) {
        return std::nullopt;
    }
    if (found->is_number_unsigned()) {
        return std::to_string(found->get<json::number_unsigned_t>());
    }
    if (found->is_number_integer()) {
        return std::to_string(found->get<json::number_integer_t>());
    }
    return NonEmptyString(candidate, "id");
}

bool IsUtf8(std::string_view bytes) {
    // Invalid sequences come back from the round trip as U+FFFD, so the bytes differ.
    return Utf8FromUtf16(Utf16FromUtf8(bytes)) == bytes;
}

}  // namespace

std::optional<LyricsCandidate> ParseLyricsSearchReply(std::string_view reply) {
    const std::optional<json> parsed = ParseObject(reply);
    if (!parsed) {
        return std::nullopt;
    }
    const auto candidates = parsed->find("candidates");
    if (candidates == parsed->end() || !candidates->is_array() || candidates->empty()) {
        return std::nullopt;
    }
    const json& first = candidates->front();
    if (!first.is_object()) {
        return std::nullopt;
    }
    std::optional<std::string> id = CandidateId(first);
    std::optional<std::string> accessKey = NonEmptyString(first, "accesskey");
    if (!id || !accessKey) {
        return std::nullopt;
    }
    return LyricsCandidate{.id = std::move(*id), .accessKey = std::move(*accessKey)};
}

std::optional<std::string> ParseLyricsDownloadReply(std::string_view reply) {
    const std::optional<json> parsed = ParseObject(reply);
    if (!parsed) {
        return std::nullopt;
    }
    const std::optional<std::string> content = NonEmptyString(*parsed, "content");
    if (!content) {
        return std::nullopt;
    }
    std::optional<std::string> lyrics = Base64Decode(*content);
    if (!lyrics || lyrics->empty() || !IsUtf8(*lyrics)) {
        return std::nullopt;
    }
    return lyrics;
}

std::string LyricsFileText(std::string_view lyrics) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (lyrics.starts_with(kByteOrderMark)) {
        lyrics.remove_prefix(kByteOrderMark.size());
    }
    std::string text;
    text.reserve(lyrics.size());
    for (std::size_t i = 0; i < lyrics.size(); ++i) {
        if (lyrics[i] != '\r') {
            text += lyrics[i];
            continue;
        }
        text += '\n';
        if (i + 1 < lyrics.size() && lyrics[i + 1] == '\n') {
            ++i;
        }
    }
    return text;
}

}  // namespace melvora
