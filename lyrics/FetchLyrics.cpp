#include "lyrics/FetchLyrics.h"

#include <charconv>
#include <string_view>

#include "http/HttpFetch.h"
#include "http/ReceivedHead.h"
#include "lyrics/LyricsReplies.h"
#include "lyrics/LyricsUrls.h"

namespace melvora {

namespace {

bool IsOk(const Text& statusText) {
    const std::string_view status = statusText.view();
    return status.starts_with("200") && (status.size() == 3 || status[3] == ' ');
}

// HttpFetch reports a reply that broke off with the status it announced and the bytes that came,
// so a body shorter than its Content-Length is caught here. A chunked reply that broke off cannot
// be told from a whole one; it is cut inside its JSON almost always, and the parser refuses it.
bool HasAnnouncedLength(const HttpFetchVariables& variables) {
    const ReceivedHead head{.headerText = variables.responseHeaders.view()};
    const std::optional<std::string_view> announced = head.LastValue("Content-Length");
    if (!announced) {
        return true;
    }
    const char* const end = announced->data() + announced->size();
    std::size_t length = 0;
    const auto [stop, error] = std::from_chars(announced->data(), end, length);
    return error == std::errc() && stop == end && length == variables.rawBody.size();
}

// The body of a whole 200 reply to `url`, exactly as it arrived.
std::optional<std::string> FetchBody(const Text& url, const CancellationToken* cancellation) {
    HttpFetchVariables variables;
    HttpFetch({.url = url, .cancellation = cancellation}, variables);
    if (!IsOk(variables.statusText) || !HasAnnouncedLength(variables)) {
        return std::nullopt;
    }
    return variables.rawBody.str();
}

}  // namespace

std::optional<std::string> FetchLyrics(const LyricsQuery& query) {
    const std::optional<std::string> searchReply =
        FetchBody(LyricsSearchUrl(query.host, query.songName, query.fileHash), query.cancellation);
    if (!searchReply) {
        return std::nullopt;
    }
    const std::optional<LyricsCandidate> candidate = ParseLyricsSearchReply(*searchReply);
    if (!candidate) {
        return std::nullopt;
    }
    const std::optional<std::string> downloadReply =
        FetchBody(LyricsDownloadUrl(query.host, *candidate), query.cancellation);
    if (!downloadReply) {
        return std::nullopt;
    }
    const std::optional<std::string> lyrics = ParseLyricsDownloadReply(*downloadReply);
    if (!lyrics) {
        return std::nullopt;
    }
    std::string fileText = LyricsFileText(*lyrics);
    if (fileText.empty()) {
        return std::nullopt;
    }
    return fileText;
}

}  // namespace melvora
