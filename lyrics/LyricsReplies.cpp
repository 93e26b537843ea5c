/*
 * Turns the lyrics service's JSON replies into a candidate and a decoded lyrics text, and that
 * text into the form an .lrc file holds. Both parsers first go through ParseObject, which applies
 * the size limit, and then read fields through NonEmptyString. Download content is also
 * Base64-decoded and checked to be UTF-8.
 */
#include "lyrics/LyricsReplies.h"

#include "http/JsonReply.h"
#include "text/Base64.h"
#include "text/CodePage.h"

namespace melvora {

namespace {

using nlohmann::json;

// The reply as a JSON object; nullopt for anything else.
std::optional<json> ParseObject(std::string_view reply) {
    return ParseJsonObjectReply(reply, kLargestLyricsReply);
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
    // Unsigned is checked first because an unsigned value also counts as an integer, and
    // 18446744073709551615 would not fit the signed type. Fractions, booleans and null fall
    // through to NonEmptyString, which refuses anything but a string.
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
    // Only the first entry is read: a first entry that is not an object gives no candidate, even
    // when a later one is valid.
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
    // A loop rather than a single check, so text that starts with several marks loses them all and
    // a second pass finds none to drop.
    while (lyrics.starts_with(kByteOrderMark)) {
        lyrics.remove_prefix(kByteOrderMark.size());
    }
    std::string text;
    text.reserve(lyrics.size());
    // Each CR becomes LF and swallows one LF right after it. For example, "a\r\r\nb" gives
    // "a\n\nb": the first CR is replaced alone and the second together with its LF. The output is
    // never longer than the input, which is why the reserve above is enough.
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
